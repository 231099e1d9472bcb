/*
 * Builds the check list of a theme's tables from TBLNAME and checks the positions stored in the
 * ChoiceTbl setting. Callers change checks through setChecked or setAll, then call close. Close
 * turns the checks into an outcome and a table list, and it is the only method that writes the
 * shared settings store.
 */
#include "exchange/ThemeTableChoice.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/Settings.h"
#include "exchange/ExchangeFormat.h"

#include <QSet>

namespace vexa::exchange {

workspace::PeriodClass themePeriodClass(db::Database& db, const QString& themeCode)
{
    return workspace::periodClassOf(db.scalarText(QStringLiteral("select period from grpname where a = ?"), {themeCode}));
}

ThemeTableChoice::ThemeTableChoice(db::Database& db, db::SettingsStore& settings, const QString& themeCode)
    : settings_(settings)
{
    db::Query q(db, QStringLiteral("select ntbl, b from tblname where tblname = ? order by formkod, tblkod"));
    q.execute({themeCode});
    while (q.next()) {
        bool ok = false;
        // Rows whose NTBL is not an integer are skipped, so stored positions index the list after
        // skipping, not the query rows.
        const int n = q.value(0).toString().trimmed().toInt(&ok);
        if (ok)
            items_.push_back({n, q.value(1).toString(), false});
    }
    QSet<int> remembered;
    // The setting holds list positions, not NTBL numbers: "0;2;" checks the first and third
    // tables. Non-numbers and positions past the end check nothing.
    for (const QString& p : settings_.value(db::key::ChoiceTbl, QString()).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int i = p.trimmed().toInt(&ok);
        if (ok)
            remembered.insert(i);
    }
    for (int i = 0; i < int(items_.size()); ++i)
        items_[size_t(i)].checked = remembered.contains(i);
}

void ThemeTableChoice::setChecked(int index, bool checked)
{
    // Out-of-range indexes are ignored.
    if (index >= 0 && index < int(items_.size()))
        items_[size_t(index)].checked = checked;
}

void ThemeTableChoice::setAll(bool checked)
{
    for (ThemeTable& t : items_)
        t.checked = checked;
}

QString ThemeTableChoice::positions() const
{
    QString p;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].checked)
            p += QString::number(i) + QLatin1Char(';');
    return p;
}

ThemeTableChoice::Result ThemeTableChoice::close()
{
    Result r;
    int checked = 0;
    for (const ThemeTable& t : items_)
        if (t.checked) {
            ++checked;
            r.tables.push_back(t.ntbl);
        }
    const bool anyUnchecked = checked < int(items_.size());
    // An empty list counts as all checked: checked is 0 and anyUnchecked is false, so the outcome
    // is All with no tables.
    if (anyUnchecked && checked == 0) {
        r.outcome = Outcome::Refused;
        return r;
    }
    r.outcome = anyUnchecked ? Outcome::Some : Outcome::All;
    // A refusal has already returned, so the remembered positions stay as they were.
    settings_.set(db::key::ChoiceTbl, positions());
    QStringList numbers;
    for (int n : r.tables)
        numbers << QString::number(n);
    r.tableList = numbers.join(QLatin1Char(';'));
    return r;
}

QString ThemeTableChoice::copyCondition(const std::vector<int>& tables)
{
    QStringList parts;
    for (int n : tables)
        parts << QStringLiteral("ntbl=") + QString::number(n);
    // Tables {1, 5} give " (ntbl=1 or ntbl=5) "; an empty vector gives " () ".
    return QStringLiteral(" (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(") ");
}

} // namespace vexa::exchange
