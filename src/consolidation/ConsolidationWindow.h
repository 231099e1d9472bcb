#pragma once
// The consolidation window "Формирование свода": the territory, the period
// and the year, "Сформировать" for the main window's table (or all tables of
// its form, or a group table), the result grid, stepping between the tables
// of the yearly theme, and the commands on the consolidated data. The work
// is the Consolidator's; this window holds the controls and hands over.
//
// The window takes what it needs from SvodContext, so that it does not
// depend on the main window: the database and its shared sets, the main
// window's theme, table, period position, year and territory, and the hooks
// through which it asks the main window (switch to a table, take a year) and
// the windows of other subsystems (control, one-cell autocalc, exports, the
// settings window, the log window) to act. A hook left empty hides or
// disables its command.

#include "consolidation/Consolidator.h"
#include "consolidation/ResultModel.h"
#include "common/Progress.h"
#include "workspace/AccessRights.h"
#include "workspace/Periods.h"
#include "workspace/ReportKey.h"
#include "workspace/TableCatalog.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QWidget;

namespace vexa {
class Prompter;
class WindowState;
namespace db {
class Database;
class LookupSets;
class SettingsStore;
} // namespace db
} // namespace vexa

namespace vexa::consolidation {

// The form name: the object name and the window-state key.
inline const QString ConsolidationWindowName = QStringLiteral("TfSvod");
inline const QString SvodCaption = QStringLiteral("Формирование свода");

// The consolidated data the window's commands work on (consolidated; the
// work key is set while the grid shows the window's work rows, else 0: SVOD).
using ConsolidatedKey = workspace::ReportKey;

enum class ControlKind { Control, InterForm, InterYear };
enum class ExportKind { Word, Excel, Html };

struct SvodContext {
    SvodContext(db::Database& d, db::SettingsStore& s, const db::LookupSets& l, Prompter& p,
                const workspace::TableCatalog& c, const workspace::PeriodTable& pt, WindowState& ws)
        : db(d), settings(s), lookups(l), prompter(p), catalog(c), periods(pt), state(ws)
    {
    }

    db::Database& db;
    db::SettingsStore& settings;
    const db::LookupSets& lookups;
    Prompter& prompter;
    const workspace::TableCatalog& catalog;
    const workspace::PeriodTable& periods;
    WindowState& state;

    workspace::ThemeInfo theme;      // the main window's theme
    workspace::TableInfo table;      // the main window's selected table
    int periodPosition = 0;          // position in the main window's period list
    int year = 0;                    // the main window's year
    QString territory;               // LPUDefa, the territory to preselect
    int scope = 1;                   // 1 current table, 2 group of tables (TBLNAMES)
    bool fitColumns = false;         // the main window's fit setting
    bool administrator = false;      // user "sa": the grid may be corrected
    // The user's rights on the main window's table: viewing opens the window
    // and shows stored consolidations; building, the autocalc and the
    // administrator's corrections need the edit right. None: every right.
    const workspace::AccessRights* rights = nullptr;
    QString programFolder;           // where the missing-territories log goes

    // The main window follows the window: another table, another year.
    std::function<void(const workspace::TableInfo&)> switchTable;
    std::function<void(int)> setYear;
    // Other subsystems' windows on the consolidated data.
    std::function<void(ControlKind, const ConsolidatedKey&)> openControl;
    // F10: the autocalc window; empty: the consolidator's own autocalc.
    std::function<void(const ConsolidatedKey&)> autocalc;
    // F11 (showFormula false) and Ctrl+F11 on the grid's cell; empty: not offered.
    std::function<void(const ConsolidatedKey&, const QString& row, const QString& field, bool showFormula)> oneCell;
    std::function<void(ExportKind, const ConsolidatedKey&)> exportGrid;
    std::function<void()> openSettings;
    std::function<void(const QString& path)> openLog;
};

class ConsolidationWindow : public QDialog {
    Q_OBJECT
public:
    explicit ConsolidationWindow(SvodContext context, QWidget* parent = nullptr);
    ~ConsolidationWindow() override;

    // "Закрыть" (and Esc, the close box): requests a stop during a build,
    // else releases the work rows and closes.
    void reject() override;

    // Controls, for the main window and for tests.
    QTableWidget* territories() const { return territories_; }
    QComboBox* periodList() const { return periodBox_; }
    QSpinBox* yearBox() const { return yearBox_; }
    QComboBox* groupList() const { return groupTableBox_; }
    QCheckBox* allTablesBox() const { return allTablesBox_; }
    QCheckBox* institutionsBox() const { return showInstitutionsBox_; }
    QCheckBox* alphabeticBox() const { return alphabeticBox_; }
    QPushButton* buildButton() const { return buildButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QPushButton* missingButton() const { return missingButton_; }
    QPushButton* excelButton() const { return excelButton_; }
    QTableView* grid() const { return grid_; }
    ResultModel* result() const { return model_; }
    QLineEdit* formField() const { return formEdit_; }
    QLineEdit* tableField() const { return tableEdit_; }
    QPushButton* previousButton() const { return previousButton_; }
    QPushButton* nextButton() const { return nextButton_; }
    QWidget* navigationPanel() const { return navigationPanel_; }
    const Consolidator& consolidator() const { return *consolidator_; }
    const workspace::TableInfo& currentTable() const { return ctx_.table; }

    // Selects a territory of the list by KODIF.A; false when it is not listed.
    bool selectTerritory(const QString& a);

    // "Сформировать".
    void buildClick();
    // "Перейти", "Предыдущая", "Следующая" (theme "999").
    void goToClick();
    void stepClick(int delta);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class RunProgress;

    void setUp();                     // the showing steps, again for each table
    void fillTerritories(const QString& keepA = QString());
    QString selectedTerritory() const;
    std::optional<ConsolidationPeriod> selectedPeriod() const;
    workspace::TableInfo consolidatedTable() const;
    ConsolidatedKey key() const;
    void showResult(const Target& target, const BuildResult& result);
    void stepTo(const workspace::TableInfo& table);
    void runAutocalc();
    void oneCell(bool showFormula);
    void storeLineIfEdited();
    void updateNavigation();
    void fitGrid();
    bool mayEdit() const;
    void requireEdit() const;

    SvodContext ctx_;
    std::unique_ptr<RunProgress> progress_;
    std::unique_ptr<Consolidator> consolidator_;
    ResultModel* model_ = nullptr;
    std::vector<ConsolidationPeriod> periodsList_;
    std::optional<Target> shown_;
    bool running_ = false;
    bool lineEdited_ = false;
    bool stepping_ = false;

    QMenuBar* menuBar_ = nullptr;
    QAction* tablesMenu_ = nullptr;
    QAction* previousAction_ = nullptr;
    QAction* nextAction_ = nullptr;
    QWidget* upperPanel_ = nullptr;
    QTableWidget* territories_ = nullptr;
    QCheckBox* showInstitutionsBox_ = nullptr;
    QCheckBox* alphabeticBox_ = nullptr;
    QComboBox* periodBox_ = nullptr;
    QSpinBox* yearBox_ = nullptr;
    QLabel* groupLabel_ = nullptr;
    QComboBox* groupTableBox_ = nullptr;
    QWidget* navigationPanel_ = nullptr;
    QLineEdit* formEdit_ = nullptr;
    QLineEdit* tableEdit_ = nullptr;
    QPushButton* goToButton_ = nullptr;
    QPushButton* previousButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QCheckBox* allTablesBox_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* waitLabel_ = nullptr;
    QPushButton* buildButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* missingButton_ = nullptr;
    QPushButton* wordButton_ = nullptr;
    QPushButton* excelButton_ = nullptr;
    QPushButton* htmlButton_ = nullptr;
    QPushButton* settingsButton_ = nullptr;
    QCheckBox* fitBox_ = nullptr;
    QTableView* grid_ = nullptr;
};

} // namespace vexa::consolidation
