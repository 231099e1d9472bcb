/*
 * Writes each message and question as one line to one of two text streams. Every question is
 * answered from the fixed agree flag given at construction.
 */
#include "common/StreamPrompter.h"

namespace vexa {

namespace {

QString oneLine(QString text)
{
    // CR LF is replaced first so it becomes one space rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

void StreamPrompter::message(const QString&, const QString& text, MessageIcon icon)
{
    (icon == MessageIcon::Error || icon == MessageIcon::Warning ? err_ : out_) << oneLine(text) << "\n";
}

Answer StreamPrompter::question(const QString&, const QString& text, Buttons buttons, Answer, MessageIcon)
{
    (agree_ ? out_ : err_) << oneLine(text) << (agree_ ? " - да" : " - нет") << "\n";
    // Only an OK/Cancel question gets Ok or Cancel; Yes/No and Yes/No/Cancel questions get Yes or
    // No, so Cancel is never returned for them.
    if (buttons == Buttons::OkCancel)
        return agree_ ? Answer::Ok : Answer::Cancel;
    return agree_ ? Answer::Yes : Answer::No;
}

} // namespace vexa
