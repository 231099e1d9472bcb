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

inline const QString ConfigWindowName = QStringLiteral("TFConfig");
inline const QString ConfigCaption = QStringLiteral("Настройки программы");
inline const QString SaveTerritoryQuestion = QStringLiteral("Сохранить изменения на закладке \"Территория\"?");
inline const QString SaveCaption = QStringLiteral("Сохранение");
inline constexpr int DefaultCellsColor = 12639424;

enum class ConfigMode { Full, TerritoryOnly };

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
    QCheckBox* expEmptyBox() const { return cbExpEmpty_; }
    QComboBox* regionBox() const { return cbKodZelmObl_; }
    QComboBox* federationBox() const { return cbKodRF_; }
    QCheckBox* medVersionBox() const { return cbMedVersion_; }
    QLineEdit* generatorEdit() const { return edGen_; }
    QPushButton* generatorButton() const { return btnGen_; }
    QPushButton* maxPlusOneButton() const { return btnMax_; }
    QGroupBox* templateGroup() const { return rgDotUsed_; }
    QRadioButton* templateChoice(int index) const;
    QRadioButton* officeChoice(int index) const;
    QCheckBox* fullNamesBox() const { return cbNewLpuB_; }
    // "Вид".
    QCheckBox* rowCodeBox() const { return cbShowNstr_; }
    QCheckBox* periodColumnsBox() const { return cbShowPerLpu_; }
    QCheckBox* colorCellsBox() const { return cbColorCells_; }
    QComboBox* colorBox() const { return cbColor_; }
    QWidget* colorPanel() const { return colorPanel_; }
    QRadioButton* periodNamesChoice(int index) const;
    // "Территория", "Своды".
    QTableWidget* institutionGrid() const { return gridLpu_; }
    QWidget* institutionNavigator() const { return navLpu_; }
    QPushButton* deleteAllButton() const { return btnDelAll_; }
    QPushButton* applyButton() const { return btnApply_; }
    QTableWidget* unitGrid() const { return gridSvod_; }
    QWidget* unitNavigator() const { return navSvod_; }
    QPushButton* deleteAllUnitsButton() const { return btnDelAllSvod_; }
    QLabel* compositionLabel() const { return lblComposition_; }
    QCheckBox* alphabeticBox() const { return cbSort_; }
    QPushButton* closeButton() const { return btnClose_; }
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

    QTabWidget* pages_ = nullptr;
    QWidget* tsCommon_ = nullptr;
    QWidget* tsView_ = nullptr;
    QWidget* tsTerritory_ = nullptr;
    QWidget* tsSvod_ = nullptr;
    ConditionPage* controlPage_ = nullptr;
    ConditionPage* calcPage_ = nullptr;

    QCheckBox* cbExpEmpty_ = nullptr;
    QComboBox* cbKodZelmObl_ = nullptr;
    QComboBox* cbKodRF_ = nullptr;
    QCheckBox* cbMedVersion_ = nullptr;
    QLineEdit* edGen_ = nullptr;
    QPushButton* btnGen_ = nullptr;
    QPushButton* btnMax_ = nullptr;
    QGroupBox* rgDotUsed_ = nullptr;
    QButtonGroup* dotUsed_ = nullptr;
    QGroupBox* rgMsOo_ = nullptr;
    QButtonGroup* msOo_ = nullptr;
    QCheckBox* cbNewLpuB_ = nullptr;

    QCheckBox* cbShowNstr_ = nullptr;
    QCheckBox* cbShowPerLpu_ = nullptr;
    QCheckBox* cbColorCells_ = nullptr;
    QWidget* colorPanel_ = nullptr;
    QComboBox* cbColor_ = nullptr;
    QButtonGroup* nazvPer_ = nullptr;

    QTableWidget* gridLpu_ = nullptr;
    QWidget* navLpu_ = nullptr;
    std::vector<QToolButton*> navLpuButtons_;
    QToolButton* insertLpu_ = nullptr;
    QToolButton* deleteLpu_ = nullptr;
    QPushButton* btnDelAll_ = nullptr;
    QPushButton* btnApply_ = nullptr;
    QTableWidget* gridSvod_ = nullptr;
    QWidget* navSvod_ = nullptr;
    std::vector<QToolButton*> navSvodButtons_;
    QToolButton* insertSvod_ = nullptr;
    QToolButton* deleteSvod_ = nullptr;
    QPushButton* btnDelAllSvod_ = nullptr;
    QLabel* lblComposition_ = nullptr;
    QCheckBox* cbSort_ = nullptr;
    QPushButton* btnClose_ = nullptr;
};

} // namespace vexa::settings
