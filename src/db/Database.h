#pragma once
// The one connection and the one transaction of the program.
//
// A bare local path opens the file with the embedded engine; "host:path"
// goes to a server. The connection character set is UTF8 (the database's
// own set stays WIN1251). The transaction is write, nowait, read_committed,
// rec_version; edits are committed with commitRetaining() as the program's
// rules say, and an idle timer commits by itself after a quiet interval.

#include "db/DbError.h"
#include "db/Value.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <utility>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace vexa::db {

using Params = std::vector<Value>;
class BatchScope;
class Query;

struct ConnectionParams {
    QString database; // "/folder/vexa.gdb" or "host:/folder/vexa.gdb"
    QString user = QStringLiteral("SYSDBA");
    QString password;
};

// True for "host:/path" (a server), false for a bare local path.
bool isServerPath(const QString& database);

class Database : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultIdleCommitMs = 600000;

    // Connects and starts the transaction; throws DbError.
    static std::unique_ptr<Database> connect(const ConnectionParams& params);
    // Creates an empty WIN1251 database (dialect 3); refuses an existing local file.
    static void create(const ConnectionParams& params, bool forcedWrites = true);

    // Commits pending work and detaches.
    ~Database() override;

    const QString& databaseName() const { return name_; }
    bool isServer() const { return isServerPath(name_); }

    // SQL helpers. Outside values are always bound parameters ('?').
    void execute(const QString& sql, const Params& params = {}, bool commit = false);
    // First column of the first row; 0 / empty / Null when there is no row.
    std::int64_t scalarInt(const QString& sql, const Params& params = {});
    QString scalarText(const QString& sql, const Params& params = {});
    Decimal scalarNumber(const QString& sql, const Params& params = {});
    Value scalar(const QString& sql, const Params& params = {});
    // Next value of the generator GEN_COLUMNS_ID.
    int nextId();
    // A statement prepared once on this connection and kept while it is
    // open, for short statements run very often (taking a report key). It
    // outlives commits and rollbacks; a failed execution leaves it ready for
    // the next one. A text that fails to prepare is not kept.
    Query& keptQuery(const QString& sql);

    void commitRetaining();
    void rollbackRetaining();
    // Hard commit: ends the transaction (open cursors are closed) and starts
    // a new one, so that garbage collection is not held back.
    void commit();
    // The commit of a single change: committed at once (retaining), unless
    // it is part of a larger batch, whose savepoint a commit would end; the
    // outermost batch scope commits it then.
    void commitNow();
    // True while a BatchScope is open.
    bool inBatch() const { return batchDepth_ > 0; }

    // Idle commit: after this many ms without a statement the pending work is
    // committed (never while a batch scope is open).
    void setIdleCommitInterval(int ms);
    int idleCommitInterval() const { return idleMs_; }

    // Number of user (non-system) attachments to this database.
    int userAttachmentCount();

signals:
    // Emitted after every commit (retaining or hard) the database makes.
    void committed();

private:
    // Internals shared with the statements and savepoints of this layer.
    friend class Query;
    friend class BatchScope;
    Firebird::IAttachment* attachment() const { return att_; }
    Firebird::ITransaction* transaction() const { return tra_; }
    void noteActivity();
    int batchDepth() const { return batchDepth_; }
    void enterBatch() { ++batchDepth_; }
    void leaveBatch() { --batchDepth_; }
    void registerQuery(Query* q);
    void unregisterQuery(Query* q);

    Database() = default;
    void startTransaction();
    void onIdle();

    QString name_;
    Firebird::IAttachment* att_ = nullptr;
    Firebird::ITransaction* tra_ = nullptr;
    QTimer idle_;
    int idleMs_ = DefaultIdleCommitMs;
    int batchDepth_ = 0;
    std::vector<Query*> queries_;
    // Released before the connection closes.
    std::vector<std::pair<QString, std::shared_ptr<Query>>> kept_;
};

} // namespace vexa::db
