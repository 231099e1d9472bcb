/*
 * Reads and writes vexa.ini as a fixed count of lines and splits a line into its key and value.
 * The static helpers work on the list that read returns and write takes back. read decodes the
 * head of the file; write re-encodes every line as UTF-8, whatever encoding it was read in.
 */
#include "app/VexaIni.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace vexa::app {

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString decode(const QByteArray& bytes)
{
    // UTF-8 is tried first. Only when that decoding reports an error is the head decoded again as
    // Windows-1251; if that codec is unavailable, the UTF-8 text is kept.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder cp1251("windows-1251");
        if (cp1251.isValid())
            text = cp1251.decode(bytes);
    }
    // A leading byte-order mark is dropped so the first key compares cleanly.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

VexaIni::VexaIni(const QString& programFolder) : path_(programFolder + QLatin1Char('/') + IniFileName) {}

bool VexaIni::exists() const
{
    return QFileInfo(path_).isFile();
}

QStringList VexaIni::read() const
{
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path_))
            throw IniError(QStringLiteral("Файл %1 не найден.").arg(path_));
        throw IniError(QStringLiteral("Нет доступа к файлу %1.").arg(path_));
    }
    // Five lines are enough; the rest of the file is never looked at.
    QByteArray head;
    // Reading stops after IniLineCount lines or at end of file. A file with no newline yields one
    // line holding all of it.
    for (int n = 0; n < IniLineCount && !f.atEnd(); ++n)
        head += f.readLine();
    QStringList lines = decode(head).split(QLatin1Char('\n'));
    // A trailing newline would leave an empty last piece after split. Removing it keeps "a\nb\n"
    // at two lines before the padding.
    if (head.endsWith('\n'))
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    while (lines.size() > IniLineCount)
        lines.removeLast();
    while (lines.size() < IniLineCount)
        lines << QString();
    return lines;
}

void VexaIni::write(const QStringList& lines) const
{
    QFile f(path_);
    // An existing file is narrowed before open, because open's permissions apply only when it
    // creates the file.
    if (f.exists())
        f.setPermissions(OwnerOnly); // before the password goes in
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, OwnerOnly))
        throw IniError(QStringLiteral("Не удается записать файл %1.").arg(path_));
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    const bool written = f.write(bytes) == bytes.size();
    f.close();
    f.setPermissions(OwnerOnly);
    if (!written)
        throw IniError(QStringLiteral("Не удается записать файл %1.").arg(path_));
}

QString VexaIni::keyOf(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Example: "user=x" gives "USER"; a line without '=' gives an empty key.
    return eq < 0 ? QString() : line.left(eq).toUpper();
}

QString VexaIni::valueOf(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {};
    const qsizetype next = line.indexOf(QLatin1Char('='), eq + 1);
    // Example: "PASS=ab=c" gives "ab", "KEY=" gives an empty value, and a line without '=' gives
    // an empty value.
    return next < 0 ? line.mid(eq + 1) : line.mid(eq + 1, next - eq - 1);
}

int VexaIni::indexOfKey(const QStringList& lines, const QString& key)
{
    for (int i = 0; i < lines.size(); ++i)
        if (keyOf(lines[i]) == key)
            return i;
    return -1;
}

int VexaIni::indexOfEmpty(const QStringList& lines)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].isEmpty())
            return i;
    return -1;
}

} // namespace vexa::app
