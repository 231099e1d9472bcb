/*
 * Implements the run-scope helpers: picking the TBL or SVOD source, formatting condition numbers,
 * reading KODIF and the NewLpuB setting, counting a table's rows and reading its condition ranges.
 * scopeFor ties most of them together: it resolves the table's theme from the catalog, finds the
 * period's position in a freshly loaded PERIOD table, loads the institution and then asks
 * chooseSource for the source. countRows reads the RunScope that scopeFor built, choosing its data
 * table by the scope's source. Failures that the user should see are thrown as ControlError with a
 * Russian message.
 */
#include "control/RunScope.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "db/StructureYear.h"

namespace vexa::control {

QString sourceName(Source s)
{
    return s == Source::Svod ? QStringLiteral("svod") : QStringLiteral("tbl");
}

QString issvod(Source s)
{
    return s == Source::Svod ? QStringLiteral("+") : QString();
}

Source chooseSource(workspace::PeriodClass cls, int p, bool consolidationInstitution, bool groupTables)
{
    using workspace::PeriodClass;
    // A consolidation institution or the consolidated tables force SVOD before the period is
    // looked at.
    if (consolidationInstitution || groupTables)
        return Source::Svod;
    bool direct = false;
    // For example, a quarterly theme at position 2 reads TBL, while the same theme at position 7
    // (the year) reads SVOD.
    switch (cls) {
    case PeriodClass::Quarter: direct = p >= 0 && p <= 3; break;
    case PeriodClass::HalfYear: direct = p == 4 || p == 6; break;
    case PeriodClass::Month: direct = p >= 8 && p <= 19; break;
    case PeriodClass::Year: direct = p == 7; break;
    // Unknown leaves direct false, so such themes always read SVOD.
    case PeriodClass::Unknown: break;
    }
    return direct ? Source::Tbl : Source::Svod;
}

QString conditionNumber(qint64 k)
{
    // Zero-pads to at least eight decimal digits: 123 gives "00000123". Longer numbers are not
    // cut.
    return QStringLiteral("%1").arg(k, 8, 10, QLatin1Char('0'));
}

QString nformula(qint64 k, bool relative)
{
    // nformula(123, true) gives "00000123$+$".
    return conditionNumber(k) + (relative ? QStringLiteral("$+$") : QStringLiteral("$-$"));
}

Institution loadInstitution(db::Database& db, const QString& code)
{
    db::Query q(db, QStringLiteral("select a, b, b1, a3 from kodif where a = ?"));
    q.execute({code});
    // An unknown code throws with the code in the text, so scopeFor stops before building a scope.
    if (!q.next())
        throw ControlError(QStringLiteral("Нет учреждения или территории с кодом ") + code);
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}

bool fullNamesShown(db::Database& db)
{
    // The value is trimmed first, so "Y " also counts as shown.
    return db.scalarText(QStringLiteral("select b from nastr where a = ?"), {QStringLiteral("NewLpuB")}).trimmed()
        == QLatin1String("Y");
}

RunScope scopeFor(db::Database& db, const workspace::TableCatalog& catalog, const workspace::TableInfo& table,
                  const QString& lpu, const QString& period, int year, bool consolidatedContext)
{
    const workspace::ThemeInfo* theme = catalog.themeOf(table);
    if (!theme)
        throw ControlError(QStringLiteral("Неизвестная тема таблицы ") + table.ntblText);
    workspace::PeriodTable periods;
    periods.load(db);
    // The loop has no break, so if a code repeats, the last position wins; the position is the
    // index in periods.all() order.
    int position = -1;
    for (std::size_t i = 0; i < periods.all().size(); ++i)
        if (periods.all()[i].code == period)
            position = int(i);
    if (position < 0)
        throw ControlError(QStringLiteral("Неизвестный период: ") + period);
    const Institution inst = loadInstitution(db, lpu);

    RunScope s;
    s.lpu = inst.code;
    s.lpuName = inst.displayName(fullNamesShown(db));
    s.period = period;
    s.year = year;
    s.theme = theme->code;
    // consolidatedContext or a group table forces SVOD, as does an institution with A3 filled.
    s.source = chooseSource(theme->periodClass(), position, inst.isConsolidation(), consolidatedContext || table.group);
    return s;
}

bool isMultiRow(db::Database& db, int ntbl, int year)
{
    // Counts the table's columns whose trimmed, lower-cased ENG starts with "row_", limited to the
    // structure year by the appended condition; any such column makes the table multi-row.
    return db.scalarInt(QStringLiteral("select count(*) from columns where tbl=%1%2 and lower(trim(eng)) starting with 'row_'")
                            .arg(ntbl)
                            .arg(db::columnsYearCondition(ntbl, year)))
        > 0;
}

int countRows(db::Database& db, const RunScope& scope, int ntbl)
{
    db::Statement st(QStringLiteral("select cast(count(*) as integer) from "));
    // The table name comes only from sourceName, so it is "tbl" or "svod"; the key values are
    // bound as parameters, and the period is padded first.
    st.table(sourceName(scope.source));
    st << QStringLiteral(" where period=");
    st.bind(workspace::padded(scope.period)) << QStringLiteral(" and god=");
    st.bind(scope.year) << QStringLiteral(" and lpu=");
    st.bind(scope.lpu) << QStringLiteral(" and ntbl=");
    st.bind(ntbl);
    return int(db.scalarInt(st.text(), st.params()));
}

std::vector<NumberRange> readRanges(db::Database& db, const QString& rangeTable, int ntbl)
{
    // FORMA is compared as a number, as the settings window stores it.
    const QString table = rangeTable.compare(QLatin1String("UslC"), Qt::CaseInsensitive) == 0 ? QStringLiteral("UslC")
                                                                                             : QStringLiteral("UslK");
    db::Statement st(QStringLiteral("select usl1, usl2 from "));
    st.table(table);
    // ntbl is written into the text with three digits: 5 becomes 005.
    st << QStringLiteral(" where forma=%1 order by autoinc ").arg(ntbl, 3, 10, QLatin1Char('0'));
    db::Query q(db, st.text());
    q.execute(st.params());
    std::vector<NumberRange> out;
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString()});
    return out;
}

// Both bounds are trimmed before parsing; on a failed parse the output still receives 0, so
// callers must check the result before using a and b.
bool rangeBounds(const NumberRange& r, qint64* a, qint64* b)
{
    bool okA = false, okB = false;
    *a = r.first.trimmed().toLongLong(&okA);
    *b = r.last.trimmed().toLongLong(&okB);
    return okA && okB;
}

} // namespace vexa::control
