#include "structure/GsoSample.h"

#include "structure/DbfReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <shapefil.h>

namespace vexa::structure {

namespace {
void write(const QString& path, int languageDriver, const std::vector<DbfField>& fields,
           const std::vector<QStringList>& records);
}

void writeDbf(const QString& path, int languageDriver, const std::vector<DbfField>& fields,
              const std::vector<QStringList>& records)
{
    // shapelib names the file itself: the base name + ".dbf".
    const QFileInfo info(path);
    const QString made = info.dir().filePath(info.completeBaseName() + QStringLiteral(".dbf"));
    QFile::remove(path);
    QFile::remove(made);
    write(made, languageDriver, fields, records);
    if (made != path && !QFile::rename(made, path))
        throw DbfError(QStringLiteral("Не удалось создать файл %1!").arg(path));
}

namespace {
void write(const QString& path, int languageDriver, const std::vector<DbfField>& fields,
           const std::vector<QStringList>& records)
{
    const QByteArray ldid = "LDID/" + QByteArray::number(languageDriver);
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), ldid.constData());
    if (!h)
        throw DbfError(QStringLiteral("Не удалось создать файл %1!").arg(path));
    struct Closer {
        DBFHandle h;
        ~Closer() { DBFClose(h); }
    } closer{h};
    for (const DbfField& f : fields)
        if (DBFAddField(h, f.name.toLatin1().constData(), FTString, f.width, 0) < 0)
            throw DbfError(QStringLiteral("Не удалось добавить поле %1 в файл %2!").arg(f.name, path));
    QStringEncoder encode(dbfCodec(languageDriver).toLatin1().constData());
    int r = 0;
    for (const QStringList& rec : records) {
        for (int i = 0; i < int(fields.size()); ++i) {
            // An empty field is written as spaces: shapelib's NULL is not blank.
            QByteArray bytes = encode(rec.value(i));
            if (bytes.isEmpty())
                bytes = " ";
            if (!DBFWriteStringAttribute(h, r, i, bytes.constData()))
                throw DbfError(QStringLiteral("Не удалось записать запись %1 в файл %2!").arg(r + 1).arg(path));
        }
        ++r;
    }
}

} // namespace

void writeSampleDescriptions(const QString& folder)
{
    const QDir dir(folder);
    // Column keys: form (3) + table (6) + column (2).
    const std::vector<QStringList> grf{
        // form 030, table 1100: multi-row, four columns
        {"03000110001", "Число коек на начало года"},
        {"03000110002", "Число коек на конец года"},
        {"03000110003", "Поступило пациентов"},
        {"03000110004", "Выписано пациентов"},
        // form 030, table 3100: one-line, three columns
        {"03000310001", "Развернуто коек"},
        {"03000310002", "Свернуто коек"},
        {"03000310003", "Выбыло пациентов"},
        // form 012, table 1000: a table new to the theme, two columns
        {"01200100001", "Зарегистрировано заболеваний, всего"},
        {"01200100002", "в том числе впервые"},
        // form 012, table 9999: columns without rows
        {"01200999901", "Графа без строк"},
        // a key too short to name a table and a column
        {"0120010", "Обрезанный ключ"},
    };
    // Row keys: form (3) + table (6) + row (3).
    const std::vector<QStringList> str{
        {"030001100001", "Всего коек"},
        {"030001100002", "терапевтические"},
        {"030001100003", "хирургические"},
        // no row 004: row 003 is followed by 005
        {"030001100005", "педиатрические"},
        {"030001100006", "прочих профилей"},
        {"030003100001", "Коечный фонд"},
        {"012001000001", "Всего"},
        {"012001000002", "из них: болезни системы кровообращения"},
        {"012001000003", "болезни органов дыхания"},
        // form 012, table 8888: rows without columns
        {"012008888001", "Строка без граф"},
    };
    // Conditions: number (8, characters 3 to 5 "000") and text.
    const std::vector<QStringList> pokaz{
        {"40000001", "030,1100,001,* = 030,1100,002,* + 030,1100,003,*"},
        {"40000002", "030,1100,005,* <= 030,1100,001,*"},
        {"40000003", "030,3100,001,* >= 030,3100,001,*"},
        {"41000001", "012,1000,001,* >= 012,1000,002,*"},
        // neither "*" nor a comparison: the check refuses it
        {"41000002", "012,1000,001,01 + 012,1000,002,01"},
    };
    writeDbf(dir.filePath(GrfFileName), 101, {{"A1", 11}, {"A2", 69}}, grf);
    writeDbf(dir.filePath(StrFileName), 101, {{"A1", 12}, {"A2", 68}}, str);
    writeDbf(dir.filePath(PokazFileName), 201, {{"A1", 8}, {"A2", 254}}, pokaz);
}

} // namespace vexa::structure
