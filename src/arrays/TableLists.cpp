/*
 * Reads a table's row list and column list for a year from the ROWS and COLUMNS records, narrowed
 * by structureCondition to the table and, when db::structureYear gives one, to that structure
 * year. rowList loads every row in ITEM order and then walks a chain from the first record,
 * following NEXT or the next code up. columnList finds the columns marked "|n=" in RUS. rowCaption
 * runs rowList again and looks up one code.
 */
#include "arrays/TableLists.h"

#include "common/Prompter.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/StructureYear.h"

#include <QHash>

namespace vexa::arrays {

QString RowEntry::caption() const
{
    return name + QStringLiteral(" (") + code + QLatin1Char(')');
}

namespace {

// "tbl = ?" and, under the structure-year rule, "and god = ?".
QString structureCondition(int table, int year, db::Params* params)
{
    // The table is pushed before the year so the parameters match the order of the placeholders;
    // the year is added only when a structure year exists.
    params->emplace_back(table);
    const std::optional<int> sy = db::structureYear(table, year);
    if (!sy)
        return QStringLiteral("tbl = ?");
    params->emplace_back(*sy);
    return QStringLiteral("tbl = ? and god = ?");
}

// Trims and left-pads with zeros, so "7" becomes "007"; codes longer than three are kept whole.
QString threeDigits(const QString& code)
{
    return code.trimmed().rightJustified(3, QLatin1Char('0'));
}

} // namespace

std::vector<RowEntry> rowList(db::Database& db, int table, int year, Prompter& prompter)
{
    struct Record {
        RowEntry entry;
        QString next;
    };
    std::vector<Record> records;
    QHash<QString, int> byCode;
    {
        db::Params params;
        const QString where = structureCondition(table, year, &params);
        db::Query q(db, QStringLiteral("select a, b, next from \"ROWS\" where ") + where
                            + QStringLiteral(" order by item nulls last, a"));
        q.execute(params);
        while (q.next()) {
            Record r{{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()},
                     q.value(2).toString().trimmed()};
            byCode.insert(r.entry.code, int(records.size())); // a later duplicate wins, as a lookup by code would
            records.push_back(std::move(r));
        }
    }

    std::vector<RowEntry> list;
    // at is the index of the current record, and -1 ends the walk. Bounding the list by the record
    // count ends a NEXT cycle such as 001→002→001 after as many steps as there are records, though
    // rows may then repeat.
    int at = records.empty() ? -1 : 0;
    while (at >= 0 && list.size() < records.size()) {
        const Record& r = records[std::size_t(at)];
        list.push_back(r.entry);
        if (!r.next.isEmpty()) {
            // NEXT is padded before the lookup, so "2" finds "002".
            at = byCode.value(threeDigits(r.next), -1);
            if (at < 0) {
                prompter.message(caption::Error, BrokenRowChainText, MessageIcon::Warning);
                break;
            }
        } else {
            // With no NEXT, code "009" parses to 9 and the walk moves to "010". A non-numeric
            // code, or no "010" record, ends the list without a warning.
            bool numeric = false;
            const int n = r.entry.code.toInt(&numeric);
            at = numeric ? byCode.value(threeDigits(QString::number(n + 1)), -1) : -1;
        }
    }
    return list;
}

std::vector<ColumnEntry> columnList(db::Database& db, int table, int year)
{
    struct Record {
        QString eng, rus;
    };
    std::vector<Record> records;
    {
        db::Params params;
        const QString where = structureCondition(table, year, &params);
        db::Query q(db, QStringLiteral("select eng, rus from columns where ") + where
                            + QStringLiteral(" order by next"));
        q.execute(params);
        while (q.next())
            records.push_back({q.value(0).toString().trimmed(), q.value(1).toString()});
    }

    std::vector<ColumnEntry> list;
    // For each number from 1 to 50 in turn, the first record in NEXT order whose RUS holds "|n="
    // claims it. A ROW column that claims n is dropped, but it still ends the search, so no later
    // record gets that number.
    for (int n = 1; n <= 50; ++n) {
        const QString mark = QStringLiteral("|%1=").arg(n);
        for (const Record& r : records) {
            if (!r.rus.contains(mark))
                continue;
            if (!r.eng.startsWith(QLatin1String("ROW"), Qt::CaseInsensitive))
                list.push_back({n, r.rus.left(r.rus.indexOf(QLatin1Char('='))), r.eng});
            break;
        }
    }
    return list;
}

QString rowCaption(db::Database& db, int table, int year, const QString& code, Prompter& prompter)
{
    // Builds the whole list again, so a broken chain shows its warning here too.
    for (const RowEntry& r : rowList(db, table, year, prompter))
        if (r.code == code)
            return r.caption();
    return code;
}

} // namespace vexa::arrays
