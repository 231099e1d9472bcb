/*
 * Opens a dBase file through shapelib and resolves each requested field to an index, checking its
 * text type before any record is read. It then decodes each live record's values with one decoder
 * chosen from the header's language driver byte. The Closer guard closes the handle on every exit,
 * including the throws for a missing or non-text field.
 */
#include "structure/DbfReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <shapefil.h>

namespace vexa::structure {

QString dbfCodec(int languageDriver)
{
    // 0xC9 (201) and 0x57 (87) mark Windows Cyrillic; 0x65 (101) and 0x26
    // (38) DOS Cyrillic, which is also what a file without a mark holds.
    return languageDriver == 201 || languageDriver == 87 ? QStringLiteral("windows-1251") : QStringLiteral("IBM866");
}

DbfTable readDbf(const QString& path, const QStringList& fields)
{
    const QString name = QFileInfo(path).fileName();
    DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!h)
        throw DbfError(QStringLiteral("Не удалось открыть файл %1!").arg(name));
    struct Closer {
        DBFHandle h;
        ~Closer() { DBFClose(h); }
    } closer{h};

    std::vector<int> index;
    for (const QString& f : fields) {
        const int i = DBFGetFieldIndex(h, f.toLatin1().constData());
        // A field that is absent or not of string type aborts the whole read, even when the other
        // fields are fine.
        if (i < 0 || DBFGetFieldInfo(h, i, nullptr, nullptr, nullptr) != FTString)
            throw DbfError(QStringLiteral("Файл %1 не содержит текстового поля %2!").arg(name, f));
        index.push_back(i);
    }

    DbfTable t;
    t.codec = dbfCodec(h->iLanguageDriver);
    QStringDecoder decode(t.codec.toLatin1().constData());
    const int n = DBFGetRecordCount(h);
    for (int r = 0; r < n; ++r) {
        // Deleted records are skipped, so records can be fewer than the file's record count.
        if (DBFIsRecordDeleted(h, r))
            continue;
        QStringList row;
        for (int i : index) {
            // A NULL attribute or a null pointer becomes an empty string, so each row always has
            // one entry per requested field, in the order of fields.
            const char* raw = DBFIsAttributeNULL(h, r, i) ? "" : DBFReadStringAttribute(h, r, i);
            row << QString(decode(QByteArray(raw ? raw : ""))).trimmed();
        }
        t.records.push_back(row);
    }
    return t;
}

} // namespace vexa::structure
