/*
 * Joins a MainGrid's key and focus signals and its navigators' buttons to a TableModel, and runs
 * each data-changing step through the guard so errors reach the window's handler. insertedRow_ and
 * insertTouched_ record the row the last fill appended and whether anything was typed into it, so
 * focusLeft can drop an untouched new row. restoringCell_ keeps the queued move back to a refused
 * row from saving again. MainGridHold turns the grid's edit triggers off for its lifetime, then
 * restores them and reloads on release or on destruction.
 */
#include "app/GridEditor.h"

#include <algorithm>

namespace vexa::app {

using workspace::CommandSource;
using workspace::TableModel;

GridEditor::GridEditor(MainGrid* grid, Guard guarded, QObject* parent)
    : QObject(parent), grid_(grid), guarded_(std::move(guarded))
{
    connect(grid_, &MainGrid::deleteKeyPressed, this, &GridEditor::deleteKey);
    connect(grid_, &MainGrid::addNumberPressed, this, &GridEditor::addNumber);
    connect(grid_, &MainGrid::escapePressed, this, &GridEditor::escape);
    connect(grid_, &MainGrid::submitRequested, this, &GridEditor::submit);
    // Only the previous index is used, because the row being left is the one that gets saved.
    connect(grid_, &MainGrid::cellLeft, this, [this](const QModelIndex& previous, const QModelIndex&) { cellLeft(previous); });
    connect(grid_, &MainGrid::focusLeftGrid, this, &GridEditor::focusLeft);
}

void GridEditor::setModel(TableModel* model)
{
    model_ = model;
    if (!model_)
        return;
    // A change whose top-left row is the inserted row marks that row as typed into, so focusLeft
    // keeps it.
    connect(model_, &TableModel::dataChanged, this, [this](const QModelIndex& topLeft) {
        if (topLeft.row() == insertedRow_)
            insertTouched_ = true;
        updateNavigators();
    });
    // After a reset the old inserted-row index means nothing. The cursor goes to row 0 at its
    // first editable column, or at column 0 when firstEditableColumn returns a negative value.
    connect(model_, &TableModel::modelReset, this, [this] {
        insertedRow_ = -1;
        if (model_->rowCount() > 0)
            grid_->setCurrentIndex(model_->index(0, std::max(0, grid_->firstEditableColumn(0))));
    });
}

void GridEditor::addNavigator(GridNavigator* navigator)
{
    navigators_.push_back(navigator);
    connect(navigator, &GridNavigator::clicked, this, [this](GridNavigator::Button b) { navigatorClick(b); });
}

void GridEditor::takeNewRow(int row)
{
    // A negative row leaves the cursor and the inserted-row tracking as they were.
    if (row < 0)
        return;
    insertedRow_ = row;
    insertTouched_ = false;
    grid_->setFocus();
    grid_->setCurrentIndex(model_->index(row, std::max(0, grid_->firstEditableColumn(row))));
}

void GridEditor::fill(CommandSource source)
{
    if (!model_)
        return;
    guarded_([&] {
        // finishEditing comes first so that a value still in an open editor is written to the
        // model before the model acts on the row.
        grid_->finishEditing();
        takeNewRow(model_->fill(source));
    });
    updateNavigators();
}

void GridEditor::clearData()
{
    if (!model_)
        return;
    guarded_([this] {
        grid_->finishEditing();
        model_->clearData(grid_->currentIndex().row());
    });
}

void GridEditor::deleteKey()
{
    if (!model_)
        return;
    guarded_([this] {
        grid_->finishEditing();
        model_->deleteKey(grid_->currentIndex().row());
    });
}

void GridEditor::addNumber()
{
    if (!model_)
        return;
    guarded_([this] {
        grid_->finishEditing();
        model_->addNumber(grid_->currentIndex());
    });
}

void GridEditor::cellLeft(const QModelIndex& previous)
{
    // Leaving a column or a row saves the row.
    if (restoringCell_ || !model_ || !model_->isEditing())
        return;
    guarded_([&] {
        if (model_->submit())
            return;
        // The row was not saved (a refused period, a refused value): the
        // cursor goes back to it, its values stay as typed.
        if (model_->isEditing() && model_->editingRow() == previous.row()) {
            // A persistent index follows its row if the model shifts rows before the queued call
            // runs, and turns invalid if the row is removed.
            const QPersistentModelIndex back(previous);
            // Queued, so the move back runs after the grid has finished handling the current-cell
            // change that emitted cellLeft.
            QMetaObject::invokeMethod(
                this,
                [this, back] {
                    if (!back.isValid())
                        return;
                    // While the flag is set, the cellLeft emitted by this move returns at once
                    // instead of submitting again.
                    restoringCell_ = true;
                    grid_->setCurrentIndex(back);
                    restoringCell_ = false;
                },
                Qt::QueuedConnection);
        }
    });
    updateNavigators();
}

void GridEditor::submit()
{
    if (!model_ || !model_->isEditing())
        return;
    guarded_([this] { model_->submit(); });
    updateNavigators();
}

void GridEditor::escape()
{
    if (model_ && model_->isEditing())
        model_->revert();
    updateNavigators();
}

void GridEditor::focusLeft()
{
    // A new row nobody typed into is dropped when the grid loses the focus.
    if (model_ && model_->isEditing() && model_->editingRow() == insertedRow_
        && model_->rowState(insertedRow_) == TableModel::RowState::Insert && !insertTouched_)
        model_->revert();
}

void GridEditor::navigatorClick(int button)
{
    if (!model_ || !model_->hasTable())
        return;
    const QModelIndex current = grid_->currentIndex();
    const int rows = model_->rowCount();
    const int column = current.isValid() ? current.column() : std::max(0, grid_->firstEditableColumn(0));
    auto moveTo = [&](int row) {
        // clamp keeps the cursor inside the table: with 10 rows, Next on row 9 asks for 10 and
        // lands on 9. With no current index row() is -1, so Prior asks for -2 and lands on 0.
        if (rows > 0)
            grid_->setCurrentIndex(model_->index(std::clamp(row, 0, rows - 1), column));
    };
    switch (button) {
    case GridNavigator::First:
        moveTo(0);
        break;
    case GridNavigator::Prior:
        moveTo(current.row() - 1);
        break;
    case GridNavigator::Next:
        moveTo(current.row() + 1);
        break;
    case GridNavigator::Last:
        moveTo(rows - 1);
        break;
    case GridNavigator::Insert:
        guarded_([this] {
            grid_->finishEditing();
            takeNewRow(model_->fill(CommandSource::Grid));
        });
        break;
    case GridNavigator::Delete:
        clearData();
        break;
    case GridNavigator::Edit:
        grid_->setFocus();
        if (current.isValid())
            grid_->edit(current);
        break;
    case GridNavigator::Post:
        grid_->finishEditing();
        submit();
        break;
    case GridNavigator::Cancel:
        grid_->cancelEditing();
        escape();
        break;
    default:
        break;
    }
    updateNavigators();
}

void GridEditor::updateNavigators()
{
    const bool loaded = model_ && model_->hasTable();
    const int rows = loaded ? model_->recordCount() : 0;
    // The row is -1 when the grid has no current index.
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
    const bool editing = loaded && model_->isEditing();
    const bool canEdit = loaded && model_->mayView() && model_->mayEdit();
    for (GridNavigator* n : navigators_)
        n->refresh(row, rows, editing, canEdit);
}

void GridEditor::setNavigatorsEnabled(bool on)
{
    for (GridNavigator* n : navigators_)
        n->setEnabled(on);
}

void GridEditor::setNavigatorsVisible(bool on)
{
    for (GridNavigator* n : navigators_)
        n->setVisible(on);
}

void GridEditor::setMultiRow(bool multiRow)
{
    for (GridNavigator* n : navigators_)
        n->setMultiRow(multiRow);
}

MainGridHold::MainGridHold(MainGrid* grid, std::function<void()> reload, GridEditor::Guard guarded)
    : grid_(grid), reload_(std::move(reload)), guarded_(std::move(guarded))
{
    if (!grid_)
        return;
    // The original triggers are saved so that giveBack restores exactly them. The frozen view,
    // when the grid has one, is locked the same way.
    gridTriggers_ = grid_->editTriggers();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if ((frozen_ = grid_->frozenView())) {
        frozenTriggers_ = frozen_->editTriggers();
        frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

MainGridHold::~MainGridHold()
{
    if (released_)
        return;
    giveBack();
    // unwinding_ holds the uncaught-exception count at construction, so a higher count now means
    // the hold is being destroyed during stack unwinding. Reload then runs unguarded and its
    // exception is swallowed, because throwing from a destructor at that point would terminate the
    // program.
    if (std::uncaught_exceptions() > unwinding_) {
        try {
            reload_();
        } catch (...) {
            // the run's own error is the one the user sees
        }
        return;
    }
    // On a normal end the reload's error goes to the window's handler instead of leaving the
    // destructor.
    guarded_(reload_);
}

void MainGridHold::giveBack()
{
    released_ = true;
    if (grid_)
        grid_->setEditTriggers(gridTriggers_);
    if (frozen_)
        frozen_->setEditTriggers(frozenTriggers_);
}

// After release the destructor does nothing; here an exception from reload reaches the caller.
void MainGridHold::release()
{
    if (released_)
        return;
    giveBack();
    reload_();
}

} // namespace vexa::app
