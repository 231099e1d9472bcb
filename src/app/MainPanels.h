#pragma once
// The panels of the main window: the "go to table" fields (in the upper
// panel and in the compact panel that stands in for it), the period panel,
// the territory panel and the title strip above the grid. They hold
// controls only; the window decides what they do.

#include <QFrame>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QListWidget;
class QToolBar;
class QToolButton;

namespace vexa::app {

class GridNavigator;
class MainCommandSet;

// "Форма", "Таблица", "Перейти" and the steps to the previous and the next
// table: stacked in the upper panel, in a row in the compact one.
class TableGoToPanel : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Stacked, Row };
    // The controls' object names end with `suffix` ("" and "2"); `goName`
    // names the button ("Button3", "Button4").
    TableGoToPanel(Shape shape, const QString& suffix, const QString& goName, QAction* previous, QAction* next,
                   QWidget* parent = nullptr);

    QString formText() const;
    QString tableText() const;
    void setTexts(const QString& form, const QString& table);

signals:
    // "Перейти" or Enter in a field.
    void goToRequested();
    // A field was left: the other panel shows the same.
    void edited();

private:
    QLineEdit* form_ = nullptr;
    QLineEdit* table_ = nullptr;
};

// The upper panel: the tool bar with "Экспорт только непустых строк", the
// theme and its periodicity, the theme's tables, the holiday picture and
// the "go to table" fields.
class UpperPanel : public QFrame {
    Q_OBJECT
public:
    UpperPanel(const MainCommandSet& commands, QWidget* parent = nullptr);
    QToolBar* toolBar() const { return toolBar_; }
    QCheckBox* nonEmptyRowsBox() const { return nonEmptyRows_; }
    QComboBox* themeBox() const { return theme_; }
    QLabel* periodicityLabel() const { return periodicity_; }
    QListWidget* tableList() const { return tables_; }
    QLabel* holidayLabel() const { return holiday_; }
    TableGoToPanel* goTo() const { return goTo_; }

private:
    QToolBar* toolBar_ = nullptr;
    QCheckBox* nonEmptyRows_ = nullptr;
    QComboBox* theme_ = nullptr;
    QLabel* periodicity_ = nullptr;
    QListWidget* tables_ = nullptr;
    QLabel* holiday_ = nullptr;
    TableGoToPanel* goTo_ = nullptr;
};

// "Отчетный период", the year and "Отображать данные только за отчетный период".
class PeriodPanel : public QFrame {
    Q_OBJECT
public:
    explicit PeriodPanel(QWidget* parent = nullptr);
    QComboBox* periodBox() const { return period_; }
    QSpinBox* yearBox() const { return year_; }
    QCheckBox* periodOnlyBox() const { return periodOnly_; }

private:
    QComboBox* period_ = nullptr;
    QSpinBox* year_ = nullptr;
    QCheckBox* periodOnly_ = nullptr;
};

// "Территория", the default territory's name and its button, "Отображать
// данные только по выбранной территории" and the gauges of long runs.
class TerritoryPanel : public QFrame {
    Q_OBJECT
public:
    TerritoryPanel(QAction* defaultTerritory, QWidget* parent = nullptr);
    QLabel* nameLabel() const { return name_; }
    QCheckBox* territoryOnlyBox() const { return territoryOnly_; }
    // "Gauge1", the gauge of the main window's long runs (hidden between them).
    QProgressBar* gauge() const { return gauge_; }

private:
    QLabel* name_ = nullptr;
    QCheckBox* territoryOnly_ = nullptr;
    QProgressBar* gauge_ = nullptr;
};

// The table's title, "Комментарии к заполнению" and the navigator on its rows.
class TableTitleStrip : public QWidget {
    Q_OBJECT
public:
    explicit TableTitleStrip(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    QToolButton* commentsButton() const { return comments_; }
    GridNavigator* navigator() const { return navigator_; }

private:
    QLabel* title_ = nullptr;
    QToolButton* comments_ = nullptr;
    GridNavigator* navigator_ = nullptr;
};

QFrame* panelFrame(QWidget* parent, const QString& name);

} // namespace vexa::app
