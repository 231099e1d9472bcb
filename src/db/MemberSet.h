#pragma once
// The members of a territory as rows of a work table, for statements that
// read the members' data rows.
//
// A territory's members are four-character KODIF.C codes (its composition,
// expanded or not); a data row belongs to the member whose KODIF record has
// the row's LPU as its A. The codes are written once each into the global
// temporary table MEMBER_SET under a set number of their own, and the
// statement joins MEMBER_SET -> KODIF (index on C) -> the data table (its
// index on LPU, GOD, PERIOD). So a territory of any size is one statement
// with a fixed text, and the rows read are the members' rows only.
//
// A data row whose LPU has no KODIF record is nobody's member here (the
// stray-record search is the place for such rows).
//
// The rows belong to this attachment; the set is emptied when the object
// goes. A database made before MEMBER_SET existed gets it on first use.

#include "db/Statement.h"

#include <QStringList>

namespace vexa::db {

class Database;

class MemberSet {
public:
    // Writes the codes (trailing blanks do not make a code different; blank
    // codes and codes longer than KODIF.C match nothing and are left out).
    MemberSet(Database& db, const QStringList& codes);
    ~MemberSet();
    MemberSet(const MemberSet&) = delete;
    MemberSet& operator=(const MemberSet&) = delete;

    // Number of distinct codes in the set.
    int size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }

    // Writes "MEMBER_SET <a>_s join KODIF <a>_k on ... left join <table>
    // <a> on <a>.LPU = <a>_k.A and (<on>) where <a>.LPU is not null" for a
    // table of data rows with an LPU column (TBL, SVOD...): `on` holds the
    // conditions on the data rows (qualified with <a>), the caller goes on
    // with " and ..." or " order by ...". Select the columns as <a>.*.
    // The outer join keeps the order of the read whatever the index
    // statistics say: members, their KODIF records, then the data rows
    // through the index on LPU (GOD, PERIOD), never a scan of the data
    // table. A condition on NTBL is best written so that the index that
    // starts with it cannot serve it ("<a>.NTBL + 0 ...").
    void rowsOf(Statement& st, const QString& table, const QString& alias, const Statement& on) const;

private:
    Database& db_;
    int set_ = 0;
    int size_ = 0;
};

// Creates MEMBER_SET in a database made before it existed (nothing when it
// is there), in a transaction of its own.
void ensureMemberSetTable(Database& db);

} // namespace vexa::db
