/*
 * Rebuilds the yellow-cell records of the Medstat tables inside one batch. First it deletes the
 * yellow CELLS rows of those tables and collects each table's gray columns. Then it loads every
 * POKAZC formula by number, and for each Medstat table in TBLNAME it walks the table's USLC ranges
 * to find the cells those formulas compute. Each computed column gets CELLS records whose row
 * lists are cut by joinRows, and the yellow columns followed by the gray ones become the table's
 * GETCELLPARAMS. The scope is committed only after every table is done, so a throw before that
 * skips the commit.
 */
#include "outside/YellowCellReference.h"

#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/Query.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace vexa::outside {

namespace {

// A list that has grown past this length takes no further rows, even if the next one would still
// fit within RowsWidth.
constexpr int ListLimit = 245;
// No list may grow past this length by appending a row, since CELLS."ROWS" holds 250 characters.
constexpr int RowsWidth = 250;
// Longest GETCELLPARAMS text allowed; a longer joined column list makes the rebuild throw.
constexpr int CellParamsWidth = 102;

// Accepts a trimmed decimal from 0 to 99999999 (at most eight digits); empty, negative, too large
// or non-numeric text gives nullopt.
std::optional<int> integer(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 99999999)
        return std::nullopt;
    return int(v);
}

// Colour names are compared after trimming and without regard to case, so " Yellow " counts as
// yellow.
bool isYellow(const QString& colour) { return colour.trimmed().compare(QLatin1String("yellow"), Qt::CaseInsensitive) == 0; }
bool isGray(const QString& colour) { return colour.trimmed().compare(QLatin1String("gray"), Qt::CaseInsensitive) == 0; }

} // namespace

bool isMedstatTable(int ntbl)
{
    // Example: 49 and 101..299 are not Medstat tables; 50, 100, 300 and 512 are.
    return (ntbl >= 50 && ntbl <= 100) || ntbl >= 300;
}

std::optional<FormulaTarget> formulaTarget(const QString& formula)
{
    // Only the text before the first "=" counts. Example: "a,12,3=..." splits into [a, 12, 3],
    // giving row 12 and column 3; "3=..." has a single word and gives nothing, and so does a
    // column of 0 or 31.
    const int eq = formula.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    const QStringList words = formula.left(eq).split(QLatin1Char(','));
    if (words.size() < 2)
        return std::nullopt;
    const auto row = integer(words.at(words.size() - 2));
    const auto column = integer(words.last());
    if (!row || !column || *column < 1 || *column > 30)
        return std::nullopt;
    return FormulaTarget{*row, *column};
}

// The split check runs before a row is appended and only when the current list is non-empty, so
// one overlong row still forms a list of its own. Example: at 245 characters a 3-character row
// fits (245+1+3 = 249 ≤ 250); at 249 the list is past 245 and the next row starts a new list.
// Empty input gives an empty list.
QStringList joinRows(const QStringList& rows)
{
    QStringList lists;
    QString current;
    for (const QString& row : rows) {
        if (!current.isEmpty() && (current.size() > ListLimit || current.size() + 1 + row.size() > RowsWidth)) {
            lists << current;
            current.clear();
        }
        if (!current.isEmpty())
            current += QLatin1Char(',');
        current += row;
    }
    if (!current.isEmpty())
        lists << current;
    return lists;
}

YellowCellSummary rebuildYellowCells(db::Database& db)
{
    YellowCellSummary summary;
    db::BatchScope scope(db);

    // The yellow records of the Medstat tables go; every other stays. The
    // gray columns are kept to stay in GETCELLPARAMS.
    std::map<int, QStringList> grayColumns;
    {
        // Ids are collected first and deleted after q.close(), so no row is deleted while the
        // select over CELLS is still open.
        std::vector<std::int64_t> doomed;
        db::Query q(db, QStringLiteral("select autoinc, tblname, colorfld, col from cells"));
        q.execute();
        while (q.next()) {
            // CELLS.TBLNAME must parse as a Medstat table number; any other row is neither deleted
            // nor read for gray columns.
            const auto ntbl = integer(q.value(1).toString());
            if (!ntbl || !isMedstatTable(*ntbl))
                continue;
            if (isYellow(q.value(2).toString())) {
                doomed.push_back(q.value(0).toInt());
            } else if (isGray(q.value(2).toString())) {
                // Gray columns are trimmed and upper-cased, and each is kept once per table, in
                // the order first met.
                const QString col = q.value(3).toString().trimmed().toUpper();
                if (!grayColumns[*ntbl].contains(col))
                    grayColumns[*ntbl] << col;
            }
        }
        q.close();
        for (std::int64_t id : doomed)
            db.execute(QStringLiteral("delete from cells where autoinc = ?"), {id});
    }

    // Keyed by the parsed number, so lower_bound can walk a numeric range; when two rows share a
    // number, the later one read wins, and rows with non-numeric A1 are skipped.
    std::map<int, QString> formulas; // by number
    {
        db::Query q(db, QStringLiteral("select a1, a2 from pokazc"));
        q.execute();
        while (q.next())
            if (const auto n = integer(q.value(0).toString()))
                formulas[*n] = q.value(1).toString();
    }

    struct Table {
        int ntbl;
        QString stored; // TBLNAME.NTBL as stored, for USLC.FORMA and the update
    };
    // Tables come in NTBL order; the trimmed text is kept because USLC.FORMA and the GETCELLPARAMS
    // update are matched against it rather than against the parsed number.
    std::vector<Table> tables;
    {
        db::Query q(db, QStringLiteral("select ntbl from tblname order by ntbl"));
        q.execute();
        while (q.next()) {
            const QString stored = q.value(0).toString().trimmed();
            if (const auto n = integer(stored); n && isMedstatTable(*n))
                tables.push_back({*n, stored});
        }
    }

    for (const Table& t : tables) {
        QStringList columns;                 // "N3", in the order first met
        std::map<QString, QStringList> rows; // column -> row numbers, in formula order
        // Ranges are read in AUTOINC order, which fixes the order in which columns are first met
        // and in which rows are listed.
        db::Query ranges(db, QStringLiteral("select usl1, usl2 from uslc where forma = ? order by autoinc"));
        ranges.execute({t.stored});
        while (ranges.next()) {
            const auto from = integer(ranges.value(0).toString());
            const auto to = integer(ranges.value(1).toString());
            if (!from || !to)
                continue;
            // Visits the formulas numbered from..to inclusive; when from is greater than to, the
            // first key found already exceeds to and nothing is visited.
            for (auto it = formulas.lower_bound(*from); it != formulas.end() && it->first <= *to; ++it) {
                const auto target = formulaTarget(it->second);
                if (!target)
                    continue;
                // Column 3 becomes "N3", the form used in CELLS.COL and GETCELLPARAMS.
                const QString col = QStringLiteral("N%1").arg(target->column);
                if (!columns.contains(col))
                    columns << col;
                rows[col] << QString::number(target->row);
            }
        }
        ranges.close();
        if (columns.isEmpty())
            continue; // no formulas: no yellow cells; GETCELLPARAMS stays for the gray ones

        // The grid reads CELLS.TBLNAME as the plain table number.
        const QString tblName = QString::number(t.ntbl);
        for (const QString& col : columns)
            for (const QString& list : joinRows(rows[col])) {
                // Each row list becomes a record with a fresh id from nextId, and the summary
                // counts every record.
                db.execute(QStringLiteral("insert into cells (autoinc, tblname, \"ROWS\", col, colorfld) "
                                          "values (?, ?, ?, ?, 'yellow')"),
                           {db.nextId(), tblName, list, col});
                ++summary.records;
            }
        // Yellow columns come first, then the gray ones not already listed. Example: yellow N3,N5
        // and gray N5,N7 give "N3,N5,N7".
        QStringList params = columns;
        for (const QString& col : grayColumns[t.ntbl])
            if (!params.contains(col))
                params << col;
        const QString joined = params.join(QLatin1Char(','));
        // The throw comes after this table's yellow records were inserted, so it relies on the
        // batch not being committed.
        if (joined.size() > CellParamsWidth)
            throw std::runtime_error(
                QStringLiteral("Список отмеченных граф таблицы %1 длиннее %2 символов: %3")
                    .arg(t.stored)
                    .arg(CellParamsWidth)
                    .arg(joined)
                    .toStdString());
        // Only tables that reach this point, with at least one formula target, are counted in
        // summary.tables.
        db.execute(QStringLiteral("update tblname set getcellparams = ? where ntbl = ?"), {joined, t.stored});
        ++summary.tables;
    }
    scope.commit();
    return summary;
}

} // namespace vexa::outside
