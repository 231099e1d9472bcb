#pragma once
// "Формирование аналитических таблиц": one cell of the table (a row and a
// column) for the members of the chosen territory, compared with the
// reference indicator of the region ("области") or of the federation
// ("РФ"); the indicator list's commands; a bar chart of the members
// against the reference line beside the grid.

#include "arrays/AnalyticTable.h"
#include "arrays/ArrayWindow.h"

#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace vexa::arrays {

inline const QString AnalyticTableWindowName = QStringLiteral("TfCompare");

class AnalyticTableWindow final : public ArrayWindow {
    Q_OBJECT
public:
    AnalyticTableWindow(workspace::Workbench& bench, ArrayScope scope, ArrayLinks links = {},
                        QWidget* parent = nullptr);
    ~AnalyticTableWindow() override;

    // The request the choosers make now.
    AnalyticRequest request() const;
    const IndicatorLookup& indicator() const { return lookup_; }

    // The indicator commands (also for tests).
    void appendIndicator(); // "Добавить в список"
    void correctIndicator(); // "Исправить"
    void removeIndicator();  // "Удалить"
    void browseIndicators(); // "Выбор показателя"

protected:
    bool buildArray(Progress& progress, ArrayGrid& grid) override;
    void selectedTableChanged() override { readLists(); }
    void setChoosersEnabled(bool on) override;
    void resultShown() override;

private:
    void readLists();
    void lookUp();
    void showIndicator();

    ArrayLinks links_;
    std::unique_ptr<AnalyticTable> table_;
    std::unique_ptr<IndicatorStore> store_;
    IndicatorLookup lookup_;
    // What the last build compared with, for the chart and "Исправить".
    std::optional<db::Decimal> builtReference_;
    std::optional<db::Decimal> regionValue_;
    bool builtFederal_ = false;
    int valueColumn_ = 1;

    QComboBox* periodBox_ = nullptr;
    QSpinBox* yearBox_ = nullptr;
    QComboBox* rowBox_ = nullptr;
    QListWidget* columnList_ = nullptr;
    QRadioButton* regionButton_ = nullptr;
    QRadioButton* federalButton_ = nullptr;
    QLabel* indicatorLabel_ = nullptr;
    QPushButton* appendButton_ = nullptr;
    QToolButton* chooseButton_ = nullptr;
    QPushButton* correctButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QToolButton* settingsButton_ = nullptr;
};

} // namespace vexa::arrays
