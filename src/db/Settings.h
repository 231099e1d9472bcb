#pragma once
// The settings shared by everyone who works with a database: the key/value
// table NASTR. A missing key, or a value that cannot be read as expected,
// means the key's default.
//
// Writing follows the data module's rule: some keys are posted at once, the
// others stay pending until the next read or write of any key (or flush()).
// Every post is followed by commit-retaining.

#include <QHash>
#include <QString>
#include <optional>

namespace vexa::db {

class Database;

namespace key {
inline const QString Version = QStringLiteral("Version");
inline const QString VersionSpr = QStringLiteral("VersionSpr");
inline const QString Ust3 = QStringLiteral("Ust3");
inline const QString LPUDefa = QStringLiteral("LPUDefa");
inline const QString LPUyn = QStringLiteral("LPUyn");
inline const QString KodZelmObl = QStringLiteral("KodZelmObl");
inline const QString KodRF = QStringLiteral("KodRF");
inline const QString NewLpuB = QStringLiteral("NewLpuB");
inline const QString MedVersion = QStringLiteral("MedVersion");
inline const QString ZdravVer = QStringLiteral("ZdravVer");
inline const QString ExpEmpty = QStringLiteral("ExpEmpty");
inline const QString DotUsed = QStringLiteral("DotUsed");
inline const QString ShowNstr = QStringLiteral("ShowNstr");
inline const QString ShowPerLpu = QStringLiteral("ShowPerLpu");
inline const QString ColorCells = QStringLiteral("ColorCells");
inline const QString CellsColor = QStringLiteral("CellsColor");
inline const QString NazvPer = QStringLiteral("NazvPer");
inline const QString RgMsOo = QStringLiteral("rgMS_OO");
inline const QString ChoiceTbl = QStringLiteral("ChoiceTbl");
inline const QString ChoiceGrf = QStringLiteral("ChoiceGrf");
// The access code of the service commands (yellow cells, service columns).
inline const QString ServiceCode = QStringLiteral("SrvCode");
} // namespace key

// The access code when the database keeps none of its own.
inline const QString DefaultServiceCode = QStringLiteral("K73");

inline const QString CurrentStructureVersion = QStringLiteral("3.106");
inline const QString AbsentStructureVersion = QStringLiteral("2.00");

// The values the main window reads once when it initializes.
struct StartupSettings {
    QString kodZelmObl = QStringLiteral("170598");
    QString kodRF = QStringLiteral("019988");
    bool newLpuB = false;
    bool passwordSystem = false; // Ust3 = "1"
    bool medVersion = true;
    bool zdravVer = false; // the key exists
    bool expEmpty = false;
    bool dotUsed = true;
    bool showNstr = true;
    bool showPerLpu = true;
    bool colorCells = false;
    int cellsColor = 12639424; // 0xC0DCC0
    bool quarterMonthNames = false; // NazvPer = "1": "За 3 месяца" ...
    bool lpuYn = false;
};

class SettingsStore {
public:
    explicit SettingsStore(Database& db);

    // Reads every NASTR row again (the shared dataset's refresh).
    void reload();

    // Raw value; std::nullopt when the key is absent.
    std::optional<QString> value(const QString& key);
    QString value(const QString& key, const QString& fallback);

    // Writes a key by the posting rule of the key (see postsAtOnce()).
    void set(const QString& key, const QString& value);
    // Writes and posts now, whatever the key.
    void setNow(const QString& key, const QString& value);
    // Posts a pending write, if any.
    void flush();
    bool hasPending() const { return pending_.has_value(); }

    static bool postsAtOnce(const QString& key);

    StartupSettings startup();
    // Read from the table every time they are needed.
    bool passwordSystemOn();
    bool lpuYn();
    // LPUDefa, or the given code (the current institution record) when absent.
    QString lpuDefa(const QString& currentInstitution = QString());
    QString structureVersion(); // "2.00" when absent
    // The service commands' access code in upper case (SrvCode, else "K73").
    QString serviceCode();

private:
    void post(const QString& key, const QString& value);

    Database& db_;
    QHash<QString, QString> rows_;
    std::optional<std::pair<QString, QString>> pending_;
};

} // namespace vexa::db
