#pragma once
// The control runs: one table, every table of a form, a range of
// condition numbers (inter-form) and the inter-year conditions of a form.
// Each condition is evaluated by the database procedure KONT; every row it
// returns is a violation written to the control log. A condition the
// database fails to evaluate becomes one entry naming it and its reason
// (conditionFailure), and the run goes on; only a lost connection ends it.
//
// A stop asked through Progress is honoured before the next condition
// number (and before the next table of a form run); it ends the whole run,
// and the current table's block ends with the interrupted line.

#include "control/ControlLog.h"
#include "control/RunScope.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace vexa {
class Clock;
class Progress;
} // namespace vexa

namespace vexa::db {
class Query;
}

namespace vexa::control {

inline const QString WrongRangeText = QStringLiteral("Неверный диапазон условий");

struct ControlOutcome {
    bool checked = false;    // at least one condition was sent to KONT
    bool violations = false; // KONT returned a row somewhere in the run
    bool stopped = false;    // the user stopped the run
    // Of a range or inter-year run: the conditions found, how many of them
    // were evaluated and the number of the last one evaluated.
    int total = 0;
    int done = 0;
    QString lastNumber;
    // What the window's info label shows when nothing was checked
    // (NoData or NoConditions); empty otherwise.
    QString info;
    QStringList log;         // the lines written to the log
};

class Controller {
public:
    // `logPath` is the control log, normally programFile(LogFileName).
    Controller(db::Database& db, Progress& progress, const Clock& clock, QString logPath);
    ~Controller();

    // One table. `relative` is the cleared box "Без контроля относительных
    // показателей"; it counts only on the theme "999".
    ControlOutcome checkTable(const workspace::TableInfo& table, const RunScope& scope, bool relative = false);

    // "По всем таблицам формы": every table of `tables` (in list order) whose
    // theme and form code equal those of `current`; a condition shared by
    // several tables is evaluated once per run.
    ControlOutcome checkForm(const std::vector<const workspace::TableInfo*>& tables,
                             const workspace::TableInfo& current, const RunScope& scope, bool relative = false);

    // Inter-form control of the numbers a..b, given as the masked text
    // "00000010-00000012"; THEME "999". Throws ControlError(WrongRangeText)
    // for a reversed or unreadable range before anything is written.
    ControlOutcome checkRange(const QString& maskText, const RunScope& scope, bool multiRow, bool relative = false);

    // Inter-year control: the conditions marked in POKAZ.MG for a form
    // (empty: every form) and a section (empty: every section); always "$+$".
    ControlOutcome checkYears(const QString& form, const QString& section, const RunScope& scope, bool multiRow);

private:
    void tableRun(const workspace::TableInfo& table, const RunScope& scope, bool relative, bool allTables,
                  ControlLog& log, ControlOutcome& out);
    // KONT for one condition; writes an entry per row and returns their number.
    int evaluate(const QString& number, const QString& text, const RunScope& scope, const QString& theme,
                 bool multiRow, bool relative, ControlLog& log);
    // Evaluates (number, text) pairs in order with the gauge over them, then finishFree.
    void runConditions(const std::vector<std::pair<QString, QString>>& conditions, const RunScope& scope,
                       bool multiRow, bool relative, ControlLog& log, ControlOutcome& out);
    void finishFree(bool checked, bool noError, ControlLog& log, ControlOutcome& out);

    db::Database& db_;
    Progress& progress_;
    const Clock& clock_;
    QString logPath_;
    QSet<qint64> processed_; // numbers evaluated in a form run
    std::unique_ptr<db::Query> kont_; // the KONT call, prepared once per run

    // Frees the run's prepared statements when the run ends, however it ends.
    struct StatementScope {
        Controller& c;
        explicit StatementScope(Controller& controller) : c(controller) {}
        ~StatementScope();
    };
};

// What a stopped range or inter-year run reports instead of "no errors":
// "Контроль прерван: проверено условий 3 из 12, последнее — 00000005."
QString stoppedText(int done, int total, const QString& lastNumber);

// The label of the inter-year window for a form and a section.
QString yearsLabel(const QString& form, const QString& section);

} // namespace vexa::control
