#pragma once
// The frame every analytic-array window shares: the territory list (with
// or without institutions, by code or by name), the group table chosen in
// the window when the array works on a group table, the form and table
// labels, the buttons "Сформировать" and "Закрыть" ("Прервать" while a
// build runs), the three document buttons, the wait label and the gauge,
// and the result grid. Each array adds its own choosers to the upper panel
// and builds its grid; the frame runs the build, lets the user stop it, and
// makes the documents of a complete result only.
//
// Alt+Enter hides or shows the upper panel and gives the grid the focus.

#include "arrays/ArrayCommands.h"
#include "arrays/ArrayGrid.h"
#include "arrays/ArrayRequest.h"
#include "workspace/TableCatalog.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QSplitter;
class QPushButton;
class QTableView;
class QTableWidget;
class QWidget;

namespace vexa {
class Progress;
}
namespace vexa::workspace {
class Workbench;
}

namespace vexa::arrays {

class ArrayChartWidget;
class ArrayGridModel;
struct ChartData;

inline const QString& BuildStoppedText = StoppedText;
inline const QString WaitText = QStringLiteral("Ждите. Идет процесс...");

class ArrayWindow : public QDialog {
    Q_OBJECT
public:
    ~ArrayWindow() override;

    const ArrayGrid& result() const { return grid_; }
    bool isBuilding() const { return building_; }
    // The table the array reads: the main window's current table, or the
    // group table chosen in the window.
    const workspace::TableInfo& selectedTable() const { return selected_; }
    // KODIF.A and the shown name of the territory chosen; empty when none.
    QString territoryCode() const;
    QString territoryName() const;
    // Makes the territory of that KODIF.A current; false when not listed.
    bool chooseTerritory(const QString& code);

    // The document buttons' work (also for tests).
    void exportDocument(documents::DocumentKind kind);
    // "Сформировать".
    void build();
    // The chart beside the grid; null for an array without one.
    ArrayChartWidget* chart() const { return chart_; }
    // The grid's rows the user selected (any cell of a row), in order; empty when none.
    std::vector<int> selectedRows() const;
    // Selects whole grid rows (also for tests).
    void selectRows(const std::vector<int>& rows);
    // "Закрыть"; during a build the request to stop it.
    void reject() override;

protected:
    // `formName` is the window's object name and its state key.
    ArrayWindow(workspace::Workbench& bench, ArrayKind kind, ArrayScope scope, const QString& formName,
                const QString& title, QWidget* parent);

    // Where an array puts its own choosers: a grid to the right of the
    // territory list, below the group-table chooser and the labels.
    QGridLayout* chooserArea() const { return choosers_; }
    // Called once the subclass has made its controls: reads the lists and
    // the states, and restores the placement.
    void finishSetup();

    // Builds the result into `grid`, polling `progress` between items (a
    // stop leaves the rows made so far); false when the build did not start
    // (the user was told why). Errors propagate. The frame fills the
    // heading's table and territory first.
    virtual bool buildArray(Progress& progress, ArrayGrid& grid) = 0;
    // The selected table changed (the group table chosen, or at the start):
    // the lists of rows and columns are read again.
    virtual void selectedTableChanged() {}
    // The document options of this array beyond the frame's (the grid's
    // row-number column).
    virtual ArrayDocumentOptions documentOptions() const;
    // The controls locked during a build beyond the frame's own.
    virtual void setChoosersEnabled(bool) {}
    // The result is shown again (after a build): the array arranges its columns.
    virtual void resultShown() {}
    // A build's outcome as the window's result: a refusal is shown and gives
    // false; otherwise `grid` (holding the frame's heading) takes the
    // outcome's grid, whose heading keeps the frame's table and territory
    // where the build left them empty.
    bool takeResult(BuildOutcome& outcome, ArrayGrid& grid);
    // Alt+Enter hid (false) or showed (true) the upper panel with the choosers.
    virtual void panelShown(bool) {}
    // The result grid, for controls an array puts over it.
    QWidget* resultGrid() const;
    // Columns from the third on: titles word under word in narrow columns
    // (`stacked`), or on one line as wide as the title; `fit` makes all
    // columns share the window's width.
    void arrangeMemberColumns(bool stacked, bool fit);
    // All columns share the window's width, or keep their own.
    void fitColumns(bool fit);
    // Puts a chart beside the grid (a splitter between them): `make` draws
    // the grid's selected rows, or all rows when none is selected, after
    // each build and each change of the selection.
    void attachChart(std::function<ChartData(const ArrayGrid&)> make);
    // Draws the chart again (the array's own chart options changed).
    void refreshChart();

    workspace::Workbench& bench() const { return bench_; }
    ArrayKind kind() const { return kind_; }
    ArrayScope scope() const { return scope_; }
    const QString& formName() const { return formName_; }

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fillTerritories(const QString& keep);
    void chooseGroupTable(int index);
    void setBusy(bool busy);
    void updateDocumentButtons();
    void showResult();
    int widestWord(int column) const;
    void fitTitleHeight();
    void togglePanel();
    std::optional<GridSelection> selection() const;

    workspace::Workbench& bench_;
    ArrayKind kind_;
    ArrayScope scope_;
    QString formName_;
    workspace::TableInfo selected_;
    std::vector<workspace::TableInfo> groups_;

    QWidget* upper_ = nullptr;
    QGridLayout* choosers_ = nullptr;
    QTableWidget* territories_ = nullptr;
    QCheckBox* alphabeticBox_ = nullptr;
    QCheckBox* showInstitutionsBox_ = nullptr;
    QLabel* groupLabel_ = nullptr;
    QComboBox* groupBox_ = nullptr;
    QLabel* formLabel_ = nullptr;
    QLabel* tableLabel_ = nullptr;
    QPushButton* buildButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* wordButton_ = nullptr;
    QPushButton* excelButton_ = nullptr;
    QPushButton* htmlButton_ = nullptr;
    QLabel* waitLabel_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QTableView* resultView_ = nullptr;
    ArrayGridModel* model_ = nullptr;
    QSplitter* splitter_ = nullptr;
    ArrayChartWidget* chart_ = nullptr;
    std::function<ChartData(const ArrayGrid&)> makeChart_;

    ArrayGrid grid_;
    bool complete_ = false; // the grid holds a whole build
    bool building_ = false;
    Progress* progress_ = nullptr;
};

} // namespace vexa::arrays
