// Every window of the program opened on the demo database at the size it
// takes when nothing is stored for it: no label, button, check box or
// column title may show its text cut. A window class added to the sources
// must be added to the list below, or the test names it as forgotten.

#include "MainWindowFixture.h"
#include "admin/LoginDialog.h"
#include "admin/TableRightsDialog.h"
#include "admin/UserDialog.h"
#include "admin/UserEditor.h"
#include "admin/UsersDialog.h"
#include "app/AboutDialog.h"
#include "app/InstallDialog.h"
#include "app/MainGrid.h"
#include "app/SplashWindow.h"
#include "app/WaitWindow.h"
#include "arrays/AnalyticTableWindow.h"
#include "arrays/ColumnArrayWindow.h"
#include "arrays/RowArrayWindow.h"
#include "arrays/TimeArrayWindows.h"
#include "consolidation/ConsolidationWindow.h"
#include "consolidation/NewUnitDialog.h"
#include "control/CheckDialog.h"
#include "control/ControlLogDialog.h"
#include "control/FormulaWindow.h"
#include "control/InterFormCheckDialog.h"
#include "control/InterYearCheckDialog.h"
#include "db/LookupSets.h"
#include "db/Settings.h"
#include "exchange/DataExportDialog.h"
#include "exchange/DataImportDialog.h"
#include "exchange/MassImportDialog.h"
#include "exchange/ReferenceExportDialog.h"
#include "exchange/StructureExportDialog.h"
#include "exchange/StructureTablesDialog.h"
#include "exchange/ThemeTablesDialog.h"
#include "outside/FormCommands.h"
#include "outside/ReportFormDialog.h"
#include "settings/SettingsDialog.h"
#include "structure/GenerationDialogs.h"
#include "structure/GenerationWindow.h"
#include "transfer/ColumnChoiceDialog.h"
#include "transfer/FilledTablesWindow.h"
#include "transfer/MoveDialog.h"
#include "transfer/ReportersWindow.h"
#include "transfer/StrayRecordsDialog.h"
#include "transfer/YearlyMoveDialog.h"
#include "structure/PrecisionDialog.h"
#include "structure/SectionDialog.h"
#include "structure/ServiceColumnsDialog.h"
#include "workspace/Periods.h"
#include "workspace/TableCatalog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStringEncoder>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

using namespace vexa;

namespace {

// Builds on the main-window fixture with the stores that window constructors need. SetUp loads a
// settings store, the table catalogue, periods and lookup sets from the fixture's database. The
// fixture also holds password-off rights and an empty admin session. The context helpers copy
// pointers and references to these members, so a context is valid only while the fixture lives.
class WindowSizes : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because dm is used on the next line.
        MainWindowFixture::SetUp();
        db::Database& db = dm->database();
        settingsStore = std::make_unique<db::SettingsStore>(db);
        catalog.load(db);
        periods.load(db);
        lookups.load(db);
        // A control log in Windows-1251 with CRLF line ends, for the ControlLogDialog row to open.
        QStringEncoder cp1251("windows-1251");
        put("error.txt", cp1251.encode(QStringLiteral("Межформенный контроль.\r\n[05.03.2026 14:07:09] Год: 2026, "
                                                      "Территория: Краснопольская ЦРБ, Диапазон условий: "
                                                      "00047010-00047012\r\nОшибок нет.\r\n")));
    }

    db::Database& db() { return dm->database(); }

    // Fills a context for the control windows. ntbl picks the table from the catalogue, and the
    // lookup result is dereferenced, so the table must exist in the demo database.
    control::ControlWindowContext controlContext(int ntbl = 400)
    {
        control::ControlWindowContext c;
        c.db = &db();
        c.prompter = &prompter;
        c.clock = &clock;
        c.state = state.get();
        c.catalog = &catalog;
        c.periods = &periods;
        c.launcher = &launcher;
        c.programFolder = folder();
        c.table = *catalog.table(ntbl);
        c.themeCode = QStringLiteral("999");
        c.institution = QStringLiteral("170401");
        c.period = QStringLiteral("год");
        c.year = 2026;
        return c;
    }
    // Context for the exchange dialogs with a fixed theme, period, year and territory. Its
    // pointers reach into fixture members.
    exchange::ExchangeContext exchangeContext()
    {
        exchange::ExchangeContext c;
        c.db = &db();
        c.settings = settingsStore.get();
        c.prompter = &prompter;
        c.launcher = &launcher;
        c.clock = &clock;
        c.rights = &rights;
        c.state = state.get();
        c.programFolder = folder();
        c.themeCode = QStringLiteral("020");
        c.periodName = QStringLiteral("I полугодие");
        c.year = 2025;
        c.territory = QStringLiteral("170201");
        return c;
    }
    // Context for the consolidation window. The three callbacks do nothing, so actions started
    // inside the window have no effect.
    consolidation::SvodContext svodContext()
    {
        consolidation::SvodContext c{db(), *settingsStore, lookups, prompter, catalog, periods, *state};
        // the table the main window shows
        c.table = *w->currentTable();
        // The table must belong to a theme, since the catalogue's answer is dereferenced.
        c.theme = *catalog.themeOf(c.table);
        c.periodPosition = 1;
        c.year = 2025;
        c.territory = QStringLiteral("170201");
        c.programFolder = folder();
        c.openSettings = [] {};
        c.exportGrid = [](consolidation::ExportKind, const consolidation::ConsolidatedKey&) {};
        c.openControl = [](consolidation::ControlKind, const consolidation::ConsolidatedKey&) {};
        return c;
    }
    settings::ConfigContext configContext()
    {
        return settings::ConfigContext{db(), *settingsStore, prompter, *state, catalog, QStringLiteral("010"), 1, 2024,
                                       true, {}};
    }

    // Created in SetUp, once the database exists, because SettingsStore takes the database in its
    // constructor.
    std::unique_ptr<db::SettingsStore> settingsStore;
    workspace::TableCatalog catalog;
    workspace::PeriodTable periods;
    db::LookupSets lookups;
    // Password system off, and passed to the exchange dialogs through exchangeContext.
    admin::Rights rights = admin::Rights::passwordSystemOff();
    admin::Session session;
};

using Opener = std::function<std::unique_ptr<QWidget>()>;

// What a text of `w` needs and has, when it does not fit; empty when it fits.
QString cutText(QWidget* w)
{
    // Formats one finding from the widget's class name, its text and the widths needed and shown,
    // for example QLabel "Year": 52 px needed, 40 shown.
    auto describe = [w](const QString& text, int need, int has) {
        return QStringLiteral("%1 \"%2\": %3 px needed, %4 shown")
            .arg(QString::fromLatin1(w->metaObject()->className()), text)
            .arg(need)
            .arg(has);
    };
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // Empty labels and labels showing a picture have no text to cut.
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return {};
        // A wrapping label grows downwards, so it is cut only when the height it needs at its
        // present width is more than the height it has.
        if (label->wordWrap()) {
            const int need = label->heightForWidth(label->width());
            return need > label->height() ? describe(label->text(), need, label->height()) + QStringLiteral(" (height)")
                                          : QString();
        }
        // A one-line label needs its size-hint width.
        return label->sizeHint().width() > label->width()
            ? describe(label->text(), label->sizeHint().width(), label->width())
            : QString();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->text().isEmpty())
            return {};
        // An icon-only tool button with an icon shows no text, so there is nothing to measure.
        if (auto* tool = qobject_cast<QToolButton*>(w);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return {}; // the picture stands for the text

        // A check box or a radio button needs its size hint; a push or tool
        // button only its text and icon (the style's wider least size of a
        // push button is for looks).
        int need = button->sizeHint().width();
        if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
            QString text = button->text();
            text.remove(QLatin1Char('&'));
            // Ampersands mark shortcuts and are not drawn, so they are removed before measuring.
            // For example, text 30 px wide needs 38, and a 16 px icon adds 20 more, giving 58.
            need = button->fontMetrics().horizontalAdvance(text) + 8;
            if (!button->icon().isNull())
                need += button->iconSize().width() + 4;
        }
        // Only width is compared; a button's height is not checked.
        return need > button->width() ? describe(button->text(), need, button->width()) : QString();
    }
    return {};
}

// The column titles of a header cut by their sections; a title that wraps
// at blanks is measured by its longest word.
QStringList cutTitles(QHeaderView* header)
{
    QStringList out;
    // Only visible horizontal headers with a model are measured, so vertical row headers are
    // skipped.
    if (header->orientation() != Qt::Horizontal || !header->model() || header->isHidden())
        return out;
    // A WrappingHeader can break a title at any blank, so its narrowest fit is its longest word.
    // Any other header breaks only at newlines, so each line must fit.
    const bool wraps = qobject_cast<app::WrappingHeader*>(header) != nullptr;
    // The style's header margin counts once on each side.
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics fm(header->font());
    for (int i = 0; i < header->count(); ++i) {
        // Hidden and zero-width sections show no title and cannot be cut.
        if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
            continue;
        const QString title = header->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        const QStringList pieces = wraps ? title.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                                         : title.split(QLatin1Char('\n'));
        int need = 0;
        for (const QString& p : pieces)
            need = std::max(need, fm.horizontalAdvance(p) + margin);
        if (need > header->sectionSize(i))
            out << QStringLiteral("column \"%1\": %2 px needed, %3 shown")
                       .arg(title)
                       .arg(need)
                       .arg(header->sectionSize(i));
    }
    return out;
}

QStringList cutTexts(QWidget* window)
{
    QStringList out;
    // findChildren walks all descendants, not only direct children, so widgets nested in layouts
    // and frames are reached.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Hidden widgets, such as those on tab pages that are not current, are skipped here. The
        // test checks those pages by making each one current.
        if (!w->isVisible())
            continue;
        // A header is judged by its column titles, not as a plain widget.
        if (auto* header = qobject_cast<QHeaderView*>(w)) {
            out << cutTitles(header);
            continue;
        }
        const QString cut = cutText(w);
        if (!cut.isEmpty())
            out << cut;
    }
    return out;
}

// Every class of the sources named <Subject>Window or <Subject>Dialog.
QSet<QString> windowClassesInSources()
{
    QSet<QString> out;
    // Matches declarations such as "class FooDialog final : public QDialog". The name must end in
    // Window or Dialog and be followed by a public base, so forward declarations and classes
    // without a public base are not found.
    const QRegularExpression re(QStringLiteral(R"(\bclass\s+(\w+(?:Window|Dialog))\s*(?:final\s*)?:\s*public\b)"));
    // Only headers are scanned, in every subfolder of the source tree.
    QDirIterator it(QStringLiteral(VEXA_SOURCE_DIR), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // An unreadable file is skipped rather than failing the scan.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = re.globalMatch(text); m.hasNext();)
            out.insert(m.next().captured(1));
    }
    return out;
}

// One row of the list. className is the class the row covers, optionally followed by a blank and a
// note. open builds the window, or returns null to mean the main window itself.
struct Opened {
    const char* className;
    Opener open;
};

// Shared parts of other windows, opened through each window made of them.
const QSet<QString> BaseClasses = {QStringLiteral("ControlWindow"), QStringLiteral("ExportFileWindow"),
                                   QStringLiteral("CheckListDialog"), QStringLiteral("ArrayWindow"),
                                   QStringLiteral("TimeArrayWindow")};

} // namespace

TEST_F(WindowSizes, NoTextIsCutAtTheDefaultSize)
{
    // The main window is opened first because the MainWindow row and several openers use w and its
    // workbench.
    openWindow();
    // Each opener builds its window only when it is called, and the rows below are run in order,
    // one window at a time.
    const Opened windows[] = {
        {"MainWindow", []() -> std::unique_ptr<QWidget> { return nullptr; }},
        {"LoginDialog",
         [this]() { return std::make_unique<admin::LoginDialog>(db(), session, prompter, *state); }},
        {"UsersDialog", [this]() { return std::make_unique<admin::UsersDialog>(db(), session, prompter); }},
        {"UserDialog",
         [this]() {
             // The dialog edits the new-user record that UserEditor prepares.
             return std::make_unique<admin::UserDialog>(db(),
                                                        admin::UserEditor::newUser(db(), session, prompter));
         }},
        {"TableRightsDialog",
         [this]() {
             return std::make_unique<admin::TableRightsDialog>(db(), admin::TableChoice::Purpose::Edit,
                                                               QStringLiteral("20,400"));
         }},
        {"InstallDialog",
         [this]() { return std::make_unique<app::InstallDialog>(prompter, folder(), QString()); }},
        {"AboutDialog", [this]() { return std::make_unique<app::AboutDialog>(folder(), QStringLiteral("1")); }},
        {"SplashWindow", []() { return std::make_unique<app::SplashWindow>(); }},
        {"WaitWindow", []() { return std::make_unique<app::WaitWindow>(); }},
        {"ConsolidationWindow",
         [this]() { return std::make_unique<consolidation::ConsolidationWindow>(svodContext()); }},
        {"NewUnitDialog",
         [this]() {
             return std::make_unique<consolidation::NewUnitDialog>(db(), prompter,
                                                                  consolidation::UnitWizard::Mode::Unit);
         }},
        {"CheckDialog",
         [this]() {
             return std::make_unique<control::CheckDialog>(
                 control::CheckContext(controlContext(), control::CheckMode::Check));
         }},
        {"CheckDialog (autocalc)",
         [this]() {
             return std::make_unique<control::CheckDialog>(
                 control::CheckContext(controlContext(), control::CheckMode::Count));
         }},
        {"InterFormCheckDialog",
         [this]() { return std::make_unique<control::InterFormCheckDialog>(controlContext()); }},
        {"InterYearCheckDialog",
         [this]() { return std::make_unique<control::InterYearCheckDialog>(controlContext()); }},
        {"FormulaWindow",
         [this]() {
             auto w = std::make_unique<control::FormulaWindow>(state.get());
             // One formula is shown so that the window's fields have text to measure.
             w->showFormula({QStringLiteral("00000001"), QStringLiteral("[1]=[2]"), QStringLiteral("R1C1")});
             return w;
         }},
        {"ControlLogDialog",
         [this]() {
             return std::make_unique<control::ControlLogDialog>(file("error.txt"), control::LogMode::Check,
                                                                launcher, prompter);
         }},
        {"DataExportDialog", [this]() { return std::make_unique<exchange::DataExportDialog>(exchangeContext()); }},
        {"DataImportDialog",
         [this]() {
             return std::make_unique<exchange::DataImportDialog>(exchangeContext(), exchange::ImportMode::Data);
         }},
        {"MassImportDialog",
         [this]() {
             auto w = std::make_unique<exchange::MassImportDialog>();
             // This dialog takes its context through prepare, not its constructor, so prepare is
             // called before it is shown.
             w->prepare(exchangeContext());
             return w;
         }},
        {"ThemeTablesDialog",
         [this]() {
             return std::make_unique<exchange::ThemeTablesDialog>(db(), *settingsStore, QStringLiteral("020"), prompter);
         }},
        {"ReferenceExportDialog",
         [this]() { return std::make_unique<exchange::ReferenceExportDialog>(exchangeContext()); }},
        {"StructureExportDialog",
         [this]() { return std::make_unique<exchange::StructureExportDialog>(exchangeContext()); }},
        {"StructureTablesDialog", [this]() { return std::make_unique<exchange::StructureTablesDialog>(db()); }},
        {"SettingsDialog",
         [this]() {
             return std::make_unique<settings::SettingsDialog>(configContext(), settings::ConfigMode::Full);
         }},
        {"MoveDialog",
         [this]() {
             return std::make_unique<transfer::MoveDialog>(
                 w->workbench(), transfer::TransferMode::Copy,
                 transfer::TransferSource{2, QStringLiteral("170401"), QStringLiteral("I"), 2026});
         }},
        {"ColumnChoiceDialog",
         [this]() {
             return std::make_unique<transfer::ColumnChoiceDialog>(db(), *settingsStore, 2, 2026, prompter);
         }},
        {"YearlyMoveDialog",
         [this]() {
             return std::make_unique<transfer::YearlyMoveDialog>(w->workbench(), transfer::TransferMode::Move, [] {});
         }},
        {"ReportersWindow", [this]() { return std::make_unique<transfer::ReportersWindow>(w->workbench()); }},
        {"PrecisionDialog", [this]() { return std::make_unique<structure::PrecisionDialog>(db(), prompter); }},
        {"SectionDialog",
         [this]() {
             return std::make_unique<structure::SectionDialog>(
                 db(), prompter, 2, QStringLiteral("Коечный фонд и движение больных круглосуточного стационара"), 2026);
         }},
        {"ServiceColumnsDialog",
         [this]() { return std::make_unique<structure::ServiceColumnsDialog>(db(), prompter, 2026); }},
        {"FilledTablesWindow",
         [this]() { return std::make_unique<transfer::FilledTablesWindow>(w->workbench(), [](int) { return true; }); }},
        {"StrayRecordsDialog", [this]() { return std::make_unique<transfer::StrayRecordsDialog>(w->workbench()); }},
        {"GenerationWindow",
         [this]() {
             return std::make_unique<structure::GenerationWindow>(db(), prompter, 2024, nullptr, [](QWidget*) {});
         }},
        {"RowsEditorDialog", [this]() { return std::make_unique<structure::RowsEditorDialog>(db(), 2024); }},
        {"ConditionBindingDialog",
         [this]() {
             auto d = std::make_unique<structure::ConditionBindingDialog>(db(), prompter, 2024);
             d->bindingChoice()->click();
             return d;
         }},
        {"RowArrayWindow",
         [this]() { return std::make_unique<arrays::RowArrayWindow>(w->workbench(), arrays::ArrayScope::Current); }},
        {"ColumnArrayWindow",
         [this]() { return std::make_unique<arrays::ColumnArrayWindow>(w->workbench(), arrays::ArrayScope::Group); }},
        {"AnalyticTableWindow",
         [this]() { return std::make_unique<arrays::AnalyticTableWindow>(w->workbench(), arrays::ArrayScope::Current); }},
        {"RowTimeArrayWindow",
         [this]() { return std::make_unique<arrays::RowTimeArrayWindow>(w->workbench(), arrays::ArrayScope::Current); }},
        {"TerritoryTimeArrayWindow",
         [this]() {
             return std::make_unique<arrays::TerritoryTimeArrayWindow>(w->workbench(), arrays::ArrayScope::Group);
         }},
        {"ReportFormDialog",
         [this]() { return std::make_unique<outside::ReportFormDialog>(outside::reportFormContext(w->workbench())); }},
    };

    // A row counts from the first word of its name, so "CheckDialog (autocalc)" covers
    // CheckDialog. The base classes count as listed because they are opened through the windows
    // made of them.
    QSet<QString> listed = BaseClasses;
    for (const Opened& row : windows)
        listed.insert(QString::fromLatin1(row.className).section(QLatin1Char(' '), 0, 0));
    // Each Window or Dialog class found in the headers must have a row. A missing one fails the
    // test, but the windows below are still checked.
    for (const QString& name : windowClassesInSources())
        EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " is not opened by this test";

    for (const Opened& row : windows) {
        SCOPED_TRACE(row.className);
        std::unique_ptr<QWidget> own = row.open();
        // A null result means the fixture's main window, which the test shows but neither hides
        // nor destroys.
        QWidget* window = own ? own.get() : static_cast<QWidget*>(w.get());
        window->show();
        // Measuring waits until the window is exposed and pending events have run, so layouts have
        // set the widget sizes. A window that never appears stops the test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        QStringList cut = cutTexts(window);
        // The pages of a window with tabs are looked at one by one.
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i) || !tabs->isVisible())
                    continue;
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                cut << cutTexts(tabs->widget(i));
            }
        }
        // A text found both in the first pass and on its current tab page would be listed twice,
        // so duplicates are dropped.
        cut.removeDuplicates();
        // The window size is printed so the findings can be matched to the size they were measured
        // at.
        EXPECT_TRUE(cut.isEmpty()) << "at " << window->width() << "x" << window->height() << ":\n"
                                   << cut.join(QLatin1Char('\n')).toStdString();
        // Each window is hidden before the next one opens, and it is destroyed when own leaves
        // scope.
        if (own)
            own->hide();
    }
}
