/*
 * Answers the Prompter calls on a console. Every box is printed to the output stream as a tagged
 * line. A question takes its answer from stdin when readStdin is set, otherwise from the
 * configured answer, otherwise from its default button. Input boxes and file or folder dialogs are
 * cancelled unless stdin is read, and then take one typed line. readLine() is the only reader: it
 * turns terminal echo off for masked input and reports end of input as nullopt.
 */
#include "common/ConsolePrompter.h"

#include <termios.h>
#include <unistd.h>

#include <string>

namespace vexa {

namespace {

// Whether a button set contains an answer; YesNoCancel offers everything except Ok. question()
// uses it to fall back to the default button.
bool offers(Buttons buttons, Answer a)
{
    switch (buttons) {
    case Buttons::OkCancel: return a == Answer::Ok || a == Answer::Cancel;
    case Buttons::YesNo: return a == Answer::Yes || a == Answer::No;
    case Buttons::YesNoCancel: return a != Answer::Ok;
    }
    return false;
}

QString answerName(Answer a)
{
    switch (a) {
    case Answer::Ok: return QStringLiteral("OK");
    case Answer::Cancel: return QStringLiteral("Отмена");
    case Answer::Yes: return QStringLiteral("Да");
    case Answer::No: return QStringLiteral("Нет");
    }
    return {};
}

QString iconName(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QStringLiteral("сообщение");
    case MessageIcon::Warning: return QStringLiteral("предупреждение");
    case MessageIcon::Error: return QStringLiteral("ошибка");
    case MessageIcon::Question: return QStringLiteral("вопрос");
    }
    return {};
}

// Texts of boxes use "\r" and "\r\n" as line breaks.
QString plain(QString text)
{
    // The pair must be replaced first; otherwise its \r would become a \n of its own and one
    // Windows break would turn into two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

ConsolePrompter::ConsolePrompter(Options options, std::FILE* out, std::FILE* in)
    : options_(options), out_(out), in_(in)
{
}

void ConsolePrompter::print(const QString& text)
{
    // Encoded as UTF-8 and flushed at once, so a prompt appears before the next read from the
    // input.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out_);
    std::fflush(out_);
}

// Reads bytes up to a newline or end of input. It returns nullopt only when not a single byte
// arrived, so a bare Enter is an empty string rather than a cancel.
std::optional<QString> ConsolePrompter::readLine(bool masked)
{
    const int fd = fileno(in_);
    termios saved{};
    // Echo is touched only when the input is a terminal whose settings could be read; piped input,
    // or a failed tcgetattr, is read with echo as it is.
    const bool hideEcho = masked && isatty(fd) && tcgetattr(fd, &saved) == 0;
    if (hideEcho) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards input typed but not yet read, both when echo goes off and when
        // it is restored.
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::string line;
    bool gotAny = false;
    for (int c; (c = std::fgetc(in_)) != EOF;) {
        gotAny = true;
        if (c == '\n')
            break;
        line.push_back(char(c));
    }
    if (hideEcho) {
        tcsetattr(fd, TCSAFLUSH, &saved);
        // With echo off the user's Enter showed nothing, so the line break is printed here.
        print(QStringLiteral("\n"));
    }
    if (!gotAny)
        return std::nullopt; // end of input counts as cancel
    // A carriage return from CRLF input is dropped, so "y\r\n" reads as "y".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromUtf8(line);
}

void ConsolePrompter::message(const QString& caption, const QString& text, MessageIcon icon)
{
    print(QStringLiteral("[%1] %2: %3\n").arg(iconName(icon), caption, plain(text)));
}

Answer ConsolePrompter::question(const QString& caption, const QString& text, Buttons buttons,
                                 Answer defaultButton, MessageIcon)
{
    print(QStringLiteral("[вопрос] %1: %2\n").arg(caption, plain(text)));
    Answer chosen = defaultButton;
    if (options_.readStdin) {
        const QString choices = buttons == Buttons::OkCancel ? QStringLiteral("o - OK, c - Отмена")
            : buttons == Buttons::YesNo                      ? QStringLiteral("y - Да, n - Нет")
                                                              : QStringLiteral("y - Да, n - Нет, c - Отмена");
        print(QStringLiteral("(%1; Enter - %2) ").arg(choices, answerName(defaultButton)));
        const auto line = readLine(false);
        // End of input gives the refusing answer: No for Yes/No, Cancel for Ok/Cancel and
        // Yes/No/Cancel.
        if (!line)
            chosen = buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
        else {
            // Latin letters and the Cyrillic initials of the Russian button words are both
            // accepted; for example "Д" lowers to "д" and gives Yes. Unrecognised text, including
            // an empty line, keeps the default button.
            const QString t = line->trimmed().toLower();
            if (t == QLatin1String("o") || t == QLatin1String("ok"))
                chosen = Answer::Ok;
            else if (t == QLatin1String("y") || t == QStringLiteral("д"))
                chosen = Answer::Yes;
            else if (t == QLatin1String("n") || t == QStringLiteral("н"))
                chosen = Answer::No;
            else if (t == QLatin1String("c") || t == QStringLiteral("о"))
                chosen = Answer::Cancel;
        }
    } else if (options_.questionAnswer) {
        chosen = *options_.questionAnswer;
    }
    // An answer the buttons do not offer becomes the default button; for example a configured Yes
    // for an Ok/Cancel question.
    if (!offers(buttons, chosen))
        chosen = defaultButton;
    print(QStringLiteral("  -> %1\n").arg(answerName(chosen)));
    return chosen;
}

std::optional<QString> ConsolePrompter::input(const QString& caption, const QString& prompt,
                                              const QString& initial, bool masked)
{
    print(QStringLiteral("[ввод] %1: %2\n").arg(caption, plain(prompt)));
    if (!options_.readStdin) {
        print(QStringLiteral("  -> отменено\n"));
        return std::nullopt;
    }
    auto line = readLine(masked);
    // Enter on an unmasked prompt gives the initial text. A masked prompt returns the empty string
    // as typed, and end of input stays nullopt.
    if (line && line->isEmpty() && !masked)
        line = initial;
    return line;
}

std::optional<QString> ConsolePrompter::askPath(const QString& title)
{
    print(QStringLiteral("[выбор] %1\n").arg(title));
    if (!options_.readStdin) {
        print(QStringLiteral("  -> отменено\n"));
        return std::nullopt;
    }
    auto line = readLine(false);
    // An empty line cancels the dialog, as end of input does.
    if (line && line->isEmpty())
        return std::nullopt;
    return line;
}

std::optional<QString> ConsolePrompter::openFile(const FileDialog& dialog)
{
    return askPath(dialog.title);
}

std::optional<QString> ConsolePrompter::saveFile(const FileDialog& dialog)
{
    return askPath(dialog.title);
}

std::optional<QString> ConsolePrompter::chooseFolder(const QString& title, const QString&)
{
    return askPath(title);
}

} // namespace vexa
