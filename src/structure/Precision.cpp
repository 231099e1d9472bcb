/*
 * Reads and stores the decimals of report tables, kept as text in COLUMNS.DECIMAL_FM for each
 * column. precisionTables lists TBLNAME for the precision window. tablePrecision reads one table's
 * value through parseDigits. setTablePrecision checks the range, rewrites every column of the
 * table in one batch and reports through the Prompter.
 */
#include "structure/Precision.h"

#include "common/Prompter.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/Query.h"
#include "structure/StructureErrors.h"

namespace vexa::structure {

std::vector<PrecisionTable> precisionTables(db::Database& db, PrecisionTables which)
{
    std::vector<PrecisionTable> list;
    // Numbers are stored as text with leading zeros; the generated tables
    // are told by the text comparison with "399".
    db::Query q(db, which == PrecisionTables::Generated
                        ? QStringLiteral("select ntbl, b from tblname where ntbl > ? order by ntbl")
                        : QStringLiteral("select ntbl, b from tblname order by ntbl"));
    // Text comparison: "400" and "512" pass, "040" does not, because the numbers carry leading
    // zeros.
    q.execute(which == PrecisionTables::Generated ? db::Params{QStringLiteral("399")} : db::Params{});
    while (q.next()) {
        bool ok = false;
        const int n = q.value(0).toString().trimmed().toInt(&ok);
        // A row whose number does not parse as an integer is left out of the list.
        if (ok)
            list.push_back({n, q.value(1).toString().trimmed()});
    }
    return list;
}

int tablePrecision(db::Database& db, int table)
{
    const QString value = db.scalarText(
        QStringLiteral("select first 1 decimal_fm from columns where tbl = ? order by next, autoinc"), {table});
    // Anything that parses to no number from 0 to 9 gives 0.
    return parseDigits(value).value_or(0);
}

std::optional<int> parseDigits(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // " 5 " gives 5 after trimming; "10", "-1" and "5.0" give none.
    if (!ok || n < 0 || n > MaxDigits)
        return std::nullopt;
    return n;
}

bool setTablePrecision(db::Database& db, Prompter& prompter, int table, int digits)
{
    if (digits < 0 || digits > MaxDigits) {
        prompter.message(caption::Error, text::BadDigits, MessageIcon::Warning);
        return false;
    }
    try {
        db::BatchScope scope(db);
        // The update is not restricted by year, so the columns of every structure year of the
        // table get the value.
        db.execute(QStringLiteral("update columns set decimal_fm = ? where tbl = ?"), {QString::number(digits), table});
        scope.commit();
    } catch (...) {
        reportFailure(prompter, text::PrecisionFailed, std::current_exception());
        return false;
    }
    prompter.message(caption::Message, text::PrecisionDone, MessageIcon::Information);
    return true;
}

} // namespace vexa::structure
