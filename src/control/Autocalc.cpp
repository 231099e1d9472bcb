/*
 * Runs the database's CALC procedure for a table's condition numbers, either over every range
 * readRanges returns for "UslC", or for the one formula that writes a given cell. autocalcTable
 * prepares its two statements on first need, skips numbers with no formula, and collects
 * per-number failures in its outcome instead of stopping. findCellFormula scans the PokazC texts
 * of those ranges for a target naming the cell, and autocalcCell runs that formula in a committed
 * batch.
 */
#include "control/Autocalc.h"

#include "common/Progress.h"
#include "control/ControlLog.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <QSet>
#include <optional>

namespace vexa::control {

namespace {

const QString CalcSql = QStringLiteral("execute procedure calc(?, ?, ?, ?, ?, ?, ?)");

// Seven values in the order of CalcSql's placeholders, the period padded and the number followed
// by "$-$".
db::Params calcParams(const QString& number, const RunScope& scope, bool multiRow)
{
    return {onesome(multiRow), scope.lpu, workspace::padded(scope.period), scope.year, issvod(scope.source),
            scope.theme, number + QStringLiteral("$-$")};
}

// Eight ASCII digits: the shape CALC takes as a formula number.
bool wellFormedNumber(const QString& number)
{
    // "00012345" passes; "1234567" and "0001234a" do not.
    if (number.size() != 8)
        return false;
    for (QChar c : number)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

} // namespace

void calcFormula(db::Database& db, const QString& number, const RunScope& scope, bool multiRow)
{
    db.execute(CalcSql, calcParams(number, scope, multiRow));
}

CalcOutcome autocalcTable(db::Database& db, Progress& progress, const workspace::TableInfo& table,
                          const RunScope& scope)
{
    CalcOutcome out;
    // Whether the table is multi-row is read once and used for every call.
    const bool multiRow = isMultiRow(db, table.ntbl, scope.year);
    const std::vector<NumberRange> ranges = readRanges(db, QStringLiteral("UslC"), table.ntbl);
    // With no rows in the scope no range is processed and the outcome only reports noData.
    if (countRows(db, scope, table.ntbl) == 0) {
        out.noData = true;
        return out;
    }
    // Prepared once for the run; a statement that cannot be prepared fails
    // each formula on its own.
    std::optional<db::Query> lookup, calc;
    const qint64 n = qint64(ranges.size());
    // A stop request ends the outer loop as well as the inner one.
    for (qint64 i = 0; i < n && !out.stopped; ++i) {
        progress.setText(QStringLiteral("%1 из %2").arg(i + 1).arg(n));
        qint64 a = 0, b = 0;
        // Ranges whose bounds cannot be read, or whose end precedes their start, are skipped.
        if (!rangeBounds(ranges[std::size_t(i)], &a, &b) || b < a)
            continue;
        // The formulas of the range, read at once: CALC of a well-formed
        // number without a formula does nothing, so only these are sent.
        if (!lookup)
            lookup.emplace(db, QStringLiteral("select a1 from pokazc where a1 between ? and ?"));
        QSet<QString> formulas;
        lookup->execute({conditionNumber(a), conditionNumber(b)});
        while (lookup->next())
            formulas.insert(lookup->value(0).toString());
        // The bar covers one range: 100..104 gives a maximum of 5 and positions 1 to 5.
        progress.setMaximum(int(b - a + 1));
        progress.setPosition(0);
        for (qint64 k = a; k <= b; ++k) {
            if (progress.isStopRequested()) {
                out.stopped = true;
                break;
            }
            progress.setPosition(int(k - a + 1));
            const QString number = conditionNumber(k);
            // calls counts each number visited, including the ones skipped just below.
            ++out.calls;
            // Only eight-digit numbers missing from PokazC are skipped; a number of any other
            // shape is still sent to CALC.
            if (wellFormedNumber(number) && !formulas.contains(number))
                continue;
            try {
                if (!calc)
                    calc.emplace(db, CalcSql);
                calc->execute(calcParams(number, scope, multiRow));
            } catch (const db::DbError& e) {
                if (e.kind() == db::ErrorKind::LostConnection)
                    throw;
                out.errors << conditionFailure(number, e);
            }
        }
    }
    return out;
}

QString cellReference(const workspace::TableInfo& table, const QString& row, int column)
{
    // formKod "12345", tblKod "001000", row "010", column 5 give "123,1000,010,05".
    return table.formKod.left(3) + QLatin1Char(',') + table.tblKod.mid(2, 4) + QLatin1Char(',') + row
        + QLatin1Char(',') + QStringLiteral("%1").arg(column, 2, 10, QLatin1Char('0'));
}

// The text before '=' with spaces removed must be "form[.section],table,row,column": with formKod
// "123" and tblKod "001000", "123, 1000, 010, 05 = ..." computes row "010" column 5, while a
// column written "5" never matches because it must have two characters.
bool computesCell(const QString& formula, const workspace::TableInfo& table, const QString& row, int column)
{
    const qsizetype eq = formula.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    QString target = formula.left(eq);
    target.remove(QLatin1Char(' '));
    const QStringList items = target.split(QLatin1Char(','));
    if (items.size() != 4)
        return false;
    QString form = items[0], section = QStringLiteral("00");
    if (const qsizetype dot = form.indexOf(QLatin1Char('.')); dot >= 0) {
        section = form.mid(dot + 1);
        form = form.left(dot);
    }
    // A blank section counts as "00", matching targets written without ".section".
    QString ownSection = table.formKod.mid(3, 2).trimmed();
    if (ownSection.isEmpty())
        ownSection = QStringLiteral("00");
    bool colOk = false;
    const int col = items[3].toInt(&colOk);
    return form == table.formKod.left(3) && section == ownSection && items[1] == table.tblKod.mid(2, 4)
        && items[2] == row && items[3].size() == 2 && colOk && col == column;
}

QString CellFormula::caption() const
{
    return QStringLiteral("формула подсчета ") + number + QStringLiteral(" (") + reference + QStringLiteral(")");
}

std::optional<CellFormula> findCellFormula(db::Database& db, const workspace::TableInfo& table, const RunScope& scope,
                                           const QString& row, int column)
{
    if (countRows(db, scope, table.ntbl) == 0)
        return std::nullopt;
    for (const NumberRange& r : readRanges(db, QStringLiteral("UslC"), table.ntbl)) {
        // The bounds are compared with A1 as stored texts.
        db::Query q(db, QStringLiteral("select a1, a2 from PokazC where a1 >= ? and a1 <= ? order by a1"));
        // The bounds are bound as the range texts, and the first matching formula in A1 order
        // wins; a new query is run for each range.
        q.execute({r.first, r.last});
        while (q.next()) {
            const QString text = q.value(1).toString();
            if (computesCell(text, table, row, column))
                return CellFormula{q.value(0).toString(), text, cellReference(table, row, column)};
        }
    }
    return std::nullopt;
}

} // namespace vexa::control

namespace vexa::control {

int valueColumnNumber(const QString& field)
{
    // "n05" gives 5; "N31", "X1" and "N" give 0.
    const QString f = field.trimmed().toUpper();
    if (!f.startsWith(QLatin1Char('N')))
        return 0;
    bool ok = false;
    const int n = f.mid(1).toInt(&ok);
    return ok && n >= 1 && n <= 30 ? n : 0;
}

std::optional<CellFormula> autocalcCell(db::Database& db, const workspace::TableInfo& table, const RunScope& scope,
                                        const QString& row, int column)
{
    std::optional<CellFormula> f = findCellFormula(db, table, scope, row, column);
    if (!f)
        return f;
    // The batch is committed only when calcFormula returns; if it throws, commit is never reached.
    db::BatchScope batch(db);
    calcFormula(db, f->number, scope, isMultiRow(db, table.ntbl, scope.year));
    batch.commit();
    return f;
}

} // namespace vexa::control
