#pragma once
// The program's journals and logs stay readable and bounded: a line that
// echoes outside data is cut to a readable length and shows no control
// characters, and a journal that grows past its limit keeps its newest
// half, from the start of a line.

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

} // namespace vexa
