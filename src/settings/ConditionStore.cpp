/*
 * Reads and writes condition ranges and condition texts for one ConditionKind: USLK and POKAZ for
 * control, USLC and POKAZC otherwise. Condition numbers are kept as eight-digit, zero-padded text,
 * so comparing them as text in queries matches number order. Every write first calls
 * requireAdministrator and ends with commitNow. save also compiles the text in a batch that is
 * always rolled back, and refuses it if the compiler reports an error.
 */
#include "settings/ConditionStore.h"

#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Statement.h"

namespace vexa::settings {

ConditionError::ConditionError(const QString& text)
    : std::runtime_error(text.toStdString())
{
}

// Trimmed text of 1 to 8 ASCII digits only. Example: "  42 " gives 42, while "4 2", "-1" and "+1"
// give nullopt; the largest value, 99999999, fits qint64 easily.
std::optional<qint64> parseConditionNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 8)
        return std::nullopt;
    qint64 n = 0;
    for (QChar ch : t) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
        n = n * 10 + (ch.unicode() - '0');
    }
    return n;
}

// Example: 42 gives "00000042"; parseConditionNumber never yields more than eight digits, so the
// width stays exact.
QString conditionNumber(qint64 n)
{
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

// Both bounds must parse; their order is not checked here.
std::optional<std::pair<qint64, qint64>> rangeBounds(const ConditionRange& range)
{
    const auto a = parseConditionNumber(range.first);
    const auto b = parseConditionNumber(range.last);
    if (!a || !b)
        return std::nullopt;
    return std::make_pair(*a, *b);
}

ConditionStore::ConditionStore(db::Database& db, ConditionKind kind, bool administrator)
    : db_(db), kind_(kind), administrator_(administrator)
{
}

QString ConditionStore::rangeTable() const
{
    return kind_ == ConditionKind::Control ? QStringLiteral("USLK") : QStringLiteral("USLC");
}

QString ConditionStore::textTable() const
{
    return kind_ == ConditionKind::Control ? QStringLiteral("POKAZ") : QStringLiteral("POKAZC");
}

// Called first in every write, so a non-administrator is refused before any statement runs.
void ConditionStore::requireAdministrator() const
{
    if (!administrator_)
        throw ConditionError(AdministratorOnlyText);
}

// Example: "42" becomes "00000042"; unparsable text throws BadNumberText.
QString ConditionStore::normalized(const QString& number) const
{
    const auto n = parseConditionNumber(number);
    if (!n)
        throw ConditionError(BadNumberText);
    return conditionNumber(*n);
}

std::vector<ConditionRange> ConditionStore::ranges(int ntbl)
{
    std::vector<ConditionRange> list;
    db::Statement st(QStringLiteral("select autoinc, forma, usl1, usl2 from "));
    st.table(rangeTable());
    st << QStringLiteral(" where forma = ");
    // FORMA holds the table number padded to at least three digits: 5 becomes "005", while 1234
    // stays "1234".
    st.bind(QStringLiteral("%1").arg(ntbl, 3, 10, QLatin1Char('0')));
    st << QStringLiteral(" order by autoinc");
    db::Query q(db_, st.text());
    q.execute(st.params());
    while (q.next())
        list.push_back({int(q.value(0).toInt()), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                        q.value(3).toString().trimmed()});
    return list;
}

ConditionRange ConditionStore::addRange(int ntbl, const QString& first, const QString& last)
{
    requireAdministrator();
    // Both bounds are normalized before an id is taken, so a bad bound throws before anything is
    // written; first greater than last is accepted here, and conditions() then returns nothing for
    // that range.
    ConditionRange r{0, QStringLiteral("%1").arg(ntbl, 3, 10, QLatin1Char('0')), normalized(first), normalized(last)};
    r.id = db_.nextId();
    db::Statement st(QStringLiteral("insert into "));
    st.table(rangeTable());
    st << QStringLiteral(" (autoinc, forma, usl1, usl2) values (");
    st.bind(r.id) << QStringLiteral(", ");
    st.bind(r.forma) << QStringLiteral(", ");
    st.bind(r.first) << QStringLiteral(", ");
    st.bind(r.last) << QStringLiteral(")");
    db_.execute(st.text(), st.params());
    db_.commitNow();
    return r;
}

ConditionRange ConditionStore::updateRange(int id, const QString& first, const QString& last)
{
    requireAdministrator();
    const QString a = normalized(first);
    const QString b = normalized(last);
    db::Statement update(QStringLiteral("update "));
    update.table(rangeTable());
    update << QStringLiteral(" set usl1 = ");
    update.bind(a) << QStringLiteral(", usl2 = ");
    update.bind(b) << QStringLiteral(" where autoinc = ");
    update.bind(id);
    db_.execute(update.text(), update.params());
    db_.commitNow();
    // FORMA is read back after the commit; it is empty when no row has that id.
    db::Statement select(QStringLiteral("select forma from "));
    select.table(rangeTable());
    select << QStringLiteral(" where autoinc = ");
    select.bind(id);
    db::Query q(db_, select.text());
    q.execute(select.params());
    const QString forma = q.next() ? q.value(0).toString().trimmed() : QString();
    return {id, forma, a, b};
}

void ConditionStore::deleteRange(int id)
{
    requireAdministrator();
    db::Statement st(QStringLiteral("delete from "));
    st.table(rangeTable());
    st << QStringLiteral(" where autoinc = ");
    st.bind(id);
    db_.execute(st.text(), st.params());
    db_.commitNow();
}

std::vector<Condition> ConditionStore::conditions(const ConditionRange& range)
{
    std::vector<Condition> list;
    const auto bounds = rangeBounds(range);
    // Unparsable or reversed bounds give an empty list without a query.
    if (!bounds || bounds->second < bounds->first)
        return list;
    // Stored numbers are eight digits: between the padded bounds, text order
    // is number order.
    const bool control = kind_ == ConditionKind::Control;
    db::Statement st(QStringLiteral("select a1, a2"));
    st << (control ? QStringLiteral(", mg from ") : QStringLiteral(" from "));
    st.table(textTable());
    st << QStringLiteral(" where a1 between ");
    st.bind(conditionNumber(bounds->first)) << QStringLiteral(" and ");
    // The pattern keeps out A1 values that sort between the bounds without being eight digits.
    // Example: "0000001" lies between "00000000" and "00000099" as text, but is excluded.
    st.bind(conditionNumber(bounds->second)) << QStringLiteral(" and a1 similar to '[0-9]{8}' order by a1");
    db::Query q(db_, st.text());
    q.execute(st.params());
    while (q.next())
        list.push_back({q.value(0).toString(), q.value(1).toString(),
                        control ? q.value(2).toString().trimmed() : QString()});
    return list;
}

std::optional<Condition> ConditionStore::condition(const QString& number)
{
    const bool control = kind_ == ConditionKind::Control;
    db::Statement st(QStringLiteral("select a1, a2"));
    st << (control ? QStringLiteral(", mg from ") : QStringLiteral(" from "));
    st.table(textTable());
    st << QStringLiteral(" where a1 = ");
    // Exact text match, so callers pass the normalized eight-digit number.
    st.bind(number);
    db::Query q(db_, st.text());
    q.execute(st.params());
    if (!q.next())
        return std::nullopt;
    return Condition{q.value(0).toString(), q.value(1).toString(), control ? q.value(2).toString().trimmed() : QString()};
}

std::optional<QString> ConditionStore::check(const QString& number, const QString& text, const QString& theme,
                                             int year)
{
    // K or C tells the compiler which kind of text it checks.
    const QString kind = kind_ == ConditionKind::Control ? QStringLiteral("K") : QStringLiteral("C");
    QString err;
    {
        // The compiler leaves its result in the transaction's work tables
        // (and may keep it in its cache): all of it is undone here.
        db::BatchScope scope(db_);
        // gen_id with increment 0 reads the generator's current value without advancing it; that
        // value goes to the compiler as its last argument.
        const std::int64_t stamp = db_.scalarInt(QStringLiteral("select gen_id(ctl_meta_stamp, 0) from rdb$database"));
        try {
            db_.execute(QStringLiteral("execute procedure ctl_compile(?, ?, ?, ?, ?, ?, ?)"),
                        {kind, number, text, theme.trimmed(), QString(), year, stamp});
            err = db_.scalarText(QStringLiteral("select first 1 err from ctl_cur"));
        } catch (const db::DbError& e) {
            // An error raised by the compiler counts as the text's error, with the procedure's own
            // text preferred.
            err = e.procedureText().isEmpty() ? e.message() : e.procedureText();
        }
        // Rolled back whether or not the compile succeeded, so checking leaves no trace in the
        // database.
        scope.rollback();
    }
    if (err.trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral("Ошибка в условии ") + number + QStringLiteral(": ") + err.trimmed();
}

Condition ConditionStore::save(const QString& previousNumber, const Condition& condition, const QString& theme,
                               int year)
{
    requireAdministrator();
    // The number is normalized, and the text and МГ are trimmed; a text that is empty after
    // trimming is refused.
    Condition c{normalized(condition.number), condition.text.trimmed(), condition.mg.trimmed()};
    if (c.text.isEmpty())
        throw ConditionError(EmptyTextText);
    const QString previous = previousNumber.trimmed();
    // The lookup runs only when the number changes or the condition is new. Example: previous
    // "00000042" and entered "42" normalize to the same number, so the check is skipped.
    if (c.number != previous && this->condition(c.number))
        throw ConditionError(NumberTakenText + c.number);
    // The check runs before any write, so a rejected text leaves the table untouched.
    if (auto wrong = check(c.number, c.text, theme, year))
        throw ConditionError(*wrong);
    const bool control = kind_ == ConditionKind::Control;
    // An empty МГ is stored as a null value rather than as an empty string.
    const db::Value mg = c.mg.isEmpty() ? db::Value() : db::Value(c.mg);
    if (previous.isEmpty()) {
        if (control)
            db_.execute(QStringLiteral("insert into pokaz (a1, a2, mg) values (?, ?, ?)"), {c.number, c.text, mg});
        else
            db_.execute(QStringLiteral("insert into pokazc (a1, a2) values (?, ?)"), {c.number, c.text});
    } else {
        // The update matches the previous number, so the same statement also renames the
        // condition.
        if (control)
            db_.execute(QStringLiteral("update pokaz set a1 = ?, a2 = ?, mg = ? where a1 = ?"),
                        {c.number, c.text, mg, previous});
        else
            db_.execute(QStringLiteral("update pokazc set a1 = ?, a2 = ? where a1 = ?"), {c.number, c.text, previous});
    }
    db_.commitNow();
    return c;
}

void ConditionStore::remove(const QString& number)
{
    requireAdministrator();
    // Deletes by exact A1 text, as stored.
    db::Statement st(QStringLiteral("delete from "));
    st.table(textTable());
    st << QStringLiteral(" where a1 = ");
    st.bind(number);
    db_.execute(st.text(), st.params());
    db_.commitNow();
}

} // namespace vexa::settings
