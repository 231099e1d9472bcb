#pragma once
// vexa.ini: the configuration file in the program folder. Plain text, one
// "key=value" per line. Only the first five lines count: a reader gets
// exactly five lines (a missing one reads as empty) and every rewrite writes
// those five lines back, so a sixth and later line is dropped by the first
// rewrite. A key is the text before the first '=', upper-cased; the value is
// the text between the first and the second '='. The file holds the server
// password: it is always written with mode 0600 and never logged.

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace vexa::app {

inline constexpr int IniLineCount = 5;
inline const QString IniFileName = QStringLiteral("vexa.ini");

// The file cannot be read or written; what() is a Russian text (UTF-8).
class IniError : public std::runtime_error {
public:
    explicit IniError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

class VexaIni {
public:
    explicit VexaIni(const QString& programFolder);

    const QString& path() const { return path_; }
    bool exists() const;

    // The first five lines (exactly five entries). UTF-8; a file that is not
    // valid UTF-8 is read as Windows-1251. Throws IniError.
    QStringList read() const;
    // Writes the given lines as the whole file, mode 0600. Throws IniError.
    void write(const QStringList& lines) const;

    static QString keyOf(const QString& line);
    static QString valueOf(const QString& line);
    // Index of the first line whose key is `key` (upper case), or -1.
    static int indexOfKey(const QStringList& lines, const QString& key);
    // Index of the first empty line, or -1.
    static int indexOfEmpty(const QStringList& lines);

private:
    QString path_;
};

} // namespace vexa::app
