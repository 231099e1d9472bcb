/*
 * Lays out the main window's grid: a table view over a TableModel with a wrapping column header, a
 * row-state indicator, a delegate that builds editors by column kind, and a second view laid over
 * the left edge for the fixed columns. setTableModel must come before arrange, which reads the
 * model's layout to set widths, hidden columns and the fixed part. Both views share one selection
 * model and one vertical scroll position, and an edit of a fixed column is handed to the overlay
 * view. The view never saves by itself: Enter, leaving a cell and a window shortcut pressed while
 * editing emit submitRequested or cellLeft for the window to act on. GridNavigator is a row of
 * tool buttons whose enabled state the caller sets through refresh.
 */
#include "app/MainGrid.h"

#include "workspace/TableModel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace vexa::app {

using workspace::ColumnInfo;
using workspace::ColumnKind;
using workspace::TableModel;

namespace {

// Width in pixels of the row indicator; sectionSizeFromContents reports the same width, so the
// contents never widen it.
constexpr int IndicatorWidth = 16;
// Width in pixels of the button painted on the current cell of lookup and period/year columns.
constexpr int DropButtonWidth = 14;

// The editor of an item view that is open now, if any.
QWidget* openEditorOf(QAbstractItemView* view)
{
    // Editors are children of the viewport; only a visible child counts, so a hidden child widget
    // is not taken for an open editor.
    for (QObject* o : view->viewport()->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible())
            return w;
    return nullptr;
}

// Null when there is no model or no table, or the column is out of range; callers then fall back
// to the default behaviour.
const ColumnInfo* columnOf(const TableModel* model, int column)
{
    if (!model || !model->hasTable() || column < 0 || column >= int(model->layout().columns.size()))
        return nullptr;
    return &model->layout().columns[std::size_t(column)];
}

// The widths of the table's columns were measured with an 8-point system
// font; our font is wider, so they grow with it.
double widthScale(const QFontMetrics& fm)
{
    // Example: if our twenty sample characters take 140 pixels, the average is 7.0 and the scale
    // is 7.0 / 5.6 = 1.25; a narrower font gives less than 1, which is raised to 1, so widths
    // never shrink.
    const double reference = 5.6; // average advance of a digit or a letter in those widths
    const double ours = fm.horizontalAdvance(QStringLiteral("0123456789абвгдежзик")) / 20.0;
    return std::max(1.0, ours / reference);
}

// Captions wrap between words; a word wider than the column wraps anywhere.
int wrapFlags(const QFontMetrics& fm, int width, const QString& text)
{
    // Measured with word wrap in a box 2000 pixels high; a result wider than the column means a
    // single word does not fit.
    const int words = Qt::AlignCenter | Qt::TextWordWrap;
    if (fm.boundingRect(QRect(0, 0, width, 2000), words, text).width() > width)
        return Qt::AlignCenter | Qt::TextWrapAnywhere;
    return words;
}

} // namespace

// ---------------------------------------------------------------- headers

WrappingHeader::WrappingHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::AlignCenter);
    setHighlightSections(false);
    setSectionsClickable(false);
    setSectionsMovable(false);
    setMinimumSectionSize(12);
}

// Tallest caption among visible sections, measured with the same flags paintSection uses, capped
// at six text lines, plus an 8-pixel margin; example: a 15-pixel font and a four-line caption give
// 68, a ten-line caption is cut to 98.
int WrappingHeader::neededHeight() const
{
    const QFontMetrics fm(font());
    int h = fm.height();
    // Without a model there are no captions, so one text line is enough.
    if (!model())
        return h + 8;
    for (int i = 0; i < count(); ++i) {
        if (isSectionHidden(i))
            continue;
        const QString text = model()->headerData(i, orientation(), Qt::DisplayRole).toString();
        // The 6 pixels match the 3-pixel side insets of the text area in paintSection; the floor
        // of 8 keeps very narrow sections measurable.
        const int w = std::max(8, sectionSize(i) - 6);
        const QRect r = fm.boundingRect(QRect(0, 0, w, 2000), wrapFlags(fm, w, text), text);
        h = std::max(h, r.height());
    }
    return std::min(h, fm.height() * 6) + 8;
}

void WrappingHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    // The style draws only the bevel; the caption is drawn below with the wrapping the style's own
    // text drawing lacks.
    opt.text.clear();
    opt.position = QStyleOptionHeader::Middle;
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    const QString text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                 : QString();
    // The clip stops a caption taller than the header from spilling into its neighbours.
    painter->setClipRect(rect.adjusted(1, 1, -1, -1));
    painter->setPen(palette().color(QPalette::ButtonText));
    const QRect area = rect.adjusted(3, 2, -3, -2);
    painter->drawText(area, wrapFlags(painter->fontMetrics(), area.width(), text), text);
    painter->restore();
}

RowIndicator::RowIndicator(QWidget* parent)
    : QHeaderView(Qt::Vertical, parent)
{
    // Rows have a fixed height and sections stay clickable, so a click on the indicator still
    // reaches the table view.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(true);
    setHighlightSections(false);
    setFixedWidth(IndicatorWidth);
}

void RowIndicator::setCurrentRow(int row)
{
    // Repaints only on change; -1 stands for no current row and draws no arrow.
    if (row == current_)
        return;
    current_ = row;
    viewport()->update();
}

QSize RowIndicator::sectionSizeFromContents(int) const
{
    return QSize(IndicatorWidth, defaultSectionSize());
}

void RowIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text.clear();
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
    painter->save();
    const auto* model = qobject_cast<const TableModel*>(this->model());
    // Without a TableModel every row is drawn as browsed.
    const auto state = model ? model->rowState(logicalIndex) : TableModel::RowState::Browse;
    const QPointF c = QRectF(rect).center();
    painter->setRenderHint(QPainter::Antialiasing);
    // Insert mark first, then the pencil, then the arrow: an inserted or edited current row shows
    // only its state mark, not the arrow.
    if (state == TableModel::RowState::Insert) {
        QFont f = font();
        f.setBold(true);
        painter->setFont(f);
        painter->setPen(QColor(0x1f, 0x4e, 0x79));
        painter->drawText(rect, Qt::AlignCenter, QStringLiteral("*"));
    } else if (state == TableModel::RowState::Edit) {
        // A small pencil: the row holds changes not saved yet.
        painter->setPen(QPen(QColor(0x8e, 0x12, 0x12), 1.6, Qt::SolidLine, Qt::RoundCap));
        // The shaft runs from lower left to upper right; the next stroke is a short tip under its
        // lower end.
        painter->drawLine(QPointF(c.x() - 3.5, c.y() + 3.5), QPointF(c.x() + 3.5, c.y() - 3.5));
        painter->drawLine(QPointF(c.x() - 4.5, c.y() + 4.5), QPointF(c.x() - 3, c.y() + 4.5));
    } else if (logicalIndex == current_) {
        // A right-pointing triangle, about 6.5 pixels wide and 9 high, centred on the section,
        // marks the current row.
        QPainterPath p;
        p.moveTo(c.x() - 3, c.y() - 4.5);
        p.lineTo(c.x() + 3.5, c.y());
        p.lineTo(c.x() - 3, c.y() + 4.5);
        p.closeSubpath();
        painter->fillPath(p, QColor(0x20, 0x20, 0x20));
    }
    painter->restore();
}

// ---------------------------------------------------------------- editors

GridDelegate::GridDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

namespace {

// Whether a key is the shortcut of one of the window's commands now in force.
bool isWindowCommand(const QWidget* window, const QKeyEvent& key)
{
    // No window means no commands to match, and a key Qt cannot name matches none.
    if (!window || key.key() == Qt::Key_unknown)
        return false;
    // The keypad modifier is dropped, so a keypad key matches a shortcut defined without it; the
    // other modifiers stay in the sequence.
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    // Every QAction under the window is checked, wherever it is placed; only enabled and visible
    // ones count.
    const auto actions = window->findChildren<QAction*>();
    return std::any_of(actions.cbegin(), actions.cend(), [&](const QAction* a) {
        return a->isEnabled() && a->isVisible() && a->shortcuts().contains(pressed);
    });
}

// Installed on an editor and its inner widgets: a line edit takes keys like
// Ctrl+E (end of line) for itself unless the window's command comes first.
class CommandKeyPass final : public QObject {
public:
    explicit CommandKeyPass(QWidget* editor) : QObject(editor), editor_(editor) {}

protected:
    // Only ShortcutOverride matters here: an editor that accepts it keeps the key, and the
    // window's shortcut never fires.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        // The grid's own keys are left to the grid, and keys that are no enabled command of the
        // window stay with the editor.
        if (MainGrid::ownsKey(*key) || !isWindowCommand(editor_->window(), *key))
            return false;
        MainGrid* grid = nullptr;
        // The editor sits in the viewport of the grid or of the overlay view, which is itself a
        // child of the grid, so the upward walk finds the grid in both cases.
        for (QObject* o = editor_->parent(); o && !grid; o = o->parent())
            grid = qobject_cast<MainGrid*>(o);
        // postBeforeCommand commits the edit and asks for saving before the command runs; when
        // nothing is being edited the key goes on as usual.
        if (!grid || !grid->postBeforeCommand())
            return false;
        e->ignore(); // not taken: the shortcut fires
        return true;
    }

private:
    // The filter is a child of this editor, so it is destroyed together with it.
    QWidget* editor_;
};

} // namespace

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // Wraps makeEditor so that every editor, whatever its kind, passes the window's shortcuts
    // through.
    QWidget* editor = makeEditor(parent, option, index);
    if (editor) {
        auto* pass = new CommandKeyPass(editor);
        editor->installEventFilter(pass);
        // Keys reach the focused inner widget, such as the line edit inside a combo or spin box,
        // so one shared filter is installed on each of them too.
        for (QWidget* inner : editor->findChildren<QWidget*>())
            inner->installEventFilter(pass);
    }
    return editor;
}

QWidget* GridDelegate::makeEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A column the layout does not describe gets the default editor.
    const ColumnInfo* c = columnOf(model_, index.column());
    if (!c)
        return QStyledItemDelegate::createEditor(parent, option, index);
    switch (c->kind) {
    case ColumnKind::Number: {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Accepts an optional minus, up to ten digits, and optionally a point or comma with up to
        // two digits, with spaces around; an empty text also matches.
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("^\\s*-?\\d{0,10}([.,]\\d{0,2})?\\s*$")), e));
        return e;
    }
    case ColumnKind::Year: {
        auto* e = new QSpinBox(parent);
        e->setFrame(false);
        // Years outside 2002..2050 cannot be entered; setEditorData opens a cell that holds no
        // number at 2002.
        e->setRange(2002, 2050);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    }
    case ColumnKind::Date: {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        // A free text of at most ten characters, the length of the placeholder pattern; no
        // validator is set here.
        e->setPlaceholderText(QStringLiteral("дд.мм.гггг"));
        e->setMaxLength(10);
        return e;
    }
    case ColumnKind::LpuName:
    case ColumnKind::PeriodName:
    case ColumnKind::CodeName:
    case ColumnKind::TextChoice: {
        // Each item holds the name as its text and the code as its data; setEditorData and
        // setModelData match on the data.
        auto* e = new QComboBox(parent);
        e->setFrame(false);
        e->setMaxVisibleItems(20);
        e->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        if (c->kind == ColumnKind::CodeName)
            e->addItem(QString(), QString()); // an empty choice clears the code
        // Codes are stored trimmed because both setEditorData and setModelData compare with the
        // trimmed LookupCodeRole value.
        if (const auto* items = model_->lookupItems(index.column()))
            for (const db::LookupItem& i : *items)
                e->addItem(i.name, i.code.trimmed());
        // Free text is allowed; NoInsert keeps typed text out of the list, and the length is
        // capped at the field's length.
        if (c->kind == ColumnKind::TextChoice) {
            e->setEditable(true);
            e->setInsertPolicy(QComboBox::NoInsert);
            if (QLineEdit* line = e->lineEdit())
                line->setMaxLength(workspace::fieldLength(c->field));
        }
        // The list is at least as wide as the column.
        e->view()->setMinimumWidth(std::max(option.rect.width(), e->view()->sizeHintForColumn(0) + 24));
        return e;
    }
    case ColumnKind::Text:
    case ColumnKind::Code: {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        // A field length of zero or below leaves the line edit without a limit.
        const int max = workspace::fieldLength(c->field);
        if (max > 0)
            e->setMaxLength(max);
        return e;
    }
    // Any other kind gets no editor, so its cells cannot be edited in place.
    default:
        return nullptr;
    }
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const ColumnInfo* c = columnOf(model_, index.column());
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && c) {
        // Matched by text; when the text is not in the list, findText gives -1, no item is
        // selected, and setEditText still shows the cell's text.
        if (c->kind == ColumnKind::TextChoice) {
            const QString text = index.data(Qt::EditRole).toString();
            const int i = combo->findText(text);
            combo->setCurrentIndex(i);
            combo->setEditText(text);
        } else {
            // Matched by code: a code found at item 3 selects item 3; a code not found leaves no
            // item selected; an empty code finds the empty first item of a CodeName column.
            const QString code = index.data(TableModel::LookupCodeRole).toString().trimmed();
            combo->setCurrentIndex(std::max(0, combo->findData(code)));
            if (combo->findData(code) < 0)
                combo->setCurrentIndex(-1);
        }
        return;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        bool ok = false;
        // A cell whose text is not a number opens at the spin box's minimum.
        const int v = index.data(Qt::EditRole).toString().toInt(&ok);
        spin->setValue(ok ? v : spin->minimum());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const ColumnInfo* c = columnOf(model_, index.column());
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && c) {
        if (c->kind == ColumnKind::TextChoice) {
            // Text choices are written as typed, and only when they differ from the cell.
            if (combo->currentText() != index.data(Qt::EditRole).toString())
                model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        // With no item selected nothing is written, so a code missing from the list stays in the
        // cell.
        if (combo->currentIndex() < 0)
            return;
        const QString code = combo->currentData().toString();
        // The code is written only when it differs from the trimmed code the cell holds, so
        // reopening and closing a lookup does not start an edit.
        if (code != index.data(TableModel::LookupCodeRole).toString().trimmed())
            model->setData(index, code, Qt::EditRole);
        return;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Compared as text with the cell's edit value; an unchanged year writes nothing.
        const QString text = QString::number(spin->value());
        if (text != index.data(Qt::EditRole).toString())
            model->setData(index, text, Qt::EditRole);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // Only a changed text starts an edit of the row.
        if (line->text() != index.data(Qt::EditRole).toString())
            model->setData(index, line->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const
{
    // The editor covers exactly the cell's rectangle as given, with no further adjustment.
    editor->setGeometry(option.rect);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    // The current cell keeps its own colour under a frame; other selected
    // cells are highlighted.
    const bool current = opt.state & QStyle::State_HasFocus;
    if (current)
        opt.state &= ~QStyle::State_Selected;
    // Only the copy loses the selected state; the frame below uses the original rectangle and
    // palette.
    QStyledItemDelegate::paint(painter, opt, index);

    const ColumnInfo* c = columnOf(model_, index.column());
    // Only the current cell of a described column gets the frame and the button.
    if (!current || !c)
        return;
    painter->save();
    // A 2-pixel frame in the highlight colour, inset one pixel so that it stays inside the cell.
    painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
    painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
    // Lookup and period/year columns show their button on the current cell.
    if ((c->dropDown || c->spinButtons) && (index.flags() & Qt::ItemIsEditable)) {
        QStyleOption arrow;
        // 12 pixels wide at the right edge, 2 pixels in from the top and bottom; the button is
        // only painted, so a click lands on the cell as usual.
        arrow.rect = QRect(option.rect.right() - DropButtonWidth, option.rect.top() + 2, DropButtonWidth - 2,
                           option.rect.height() - 4);
        arrow.palette = option.palette;
        arrow.state = QStyle::State_Enabled;
        QStyleOptionButton button;
        button.rect = arrow.rect;
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        // Bevel first, then the arrow on top of it.
        QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &button, painter);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter);
    }
    painter->restore();
}

// ---------------------------------------------------------------- fixed columns

namespace {

// The view of the fixed columns, laid over the left part of the grid. It
// edits its own cells (an editor of the grid would lie under it) and hands
// the keyboard back to the grid when its editor closes.
class FrozenView : public QTableView {
public:
    // A child of the grid laid over its viewport; grid_ is where the focus and the navigation keys
    // go back.
    explicit FrozenView(MainGrid* grid)
        : QTableView(grid), grid_(grid)
    {
    }

    // QTableView::edit is protected; this entry lets MainGrid::edit open an editor here for a
    // fixed column.
    bool editFromGrid(const QModelIndex& index, EditTrigger trigger, QEvent* event)
    {
        return QTableView::edit(index, trigger, event);
    }

    // Does for this view what MainGrid::closeOpenEditor does for the grid; commitData passes the
    // editor's value through the delegate's setModelData before the editor closes.
    void closeOpenEditor(bool commit)
    {
        if (state() != EditingState)
            return;
        if (QWidget* editor = openEditorOf(this)) {
            if (commit)
                commitData(editor);
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    // Moving hints are not passed to the base, which would move among this view's fixed columns
    // only; the grid gets a synthesised key and moves or submits as for its own editor.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        const bool next = hint == QAbstractItemDelegate::EditNextItem;
        const bool previous = hint == QAbstractItemDelegate::EditPreviousItem;
        const bool submit = hint == QAbstractItemDelegate::SubmitModelCache;
        // Only RevertModelCache is kept; every other hint closes the editor plainly.
        QTableView::closeEditor(editor, hint == QAbstractItemDelegate::RevertModelCache ? hint
                                                                                         : QAbstractItemDelegate::NoHint);
        // This view never takes the focus itself, so the keyboard returns to the grid before the
        // key is sent.
        grid_->setFocus();
        if (next || previous || submit) {
            // Tab, Shift+Tab and Enter act as they do in the grid.
            const int key = previous ? Qt::Key_Backtab : submit ? Qt::Key_Return : Qt::Key_Tab;
            QKeyEvent press(QEvent::KeyPress, key, previous ? Qt::ShiftModifier : Qt::NoModifier);
            QApplication::sendEvent(grid_, &press);
        }
    }
    // Except while an editor is open here, focus is passed on to the grid, so key navigation
    // always runs there.
    void focusInEvent(QFocusEvent* e) override
    {
        QTableView::focusInEvent(e);
        if (state() != EditingState)
            grid_->setFocus();
    }

private:
    MainGrid* grid_;
};

// frozen_ is created as a FrozenView in the constructor, so the downcast holds for it.
FrozenView* frozen(QTableView* v)
{
    return static_cast<FrozenView*>(v);
}

} // namespace

MainGrid::MainGrid(QWidget* parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("DBGrid1"));
    setHorizontalHeader(new WrappingHeader(this));
    indicator_ = new RowIndicator(this);
    setVerticalHeader(indicator_);
    delegate_ = new GridDelegate(this);
    setItemDelegate(delegate_);
    // Key-started edits of fixed columns also come through MainGrid::edit, which hands them to the
    // overlay view.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab moves between cells; FrozenView relies on this when it sends Tab to the grid.
    setTabKeyNavigation(true);

    // Font height plus 6, set on both views so that their rows line up.
    const int rowHeight = fontMetrics().height() + 6;
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);

    auto* fv = new FrozenView(this);
    frozen_ = fv;
    frozen_->setObjectName(QStringLiteral("frozenColumns"));
    frozen_->setHorizontalHeader(new WrappingHeader(frozen_));
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->verticalHeader()->hide();
    frozen_->verticalHeader()->setDefaultSectionSize(rowHeight);
    frozen_->verticalHeader()->setMinimumSectionSize(rowHeight);
    // The overlay takes no focus of its own; clicks may open an editor there, but the keyboard
    // stays with the grid.
    frozen_->setFocusPolicy(Qt::NoFocus);
    // No scroll bars of its own: its vertical position follows the grid's through the links below,
    // and it never scrolls sideways.
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    frozen_->setSelectionBehavior(QAbstractItemView::SelectItems);
    frozen_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    frozen_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    frozen_->setWordWrap(false);
    frozen_->setFrameShape(QFrame::NoFrame);
    // The border marks the end of the fixed part; updateFrozenGeometry adds 2 pixels for it.
    frozen_->setStyleSheet(QStringLiteral("QTableView { border-right: 2px solid palette(mid); }"));
    // Its own delegate, given the model in setTableModel.
    frozen_->setItemDelegate(new GridDelegate(frozen_));
    // The overlay is drawn above the cells it covers.
    viewport()->stackUnder(frozen_);
    // Shown by updateFrozen only when at least one column is fixed.
    frozen_->hide();

    // A width change in the grid is copied to the overlay; its geometry and the header height
    // follow, since wrapping depends on width.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        frozen_->setColumnWidth(logical, size);
        updateFrozenGeometry();
        updateHeaderHeight();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) { frozen_->setRowHeight(logical, size); });
    // A two-way link; setValue with the current value emits nothing, so the pair does not loop.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);

    // Kept so the destructor can cut it before the widget bases destroy the children, whose focus
    // changes would otherwise run the lambda on a grid being destroyed.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Inside means the grid itself or any widget under it, the overlay and open editors
        // included.
        auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        // Another control of this window took the focus (boxes and other windows do not count).
        if (inside(old) && now && !inside(now) && now->window() == window())
            emit focusLeftGrid();
    });
}

MainGrid::~MainGrid()
{
    disconnect(focusWatch_);
}

void MainGrid::setTableModel(TableModel* model)
{
    model_ = model;
    // Kept so that it can be deleted once setModel has replaced it.
    QItemSelectionModel* previous = selectionModel();
    setModel(model);
    delegate_->setModel(model);
    frozen_->setModel(model);
    QItemSelectionModel* frozenOwn = frozen_->selectionModel();
    frozen_->setSelectionModel(selectionModel()); // both views share the current cell and the selection
    // Setting a model makes a new selection model; the replaced ones go.
    for (QItemSelectionModel* old : {previous, frozenOwn})
        if (old && old != selectionModel())
            old->deleteLater();
    static_cast<GridDelegate*>(frozen_->itemDelegate())->setModel(model);
    // Each call connects the new selection model, since the old one is being deleted.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &MainGrid::currentMoved);
    if (model) {
        // Any data change repaints the indicator so that its state marks follow; a reset clears
        // the current-row arrow.
        connect(model, &TableModel::dataChanged, indicator_->viewport(), qOverload<>(&QWidget::update));
        connect(model, &TableModel::modelReset, this, [this] { indicator_->setCurrentRow(-1); });
    }
}

void MainGrid::currentMoved(const QModelIndex& current, const QModelIndex& previous)
{
    // -1 when there is no current cell, which draws no arrow.
    indicator_->setCurrentRow(current.isValid() ? current.row() : -1);
    indicator_->viewport()->update();
    // cellLeft fires only for a real move between two valid cells.
    if (previous.isValid() && current.isValid()
        && (previous.row() != current.row() || previous.column() != current.column()))
        emit cellLeft(previous, current);
}

int MainGrid::firstEditableColumn(int row) const
{
    // -1 when there is no table.
    if (!model_ || !model_->hasTable())
        return -1;
    // The first cell of the row that takes figures; on a row of protected
    // cells, the first column that takes figures on other rows.
    int firstVisible = -1, firstData = -1;
    const auto& columns = model_->layout().columns;
    // Example: column 0 hidden, 1 read-only, 2 and 3 take figures: an open row gives 2; a fully
    // protected row gives 2 as firstData; if every visible column were read-only, 1 as
    // firstVisible.
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        if (firstVisible < 0)
            firstVisible = c;
        if (model_->flags(model_->index(row, c)) & Qt::ItemIsEditable)
            return c;
        if (firstData < 0 && !columns[std::size_t(c)].readOnly)
            firstData = c;
    }
    return firstData >= 0 ? firstData : firstVisible;
}

void MainGrid::arrange(int fixedColumns, bool fitColumns)
{
    // A negative count is treated as zero.
    fixed_ = std::max(0, fixedColumns);
    fit_ = fitColumns;
    // widths_ keeps one computed width per column, hidden ones included, for fitWidths to share
    // out.
    widths_.clear();
    if (!model_ || !model_->hasTable()) {
        updateFrozen();
        return;
    }
    const auto& columns = model_->layout().columns;
    const QFontMetrics fm(font());
    const double scale = widthScale(fm);
    for (int c = 0; c < int(columns.size()); ++c) {
        const ColumnInfo& col = columns[std::size_t(c)];
        setColumnHidden(c, !col.visible);
        int w;
        // A width from the layout is scaled to our font; otherwise the widest caption line plus
        // 16, kept between 48 and the scaled default maximum; example: a 20-pixel caption gives
        // 36, raised to 48.
        if (col.width) {
            w = int(std::lround(*col.width * scale));
        } else {
            int text = 0;
            for (const QString& line : col.headerText().split(QLatin1Char('\n')))
                text = std::max(text, fm.horizontalAdvance(line));
            w = std::clamp(text + 16, 48, int(std::lround(workspace::MaxDefaultWidth * scale)));
        }
        w = std::max(w, 16);
        widths_.push_back(w);
        setColumnWidth(c, w);
    }
    // When fitting, the columns share the viewport's width, so no horizontal scroll bar is needed.
    setHorizontalScrollBarPolicy(fit_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (fit_)
        fitWidths();
    // The overlay and the header height are updated after the widths, since both depend on them.
    updateFrozen();
    updateHeaderHeight();
    // Another table starts at its first column; a reload of the same one
    // stays where the user scrolled to.
    const int ntbl = model_->table().ntbl;
    // ntbl identifies the table; it is compared with the table arranged last.
    if (ntbl != arrangedTable_) {
        horizontalScrollBar()->setValue(0);
        arrangedTable_ = ntbl;
    }
}

void MainGrid::fitWidths()
{
    // setColumnWidth below sets off header and geometry updates that can lead back here; fitting_
    // stops the re-entry.
    if (!fit_ || fitting_ || widths_.empty())
        return;
    fitting_ = true;
    int total = 0;
    std::vector<int> visible;
    for (int c = 0; c < int(widths_.size()); ++c)
        if (!isColumnHidden(c)) {
            visible.push_back(c);
            total += widths_[std::size_t(c)];
        }
    const int available = viewport()->width();
    // Nothing is fitted into a viewport of 40 pixels or less.
    if (total > 0 && available > 40) {
        int used = 0;
        for (std::size_t i = 0; i < visible.size(); ++i) {
            const int c = visible[i];
            // Each visible column takes its floored share and the last takes the rest; example:
            // widths 100, 200, 100 in 300 pixels give 75, 150 and 300 - 225 = 75; no column gets
            // less than 12, so many narrow columns can add up to more than the viewport.
            int w = i + 1 == visible.size()
                ? available - used
                : int(std::floor(double(widths_[std::size_t(c)]) * available / total));
            w = std::max(w, 12);
            used += w;
            setColumnWidth(c, w);
        }
    }
    fitting_ = false;
    updateHeaderHeight();
}

void MainGrid::updateHeaderHeight()
{
    // The grid's header is the WrappingHeader set in the constructor.
    auto* header = static_cast<WrappingHeader*>(horizontalHeader());
    const int h = header->neededHeight();
    // Heights are set only on change; the overlay's header gets the same height, so the rows of
    // both views line up.
    if (header->height() != h || header->minimumHeight() != h) {
        header->setFixedHeight(h);
        frozen_->horizontalHeader()->setFixedHeight(h);
        // Re-lays the viewport under the new header height and re-places the overlay.
        updateGeometries();
    }
}

// Pixel width of the fixed part: the sum of the grid's widths of the columns the overlay shows.
int MainGrid::frozenWidth() const
{
    int w = 0;
    if (!frozen_)
        return 0;
    for (int c = 0; c < horizontalHeader()->count(); ++c)
        if (!frozen_->isColumnHidden(c))
            w += columnWidth(c);
    return w;
}

void MainGrid::updateFrozen()
{
    const int count = model_ ? model_->columnCount() : 0;
    int taken = 0;
    for (int c = 0; c < count; ++c) {
        const bool hidden = isColumnHidden(c);
        // The first fixed_ visible columns are frozen; example: fixed_ = 2 with column 0 hidden
        // freezes columns 1 and 2.
        const bool frozenColumn = !hidden && taken < fixed_;
        if (frozenColumn)
            ++taken;
        frozen_->setColumnHidden(c, !frozenColumn);
        // Widths are copied, so the overlay's cells lie exactly over the grid's.
        frozen_->setColumnWidth(c, columnWidth(c));
    }
    frozen_->setVisible(taken > 0);
    updateFrozenGeometry();
}

void MainGrid::updateFrozenGeometry()
{
    // Nothing to place while the overlay is hidden and no columns are fixed.
    if (!frozen_ || (!frozen_->isVisible() && fixed_ == 0))
        return;
    // Right of the row indicator inside the frame, from the top so that it covers the header, as
    // wide as the fixed columns plus the 2-pixel border, as tall as the header and the viewport.
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), frozenWidth() + 2,
                         viewport()->height() + horizontalHeader()->height());
}

void MainGrid::updateGeometries()
{
    QTableView::updateGeometries();
    updateFrozenGeometry();
}

void MainGrid::resizeEvent(QResizeEvent* e)
{
    // Fitting comes after the base has given the viewport its new width.
    QTableView::resizeEvent(e);
    fitWidths();
    updateFrozenGeometry();
}

QModelIndex MainGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // A scrolling column the move lands under the overlay is scrolled left by the overlap;
    // example: fixed part 120 pixels wide and a cell starting at 80 move the scroll bar back by
    // 40.
    QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    const int fw = frozenWidth();
    if (frozen_->isVisible() && current.isValid() && frozen_->isColumnHidden(current.column())
        && visualRect(current).left() < fw) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(current).left() - fw);
    }
    return current;
}

void MainGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    // A fixed column stays in view, so the horizontal position the base scroll may change is put
    // back.
    if (frozen_->isVisible() && !frozen_->isColumnHidden(index.column())) {
        // A fixed column is always in view: only the row may need scrolling.
        const int h = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(h);
        return;
    }
    QTableView::scrollTo(index, hint);
    const int fw = frozenWidth();
    // As in moveCursor, a cell hidden under the overlay is scrolled out from under it.
    if (frozen_->isVisible() && visualRect(index).left() < fw)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(index).left() - fw);
}

bool MainGrid::event(QEvent* e)
{
    // Accepting the override makes Qt deliver the key to keyPressEvent instead of firing a window
    // shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        // The grid's own keys win over the window's shortcuts while it has the focus.
        if (ownsKey(*static_cast<QKeyEvent*>(e))) {
            e->accept();
            return true;
        }
    }
    return QTableView::event(e);
}

void MainGrid::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+Delete counts with any further modifiers, while F3 counts only alone, matching ownsKey.
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
        emit deleteKeyPressed();
        return;
    }
    if (e->key() == Qt::Key_F3 && e->modifiers() == Qt::NoModifier) {
        emit addNumberPressed();
        return;
    }
    // While editing, Escape goes to the base view, which closes the editor.
    if (e->key() == Qt::Key_Escape && state() != EditingState) {
        emit escapePressed();
        return;
    }
    // Enter from either key, with no modifiers and no open editor; while editing, the editor's
    // submit hint comes to closeEditor instead.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier
        && state() != EditingState) {
        emit submitRequested();
        return;
    }
    QTableView::keyPressEvent(e);
}

bool MainGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A fixed column is edited in the overlay, since an editor of the grid would lie under it.
    if (index.isValid() && frozen_->isVisible() && !frozen_->isColumnHidden(index.column()))
        return frozen(frozen_)->editFromGrid(index, trigger, event);
    return QTableView::edit(index, trigger, event);
}

void MainGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Saving is the window's business: Enter asks for it, moving to another
    // cell asks for it (cellLeft), and the view never submits by itself.
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        // The editor closes with no hint, so the view neither submits nor moves, before the window
        // is asked to save.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        emit submitRequested();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void MainGrid::closeOpenEditor(bool commit)
{
    // The overlay's editor is handled first, then the grid's own.
    frozen(frozen_)->closeOpenEditor(commit);
    if (state() != EditingState)
        return;
    if (QWidget* editor = openEditorOf(this)) {
        if (commit)
            commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void MainGrid::finishEditing()
{
    closeOpenEditor(true);
}

void MainGrid::cancelEditing()
{
    closeOpenEditor(false);
}

// Returns false when neither view has an editor open, so the command runs without saving;
// otherwise the value is committed before submitRequested, so the model holds what was typed.
bool MainGrid::postBeforeCommand()
{
    if (state() != EditingState && !openEditorOf(frozen_))
        return false;
    finishEditing();
    setFocus();
    emit submitRequested();
    return true;
}

bool MainGrid::ownsKey(const QKeyEvent& k)
{
    // Keys keyPressEvent handles as the grid's own commands; event() and CommandKeyPass both use
    // this test.
    return (k.key() == Qt::Key_Delete && (k.modifiers() & Qt::ControlModifier))
        || (k.key() == Qt::Key_F3 && k.modifiers() == Qt::NoModifier);
}

// ---------------------------------------------------------------- navigator

GridNavigator::GridNavigator(QWidget* parent)
    : QWidget(parent)
{
    struct Def {
        const char* icon;
        const char* hint;
    };
    // Indexed by button number; the insert and delete hints are filled in by setMultiRow.
    static const Def defs[ButtonCount] = {
        {"first", "Первая запись"},    {"prior", "Предыдущая запись"}, {"next", "Следующая запись"},
        {"last", "Последняя запись"},  {"insert", ""},                 {"delete", ""},
        {"edit", "Изменить запись"},   {"post", "Сохранить изменения"}, {"cancel", "Отменить изменения"},
    };
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int b = 0; b < ButtonCount; ++b) {
        auto* button = new QToolButton(this);
        // Each icon is loaded from the ":/app/tools/" resource folder by its name in defs.
        button->setIcon(QIcon(QStringLiteral(":/app/tools/%1.png").arg(QLatin1String(defs[b].icon))));
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(false);
        // Clicks do not take the focus away from the grid.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QString::fromUtf8(defs[b].hint));
        button->setStatusTip(QString::fromUtf8(defs[b].hint));
        button->setFixedSize(26, 24);
        layout->addWidget(button);
        buttons_[b] = button;
        // b is captured by value, so each button emits its own number.
        connect(button, &QToolButton::clicked, this, [this, b] { emit clicked(Button(b)); });
    }
}

void GridNavigator::setMultiRow(bool multiRow)
{
    multiRow_ = multiRow;
    // On a multi-row table the edit, post and cancel buttons are hidden and insert and delete get
    // their hints; otherwise those two hints are empty.
    for (Button b : {Edit, Post, Cancel})
        buttons_[b]->setVisible(!multiRow);
    const QString insert = multiRow ? QStringLiteral("Сформировать таблицу") : QString();
    const QString remove = multiRow ? QStringLiteral("Удалить таблицу") : QString();
    buttons_[Insert]->setToolTip(insert);
    buttons_[Insert]->setStatusTip(insert);
    buttons_[Delete]->setToolTip(remove);
    buttons_[Delete]->setStatusTip(remove);
}

void GridNavigator::refresh(int row, int rowCount, bool editing, bool canEdit)
{
    // Example: row 0 of 5 disables First and Prior and enables Next and Last; row 4 of 5 is the
    // reverse; with no rows all four are off.
    buttons_[First]->setEnabled(rowCount > 0 && row > 0);
    buttons_[Prior]->setEnabled(rowCount > 0 && row > 0);
    buttons_[Next]->setEnabled(rowCount > 0 && row < rowCount - 1);
    buttons_[Last]->setEnabled(rowCount > 0 && row < rowCount - 1);
    // Insert needs only edit rights, while Delete and Edit also need a row; Post and Cancel follow
    // only the editing flag.
    buttons_[Insert]->setEnabled(canEdit);
    buttons_[Delete]->setEnabled(canEdit && rowCount > 0);
    buttons_[Edit]->setEnabled(canEdit && rowCount > 0 && !editing);
    buttons_[Post]->setEnabled(editing);
    buttons_[Cancel]->setEnabled(editing);
}

} // namespace vexa::app
