/*
 * Evaluates control conditions against the database and writes each result to a ControlLog.
 * Condition texts are read from POKAZ (number a1, text a2). Each condition is run through the kont
 * procedure, and every row it returns counts as one violation. checkTable, checkForm, checkRange
 * and checkYears each open a StatementScope and recreate the log file. Per table, tableRun walks
 * the table's UslK number ranges, and checkForm shares processed_ across tables so each number is
 * handled once. checkRange and checkYears collect a list of conditions and hand it to
 * runConditions, which ends through finishFree. The Progress object is polled for stop requests
 * throughout.
 */
#include "control/ControlRun.h"

#include "common/Clock.h"
#include "common/Progress.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <QHash>
#include <optional>

namespace vexa::control {

namespace {

const QString Medstat = workspace::MedstatThemeCode;

QString ofText(qint64 i, qint64 n)
{
    return QStringLiteral("%1 из %2").arg(i).arg(n);
}

// The conditions POKAZ holds among the numbers a..b: one query for the
// whole range, however few of its numbers have a condition. The numbers are
// looked up by value, so that a number without a condition costs no text.
class RangeConditions {
public:
    RangeConditions(db::Query& q, qint64 a, qint64 b)
    {
        // Both range bounds are passed through conditionNumber before being bound as parameters.
        q.execute({conditionNumber(a), conditionNumber(b)});
        while (q.next()) {
            const QString number = q.value(0).toString();
            // Only an exactly eight-character, ASCII-digit key is stored by numeric value, so
            // "00000012" becomes 12; any other key is kept as stored text.
            bool digits = number.size() == 8;
            for (QChar c : number)
                digits = digits && c.unicode() >= '0' && c.unicode() <= '9';
            if (digits)
                byValue_.insert(number.toLongLong(), q.value(1).toString());
            else
                byText_.insert(number, q.value(1).toString());
        }
    }

    // The text of condition k; null when there is none.
    const QString* find(qint64 k) const
    {
        // A number that fits in eight digits is found by value; any other number falls back to its
        // conditionNumber text.
        if (k >= 0 && k <= 99999999) {
            const auto it = byValue_.constFind(k);
            return it == byValue_.constEnd() ? nullptr : &it.value();
        }
        // Skips building the text key when there are no keys of another shape.
        if (byText_.isEmpty())
            return nullptr;
        const auto it = byText_.constFind(conditionNumber(k));
        return it == byText_.constEnd() ? nullptr : &it.value();
    }

private:
    QHash<qint64, QString> byValue_;
    QHash<QString, QString> byText_; // keys of another shape, as stored
};

} // namespace

// For example, stoppedText(3, 10, "00000012") gives "Контроль прерван: проверено условий 3 из 10,
// последнее — 00000012.".
QString stoppedText(int done, int total, const QString& lastNumber)
{
    QString text = QStringLiteral("Контроль прерван: проверено условий %1 из %2").arg(done).arg(total);
    if (!lastNumber.isEmpty())
        text += QStringLiteral(", последнее — ") + lastNumber;
    return text + QLatin1Char('.');
}

Controller::Controller(db::Database& db, Progress& progress, const Clock& clock, QString logPath)
    : db_(db), progress_(progress), clock_(clock), logPath_(std::move(logPath))
{
}

Controller::~Controller() = default;

Controller::StatementScope::~StatementScope()
{
    // A statement left prepared would keep the idle commit from ending the
    // transaction: each run frees its own.
    c.kont_.reset();
}

int Controller::evaluate(const QString& number, const QString& text, const RunScope& scope, const QString& theme,
                         bool multiRow, bool relative, ControlLog& log)
{
    // The count is the rows kont returned, or 1 for a condition that failed, so any value above
    // zero marks a violation.
    int rows = 0;
    try {
        // Prepared once per run, on first use: a statement that cannot be
        // prepared fails each condition on its own, as any other failure.
        if (!kont_)
            kont_ = std::make_unique<db::Query>(
                db_, QStringLiteral("select reform_formula, ext_nums, nums from kont(?, ?, ?, ?, ?, ?, ?)"));
        db::Query& q = *kont_;
        // The last parameter is the number with "$+$" when relative indicators are asked for and
        // "$-$" otherwise, for example "00000012$-$".
        q.execute({onesome(multiRow), scope.lpu, workspace::padded(scope.period), QString::number(scope.year),
                   issvod(scope.source), theme, number + (relative ? QStringLiteral("$+$") : QStringLiteral("$-$"))});
        while (q.next()) {
            ++rows;
            log.write(violationEntry(number, text, q.value(0).toString(), q.value(1).toString(), q.value(2).toString()));
        }
    } catch (const db::DbError& e) {
        // One condition the database cannot evaluate is an error entry of
        // its own; the run goes on with the next one.
        if (e.kind() == db::ErrorKind::LostConnection)
            throw;
        // The failure counts as one row, so the caller treats it as a violation.
        ++rows;
        log.write(violationEntry(number, text, conditionFailure(number, e), QString(), QString()));
    }
    return rows;
}

void Controller::tableRun(const workspace::TableInfo& table, const RunScope& scope, bool relative, bool allTables,
                          ControlLog& log, ControlOutcome& out)
{
    const bool multiRow = isMultiRow(db_, table.ntbl, scope.year);
    // Relative indicators are sent only when the scope's theme is Medstat.
    const bool sendRelative = relative && scope.theme == Medstat;
    bool checked = false, noError = true, repeated = false, stopped = false;

    // With no data rows nothing is evaluated, and the log says "no data" if the table has ranges,
    // or "no conditions" if it has none.
    const int rows = countRows(db_, scope, table.ntbl);
    const std::vector<NumberRange> ranges = readRanges(db_, QStringLiteral("UslK"), table.ntbl);
    const qint64 n = qint64(ranges.size());
    if (rows != 0) {
        std::optional<db::Query> lookup;
        for (qint64 i = 0; i < n && !stopped; ++i) {
            progress_.setText(ofText(i + 1, n));
            qint64 a = 0, b = 0;
            // A range that cannot be parsed, or whose end is below its start, is skipped without a
            // log entry.
            if (!rangeBounds(ranges[std::size_t(i)], &a, &b) || b < a)
                continue;
            // The POKAZ lookup is prepared lazily, once per tableRun, and reused for every range.
            if (!lookup)
                lookup.emplace(db_, QStringLiteral("select a1, a2 from pokaz where a1 between ? and ?"));
            const RangeConditions conditions(*lookup, a, b);
            progress_.setMaximum(int(b - a + 1));
            progress_.setPosition(0);
            for (qint64 k = a; k <= b; ++k) {
                // A stop request ends this inner loop, and the outer loop's !stopped test then
                // ends the range walk.
                if (progress_.isStopRequested()) {
                    stopped = true;
                    break;
                }
                progress_.setPosition(int(k - a + 1));
                // Any number visited sets checked, even one that has no condition.
                checked = true;
                if (allTables) {
                    // In form mode a number met in an earlier table is skipped and flagged as
                    // repeated; it is recorded before anyone knows whether it has a condition.
                    if (processed_.contains(k)) {
                        repeated = true;
                        continue;
                    }
                    processed_.insert(k);
                }
                const QString* text = conditions.find(k);
                if (!text)
                    continue;
                const QString number = conditionNumber(k);
                if (evaluate(number, *text, scope, scope.theme, multiRow, sendRelative, log) > 0) {
                    noError = false;
                    out.violations = true;
                }
            }
        }
    } else {
        log.write(n > 0 ? logtext::NoData : logtext::NoConditions);
    }

    // checked accumulates across the form's tables, while stopped reflects only this table.
    out.checked = out.checked || checked;
    out.stopped = stopped;
    // The tail of the block goes like this. If anything was checked, the log gets "no errors" when
    // clean, the repeat note, the interrupt note and the closing line. In form mode with nothing
    // checked, it gets the repeat note and the closing line. For a single table with nothing
    // checked, nothing is logged and the message goes to out.info instead.
    if (checked) {
        if (noError)
            log.write(logtext::NoErrors);
        if (repeated)
            log.write(logtext::Repeated);
        if (stopped)
            log.write(logtext::Interrupted);
        log.write(logtext::Closing);
    } else if (allTables) {
        if (repeated)
            log.write(logtext::Repeated);
        log.write(logtext::Closing);
    } else {
        out.info = n > 0 ? logtext::NoData : logtext::NoConditions;
    }
}

ControlOutcome Controller::checkTable(const workspace::TableInfo& table, const RunScope& scope, bool relative)
{
    const StatementScope statements(*this);
    ControlOutcome out;
    ControlLog log(logPath_);
    log.write(tableHeader(clock_.now(), scope.year, scope.lpuName, table.formKod, table.tblKod));
    tableRun(table, scope, relative, false, log, out);
    // The file is closed before the lines are copied into the outcome.
    log.close();
    out.log = log.lines();
    return out;
}

ControlOutcome Controller::checkForm(const std::vector<const workspace::TableInfo*>& tables,
                                     const workspace::TableInfo& current, const RunScope& scope, bool relative)
{
    const StatementScope statements(*this);
    ControlOutcome out;
    // Clearing processed_ here limits the de-duplication to the tables of this call.
    processed_.clear();
    ControlLog log(logPath_);
    for (const workspace::TableInfo* t : tables) {
        // Only tables with the current table's theme and form code are run.
        if (t->theme != current.theme || t->formKod != current.formKod)
            continue;
        if (progress_.isStopRequested()) {
            out.stopped = true;
            break;
        }
        log.write(tableHeader(clock_.now(), scope.year, scope.lpuName, t->formKod, t->tblKod));
        tableRun(*t, scope, relative, true, log, out);
        if (out.stopped)
            break;
    }
    // A form run reports through the log alone, so out.info is left empty.
    out.info.clear();
    log.close();
    out.log = log.lines();
    return out;
}

void Controller::finishFree(bool checked, bool noError, ControlLog& log, ControlOutcome& out)
{
    out.checked = checked;
    // The closing line is always written last, after either the stop text and the interrupt note,
    // the "no errors" note, or the "no data" note.
    if (out.stopped) {
        // A stopped run proves nothing about the conditions it did not reach:
        // it says how far it got instead of "no errors".
        out.info = stoppedText(out.done, out.total, out.lastNumber);
        log.write(out.info);
    } else if (checked) {
        if (noError)
            log.write(logtext::NoErrors);
    } else {
        // When nothing was checked, "no data" goes to both the outcome and the log.
        out.info = logtext::NoData;
        log.write(logtext::NoData);
    }
    if (out.stopped)
        log.write(logtext::Interrupted);
    log.write(logtext::Closing);
    log.close();
    out.log = log.lines();
}

ControlOutcome Controller::checkRange(const QString& maskText, const RunScope& scope, bool multiRow, bool relative)
{
    const StatementScope statements(*this);
    // The mask must be exactly "a-b" with integers and b ≥ a. "12-40" gives 12..40, while "40-12",
    // "12" or "1-2-3" throw WrongRangeText.
    const QStringList parts = maskText.split(QLatin1Char('-'));
    bool okA = false, okB = false;
    const qint64 a = parts.value(0).trimmed().toLongLong(&okA);
    const qint64 b = parts.value(1).trimmed().toLongLong(&okB);
    if (parts.size() != 2 || !okA || !okB || b < a)
        throw ControlError(WrongRangeText);

    ControlOutcome out;
    ControlLog log(logPath_);
    log.write(logtext::InterForm);
    log.write(headerStart(clock_.now(), scope.year, scope.lpuName) + QStringLiteral(", Диапазон условий: ") + maskText);
    const bool sendRelative = relative && scope.theme == Medstat;
    // Only the conditions that exist in the range, read at once: a range may
    // span millions of numbers with a handful of conditions in it.
    std::vector<std::pair<QString, QString>> conditions;
    {
        db::Query q(db_, QStringLiteral("select a1, a2 from pokaz where a1 between ? and ? order by a1"));
        q.execute({conditionNumber(a), conditionNumber(b)});
        while (q.next()) {
            // The range is of eight-digit numbers; a key of another shape
            // that sorts between its ends is not one of them.
            const QString number = q.value(0).toString();
            bool digits = number.size() == 8;
            for (QChar c : number)
                digits = digits && c.isDigit() && c.unicode() < 128;
            if (digits)
                conditions.emplace_back(number, q.value(1).toString());
        }
    }
    // The conditions arrive in ascending a1 order, because the query sorts them.
    runConditions(conditions, scope, multiRow, sendRelative, log, out);
    return out;
}

void Controller::runConditions(const std::vector<std::pair<QString, QString>>& conditions, const RunScope& scope,
                               bool multiRow, bool relative, ControlLog& log, ControlOutcome& out)
{
    const qint64 n = qint64(conditions.size());
    bool checked = false, noError = true;
    // total is set before the loop, and done and lastNumber are updated only after a condition
    // finishes, so stoppedText names the last completed one.
    out.total = int(n);
    progress_.setMaximum(int(n));
    progress_.setPosition(0);
    for (qint64 i = 0; i < n; ++i) {
        if (progress_.isStopRequested()) {
            out.stopped = true;
            break;
        }
        progress_.setPosition(int(i + 1));
        progress_.setText(ofText(i + 1, n));
        checked = true;
        const auto& [number, text] = conditions[std::size_t(i)];
        // The theme passed is always Medstat here, whatever scope.theme holds.
        if (evaluate(number, text, scope, Medstat, multiRow, relative, log) > 0) {
            noError = false;
            out.violations = true;
        }
        out.done = int(i + 1);
        out.lastNumber = number;
    }
    finishFree(checked, noError, log, out);
}

QString yearsLabel(const QString& form, const QString& section)
{
    // For example, an empty form gives "(по всем формам)". Form "7" alone gives "(по форме 007)".
    // Form "7" with section "3" gives "(по форме 7, разрез 03)", where the form is not padded.
    if (form.isEmpty())
        return QStringLiteral("(по всем формам)");
    if (section.isEmpty())
        return QStringLiteral("(по форме ") + form.rightJustified(3, QLatin1Char('0')) + QStringLiteral(")");
    return QStringLiteral("(по форме ") + form + QStringLiteral(", разрез ") + section.rightJustified(2, QLatin1Char('0'))
        + QStringLiteral(")");
}

ControlOutcome Controller::checkYears(const QString& form, const QString& section, const RunScope& scope, bool multiRow)
{
    const StatementScope statements(*this);
    ControlOutcome out;
    ControlLog log(logPath_);
    log.write(logtext::InterYear);
    log.write(headerStart(clock_.now(), scope.year, scope.lpuName) + QStringLiteral(", ") + yearsLabel(form, section));

    QString sql = QStringLiteral("select a1, a2 from Pokaz where ");
    db::Params params;
    // MG filter: with no form, any non-null MG strictly between '00000' and '99999'. With a form
    // only, MG LIKE '007__'. With both, MG = '00703'.
    if (form.isEmpty()) {
        sql += QStringLiteral("(mg is not null) and (mg>'00000') and (mg<'99999')");
    } else if (section.isEmpty()) {
        sql += QStringLiteral("mg like ?");
        params.push_back(form.rightJustified(3, QLatin1Char('0')) + QStringLiteral("__"));
    } else {
        sql += QStringLiteral("mg=?");
        params.push_back(form.rightJustified(3, QLatin1Char('0')) + section.rightJustified(2, QLatin1Char('0')));
    }
    sql += QStringLiteral(" order by a1");
    std::vector<std::pair<QString, QString>> conditions;
    {
        db::Query q(db_, sql);
        q.execute(params);
        while (q.next())
            conditions.emplace_back(q.value(0).toString(), q.value(1).toString());
    }
    // Each number is trimmed and left-padded to eight digits, so "12" becomes "00000012";
    // violationEntry's last-three-digits cut relies on that width.
    for (auto& [a1, text] : conditions)
        a1 = a1.trimmed().rightJustified(8, QLatin1Char('0'));
    // Relative indicators are always sent for the year-to-year control.
    runConditions(conditions, scope, multiRow, true, log, out);
    return out;
}

} // namespace vexa::control
