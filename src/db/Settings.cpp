/*
 * Keeps an in-memory copy of the nastr key/value rows and writes changes back to the table.
 * reload() first posts any pending write, then reads the rows in autoinc order and keeps the first
 * value seen for each key. Every read and write posts the pending write before anything else, so
 * at most one write is held back, and set() holds one back only for keys that postsAtOnce() does
 * not list. post() updates the key's row, inserts one when no row changed, commit-retains, and
 * then updates the cache. The startup and lookup helpers turn raw values into flags, numbers and
 * defaults.
 */
#include "db/Settings.h"

#include "db/Database.h"
#include "db/Query.h"

#include <charconv>

namespace vexa::db {

namespace {

bool flagYes(const std::optional<QString>& v, bool absentMeans)
{
    if (!v)
        return absentMeans;
    // A present value is true only when it is exactly "Y", so "y" or "1" read as false.
    return *v == QLatin1String("Y");
}

} // namespace

SettingsStore::SettingsStore(Database& db)
    : db_(db)
{
    reload();
}

void SettingsStore::reload()
{
    flush();
    rows_.clear();
    Query q(db_, QStringLiteral("select a, b from nastr order by autoinc"));
    q.execute();
    while (q.next()) {
        const QString k = q.value(0).toString();
        // With duplicate keys, the row with the lowest autoinc wins, because rows arrive in that
        // order.
        if (!rows_.contains(k))
            rows_.insert(k, q.value(1).toString());
    }
}

bool SettingsStore::postsAtOnce(const QString& k)
{
    return k == key::RgMsOo || k == key::Version || k == key::VersionSpr || k == key::ChoiceTbl ||
           k == key::ChoiceGrf || k == key::Ust3;
}

std::optional<QString> SettingsStore::value(const QString& k)
{
    flush();
    auto it = rows_.constFind(k);
    if (it == rows_.constEnd())
        return std::nullopt;
    return *it;
}

QString SettingsStore::value(const QString& k, const QString& fallback)
{
    return value(k).value_or(fallback);
}

void SettingsStore::set(const QString& k, const QString& v)
{
    flush();
    // The previous pending write was posted by flush() just above, so assigning pending_ never
    // loses one.
    if (postsAtOnce(k))
        post(k, v);
    else
        pending_ = std::make_pair(k, v);
}

void SettingsStore::setNow(const QString& k, const QString& v)
{
    flush();
    post(k, v);
}

void SettingsStore::flush()
{
    if (!pending_)
        return;
    auto [k, v] = *pending_;
    pending_.reset();
    post(k, v);
}

void SettingsStore::post(const QString& k, const QString& v)
{
    Query upd(db_, QStringLiteral("update nastr set b = ? where a = ?"));
    upd.execute({v, k});
    // Zero affected rows means the key has no row yet, so one is inserted with the next
    // GEN_COLUMNS_ID value.
    if (upd.affectedRows() == 0)
        db_.execute(QStringLiteral("insert into nastr (autoinc, a, b) values (gen_id(GEN_COLUMNS_ID, 1), ?, ?)"), {k, v});
    db_.commitRetaining();
    rows_.insert(k, v);
}

StartupSettings SettingsStore::startup()
{
    StartupSettings s;
    s.kodZelmObl = value(key::KodZelmObl, s.kodZelmObl);
    s.kodRF = value(key::KodRF, s.kodRF);
    s.newLpuB = flagYes(value(key::NewLpuB), false);
    s.passwordSystem = value(key::Ust3) == QStringLiteral("1");
    s.medVersion = flagYes(value(key::MedVersion), true);
    s.zdravVer = value(key::ZdravVer).has_value();
    s.expEmpty = flagYes(value(key::ExpEmpty), false);
    s.dotUsed = flagYes(value(key::DotUsed), true);
    s.showNstr = flagYes(value(key::ShowNstr), true);
    s.showPerLpu = flagYes(value(key::ShowPerLpu), true);
    s.colorCells = flagYes(value(key::ColorCells), false);
    if (auto c = value(key::CellsColor)) {
        QByteArray t = c->trimmed().toLatin1();
        int n = 0;
        auto [p, ec] = std::from_chars(t.constData(), t.constData() + t.size(), n);
        // CellsColor counts only when the trimmed text is entirely a non-negative decimal integer,
        // e.g. " 255 " gives 255, while "12ab", "-1" or an empty value keep the default.
        if (ec == std::errc() && p == t.constData() + t.size() && !t.isEmpty() && n >= 0)
            s.cellsColor = n;
    }
    s.quarterMonthNames = value(key::NazvPer) == QStringLiteral("1");
    s.lpuYn = value(key::LPUyn) == QStringLiteral("1");
    return s;
}

bool SettingsStore::passwordSystemOn()
{
    reload();
    return value(key::Ust3) == QStringLiteral("1");
}

bool SettingsStore::lpuYn()
{
    reload();
    return value(key::LPUyn) == QStringLiteral("1");
}

QString SettingsStore::lpuDefa(const QString& currentInstitution)
{
    reload();
    return value(key::LPUDefa).value_or(currentInstitution);
}

QString SettingsStore::serviceCode()
{
    const QString code = value(key::ServiceCode, DefaultServiceCode).trimmed();
    return (code.isEmpty() ? DefaultServiceCode : code).toUpper();
}

QString SettingsStore::structureVersion()
{
    return value(key::Version).value_or(AbsentStructureVersion);
}

} // namespace vexa::db
