#pragma once
// The settings window "Настройки программы": the shared settings of NASTR,
// the default territory, the reference of institutions and consolidated
// territories, the control and autocalc conditions and the generator of
// keys. Opened whole (on "Общие"), or with the tab "Территория" alone to
// choose the default territory; in that case without its navigator, and the
// window's kept values are neither read nor written.
//
// Only the administrator changes the reference, the conditions and the
// generator; everyone else sees them read-only. The window takes what it
// needs from ConfigContext, so that it does not depend on the main window;
// the view settings that apply at once reach the open grids through
// ConfigContext::applyView.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace vexa {
class Prompter;
class WindowState;
namespace db {
class Database;
class SettingsStore;
} // namespace db
namespace workspace {
class TableCatalog;
}
} // namespace vexa

namespace vexa::settings {

class ConditionPage;
class TerritoryReference;

// The form name: the object name and the window-state key.
inline const QString SettingsDialogName = QStringLiteral("TFConfig");
inline const QString ConfigCaption = QStringLiteral("Настройки программы");
inline const QString SaveTerritoryQuestion = QStringLiteral("Сохранить изменения на закладке \"Территория\"?");
inline const QString SaveCaption = QStringLiteral("Сохранение");
inline constexpr int DefaultCellsColor = 12639424;

// Full: every tab; TerritoryOnly: the tab "Территория" alone; PageOnly:
// the first page of ConfigContext::pages alone.
enum class ConfigMode { Full, TerritoryOnly, PageOnly };

// A tab another subsystem adds after the window's own ones (the indicator
// list of the analytic tables); made when the window opens.
struct ConfigPage {
    QString caption;
    std::function<QWidget*(QWidget* parent)> make;
};

struct ConfigContext {
    db::Database& db;
    db::SettingsStore& settings;
    Prompter& prompter;
    WindowState& state;
    const workspace::TableCatalog& catalog;
    QString themeCode;          // the main window's theme
    int ntbl = 0;               // and table (the condition pages start on it)
    int year = 0;               // and year (conditions are checked for it)
    bool administrator = false; // the administrator right of the run
    // "№ стр." and "Период", "Год", "Учреждение" shown or hidden at once.
    std::function<void(bool showNstr, bool showPerLpu)> applyView;
    std::vector<ConfigPage> pages;
    // "Точность...": opens the column precision window over the given
    // parent; the button is shown only when it is set.
    std::function<void(QWidget* parent)> openPrecision;
};

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(ConfigContext context, ConfigMode mode, QWidget* parent = nullptr);
    ~SettingsDialog() override;

    // Closing ("&Закрыть", the close box, Esc): the question about a
    // pending default territory (Cancel keeps the window open), then the
    // writes of every setting.
    void done(int result) override;

    ConfigMode mode() const { return mode_; }
    QTabWidget* pages() const { return pages_; }
    // The tabs shown, by caption, in order.
    QStringList visibleTabs() const;
    void showTab(const QString& caption);

    // "Общие".
    QCheckBox* nonEmptyRowsBox() const { return nonEmptyRowsBox_; }
    QComboBox* regionBox() const { return regionBox_; }
    QComboBox* federationBox() const { return federationBox_; }
    QCheckBox* medicalVersionBox() const { return medicalVersionBox_; }
    QLineEdit* generatorEdit() const { return generatorEdit_; }
    QPushButton* generatorButton() const { return generatorButton_; }
    QPushButton* maxPlusOneButton() const { return maxPlusOneButton_; }
    QPushButton* precisionButton() const { return precisionButton_; }
    QGroupBox* templateGroup() const { return templateGroup_; }
    QRadioButton* templateChoice(int index) const;
    QRadioButton* officeChoice(int index) const;
    QCheckBox* fullNamesBox() const { return fullNamesBox_; }
    // "Вид".
    QCheckBox* rowCodeBox() const { return rowCodeBox_; }
    QCheckBox* periodColumnsBox() const { return periodColumnsBox_; }
    QCheckBox* colorCellsBox() const { return colorCellsBox_; }
    QComboBox* colorBox() const { return colorBox_; }
    QWidget* colorPanel() const { return colorPanel_; }
    QRadioButton* periodNamesChoice(int index) const;
    // "Территория", "Своды".
    QTableWidget* institutionGrid() const { return institutionGrid_; }
    QWidget* institutionNavigator() const { return institutionNavigator_; }
    QPushButton* deleteAllButton() const { return deleteAllButton_; }
    QPushButton* applyButton() const { return applyButton_; }
    QTableWidget* unitGrid() const { return unitGrid_; }
    QWidget* unitNavigator() const { return unitNavigator_; }
    QPushButton* deleteAllUnitsButton() const { return deleteAllUnitsButton_; }
    QLabel* compositionLabel() const { return compositionLabel_; }
    QCheckBox* alphabeticBox() const { return alphabeticBox_; }
    QPushButton* closeButton() const { return closeButton_; }
    ConditionPage* controlPage() const { return controlPage_; }
    ConditionPage* calcPage() const { return calcPage_; }

    // The institution code that "При&менить" would write.
    const QString& pendingDefault() const { return pending_; }

    // Commands (the buttons call them; they do nothing without the right).
    void applyClick();
    void institutionDoubleClicked(int row);
    void insertInstitutionClick();
    void deleteInstitutionClick();
    void deleteAllClick();
    void insertUnitClick();
    void deleteUnitClick();
    void generatorClick();
    void maxPlusOneClick();

private:
    void buildCommon(QWidget* page);
    void buildView(QWidget* page);
    void buildTerritory(QWidget* page);
    void buildUnits(QWidget* page);
    QWidget* buildNavigator(QTableWidget* grid, std::vector<QToolButton*>& buttons, QToolButton*& insert,
                            QToolButton*& remove, QWidget* parent);
    void loadSettings();
    void fillUnitCodes();
    void fillInstitutions(const QString& keepA);
    void fillUnits(const QString& keepA);
    void tabChanged(int index);
    void institutionMoved();
    void unitMoved();
    void renamed(QTableWidget* grid, int row, int column);
    void officeChanged();
    void colorCellsChanged();
    void viewChanged();
    void periodNamesChanged();
    void setGeneratorLocked(bool locked);
    void updateDeleteAll();
    bool closeQuery();
    void writeSettings();
    QString currentA(QTableWidget* grid) const;
    template <class F>
    bool attempt(F&& work);

    ConfigContext ctx_;
    ConfigMode mode_;
    std::unique_ptr<TerritoryReference> reference_;
    QString pending_;      // the pending default territory
    QString remembered_;   // the institution current in the territory grid
    bool filling_ = false;
    bool closing_ = false;
    bool fullNames_ = false; // NewLpuB when the window opened
    bool medicalVersionShown_ = true; // MedVersion in force when the window opened

    QTabWidget* pages_ = nullptr;
    QWidget* commonPage_ = nullptr;
    QWidget* viewPage_ = nullptr;
    QWidget* territoryPage_ = nullptr;
    QWidget* unitsPage_ = nullptr;
    ConditionPage* controlPage_ = nullptr;
    ConditionPage* calcPage_ = nullptr;

    QCheckBox* nonEmptyRowsBox_ = nullptr;
    QComboBox* regionBox_ = nullptr;
    QComboBox* federationBox_ = nullptr;
    QCheckBox* medicalVersionBox_ = nullptr;
    QLineEdit* generatorEdit_ = nullptr;
    QPushButton* generatorButton_ = nullptr;
    QPushButton* maxPlusOneButton_ = nullptr;
    QPushButton* precisionButton_ = nullptr;
    QGroupBox* templateGroup_ = nullptr;
    QButtonGroup* templateChoices_ = nullptr;
    QGroupBox* officeGroup_ = nullptr;
    QButtonGroup* officeChoices_ = nullptr;
    QCheckBox* fullNamesBox_ = nullptr;

    QCheckBox* rowCodeBox_ = nullptr;
    QCheckBox* periodColumnsBox_ = nullptr;
    QCheckBox* colorCellsBox_ = nullptr;
    QWidget* colorPanel_ = nullptr;
    QComboBox* colorBox_ = nullptr;
    QButtonGroup* periodNameChoices_ = nullptr;

    QTableWidget* institutionGrid_ = nullptr;
    QWidget* institutionNavigator_ = nullptr;
    std::vector<QToolButton*> institutionNavigatorButtons_;
    QToolButton* insertInstitutionButton_ = nullptr;
    QToolButton* deleteInstitutionButton_ = nullptr;
    QPushButton* deleteAllButton_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QTableWidget* unitGrid_ = nullptr;
    QWidget* unitNavigator_ = nullptr;
    std::vector<QToolButton*> unitNavigatorButtons_;
    QToolButton* insertUnitButton_ = nullptr;
    QToolButton* deleteUnitButton_ = nullptr;
    QPushButton* deleteAllUnitsButton_ = nullptr;
    QLabel* compositionLabel_ = nullptr;
    QCheckBox* alphabeticBox_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace vexa::settings
