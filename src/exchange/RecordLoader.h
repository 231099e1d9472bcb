#pragma once
// Writes records of exchange files into the database.
//
// A record names its table and its columns; both are looked up in the
// database's own catalogue and only names found there reach SQL, quoted as
// identifiers. Every value is a bound parameter. Which tables a file may
// write depends on its kind (an allow-list); a record updates the row with
// the same key or inserts a new one, and a record whose key is incomplete
// is refused, so one record never changes more than its own row.
//
// Report rows (TBL, SVOD) have no declared key; their key is NTBL, LPU,
// PERIOD, GOD, ROW and TIPSVODA. A TBL record whose TIPSVODA is not 0 is a
// record of a list table: it gets a new TIPSVODA from GEN_COLUMNS_ID, and
// the first such record of a row replaces the list stored under that row
// (same NTBL, LPU, PERIOD, GOD, ROW), so loading a file twice does not
// double the list. Tables consolidated by position ("свод:крДолж") hold one
// row per position code S1 under one ROW: S1 belongs to their key.

#include "db/Value.h"
#include "exchange/ExchangeReader.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vexa::db {
class Database;
class Query;
} // namespace vexa::db

namespace vexa::exchange {

// Which tables a file may write.
enum class FileKind {
    Data,      // TBL and SVOD
    Reference, // the reference and metadata tables of the reference-book file
};

// The largest AUTOINC a file may bring. The generator GEN_COLUMNS_ID is
// moved past the keys a file loaded, and every key it hands out later goes
// into an INTEGER column: a larger key would leave it no room, and every
// later insert (consolidations, list records, new settings) would fail.
constexpr std::int64_t LargestLoadedKey = 2000000000;

// The tables of a reference-book file, in the order they are written.
const QStringList& referenceTables();
bool isAllowed(FileKind kind, const QString& table);

struct ColumnMeta {
    QString name;
    int type = 0;
    int scale = 0;
    bool nullable = true;
};

struct TableMeta {
    QString name; // upper case, as the catalogue has it
    std::vector<ColumnMeta> columns;
    QHash<QString, int> byName;
    std::vector<int> key; // column positions
    bool report = false;  // TBL or SVOD
    int autoinc = -1;     // position of AUTOINC, -1 when none
    // Positions of the columns of the report key and of S1; -1 when absent.
    int ntbl = -1, lpu = -1, period = -1, god = -1, row = -1, tipsvoda = -1, s1 = -1;
};

// Tables and columns as the database's catalogue describes them.
class Catalogue {
public:
    explicit Catalogue(db::Database& db) : db_(db) {}
    // nullptr when there is no such table (name in upper case).
    const TableMeta* table(const QString& name);

private:
    db::Database& db_;
    QHash<QString, std::shared_ptr<TableMeta>> cache_;
};

// A record that cannot be loaded; the message is for the import report.
class RecordError : public std::runtime_error {
public:
    explicit RecordError(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The record decoded and checked, ready to be written.
struct PreparedRecord {
    const TableMeta* table = nullptr;
    // Column position and value, in the record's order; NULL for an empty field.
    std::vector<std::pair<int, db::Value>> values;

    // Report rows only.
    int ntbl = 0;
    QString lpu, period, row;
    int god = 0;
    bool list = false; // TBL record of a list table
    bool byPosition = false; // a table of one row per position (S1 is part of the key)
    std::optional<std::int64_t> newTipsvoda; // given at the first write of a list record

    bool isTbl() const;
    bool isSvod() const;
    // "045": the table's key for rights.
    QString tableKey() const;
};

struct WriteCount {
    int added = 0;
    int updated = 0;
    int replaced = 0; // list records removed before the new list was written
};

class RecordLoader {
public:
    RecordLoader(db::Database& db, FileKind kind);
    ~RecordLoader();

    // Forgets what the previous file wrote (groups, list rows).
    void reset();

    // Checks and decodes; throws RecordError.
    PreparedRecord prepare(const ExchangeRecord& record);
    // The same into `into`, whose storage is reused (a loop over the
    // records of a file keeps one); every member of it is set anew.
    void prepare(const ExchangeRecord& record, PreparedRecord& into);
    // Takes the report key of the record (under `lpu` when given) for the
    // rest of the transaction, as the first write of the key would; throws
    // db::DbError (kind LockConflict) while another writer holds it.
    void holdKey(const PreparedRecord& record, const QString& lpu = QString());
    // Whether the row of a report record is already stored (the question's check).
    bool rowExists(const PreparedRecord& record);
    // Updates or inserts; with `lpu` the same record is written under that
    // territory code instead. Throws db::DbError.
    WriteCount write(PreparedRecord& record, const QString& lpu = QString());

    // The largest AUTOINC written into each table that has one.
    const QHash<QString, std::int64_t>& largestAutoinc() const { return autoinc_; }
    Catalogue& catalogue() { return catalogue_; }

private:
    struct Group {
        bool emptyAtStart = false;
        QSet<QString> written;  // keys inserted in this run (groups empty at start)
        QSet<QString> listRows; // rows whose stored list was replaced
    };
    using Values = std::vector<std::pair<int, db::Value>>;
    Group& group(const PreparedRecord& r, const QString& lpu);
    const QSet<int>& positionTables();
    db::Query& statement(const QByteArray& key, const std::function<QString()>& sql);
    std::shared_ptr<db::Query> keptStatement(const QByteArray& key, const std::function<QString()>& sql);
    bool sameShape(const ExchangeRecord& record) const;
    WriteCount updateOrInsert(const PreparedRecord& r, const Values& values);
    void insert(const PreparedRecord& r, const Values& values);
    void noteAutoinc(const PreparedRecord& r);

    db::Database& db_;
    FileKind kind_;
    Catalogue catalogue_;
    std::unordered_map<QString, Group> groups_; // references stay valid as it grows
    Group* lastGroup_ = nullptr;
    const TableMeta* lastGroupTable_ = nullptr;
    int lastGroupNtbl_ = 0, lastGroupGod_ = 0;
    QString lastGroupLpu_, lastGroupPeriod_;
    QHash<QByteArray, std::shared_ptr<db::Query>> statements_;
    // The insert of the last record and its columns: the records of a file
    // mostly set the same columns one after another.
    std::shared_ptr<db::Query> lastInsert_;
    const TableMeta* lastInsertTable_ = nullptr;
    std::vector<int> lastInsertColumns_;
    std::vector<int> columns_;      // scratch: the columns of an insert
    std::vector<db::Value> params_; // scratch: the values bound to a statement
    // The table and columns of the last record, resolved once for the
    // records of the same layout that follow.
    struct Shape {
        QString name;
        const TableMeta* meta = nullptr;
        std::vector<QString> fields;
        std::vector<int> positions; // column of each field
        std::vector<int> fieldOf;   // field of each column, -1 when none
    };
    std::optional<Shape> shape_;
    QHash<QString, std::int64_t> autoinc_;
    std::optional<QSet<int>> positionTables_;
};

// Moves GEN_COLUMNS_ID past the given value when it is behind.
void raiseGenerator(db::Database& db, std::int64_t atLeast);

} // namespace vexa::exchange
