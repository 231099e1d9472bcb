#pragma once
// The grid of the main window: the rows of the current report table for the
// chosen period, year and territory, with the rules that make a typed row a
// valid record. QtCore only: the window puts a view on it.
//
// How the window drives it
// ------------------------
// - Start and after the settings window: setViewSettings(ViewSettings::from(
//   settings.startup())); setDecimalPoint()/setFaceColor() if wanted;
//   setErrorHandler() with the application-wide handler.
// - Table change (theme list, table list, go-to, previous/next):
//       loadTable(table, theme, selection)
//   It first asks about a pending edit (confirmLeave()), then reads the
//   layout (COLUMNS/ROWS/CELLS for the structure year) and the rows, and
//   emits tableLoaded(). Then apply layout(): widths (ColumnInfo::width, none:
//   the view's default, at most MaxDefaultWidth), hidden columns
//   (ColumnInfo::visible), arrangeGrid(layout(), screenWidth) for fixed
//   columns or fitting, drop-down editors (ColumnInfo::dropDown with
//   lookupItems(); store the chosen code with setData()), spin buttons
//   (ColumnInfo::spinButtons). When mayView() is false the window hides the
//   grid and shows admin::NoViewRightText instead (no row is read then);
//   when mayEdit() is false the grid is read-only (flags() says so).
//   A theme without tables: unload() and show NoTablesInThemeText.
// - Period, year, period box change: setSelection(selection) (the window
//   has already put back an entry that does not fit the theme, see fits()).
//   Territory change (LPUDefa or the territory box, both kept in NASTR),
//   rights change (Session::rightsChanged), lookup sets read again: reload().
// - The current cell moves to another column or row, Enter, or before any
//   command of the window: submit(). Esc, or the grid losing the focus
//   while a new record is pending: revert().
// - Leaving the table by any other way (closing the window...): confirmLeave().
// - Keys and commands: Ins and "Заполнить таблицу" -> fill(CommandSource::Menu);
//   the navigator's insert ("Сформировать таблицу") -> fill(CommandSource::Grid)
//   (a one-line table gets a new record; its row is returned: make it
//   current); Ctrl+Del in the grid -> deleteKey(currentRow); "Удалить
//   данные...", the pop-up "Очистить таблицу..." (list tables) and the
//   navigator's delete -> clearData(currentRow); F3 -> addNumber(currentIndex).
// - Status bar: recordCountText() after recordCountChanged().
// - Colours: BackgroundRole gives a QColor when the program has its GUI
//   types (always in the window); CellShadeRole/CellColorRole say the same
//   without them.
//
// Commands refused for a missing right throw admin::RightsError (shown by
// the application-wide handler); a lost connection propagates as db::DbError.
// Errors inside submit()/setData(), which the view calls, go to the error
// handler (setErrorHandler), since they cannot propagate through the view.

#include "db/Database.h"
#include "db/LookupSets.h"
#include "workspace/DataQuery.h"
#include "workspace/TableCatalog.h"
#include "workspace/AccessRights.h"
#include "workspace/TableLayout.h"

#include <QAbstractTableModel>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace vexa {
class Prompter;
namespace db {
class SettingsStore;
}
} // namespace vexa

namespace vexa::workspace {

class PeriodTable;

inline const QString LeaveQuestionText = QStringLiteral("Данные были изменены.\rХотите сохранить введенные данные?");
inline const QString DeleteRecordText = QStringLiteral("Удалить текущую запись?");
inline const QString AlreadyFilledText = QStringLiteral("Таблица уже сформирована.\rОчистить все строки таблицы?");
inline const QString FillFailedText = QStringLiteral("Ошибка при формировании таблицы!");
inline const QString ClearFailedText = QStringLiteral("Ошибка при удалении данных!");
inline const QString AddNumberCaption = QStringLiteral("Сложение");
inline const QString AddNumberPrompt = QStringLiteral("Введите число, которое необходимо сложить с текущим значением:");
inline const QString WrongNumberText = QStringLiteral("Неверное число!");
inline const QString RecordCountPrefix = QStringLiteral("Количество записей: ");
// Another workstation changed or deleted the record (or holds it): nothing was written.
inline const QString ConflictSaveText =
    QStringLiteral("Запись изменена или удалена на другой рабочей станции, поэтому введенные данные не сохранены:");
inline const QString ConflictReloadText = QStringLiteral("Таблица будет перечитана.");
inline const QString ConflictDeleteText =
    QStringLiteral("Запись изменена или удалена на другой рабочей станции и не удалена.");
inline const QString ConflictBatchText =
    QStringLiteral("Данные этой таблицы сейчас изменяются на другой рабочей станции; таблица оставлена без изменений.");

// Where a command comes from: the menu command "Заполнить таблицу" checks the
// view right as well as the edit right.
enum class CommandSource { Menu, Grid };

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        // CellShade of the cell (int): None, Face (window-face colour), Marked (CellsColor).
        CellShadeRole = Qt::UserRole + 1,
        // 0xFFRRGGBB (uint) of a Marked cell; nothing otherwise.
        CellColorRole,
        // The stored code of a lookup cell (LPU, PERIOD, ROW, the S code); the text of a c_ cell.
        LookupCodeRole,
    };
    enum class RowState { Browse, Edit, Insert };

    struct Services {
        db::Database& db;
        db::SettingsStore& settings; // LPUDefa, LPUyn: read again every time
        db::LookupSets& lookups;     // its "rows" set follows the current multi-row table
        const PeriodTable& periods;
        Prompter& prompter;
        const AccessRights& rights;  // the run's rights (the users' session in the program)
    };

    explicit TableModel(Services services, QObject* parent = nullptr);
    ~TableModel() override;

    // Settings read once by the window (and again after the settings window);
    // visibility and colours follow at once (tableLoaded() is emitted).
    void setViewSettings(const ViewSettings& view);
    const ViewSettings& viewSettings() const { return view_; }
    // Decimal separator of shown numbers (default: QLocale's).
    void setDecimalPoint(const QString& point);
    // Window-face colour for read-only and gray cells, 0xFFRRGGBB (default F0F0F0).
    void setFaceColor(unsigned rgb);
    // Receives the errors of submit()/setData() (default: a box with the server's text).
    void setErrorHandler(std::function<void(std::exception_ptr)> handler);

    // Loading.
    void loadTable(const TableInfo& table, const ThemeInfo& theme, const Selection& selection);
    // No table (a theme without tables).
    void unload();
    // Period, year or period box changed: the data query is rebuilt; a year
    // that changes the table's structure year reloads the layout too.
    void setSelection(const Selection& selection);
    // Reopens the data query (after a territory, rights or lookup sets change).
    void reload();

    bool hasTable() const { return loaded_; }
    const TableLayout& layout() const { return layout_; }
    const TableInfo& table() const { return layout_.table; }
    const Selection& selection() const { return selection_; }
    // The current data filter (the fill command deletes by it too).
    const DataFilter& filter() const { return filter_; }
    bool mayView() const { return mayView_; }
    bool mayEdit() const { return mayEdit_; }
    int recordCount() const { return int(rows_.size()); }
    QString recordCountText() const { return RecordCountPrefix + QString::number(recordCount()); }

    // The lookup list of a drop-down column (codes and names); nullptr for none.
    // Valid until the lookup sets are reloaded.
    const std::vector<db::LookupItem>* lookupItems(int column) const;

    // QAbstractItemModel.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Typing into a cell (EditRole: text, or the code of a lookup cell).
    // Refused silently for read-only and gray cells; a value that cannot be
    // stored is refused with a message. Computes the formula columns.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Saves the row being edited or inserted: "001" for an empty ROW of a
    // one-line table, the period check ("Неверный отчетный период!"; the row
    // stays edited), the formula columns, the write, commit-retaining. A lock
    // or update conflict with another workstation shows what was not saved
    // and reloads. True when nothing is pending any more.
    bool submit() override;
    // Abandons the pending edit or insert.
    void revert() override;

    RowState rowState(int row) const;
    // The stored report key of a shown row (NTBL, LPU, PERIOD, GOD, ROW,
    // TIPSVODA, as the row was read or last saved); empty for no such row.
    std::vector<db::Value> rowKey(int row) const;
    int editingRow() const { return editing_; }
    bool isEditing() const { return editing_ >= 0; }
    // Before leaving the table: a pending edit whose period fits is saved or
    // abandoned as the user answers LeaveQuestionText; one whose period does
    // not fit is abandoned.
    void confirmLeave();

    // Commands.
    // Multi-row: (re)creates one empty row per row of the table; one-line:
    // appends a new record. Returns the new record's row for a one-line
    // table, -1 otherwise.
    int fill(CommandSource source);
    // Multi-row and list tables: deletes, after confirmation, the rows of the
    // current period, year and territory; other tables: the current record.
    void clearData(int currentRow);
    // Ctrl+Del in the grid.
    void deleteKey(int currentRow);
    // F3: adds a number to the current cell and saves the row.
    void addNumber(const QModelIndex& cell);

signals:
    // After loadTable()/unload()/setViewSettings(): the columns or their look
    // changed; apply layout() and arrangeGrid() again.
    void tableLoaded();
    // The number of rows shown changed or was confirmed (after a load, a save, a delete).
    void recordCountChanged(int count);

private:
    struct Row {
        std::vector<db::Value> values;   // report key, then fields_
        std::vector<db::Value> original; // the stored values while the row is edited
        RowState state = RowState::Browse;
    };

    int slotOf(const QString& field) const;
    const db::Value& cell(int row, int column) const;
    QString displayText(int column, const db::Value& v) const;
    QString editText(int column, const db::Value& v) const;
    bool editable(int row, int column) const;
    std::optional<db::Value> parseInput(int column, const QVariant& value);
    void beginEdit(int row);
    void storeValue(int row, int slot, const db::Value& v);
    QStringList computeFormulas(int row);
    void fetchRows();
    void reloadRows();
    void prepareColumns();
    void showProblems(const QStringList& problems);
    bool post(Row& row);
    void conflict(const QString& text);
    void deleteRow(int row);
    QString lpuForNewRows();
    QVariant colour(unsigned rgb) const;
    void reportError(std::exception_ptr e);

    Services s_;
    ViewSettings view_;
    QString point_;
    unsigned faceRgb_ = 0xFFF0F0F0u;
    std::function<void(std::exception_ptr)> errorHandler_;

    bool loaded_ = false;
    TableLayout layout_;
    ThemeInfo theme_;
    PeriodClass themeClass_ = PeriodClass::Unknown;
    Selection selection_;
    DataFilter filter_;
    bool mayView_ = false;
    bool mayEdit_ = false;

    QStringList fields_;                            // value columns after the report key
    std::vector<int> slots_;                        // per column: slot of its field, -1 for none
    std::vector<QHash<QString, QString>> names_;    // per column: code -> name of its lookup set
    std::vector<Row> rows_;
    int editing_ = -1;
    mutable std::optional<QVariant> faceBrush_, markedBrush_; // none: not made yet
};

} // namespace vexa::workspace
