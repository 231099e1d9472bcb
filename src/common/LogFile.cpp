/*
 * Cuts and cleans text that echoes outside data, and trims an oversized journal down to its newest
 * half, starting at a line. Also converts journal text to windows-1251 bytes with CR LF line ends,
 * and back, trying UTF-8 first for non-ASCII bytes.
 */
#include "common/LogFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace vexa {

QString readableEcho(const QString& text, qsizetype length)
{
    QString shown = text.size() > length ? text.left(length) : text;
    for (QChar& c : shown)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\t'))
            || (c.unicode() >= 0x7f && c.unicode() <= 0x9f))
            c = QLatin1Char('?');
    if (text.size() > length)
        shown += QStringLiteral("... (обрезано, всего символов: %1)").arg(text.size());
    return shown;
}

QString readableText(const QString& text)
{
    return readableEcho(text, text.size());
}

void keepTail(const QString& path, qint64 limit)
{
    if (QFileInfo(path).size() <= limit)
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = f.readAll();
    f.close();
    // Example: a file of 1,500,000 bytes with limit 1,048,576 gives from = 975,712. The search
    // starts one byte earlier, so a '\n' just before `from` counts, and the kept tail begins right
    // after the found line break. With no line break, `from` becomes the size and an empty file is
    // written.
    qsizetype from = all.size() - limit / 2;
    const qsizetype eol = all.indexOf('\n', from > 0 ? from - 1 : 0);
    from = eol < 0 ? all.size() : eol + 1;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(all.constData() + from, all.size() - from);
    out.commit();
}

QByteArray journalBytes(const QString& text)
{
    QString t = text;
    // Turning CR LF and lone CR into '\n' first keeps an existing CR LF from becoming CR CR LF in
    // the next step.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QStringEncoder enc("windows-1251");
    QByteArray bytes = enc.encode(t);
    if (enc.hasError())
        bytes.replace('\x1a', '?'); // the encoder's mark of a missing character
    return bytes;
}

QString journalText(const QByteArray& bytes)
{
    QString text;
    // Pure ASCII skips UTF-8 decoding and is read as windows-1251, which gives the same characters
    // for those bytes.
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    QStringDecoder utf8(QStringDecoder::Utf8);
    if (!ascii)
        text = utf8.decode(bytes);
    // Non-ASCII bytes that are not valid UTF-8 are decoded again, from the start, as windows-1251.
    if (ascii || utf8.hasError()) {
        QStringDecoder cp1251("windows-1251");
        text = cp1251.decode(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace vexa
