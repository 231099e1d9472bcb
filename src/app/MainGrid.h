#pragma once
// The data grid of the main window and its navigator: a table view over the
// workspace's TableModel with fixed (non-scrolling) leading columns, column
// widths that may follow the window width, headers whose captions wrap,
// a row indicator, and in-place editors (numbers, dates, years, drop-down
// lists of lookup names). The grid decides nothing about data: it tells the
// window which keys were pressed and when the current cell moved.

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <vector>

class QKeyEvent;
class QToolButton;

namespace vexa::workspace {
class TableModel;
}

namespace vexa::app {

// Captions that wrap onto several lines ("|" in a caption is a line break).
class WrappingHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit WrappingHeader(QWidget* parent = nullptr);
    // The height that shows every visible caption whole.
    int neededHeight() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// The row indicator at the left: a triangle on the current row, a pencil
// mark on the row being edited, a star on a new row.
class RowIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit RowIndicator(QWidget* parent = nullptr);
    void setCurrentRow(int row);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    int current_ = -1;
};

// In-place editors by column kind, with the drop-down lists of lookup columns.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(QObject* parent = nullptr);
    void setModel(workspace::TableModel* model) { model_ = model; }

    // Every editor lets the window's command keys through (see MainGrid::postBeforeCommand).
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QWidget* makeEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    workspace::TableModel* model_ = nullptr;
};

class MainGrid : public QTableView {
    Q_OBJECT
public:
    explicit MainGrid(QWidget* parent = nullptr);
    ~MainGrid() override;

    void setTableModel(workspace::TableModel* model);
    workspace::TableModel* tableModel() const { return model_; }

    // Applies the table's layout: widths (pixels, none: the default width
    // up to 150), hidden columns, fixed leading columns, fitting.
    void arrange(int fixedColumns, bool fitColumns);
    int fixedColumns() const { return fixed_; }
    bool fitsColumns() const { return fit_; }
    // Puts the text of an open editor into the model and closes it (before
    // a command, a save, a table change); or closes it without the text.
    void finishEditing();
    void cancelEditing();
    // A key of a window command was pressed in an open editor: the text goes
    // to the model, the editor closes and the row is posted (as Enter does),
    // so that the command works on what was typed. False when no editor was open.
    bool postBeforeCommand();
    // The keys the grid handles itself, before the window's shortcuts (Ctrl+Del, F3).
    static bool ownsKey(const QKeyEvent& key);
    // The first editable column of a row (or the first visible one).
    int firstEditableColumn(int row) const;

    // The fixed-column view laid over the left part of the grid (tests).
    QTableView* frozenView() const { return frozen_; }

    using QTableView::edit;

signals:
    // Enter closed an editor: the row is to be saved.
    void submitRequested();
    void deleteKeyPressed();  // Ctrl+Del
    void addNumberPressed();  // F3
    void escapePressed();     // Esc while no editor is open
    // The current cell moved to another column or row (after the editor's
    // text reached the model).
    void cellLeft(const QModelIndex& previous, const QModelIndex& current);
    // The focus went to another control of the window.
    void focusLeftGrid();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void currentMoved(const QModelIndex& current, const QModelIndex& previous);
    void updateFrozen();
    void updateFrozenGeometry();
    void fitWidths();
    void updateHeaderHeight();
    int frozenWidth() const;
    void closeOpenEditor(bool commit);

    workspace::TableModel* model_ = nullptr;
    GridDelegate* delegate_ = nullptr;
    RowIndicator* indicator_ = nullptr;
    QTableView* frozen_ = nullptr;
    int fixed_ = 0;
    bool fit_ = false;
    std::vector<int> widths_; // the layout's widths, before fitting
    bool fitting_ = false;
    int arrangedTable_ = 0; // the table the widths were last arranged for
    QMetaObject::Connection focusWatch_;
};

// The data navigator (DBNavigator1 / DBNavigator2): first, previous, next,
// last, insert, delete, edit, post, cancel.
class GridNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, ButtonCount };

    explicit GridNavigator(QWidget* parent = nullptr);
    QToolButton* button(Button b) const { return buttons_[b]; }
    // Multi-row tables show only the moves, insert ("Сформировать таблицу")
    // and delete ("Удалить таблицу").
    void setMultiRow(bool multiRow);
    // Enables the buttons for the grid's position and the row's state.
    void refresh(int row, int rowCount, bool editing, bool canEdit);

signals:
    void clicked(GridNavigator::Button b);

private:
    QToolButton* buttons_[ButtonCount] = {};
    bool multiRow_ = false;
};

} // namespace vexa::app
