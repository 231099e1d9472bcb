/*
 * Works over the TBLNAME, COLUMNS, ROWS, MOVE, TBL and SVOD tables. Adding reads the source's
 * TBLNAME record and refuses a section whose form code and table code already exist. Then, in one
 * batch scope, it inserts a TBLNAME record under a fresh number, copies the source's columns and
 * rows of the selected structure year, and writes MOVE links both ways. Removing asks first, then
 * in one scope deletes the section's record, data, layout and links, editing MOVE lists that
 * mention it. Both commit only as their last step and report the outcome through the prompter.
 */
#include "structure/Sections.h"

#include "common/BusyCursor.h"
#include "common/Prompter.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/StructureYear.h"
#include "structure/StructureErrors.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace vexa::structure {

namespace {

// The TBLNAME record of a table.
struct SourceTable {
    int ntbl = 0;
    db::Value theme, tblKod, kind, kolRow, alignGr, alignGr800;
    QString formKod, title;
};

// Trims the form code and title but keeps the other fields as raw values, so they go into the
// section's record unchanged; gives none when the number has no TBLNAME record.
std::optional<SourceTable> readTable(db::Database& db, int ntbl)
{
    db::Query q(db, QStringLiteral("select tblname, formkod, tblkod, b, vidsvoda, kolrow, aligngr, aligngr_800 "
                                   "from tblname where ntbl = ?"));
    // NTBL is stored as a zero-padded string, so the key goes through tableKey.
    q.execute({tableKey(ntbl)});
    if (!q.next())
        return std::nullopt;
    SourceTable t;
    t.ntbl = ntbl;
    t.theme = q.value(0);
    t.formKod = q.value(1).toString().trimmed();
    t.tblKod = q.value(2);
    t.title = q.value(3).toString().trimmed();
    t.kind = q.value(4);
    t.kolRow = q.value(5);
    t.alignGr = q.value(6);
    t.alignGr800 = q.value(7);
    return t;
}

db::Value yearValue(std::optional<int> year)
{
    return year ? db::Value(*year) : db::Value();
}

// An error that means another workstation took the same key.
bool isKeyClash(const db::DbError& e)
{
    const auto& codes = e.codes();
    // A clash is an error whose own code or any of its listed codes is the unique-key violation; a
    // lock conflict counts too.
    auto has = [&](long code) { return e.code() == code || std::find(codes.begin(), codes.end(), code) != codes.end(); };
    return has(db::gds::UniqueViolation) || e.kind() == db::ErrorKind::LockConflict;
}

// Inserts the section's TBLNAME record under the next free number. Two
// workstations adding at once may both see the same greatest number: the
// primary key of TBLNAME refuses the second, which then takes the next one.
int insertTableRecord(db::Database& db, const SourceTable& source, const QString& formKod, const QString& title)
{
    constexpr int Attempts = 20;
    // Starts one past the greatest number in use; the cast makes the maximum numeric although the
    // keys are stored as padded strings.
    int candidate = int(db.scalarInt(QStringLiteral("select max(cast(ntbl as integer)) from tblname"))) + 1;
    // Example: with 45 as the greatest number, 46 is tried; if another workstation just took 46,
    // the new maximum is 46, the candidate stays 46 and the loop step moves it to 47.
    for (int attempt = 0; attempt < Attempts; ++attempt, ++candidate) {
        // Table numbers have three digits, matching tableKey's padding, so past 999 there is no
        // key left to try.
        if (candidate > 999)
            throw std::runtime_error(text::NoFreeNumber.toStdString());
        try {
            db.execute(QStringLiteral("insert into tblname (tblname, formkod, tblkod, ntbl, b, vidsvoda, kolrow, "
                                      "aligngr, aligngr_800) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {source.theme, formKod, source.tblKod, tableKey(candidate), title, source.kind, source.kolRow,
                        source.alignGr, source.alignGr800});
            return candidate;
        } catch (const db::DbError& e) {
            // Any other error, or a clash on the last of the 20 attempts, goes to the caller,
            // which abandons the whole add.
            if (!isKeyClash(e) || attempt + 1 == Attempts)
                throw;
            // The failed statement left nothing behind; look again.
            candidate = std::max(candidate,
                                 int(db.scalarInt(QStringLiteral("select max(cast(ntbl as integer)) from tblname"))));
        }
    }
    // Not reached: every pass returns or throws, and the last attempt rethrows a clash.
    throw std::logic_error("unreachable");
}

// Reads all the source's columns (only those of sourceYear when it is given) before inserting, so
// the select is closed before new COLUMNS records are written. Each copy gets a fresh AUTOINC that
// also serves as NEXT, plus the target year when given, else the source record's own GOD.
void copyColumns(db::Database& db, int source, int target, std::optional<int> sourceYear, std::optional<int> targetYear)
{
    struct Column {
        db::Value eng, rus, nstr, spr, rdonly, noemp, decimals, formula, countAs, god;
    };
    std::vector<Column> columns;
    {
        db::Query q(db, QStringLiteral("select eng, rus, nstr, spr, rdonly, noemp, decimal_fm, formula, countas, god "
                                       "from columns where tbl = ?")
                            + (sourceYear ? QStringLiteral(" and god = ?") : QString())
                            + QStringLiteral(" order by next, autoinc"));
        db::Params p{source};
        if (sourceYear)
            p.emplace_back(*sourceYear);
        q.execute(p);
        while (q.next())
            columns.push_back({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6),
                               q.value(7), q.value(8), q.value(9)});
    }
    for (const Column& c : columns) {
        // Keys drawn one after another keep the source's order in NEXT.
        const int key = db.nextId();
        db.execute(QStringLiteral("insert into columns (autoinc, tbl, eng, rus, nstr, spr, rdonly, noemp, decimal_fm, "
                                  "formula, countas, god, next) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {key, target, c.eng, c.rus, c.nstr, c.spr, c.rdonly, c.noemp, c.decimals, c.formula, c.countAs,
                    targetYear ? db::Value(*targetYear) : c.god, key});
    }
}

void copyRows(db::Database& db, int source, int target, std::optional<int> sourceYear, std::optional<int> targetYear,
              const QString& rowCode)
{
    // Rows of the source, only those of sourceYear when it is given; each copy gets rowCode in C,
    // the new number in TBL, and the target year or else the source's own GOD.
    db::Query q(db, QStringLiteral("select item, a, b, next, a1, a2, a3, a4, a5, god from \"ROWS\" where tbl = ?")
                        + (sourceYear ? QStringLiteral(" and god = ?") : QString()));
    db::Params p{source};
    if (sourceYear)
        p.emplace_back(*sourceYear);
    q.execute(p);
    db::Query insert(db, QStringLiteral("insert into \"ROWS\" (item, a, b, c, next, a1, a2, a3, a4, a5, god, tbl) "
                                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    while (q.next()) {
        // An ITEM of zero is stored as null, the same as a missing one.
        const db::Value item = q.value(0).isNull() || q.value(0).toInt() == 0 ? db::Value() : q.value(0);
        insert.execute({item, q.value(1), q.value(2), rowCode, q.value(3), q.value(4), q.value(5), q.value(6),
                        q.value(7), q.value(8), targetYear ? db::Value(*targetYear) : q.value(9), target});
    }
}

void link(db::Database& db, int from, int to)
{
    // One MOVE record per direction: A holds the padded number of one table, B that of the other;
    // B can also hold a ';' separated list, which unlink edits.
    db.execute(QStringLiteral("insert into move (autoinc, a, b) values (?, ?, ?)"),
               {db.nextId(), tableKey(from), tableKey(to)});
}

// MOVE records of other tables lose the number from their lists; a record
// left with no table goes.
void unlink(db::Database& db, int table)
{
    const QString key = tableKey(table);
    // Records that start from the table go whole.
    db.execute(QStringLiteral("delete from move where a = ?"), {key});
    struct Link {
        int id;
        QString b;
    };
    std::vector<Link> links;
    {
        // CONTAINING matches substrings, so for table 45 this also finds lists that mention only
        // 145 or 450; the split below compares whole numbers and skips such records.
        db::Query q(db, QStringLiteral("select autoinc, b from move where b containing ?"));
        q.execute({QString::number(table)});
        while (q.next())
            links.push_back({int(q.value(0).toInt()), q.value(1).toString()});
    }
    for (const Link& l : links) {
        QStringList kept;
        bool found = false;
        for (const QString& item : l.b.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            bool ok = false;
            // Items are parsed as integers, so a padded "045" matches 45. Example: for table 45,
            // "12;045;145" becomes "12;145", and a list holding only "045" is deleted.
            if (item.trimmed().toInt(&ok) == table && ok)
                found = true;
            else
                kept << item.trimmed();
        }
        if (!found)
            continue;
        if (kept.isEmpty())
            db.execute(QStringLiteral("delete from move where autoinc = ?"), {l.id});
        else
            db.execute(QStringLiteral("update move set b = ? where autoinc = ?"), {kept.join(QLatin1Char(';')), l.id});
    }
}

} // namespace

QString sectionFormKod(const QString& formKod, int section)
{
    // Example: form code "12300" with section 7 gives "1230700".
    return formKod.left(3) + QStringLiteral("%1").arg(section, 2, 10, QLatin1Char('0')) + QStringLiteral("00");
}

QString sectionRowCode(const QString& formKod, const QString& tblKod, int section)
{
    // Example: form code "12300", table code "1", section 7: "123", then "07", then "123001" from
    // the 6th character ("1"), giving "123071".
    return formKod.left(3) + QStringLiteral("%1").arg(section, 2, 10, QLatin1Char('0')) + (formKod + tblKod).mid(5);
}

bool isSection(const QString& formKod)
{
    // Example: "1230700" is a section because places 4 and 5 are "07"; "12300" is not.
    return formKod.mid(3, 2) != QLatin1String("00");
}

QString tableKey(int ntbl)
{
    return QStringLiteral("%1").arg(ntbl, 3, 10, QLatin1Char('0'));
}

// Looks for another TBLNAME record with the section's form code and the source's table code,
// leaving out the source itself. An out-of-range section, an unknown table or a number that does
// not parse gives none.
std::optional<int> findSection(db::Database& db, int table, int section)
{
    const std::optional<SourceTable> source = readTable(db, table);
    if (!source || section < 1 || section > MaxSection)
        return std::nullopt;
    db::Query q(db, QStringLiteral("select ntbl from tblname where formkod = ? and tblkod = ? and ntbl <> ?"));
    q.execute({sectionFormKod(source->formKod, section), source->tblKod, tableKey(table)});
    if (!q.next())
        return std::nullopt;
    bool ok = false;
    const int n = q.value(0).toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

SectionEditor::SectionEditor(db::Database& db, Prompter& prompter) : db_(db), prompter_(prompter) {}

std::optional<int> SectionEditor::add(int table, int section, int year)
{
    // Checks come before any write: range, then the source, then duplicates; each refusal is shown
    // and returns none.
    if (section < 1 || section > MaxSection) {
        prompter_.message(caption::Error, text::BadSection, MessageIcon::Warning);
        return std::nullopt;
    }
    const std::optional<SourceTable> source = readTable(db_, table);
    if (!source) {
        prompter_.message(caption::Error, text::UnknownTable.arg(table), MessageIcon::Warning);
        return std::nullopt;
    }
    const QString formKod = sectionFormKod(source->formKod, section);
    const QString tblKod = source->tblKod.toString().trimmed();
    // A section counts as existing when any table already has its form code together with the
    // source's table code, whatever that table's number.
    if (db_.scalarInt(QStringLiteral("select count(*) from tblname where formkod = ? and tblkod = ?"),
                      {formKod, source->tblKod})
        > 0) {
        prompter_.message(caption::Message, text::SectionExists, MessageIcon::Warning);
        return std::nullopt;
    }

    int added = 0;
    try {
        BusyCursor busy;
        // All the writes below run in this scope, which is committed only after the links; an
        // exception skips the commit and is reported instead.
        db::BatchScope scope(db_);
        const QString title = source->title + QStringLiteral(", разрез ") + QString::number(section);
        added = insertTableRecord(db_, *source, formKod, title);
        // The source and the new number go through db::structureYear separately, so rows and
        // columns are read under one year and written under the other.
        const std::optional<int> sourceYear = db::structureYear(table, year);
        const std::optional<int> targetYear = db::structureYear(added, year);
        copyColumns(db_, table, added, sourceYear, targetYear);
        copyRows(db_, table, added, sourceYear, targetYear, sectionRowCode(source->formKod, tblKod, section));
        link(db_, table, added);
        link(db_, added, table);
        scope.commit();
    } catch (...) {
        reportFailure(prompter_, text::SectionAddFailed, std::current_exception());
        return std::nullopt;
    }
    prompter_.message(caption::Message, text::SectionAdded, MessageIcon::Information);
    return added;
}

bool SectionEditor::remove(int table)
{
    const std::optional<SourceTable> section = readTable(db_, table);
    if (!section) {
        prompter_.message(caption::Error, text::UnknownTable.arg(table), MessageIcon::Warning);
        return false;
    }
    // Only a table whose form code carries a section number can be removed here, so a source table
    // is refused.
    if (!isSection(section->formKod)) {
        prompter_.message(caption::Message, text::NoSections, MessageIcon::Warning);
        return false;
    }
    // Any answer other than Ok returns false before anything is written.
    if (prompter_.question(caption::Deletion, text::RemoveQuestion.arg(section->title) + text::RemoveAsk,
                           Buttons::OkCancel, Answer::Cancel, MessageIcon::Question)
        != Answer::Ok)
        return false;

    try {
        BusyCursor busy;
        db::BatchScope scope(db_);
        // TBLNAME and MOVE hold the padded key, while SVOD, TBL, COLUMNS and ROWS are matched by
        // the plain number.
        db_.execute(QStringLiteral("delete from tblname where ntbl = ?"), {tableKey(table)});
        db_.execute(QStringLiteral("delete from svod where ntbl = ?"), {table});
        db_.execute(QStringLiteral("delete from tbl where ntbl = ?"), {table});
        // The table is gone: its rows and columns of every structure year
        // go with it, so that a later table of the same number starts clean.
        db_.execute(QStringLiteral("delete from columns where tbl = ?"), {table});
        db_.execute(QStringLiteral("delete from \"ROWS\" where tbl = ?"), {table});
        // MOVE is edited last in the same scope, so a failure there also leaves the deletes
        // uncommitted.
        unlink(db_, table);
        scope.commit();
    } catch (...) {
        reportFailure(prompter_, text::SectionRemoveFailed, std::current_exception());
        return false;
    }
    prompter_.message(caption::Message, text::SectionRemoved, MessageIcon::Information);
    return true;
}

} // namespace vexa::structure
