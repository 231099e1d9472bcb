#pragma once
// A dBase file read and appended to through shapelib. Values are written in
// the type of the file's own field (a number into a text field as text, a
// text into a numeric field as a number), so a file supplied by another
// system keeps its field types and widths.

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace vexa::outside {

// A failure to open, read or write a dBase file; the text is for the user.
class DbfError : public std::runtime_error {
public:
    explicit DbfError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

struct DbfField {
    QString name;  // upper case
    char type = 'C'; // the dBase type letter: C, N, F, D, L
    int width = 0;
    int decimals = 0;
};

// One value to write: nothing (the field stays empty), a text or a number.
using DbfValue = std::variant<std::monostate, QString, double>;

class DbfFile {
public:
    // Opens an existing file for reading, or for reading and appending.
    DbfFile(const QString& path, bool update);
    ~DbfFile();
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;

    const std::vector<DbfField>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const; // -1 when absent
    int recordCount() const;

    // The text of a field as stored, trimmed; empty for an empty field.
    QString text(int record, int field) const;

    // Appends one record: field name -> value; fields not named stay empty.
    // Throws DbfError when the file has no such field or a value does not fit.
    void append(const std::vector<std::pair<QString, DbfValue>>& values);

    // Writes what is pending and closes the file; throws on failure.
    void close();

    // Creates an empty file with the given fields (code page windows-1251).
    static void create(const QString& path, const std::vector<DbfField>& fields);

private:
    QString path_;
    void* h_ = nullptr; // shapelib's DBFHandle
    std::vector<DbfField> fields_;
};

} // namespace vexa::outside
