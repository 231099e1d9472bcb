/*
 * Runs stages II, III, IV, VI, VIII and X of the theme generation against the work tables grf, str
 * and pkz, writing the theme's tblname, columns, "ROWS" and pokaz records. Every stage body goes
 * through unit, which opens a db::BatchScope and commits only when the body returns Done. A
 * StageEnd thrown inside (a stop seen by eachItem, a refused prompt) or a db::DbError rolls
 * everything back and is reported through the log and the prompter. The stages build on one
 * another: III reads the a1tmp keys II writes, IV and VI walk the rows III inserted for the
 * structure year god_, and X copies the conditions VIII renumbered.
 */
#include "structure/GenerationStages.h"

#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/StructureYear.h"

#include <QMap>
#include <QSet>
#include <map>
#include <set>

namespace vexa::structure {

namespace {

// Appended to the current log line when a stage ends through a stop, so the interrupted step reads
// as such.
const QString Stopped = QStringLiteral(" Прервано.");

// The Medstat key of a theme table: form code (3) + table code (6).
QString tableKey(const QString& formkod, const QString& tblkod)
{
    // Both parts are trimmed and the form code is cut to three characters, so formkod "123 " and
    // tblkod "456789" give "123456789", the same nine-character shape that splitKeys stores in
    // a1tmp.
    return formkod.trimmed().left(3) + tblkod.trimmed();
}

// Blank text or text that is not a whole integer gives no value, so callers can tell a missing
// number from 0.
std::optional<int> toNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || text.trimmed().isEmpty())
        return std::nullopt;
    return n;
}

QString threeDigits(int n)
{
    // Zero-pads to at least three digits, e.g. 7 gives "007", the shape of row codes in "ROWS".a;
    // values above 999 keep all their digits.
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

ThemeGenerator::ThemeGenerator(db::Database& db, Prompter& prompter, Progress& progress, GenerationLog& log,
                               int year)
    : db_(db), prompter_(prompter), progress_(progress), log_(log),
      god_(db::structureYear(FirstGeneratedTable, year).value_or(year))
{
}

template <class Items, class Work> void ThemeGenerator::eachItem(const Items& items, Work work)
{
    // The gauge is reset to the item count before the loop, so each stage's bar runs from 0 over
    // its own list.
    progress_.setMaximum(int(items.size()));
    progress_.setPosition(0);
    for (const auto& item : items) {
        // The stop check comes before each item, so an item already started is not cut short; the
        // thrown StageEnd reaches unit, which rolls back the whole stage.
        if (progress_.isStopRequested())
            throw StageEnd{StageResult::Stopped, {}};
        work(item);
        progress_.step();
    }
}

template <class Work> StageResult ThemeGenerator::unit(Work work)
{
    db::BatchScope scope(db_);
    try {
        const StageResult r = work();
        // Any result other than Done also rolls back, so a stage that returns Failed leaves the
        // database as it was.
        if (r == StageResult::Done)
            scope.commit();
        else
            scope.rollback();
        return r;
    } catch (const StageEnd& end) {
        scope.rollback();
        if (end.result == StageResult::Stopped)
            log_.append(Stopped);
        // A StageEnd with text is both logged on its own line and shown as a warning; a plain stop
        // or refusal carries no text and shows nothing.
        if (!end.text.isEmpty()) {
            log_.note(end.text);
            prompter_.warning(end.text);
        }
        return end.result;
    } catch (const db::DbError& e) {
        // A database error ends the stage as Failed: the log line gets an error mark, the message
        // gets its own line, and the prompter shows it with the note that changes were undone.
        scope.rollback();
        const QString text = QStringLiteral("Этап не выполнен, изменения отменены:\n") + e.message();
        log_.append(QStringLiteral(" ОШИБКА."));
        log_.note(e.message());
        prompter_.error(text);
        return StageResult::Failed;
    }
}

std::vector<ThemeTable> ThemeGenerator::themeTables(bool multiRowOnly) const
{
    return structure::themeTables(db_, god_, multiRowOnly);
}

std::vector<ThemeTable> themeTables(db::Database& db, int god_, bool multiRowOnly)
{
    // The row count subquery counts only "ROWS" of the given year; ntbl is cast to integer to be
    // compared with "ROWS".tbl and to order the tables by number.
    db::Query q(db, QStringLiteral("select cast(t.ntbl as integer), t.b, "
                                    "(select count(*) from \"ROWS\" r where r.tbl = cast(t.ntbl as integer) "
                                    "and r.god = ?) from tblname t where t.tblname = ? "
                                    "order by 1"));
    q.execute({god_, ThemeCode});
    std::vector<ThemeTable> out;
    while (q.next()) {
        ThemeTable t{int(q.value(0).toInt()), q.value(1).toString().trimmed(), int(q.value(2).toInt())};
        // With multiRowOnly, tables with zero or one row in that year are left out.
        if (!multiRowOnly || t.rows > 1)
            out.push_back(t);
    }
    return out;
}

// II: A1TMP is the table part of the key. A key too short to hold a table
// and its column (row) number is refused: its A1TMP stays empty, so the
// later stages pass it by.
StageResult ThemeGenerator::splitKeys()
{
    return unit([&] {
        struct Work {
            const char* table;
            int length;
        };
        // A grf key needs at least 11 characters (nine of key plus the two-digit column number
        // generate reads at positions 9-10) and a str key 12 (nine plus the three-digit row code);
        // shorter keys get a null a1tmp.
        for (Work w : {Work{"grf", 11}, Work{"str", 12}}) {
            const QString table = QLatin1String(w.table);
            log_.begin(QStringLiteral("%1: a1 -> a1tmp...").arg(table));
            db_.execute(QStringLiteral("update %1 set a1tmp = iif(char_length(trim(a1)) >= ?, "
                                       "substring(trim(a1) from 1 for 9), null)")
                            .arg(table),
                        {w.length});
            log_.ok();
            // Lists every row left with a null a1tmp, so the user sees which descriptions the
            // later stages will skip.
            db::Query bad(db_, QStringLiteral("select a1 from %1 where a1tmp is null").arg(table));
            bad.execute();
            while (bad.next())
                log_.note(QStringLiteral("   Короткий ключ в %1 пропущен: \"%2\"")
                              .arg(table, bad.value(0).toString().trimmed()));
        }
        return StageResult::Done;
    });
}

// III.
StageResult ThemeGenerator::generate()
{
    return unit([&]() -> StageResult {
        // Tables described on one side only.
        struct Side {
            const char* table;
            const char* other;
        };
        // First pass over both sides: keys present in one work table but not the other are counted
        // and listed; with none, no prompt is shown, otherwise the user may stop the stage or go
        // on with or without deleting them.
        for (Side s : {Side{"grf", "str"}, Side{"str", "grf"}}) {
            const QString t = QLatin1String(s.table), o = QLatin1String(s.other);
            log_.begin(QStringLiteral("Поиск \"лишних\" записей в %1").arg(t));
            log_.append(QStringLiteral(" (всего %1)...")
                            .arg(db_.scalarInt(QStringLiteral("select count(distinct a1tmp) from %1").arg(t))));
            // One condition serves both the listing and the delete, so exactly the listed rows are
            // removed.
            const QString orphan = QStringLiteral("%1.a1tmp is not null and not exists "
                                                  "(select 1 from %2 where %2.a1tmp = %1.a1tmp)")
                                       .arg(t, o);
            db::Query q(db_, QStringLiteral("select distinct a1tmp from %1 where %2").arg(t, orphan));
            q.execute();
            QStringList keys;
            while (q.next())
                keys << q.value(0).toString().trimmed();
            log_.append(QStringLiteral(" Найдено %1.").arg(keys.size()));
            for (const QString& k : keys)
                log_.note(QStringLiteral("   ") + k);
            if (keys.isEmpty())
                continue;
            if (!prompter_.confirm(QStringLiteral("Продолжать?")))
                throw StageEnd{StageResult::Stopped, {}};
            if (prompter_.confirm(QStringLiteral("Удалить лишние?"))) {
                log_.begin(QStringLiteral("Удаление \"лишних\" записей в %1...").arg(t));
                db_.execute(QStringLiteral("delete from %1 where %2").arg(t, orphan));
                log_.ok();
            }
        }

        // The described tables: column count, row count, key.
        struct Described {
            QString key;
            int columns = 0, rows = 0;
            int ntbl = 0;
            bool existing = false;
        };
        std::vector<Described> described;
        {
            // One row per grf key: its column count (grf rows with that key) and its row count
            // (str rows with that key); a grf key kept without str rows gets 0 rows.
            db::Query q(db_, QStringLiteral(
                                 "select cast(count(*) as integer), (select cast(count(*) as integer) from str "
                                 "where grf.a1tmp = str.a1tmp), a1tmp from grf where a1tmp is not null "
                                 "group by a1tmp order by a1tmp"));
            q.execute();
            while (q.next())
                described.push_back({q.value(2).toString().trimmed(), int(q.value(0).toInt()),
                                     int(q.value(1).toInt())});
        }

        if (described.empty())
            throw StageEnd{StageResult::Failed,
                           QStringLiteral("Нет описаний таблиц в grf: выполните I и II этапы.")};

        // Tables of the theme by their key.
        std::map<QString, int> byKey;
        {
            db::Query q(db_, QStringLiteral("select formkod, tblkod, ntbl from tblname where tblname = ?"));
            q.execute({ThemeCode});
            while (q.next()) {
                // Rows whose ntbl is not a number are skipped; for a repeated key the later row
                // wins.
                const auto n = toNumber(q.value(2).toString());
                if (n)
                    byKey[tableKey(q.value(0).toString(), q.value(1).toString())] = *n;
            }
        }
        // A second run for the same structure year replaces what the first made.
        const std::int64_t already = db_.scalarInt(
            QStringLiteral("select count(*) from columns c where c.god = ? and exists (select 1 from tblname t "
                           "where t.tblname = ? and cast(t.ntbl as integer) = c.tbl)"),
            {god_, ThemeCode});
        // Columns of this year already tied to theme tables mean an earlier run; declining the
        // replacement stops the stage before anything is changed.
        if (already > 0
            && !prompter_.confirm(QStringLiteral("Таблицы ГСО уже сформированы для %1 года (граф: %2). Заменить?")
                                      .arg(god_)
                                      .arg(already)))
            throw StageEnd{StageResult::Stopped, {}};

        // Numbers in use by any table, column or row set.
        std::set<int> used;
        {
            // Every number taken by any tblname row, plus numbers from 400 up that columns or
            // "ROWS" of any year use, so a new table never takes a number that still owns records.
            db::Query q(db_, QStringLiteral("select ntbl from tblname"));
            q.execute();
            while (q.next())
                if (const auto n = toNumber(q.value(0).toString()))
                    used.insert(*n);
            db::Query c(db_, QStringLiteral("select distinct tbl from columns where tbl >= ? union "
                                            "select distinct tbl from \"ROWS\" where tbl >= ?"));
            c.execute({FirstGeneratedTable, FirstGeneratedTable});
            while (c.next())
                used.insert(int(c.value(0).toInt()));
        }
        int candidate = FirstGeneratedTable;
        QSet<QString> describedKeys;
        for (Described& d : described) {
            describedKeys.insert(d.key);
            // A key already in the theme keeps its table number and is marked existing, so its
            // title survives and its old records are cleared below.
            if (auto it = byKey.find(d.key); it != byKey.end()) {
                d.ntbl = it->second;
                d.existing = true;
                continue;
            }
            // New keys, in key order, get the lowest free number from FirstGeneratedTable up;
            // candidate only grows and each number taken joins used, e.g. with 400 and 402 used
            // the first two new keys get 401 and 403.
            while (used.count(candidate))
                ++candidate;
            // Running past 999 fails the stage, undoing all numbering and any deletions made in
            // the first pass.
            if (candidate > 999)
                throw StageEnd{StageResult::Failed, QStringLiteral("Нет свободных номеров таблиц!")};
            d.ntbl = candidate;
            used.insert(candidate);
        }
        // Theme tables whose key is no longer described are only reported; none of their records
        // are touched.
        for (const auto& [key, ntbl] : byKey)
            if (!describedKeys.contains(key))
                log_.note(QStringLiteral("   Таблица %1 (%2) в описаниях отсутствует: оставлена без изменений.")
                              .arg(ntbl)
                              .arg(key));

        log_.begin(QStringLiteral("Очистка таблиц граф и строк..."));
        // Only existing tables have this year's columns and rows deleted before rebuilding; new
        // numbers were chosen free of any records.
        for (const Described& d : described)
            if (d.existing) {
                db_.execute(QStringLiteral("delete from columns where tbl = ? and god = ?"), {d.ntbl, god_});
                db_.execute(QStringLiteral("delete from \"ROWS\" where tbl = ? and god = ?"), {d.ntbl, god_});
            }
        log_.ok();

        log_.begin(QStringLiteral("Пополнение списка тем..."));
        // The theme record is inserted or updated by code a, so repeated runs keep a single
        // record.
        db_.execute(QStringLiteral("update or insert into grpname (a, b, period) values (?, ?, ?) matching (a)"),
                    {ThemeCode, ThemeTitle, ThemePeriod});
        log_.ok();

        log_.begin(QStringLiteral("Пополнение списка таблиц..."));
        int added = 0;
        eachItem(described, [&](const Described& d) {
            // More than 30 columns needs confirmation; refusing stops and undoes the stage.
            if (d.columns > 30
                && !prompter_.confirm(QStringLiteral("Более 30 граф (%1)! Продолжать?").arg(d.key)))
                throw StageEnd{StageResult::Stopped, {}};
            // Alignment marks: "5" when there are more than 5 columns (more than 3 for the _800
            // field), "+" otherwise, e.g. 4 columns give "+" and "5".
            const QString aligngr = d.columns > 5 ? QStringLiteral("5") : QStringLiteral("+");
            const QString aligngr800 = d.columns > 3 ? QStringLiteral("5") : QStringLiteral("+");
            if (d.existing) {
                // The title may have been edited by hand: it stays.
                db_.execute(QStringLiteral("update tblname set kolrow = ?, aligngr = ?, aligngr_800 = ? "
                                           "where ntbl = ?"),
                            {QString::number(d.rows), aligngr, aligngr800, QString::number(d.ntbl)});
            } else {
                // For key "123456789" the new row gets formkod "1230000", tblkod "456789" and a
                // title built from "123" and "6789" (characters 5-8 of the key); ntbl and kolrow
                // are written as text.
                db_.execute(QStringLiteral("insert into tblname (tblname, formkod, tblkod, ntbl, b, vidsvoda, kolrow, "
                                           "aligngr, aligngr_800) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {ThemeCode, d.key.left(3) + QStringLiteral("0000"), d.key.mid(3, 6),
                             QString::number(d.ntbl), d.key.left(3) + QStringLiteral(" форма, ") + d.key.mid(5, 4)
                                 + QStringLiteral(" таблица"),
                             QStringLiteral("свод:_сумма"), QString::number(d.rows), aligngr, aligngr800});
                ++added;
            }
        });
        log_.append(QStringLiteral(" всего добавлено таблиц: %1").arg(added));
        log_.ok();

        log_.begin(QStringLiteral("Пополнение таблицы граф..."));
        const QString insertColumn = QStringLiteral(
            "insert into columns (autoinc, tbl, god, eng, rus, nstr, spr, noemp, decimal_fm, formula) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, '0', ?)");
        // Each table gets the fixed period_, god and lpu_ columns first, the row_B and row_A
        // columns only when it has more than one row, then one value column per grf description;
        // every column takes a fresh id from nextId.
        eachItem(described, [&](const Described& d) {
            auto column = [&](const QString& eng, const QString& rus, const db::Value& nstr, const db::Value& spr,
                              const db::Value& noemp, const db::Value& formula) {
                db_.execute(insertColumn, {db_.nextId(), d.ntbl, god_, eng, rus, nstr, spr, noemp, formula});
            };
            const db::Value none, plus(QStringLiteral("+"));
            column(QStringLiteral("period_"), QStringLiteral("Период=60"), none, none, plus, QStringLiteral("49"));
            column(QStringLiteral("god"), QStringLiteral("Год=40"), none, none, none, none);
            column(QStringLiteral("lpu_"), QStringLiteral("Учреждение=150"), none, none, plus, none);
            if (d.rows > 1) {
                column(QStringLiteral("row_B"), QStringLiteral("Строки=200"), none, QStringLiteral("rows"), plus, none);
                column(QStringLiteral("row_A"), QStringLiteral("стр=25"), none, QStringLiteral("rows"), plus, none);
            }
            db::Query q(db_, QStringLiteral("select a1, a2 from grf where a1tmp = ? order by a1"));
            q.execute({d.key});
            while (q.next()) {
                const QString a1 = q.value(0).toString().trimmed();
                // Characters 9-10 of a1, after the nine-character key, are the column number, e.g.
                // a1 "12345678907" gives 7 and the column "N7".
                const auto n = toNumber(a1.mid(9, 2));
                // A column number outside 1..30 is logged and skipped; the rest of the table is
                // still generated.
                if (!n || *n < 1 || *n > 30) {
                    log_.note(QStringLiteral("   Графа \"%1\" пропущена: номер не от 1 до 30.").arg(a1));
                    continue;
                }
                // Value columns are named as the data columns they show (N1..N30).
                const QString caption = q.value(1).isNull() || q.value(1).toString().trimmed().isEmpty()
                                            ? QStringLiteral(" ")
                                            : q.value(1).toString().trimmed();
                column(QStringLiteral("N%1").arg(*n), caption + QStringLiteral("|%1=80").arg(*n),
                       QString::number(*n), none, none, none);
            }
        });
        log_.ok();

        log_.begin(QStringLiteral("Пополнение таблицы строк..."));
        eachItem(described, [&](const Described& d) {
            // The "ROWS".c code joins the form code, six zeros and characters 5-8 of the key, e.g.
            // "123456789" gives "1230000006789".
            const QString code = d.key.left(3) + QStringLiteral("000000") + d.key.mid(5, 4);
            db::Query q(db_, QStringLiteral("select a1, a2 from str where a1tmp = ? order by a1"));
            q.execute({d.key});
            while (q.next()) {
                const QString a1 = q.value(0).toString().trimmed();
                // The row code a is characters 9-11 of a1 (the three-digit row number), b the
                // description text.
                db_.execute(QStringLiteral("insert into \"ROWS\" (a, b, c, tbl, god) values (?, ?, ?, ?, ?)"),
                            {a1.mid(9, 3), q.value(1), code, d.ntbl, god_});
            }
        });
        log_.ok();
        return StageResult::Done;
    });
}

// IV: where the next row by number is not the following one, NEXT names it.
StageResult ThemeGenerator::fillNext()
{
    // Codes of each multi-row table are walked from last to first, keeping the number of the row
    // after; where a row's number plus one differs from it, next gets that number zero-padded,
    // e.g. codes 001, 002, 005 set next "005" on row 002 only; codes that are not numbers are
    // logged and skipped, so links pass over them.
    return unit([&]() -> StageResult {
        log_.begin(QStringLiteral("Автозаполнение Rows.Next..."));
        const auto tables = themeTables(true);
        eachItem(tables, [&](const ThemeTable& t) {
            db::Query q(db_, QStringLiteral("select a from \"ROWS\" where tbl = ? and god = ? order by a"));
            q.execute({t.ntbl, god_});
            QStringList codes;
            while (q.next())
                codes << q.value(0).toString().trimmed();
            std::optional<int> following;
            for (int i = int(codes.size()) - 1; i >= 0; --i) {
                const auto n = toNumber(codes[i]);
                if (!n) {
                    log_.note(QStringLiteral("   Таблица %1: код строки \"%2\" не число.").arg(t.ntbl).arg(codes[i]));
                    continue;
                }
                if (following && *n + 1 != *following)
                    db_.execute(QStringLiteral("update \"ROWS\" set next = ? where tbl = ? and god = ? and a = ?"),
                                {threeDigits(*following), t.ntbl, god_, codes[i]});
                following = n;
            }
        });
        log_.ok();
        return StageResult::Done;
    });
}

// VI: ITEM numbers the rows in reading order along the NEXT links.
StageResult ThemeGenerator::fillItems()
{
    // From the lowest code the chain follows next when set (numeric values re-padded to three
    // digits), otherwise code plus one, stopping at the last code or a non-numeric one; item is
    // cleared for the table first, then numbered 1, 2, ... along the chain.
    return unit([&]() -> StageResult {
        log_.begin(QStringLiteral("Автозаполнение Rows.Item..."));
        const auto tables = themeTables(true);
        eachItem(tables, [&](const ThemeTable& t) {
            struct Row {
                QString next, c;
            };
            // QMap orders codes as strings, which for zero-padded codes is numeric order, so
            // firstKey and lastKey are the lowest and highest rows.
            QMap<QString, Row> rows; // by code, in order
            db::Query q(db_, QStringLiteral("select a, next, c from \"ROWS\" where tbl = ? and god = ? order by a"));
            q.execute({t.ntbl, god_});
            while (q.next())
                rows.insert(q.value(0).toString().trimmed(),
                            {q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
            if (rows.isEmpty())
                return;
            db_.execute(QStringLiteral("update \"ROWS\" set item = null where tbl = ? and god = ?"), {t.ntbl, god_});
            const QString last = rows.lastKey();
            QSet<QString> seen;
            QString code = rows.firstKey();
            int item = 0;
            while (true) {
                // Reaching a code twice means the next links loop; the stage fails and all items
                // set so far are undone.
                if (seen.contains(code))
                    throw StageEnd{StageResult::Failed,
                                   QStringLiteral("Ссылки Rows.Next таблицы %1 замкнуты в цикл (строка %2)!")
                                       .arg(t.ntbl)
                                       .arg(code)};
                seen.insert(code);
                db_.execute(QStringLiteral("update \"ROWS\" set item = ? where tbl = ? and god = ? and a = ?"),
                            {++item, t.ntbl, god_, code});
                const Row& row = rows[code];
                QString wanted;
                if (!row.next.isEmpty()) {
                    const auto n = toNumber(row.next);
                    wanted = n ? threeDigits(*n) : row.next;
                } else {
                    if (code == last)
                        break;
                    const auto n = toNumber(code);
                    if (!n)
                        break;
                    wanted = threeDigits(*n + 1);
                }
                // A target row that does not exist ends the chain for this table if the user goes
                // on; refusing stops the stage.
                if (!rows.contains(wanted)) {
                    if (!prompter_.confirm(QStringLiteral("Не найдена следующая строка таблицы (%1, %2)! Продолжать?")
                                               .arg(row.c, wanted)))
                        throw StageEnd{StageResult::Stopped, {}};
                    break;
                }
                code = wanted;
            }
            // Rows the chain never reached keep a null item and are listed, e.g. rows 001, 002,
            // 003 with next "003" on 001 number 001 and 003 only and report 002.
            if (seen.size() < rows.size()) {
                QStringList missed;
                for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                    if (!seen.contains(it.key()))
                        missed << it.key();
                log_.note(QStringLiteral("   Таблица %1: строки вне порядка чтения: %2").arg(t.ntbl).arg(missed.join(
                    QStringLiteral(", "))));
            }
        });
        log_.ok();
        return StageResult::Done;
    });
}

// VIII: the conditions' form and numbers; when all pass, the numbers take
// the form of POKAZ ("000" + the form's two characters + the number).
StageResult ThemeGenerator::checkConditions()
{
    // Each pkz condition is checked four ways, each failure logged with a mark naming the check:
    // a2 must hold '*', must hold one of '=', '>', '<', ';', its comma count must be a multiple of
    // 3 or 4 (zero passes), and a1 must be eight characters with "000" at positions 2-4.
    return unit([&]() -> StageResult {
        log_.begin(QStringLiteral("Проверка УК..."));
        struct Condition {
            QString a1, a2;
        };
        std::vector<Condition> all;
        {
            db::Query q(db_, QStringLiteral("select a1, a2 from pkz order by a1"));
            q.execute();
            while (q.next())
                all.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
        }
        int faults = 0;
        auto fault = [&](const QString& mark, const Condition& c) {
            log_.note(mark + c.a1 + QStringLiteral(" ") + c.a2);
            ++faults;
        };
        for (const Condition& c : all) {
            if (!c.a2.contains(QLatin1Char('*')))
                fault(QStringLiteral("*    "), c);
            if (!c.a2.contains(QLatin1Char('=')) && !c.a2.contains(QLatin1Char('>')) && !c.a2.contains(QLatin1Char('<'))
                && !c.a2.contains(QLatin1Char(';')))
                fault(QStringLiteral("=><; "), c);
            const int words = int(c.a2.split(QLatin1Char(',')).size()) - 1;
            if (words % 3 != 0 && words % 4 != 0)
                fault(QStringLiteral("34   "), c);
            if (c.a1.size() != 8 || c.a1.mid(2, 3) != QStringLiteral("000"))
                fault(QStringLiteral("000  "), c);
        }
        // Any fault fails the stage before a1 is rewritten, so pkz keeps its numbers.
        if (faults > 0) {
            log_.note(QStringLiteral("   Ошибок: %1").arg(faults));
            return StageResult::Failed;
        }
        // a1 "12000345" becomes "000" + "12" + "345" = "00012345"; afterwards positions 2-4 no
        // longer read "000", so a repeat of this check on the same pkz reports faults.
        db_.execute(QStringLiteral("update pkz set a1 = '000' || substring(a1 from 1 for 2) || substring(a1 from 6 for 3)"));
        log_.ok();
        return StageResult::Done;
    });
}

// X: the ranges of the generated tables checked, then the conditions copied
// into POKAZ, replacing those of an earlier load.
StageResult ThemeGenerator::loadConditions()
{
    return unit([&]() -> StageResult {
        log_.begin(QStringLiteral("Загрузка УК..."));
        // forma is compared as text against "399", picking the generated tables' conditions.
        db::Query q(db_, QStringLiteral("select forma, usl1, usl2 from uslk where forma > '399' order by forma, usl1"));
        q.execute();
        int faults = 0;
        while (q.next()) {
            const QString u1 = q.value(1).toString().trimmed(), u2 = q.value(2).toString().trimmed();
            const auto n1 = toNumber(u1), n2 = toNumber(u2);
            // Both bounds must be whole numbers ('?' marks one that is not) and usl1 must not
            // exceed usl2 ('>' marks a reversed range); any fault fails the stage before pokaz is
            // touched.
            if (!n1 || !n2) {
                log_.note(QStringLiteral("?: %1 - %2").arg(u1, u2));
                ++faults;
            } else if (*n1 > *n2) {
                log_.note(QStringLiteral(">: %1 - %2").arg(u1, u2));
                ++faults;
            }
        }
        if (faults > 0) {
            log_.note(QStringLiteral("   Ошибок: %1").arg(faults));
            return StageResult::Failed;
        }
        // Deleting every pokaz row whose a1 is in pkz before inserting replaces an earlier load
        // instead of duplicating it.
        db_.execute(QStringLiteral("delete from pokaz where a1 in (select a1 from pkz)"));
        db_.execute(QStringLiteral("insert into pokaz (a1, a2) select a1, a2 from pkz"));
        log_.ok();
        return StageResult::Done;
    });
}

QString romanStage(int stage)
{
    static const char* names[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
    // Numbers outside 1..10 give an empty string.
    return stage >= 1 && stage <= 10 ? QLatin1String(names[stage - 1]) : QString();
}

// Accepts one numeral or a range "from-to", case-insensitive with spaces around each side ignored,
// e.g. "ii - iv" gives 2, 3, 4; more than one dash, an unknown numeral or a reversed range gives
// an empty list.
std::vector<int> parseStages(const QString& text)
{
    auto one = [](const QString& s) {
        for (int i = 1; i <= 10; ++i)
            if (romanStage(i).compare(s.trimmed(), Qt::CaseInsensitive) == 0)
                return i;
        return 0;
    };
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() > 2)
        return {};
    const int from = one(parts[0]), to = parts.size() == 2 ? one(parts[1]) : from;
    if (!from || !to || from > to)
        return {};
    std::vector<int> out;
    for (int i = from; i <= to; ++i)
        out.push_back(i);
    return out;
}

} // namespace vexa::structure
