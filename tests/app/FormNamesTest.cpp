// Each window is known in the window state by its form name, the name it
// had before its class got a readable one: a placement or a value that an
// earlier run stored under that name still reaches the window, and what the
// window stores goes back under the same name.

#include "admin/LoginDialog.h"
#include "admin/Rights.h"
#include "common/Clock.h"
#include "common/Launcher.h"
#include "common/ScriptedPrompter.h"
#include "common/WindowState.h"
#include "control/CheckDialog.h"
#include "control/FormulaWindow.h"
#include "control/InterYearCheckDialog.h"
#include "db/Settings.h"
#include "exchange/DataExportDialog.h"
#include "exchange/DataImportDialog.h"
#include "exchange/ExchangeWidgets.h"
#include "exchange/MassImportDialog.h"
#include "settings/SettingsDialog.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace vexa;

namespace {

// Fixture over the shared demo database. Window state is kept in a windows.ini inside a per-test
// temporary folder, so placements and values set in one test never reach another.
class FormNames : public ::testing::Test {
public:
    // Shared across tests. TearDown rolls back whatever a test changed while retaining the
    // transaction.
    db::Database& db = test::sharedDemoDatabase();
    db::SettingsStore settings{db};
    workspace::TableCatalog catalog;
    workspace::PeriodTable periods;
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    // A fixed date, so nothing depends on the day the test runs.
    FixedClock clock{QDate(2026, 3, 5)};
    admin::Rights rights = admin::Rights::passwordSystemOff();
    admin::Session session;
    QTemporaryDir dir;
    WindowState state{dir.filePath(QStringLiteral("windows.ini"))};

    // The catalog and periods are loaded from the database before checkContext looks up table 20.
    void SetUp() override
    {
        catalog.load(db);
        periods.load(db);
    }
    void TearDown() override { db.rollbackRetaining(); }

    // Context for control windows: table 20 of the catalog, period "03" of 2026 and one
    // institution code. The lookup result is dereferenced, so table 20 must exist in the demo
    // database.
    control::CheckContext checkContext()
    {
        control::CheckContext c{db, catalog, periods, prompter, launcher, clock, state, dir.path()};
        c.table = *catalog.table(20);
        c.period = QStringLiteral("03");
        c.year = 2026;
        c.institution = QStringLiteral("170201");
        return c;
    }
    // Context for exchange dialogs. It points at the fixture's members, so it is valid only while
    // the fixture lives.
    exchange::ExchangeContext exchangeContext()
    {
        exchange::ExchangeContext c;
        c.db = &db;
        c.settings = &settings;
        c.prompter = &prompter;
        c.launcher = &launcher;
        c.clock = &clock;
        c.rights = &rights;
        c.state = &state;
        c.programFolder = dir.path();
        c.themeCode = QStringLiteral("020");
        c.periodName = QStringLiteral("I полугодие");
        c.year = 2025;
        c.territory = QStringLiteral("170201");
        return c;
    }
};

using Opener = std::function<std::unique_ptr<QWidget>(FormNames&)>;

// A form name paired with a function that opens the window under test.
struct PlacedWindow {
    const char* formName;
    Opener open;
};

} // namespace

// A placement stored under the form name before opening must set the window's size. A resize made
// while the window is open must then be stored back under the same name.
TEST_F(FormNames, PlacementsStoredUnderTheFormNameApplyAndAreStoredBack)
{
    const PlacedWindow windows[] = {
        {"TfCheck", [](FormNames& f) { return std::make_unique<control::CheckDialog>(f.checkContext()); }},
        {"TfImport",
         [](FormNames& f) {
             return std::make_unique<exchange::DataImportDialog>(f.exchangeContext(), exchange::ImportMode::Data);
         }},
        {"Tfwfld",
         [](FormNames& f) {
             auto w = std::make_unique<control::FormulaWindow>(&f.state);
             w->showFormula({QStringLiteral("00000001"), QStringLiteral("[1]=[2]"), QStringLiteral("R1C1")});
             return w;
         }},
    };
    for (const PlacedWindow& row : windows) {
        const QString name = QString::fromLatin1(row.formName);
        SCOPED_TRACE(row.formName);
        // A placement of 700 by 520 at 40,50 is stored before the window opens.
        state.setPlacement(name, {QRect(40, 50, 700, 520), false});
        {
            std::unique_ptr<QWidget> w = row.open(*this);
            EXPECT_EQ(w->objectName(), name);
            EXPECT_EQ(w->size(), QSize(700, 520));
            w->resize(720, 540);
        }
        const auto kept = state.placement(name);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->geometry.size(), QSize(720, 540));
    }
}

// A value stored under a form name and a control key, such as "cbSort.Checked" under TFConfig,
// must appear in the matching control once the window opens. shown reads that control back as a
// QVariant for comparison.
TEST_F(FormNames, ValuesKeptUnderTheFormNameAreShown)
{
    struct KeptValue {
        const char* formName;
        const char* key;
        QVariant value;
        Opener open;
        std::function<QVariant(QWidget*)> shown;
    };
    const KeptValue values[] = {
        {"TFSecret", "Edit2.Text", QStringLiteral("ivan"),
         [](FormNames& f) { return std::make_unique<admin::LoginDialog>(f.db, f.session, f.prompter, f.state); },
         [](QWidget* w) { return QVariant(static_cast<admin::LoginDialog*>(w)->nameEdit()->text()); }},
        {"TFConfig", "cbSort.Checked", true,
         [](FormNames& f) {
             settings::ConfigContext c{f.db, f.settings, f.prompter, f.state, f.catalog, QStringLiteral("010"), 1,
                                       2024, false, {}};
             return std::make_unique<settings::SettingsDialog>(c, settings::ConfigMode::Full);
         },
         [](QWidget* w) { return QVariant(static_cast<settings::SettingsDialog*>(w)->alphabeticBox()->isChecked()); }},
        {"TfImportAll", "DirectoryEdit1.Text", QStringLiteral("/srv/exchange/in"),
         [](FormNames& f) {
             auto w = std::make_unique<exchange::MassImportDialog>();
             w->prepare(f.exchangeContext());
             return w;
         },
         [](QWidget* w) { return QVariant(static_cast<exchange::MassImportDialog*>(w)->folderEdit()->folder()); }},
        {"TfExport", "deTo.Text", QStringLiteral("/srv/exchange/out"),
         [](FormNames& f) { return std::make_unique<exchange::DataExportDialog>(f.exchangeContext()); },
         [](QWidget* w) { return QVariant(static_cast<exchange::DataExportDialog*>(w)->folderEdit()->folder()); }},
        {"TfCheckMG", "edForm.Text", QStringLiteral("12"),
         [](FormNames& f) {
             // The inter-year dialog takes a ControlWindowContext, built here from the check
             // context.
             control::ControlWindowContext c = f.checkContext();
             return std::make_unique<control::InterYearCheckDialog>(c);
         },
         [](QWidget* w) { return QVariant(static_cast<control::InterYearCheckDialog*>(w)->formField()->text()); }},
    };
    for (const KeptValue& row : values) {
        const QString name = QString::fromLatin1(row.formName);
        SCOPED_TRACE(row.formName);
        // The value is stored before opening; row.shown reads the control right after
        // construction.
        state.setValue(name, QString::fromLatin1(row.key), row.value);
        std::unique_ptr<QWidget> w = row.open(*this);
        EXPECT_EQ(w->objectName(), name);
        EXPECT_EQ(row.shown(w.get()), row.value);
    }
}
