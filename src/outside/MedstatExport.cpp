/*
 * Appends a table's yearly summary rows from SVOD to the Medstat DBF file. run looks up the
 * table's mapping and checks that the folder and file exist. It reads every territory and year of
 * the mapped N columns and turns each row into a Record: A1 the year code, A2 the territory code,
 * A5 the Medstat table, A6 the row, and values in A8n fields. Table 105 also renumbers rows and
 * adds sum records and extra-table records. Years already in the file trigger a question; the
 * records are then written to a copy that replaces the original by rename.
 */
#include "outside/MedstatExport.h"

#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "outside/DbfFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace vexa::outside {

namespace {

// Only SVOD rows whose PERIOD equals this text are exported.
const QString YearPeriod = QStringLiteral("год");

// N columns in order -> fields A8<first>, A8<first+1>...
std::vector<std::pair<int, QString>> columnsFrom(std::initializer_list<int> ns, int first)
{
    std::vector<std::pair<int, QString>> out;
    for (int n : ns)
        out.emplace_back(n, QStringLiteral("A8%1").arg(first++));
    return out;
}

// Rows are zero-padded to three digits: {{2, 4}} gives "002", "003" and "004".
QStringList rowList(std::initializer_list<std::pair<int, int>> ranges)
{
    QStringList out;
    for (auto [from, to] : ranges)
        for (int r = from; r <= to; ++r)
            out << QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0'));
    return out;
}

// Table 105: the rows taken, the row codes Medstat numbers otherwise, the
// sum records (Medstat row <- two source rows) and the extra table "003101".
const QHash<QString, QString> Remap105 = {{QStringLiteral("101"), QStringLiteral("001")},
                                          {QStringLiteral("096"), QStringLiteral("081")}};
// Each target row is the sum of two source rows, for example 080 = 092 + 093. The rows 029 and 017
// include themselves in their pairs. They are not in the rows list, so they appear only as these
// sums.
const std::vector<std::pair<QString, std::pair<QString, QString>>> Sums105 = {
    {QStringLiteral("080"), {QStringLiteral("092"), QStringLiteral("093")}},
    {QStringLiteral("029"), {QStringLiteral("291"), QStringLiteral("029")}},
    {QStringLiteral("017"), {QStringLiteral("171"), QStringLiteral("017")}},
};
const QString Table105Extra = QStringLiteral("003101");
// Row 001's N15 goes to A81 of the extra-table records.
constexpr int Extra105Column = 15; // N15 -> A81

// a1 is the year code, a2 the territory code, a5 the Medstat table and a6 the row; values pair A8n
// field names with optional numbers.
struct Record {
    QString a1, a2, a5, a6;
    std::vector<std::pair<QString, std::optional<double>>> values;
};

struct SourceRow {
    int year = 0;
    QString lpu, row;
    std::map<int, std::optional<double>> values; // N index -> value
};

// A year of 2024 gives "24". territoryCode takes four characters starting at index 2, so "ab1234"
// gives "1234".
QString yearCode(int year) { return QString::number(year).mid(2, 2); }
QString territoryCode(const QString& lpu) { return lpu.mid(2, 4); }

// Removes the working copy unless it took the original's place.
struct CopyGuard {
    QString path;
    bool kept = false;
    ~CopyGuard()
    {
        if (!kept && !path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

const std::vector<MedstatMapping>& medstatMappings()
{
    // Each entry holds the table number, the Medstat table code, the rows taken (empty means all)
    // and the column map. For example, 109 takes only row "001" and writes N1 to A83, N3 to A84,
    // and so on.
    static const std::vector<MedstatMapping> m = {
        {102, QStringLiteral("003600"), {}, columnsFrom({1, 2, 3, 4}, 4)},
        {104, QStringLiteral("002610"), {}, columnsFrom({16, 18, 9}, 1)},
        {105, QStringLiteral("003100"),
         rowList({{101, 101}, {2, 14},  {16, 16},  {18, 21}, {23, 23}, {26, 28}, {30, 32}, {34, 34}, {36, 36},
                  {38, 42},   {45, 45}, {47, 50},  {52, 57}, {59, 63}, {66, 69}, {71, 71}, {73, 75}, {77, 77},
                  {96, 96},   {78, 78}}),
         columnsFrom({1, 3, 5, 7, 8, 9, 12, 13, 16, 18, 19}, 3)},
        {108, QStringLiteral("002100"), {}, columnsFrom({1, 2, 3, 4, 5, 6, 7}, 3)},
        {109, QStringLiteral("002110"), {QStringLiteral("001")}, columnsFrom({1, 3, 4, 5, 6, 7}, 3)},
        {110, QStringLiteral("002102"), {QStringLiteral("001")}, columnsFrom({1}, 1)},
        {114, QStringLiteral("002700"), {}, columnsFrom({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 3)},
        {115, QStringLiteral("002701"), {}, columnsFrom({1, 2, 3, 4}, 1)},
        {116, QStringLiteral("002702"), {}, columnsFrom({1, 2, 3}, 1)},
        {117, QStringLiteral("002703"), {}, columnsFrom({1}, 1)},
        {118, QStringLiteral("002704"), {}, columnsFrom({1}, 1)},
    };
    return m;
}

// A linear search; an unmapped table gives nullptr.
const MedstatMapping* medstatMapping(int ntbl)
{
    for (const MedstatMapping& m : medstatMappings())
        if (m.ntbl == ntbl)
            return &m;
    return nullptr;
}

QString medstatFilePath(const QString& databaseName)
{
    QString path = databaseName;
    // "host:/folder/file": the part after the host (a drive letter "C:" is
    // one character long and stays).
    const int colon = path.indexOf(QLatin1Char(':'));
    // "C:/db/x.fdb" has its colon at index 1 and is kept. "srv:/data/x.fdb" has it at 3 and
    // becomes "/data/x.fdb", giving "/data/medstat/MEDCTAT.DBF". With no colon, indexOf gives -1
    // and the path stays.
    if (colon > 1)
        path = path.mid(colon + 1);
    return QFileInfo(path).absolutePath() + QStringLiteral("/medstat/MEDCTAT.DBF");
}

void createMedstatFile(const QString& path)
{
    // Character fields of widths 2, 4, 7, 6 and 3, followed by numeric fields A81 to A827 of width
    // 15 with 2 decimals. That covers every A8n name the mappings and the extra table use.
    std::vector<DbfField> fields = {
        {QStringLiteral("A1"), 'C', 2, 0}, {QStringLiteral("A2"), 'C', 4, 0}, {QStringLiteral("A4"), 'C', 7, 0},
        {QStringLiteral("A5"), 'C', 6, 0}, {QStringLiteral("A6"), 'C', 3, 0},
    };
    for (int i = 1; i <= 27; ++i)
        fields.push_back({QStringLiteral("A8%1").arg(i), 'N', 15, 2});
    DbfFile::create(path, fields);
}

void placeSampleMedstatFile(const QString& databaseName)
{
    // A server database gets no local file, and an existing file is never replaced.
    if (db::isServerPath(databaseName))
        return;
    const QString path = medstatFilePath(databaseName);
    if (QFileInfo::exists(path))
        return;
    // A folder that cannot be created throws DbfError before the file is attempted.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw DbfError(QStringLiteral("Не удалось создать папку %1").arg(QFileInfo(path).absolutePath()));
    createMedstatFile(path);
}

MedstatExport::MedstatExport(db::Database& db, Prompter& prompter, Progress& progress)
    : db_(db), prompter_(prompter), progress_(progress)
{
}

MedstatOutcome MedstatExport::run(const MedstatRequest& request)
{
    MedstatOutcome outcome;
    const MedstatMapping* mapping = medstatMapping(request.ntbl);
    // An unmapped table is reported before the file is even looked at.
    if (!mapping) {
        prompter_.message(caption::Message, MedstatNotExported, MessageIcon::Error);
        outcome.result = MedstatOutcome::Result::NotMapped;
        return outcome;
    }
    const QFileInfo file(request.file);
    // A missing folder and a missing file give different messages but the same NoFile result.
    if (!file.dir().exists()) {
        prompter_.error(QStringLiteral("Не найдена папка Медстата: %1").arg(QDir::toNativeSeparators(file.absolutePath())));
        outcome.result = MedstatOutcome::Result::NoFile;
        return outcome;
    }
    if (!file.isFile()) {
        prompter_.error(QStringLiteral("Не найден файл Медстата: %1").arg(QDir::toNativeSeparators(file.absoluteFilePath())));
        outcome.result = MedstatOutcome::Result::NoFile;
        return outcome;
    }
    const bool is105 = request.ntbl == 105;

    // The source rows, every territory and year.
    std::set<int> wanted;
    for (const auto& c : mapping->columns)
        wanted.insert(c.first);
    if (is105)
        wanted.insert(Extra105Column);
    // The query is ordered by GOD, LPU and ROW, so records are appended in that order.
    db::Statement st(QStringLiteral("select "));
    st.column(QStringLiteral("GOD")) << QStringLiteral(", ");
    st.column(QStringLiteral("LPU")) << QStringLiteral(", ");
    st.column(QStringLiteral("ROW"));
    for (int n : wanted)
        st << QStringLiteral(", ") << db::Statement().column(QStringLiteral("N%1").arg(n));
    st << QStringLiteral(" from ") << db::Statement().table(QStringLiteral("SVOD")) << QStringLiteral(" where ")
       << db::Statement().column(QStringLiteral("NTBL")) << QStringLiteral(" = ");
    st.bind(request.ntbl) << QStringLiteral(" and ") << db::Statement().column(QStringLiteral("PERIOD"))
                          << QStringLiteral(" = ");
    st.bind(YearPeriod) << QStringLiteral(" order by 1, 2, 3");

    std::vector<SourceRow> source;
    {
        db::Query q(db_, st.text());
        q.execute(st.params());
        while (q.next()) {
            SourceRow r;
            r.year = int(q.value(0).toInt());
            r.lpu = q.value(1).toString().trimmed();
            r.row = q.value(2).toString().trimmed();
            int i = 3;
            for (int n : wanted) {
                const db::Value v = q.value(i++);
                // NULL stays empty rather than becoming 0, and is later written as an empty DBF
                // value.
                r.values[n] = v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
            }
            source.push_back(std::move(r));
        }
    }

    std::vector<Record> records;
    const QSet<QString> rowsTaken(mapping->rows.begin(), mapping->rows.end());
    for (const SourceRow& s : source) {
        // An empty rows list takes every row.
        if (!rowsTaken.isEmpty() && !rowsTaken.contains(s.row))
            continue;
        // at(n) cannot throw, since every column in the mapping was read into values.
        Record r{yearCode(s.year), territoryCode(s.lpu), mapping->table,
                 is105 ? Remap105.value(s.row, s.row) : s.row, {}};
        for (const auto& [n, field] : mapping->columns)
            r.values.emplace_back(field, s.values.at(n));
        records.push_back(std::move(r));
    }
    // For each listed territory and each year found in the source, a sum record is made unless
    // both rows are absent. The sum stays empty only when every value present is NULL. Example:
    // 092 = 3 and 093 NULL give 080 = 3.
    if (is105) {
        std::set<int> years;
        std::map<std::tuple<QString, int, QString>, const SourceRow*> byKey;
        for (const SourceRow& s : source) {
            years.insert(s.year);
            byKey[{s.lpu, s.year, s.row}] = &s;
        }
        for (const QString& territory : request.territories) {
            const QString lpu = territory.trimmed();
            for (int year : years)
                for (const auto& [target, pair] : Sums105) {
                    auto a = byKey.find({lpu, year, pair.first});
                    auto b = byKey.find({lpu, year, pair.second});
                    if (a == byKey.end() && b == byKey.end())
                        continue;
                    Record r{yearCode(year), territoryCode(lpu), mapping->table, target, {}};
                    for (const auto& [n, field] : mapping->columns) {
                        std::optional<double> sum;
                        for (auto it : {a, b})
                            if (it != byKey.end())
                                if (const auto& v = it->second->values.at(n))
                                    sum = sum.value_or(0) + *v;
                        r.values.emplace_back(field, sum);
                    }
                    records.push_back(std::move(r));
                }
        }
        // This matches the source row 001, which is not in the rows list. Source row 101,
        // renumbered to 001 above, does not match.
        for (const SourceRow& s : source)
            if (s.row == QLatin1String("001"))
                records.push_back({yearCode(s.year), territoryCode(s.lpu), Table105Extra, QStringLiteral("001"),
                                   {{QStringLiteral("A81"), s.values.at(Extra105Column)}}});
    }

    // Returns the default outcome with zero records.
    if (records.empty())
        return outcome; // nothing to append: the file is not touched

    // Years the file already holds for these Medstat tables and territories.
    {
        // A repeat is a record whose table, year code and territory are already in the file. If
        // the file lacks A1, A2 or A5, the check is skipped.
        DbfFile existing(request.file, false);
        const int f1 = existing.fieldIndex(QStringLiteral("A1"));
        const int f2 = existing.fieldIndex(QStringLiteral("A2"));
        const int f5 = existing.fieldIndex(QStringLiteral("A5"));
        if (f1 >= 0 && f2 >= 0 && f5 >= 0) {
            QSet<QString> held;
            for (int i = 0, n = existing.recordCount(); i < n; ++i)
                held.insert(existing.text(i, f5) + QLatin1Char('|') + existing.text(i, f1) + QLatin1Char('|')
                            + existing.text(i, f2));
            std::set<QString> repeated;
            for (const Record& r : records)
                if (held.contains(r.a5 + QLatin1Char('|') + r.a1 + QLatin1Char('|') + r.a2))
                    repeated.insert(r.a1);
            if (!repeated.empty()) {
                QStringList years;
                for (const QString& y : repeated)
                    years << QStringLiteral("20") + y;
                const QString text =
                    QStringLiteral("В файле %1 уже есть записи таблицы %2 Медстата за %3 г. Дописать их еще раз?")
                        .arg(QDir::toNativeSeparators(file.absoluteFilePath()), mapping->table,
                             years.join(QStringLiteral(", ")));
                // Any answer other than Yes leaves the file untouched and returns Declined.
                if (prompter_.question(caption::Request, text, Buttons::YesNo, Answer::No) != Answer::Yes) {
                    outcome.result = MedstatOutcome::Result::Declined;
                    return outcome;
                }
            }
        }
    }

    // The records go to a copy that takes the original's place at the end.
    CopyGuard copy;
    // "/d/medstat/MEDCTAT.DBF" gives "/d/medstat/MEDCTAT-new.DBF"; a file without a suffix gives
    // "-new.dbf".
    copy.path = file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral("-new.")
                + (file.suffix().isEmpty() ? QStringLiteral("dbf") : file.suffix());
    // A leftover copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(copy.path);
    if (!QFile::copy(file.absoluteFilePath(), copy.path))
        throw DbfError(QStringLiteral("Не удалось создать рабочую копию файла %1").arg(file.absoluteFilePath()));
    // The copy takes the original's permissions, so the replaced file keeps them.
    QFile(copy.path).setPermissions(QFile(file.absoluteFilePath()).permissions());
    {
        DbfFile out(copy.path, true);
        progress_.setMaximum(100);
        const int total = int(records.size());
        for (int i = 0; i < total; ++i) {
            const Record& r = records[std::size_t(i)];
            std::vector<std::pair<QString, DbfValue>> values = {{QStringLiteral("A1"), r.a1},
                                                                {QStringLiteral("A2"), r.a2},
                                                                {QStringLiteral("A4"), MedstatFormCode},
                                                                {QStringLiteral("A5"), r.a5},
                                                                {QStringLiteral("A6"), r.a6}};
            for (const auto& [field, v] : r.values)
                values.emplace_back(field, v ? DbfValue(*v) : DbfValue());
            out.append(values);
            // The position is a percentage of records written: with 3 records it goes 33, 67, 100.
            progress_.setPosition(int(std::lround(100.0 * (i + 1) / total)));
        }
        // Closed before the rename, so the file that replaces the original is complete.
        out.close();
    }
    // If the rename fails, the guard removes the copy and the original stays as it was.
    if (std::rename(QFile::encodeName(copy.path).constData(), QFile::encodeName(file.absoluteFilePath()).constData()) != 0)
        throw DbfError(QStringLiteral("Не удалось заменить файл %1").arg(file.absoluteFilePath()));
    copy.kept = true;
    outcome.records = int(records.size());
    return outcome;
}

} // namespace vexa::outside
