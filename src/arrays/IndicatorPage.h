#pragma once
// The page "Показатели" of the settings window: the list of indicators the
// analytic tables compare with (the name, the region's and the federation's
// value editable; the period and the year shown), in stored order or by
// name ("По алфавиту"), and the table, territory, row and column of the
// current one. Every change is written at once, and only with the edit
// right on the indicator's table; a refused change is told and undone.

#include "arrays/AnalyticTable.h"
#include "settings/SettingsDialog.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QTableWidget;

namespace vexa {
class Prompter;
class WindowState;
} // namespace vexa

namespace vexa::workspace {
class Workbench;
}

namespace vexa::arrays {

inline const QString IndicatorPageCaption = QStringLiteral("Показатели");
inline const QString WrongIndicatorValueText = QStringLiteral("Значение \"%1\" не является числом!");

class IndicatorPage final : public QWidget {
    Q_OBJECT
public:
    IndicatorPage(db::Database& db, const workspace::AccessRights& rights, Prompter& prompter, WindowState& state,
                  bool fullNames, QWidget* parent = nullptr);
    ~IndicatorPage() override;

    // Reads the list again; the indicator `id` (else the current one) stays current.
    void reload(int id = 0);
    // The indicator of the current line; none for an empty list.
    std::optional<Indicator> current() const;
    bool makeCurrent(int id);
    // Writes the text of a cell (column 0: name, 3: region, 4: federation)
    // of line `row`, as the grid's editing does; false when refused.
    bool edit(int row, int column, const QString& text);

    QTableWidget* grid() const { return grid_; }
    QCheckBox* alphabeticBox() const { return alphabeticBox_; }
    QLabel* tableLabel() const { return tableLabel_; }
    QLabel* territoryLabel() const { return territoryLabel_; }
    QLabel* rowLabel() const { return rowLabel_; }
    QLabel* columnLabel() const { return columnLabel_; }

private:
    void showDetails();
    void fill(int row, const Indicator& i);

    std::unique_ptr<IndicatorStore> store_;
    Prompter& prompter_;
    WindowState& state_;
    bool fullNames_ = false;
    std::vector<Indicator> list_;
    bool filling_ = false;

    QTableWidget* grid_ = nullptr;
    QCheckBox* alphabeticBox_ = nullptr;
    QLabel* tableLabel_ = nullptr;
    QLabel* territoryLabel_ = nullptr;
    QLabel* rowLabel_ = nullptr;
    QLabel* columnLabel_ = nullptr;
};

// The page as a tab of the settings window; `currentId`: the indicator current at first.
settings::ConfigPage indicatorConfigPage(workspace::Workbench& bench, int currentId = 0);

} // namespace vexa::arrays
