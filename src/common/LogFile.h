#pragma once
// The program's journals and logs stay readable and bounded: a line that
// echoes outside data is cut to a readable length and shows no control
// characters, and a journal that grows past its limit keeps its newest
// half, from the start of a line.

#include <QByteArray>
#include <QString>

namespace vexa {

inline constexpr qint64 LogFileLimit = 1024 * 1024;
inline constexpr qsizetype EchoLength = 8000;

// `text` with control characters (C0 other than line breaks and tabs, DEL,
// C1) shown as '?', cut to `length` characters with a note of the whole length.
QString readableEcho(const QString& text, qsizetype length = EchoLength);
// `text` whole, its control characters shown as readableEcho() shows them:
// what a journal, a log or the terminal may receive.
QString readableText(const QString& text);

// When the file is larger than `limit`, keeps its last `limit / 2` bytes,
// starting at a line (written anew with an atomic rename).
void keepTail(const QString& path, qint64 limit = LogFileLimit);

// Every journal the program writes and reads is windows-1251 with CR LF line
// ends. The bytes of `text` so: any line break becomes CR LF, and a
// character windows-1251 lacks becomes '?'.
QByteArray journalBytes(const QString& text);
// The text of a journal's bytes, line breaks as '\n'. A journal left in
// UTF-8 by an earlier version of the program is still read as such.
QString journalText(const QByteArray& bytes);

} // namespace vexa
