/*
 * Builds the COLUMNS records of a new table. After the request's numbers are checked, the table's
 * structure year gives one WHERE clause on table and year, which the existence count, the delete
 * and the recheck all share. The inserts run in one batch scope. The service columns come from one
 * of two fixed arrays, then the value columns N1..Nk follow, with NEXT counting on across both.
 */
#include "structure/ServiceColumns.h"

#include "common/BusyCursor.h"
#include "common/Prompter.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/StructureYear.h"
#include "structure/Precision.h"
#include "structure/StructureErrors.h"

namespace vexa::structure {

namespace {

// One fixed service column; each null pointer becomes a null database value through orNull.
struct ServiceColumn {
    const char* eng;
    const char* rus;
    const char* spr;     // null: none
    const char* noEmp;   // null: none
    const char* formula; // null: none
};

// In display order; NEXT is the position from 1.
const ServiceColumn MultiRowColumns[] = {
    {"period_", "Период=60", nullptr, "+", "49"},
    {"god", "Год=40", nullptr, nullptr, nullptr},
    {"lpu_", "Учреждение=150", nullptr, "+", nullptr},
    {"row_B", "Строки=200", "ROWS", "+", nullptr},
    {"row_A", "стр=25", "ROWS", "+", nullptr},
};
// For a one-line table: the first three columns of the multi-row layout without the row columns,
// and with no formula on the period column.
const ServiceColumn OneLineColumns[] = {
    {"period_", "Период=60", nullptr, "+", nullptr},
    {"god", "Год=40", nullptr, nullptr, nullptr},
    {"lpu_", "Учреждение=150", nullptr, "+", nullptr},
};

db::Value orNull(const char* s)
{
    return s ? db::Value(QString::fromUtf8(s)) : db::Value();
}

} // namespace

// Trims first; text that is not a whole number, or is out of range, gives none. Example: " 12 "
// with [1, 999] gives 12, while "0" or "1.5" gives none.
std::optional<int> parseWhole(const QString& text, int min, int max)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < min || n > max)
        return std::nullopt;
    return n;
}

bool writeServiceColumns(db::Database& db, Prompter& prompter, const NewTableColumns& r)
{
    // Checks run in the order table, digits, value columns; the first failure is shown and nothing
    // is written.
    if (r.table < 1 || r.table > 999) {
        prompter.message(caption::Error, text::BadTableNumber, MessageIcon::Warning);
        return false;
    }
    if (r.digits < 0 || r.digits > 9) {
        prompter.message(caption::Error, text::BadDigits, MessageIcon::Warning);
        return false;
    }
    if (r.valueColumns < 0 || r.valueColumns > MaxValueColumns) {
        prompter.message(caption::Error, text::BadValueColumns, MessageIcon::Warning);
        return false;
    }

    const std::optional<int> year = db::structureYear(r.table, r.year);
    // Without a structure year the clause covers every COLUMNS record of the table; with one it
    // covers only that year's, so records of other years stay.
    const QString where = QStringLiteral(" where tbl = ?") + (year ? QStringLiteral(" and god = ?") : QString());
    db::Params key{r.table};
    if (year)
        key.emplace_back(*year);

    if (db.scalarInt(QStringLiteral("select count(*) from columns") + where, key) > 0
        && prompter.question(caption::Request, text::ServiceColumnsExist, Buttons::OkCancel, Answer::Cancel,
                             MessageIcon::Question)
               != Answer::Ok)
        return false;

    try {
        BusyCursor busy;
        db::BatchScope scope(db);
        db.execute(QStringLiteral("delete from columns") + where, key);
        // Counts again after the delete; if records remain, the scope is rolled back and nothing
        // is inserted.
        if (db.scalarInt(QStringLiteral("select count(*) from columns") + where, key) > 0) {
            scope.rollback();
            prompter.message(caption::Error, text::ServiceColumnsNotDeleted, MessageIcon::Warning);
            return false;
        }
        const db::Value god = year ? db::Value(*year) : db::Value();
        const QString digits = QString::number(r.digits);
        const QString insert = QStringLiteral("insert into columns (autoinc, tbl, eng, rus, nstr, spr, noemp, "
                                              "decimal_fm, formula, god, next) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Example: a multi-row table with 3 value columns gets NEXT 1 to 5 for the service columns
        // and 6 to 8 for N1 to N3; a one-line table gets 1 to 3, then 4 to 6.
        int next = 0;
        auto write = [&](const ServiceColumn* begin, const ServiceColumn* end) {
            for (const ServiceColumn* c = begin; c != end; ++c)
                db.execute(insert, {db.nextId(), r.table, orNull(c->eng), orNull(c->rus), db::Value(), orNull(c->spr),
                                    orNull(c->noEmp), digits, orNull(c->formula), god, ++next});
        };
        if (r.multiRow)
            write(std::begin(MultiRowColumns), std::end(MultiRowColumns));
        else
            write(std::begin(OneLineColumns), std::end(OneLineColumns));
        // Value columns: the data column Ni, captioned "i|i" (the caption
        // and the column's number, as the arrays find a column by "|i=").
        for (int i = 1; i <= r.valueColumns; ++i)
            db.execute(insert, {db.nextId(), r.table, QStringLiteral("N%1").arg(i), QStringLiteral("%1|%1=80").arg(i),
                                QString::number(i), db::Value(), db::Value(), digits, db::Value(), god, ++next});
        // Committed only after every insert; an exception before this point is reported, and the
        // function returns false.
        scope.commit();
    } catch (...) {
        reportFailure(prompter, text::ServiceColumnsFailed, std::current_exception());
        return false;
    }
    prompter.message(caption::Message, text::ServiceColumnsDone, MessageIcon::Information);
    return true;
}

} // namespace vexa::structure
