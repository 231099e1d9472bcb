/*
 * Keeps a numbered set of distinct member codes in MEMBER_SET for one attachment and deletes it
 * when the object is destroyed. The constructor cleans and deduplicates the codes and writes one
 * row per code, creating the table when the insert cannot be prepared for want of it. rowsOf
 * writes the join text and binds the set number as a parameter.
 */
#include "db/MemberSet.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/StructureUpgrade.h"

#include <QSet>
#include <algorithm>
#include <atomic>

namespace vexa::db {

namespace {

// The same definition as in the structure script.
const QString CreateTable = QStringLiteral(
    "create global temporary table MEMBER_SET (SETNO integer not null, CODE varchar(6) not null, "
    "constraint PK_MEMBER_SET primary key (SETNO, CODE)) on commit preserve rows");

constexpr int CodeLength = 6; // KODIF.C
// The insert's prepare error is searched for this code; only then is the table created and the
// prepare retried, and any other error propagates.
constexpr long UnknownTable = 335544580;

// Sets of one process never share a number, so two sets can be used in one
// statement or one after the other on the same attachment.
std::atomic<int> lastSet{0};

// Only spaces are removed, and only at the end: "AB  " becomes "AB", while leading blanks stay
// part of the code.
QString withoutTrailingBlanks(QString code)
{
    while (code.endsWith(QLatin1Char(' ')))
        code.chop(1);
    return code;
}

} // namespace

void ensureMemberSetTable(Database& db)
{
    createTableOnce(db, QStringLiteral("MEMBER_SET"), CreateTable);
}

MemberSet::MemberSet(Database& db, const QStringList& codes)
    : db_(db)
    , set_(++lastSet)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& c : codes) {
        const QString code = withoutTrailingBlanks(c);
        // Blankness is judged after trimming, length and duplicates after stripping trailing
        // spaces, so "0101" and "0101 " give one row.
        if (code.trimmed().isEmpty() || code.size() > CodeLength || seen.contains(code))
            continue;
        seen.insert(code);
        distinct << code;
    }
    // With nothing to write, size_ stays 0, no statement is prepared and the destructor skips its
    // delete; the set number is still used up.
    if (distinct.isEmpty())
        return;
    const QString insert = QStringLiteral("insert into MEMBER_SET (SETNO, CODE) values (?, ?)");
    std::unique_ptr<Query> q;
    try {
        q = std::make_unique<Query>(db_, insert);
    } catch (const DbError& e) {
        if (std::find(e.codes().begin(), e.codes().end(), UnknownTable) == e.codes().end())
            throw;
        ensureMemberSetTable(db_);
        q = std::make_unique<Query>(db_, insert);
    }
    for (const QString& code : distinct)
        q->execute({set_, code});
    size_ = int(distinct.size());
}

MemberSet::~MemberSet()
{
    if (size_ == 0)
        return;
    try {
        db_.execute(QStringLiteral("delete from MEMBER_SET where SETNO = ?"), {set_});
    } catch (const DbError&) {
        // A lost connection takes the attachment's rows with it.
    }
}

void MemberSet::rowsOf(Statement& st, const QString& table, const QString& alias, const Statement& on) const
{
    const QString s = alias + QStringLiteral("_s"), k = alias + QStringLiteral("_k");
    st << QStringLiteral("MEMBER_SET ") << s << QStringLiteral(" join KODIF ") << k << QStringLiteral(" on ") << s
       << QStringLiteral(".SETNO = ");
    st.bind(set_);
    st << QStringLiteral(" and ") << k << QStringLiteral(".C = ") << s << QStringLiteral(".CODE left join ");
    st.table(table);
    st << QStringLiteral(" ") << alias << QStringLiteral(" on ") << alias << QStringLiteral(".LPU = ") << k
       << QStringLiteral(".A and (") << on << QStringLiteral(") where ") << alias << QStringLiteral(".LPU is not null");
}

} // namespace vexa::db
