#pragma once
// How the main window's grid edits its table: the keys the grid reports
// (Delete, the add-number key, Enter, Esc), leaving a cell or a row (the
// row is saved; a refused row keeps the cursor), a new row nobody typed
// into dropped when the grid loses the focus, filling and clearing, and the
// navigators' buttons. The rules of the data are the TableModel's.

#include "app/MainGrid.h"
#include "workspace/MainWindowPort.h"
#include "workspace/TableModel.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace vexa::app {

class GridEditor : public QObject {
    Q_OBJECT
public:
    // `guarded` runs work and sends its error to the window's handler.
    using Guard = std::function<void(const std::function<void()>&)>;
    GridEditor(MainGrid* grid, Guard guarded, QObject* parent = nullptr);

    void setModel(workspace::TableModel* model);
    void addNavigator(GridNavigator* navigator);

    // "Заполнить &таблицу" (Menu) and the navigator's insert (Grid): the
    // new row becomes current.
    void fill(workspace::CommandSource source);
    // "&Удалить данные..." and the list tables' "Очистить таблицу...".
    void clearData();

    // The navigators follow the grid's position and the row's state.
    void updateNavigators();
    void setNavigatorsEnabled(bool on);
    void setNavigatorsVisible(bool on);
    void setMultiRow(bool multiRow);

private:
    void deleteKey();
    void addNumber();
    void cellLeft(const QModelIndex& previous);
    void submit();
    void escape();
    void focusLeft();
    void navigatorClick(int button);
    void takeNewRow(int row);

    MainGrid* grid_;
    Guard guarded_;
    workspace::TableModel* model_ = nullptr;
    std::vector<GridNavigator*> navigators_;
    bool restoringCell_ = false;
    int insertedRow_ = -1; // the row the fill command just appended
    bool insertTouched_ = false;
};

// While a run works on the window's data the grid (its frozen columns
// included) takes no edit; given back, the table is read again (`reload`).
class MainGridHold final : public workspace::GridHold {
public:
    MainGridHold(MainGrid* grid, std::function<void()> reload, GridEditor::Guard guarded);
    ~MainGridHold() override;
    void release() override;

private:
    void giveBack();

    QPointer<MainGrid> grid_;
    QPointer<QTableView> frozen_;
    std::function<void()> reload_;
    GridEditor::Guard guarded_;
    QAbstractItemView::EditTriggers gridTriggers_;
    QAbstractItemView::EditTriggers frozenTriggers_;
    int unwinding_ = std::uncaught_exceptions();
    bool released_ = false;
};

} // namespace vexa::app
