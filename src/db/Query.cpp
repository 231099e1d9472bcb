/*
 * Wraps one prepared Firebird statement. The constructor fixes a coerced output layout and the
 * column names, execute binds a parameter list into an input message and then opens a cursor or
 * runs the statement, and next and value walk the result rows. The input layout is built from the
 * declared parameters at the first execution and rebuilt only when a value's type, decimal scale
 * or text length no longer fits it, so repeated executions with similar values reuse one message
 * buffer. Texts are checked against their declared columns before anything is bound, and the
 * object is registered with its Database while it lives.
 */
#include "db/Query.h"

#include "db/FbCommon.h"

#include "common/LogFile.h"

#include <QDateTime>
#include <cstring>

using namespace Firebird;

namespace vexa::db {

namespace {

// How a parameter is bound in the input message: the declared type (only
// while it has carried nothing but nulls) or the type of its value.
enum class ParamKind { Declared, Int, Dec, Dbl, Text, Date, Time, Stamp, Bool };

} // namespace

struct Query::Impl {
    QString sql;
    IStatement* stmt = nullptr;
    IResultSet* rs = nullptr;
    IMessageMetadata* outMeta = nullptr; // coerced output layout
    std::vector<unsigned char> outBuf;
    QStringList names;
    // Statement type from the engine; the two select types open a cursor in execute, all others
    // run directly.
    unsigned type = 0;
    bool pendingRow = false; // EXECUTE PROCEDURE: one row already in outBuf
    // Set while outBuf holds the current row; value() returns nulls otherwise.
    bool hasRow = false;
    // Records counted by the engine for the last non-select execution.
    std::int64_t affected = 0;

    // The input side, learnt at the first execution and kept while the
    // values fit it: the declared parameters, the layout the values were
    // bound with and its message buffer.
    struct Slot {
        // Stays Declared while the parameter has carried only nulls, so the declared type remains
        // in the layout.
        ParamKind kind = ParamKind::Declared;
        int scale = 0;         // of a Decimal
        unsigned capacity = 0; // bytes of a text
        // Offsets of the value and of its null flag in inBuf, reread after every rebuild of the
        // layout.
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };
    // Set once the first execute has read the declared parameters; they are never read again.
    bool inputKnown = false;
    IMessageMetadata* declared = nullptr;
    std::vector<std::pair<unsigned, qsizetype>> textLimits; // per parameter: bytes per character, characters
    std::vector<unsigned> declaredTextBytes;                // per parameter: its length when it is text
    // Layout of the last rebuild; stays nullptr for a statement without parameters, which never
    // needs one.
    IMessageMetadata* inMeta = nullptr;
    std::vector<Slot> bound;
    std::vector<unsigned char> inBuf;
};

namespace {

// Clears the pointer after releasing it, so a second call on the same field does nothing.
void releaseMeta(IMessageMetadata*& m)
{
    if (m) {
        m->release();
        m = nullptr;
    }
}

// Output layout: integers of any width become INT64 with their scale,
// floats become DOUBLE; text, dates, blobs and booleans stay as they are.
IMessageMetadata* coerceOutput(IMessageMetadata* meta)
{
    // The low bit of a Firebird type is the nullable flag: it is masked off to classify the column
    // and set on every coerced type, so each column gets the null indicator that value() reads. A
    // NUMERIC(9,2) column stored as LONG thus arrives as INT64 with scale -2.
    return fb::call([&](auto st) {
        unsigned n = meta->getCount(st);
        IMetadataBuilder* b = meta->getBuilder(st);
        for (unsigned i = 0; i < n; ++i) {
            unsigned t = meta->getType(st, i) & ~1u;
            switch (t) {
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                b->setType(st, i, SQL_INT64 | 1);
                b->setLength(st, i, sizeof(ISC_INT64));
                b->setScale(st, i, meta->getScale(st, i));
                break;
            case SQL_FLOAT:
            case SQL_D_FLOAT:
            case SQL_DOUBLE:
                b->setType(st, i, SQL_DOUBLE | 1);
                b->setLength(st, i, sizeof(double));
                break;
            default:
                b->setType(st, i, t | 1);
                break;
            }
        }
        IMessageMetadata* out = b->getMetadata(st);
        b->release();
        return out;
    });
}

// Reads the whole blob in the given transaction in 16 KB pieces and decodes the bytes as UTF-8.
QString readBlob(IAttachment* att, ITransaction* tra, ISC_QUAD id)
{
    QByteArray data;
    fb::call([&](auto st) {
        IBlob* blob = att->openBlob(st, tra, &id, 0, nullptr);
        try {
            char chunk[16384];
            for (;;) {
                unsigned got = 0;
                int rc = blob->getSegment(st, sizeof chunk, chunk, &got);
                // RESULT_SEGMENT means the segment did not fit in the buffer and its rest follows
                // on the next call; any other result ends the read.
                if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
                    data.append(chunk, int(got));
                else
                    break;
            }
            blob->close(st);
        } catch (...) {
            // On failure the blob interface is released before the error goes on.
            blob->release();
            throw;
        }
    });
    return QString::fromUtf8(data);
}

} // namespace

Query::Query(Database& db, const QString& sql)
    : db_(db)
    , d_(std::make_unique<Impl>())
{
    d_->sql = sql;
    QByteArray text = sql.toUtf8();
    // Length 0 passes the text as null-terminated; it is prepared in dialect 3 within the
    // database's current transaction, with the metadata fetched at once.
    d_->stmt = fb::call([&](auto st) {
        return db.attachment()->prepare(st, db.transaction(), 0, text.constData(), 3,
                                        IStatement::PREPARE_PREFETCH_METADATA);
    });
    d_->type = fb::call([&](auto st) { return d_->stmt->getType(st); });
    // The raw metadata serves only to read the aliases and build the coerced copy, and it is
    // released on both paths.
    IMessageMetadata* raw = fb::call([&](auto st) { return d_->stmt->getOutputMetadata(st); });
    try {
        unsigned n = fb::call([&](auto st) { return raw->getCount(st); });
        for (unsigned i = 0; i < n; ++i) {
            const char* alias = fb::call([&](auto st) { return raw->getAlias(st, i); });
            d_->names << QString::fromUtf8(alias);
        }
        // A statement without output columns keeps outMeta null, which execute and value rely on
        // to know that no row comes back.
        if (n > 0) {
            d_->outMeta = coerceOutput(raw);
            d_->outBuf.assign(fb::call([&](auto st) { return d_->outMeta->getMessageLength(st); }), 0);
        }
    } catch (...) {
        // The statement is released here because a destructor never runs for a constructor that
        // throws.
        raw->release();
        d_->stmt->release();
        throw;
    }
    raw->release();
    // Registration comes last, once construction can no longer fail, to match the unregister in
    // the destructor.
    db.registerQuery(this);
}

Query::~Query()
{
    db_.unregisterQuery(this);
    closeCursorQuietly();
    releaseMeta(d_->outMeta);
    releaseMeta(d_->inMeta);
    releaseMeta(d_->declared);
    if (d_->stmt) {
        fb::Status st;
        try {
            // If freeing the statement fails, the interface is still released locally.
            d_->stmt->free(&st);
        } catch (const FbException&) {
            d_->stmt->release();
        }
        d_->stmt = nullptr;
    }
}

void Query::closeCursorQuietly()
{
    if (d_->rs) {
        fb::Status st;
        try {
            // If closing the cursor fails, the interface is still released locally.
            d_->rs->close(&st);
        } catch (const FbException&) {
            d_->rs->release();
        }
        d_->rs = nullptr;
    }
    // Clearing both flags makes next() return false and value() return nulls until the next
    // execute.
    d_->pendingRow = false;
    d_->hasRow = false;
}

void Query::close()
{
    closeCursorQuietly();
}

namespace {

// The longest text a statement's parameter carries (VARCHAR's limit, in bytes).
constexpr qsizetype MaxTextBytes = 32765;

QString tooLongText(qsizetype bytes)
{
    return QStringLiteral("Значение длиной %1 байт длиннее допустимого (не более %2 байт); данные не записаны.")
        .arg(bytes)
        .arg(MaxTextBytes);
}

// How many bytes the engine reserves per character of a text parameter
// described in `charset`; 0 where the length is not counted here.
unsigned bytesPerCharacter(unsigned charset)
{
    // The low byte of a character set id names the set and the rest holds the collation; other
    // sets return 0, which leaves their texts unchecked here.
    switch (charset & 0xFF) {
    case fb::CsNone:
    case fb::CsOctets:
    case fb::CsAscii: return 1;
    case fb::CsUnicodeFss: return 3;
    case fb::CsUtf8: return 4;
    default: return 0;
    }
}

// The characters of `text` as the engine counts them: code points, or bytes
// for a parameter without a character set.
qsizetype characterCount(const QString& text, const QByteArray& utf8, unsigned bytesPerChar)
{
    // Without a character set the limit counts UTF-8 bytes; otherwise code points, a surrogate
    // pair counting once, so a letter plus one character outside the BMP gives 2.
    if (bytesPerChar == 1)
        return utf8.size();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isLowSurrogate())
            ++n;
    return n;
}

// The engine drops blanks that run past a text column's end; any other
// character there would be cut off or refused by the server.
bool longerThanColumn(const QString& text, const QByteArray& utf8, unsigned bytesPerChar, qsizetype limit)
{
    // Example with a limit of 3: "abc  " counts 5, but without its trailing blanks it counts 3, so
    // it fits; "abcd" does not.
    if (characterCount(text, utf8, bytesPerChar) <= limit)
        return false;
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    const QString kept = text.left(end);
    return characterCount(kept, kept.toUtf8(), bytesPerChar) > limit;
}

QString longerThanColumnText(const QString& text, const QByteArray& utf8, unsigned bytesPerChar, qsizetype limit,
                             bool writes)
{
    // At most 40 characters are echoed, with line breaks and tabs turned into spaces and "..."
    // when cut; the message ends with one of two phrases chosen by whether the statement writes.
    constexpr qsizetype Shown = 40;
    QString start = readableEcho(text.left(Shown), Shown);
    start.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (text.size() > Shown)
        start += QStringLiteral("...");
    return QStringLiteral("Значение \"%1\" длиной %2 символов длиннее допустимого (не более %3); %4.")
        .arg(start)
        .arg(characterCount(text, utf8, bytesPerChar))
        .arg(limit)
        .arg(writes ? QStringLiteral("данные не записаны") : QStringLiteral("запрос не выполнен"));
}

} // namespace

namespace {

// Maps the variant's alternative to a binding kind; scale is set only for a Decimal, and the one
// alternative not tested for is taken as bool.
ParamKind kindOf(const Value& v, int* scale)
{
    *scale = 0;
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Null>)
                return ParamKind::Declared;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return ParamKind::Int;
            else if constexpr (std::is_same_v<T, Decimal>) {
                *scale = x.scale();
                return ParamKind::Dec;
            } else if constexpr (std::is_same_v<T, double>)
                return ParamKind::Dbl;
            else if constexpr (std::is_same_v<T, QString>)
                return ParamKind::Text;
            else if constexpr (std::is_same_v<T, QDate>)
                return ParamKind::Date;
            else if constexpr (std::is_same_v<T, QTime>)
                return ParamKind::Time;
            else if constexpr (std::is_same_v<T, QDateTime>)
                return ParamKind::Stamp;
            else
                return ParamKind::Bool;
        },
        v.storage());
}

// Room for a text parameter: at least the declared column, so that texts of
// varying lengths share one layout; beyond that in powers of two.
unsigned textCapacity(qsizetype bytes, unsigned declaredBytes, unsigned current)
{
    // Examples: 20 bytes with a declared 40 keeps 40; 20 bytes with nothing declared grows 16 to
    // 32; 100 bytes over a capacity of 40 grows 16 to 128. The result never exceeds MaxTextBytes.
    const unsigned need = unsigned(std::max<qsizetype>(bytes, 1));
    unsigned cap = std::max(current, declaredBytes);
    if (cap >= need)
        return cap;
    cap = 16;
    while (cap < need)
        cap *= 2;
    return std::min<unsigned>(std::max(cap, declaredBytes), unsigned(MaxTextBytes));
}

} // namespace

void Query::execute(const Params& params)
{
    // A cursor left from the previous execution is closed first, so a Query reads one result at a
    // time.
    closeCursorQuietly();
    db_.noteActivity();
    IUtil* util = fb::util();
    Impl& d = *d_;

    // The declared parameters are read once; later executions rely on the saved limits, byte
    // lengths and declared metadata.
    if (!d.inputKnown) {
        fb::call([&](auto st) {
            IMessageMetadata* declared = d_->stmt->getInputMetadata(st);
            try {
                const unsigned n = declared->getCount(st);
                // A text bound where the statement expects CHAR or VARCHAR may
                // not be longer than that column: the declared length, in characters.
                d.textLimits.assign(n, {0u, -1});
                d.declaredTextBytes.assign(n, 0);
                for (unsigned i = 0; i < n; ++i) {
                    const unsigned t = declared->getType(st, i) & ~1u;
                    if (t != SQL_TEXT && t != SQL_VARYING)
                        continue;
                    d.declaredTextBytes[i] = declared->getLength(st, i);
                    const unsigned perChar = bytesPerCharacter(declared->getCharSet(st, i));
                    // VARCHAR(10) in UTF8 has a length of 40 bytes and 4 bytes per character, so
                    // the limit is 10 characters; a character set not known here keeps -1 and is
                    // not checked.
                    if (perChar > 0)
                        d.textLimits[i] = {perChar, qsizetype(declared->getLength(st, i) / perChar)};
                }
            } catch (...) {
                declared->release();
                throw;
            }
            d.declared = declared;
        });
        d.bound.assign(d.textLimits.size(), Impl::Slot{});
        d.inputKnown = true;
    }
    const unsigned n = unsigned(d.textLimits.size());
    // The count is checked against the declared parameters, and the error quotes the first 200
    // characters of the statement.
    if (n != params.size())
        throw DbError(0, QStringLiteral("Число параметров (%1) не совпадает с запросом (%2): %3")
                             .arg(params.size())
                             .arg(n)
                             .arg(d.sql.left(200)));

    // Texts are checked against their columns before anything is bound.
    const bool writes = d.type != isc_info_sql_stmt_select && d.type != isc_info_sql_stmt_select_for_upd;
    // UTF-8 forms of the text values, kept for the binding loop below so that each text is
    // converted once.
    std::vector<QByteArray> keep(n);
    // With no layout yet nothing fits, unless there are no parameters; otherwise the layout stands
    // until a value needs another type, scale or more text room.
    bool fits = d.inMeta != nullptr || n == 0;
    for (unsigned i = 0; i < n; ++i) {
        int scale = 0;
        const ParamKind kind = kindOf(params[i], &scale);
        if (kind == ParamKind::Text) {
            const QString& x = std::get<QString>(params[i].storage());
            keep[i] = x.toUtf8();
            const auto [perChar, limit] = d.textLimits[i];
            if (limit >= 0 && longerThanColumn(x, keep[i], perChar, limit))
                throw DbError(0, longerThanColumnText(x, keep[i], perChar, limit, writes));
            // The message carries a text's length in 16 bits: a longer value
            // would arrive cut, so it goes nowhere.
            if (keep[i].size() > MaxTextBytes)
                throw DbError(0, tooLongText(keep[i].size()));
        }
        // A null fits any layout: its flag says it all.
        const Impl::Slot& slot = d.bound[i];
        if (kind != ParamKind::Declared
            && (slot.kind != kind || (kind == ParamKind::Dec && slot.scale != scale)
                || (kind == ParamKind::Text && qsizetype(slot.capacity) < std::max<qsizetype>(keep[i].size(), 1))))
            fits = false;
    }

    if (!fits) {
        // A new layout: each parameter takes its value's type, or keeps the
        // one it had while it carries a null.
        releaseMeta(d.inMeta);
        fb::call([&](auto st) {
            // The builder starts from the declared metadata, so parameters that have carried only
            // nulls keep the declared type untouched.
            IMetadataBuilder* b = d.declared->getBuilder(st);
            try {
                for (unsigned i = 0; i < n; ++i) {
                    Impl::Slot& slot = d.bound[i];
                    int scale = 0;
                    const ParamKind kind = kindOf(params[i], &scale);
                    if (kind != ParamKind::Declared) {
                        // A text's capacity grows from its previous one; a parameter turning to
                        // text from another kind starts from the declared length.
                        slot.capacity = kind == ParamKind::Text
                            ? textCapacity(keep[i].size(), d.declaredTextBytes[i],
                                           slot.kind == ParamKind::Text ? slot.capacity : 0)
                            : 0;
                        slot.kind = kind;
                        slot.scale = scale;
                    }
                    switch (slot.kind) {
                    case ParamKind::Declared:
                        break; // keep the declared type; the null flag says the rest
                    case ParamKind::Int:
                        b->setType(st, i, SQL_INT64 | 1);
                        b->setLength(st, i, 8);
                        b->setScale(st, i, 0);
                        break;
                    case ParamKind::Dec:
                        b->setType(st, i, SQL_INT64 | 1);
                        b->setLength(st, i, 8);
                        // The Decimal's scale goes in negated and its raw units() are written
                        // below, so units 12345 with scale 2 are sent as INT64 12345 with scale
                        // -2.
                        b->setScale(st, i, -slot.scale);
                        break;
                    case ParamKind::Dbl:
                        b->setType(st, i, SQL_DOUBLE | 1);
                        b->setLength(st, i, 8);
                        b->setScale(st, i, 0);
                        break;
                    case ParamKind::Text:
                        // Every text goes as a UTF8 VARCHAR whatever the column's own character
                        // set, with room for capacity bytes.
                        b->setType(st, i, SQL_VARYING | 1);
                        b->setCharSet(st, i, fb::CsUtf8);
                        b->setLength(st, i, slot.capacity);
                        break;
                    case ParamKind::Date:
                        b->setType(st, i, SQL_TYPE_DATE | 1);
                        b->setLength(st, i, sizeof(ISC_DATE));
                        break;
                    case ParamKind::Time:
                        b->setType(st, i, SQL_TYPE_TIME | 1);
                        b->setLength(st, i, sizeof(ISC_TIME));
                        break;
                    case ParamKind::Stamp:
                        b->setType(st, i, SQL_TIMESTAMP | 1);
                        b->setLength(st, i, sizeof(ISC_TIMESTAMP));
                        break;
                    case ParamKind::Bool:
                        b->setType(st, i, SQL_BOOLEAN | 1);
                        b->setLength(st, i, 1);
                        break;
                    }
                }
                d.inMeta = b->getMetadata(st);
            } catch (...) {
                b->release();
                throw;
            }
            b->release();
            // The buffer and every offset belong to the new layout, which is why they are reread
            // after each rebuild.
            d.inBuf.assign(d.inMeta->getMessageLength(st), 0);
            for (unsigned i = 0; i < n; ++i) {
                d.bound[i].offset = d.inMeta->getOffset(st, i);
                d.bound[i].nullOffset = d.inMeta->getNullOffset(st, i);
            }
        });
    }

    for (unsigned i = 0; i < n; ++i) {
        const Impl::Slot& slot = d.bound[i];
        unsigned char* p = d.inBuf.data() + slot.offset;
        const Value& v = params[i];
        // The engine reads -1 in the flag as null; a null's value bytes are left as they were,
        // since no branch below handles Null.
        const short null = v.isNull() ? -1 : 0;
        std::memcpy(d.inBuf.data() + slot.nullOffset, &null, sizeof null);
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::int64_t>) {
                    ISC_INT64 val = x;
                    std::memcpy(p, &val, 8);
                } else if constexpr (std::is_same_v<T, Decimal>) {
                    ISC_INT64 val = x.units();
                    std::memcpy(p, &val, 8);
                } else if constexpr (std::is_same_v<T, double>) {
                    std::memcpy(p, &x, 8);
                } else if constexpr (std::is_same_v<T, QString>) {
                    // The VARCHAR form is a 2-byte length followed by the UTF-8 bytes; the earlier
                    // checks keep the length within 16 bits and the capacity covers it.
                    ISC_USHORT len = ISC_USHORT(keep[i].size());
                    std::memcpy(p, &len, 2);
                    std::memcpy(p + 2, keep[i].constData(), len);
                } else if constexpr (std::is_same_v<T, QDate>) {
                    ISC_DATE val = util->encodeDate(unsigned(x.year()), unsigned(x.month()), unsigned(x.day()));
                    std::memcpy(p, &val, sizeof val);
                } else if constexpr (std::is_same_v<T, QTime>) {
                    // Firebird times count ten-thousandths of a second, hence milliseconds times
                    // 10.
                    ISC_TIME val = util->encodeTime(unsigned(x.hour()), unsigned(x.minute()),
                                                    unsigned(x.second()), unsigned(x.msec() * 10));
                    std::memcpy(p, &val, sizeof val);
                } else if constexpr (std::is_same_v<T, QDateTime>) {
                    ISC_TIMESTAMP val;
                    QDate dd = x.date();
                    QTime tt = x.time();
                    val.timestamp_date = util->encodeDate(unsigned(dd.year()), unsigned(dd.month()), unsigned(dd.day()));
                    val.timestamp_time = util->encodeTime(unsigned(tt.hour()), unsigned(tt.minute()),
                                                          unsigned(tt.second()), unsigned(tt.msec() * 10));
                    std::memcpy(p, &val, sizeof val);
                } else if constexpr (std::is_same_v<T, bool>) {
                    *p = x ? 1 : 0;
                }
            },
            v.storage());
    }

    // With no parameters neither metadata nor a buffer is passed.
    IMessageMetadata* inMeta = n == 0 ? nullptr : d.inMeta;
    unsigned char* in = n == 0 ? nullptr : d.inBuf.data();
    if (d.type == isc_info_sql_stmt_select || d.type == isc_info_sql_stmt_select_for_upd) {
        d.rs = fb::call([&](auto st) {
            return d.stmt->openCursor(st, db_.transaction(), inMeta, in, d.outMeta, 0);
        });
    } else {
        fb::call([&](auto st) {
            // A non-select statement with output columns writes its single row straight into
            // outBuf; pendingRow lets next() hand that row out once.
            d.stmt->execute(st, db_.transaction(), inMeta, in, d.outMeta, d.outMeta ? d.outBuf.data() : nullptr);
            d.affected = std::int64_t(d.stmt->getAffectedRecords(st));
        });
        d.pendingRow = d.outMeta != nullptr;
    }
}

bool Query::next()
{
    if (d_->pendingRow) {
        d_->pendingRow = false;
        d_->hasRow = true;
        return true;
    }
    if (!d_->rs) {
        d_->hasRow = false;
        return false;
    }
    // Any result other than RESULT_OK ends the data: the cursor is closed, so further calls keep
    // returning false.
    int rc = fb::call([&](auto st) { return d_->rs->fetchNext(st, d_->outBuf.data()); });
    if (rc == IStatus::RESULT_OK) {
        d_->hasRow = true;
        return true;
    }
    closeCursorQuietly();
    return false;
}

int Query::columnCount() const
{
    return int(d_->names.size());
}

QString Query::columnName(int i) const
{
    // An index out of range gives an empty name.
    return d_->names.value(i);
}

int Query::columnIndex(const QString& name) const
{
    // The match ignores case; with duplicate aliases the first wins, and -1 means none matched.
    for (int i = 0; i < d_->names.size(); ++i)
        if (d_->names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::int64_t Query::affectedRows() const
{
    return d_->affected;
}

Value Query::value(const QString& name) const
{
    int i = columnIndex(name);
    // Unlike the index form, an unknown name is an error rather than a null.
    if (i < 0)
        throw DbError(0, QStringLiteral("Нет поля %1 в запросе").arg(name));
    return value(i);
}

Value Query::value(int i) const
{
    // Without a current row, or for an index out of range, the result is a null Value rather than
    // an error.
    if (!d_->hasRow || i < 0 || i >= columnCount())
        return Value();
    IMessageMetadata* m = d_->outMeta;
    return fb::call([&](auto st) -> Value {
        const unsigned char* base = d_->outBuf.data();
        if (*reinterpret_cast<const short*>(base + m->getNullOffset(st, unsigned(i))))
            return Value();
        const unsigned char* p = base + m->getOffset(st, unsigned(i));
        unsigned t = m->getType(st, unsigned(i)) & ~1u;
        IUtil* util = fb::util();
        switch (t) {
        case SQL_INT64: {
            ISC_INT64 v;
            std::memcpy(&v, p, 8);
            int scale = m->getScale(st, unsigned(i));
            // Scale 0 gives a plain integer; otherwise the units and the negated scale make a
            // Decimal, the reverse of execute's binding: 12345 with scale -2 becomes
            // Decimal(12345, 2).
            if (scale == 0)
                return Value(std::int64_t(v));
            return Value(Decimal(v, -scale));
        }
        case SQL_DOUBLE: {
            double v;
            std::memcpy(&v, p, 8);
            return Value(v);
        }
        case SQL_TEXT: {
            unsigned len = m->getLength(st, unsigned(i));
            QString text = QString::fromUtf8(reinterpret_cast<const char*>(p), int(len));
            // CHAR(n) in UTF8 comes padded to 4n bytes: keep its n characters.
            if ((m->getCharSet(st, unsigned(i)) & 0xFF) == fb::CsUtf8)
                text.truncate(int(len / 4));
            return Value(text);
        }
        case SQL_VARYING: {
            ISC_USHORT len;
            std::memcpy(&len, p, 2);
            return Value(QString::fromUtf8(reinterpret_cast<const char*>(p + 2), int(len)));
        }
        case SQL_TYPE_DATE: {
            ISC_DATE v;
            std::memcpy(&v, p, sizeof v);
            unsigned y, mo, d;
            util->decodeDate(v, &y, &mo, &d);
            return Value(QDate(int(y), int(mo), int(d)));
        }
        case SQL_TYPE_TIME: {
            ISC_TIME v;
            std::memcpy(&v, p, sizeof v);
            unsigned h, mi, s, f;
            util->decodeTime(v, &h, &mi, &s, &f);
            // The engine's ten-thousandths of a second become milliseconds by dividing by 10.
            return Value(QTime(int(h), int(mi), int(s), int(f / 10)));
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP v;
            std::memcpy(&v, p, sizeof v);
            unsigned y, mo, d, h, mi, s, f;
            util->decodeDate(v.timestamp_date, &y, &mo, &d);
            util->decodeTime(v.timestamp_time, &h, &mi, &s, &f);
            return Value(QDateTime(QDate(int(y), int(mo), int(d)), QTime(int(h), int(mi), int(s), int(f / 10))));
        }
        case SQL_BOOLEAN:
            return Value(*p != 0);
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            // A blob column is read whole at access time, in the database's current transaction,
            // and returned as text.
            return Value(readBlob(db_.attachment(), db_.transaction(), id));
        }
        default:
            // Any type not handled above gives a null Value.
            return Value();
        }
    });
}

} // namespace vexa::db
