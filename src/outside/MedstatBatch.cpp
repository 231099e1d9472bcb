/*
 * Registers the vexa-batch commands medstat and yellow-cells. Both open the database through
 * openAsAdministrator and run inside guarded, which turns Refusal and DbfError into a message on
 * err and an exit status. medstat fills a MedstatRequest from the options and the KODIF territory
 * list, then runs MedstatExport with a stream prompter. yellow-cells rebuilds the yellow-cell
 * reference and prints its counts.
 */
#include "outside/MedstatBatch.h"

#include "admin/BatchLogin.h"
#include "admin/UserStore.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "common/StreamPrompter.h"
#include "db/Database.h"
#include "db/Query.h"
#include "outside/DbfFile.h"
#include "outside/MedstatExport.h"
#include "outside/YellowCellReference.h"

#include <QFileInfo>

namespace vexa::outside {

namespace {

using batch::Args;

// status 2 marks a usage error; problems with the database or the login throw with 1.
struct Refusal {
    QString text;
    int status = 2;
};

// The service commands are the administrator's ("sa") when the password
// system is on; the password is in VEXA_USER_PASSWORD.
std::unique_ptr<db::Database> openAsAdministrator(const Args& a)
{
    // With the password system off, no user is checked. With it on, --user must be "sa" in any
    // letter case, and batchRights must accept the login. The returned rights are discarded; only
    // the refusal matters.
    db::ConnectionParams p;
    p.database = a.positional[0];
    p.password = batch::serverPassword();
    if (!db::isServerPath(p.database) && !QFileInfo::exists(p.database))
        throw Refusal{QStringLiteral("Файл базы данных не найден: ") + p.database, 1};
    auto db = db::Database::connect(p);
    if (admin::passwordSystemOn(*db)) {
        const QString name = a.option(QStringLiteral("user")).trimmed();
        if (name.compare(QLatin1String("sa"), Qt::CaseInsensitive) != 0)
            throw Refusal{QStringLiteral("Включена система паролей: функция доступна только пользователю sa "
                                         "(--user sa, пароль - в переменной окружения VEXA_USER_PASSWORD)"),
                          1};
        try {
            admin::batchRights(*db, name);
        } catch (const admin::BatchLoginRefused& e) {
            throw Refusal{e.text, 1};
        }
    }
    return db;
}

// Refusal exits with its own status and DbfError with 1; other exceptions pass through unchanged.
int guarded(const std::function<int()>& body, QTextStream& err)
{
    try {
        return body();
    } catch (const Refusal& r) {
        err << r.text << "\n";
        return r.status;
    } catch (const DbfError& e) {
        err << e.text() << "\n";
        return 1;
    }
}

// The territory list of the main window: KODIF in the order of C.
QStringList territoryList(db::Database& db)
{
    QStringList out;
    // Codes are trimmed; table 105 matches them against SVOD's trimmed LPU values to build its sum
    // records.
    db::Query q(db, QStringLiteral("select a from kodif order by c"));
    q.execute();
    while (q.next())
        out << q.value(0).toString().trimmed();
    return out;
}

int medstat(const Args& a, QTextStream& out, QTextStream& err)
{
    return guarded([&] {
        bool ok = false;
        // "0", "-3" and "abc" are all refused with status 2 before the database is opened.
        const int ntbl = a.option(QStringLiteral("table")).trimmed().toInt(&ok);
        if (!ok || ntbl <= 0)
            throw Refusal{QStringLiteral("Неверное значение ключа --table: ") + a.option(QStringLiteral("table"))};
        auto db = openAsAdministrator(a);
        MedstatRequest r;
        r.ntbl = ntbl;
        r.file = a.option(QStringLiteral("dbf")).trimmed();
        // Without --dbf, the file is medstat/MEDCTAT.DBF beside the database.
        if (r.file.isEmpty())
            r.file = medstatFilePath(db->databaseName());
        r.territories = territoryList(*db);
        // The --append-again flag is handed to the prompter. The Declined message below names that
        // flag as the way to append repeated years.
        StreamPrompter prompter(out, err, a.has(QStringLiteral("append-again")));
        NullProgress progress;
        const MedstatOutcome o = MedstatExport(*db, prompter, progress).run(r);
        switch (o.result) {
        case MedstatOutcome::Result::Done:
            out << "Добавлено записей: " << o.records << "\n";
            return 0;
        case MedstatOutcome::Result::Declined:
            err << "Файл не изменен. Чтобы дописать эти годы повторно, укажите ключ --append-again.\n";
            return 1;
        // NotMapped and NoFile land here; their text has already gone out through the prompter.
        default:
            return 1;
        }
    }, err);
}

int yellowCells(const Args& a, QTextStream& out, QTextStream& err)
{
    return guarded([&] {
        auto db = openAsAdministrator(a);
        // Rebuilds the yellow-cell reference and prints the number of tables and records it
        // reports.
        const YellowCellSummary s = rebuildYellowCells(*db);
        out << "Сделано! Таблиц с отмеченными ячейками: " << s.tables << ", записей: " << s.records << "\n";
        return 0;
    }, err);
}

} // namespace

void addMedstatCommands(batch::Registry& registry)
{
    registry[QStringLiteral("medstat")] = {
        QStringLiteral("medstat DB --table N [--dbf FILE] [--append-again] [--user sa]   выгрузка годовых сводных "
                       "данных таблицы в файл Медстата (по умолчанию medstat/MEDCTAT.DBF в папке базы данных)"),
        {QStringLiteral("table"), QStringLiteral("dbf"), QStringLiteral("user")},
        {QStringLiteral("append-again")}, 1, medstat};
    registry[QStringLiteral("yellow-cells")] = {
        QStringLiteral("yellow-cells DB [--user sa]   заполнение справочника \"желтых\" ячеек для Медстата"),
        {QStringLiteral("user")}, {}, 1, yellowCells};
}

} // namespace vexa::outside
