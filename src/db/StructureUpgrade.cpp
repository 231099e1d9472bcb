/*
 * Brings a database's structure up to CurrentStructureVersion and adds tables and columns that
 * older databases lack. run() reads the stored version and walks upgradeChain() in order, applying
 * each step whose from matches the version reached so far; a database therefore has to start at a
 * listed version and pass through every later step. applyStep() commits each step's statement
 * together with its new Version value in nastr. A step with a statement first requires that no
 * other user is attached. createTableOnce and addColumnOnce check the catalogue before and after
 * running their DDL, and ensureStructureFixups widens UST3 columns and then adds the other missing
 * objects.
 */
#include "db/StructureUpgrade.h"

#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/KeyLock.h"
#include "db/MemberSet.h"
#include "db/Query.h"
#include "db/Settings.h"

#include <QDir>
#include <QFile>

namespace vexa::db {

namespace {

const QString WaitText = QStringLiteral("Идет обновление программы.    Ждите...");

} // namespace

const std::vector<UpgradeStep>& upgradeChain()
{
    // Each entry is from, to and statement. The list must stay in version order, because run()
    // makes one forward pass. An empty statement only advances the version, e.g. 3.103.9 to 3.104.
    static const std::vector<UpgradeStep> chain = {
        {"3.103", "3.103.1", "delete from \"ROWS\" where tbl=152 or tbl=175 or tbl=45 or tbl=44 or tbl=186 or tbl=191 or tbl=192 or tbl=193"},
        {"3.103.1", "3.103.2", "delete from columns where tbl=152 or tbl=175 or tbl=45 or tbl=44 or tbl=186 or tbl=191 or tbl=192 or tbl=193 "},
        {"3.103.2", "3.103.3", "delete from tblname where (ntbl='152')or(ntbl='175')or(ntbl='045')or(ntbl='044')or(ntbl='186')or(ntbl='191')or(ntbl='192')or(ntbl='193') "},
        {"3.103.3", "3.103.4", "delete from tbl where ntbl=152 or ntbl=175 or ntbl=45 or ntbl=44 or ntbl=186 or ntbl=191 or ntbl=192 or ntbl=193 "},
        {"3.103.4", "3.103.5", "delete from svod where ntbl=152 or ntbl=175 or ntbl=45 or ntbl=44 or ntbl=186 or ntbl=191 or ntbl=192 or ntbl=193 "},
        {"3.103.5", "3.103.6", "delete from uslk where (forma='152')or(forma='175')or(forma='045')or(forma='044')or(forma='186')or(forma='191')or(forma='192')or(forma='193') "},
        {"3.103.6", "3.103.7", "delete from uslc where (forma='152')or(forma='175')or(forma='045')or(forma='044')or(forma='186')or(forma='191')or(forma='192')or(forma='193') "},
        {"3.103.7", "3.103.8", "delete from pokaz where (a1 like '152%')or(a1 like '175%')or(a1 like '045%')or(a1 like '044%')or(a1 like '186%')or(a1 like '191%')or(a1 like '192%')or(a1 like '193%') "},
        {"3.103.8", "3.103.9", "delete from pokazc where (a1 like '187%')or   (a1 like '152%')or(a1 like '175%')or(a1 like '045%')or(a1 like '044%')or(a1 like '186%')or(a1 like '191%')or(a1 like '192%')or(a1 like '193%') "},
        {"3.103.9", "3.104", ""},
        {"3.104", "3.104.1", "delete from \"ROWS\" where tbl=171"},
        {"3.104.1", "3.104.2", "delete from columns where tbl=171"},
        {"3.104.2", "3.104.3", "delete from tblname where (ntbl='171')"},
        {"3.104.3", "3.104.4", "delete from tbl where ntbl=171"},
        {"3.104.4", "3.104.5", "delete from svod where ntbl=171"},
        {"3.104.5", "3.104.6", "delete from uslk where (forma='171')"},
        {"3.104.6", "3.104.7", "delete from uslc where (forma='171')"},
        {"3.104.7", "3.104.8", "delete from pokaz where (a1 like '171%')"},
        {"3.104.8", "3.104.9", "delete from pokazc where (a1 like '171%')"},
        {"3.104.9", "3.105", ""},
        {"3.105", "3.105.1", "delete from pokaz "},
        {"3.105.1", "3.106", "delete from uslk"},
    };
    return chain;
}

StructureUpgrade::StructureUpgrade(Database& db, SettingsStore& settings, Prompter& prompter, Progress& progress,
                                   QString programFolder)
    : db_(db)
    , settings_(settings)
    , prompter_(prompter)
    , progress_(progress)
    , folder_(std::move(programFolder))
{
}

bool StructureUpgrade::onlyConnection()
{
    // A userAttachmentCount() of 2 or more means someone besides this connection is attached. The
    // check repeats after every Yes, and any other answer ends with an error message and false.
    while (db_.userAttachmentCount() >= 2) {
        Answer a = prompter_.question(
            caption::Request,
            QStringLiteral("Обновление невозможно, так как к базе данных подключено более одного пользователя.\r"
                           "Закройте все экземпляры программы, запущенные на других компьютерах\r"
                           "и работающие с базой данных, установленной на этом компьютере.\r"
                           "Повторить попытку обновления?"),
            Buttons::YesNo, Answer::Yes);
        if (a != Answer::Yes) {
            prompter_.message(caption::Message, QStringLiteral("Обновление не произведено, приложение будет закрыто!"),
                              MessageIcon::Error);
            return false;
        }
    }
    return true;
}

void StructureUpgrade::applyStep(const UpgradeStep& step)
{
    // The statement and its version are one unit of work.
    BatchScope scope(db_);
    if (!step.statement.isEmpty())
        db_.execute(step.statement);
    // This is the same update-then-insert as SettingsStore::post, but it runs inside the step's
    // scope instead of commit-retaining, so the version is written in the same unit as the
    // statement.
    Query upd(db_, QStringLiteral("update nastr set b = ? where a = ?"));
    upd.execute({step.to, key::Version});
    if (upd.affectedRows() == 0)
        db_.execute(QStringLiteral("insert into nastr (autoinc, a, b) values (gen_id(GEN_COLUMNS_ID, 1), ?, ?)"),
                    {key::Version, step.to});
    // Reached only after both the statement and the version write have succeeded; an exception
    // from either leaves this commit unreached.
    scope.commit();
}

UpgradeResult StructureUpgrade::run()
{
    // reload() also posts any pending settings write before Version is read.
    settings_.reload();
    const QString stored = settings_.structureVersion();
    // A matching stored version returns before any notice or progress text appears.
    if (stored == CurrentStructureVersion)
        return UpgradeResult::UpToDate;

    progress_.setText(WaitText);
    QString version = stored;
    bool announced = false;
    for (const UpgradeStep& step : upgradeChain()) {
        // Steps are matched by exact string. For example, a stored "3.104" skips the first ten
        // entries and starts at 3.104 to 3.104.1, while a stored "2.00" matches no entry.
        if (version != step.from)
            continue;
        // The notice appears once, and only when at least one step matches.
        if (!announced) {
            announced = true;
            prompter_.message(
                caption::Message,
                QStringLiteral("Необходимо произвести обновление структуры БД.\rЭто может потребовать некоторого "
                               "времени.\rЗакройте все экземпляры программы, запущенные на других компьютерах и\r"
                               "работающие с базой данных, установленной на этом компьютере, и нажмите \"OK\"."));
        }
        // Only steps that carry a statement check for other users. If the user declines to retry,
        // the upgrade stops and the versions already committed by earlier steps stay in place.
        if (!step.statement.isEmpty() && !onlyConnection()) {
            progress_.setText(QString());
            return UpgradeResult::Refused;
        }
        try {
            applyStep(step);
        } catch (const DbError&) {
            progress_.setText(QString());
            prompter_.error(QStringLiteral("Проблемы при переходе на версию ") + step.to + QStringLiteral(".") +
                            QStringLiteral("\r") +
                            QStringLiteral("Убедитесь, что обновление производится согласно рекомендациям, описанным "
                                           "в руководстве пользователя. При невозможности устранить данную проблему "
                                           "собственными силами обратитесь к разработчику."));
            // The reload makes the cached Version match what the earlier steps committed.
            settings_.reload();
            return UpgradeResult::Failed;
        }
        version = step.to;
    }
    settings_.reload();
    progress_.setText(QString());
    // Reached when the stored version is not in the chain or the chain ends short of
    // CurrentStructureVersion; upg/sprav.xml under the program folder is deleted before the error
    // is shown.
    if (version != CurrentStructureVersion) {
        QFile::remove(QDir(folder_).filePath(QStringLiteral("upg/sprav.xml")));
        prompter_.error(QStringLiteral("На версию ") + stored + QStringLiteral(" нельзя установить версию ") +
                        CurrentStructureVersion +
                        QStringLiteral(". Порядок обновления версий - в файле history.txt."));
        return UpgradeResult::Failed;
    }
    return UpgradeResult::Upgraded;
}

void createTableOnce(Database& db, const QString& name, const QString& ddl)
{
    const auto exists = [&] {
        return db.scalarInt(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = ?"), {name})
               > 0;
    };
    // The catalogue is compared with the exact name given; an existing table returns without
    // running the DDL.
    if (exists())
        return;
    try {
        // The DDL runs in an autonomous transaction inside an execute block, so it commits apart
        // from the caller's transaction.
        db.execute(QStringLiteral("execute block as begin in autonomous transaction do execute statement '") + ddl
                   + QStringLiteral("'; end"));
    } catch (const DbError&) {
        // A failure is swallowed only if the table exists afterwards, e.g. when another connection
        // created it meanwhile; otherwise the error is rethrown.
        if (!exists())
            throw;
    }
}

void addColumnOnce(Database& db, const QString& table, const QString& column, const QString& ddl)
{
    const auto exists = [&] {
        return db.scalarInt(QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = ? "
                                           "and rdb$field_name = ?"),
                            {table, column})
               > 0;
    };
    if (exists())
        return;
    try {
        db.execute(QStringLiteral("execute block as begin in autonomous transaction do execute statement '") + ddl
                   + QStringLiteral("'; end"));
    } catch (const DbError&) {
        // As in createTableOnce, the error is rethrown only when the column still does not exist.
        if (!exists())
            throw;
    }
}

void ensureColumnArrayWorkKey(Database& db)
{
    addColumnOnce(db, QStringLiteral("GRARRAY"), QStringLiteral("WORKKEY"),
                  QStringLiteral("alter table GRARRAY add WORKKEY integer"));
}

void ensureStructureFixups(Database& db)
{
    // User passwords are kept as Argon2id hashes, and the table lists of a
    // user must hold every table: older databases get the wider columns.
    struct Widen {
        const char* column;
        int length;
    };
    const Widen widen[] = {{"B", 128}, {"F", 4000}, {"G", 4000}};
    for (const Widen& w : widen) {
        const std::int64_t len = db.scalarInt(
            QStringLiteral("select f.rdb$character_length from rdb$relation_fields r join rdb$fields f on "
                           "f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name = 'UST3' and "
                           "r.rdb$field_name = ?"),
            {QString::fromLatin1(w.column)});
        // Only a positive length below the target is widened, e.g. a B of 64 becomes varchar(128),
        // while a B of 256 is left alone.
        if (len > 0 && len < w.length) {
            // Column names and lengths come from the fixed list above.
            db.execute(QStringLiteral("alter table UST3 alter column %1 type varchar(%2)")
                           .arg(QLatin1String(w.column))
                           .arg(w.length));
            // Each widening is committed at once, before the next column's length is read.
            db.commit();
        }
    }
    ensureKeyLockTable(db);
    ensureMemberSetTable(db);
    ensureColumnArrayWorkKey(db);
}
} // namespace vexa::db
