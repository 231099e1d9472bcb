#pragma once
// The two arrays through the periods of a year, each with a chart beside
// its grid:
// - "Формирование строчного временного массива": one row of the table for
//   one territory, a grid row per stored period, the checked columns across;
//   a line per column over the periods;
// - "Формирование территориального временного массива": one cell (a row and
//   a column) for every member of the territory, the periods across and
//   "Итого" as their sum or their mean; a line per member over the periods.

#include "arrays/ArrayWindow.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace vexa::arrays {

class TimeArrays;

inline const QString RowTimeArrayWindowName = QStringLiteral("TfStrArrTime");
inline const QString TerritoryTimeArrayWindowName = QStringLiteral("TfStrTerrTime");

// What both time windows share: the year ("eGodPo"), the row ("CB1") and
// the box that fits the grid into the window ("cbAlign").
class TimeArrayWindow : public ArrayWindow {
    Q_OBJECT
public:
    ~TimeArrayWindow() override;

protected:
    TimeArrayWindow(workspace::Workbench& bench, ArrayKind kind, ArrayScope scope, const QString& formName,
                    const QString& title, ArrayLinks links, QWidget* parent);

    void selectedTableChanged() override { readLists(); }
    void setChoosersEnabled(bool on) override;
    void resultShown() override;
    // The column list of the year read again.
    virtual void columnsRead() = 0;
    // Fills the heading's year and row after a build.
    void finishHeading(ArrayGrid& grid) const;
    int year() const;
    QString row() const;

    TimeArrays& arrays() const { return *arrays_; }
    QWidget* controls_ = nullptr; // holds the array's own choosers
    QComboBox* rowBox_ = nullptr;
    QSpinBox* yearBox_ = nullptr;
    QCheckBox* fitBox_ = nullptr;

private:
    void readLists();

    ArrayLinks links_;
    std::unique_ptr<TimeArrays> arrays_;
};

class RowTimeArrayWindow final : public TimeArrayWindow {
    Q_OBJECT
public:
    RowTimeArrayWindow(workspace::Workbench& bench, ArrayScope scope, ArrayLinks links = {},
                       QWidget* parent = nullptr);

protected:
    bool buildArray(Progress& progress, ArrayGrid& grid) override;
    void columnsRead() override;
    void setChoosersEnabled(bool on) override;

private:
    QListWidget* columns_ = nullptr;
    QToolButton* checkAll_ = nullptr;
    QToolButton* uncheckAll_ = nullptr;
};

class TerritoryTimeArrayWindow final : public TimeArrayWindow {
    Q_OBJECT
public:
    TerritoryTimeArrayWindow(workspace::Workbench& bench, ArrayScope scope, ArrayLinks links = {},
                             QWidget* parent = nullptr);

protected:
    bool buildArray(Progress& progress, ArrayGrid& grid) override;
    void columnsRead() override;
    void setChoosersEnabled(bool on) override;

private:
    QComboBox* columnBox_ = nullptr;
    QRadioButton* sumButton_ = nullptr;
    QRadioButton* meanButton_ = nullptr;
};

} // namespace vexa::arrays
