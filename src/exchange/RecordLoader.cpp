/*
 * Turns decoded exchange records into rows of the database. Catalogue reads a table's columns, key
 * and special columns from the system tables once per name. prepare checks a record against its
 * file kind and table, decodes its values and normalises the report columns into a PreparedRecord.
 * write then stores that record as an update or an insert. For the report tables TBL and SVOD,
 * records share a group per table, NTBL, LPU, PERIOD and GOD. Each group is locked and probed once
 * per run, and reset clears this state between runs; SQL statements are cached under binary keys.
 */
#include "exchange/RecordLoader.h"

#include "admin/Rights.h"
#include "db/Database.h"
#include "db/KeyLock.h"
#include "db/Query.h"
#include "db/Statement.h"

#include <functional>

namespace vexa::exchange {

namespace {

// Names of the two report tables; for them the key is the fixed ReportKey list rather than the
// table's own primary key.
const QString Tbl = QStringLiteral("TBL");
const QString Svod = QStringLiteral("SVOD");
const QStringList ReportKey = {QStringLiteral("NTBL"), QStringLiteral("LPU"), QStringLiteral("PERIOD"),
                               QStringLiteral("GOD"), QStringLiteral("ROW"), QStringLiteral("TIPSVODA")};
const QString TipSvoda = QStringLiteral("TIPSVODA");

// Statement cache keys: the kind of statement, the table, the column positions.
QByteArray statementKey(char kind, const TableMeta* table, size_t columns = 0)
{
    // The key is the kind letter followed by the raw bytes of the TableMeta pointer; that pointer
    // stays unique because the catalogue's cache keeps every TableMeta alive.
    QByteArray key;
    key.reserve(int(sizeof(table) + 1 + 2 * columns));
    key.append(kind);
    key.append(reinterpret_cast<const char*>(&table), sizeof(table));
    return key;
}

void appendPosition(QByteArray& key, int pos)
{
    // Each position takes two bytes, low byte first: position 300 adds 0x2C then 0x01.
    key.append(char(pos & 0xFF));
    key.append(char((pos >> 8) & 0xFF));
}

QString rtrimmed(const QString& s)
{
    // Only trailing plain spaces are cut; an all-space string becomes empty, e.g. "01  " gives
    // "01".
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString tableMissing(const QString& t, const QString& f)
{
    return QStringLiteral("Таблицы для загрузки \"") + t + QStringLiteral("\" не существует!\r\n(Или в ней не существует поля \"") +
           f + QStringLiteral("\")");
}

QString insufficient(const QString& t, const QString& key)
{
    return QStringLiteral("Недостаточно значений полей для загрузки данных в таблицу \"") + t + QStringLiteral("\"!") +
           QStringLiteral("\r\n(нет значения ключевого поля \"") + key + QStringLiteral("\")");
}

QString keyTooLarge(const QString& t, std::int64_t key)
{
    return QStringLiteral("Ключ AUTOINC = ") + QString::number(key) + QStringLiteral(" в таблице \"") + t +
           QStringLiteral("\" больше допустимого (") + QString::number(LargestLoadedKey) +
           QStringLiteral("): счетчик GEN_COLUMNS_ID вышел бы за пределы целых чисел. Запись не загружена!");
}

QString notAllowed(FileKind kind, const QString& t)
{
    // A data file may carry only TBL and SVOD records; any other file kind may carry only the
    // reference tables below.
    if (kind == FileKind::Data)
        return QStringLiteral("Запись \"") + t +
               QStringLiteral("\" не загружается из файла данных: допускаются только записи TBL и SVOD!");
    return QStringLiteral("Таблица \"") + t +
           QStringLiteral("\" не входит в состав справочников: запись не загружена!");
}

} // namespace

const QStringList& referenceTables()
{
    // The reference tables that a non-data file may load; the list is built once.
    static const QStringList tables = {
        QStringLiteral("SPEC"),    QStringLiteral("KODIF"),   QStringLiteral("PERIOD"),  QStringLiteral("DOLGN"),
        QStringLiteral("SPRDATE"), QStringLiteral("USLK"),    QStringLiteral("USLC"),    QStringLiteral("POKAZ"),
        QStringLiteral("POKAZC"),  QStringLiteral("COLUMNS"), QStringLiteral("ROWS"),    QStringLiteral("TBLNAME"),
        QStringLiteral("TBLNAMES"), QStringLiteral("GRPNAME"), QStringLiteral("MOVE"),   QStringLiteral("TBLEXCEL"),
        QStringLiteral("CELLS"),   QStringLiteral("AHH")};
    return tables;
}

bool isAllowed(FileKind kind, const QString& table)
{
    if (kind == FileKind::Data)
        return table == Tbl || table == Svod;
    return referenceTables().contains(table);
}

RecordError::RecordError(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

// ---- catalogue ------------------------------------------------------------

const TableMeta* Catalogue::table(const QString& name)
{
    // Unknown names are cached too, as a null entry, so a missing table is looked up in the
    // database only once.
    auto it = cache_.constFind(name);
    if (it != cache_.constEnd())
        return it->get();
    std::shared_ptr<TableMeta> meta;
    // Names that fail isPlainIdentifier never reach the queries and yield null, the same as a
    // table with no columns.
    if (isPlainIdentifier(name)) {
        auto m = std::make_shared<TableMeta>();
        m->name = name;
        db::Query cols(db_, QStringLiteral(
            "select trim(r.rdb$field_name), f.rdb$field_type, coalesce(f.rdb$field_scale, 0), "
            "coalesce(r.rdb$null_flag, f.rdb$null_flag, 0) "
            "from rdb$relation_fields r join rdb$fields f on r.rdb$field_source = f.rdb$field_name "
            "where r.rdb$relation_name = ? order by r.rdb$field_position"));
        cols.execute({name});
        while (cols.next()) {
            ColumnMeta c;
            c.name = cols.value(0).toString();
            c.type = int(cols.value(1).toInt());
            c.scale = int(cols.value(2).toInt());
            // A column is nullable only when neither the column nor its domain sets the null flag.
            c.nullable = cols.value(3).toInt() == 0;
            m->byName.insert(c.name, int(m->columns.size()));
            // AUTOINC is noted only when it has an integer type; its position is later checked
            // against LargestLoadedKey and tracked by noteAutoinc.
            if (c.name == QLatin1String("AUTOINC") &&
                (c.type == fieldtype::Integer || c.type == fieldtype::BigInt || c.type == fieldtype::SmallInt))
                m->autoinc = int(m->columns.size());
            m->columns.push_back(c);
        }
        if (!m->columns.empty()) {
            QStringList key;
            // TBL and SVOD always use ReportKey, even if their declared primary key differs.
            m->report = name == Tbl || name == Svod;
            if (m->report) {
                key = ReportKey;
            } else {
                db::Query pk(db_, QStringLiteral(
                    "select trim(i.rdb$field_name) from rdb$relation_constraints rc "
                    "join rdb$index_segments i on i.rdb$index_name = rc.rdb$index_name "
                    "where rc.rdb$relation_name = ? and rc.rdb$constraint_type = 'PRIMARY KEY' "
                    "order by i.rdb$field_position"));
                pk.execute({name});
                while (pk.next())
                    key << pk.value(0).toString();
                if (key.isEmpty()) {
                    // A table whose key is a unique index (ROWS: TBL, GOD, A).
                    db::Query ux(db_, QStringLiteral(
                        "select trim(x.rdb$index_name), trim(s.rdb$field_name) from rdb$indices x "
                        "join rdb$index_segments s on s.rdb$index_name = x.rdb$index_name "
                        "where x.rdb$relation_name = ? and x.rdb$unique_flag = 1 "
                        "and coalesce(x.rdb$index_inactive, 0) = 0 "
                        "order by x.rdb$index_name, s.rdb$field_position"));
                    ux.execute({name});
                    QString first;
                    // Only the segments of the first unique index, in index-name order, form the
                    // key.
                    while (ux.next()) {
                        const QString index = ux.value(0).toString();
                        if (first.isEmpty())
                            first = index;
                        if (index == first)
                            key << ux.value(1).toString();
                    }
                }
                // With neither a primary key nor a unique index, ID is taken as the key even if
                // the table has no such column.
                if (key.isEmpty())
                    key << QStringLiteral("ID");
            }
            for (const QString& k : key)
                m->key.push_back(m->byName.value(k, -1)); // -1: the file can never name it
            m->ntbl = m->byName.value(QStringLiteral("NTBL"), -1);
            m->lpu = m->byName.value(QStringLiteral("LPU"), -1);
            m->period = m->byName.value(QStringLiteral("PERIOD"), -1);
            m->god = m->byName.value(QStringLiteral("GOD"), -1);
            m->row = m->byName.value(QStringLiteral("ROW"), -1);
            m->tipsvoda = m->byName.value(TipSvoda, -1);
            m->s1 = m->byName.value(QStringLiteral("S1"), -1);
            meta = m;
        }
    }
    // A table without columns is cached as null, which prepare reports as a missing table.
    cache_.insert(name, meta);
    return meta.get();
}

// ---- prepared records ---------------------------------------------------------

bool PreparedRecord::isTbl() const
{
    return table && table->name == Tbl;
}

bool PreparedRecord::isSvod() const
{
    return table && table->name == Svod;
}

QString PreparedRecord::tableKey() const
{
    return admin::tableKey(ntbl);
}

// ---- loader ---------------------------------------------------------------------

RecordLoader::RecordLoader(db::Database& db, FileKind kind)
    : db_(db)
    , kind_(kind)
    , catalogue_(db)
{
}

RecordLoader::~RecordLoader() = default;

void RecordLoader::reset()
{
    // Groups, their locks and row sets, position tables and AUTOINC maxima belong to one run; the
    // statement cache and the last shape survive the reset.
    groups_.clear();
    lastGroup_ = nullptr;
    positionTables_.reset();
    autoinc_.clear();
}

namespace {

// Element names are upper case already in every file this program writes.
QString upper(const QString& name)
{
    // Returns the name unchanged when it holds no lower-case ASCII and no non-ASCII letter, so the
    // common upper-case names are not copied.
    for (QChar c : name)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            return name.toUpper();
        else if (c.unicode() > 0x7F)
            return name.toUpper();
    return name;
}

} // namespace

// Whether the record names the same table and fields, in the same order, as
// the last one resolved. The reader hands out one shared string per name,
// so comparing their data pointers is enough; the shape keeps its own
// copies alive, so a pointer cannot be reused for another name meanwhile.
bool RecordLoader::sameShape(const ExchangeRecord& record) const
{
    // The shape stores the record's own name and field strings, so equal data pointers mean the
    // same shared strings.
    if (!shape_ || shape_->name.constData() != record.name.constData() ||
        shape_->fields.size() != record.fields.size())
        return false;
    for (size_t i = 0; i < record.fields.size(); ++i)
        if (shape_->fields[i].constData() != record.fields[i].name.constData())
            return false;
    return true;
}

PreparedRecord RecordLoader::prepare(const ExchangeRecord& record)
{
    PreparedRecord r;
    prepare(record, r);
    return r;
}

void RecordLoader::prepare(const ExchangeRecord& record, PreparedRecord& r)
{
    // A new shape is resolved only when the table or the field list changes; records of the same
    // shape skip every lookup below.
    if (!sameShape(record)) {
        shape_.reset();
        Shape shape;
        shape.name = record.name;
        const QString t = upper(record.name);
        // The table name is checked against the file kind before the catalogue is consulted, so a
        // forbidden table is never queried.
        if (!isAllowed(kind_, t))
            throw RecordError(notAllowed(kind_, record.name));
        shape.meta = catalogue_.table(t);
        if (!shape.meta)
            throw RecordError(
                tableMissing(record.name, record.fields.empty() ? QString() : record.fields.front().name));
        // A record fault is raised only once its table is known to exist, so a missing table is
        // reported first.
        if (!record.fault.isEmpty())
            throw RecordError(record.fault);
        if (record.fields.empty())
            throw RecordError(QStringLiteral("Не найдены значения полей для загрузки данных в таблицу \"") +
                              record.name + QStringLiteral("\"!"));
        // Marks the columns already named, so a field repeated under another letter case is caught
        // as a duplicate.
        std::vector<char> seen(shape.meta->columns.size(), 0);
        for (const ExchangeField& f : record.fields) {
            const int pos = shape.meta->byName.value(upper(f.name), -1);
            if (pos < 0)
                throw RecordError(tableMissing(record.name, f.name));
            if (seen[size_t(pos)])
                throw RecordError(QStringLiteral("Поле \"") + f.name + QStringLiteral("\" указано в записи дважды"));
            seen[size_t(pos)] = 1;
            shape.fields.push_back(f.name);
            shape.positions.push_back(pos);
        }
        // Maps each column to the index of its field in the record, or -1 when the record does not
        // name it.
        shape.fieldOf.assign(shape.meta->columns.size(), -1);
        for (size_t i = 0; i < shape.positions.size(); ++i)
            shape.fieldOf[size_t(shape.positions[i])] = int(i);
        shape_ = std::move(shape);
    } else if (!record.fault.isEmpty()) {
        throw RecordError(record.fault);
    }

    const TableMeta* meta = shape_->meta;
    r.table = meta;
    r.values.clear(); // keeps its room for the next record
    r.values.reserve(record.fields.size() + 1);
    r.ntbl = 0;
    r.god = 0;
    r.lpu = QString();
    r.period = QString();
    r.row = QString();
    r.list = false;
    r.byPosition = false;
    r.newTipsvoda.reset();
    // Values keep the field order; each is decoded by the type and scale of its column, and a
    // decoding error becomes a record error.
    for (size_t i = 0; i < record.fields.size(); ++i) {
        const int pos = shape_->positions[i];
        const ColumnMeta& c = meta->columns[size_t(pos)];
        try {
            r.values.emplace_back(pos, decodeValue(record.fields[i].value, c.type, c.scale, c.name));
        } catch (const ValueError& e) {
            throw RecordError(e.message());
        }
    }

    // The value of a column: the shape knows the field of every column; a
    // value appended below (TIPSVODA) is looked for after the fields.
    auto valueAt = [&](int pos) -> db::Value* {
        if (pos < 0)
            return nullptr;
        const int i = shape_->fieldOf[size_t(pos)];
        if (i >= 0)
            return &r.values[size_t(i)].second;
        for (size_t j = record.fields.size(); j < r.values.size(); ++j)
            if (r.values[j].first == pos)
                return &r.values[j].second;
        return nullptr;
    };

    // From here only TBL and SVOD: TIPSVODA is normalised and the text codes are trimmed.
    if (meta->report) {
        db::Value* tip = valueAt(meta->tipsvoda);
        if (meta->name == Tbl) {
            // TIPSVODA "0" is an ordinary row; any other value (empty too)
            // marks a list record, renumbered when it is written.
            if (!tip)
                r.values.emplace_back(meta->tipsvoda, db::Value(0));
            else if (tip->isNull() || tip->toDouble() != 0)
                r.list = true;
            else
                *tip = db::Value(0);
        } else if (!tip) {
            // In SVOD a missing or null TIPSVODA becomes 0, so SVOD records are never list
            // records.
            r.values.emplace_back(meta->tipsvoda, db::Value(0));
        } else if (tip->isNull()) {
            *tip = db::Value(0);
        }
        // LPU, PERIOD and ROW lose trailing spaces; a value of spaces only becomes null, which the
        // key check below rejects for report tables.
        for (int code : {meta->lpu, meta->period, meta->row})
            if (db::Value* v = valueAt(code); v && !v->isNull()) {
                const QString* stored = std::get_if<QString>(&v->storage());
                const QString text = stored ? QString() : v->toString();
                const QString& t = stored ? *stored : text;
                if (t.endsWith(QLatin1Char(' '))) {
                    const QString trimmed = rtrimmed(t);
                    *v = trimmed.isEmpty() ? db::Value() : db::Value(trimmed);
                }
            }
    }

    // Every key column must be named by the record; a key column the table lacks has position -1
    // and always fails here.
    for (int k : meta->key) {
        auto keyName = [&] { return k >= 0 ? meta->columns[size_t(k)].name : QStringLiteral("ID"); };
        db::Value* v = valueAt(k);
        if (!v)
            throw RecordError(insufficient(record.name, keyName()));
        const bool listKey = r.list && k == meta->tipsvoda;
        // A null key value passes only for a nullable column of a non-report table, or for
        // TIPSVODA of a TBL list record, whose value is assigned when written.
        if (v->isNull() && !meta->columns[size_t(k)].nullable)
            throw RecordError(insufficient(record.name, keyName()));
        if (v->isNull() && meta->report && !listKey)
            throw RecordError(insufficient(record.name, keyName()));
    }

    // AUTOINC above LargestLoadedKey is refused so the GEN_COLUMNS_ID counter raised from it
    // cannot overflow.
    if (db::Value* key = valueAt(meta->autoinc); key && !key->isNull() && key->toInt() > LargestLoadedKey)
        throw RecordError(keyTooLarge(record.name, key->toInt()));

    if (meta->report) {
        // The key check above guarantees that NTBL, GOD, LPU, PERIOD and ROW have values, so these
        // pointers are not null.
        r.ntbl = int(valueAt(meta->ntbl)->toInt());
        // For tables listed by positionTables, S1 must be present, because updateOrInsert adds it
        // to the key.
        if (positionTables().contains(r.ntbl)) {
            // One row per position: the position code S1 is part of the key.
            r.byPosition = true;
            if (!valueAt(meta->s1))
                throw RecordError(insufficient(record.name, QStringLiteral("S1")));
        }
        r.god = int(valueAt(meta->god)->toInt());
        r.lpu = valueAt(meta->lpu)->toString();
        r.period = valueAt(meta->period)->toString();
        r.row = valueAt(meta->row)->toString();
    }
}

const QSet<int>& RecordLoader::positionTables()
{
    // Read once per run and kept until reset; NTBL values that do not parse as integers are
    // skipped.
    if (!positionTables_) {
        positionTables_.emplace();
        db::Query q(db_, QStringLiteral("select ntbl from tblname where trim(vidsvoda) = ?"));
        q.execute({QStringLiteral("свод:крДолж")});
        while (q.next()) {
            bool ok = false;
            const int n = q.value(0).toString().trimmed().toInt(&ok);
            if (ok)
                positionTables_->insert(n);
        }
    }
    return *positionTables_;
}

db::Query& RecordLoader::statement(const QByteArray& key, const std::function<QString()>& sql)
{
    return *keptStatement(key, sql);
}

std::shared_ptr<db::Query> RecordLoader::keptStatement(const QByteArray& key, const std::function<QString()>& sql)
{
    // Cached statements are shared; lastInsert_ holds its own reference, so clearing the cache
    // does not destroy the statement in use.
    auto it = statements_.constFind(key);
    if (it != statements_.constEnd())
        return *it;
    if (statements_.size() >= 256)
        statements_.clear(); // a file of ever new column sets must not hoard statements
    // The SQL text is built only when the key is new.
    auto q = std::make_shared<db::Query>(db_, sql());
    statements_.insert(key, q);
    return q;
}

RecordLoader::Group& RecordLoader::group(const PreparedRecord& r, const QString& lpu)
{
    // Files come sorted by territory, table, year and period: most records
    // belong to the group of the record before.
    if (lastGroup_ && lastGroupTable_ == r.table && lastGroupNtbl_ == r.ntbl && lastGroupGod_ == r.god &&
        lastGroupLpu_ == lpu && lastGroupPeriod_ == r.period)
        return *lastGroup_;
    // Full group key, e.g. "TBL|5|0101|01|2023", from table, NTBL, LPU, PERIOD and GOD.
    const QString key = r.table->name + QLatin1Char('|') + QString::number(r.ntbl) + QLatin1Char('|') + lpu +
                        QLatin1Char('|') + r.period + QLatin1Char('|') + QString::number(r.god);
    auto it = groups_.find(key);
    if (it == groups_.end()) {
        // The key is held from its first record to the end of the run, so
        // that no other writer adds rows between this look and the inserts.
        db::lockReportKey(db_, r.isTbl() ? db::KeyRows::Tbl : db::KeyRows::Svod, r.ntbl, lpu, r.period, r.god);
        db::Query& q = statement(statementKey('G', r.table), [&] {
            db::Statement st(QStringLiteral("select first 1 1 from "));
            st.catalogueName(r.table->name);
            st << QStringLiteral(" where \"NTBL\" = ? and \"GOD\" = ? and \"PERIOD\" = ? and \"LPU\" = ?");
            return st.text();
        });
        q.execute({r.ntbl, r.god, r.period, lpu});
        Group g;
        // emptyAtStart records whether the group had no row when the run first met it, which lets
        // write skip existence checks.
        g.emptyAtStart = !q.next();
        q.close();
        it = groups_.emplace(key, std::move(g)).first;
    }
    lastGroup_ = &it->second;
    lastGroupTable_ = r.table;
    lastGroupNtbl_ = r.ntbl;
    lastGroupGod_ = r.god;
    lastGroupLpu_ = lpu;
    lastGroupPeriod_ = r.period;
    return it->second;
}

void RecordLoader::holdKey(const PreparedRecord& r, const QString& lpu)
{
    // Takes the group lock for a report record without writing it; an empty LPU override means the
    // record's own LPU.
    if (r.table->report)
        group(r, lpu.isEmpty() ? r.lpu : lpu);
}

bool RecordLoader::rowExists(const PreparedRecord& r)
{
    if (!r.table->report)
        return false;
    // A group empty at the start of the run has no stored row, so no query is needed.
    if (group(r, r.lpu).emptyAtStart)
        return false;
    db::Query& q = statement(statementKey('E', r.table), [&] {
        db::Statement st(QStringLiteral("select count(*) from "));
        st.catalogueName(r.table->name);
        st << QStringLiteral(" where \"NTBL\" = ? and \"GOD\" = ? and \"PERIOD\" = ? and \"LPU\" = ? and \"ROW\" = ?");
        return st.text();
    });
    q.execute({r.ntbl, r.god, r.period, r.lpu, r.row});
    const bool found = q.next() && q.value(0).toInt() > 0;
    q.close();
    return found;
}

void RecordLoader::insert(const PreparedRecord& r, const Values& values)
{
    // Null values are left out of the insert, so their columns take the table's defaults.
    columns_.clear();
    params_.clear();
    for (const auto& [pos, v] : values)
        if (!v.isNull()) {
            columns_.push_back(pos);
            params_.push_back(v);
        }
    // Consecutive records of the same table and non-null column set reuse the last insert without
    // a cache lookup.
    if (lastInsert_ && lastInsertTable_ == r.table && lastInsertColumns_ == columns_) {
        lastInsert_->execute(params_);
        return;
    }
    // The key records the exact column positions, so each column set gets its own insert
    // statement.
    QByteArray key = statementKey('I', r.table, columns_.size());
    for (int pos : columns_)
        appendPosition(key, pos);
    std::shared_ptr<db::Query> q = keptStatement(key, [&] {
        db::Statement st(QStringLiteral("insert into "));
        st.catalogueName(r.table->name);
        st << QStringLiteral(" (");
        QStringList marks;
        for (const auto& [pos, v] : values)
            if (!v.isNull()) {
                if (!marks.isEmpty())
                    st << QStringLiteral(", ");
                st.catalogueName(r.table->columns[size_t(pos)].name);
                marks << QStringLiteral("?"); // the values are bound by the caller, statement by statement
            }
        st << QStringLiteral(") values (") << marks.join(QStringLiteral(", ")) << QStringLiteral(")");
        return st.text();
    });
    lastInsert_ = q;
    lastInsertTable_ = r.table;
    lastInsertColumns_ = columns_;
    q->execute(params_);
}

WriteCount RecordLoader::updateOrInsert(const PreparedRecord& r, const Values& values)
{
    const TableMeta& t = *r.table;
    // byPosition adds S1 to the key, and the kind 'P' keeps these statements apart from the plain
    // 'U' ones.
    std::vector<int> keyColumns = t.key;
    const int s1 = t.s1;
    if (r.byPosition)
        keyColumns.push_back(s1);
    QByteArray key = statementKey(r.byPosition ? 'P' : 'U', r.table, values.size());
    std::vector<db::Value>& params = params_;
    params.clear();
    // Parameters are every value in field order for the set list, then the key values in key
    // order. For values at positions 0, 2, 5 and key {0}, they are v0, v2, v5, v0.
    for (const auto& [pos, v] : values) {
        appendPosition(key, pos);
        params.push_back(v);
    }
    for (int k : keyColumns)
        for (const auto& [pos, v] : values)
            if (pos == k)
                params.push_back(v);
    db::Query& q = statement(key, [&] {
        db::Statement st(QStringLiteral("update "));
        st.catalogueName(t.name);
        st << QStringLiteral(" set ");
        bool first = true;
        for (const auto& [pos, v] : values) {
            if (!first)
                st << QStringLiteral(", ");
            st.catalogueName(t.columns[size_t(pos)].name);
            st << QStringLiteral(" = ?");
            first = false;
        }
        st << QStringLiteral(" where ");
        first = true;
        for (int k : keyColumns) {
            const ColumnMeta& c = t.columns[size_t(k)];
            // Nullable key columns of reference tables, and S1, match with "is not distinct from",
            // so a null key equals a stored null.
            const bool nullableKey = c.nullable && (!t.report || k == s1);
            if (!first)
                st << QStringLiteral(" and ");
            st.catalogueName(c.name);
            st << (nullableKey ? QStringLiteral(" is not distinct from ?") : QStringLiteral(" = ?"));
            first = false;
        }
        return st.text();
    });
    q.execute(params);
    WriteCount c;
    // When no row matched the key, the values are inserted and counted as added.
    if (q.affectedRows() > 0) {
        c.updated = 1;
    } else {
        insert(r, values);
        c.added = 1;
    }
    return c;
}

void RecordLoader::noteAutoinc(const PreparedRecord& r)
{
    // Tracks the largest AUTOINC value loaded per table during the run; tables without an integer
    // AUTOINC are ignored.
    if (r.table->autoinc < 0)
        return;
    for (const auto& [pos, v] : r.values)
        if (pos == r.table->autoinc && !v.isNull()) {
            const std::int64_t n = v.toInt();
            auto it = autoinc_.find(r.table->name);
            if (it == autoinc_.end())
                autoinc_.insert(r.table->name, n);
            else if (*it < n)
                *it = n;
        }
}

WriteCount RecordLoader::write(PreparedRecord& r, const QString& lpuOverride)
{
    if (!r.table->report) {
        noteAutoinc(r);
        return updateOrInsert(r, r.values);
    }
    const int tipPos = r.table->tipsvoda;
    // newTipsvoda is set once per record, so writing the same record again with an LPU override
    // reuses the same TIPSVODA.
    if (r.list && !r.newTipsvoda) {
        // A new TIPSVODA once per record; the alias copy keeps it.
        r.newTipsvoda = db_.nextId();
        for (auto& [pos, v] : r.values)
            if (pos == tipPos)
                v = db::Value(*r.newTipsvoda);
    }
    const QString& lpu = lpuOverride.isEmpty() ? r.lpu : lpuOverride;
    Values copy;
    // An override writes a copy with LPU replaced, so r.values stays as read from the file.
    if (!lpuOverride.isEmpty()) {
        const int lpuPos = r.table->lpu;
        copy = r.values;
        for (auto& [pos, v] : copy)
            if (pos == lpuPos)
                v = lpu;
    }
    const Values& values = lpuOverride.isEmpty() ? r.values : copy;
    Group& g = group(r, lpu);

    WriteCount c;
    if (r.list) {
        // The first list record of a ROW within a group deletes that row's earlier list rows;
        // listRows then keeps later records of the same ROW from deleting the ones just inserted.
        if (!g.emptyAtStart && !g.listRows.contains(r.row)) {
            db::Query& del = statement(statementKey('D', r.table), [&] {
                db::Statement st(QStringLiteral("delete from "));
                st.catalogueName(r.table->name);
                st << QStringLiteral(" where \"NTBL\" = ? and \"LPU\" = ? and \"PERIOD\" = ? and \"GOD\" = ? "
                                     "and \"ROW\" = ? and \"TIPSVODA\" <> 0");
                return st.text();
            });
            del.execute({r.ntbl, lpu, r.period, r.god, r.row});
            c.replaced = int(del.affectedRows());
            g.listRows.insert(r.row);
        }
        // List records are always inserted, since each carries a fresh TIPSVODA.
        insert(r, values);
        c.added = 1;
        return c;
    }
    if (g.emptyAtStart) {
        // Nothing of this group was stored before the run: only a row this
        // run wrote itself can exist.
        QString key = r.row;
        const int s1 = r.table->s1;
        // The key joins ROW with TIPSVODA and, for position tables, S1; null becomes a fixed
        // marker so it differs from any text. For ROW "010" and TIPSVODA 0 the key is "010|0".
        for (const auto& [pos, v] : values)
            if (pos == tipPos || (r.byPosition && pos == s1))
                key += QLatin1Char('|') + (v.isNull() ? QStringLiteral("\x01") : v.toString());
        // The first write of a key in this run is a plain insert; a repeat falls through to
        // update-or-insert.
        if (!g.written.contains(key)) {
            insert(r, values);
            g.written.insert(key);
            c.added = 1;
            return c;
        }
    }
    return updateOrInsert(r, values);
}

void raiseGenerator(db::Database& db, std::int64_t atLeast)
{
    // Adding zero reads the counter without changing it.
    const std::int64_t current = db.scalarInt(QStringLiteral("select gen_id(GEN_COLUMNS_ID, 0) from rdb$database"));
    // Adds the difference so the counter ends at atLeast: with 100 current and 150 required it
    // adds 50; a counter already high enough is left alone.
    if (current < atLeast)
        db.scalarInt(QStringLiteral("select gen_id(GEN_COLUMNS_ID, cast(? as bigint)) from rdb$database"), {atLeast - current});
}

} // namespace vexa::exchange
