/*
 * Builds SQL text piece by piece and checks every name it writes. column() and table() upper-case
 * a name, accept it only if dataColumn() or knownTable() recognises it, and write it
 * double-quoted; any other name throws std::invalid_argument through refuse(). catalogueName()
 * quotes a name without checking it. bind() writes a placeholder and appends the value to params_,
 * so parameters stay in text order.
 */
#include "db/Statement.h"

#include <QSet>
#include <stdexcept>

namespace vexa::db {

namespace {

QString quoted(const QString& name)
{
    // Doubles each embedded double quote and wraps the result, e.g. a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// "N7" for letter 'N' and 1..max; false for anything else ("N0", "N07", "N31").
bool numbered(const QString& u, QChar letter, int max)
{
    // A length of 2 or 3 limits the number to 1..99 before max is checked, and a '0' in second
    // place rules out both N0 and leading zeros such as N07.
    if (u.size() < 2 || u.size() > 3 || u[0] != letter || u[1] == QLatin1Char('0'))
        return false;
    int n = 0;
    for (qsizetype i = 1; i < u.size(); ++i) {
        if (u[i] < QLatin1Char('0') || u[i] > QLatin1Char('9'))
            return false;
        // Digits accumulate left to right, e.g. "N27" gives 2*10+7 = 27, accepted for max 30,
        // while "S23" gives 23 > 22 and is refused.
        n = n * 10 + (u[i].unicode() - '0');
    }
    return n <= max;
}

[[noreturn]] void refuse(const char* what, const QString& name)
{
    throw std::invalid_argument(std::string(what) + ": " + name.toStdString());
}

} // namespace

std::optional<QString> Statement::dataColumn(const QString& name)
{
    const QString u = name.toUpper();
    // Because the name is upper-cased first, "n5" and "N5" are the same column; the upper-case
    // form is what callers quote.
    if (numbered(u, QLatin1Char('N'), 30) || numbered(u, QLatin1Char('C'), 12) || numbered(u, QLatin1Char('S'), 22)
        || numbered(u, QLatin1Char('D'), 12))
        return u;
    static const QSet<QString> key = {QStringLiteral("NTBL"), QStringLiteral("LPU"), QStringLiteral("PERIOD"),
                                      QStringLiteral("GOD"), QStringLiteral("ROW"), QStringLiteral("TIPSVODA")};
    if (key.contains(u))
        return u;
    return std::nullopt;
}

std::optional<QString> Statement::knownTable(const QString& name)
{
    // The tables that sql/ creates.
    static const QSet<QString> tables = {
        QStringLiteral("AHH"),      QStringLiteral("ANALYTIC"), QStringLiteral("CELLS"),    QStringLiteral("COLUMNS"),
        QStringLiteral("CONS_MEMBER"), QStringLiteral("CTL_ATOM"), QStringLiteral("CTL_CACHE"), QStringLiteral("CTL_CUR"),
        QStringLiteral("CTL_GRP"),  QStringLiteral("CTL_TOK"),  QStringLiteral("DOLGN"),    QStringLiteral("GRARRAY"),
        QStringLiteral("GRF"),      QStringLiteral("GRPNAME"),  QStringLiteral("KODIF"),    QStringLiteral("MEMBER_SET"), QStringLiteral("MOVE"),
        QStringLiteral("NASTR"),    QStringLiteral("PERIOD"),   QStringLiteral("PKZ"),      QStringLiteral("POKAZ"),
        QStringLiteral("POKAZC"),   QStringLiteral("ROWS"),     QStringLiteral("SPEC"),     QStringLiteral("SPRDATE"),
        QStringLiteral("STR"),      QStringLiteral("SVOD"),     QStringLiteral("TBL"),      QStringLiteral("TBLEXCEL"),
        QStringLiteral("TBLNAME"),  QStringLiteral("TBLNAMES"), QStringLiteral("TEMP"),     QStringLiteral("USLC"),
        QStringLiteral("USLK"),     QStringLiteral("UST3")};
    const QString u = name.toUpper();
    if (tables.contains(u))
        return u;
    return std::nullopt;
}

Statement& Statement::bind(const Value& value, const char* type)
{
    if (type)
        text_ += QStringLiteral("cast(? as %1)").arg(QLatin1String(type));
    else
        text_ += QLatin1Char('?');
    params_.push_back(value);
    return *this;
}

Statement& Statement::column(const QString& name, const QString& qualifier)
{
    const std::optional<QString> c = dataColumn(name);
    if (!c)
        refuse("not a data column", name);
    // The qualifier is written as given, unquoted, in front of the quoted column.
    if (!qualifier.isEmpty())
        text_ += qualifier + QLatin1Char('.');
    text_ += quoted(*c);
    return *this;
}

Statement& Statement::table(const QString& name)
{
    const std::optional<QString> t = knownTable(name);
    if (!t)
        refuse("not a table of the structure", name);
    text_ += quoted(*t);
    return *this;
}

Statement& Statement::catalogueName(const QString& name)
{
    text_ += quoted(name);
    return *this;
}

} // namespace vexa::db
