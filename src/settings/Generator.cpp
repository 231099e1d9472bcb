/*
 * Reads, validates and sets the key generator GEN_COLUMNS_ID, and works out the "Max + 1" value,
 * for the settings window. The window parses the typed text with parseGeneratorValue before it
 * calls setGenerator, and setGenerator repeats the range check and the administrator check itself.
 * Each change is committed at once, with the transaction kept open.
 */
#include "settings/Generator.h"

#include "db/Database.h"
#include "settings/ConditionStore.h"

#include <limits>

namespace vexa::settings {

// Only digits are accepted; signs and inner blanks are refused, and outer blanks are trimmed. At
// most 10 characters are read, so the 64-bit sum cannot overflow ("9999999999" fits). The INTEGER
// limit then refuses, for example, "2147483648".
std::optional<std::int64_t> parseGeneratorValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 10)
        return std::nullopt;
    std::int64_t n = 0;
    for (QChar ch : t) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
        n = n * 10 + (ch.unicode() - '0');
    }
    if (n > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return n;
}

std::int64_t generatorValue(db::Database& db)
{
    // An increment of 0 makes gen_id return the current value without advancing the generator.
    return db.scalarInt(QStringLiteral("select gen_id(GEN_COLUMNS_ID,0) from rdb$database"));
}

std::int64_t generatorMaxPlusOne(db::Database& db)
{
    static const QString sql = QStringLiteral(
        "select max(m) from ("
        " select max(autoinc) m from columns union all"
        " select max(autoinc) from analytic union all"
        " select max(autoinc) from move union all"
        " select max(autoinc) from nastr union all"
        " select max(autoinc) from uslc union all"
        " select max(autoinc) from uslk union all"
        " select max(autoinc) from ust3 union all"
        " select max(autoinc) from cells union all"
        " select max(autoinc) from grarray union all"
        " select max(autoinc) from ahh union all"
        " select max(autoinc) from temp union all"
        " select max(tipsvoda) from temp union all"
        " select max(tipsvoda) from tbl union all"
        " select max(tipsvoda) from svod)");
    // std::max clamps a negative maximum to 0, so the result is always at least 1.
    return std::max<std::int64_t>(0, db.scalarInt(sql)) + 1;
}

void setGenerator(db::Database& db, std::int64_t value, bool administrator)
{
    if (!administrator)
        throw ConditionError(AdministratorOnlyText);
    // Repeats the parser's range so that a value built in code cannot reach the SQL outside what
    // the INTEGER key columns hold.
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max())
        throw ConditionError(BadGeneratorText);
    // The value is an integer formatted here, never typed text.
    db.execute(QStringLiteral("set generator GEN_COLUMNS_ID to ") + QString::number(value));
    // Commit retaining makes the new value permanent and keeps the connection's transaction open
    // for the rest of the window.
    db.commitRetaining();
}

} // namespace vexa::settings
