/*
 * Wraps a Firebird attachment with one long write transaction. connect attaches, registers the
 * local file, and starts the transaction and a single-shot idle timer. Statements run through
 * Query objects registered with registerQuery, while keptQuery caches them in kept_. onIdle
 * commits when the timer fires: it uses a retaining commit when a non-kept query is alive, a hard
 * commit otherwise, and waits while a batch is open. fb::toDbError turns status vectors into
 * DbError, and the destructor commits or rolls back before detaching.
 */
#include "db/Database.h"

#include "common/OpenFiles.h"
#include "db/FbCommon.h"
#include "db/OutputTarget.h"
#include "db/Query.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <limits>

using namespace Firebird;

namespace vexa::db {

namespace fb {

IMaster* master()
{
    // Function-local statics fetch the master and util interfaces once, on first use.
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util()
{
    static IUtil* u = master()->getUtilInterface();
    return u;
}

DbError toDbError(IStatus* status)
{
    long code = 0;
    std::vector<long> codes;
    const ISC_STATUS* v = status->getErrors();
    // The primary code is the first gds code when the vector starts with one, and 0 otherwise.
    if (v && v[0] == isc_arg_gds)
        code = long(v[1]);
    // Walk the status vector for every gds code (secondary ones tell the kind).
    for (const ISC_STATUS* p = v; p && *p != isc_arg_end;) {
        ISC_STATUS arg = *p++;
        if (arg == isc_arg_gds)
            codes.push_back(long(*p));
        // A cstring argument takes two slots, its length and its pointer; every other argument
        // kind takes one.
        if (arg == isc_arg_cstring)
            p += 2;
        else
            p += 1;
    }
    char buf[4096];
    unsigned n = util()->formatStatus(buf, sizeof buf, status);
    QString text = QString::fromUtf8(buf, int(std::min<unsigned>(n, sizeof buf))).trimmed();
    long sqlcode = v ? long(isc_sqlcode(v)) : 0;
    return DbError(code, text, sqlcode, codes);
}

} // namespace fb

namespace {

// Owns an IXpbBuilder of the given kind and disposes of it on destruction; each insert goes
// through fb::call.
struct Xpb {
    IXpbBuilder* b;
    explicit Xpb(unsigned kind)
        : b(fb::call([&](auto st) { return fb::util()->getXpbBuilder(st, kind, nullptr, 0); }))
    {
    }
    ~Xpb() { b->dispose(); }
    void str(unsigned char tag, const QString& s)
    {
        QByteArray u = s.toUtf8();
        fb::call([&](auto st) { b->insertString(st, tag, u.constData()); });
    }
    void num(unsigned char tag, int v)
    {
        fb::call([&](auto st) { b->insertInt(st, tag, v); });
    }
    void tag(unsigned char t)
    {
        fb::call([&](auto st) { b->insertTag(st, t); });
    }
    unsigned length()
    {
        return fb::call([&](auto st) { return b->getBufferLength(st); });
    }
    const unsigned char* buffer()
    {
        return fb::call([&](auto st) { return b->getBuffer(st); });
    }
};

void fillDpb(Xpb& dpb, const ConnectionParams& p)
{
    dpb.str(isc_dpb_user_name, p.user);
    dpb.str(isc_dpb_password, p.password);
    dpb.str(isc_dpb_lc_ctype, QStringLiteral("UTF8"));
    // Local paths get the Providers=Engine12 configuration, so they are opened by the embedded
    // engine instead of through a server.
    if (!isServerPath(p.database))
        dpb.str(isc_dpb_config, QStringLiteral("Providers=Engine12"));
}

} // namespace

// Any colon after the first character marks a server path: "host:/db/x.fdb" is a server path,
// while "/db/x.fdb" and ":x" are not.
bool isServerPath(const QString& database)
{
    int colon = database.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    // "C:/..." style drive letters do not occur here; any "host:" prefix is a server.
    return true;
}

std::unique_ptr<Database> Database::connect(const ConnectionParams& params)
{
    std::unique_ptr<Database> db(new Database());
    db->name_ = params.database;
    Xpb dpb(IXpbBuilder::DPB);
    fillDpb(dpb, params);
    QByteArray path = params.database.toUtf8();
    IProvider* prov = fb::master()->getDispatcher();
    // The provider is released on both the failing and the succeeding path.
    try {
        db->att_ = fb::call([&](auto st) {
            return prov->attachDatabase(st, path.constData(), dpb.length(), dpb.buffer());
        });
    } catch (...) {
        prov->release();
        throw;
    }
    prov->release();
    // Outputs of every kind check this entry before they write (OutputTarget.h).
    holdFile(db.get(), localDatabaseFile(db->name_), HeldFileKind::Database);
    db->startTransaction();
    // Single-shot: the timer fires once after idleMs_ without activity, and noteActivity or onIdle
    // start it again.
    db->idle_.setSingleShot(true);
    db->idle_.setInterval(db->idleMs_);
    QObject::connect(&db->idle_, &QTimer::timeout, db.get(), &Database::onIdle);
    db->idle_.start();
    return db;
}

void Database::create(const ConnectionParams& params, bool forcedWrites)
{
    // Only a local path is checked for an existing file; a server path is left to createDatabase.
    if (!isServerPath(params.database) && QFileInfo::exists(params.database))
        throw DbError(0, QStringLiteral("Файл базы данных уже существует: %1").arg(params.database));
    Xpb dpb(IXpbBuilder::DPB);
    fillDpb(dpb, params);
    // The database is created with dialect 3, 8192-byte pages and the chosen forced-writes
    // setting. Its default charset is WIN1251, while the connection itself uses UTF8.
    dpb.str(isc_dpb_set_db_charset, QStringLiteral("WIN1251"));
    dpb.num(isc_dpb_sql_dialect, 3);
    dpb.num(isc_dpb_page_size, 8192);
    dpb.num(isc_dpb_force_write, forcedWrites ? 1 : 0);
    QByteArray path = params.database.toUtf8();
    IProvider* prov = fb::master()->getDispatcher();
    IAttachment* att = nullptr;
    try {
        att = fb::call([&](auto st) {
            return prov->createDatabase(st, path.constData(), dpb.length(), dpb.buffer());
        });
    } catch (...) {
        prov->release();
        throw;
    }
    prov->release();
    // The new database is detached at once; callers connect afterwards to use it.
    fb::call([&](auto st) { att->detach(st); });
}

Database::~Database()
{
    kept_.clear(); // its statements go while the attachment is there
    releaseFile(this);
    // Cursors of the remaining queries are closed before the transaction ends. A failed commit is
    // followed by a rollback, and a failed rollback by a plain release, so tra_ ends null either
    // way.
    for (Query* q : queries_)
        q->closeCursorQuietly();
    fb::Status st;
    if (tra_) {
        try {
            tra_->commit(&st);
            tra_ = nullptr;
        } catch (const FbException&) {
            try {
                tra_->rollback(&st);
                tra_ = nullptr;
            } catch (const FbException&) {
                tra_->release();
                tra_ = nullptr;
            }
        }
    }
    if (att_) {
        try {
            att_->detach(&st);
        } catch (const FbException&) {
            att_->release();
        }
        att_ = nullptr;
    }
}

void Database::startTransaction()
{
    Xpb tpb(IXpbBuilder::TPB);
    tpb.tag(isc_tpb_write);
    tpb.tag(isc_tpb_nowait);
    // The main transaction writes, does not wait on locks, and reads committed record versions, so
    // it sees other connections' committed data.
    tpb.tag(isc_tpb_read_committed);
    tpb.tag(isc_tpb_rec_version);
    tra_ = fb::call([&](auto st) { return att_->startTransaction(st, tpb.length(), tpb.buffer()); });
}

void Database::noteActivity()
{
    // A zero or negative interval leaves the idle commit switched off.
    if (idleMs_ > 0)
        idle_.start(idleMs_);
}

void Database::setIdleCommitInterval(int ms)
{
    idleMs_ = ms;
    if (ms > 0)
        idle_.start(ms);
    else
        idle_.stop();
}

void Database::onIdle()
{
    // While a BatchScope is open, the timer is only restarted, so an open savepoint is never
    // committed.
    if (batchDepth_ > 0) {
        idle_.start(idleMs_);
        return;
    }
    // A live query may be walking a cursor that a hard commit would close;
    // the kept statements (registered too) walk none between calls.
    try {
        if (queries_.size() > kept_.size())
            commitRetaining();
        else
            commit();
    } catch (const DbError&) {
        // The next statement reports the connection's state.
    }
}

void Database::commitRetaining()
{
    // commitRetaining keeps the same transaction and its cursors; only commit() replaces the
    // transaction.
    fb::call([&](auto st) { tra_->commitRetaining(st); });
    emit committed();
}

void Database::rollbackRetaining()
{
    fb::call([&](auto st) { tra_->rollbackRetaining(st); });
}

void Database::commit()
{
    // A hard commit first closes every registered cursor, then starts a new transaction so that
    // tra_ is valid again for the next statement.
    for (Query* q : queries_)
        q->closeCursorQuietly();
    fb::call([&](auto st) { tra_->commit(st); });
    tra_ = nullptr;
    startTransaction();
    emit committed();
}

void Database::commitNow()
{
    // Inside a batch the commit is skipped; BatchScope::commit calls this after leaveBatch.
    if (batchDepth_ == 0)
        commitRetaining();
}

void Database::registerQuery(Query* q)
{
    queries_.push_back(q);
}

void Database::unregisterQuery(Query* q)
{
    queries_.erase(std::remove(queries_.begin(), queries_.end(), q), queries_.end());
}

void Database::execute(const QString& sql, const Params& params, bool commitAfter)
{
    {
        // The block ends the Query before the optional retaining commit.
        Query q(*this, sql);
        q.execute(params);
    }
    if (commitAfter)
        commitRetaining();
}

Value Database::scalar(const QString& sql, const Params& params)
{
    Query q(*this, sql);
    q.execute(params);
    // An empty Value is returned when the statement has no columns or no row.
    if (q.columnCount() > 0 && q.next())
        return q.value(0);
    return Value();
}

std::int64_t Database::scalarInt(const QString& sql, const Params& params)
{
    return scalar(sql, params).toInt();
}

QString Database::scalarText(const QString& sql, const Params& params)
{
    return scalar(sql, params).toString();
}

Decimal Database::scalarNumber(const QString& sql, const Params& params)
{
    return scalar(sql, params).toDecimal(2);
}

int Database::nextId()
{
    // Every key drawn from the generator goes into an INTEGER column: a value
    // past its range is refused rather than cut to a negative key.
    const std::int64_t id = scalarInt(QStringLiteral("select gen_id(GEN_COLUMNS_ID,1) from rdb$database"));
    if (id > std::numeric_limits<int>::max() || id < std::numeric_limits<int>::min())
        throw DbError(335544321, // arithmetic exception, numeric value is out of range
                      QStringLiteral("Счетчик GEN_COLUMNS_ID (") + QString::number(id) +
                          QStringLiteral(") вышел за пределы целых чисел: новые ключи записать нельзя. "
                                         "Установите счетчик заново в окне настройки."));
    return int(id);
}

// Looks up by exact SQL text, so the same text returns the same Query. A new one stays in kept_
// until the Database is destroyed, which keeps the returned reference valid.
Query& Database::keptQuery(const QString& sql)
{
    for (const auto& [text, q] : kept_)
        if (text == sql)
            return *q;
    auto q = std::make_shared<Query>(*this, sql);
    kept_.emplace_back(sql, q);
    return *q;
}

int Database::userAttachmentCount()
{
    // The monitoring tables are a snapshot per transaction: ask in a short
    // read-only transaction of its own, so that a repeated question sees
    // connections that have closed meanwhile.
    Xpb tpb(IXpbBuilder::TPB);
    tpb.tag(isc_tpb_read);
    tpb.tag(isc_tpb_nowait);
    tpb.tag(isc_tpb_read_committed);
    tpb.tag(isc_tpb_rec_version);
    ITransaction* tra = fb::call([&](auto st) { return att_->startTransaction(st, tpb.length(), tpb.buffer()); });
    ISC_INT64 count = 0;
    try {
        fb::call([&](auto st) {
            IMetadataBuilder* b = fb::master()->getMetadataBuilder(st, 1);
            // One 8-byte INT64 output column receives count(*); the statement runs directly on the
            // attachment with dialect 3, without a Query.
            b->setType(st, 0, SQL_INT64 | 1);
            b->setLength(st, 0, 8);
            IMessageMetadata* meta = b->getMetadata(st);
            b->release();
            std::vector<unsigned char> buf(meta->getMessageLength(st));
            const char* sql = "select count(*) from mon$attachments where mon$system_flag = 0";
            att_->execute(st, tra, 0, sql, 3, nullptr, nullptr, meta, buf.data());
            std::memcpy(&count, buf.data() + meta->getOffset(st, 0), 8);
            meta->release();
        });
        fb::call([&](auto st) { tra->commit(st); });
    } catch (...) {
        fb::Status st;
        try {
            tra->rollback(&st);
        } catch (const FbException&) {
            tra->release();
        }
        throw;
    }
    return int(count);
}

} // namespace vexa::db
