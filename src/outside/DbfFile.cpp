/*
 * Wraps a shapelib DBF handle. The constructor opens a file and caches its fields, append writes
 * one new record in each field's own type, and close or the destructor release the handle. create
 * builds a new empty file, and texts go in and out as windows-1251.
 */
#include "outside/DbfFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>
#include <shapefil.h>

namespace vexa::outside {

namespace {

QByteArray encode(const QString& text)
{
    QStringEncoder enc("windows-1251");
    return enc.encode(text);
}

QString decode(const char* bytes)
{
    QStringDecoder dec("windows-1251");
    // A null pointer from shapelib reads as an empty string.
    return dec.decode(QByteArray(bytes ? bytes : ""));
}

DBFHandle handle(void* h)
{
    return static_cast<DBFHandle>(h);
}

// A number written into a text field: at most two decimals, no trailing zeros.
QString numberText(double v)
{
    // Two fixed decimals, then trailing zeros and a bare point are dropped: 2.50 gives "2.5", 3.00
    // gives "3".
    QString t = QString::number(v, 'f', 2);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

} // namespace

DbfFile::DbfFile(const QString& path, bool update) : path_(path)
{
    // Update mode opens with "rb+" so records can be appended. A failure to open throws, so a
    // constructed object holds a handle until close.
    h_ = DBFOpen(QFile::encodeName(path).constData(), update ? "rb+" : "rb");
    if (!h_)
        throw DbfError(QStringLiteral("Не удалось открыть файл %1").arg(path));
    const int n = DBFGetFieldCount(handle(h_));
    for (int i = 0; i < n; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(handle(h_), i, name, &width, &decimals);
        // Names are trimmed and upper-cased so fieldIndex can match any case.
        fields_.push_back({QString::fromLatin1(name).trimmed().toUpper(), DBFGetNativeFieldType(handle(h_), i), width, decimals});
    }
}

DbfFile::~DbfFile()
{
    if (h_)
        DBFClose(handle(h_));
}

int DbfFile::fieldIndex(const QString& name) const
{
    const QString u = name.toUpper();
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == u)
            return int(i);
    return -1;
}

int DbfFile::recordCount() const
{
    return DBFGetRecordCount(handle(h_));
}

QString DbfFile::text(int record, int field) const
{
    return decode(DBFReadStringAttribute(handle(h_), record, field)).trimmed();
}

void DbfFile::append(const std::vector<std::pair<QString, DbfValue>>& values)
{
    // The new record's index is the current count, so it goes after the last one.
    const int record = recordCount();
    auto fail = [&](const QString& field, const QString& why) {
        return DbfError(QStringLiteral("Ошибка записи в файл %1, поле %2: %3").arg(path_, field, why));
    };
    // The record is created by its first write; an all-empty record still
    // needs one (spaces in its first field).
    bool written = false;
    for (const auto& [name, value] : values) {
        const int i = fieldIndex(name);
        if (i < 0)
            throw fail(name, QStringLiteral("в файле нет такого поля"));
        const DbfField& f = fields_[std::size_t(i)];
        // An unset value leaves the field empty, but its name has still been checked above.
        if (std::holds_alternative<std::monostate>(value))
            continue;
        // N and F fields take a double directly or a text parsed as one, so " 12.5 " writes 12.5;
        // unparsable text is refused.
        const bool numeric = f.type == 'N' || f.type == 'F';
        int ok = 0;
        if (numeric) {
            double v = 0;
            if (const double* d = std::get_if<double>(&value)) {
                v = *d;
            } else {
                bool parsed = false;
                v = std::get<QString>(value).trimmed().toDouble(&parsed);
                if (!parsed)
                    throw fail(name, QStringLiteral("не число: ") + std::get<QString>(value));
            }
            if (!std::isfinite(v))
                throw fail(name, QStringLiteral("не число"));
            ok = DBFWriteDoubleAttribute(handle(h_), record, i, v);
            // A false return from the numeric write is reported as the value not fitting the
            // field.
            if (!ok)
                throw fail(name, QStringLiteral("значение %1 не помещается в поле").arg(numberText(v)));
        } else {
            // Other field types take text; a number goes through numberText, so 7.0 becomes "7".
            const QString t = std::holds_alternative<double>(value) ? numberText(std::get<double>(value))
                                                                    : std::get<QString>(value);
            const QByteArray bytes = encode(t);
            // The length is checked in windows-1251 bytes against the field width.
            if (bytes.size() > f.width)
                throw fail(name, QStringLiteral("значение \"%1\" длиннее поля").arg(t));
            ok = DBFWriteStringAttribute(handle(h_), record, i, bytes.constData());
            if (!ok)
                throw fail(name, QStringLiteral("запись не выполнена"));
        }
        written = true;
    }
    // If nothing was written, an empty direct write to the first field still creates the record; a
    // file without fields gets no record.
    if (!written && !fields_.empty() && !DBFWriteAttributeDirectly(handle(h_), record, 0, const_cast<char*>("")))
        throw fail(fields_.front().name, QStringLiteral("запись не выполнена"));
}

void DbfFile::close()
{
    if (!h_)
        return;
    DBFHandle h = handle(h_);
    // The member is cleared before closing so the destructor cannot close the same handle again.
    h_ = nullptr;
    DBFClose(h);
}

void DbfFile::create(const QString& path, const std::vector<DbfField>& fields)
{
    // shapelib names the file it creates with a lower-case ".dbf"; it is
    // renamed to the name asked for afterwards.
    const QFileInfo info(path);
    // For "out/DATA.DBF", shapelib works on "out/DATA.dbf", built from the absolute folder and the
    // complete base name.
    const QString made = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".dbf");
    DBFHandle h = DBFCreateEx(QFile::encodeName(made).constData(), "LDID/201");
    if (!h)
        throw DbfError(QStringLiteral("Не удалось создать файл %1").arg(path));
    for (const DbfField& f : fields) {
        if (DBFAddNativeFieldType(h, f.name.toLatin1().constData(), f.type, f.width, f.decimals) < 0) {
            DBFClose(h);
            // A failed field removes the half-made file before throwing.
            QFile::remove(made);
            throw DbfError(QStringLiteral("Не удалось создать поле %1 в файле %2").arg(f.name, path));
        }
    }
    DBFClose(h);
    if (made != info.absoluteFilePath()) {
        // An existing file of the asked name is removed first so the rename can succeed; when the
        // names match nothing is renamed.
        QFile::remove(info.absoluteFilePath());
        if (!QFile::rename(made, info.absoluteFilePath()))
            throw DbfError(QStringLiteral("Не удалось создать файл %1").arg(path));
    }
}

} // namespace vexa::outside
