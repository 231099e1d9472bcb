/*
 * Registers the batch commands "control" and "autocalc". prepare reads the key options, connects,
 * loads the catalog and resolves the table and the scope into a Job. control runs Controller on
 * one table or its whole form, rolls back and prints the log. autocalc runs autocalcTable, commits
 * and prints a summary line and the failed formulas.
 */
#include "control/ControlBatch.h"

#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "common/Progress.h"
#include "control/Autocalc.h"
#include "control/ControlRun.h"
#include "db/Database.h"

namespace vexa::control {

namespace {

struct Job {
    std::unique_ptr<db::Database> db;
    workspace::TableCatalog catalog;
    const workspace::TableInfo* table = nullptr;
    RunScope scope;
};

// Reads the common options; returns 2 for a wrong command line, 1 for an
// unknown table, institution or period, 0 when the job is ready.
int prepare(const batch::Args& a, QTextStream& err, Job* job)
{
    bool okTable = false, okYear = false;
    // toInt fails on a missing or non-numeric value, which gives exit code 2 like a missing lpu or
    // period.
    const int ntbl = a.option(QStringLiteral("table")).toInt(&okTable);
    const int year = a.option(QStringLiteral("year")).toInt(&okYear);
    const QString lpu = a.option(QStringLiteral("lpu"));
    const QString period = a.option(QStringLiteral("period"));
    if (!okTable || !okYear || lpu.isEmpty() || period.isEmpty()) {
        err << "Нужны ключи --table N --lpu CODE --period CODE --year Y.\n";
        return 2;
    }
    db::ConnectionParams p;
    p.database = a.positional[0];
    p.password = batch::serverPassword();
    job->db = db::Database::connect(p);
    job->catalog.load(*job->db);
    const bool svod = a.has(QStringLiteral("svod"));
    job->table = job->catalog.table(ntbl);
    // A plain table is looked up first; a group table with the same number is tried only with
    // --svod.
    if (!job->table && svod)
        job->table = job->catalog.groupTable(ntbl);
    if (!job->table) {
        err << "Нет таблицы " << ntbl << ".\n";
        return 1;
    }
    try {
        // scopeFor throws ControlError for an unknown institution or period; that ends the job
        // with code 1.
        job->scope = scopeFor(*job->db, job->catalog, *job->table, lpu, period, year, svod);
    } catch (const ControlError& e) {
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}

int control(const batch::Args& a, QTextStream& out, QTextStream& err)
{
    Job job;
    if (int rc = prepare(a, err, &job))
        return rc;
    NullProgress progress;
    SystemClock clock;
    Controller controller(*job.db, progress, clock, programFile(LogFileName));
    const bool relative = a.has(QStringLiteral("relative"));
    ControlOutcome r;
    try {
        if (a.has(QStringLiteral("all"))) {
            // --all walks the tables of the table's own theme field.
            const auto list = job.catalog.tablesOfTheme(job.table->theme);
            r = controller.checkForm(list, *job.table, job.scope, relative);
        } else {
            r = controller.checkTable(*job.table, job.scope, relative);
        }
    } catch (const ControlError& e) {
        err << e.message() << "\n";
        return 1;
    }
    // Reached only after a run without ControlError; the error path returns 1 before this
    // rollback.
    job.db->rollbackRetaining(); // control reads only
    for (const QString& line : r.log)
        out << line << "\n";
    // The info line is printed only when the log does not already hold it.
    if (!r.info.isEmpty() && !r.log.contains(r.info))
        out << r.info << "\n";
    return 0;
}

int autocalc(const batch::Args& a, QTextStream& out, QTextStream& err)
{
    Job job;
    if (int rc = prepare(a, err, &job))
        return rc;
    NullProgress progress;
    CalcOutcome r;
    try {
        r = autocalcTable(*job.db, progress, *job.table, job.scope);
    } catch (...) {
        job.db->rollbackRetaining();
        throw;
    }
    job.db->commitRetaining();
    // Prints the table reference as formula texts write it: the first three characters of formKod,
    // then characters 3 to 6 of tblKod, for example "(030,1100)".
    out << "Таблица " << job.table->ntblText << " (" << job.table->formKod.left(3) << "," << job.table->tblKod.mid(2, 4)
        << "), " << job.scope.lpu << ", " << job.scope.period << " " << job.scope.year << ", "
        << (job.scope.source == Source::Svod ? "SVOD" : "TBL") << ": ";
    if (r.noData)
        out << "нет данных, ничего не подсчитано\n";
    else
        out << "выполнено формул: " << r.calls << "\n";
    for (const QString& line : r.errors)
        out << line << "\n";
    return 0;
}

} // namespace

void addControlCommands(batch::Registry& registry)
{
    // Both commands require these four key options; --svod is optional for both.
    const QStringList keyOptions{QStringLiteral("table"), QStringLiteral("lpu"), QStringLiteral("period"),
                                 QStringLiteral("year")};
    registry[QStringLiteral("control")] = {
        QStringLiteral("control DB --table N --lpu CODE --period CODE --year Y [--svod] [--relative] [--all]   "
                       "контроль таблицы (--all: всех таблиц ее формы); протокол error.txt в папке программы"),
        keyOptions,
        {QStringLiteral("svod"), QStringLiteral("relative"), QStringLiteral("all")},
        1,
        control};
    registry[QStringLiteral("autocalc")] = {
        QStringLiteral("autocalc DB --table N --lpu CODE --period CODE --year Y [--svod]   автоподсчет ячеек таблицы"),
        keyOptions,
        {QStringLiteral("svod")},
        1,
        autocalc};
}

} // namespace vexa::control
