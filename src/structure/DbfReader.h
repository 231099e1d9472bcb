#pragma once
// A small reader of dBase files (shapelib): the named text fields of every
// record, decoded by the file's language driver byte (cp1251 for 201 and
// 87, cp866 otherwise, the usual code page of DOS-made files).

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace vexa::structure {

class DbfError : public std::runtime_error {
public:
    explicit DbfError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

struct DbfTable {
    QString codec;                       // "IBM866" or "windows-1251"
    std::vector<QStringList> records;    // the asked fields, trimmed, in order
};

// Reads the fields `fields` (names compared without regard to case) of every
// record that is not marked deleted. Throws DbfError when the file cannot
// be opened or lacks one of the fields.
DbfTable readDbf(const QString& path, const QStringList& fields);

// The text codec of a language driver byte.
QString dbfCodec(int languageDriver);

} // namespace vexa::structure
