/*
 * Presents the TBL rows of one report table as a Qt table model that the grid reads, edits and
 * saves. loadTable builds the layout, then prepareColumns and fetchRows fill the rows. Each row
 * holds the six report-key values followed by the value fields, one value per slot. slots_ and
 * names_ run parallel to layout_.columns and map each grid column to its slot and its code-to-name
 * table. Only the row in editing_ can hold unsaved changes: it stays in Edit or Insert state until
 * submit posts it or revert drops it. Every load, reload or selection change first calls
 * confirmLeave to settle that row.
 */
#include "workspace/TableModel.h"

#include "common/BusyCursor.h"
#include "common/Prompter.h"
#include "db/BatchScope.h"
#include "db/KeyLock.h"
#include "db/Query.h"
#include "db/Settings.h"
#include "db/Statement.h"
#include "db/StructureYear.h"
#include "workspace/Formula.h"
#include "workspace/Periods.h"

#include <QLocale>
#include <QStringEncoder>

namespace vexa::workspace {

namespace {

// Slots of the report key at the head of every row.
enum KeySlot { SNtbl = 0, SLpu, SPeriod, SGod, SRow, STip, KeySlots };

// The names are listed in KeySlot order, so keyFields()[SLpu] is "LPU". slotOf and slotField both
// rely on this list matching the enum.
const QStringList& keyFields()
{
    static const QStringList k = {QStringLiteral("NTBL"), QStringLiteral("LPU"), QStringLiteral("PERIOD"),
                                  QStringLiteral("GOD"), QStringLiteral("ROW"), QStringLiteral("TIPSVODA")};
    return k;
}

// The field of a row's slot: the report key, then the value columns.
const QString& slotField(const QStringList& fields, int slot)
{
    // For example, with fields_ = {"N1", "N3"}, slot 1 gives "LPU" and slot 7 gives "N3".
    return slot < KeySlots ? keyFields()[slot] : fields[slot - KeySlots];
}

// The entry fields of value columns accept -9999999999 to 9999999999.
constexpr std::int64_t MaxEntryUnits = 999999999900LL; // at scale 2

// cell returns this by reference for columns that have no slot, so it must live as long as the
// model.
const db::Value NullValue;

// Two nulls are equal, and a null never equals a non-null. Two Decimals are compared with
// Decimal's own equality. Any other pair is compared as Values.
bool sameValue(const db::Value& a, const db::Value& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    const auto* da = std::get_if<db::Decimal>(&a.storage());
    const auto* db_ = std::get_if<db::Decimal>(&b.storage());
    if (da && db_)
        return *da == *db_;
    return a == b;
}

// Returns a null QChar when the whole text encodes cleanly. Otherwise it encodes the text one
// character at a time and returns the first character that fails. It returns U+FFFD when the whole
// fails but no single character does.
QChar firstNonWin1251(const QString& text)
{
    QStringEncoder all("windows-1251");
    const QByteArray whole = all.encode(text);
    if (!all.hasError())
        return QChar();
    for (QChar ch : text) {
        QStringEncoder one("windows-1251");
        const QByteArray b = one.encode(QString(ch));
        if (one.hasError())
            return ch;
    }
    return QChar(0xFFFD);
}

std::optional<QDate> parseDate(const QString& text)
{
    // The formats are tried in order and the first valid parse wins. The four-digit forms come
    // first, so a year written in full never reaches the two-digit rule.
    static const char* formats[] = {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "d.M.yy", "yyyy-MM-dd"};
    for (const char* f : formats) {
        QDate d = QDate::fromString(text, QString::fromLatin1(f));
        if (d.isValid()) {
            // Two-digit years are read in the 1900s, so years before 1950 are moved forward a
            // century. For example, "01.02.25" first parses as 1925 and becomes 2025, while
            // "01.02.60" stays 1960.
            if (QString::fromLatin1(f).endsWith(QLatin1String(".yy")) && d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return std::nullopt;
}

} // namespace

// The decimal point starts as the system locale's; setDecimalPoint can replace it later.
TableModel::TableModel(Services services, QObject* parent)
    : QAbstractTableModel(parent)
    , s_(services)
    , point_(QLocale().decimalPoint())
{
    // The default handler shows a DbError by its message and any other std::exception by what().
    // An exception of any other type propagates out of the handler.
    errorHandler_ = [this](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const db::DbError& d) {
            s_.prompter.message(caption::Error, d.message(), MessageIcon::Error);
        } catch (const std::exception& x) {
            s_.prompter.message(caption::Error, QString::fromUtf8(x.what()), MessageIcon::Error);
        }
    };
}

TableModel::~TableModel() = default;

// Visibility is applied again only to row_A, period_, GOD and lpu_. The other columns keep the
// visibility loadLayout gave them.
void TableModel::setViewSettings(const ViewSettings& view)
{
    view_ = view;
    layout_.view = view;
    for (ColumnInfo& c : layout_.columns) {
        const QString u = c.eng.toUpper();
        if (u == QLatin1String("ROW_A"))
            c.visible = view.showNstr;
        else if (u == QLatin1String("PERIOD_") || u == QLatin1String("GOD") || u == QLatin1String("LPU_"))
            c.visible = view.showPerLpu;
    }
    // The cached marked brush is dropped because CellsColor may have changed.
    markedBrush_.reset();
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    // tableLoaded lets the view arrange the columns again for the new visibility.
    if (loaded_)
        emit tableLoaded();
}

void TableModel::setDecimalPoint(const QString& point)
{
    point_ = point;
}

void TableModel::setFaceColor(unsigned rgb)
{
    faceRgb_ = rgb;
    // Dropping the cached brush makes the next BackgroundRole request build it from the new
    // colour.
    faceBrush_.reset();
}

void TableModel::setErrorHandler(std::function<void(std::exception_ptr)> handler)
{
    // An empty handler is ignored, so errorHandler_ is never empty when reportError calls it.
    if (handler)
        errorHandler_ = std::move(handler);
}

void TableModel::reportError(std::exception_ptr e)
{
    errorHandler_(e);
}

// ---------------------------------------------------------------- loading

int TableModel::slotOf(const QString& field) const
{
    // Key fields are checked first: "ROW" gives 4. A value field gives KeySlots plus its place in
    // fields_, so "N3" at index 2 gives 8. Any other name gives -1.
    int k = int(keyFields().indexOf(field));
    if (k >= 0)
        return k;
    int f = int(fields_.indexOf(field));
    return f >= 0 ? KeySlots + f : -1;
}

void TableModel::prepareColumns()
{
    // fields_ must be set before fetchRows and slotOf use it. It fixes which value column sits in
    // which slot.
    fields_ = layout_.valueFields();
    slots_.clear();
    names_.clear();
    QHash<QString, QHash<QString, QString>> bySet;
    for (const ColumnInfo& c : layout_.columns) {
        // A column without a TBL field gets slot -1. Such a column reads as null and is never
        // editable.
        slots_.push_back(c.field.isEmpty() ? -1 : slotOf(c.field));
        QHash<QString, QString> names;
        // Lookup names are loaded for code-to-name columns only. TextChoice and RowCode columns
        // get an empty map. The sets are cached under their lower-case name, so several columns on
        // one set read it once. Codes are stored trimmed because displayText trims the value
        // before looking it up.
        if (!c.lookupSet.isEmpty() && c.kind != ColumnKind::TextChoice && c.kind != ColumnKind::RowCode) {
            const QString key = c.lookupSet.toLower();
            if (!bySet.contains(key)) {
                QHash<QString, QString> h;
                if (const auto* items = s_.lookups.find(c.lookupSet))
                    for (const db::LookupItem& i : *items)
                        h.insert(i.code.trimmed(), i.name);
                bySet.insert(key, h);
            }
            names = bySet.value(key);
        }
        names_.push_back(names);
    }
}

void TableModel::fetchRows()
{
    rows_.clear();
    editing_ = -1;
    // Rights are read again on every fetch. The grid filter is also rebuilt before the view check,
    // so fill and clearData have a filter_ even when nothing may be shown.
    mayView_ = s_.rights.mayView(layout_.table.ntbl);
    mayEdit_ = s_.rights.mayEdit(layout_.table.ntbl);
    const bool lpuOnly = s_.settings.lpuYn(); // reads NASTR again
    filter_ = gridFilter(layout_, selection_, s_.periods, lpuOnly, s_.settings.value(db::key::LPUDefa));
    if (!mayView_)
        return;
    const db::Statement st = dataSelect(layout_, filter_, fields_);
    db::Query q(s_.db, st.text());
    q.execute(st.params());
    // Each result row is read by position into KeySlots plus fields_.size() slots: the key first,
    // then the value fields in fields_ order.
    const int n = KeySlots + int(fields_.size());
    while (q.next()) {
        Row r;
        r.values.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            r.values.push_back(q.value(i));
        rows_.push_back(std::move(r));
    }
}

void TableModel::reloadRows()
{
    // If the work fails, the reset is still ended, with no rows, before the exception is rethrown.
    // This keeps beginResetModel and endResetModel paired.
    beginResetModel();
    try {
        prepareColumns(); // the lookup sets may have been read again
        fetchRows();
    } catch (...) {
        rows_.clear();
        editing_ = -1;
        endResetModel();
        emit recordCountChanged(0);
        throw;
    }
    endResetModel();
    emit recordCountChanged(recordCount());
}

void TableModel::showProblems(const QStringList& problems)
{
    for (const QString& p : problems)
        s_.prompter.message(caption::Error, p, MessageIcon::Error);
}

void TableModel::loadTable(const TableInfo& table, const ThemeInfo& theme, const Selection& selection)
{
    // A pending edit is saved or dropped against the old layout before it is replaced.
    confirmLeave();
    // The layout is read before the reset begins. A failing loadLayout therefore leaves the model
    // and its current table untouched.
    TableLayout layout = loadLayout(s_.db, table, selection.year, view_, s_.lookups);
    beginResetModel();
    layout_ = std::move(layout);
    loaded_ = true;
    theme_ = theme;
    themeClass_ = theme.periodClass();
    selection_ = selection;
    // On a multi-row table, the ROWS codes and captions are handed to the lookups before
    // prepareColumns reads the lookup sets.
    if (layout_.multiRow) {
        std::vector<db::LookupItem> rows;
        rows.reserve(layout_.rows.size());
        for (const RowInfo& r : layout_.rows)
            rows.push_back({r.code, r.caption});
        s_.lookups.setRows(std::move(rows));
    }
    prepareColumns();
    QStringList problems = layout_.problems;
    listOrder(layout_, &problems); // a refused ORDERSP is told once per load
    try {
        fetchRows();
    } catch (...) {
        rows_.clear();
        endResetModel();
        emit tableLoaded();
        emit recordCountChanged(0);
        throw;
    }
    endResetModel();
    emit tableLoaded();
    emit recordCountChanged(recordCount());
    // Problems are shown only after the reset, once the grid already shows the new table.
    showProblems(problems);
}

void TableModel::unload()
{
    confirmLeave();
    beginResetModel();
    loaded_ = false;
    // Every per-table container is emptied inside the reset, so the view sees zero rows and zero
    // columns.
    layout_ = TableLayout();
    rows_.clear();
    slots_.clear();
    names_.clear();
    fields_.clear();
    editing_ = -1;
    mayView_ = mayEdit_ = false;
    endResetModel();
    emit tableLoaded();
    emit recordCountChanged(0);
}

void TableModel::setSelection(const Selection& selection)
{
    // With no table loaded, the selection is only stored for the next loadTable.
    if (!loaded_) {
        selection_ = selection;
        return;
    }
    confirmLeave();
    // Another structure year means other COLUMNS and ROWS records, so the whole layout is rebuilt.
    const bool relayout = db::structureYear(layout_.table.ntbl, selection.year) != layout_.structureYear;
    if (relayout) {
        // Copies are needed because loadTable replaces layout_ and theme_ while it still reads its
        // reference arguments.
        const TableInfo table = layout_.table;
        const ThemeInfo theme = theme_;
        loadTable(table, theme, selection);
        return;
    }
    selection_ = selection;
    reloadRows();
}

void TableModel::reload()
{
    if (!loaded_)
        return;
    confirmLeave();
    reloadRows();
}

// ---------------------------------------------------------------- reading

int TableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(layout_.columns.size());
}

std::vector<db::Value> TableModel::rowKey(int row) const
{
    // An out-of-range row gives an empty key.
    if (row < 0 || row >= int(rows_.size()))
        return {};
    const Row& r = rows_[std::size_t(row)];
    // An edited row gives the key as it was read, which is the one still stored in the database.
    // The result holds at most KeySlots values.
    const std::vector<db::Value>& v = r.original.empty() ? r.values : r.original;
    return std::vector<db::Value>(v.begin(), v.begin() + std::min<std::size_t>(KeySlots, v.size()));
}

const db::Value& TableModel::cell(int row, int column) const
{
    // No bounds are checked here; data, displayText's callers and submit pass valid rows and
    // columns.
    const int slot = slots_[std::size_t(column)];
    if (slot < 0)
        return NullValue;
    return rows_[std::size_t(row)].values[std::size_t(slot)];
}

QString TableModel::displayText(int column, const db::Value& v) const
{
    const ColumnInfo& c = layout_.columns[std::size_t(column)];
    if (v.isNull())
        return QString();
    // A Number shows with the column's decimals. A non-Decimal value is first converted at scale
    // 2. A code-to-name column shows an empty text when its trimmed code is not in the column's
    // names.
    switch (c.kind) {
    case ColumnKind::Number:
        if (const auto* d = std::get_if<db::Decimal>(&v.storage()))
            return formatNumber(*d, c.decimals, point_);
        return formatNumber(v.toDecimal(2), c.decimals, point_);
    case ColumnKind::Year:
        return formatNumber(db::Decimal(v.toInt(), 0), c.decimals, point_);
    case ColumnKind::Date:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case ColumnKind::LpuName:
    case ColumnKind::PeriodName:
    case ColumnKind::RowCaption:
    case ColumnKind::CodeName:
        return names_[std::size_t(column)].value(v.toString().trimmed());
    case ColumnKind::Unknown:
        return QString();
    default: {
        // Trailing blanks of a stored text are not shown.
        QString s = v.toString();
        qsizetype n = s.size();
        while (n > 0 && s[n - 1] == QLatin1Char(' '))
            --n;
        s.truncate(n);
        return s;
    }
    }
}

QString TableModel::editText(int column, const db::Value& v) const
{
    const ColumnInfo& c = layout_.columns[std::size_t(column)];
    if (v.isNull())
        return QString();
    switch (c.kind) {
    case ColumnKind::Number: {
        // The value is shown at scale 2 with the current point. For example, 1234.5 becomes
        // "1234.50", or "1234,50" when the point is a comma.
        QString s = QString::fromStdString(v.toDecimal(2).toPlainString());
        if (point_ != QLatin1String("."))
            s.replace(QLatin1Char('.'), point_);
        return s;
    }
    case ColumnKind::Year:
        return QString::number(v.toInt());
    case ColumnKind::Date:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case ColumnKind::RowCaption:
        return displayText(column, v);
    default:
        // Text and code values are given untrimmed, unlike displayText, which drops trailing
        // blanks.
        return v.toString();
    }
}

QVariant TableModel::colour(unsigned rgb) const
{
    // A QColor when the program's GUI types are present (in the window); the
    // model itself needs QtCore only.
    QVariant v(QStringLiteral("#%1").arg(rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0')));
    // The conversion from a "#rrggbb" string only succeeds once the QColor type is registered.
    // Without it, no background is given.
    const QMetaType colorType(QMetaType::QColor);
    if (colorType.isValid() && v.convert(colorType))
        return v;
    return QVariant();
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= int(layout_.columns.size()))
        return QVariant();
    const int r = index.row(), c = index.column();
    const ColumnInfo& col = layout_.columns[std::size_t(c)];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(c, cell(r, c));
    case Qt::EditRole:
        return editText(c, cell(r, c));
    case LookupCodeRole:
        return col.isLookup() ? cell(r, c).toString() : QVariant();
    case Qt::TextAlignmentRole:
        return col.isNumeric() ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case CellShadeRole:
        // Shading is looked up by the row's ROW code and the column. CELLS records are keyed that
        // way, not by grid position.
        return int(layout_.shade(rows_[std::size_t(r)].values[SRow].toString(), c));
    case CellColorRole:
        // This role gives the raw 0xFFRRGGBB number; BackgroundRole gives the colour itself.
        if (layout_.shade(rows_[std::size_t(r)].values[SRow].toString(), c) == CellShade::Marked)
            return view_.cellsRgb();
        return QVariant();
    case Qt::BackgroundRole: {
        const CellShade sh = layout_.shade(rows_[std::size_t(r)].values[SRow].toString(), c);
        if (sh == CellShade::Face) {
            // The brushes are cached in mutable members and rebuilt only after a setter resets
            // them.
            if (!faceBrush_)
                faceBrush_ = colour(faceRgb_);
            return *faceBrush_;
        }
        if (sh == CellShade::Marked) {
            if (!markedBrush_)
                markedBrush_ = colour(view_.cellsRgb());
            return *markedBrush_;
        }
        return QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < int(layout_.columns.size())) {
        const ColumnInfo& c = layout_.columns[std::size_t(section)];
        if (role == Qt::DisplayRole)
            return c.headerText();
        if (role == Qt::ToolTipRole)
            return c.caption;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QVariant();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TableModel::editable(int row, int column) const
{
    // Editing needs both view and edit rights, a column with a slot that is not read-only, one of
    // the kinds below, and a cell that is not gray for this row's code.
    if (!mayView_ || !mayEdit_ || row < 0 || row >= int(rows_.size()) || column < 0
        || column >= int(layout_.columns.size()))
        return false;
    const ColumnInfo& c = layout_.columns[std::size_t(column)];
    if (c.readOnly || slots_[std::size_t(column)] < 0)
        return false;
    switch (c.kind) {
    case ColumnKind::Number:
    case ColumnKind::Text:
    case ColumnKind::Code:
    case ColumnKind::Date:
    case ColumnKind::Year:
    case ColumnKind::LpuName:
    case ColumnKind::PeriodName:
    case ColumnKind::CodeName:
    case ColumnKind::TextChoice:
        break;
    default:
        return false;
    }
    return !layout_.isProtected(rows_[std::size_t(row)].values[SRow].toString(), column);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

const std::vector<db::LookupItem>* TableModel::lookupItems(int column) const
{
    if (column < 0 || column >= int(layout_.columns.size()))
        return nullptr;
    const ColumnInfo& c = layout_.columns[std::size_t(column)];
    if (c.lookupSet.isEmpty())
        return nullptr;
    // Returns null for columns without a lookup set. A name the lookups do not know also gives
    // whatever find returns for it.
    return s_.lookups.find(c.lookupSet);
}

TableModel::RowState TableModel::rowState(int row) const
{
    if (row < 0 || row >= int(rows_.size()))
        return RowState::Browse;
    return rows_[std::size_t(row)].state;
}

// ---------------------------------------------------------------- editing

std::optional<db::Value> TableModel::parseInput(int column, const QVariant& value)
{
    const ColumnInfo& c = layout_.columns[std::size_t(column)];
    // Every refusal shows a warning and returns nullopt. A null Value, by contrast, is an accepted
    // empty entry that clears the cell.
    auto refuse = [&](const QString& text) -> std::optional<db::Value> {
        s_.prompter.message(caption::Error, text, MessageIcon::Warning);
        return std::nullopt;
    };
    // A date picked in an editor arrives as a QDate and skips text parsing.
    if (c.kind == ColumnKind::Date && value.typeId() == QMetaType::QDate)
        return db::Value(value.toDate());
    QString text = value.toString();
    // Group separators are removed only for numbers and years, so "12 345" is read as 12345.
    if (c.kind == ColumnKind::Number || c.kind == ColumnKind::Year)
        text.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    text = text.trimmed();

    switch (c.kind) {
    case ColumnKind::Number: {
        if (text.isEmpty())
            return db::Value();
        std::optional<db::Decimal> d;
        // A double from a spin or numeric editor is taken at scale 2. Typed text goes through
        // Decimal::parse.
        if (value.typeId() == QMetaType::Double)
            d = db::Decimal::fromDouble(value.toDouble(), 2);
        else
            d = db::Decimal::parse(text.toStdString());
        if (!d)
            return refuse(QStringLiteral("\"%1\" не является правильным числом.").arg(text));
        const db::Decimal v = d->rescaled(2);
        // The check comes after rescaling to 2 decimals. For example, 10000000000 has
        // 1000000000000 units, which exceeds MaxEntryUnits and is refused.
        if (v.units() > MaxEntryUnits || v.units() < -MaxEntryUnits)
            return refuse(QStringLiteral("Значение %1 вне допустимого диапазона: от -9999999999 до 9999999999.").arg(text));
        return db::Value(v);
    }
    case ColumnKind::Year: {
        bool ok = false;
        const int y = text.toInt(&ok);
        // Any text that is not a whole number in 2002..2050 is refused, an empty one included.
        if (!ok || y < 2002 || y > 2050)
            return refuse(QStringLiteral("Год должен быть числом от 2002 до 2050."));
        return db::Value(y);
    }
    case ColumnKind::Date: {
        if (text.isEmpty())
            return db::Value();
        auto d = parseDate(text);
        if (!d)
            return refuse(QStringLiteral("\"%1\" не является правильной датой.").arg(text));
        return db::Value(*d);
    }
    case ColumnKind::LpuName:
    case ColumnKind::PeriodName:
    case ColumnKind::CodeName: {
        // LPU and period names cannot be cleared: the key must keep a code. An S code may be left
        // empty.
        if (text.isEmpty()) {
            if (c.kind != ColumnKind::CodeName)
                return refuse(QStringLiteral("Значение графы \"%1\" должно быть выбрано из списка.").arg(c.caption));
            return db::Value();
        }
        const QHash<QString, QString>& names = names_[std::size_t(column)];
        // An exact code wins first. Otherwise the first name matching without regard to case gives
        // its code. When two codes share a name, the hash's iteration order decides which one is
        // taken.
        if (names.contains(text))
            return db::Value(text);
        // A name typed instead of a code.
        for (auto it = names.constBegin(); it != names.constEnd(); ++it)
            if (it.value().compare(text, Qt::CaseInsensitive) == 0)
                return db::Value(it.key());
        return refuse(QStringLiteral("Значение \"%1\" отсутствует в справочнике.").arg(text));
    }
    case ColumnKind::Text:
    case ColumnKind::Code:
    case ColumnKind::TextChoice: {
        if (text.isEmpty())
            return db::Value();
        // The length is counted in QChars against the field's width. For example, S6 holds 6, so a
        // 7-character code is refused. Fields without a known length skip this check.
        const int max = fieldLength(c.field);
        if (max > 0 && text.size() > max)
            return refuse(QStringLiteral("Значение длиннее допустимого: не более %1 знаков.").arg(max));
        const QChar bad = firstNonWin1251(text);
        if (!bad.isNull())
            return refuse(QStringLiteral("Знак \"%1\" нельзя сохранить в базе данных (кодировка Windows-1251).").arg(bad));
        return db::Value(text);
    }
    default:
        return std::nullopt;
    }
}

void TableModel::beginEdit(int row)
{
    Row& r = rows_[std::size_t(row)];
    // The snapshot is taken only on the first change from Browse. Later changes keep the values as
    // read, which post and revert rely on. Insert rows never get a snapshot.
    if (r.state == RowState::Browse) {
        r.original = r.values;
        r.state = RowState::Edit;
    }
    editing_ = row;
}

void TableModel::storeValue(int row, int slot, const db::Value& v)
{
    beginEdit(row);
    rows_[std::size_t(row)].values[std::size_t(slot)] = v;
    // Formulas are recomputed at once, so dependent columns change in the same dataChanged.
    computeFormulas(row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !editable(index.row(), index.column()))
        return false;
    const int row = index.row(), col = index.column();
    // Moving to another row first saves the pending one. A refused save keeps the user on that
    // row.
    if (editing_ >= 0 && editing_ != row && !submit())
        return false;
    if (row >= int(rows_.size())) // a conflict reloaded the table
        return false;
    std::optional<db::Value> v = parseInput(col, value);
    if (!v)
        return false;
    const int slot = slots_[std::size_t(col)];
    // An unchanged value is accepted without starting an edit, so the row stays in Browse.
    if (sameValue(rows_[std::size_t(row)].values[std::size_t(slot)], *v))
        return true;
    storeValue(row, slot, *v);
    return true;
}

QStringList TableModel::computeFormulas(int row)
{
    QStringList errors;
    Row& r = rows_[std::size_t(row)];
    // Formula names are resolved through dataField to a slot. A null or blank value counts as 0,
    // and an integer counts at scale 0. Text is parsed as a decimal. An unknown name or another
    // type gives nullopt.
    const FormulaValues values = [&](const QString& name) -> std::optional<db::Decimal> {
        auto f = dataField(name);
        const int slot = f ? slotOf(*f) : -1;
        if (slot < 0)
            return std::nullopt;
        const db::Value& v = r.values[std::size_t(slot)];
        if (v.isNull())
            return db::Decimal(0, 0);
        if (const auto* d = std::get_if<db::Decimal>(&v.storage()))
            return *d;
        if (const auto* i = std::get_if<std::int64_t>(&v.storage()))
            return db::Decimal(*i, 0);
        if (const auto* s = std::get_if<QString>(&v.storage())) {
            if (s->trimmed().isEmpty())
                return db::Decimal(0, 0);
            return db::Decimal::parse(s->trimmed().toStdString());
        }
        return std::nullopt;
    };
    // Columns are evaluated in column order. A formula reading another formula's column sees this
    // pass's result only when that column comes earlier.
    for (std::size_t i = 0; i < layout_.columns.size(); ++i) {
        const ColumnInfo& c = layout_.columns[i];
        if (!c.hasFormula())
            continue;
        try {
            const db::Decimal result = evaluateFormula(c.formula, values, 2);
            // Only value columns of TBL keep a result; a display field has nowhere to store it.
            const int slot = slots_[i];
            // A Number column gets the result at scale 2, and a Text column gets its plain string.
            // Results for other kinds are computed but not kept.
            if (c.kind == ColumnKind::Number)
                r.values[std::size_t(slot)] = db::Value(result);
            else if (c.kind == ColumnKind::Text)
                r.values[std::size_t(slot)] = db::Value(QString::fromStdString(result.toPlainString()));
        } catch (const FormulaError& e) {
            // A failing formula leaves its column's value as it was. Its text is returned for
            // submit to show.
            errors << e.text();
        }
    }
    return errors;
}

bool TableModel::post(Row& row)
{
    const int n = int(row.values.size());
    if (row.state == RowState::Insert) {
        // With the key's lock, all or nothing: a refused row gives the key up at once.
        db::BatchScope scope(s_.db);
        const db::Value& ntbl = row.values[SNtbl];
        const db::Value& lpu = row.values[SLpu];
        const db::Value& period = row.values[SPeriod];
        const db::Value& god = row.values[SGod];
        // The key is locked only when NTBL, LPU, PERIOD and GOD are all set.
        if (!ntbl.isNull() && !lpu.isNull() && !period.isNull() && !god.isNull()) {
            // No import or fill of the key runs meanwhile; the one line of a
            // one-line table that another workstation stored since the grid
            // was read is reported as a change made meanwhile, not doubled.
            db::lockReportKey(s_.db, db::KeyRows::Tbl, int(ntbl.toInt()), lpu.toString(), period.toString(),
                              int(god.toInt()));
            // Only single-row tables that are not lists are checked. Such a table keeps one
            // TIPSVODA-0 line per key and ROW.
            if (!layout_.multiRow && !layout_.table.isList()
                && s_.db.scalarInt(QStringLiteral("select count(*) from tbl where ntbl = ? and lpu = ? and period = ? "
                                                  "and god = ? and \"ROW\" = ? and tipsvoda = 0"),
                                   {ntbl, lpu, period, god, row.values[SRow]})
                    > 0)
                return false;
        }
        db::Statement st(QStringLiteral("insert into tbl ("));
        // The insert lists every slot, key and value fields alike, in slot order.
        for (int i = 0; i < n; ++i) {
            if (i)
                st << QStringLiteral(", ");
            st.column(slotField(fields_, i));
        }
        st << QStringLiteral(") values (");
        for (int i = 0; i < n; ++i) {
            if (i)
                st << QStringLiteral(", ");
            st.bind(row.values[std::size_t(i)]);
        }
        st << QStringLiteral(")");
        s_.db.execute(st.text(), st.params());
        scope.commit();
        return true;
    }
    // Edit: set what changed, where every loaded value is still what was
    // read, so that a change made meanwhile on another workstation is seen
    // (no row found) instead of overwritten; ROWS 1 because the report key
    // is not unique in every kind of table.
    db::Statement st(QStringLiteral("update tbl set "));
    bool changed = false;
    // The SET part names only the slots whose value differs from the snapshot.
    for (int i = 0; i < n; ++i)
        if (!sameValue(row.values[std::size_t(i)], row.original[std::size_t(i)])) {
            if (changed)
                st << QStringLiteral(", ");
            st.column(slotField(fields_, i));
            st << QStringLiteral(" = ");
            st.bind(row.values[std::size_t(i)]);
            changed = true;
        }
    // Nothing changed, so the row counts as saved without any statement.
    if (!changed)
        return true;
    st << QStringLiteral(" where ");
    for (int i = 0; i < n; ++i) {
        if (i)
            st << QStringLiteral(" and ");
        st.column(slotField(fields_, i));
        // "is not distinct from" lets a null read from the database match a null still stored.
        st << QStringLiteral(" is not distinct from ");
        st.bind(row.original[std::size_t(i)]);
    }
    st << QStringLiteral(" rows 1");
    db::Query q(s_.db, st.text());
    q.execute(st.params());
    // No matched row means the row changed or vanished meanwhile; submit treats this as a
    // conflict.
    return q.affectedRows() > 0;
}

void TableModel::conflict(const QString& text)
{
    s_.prompter.message(caption::Attention, text + QStringLiteral("\r") + ConflictReloadText, MessageIcon::Warning);
    // The reload drops the pending edit and shows what is now stored.
    reloadRows();
}

bool TableModel::submit()
{
    // With no row being edited, or a stale index, there is nothing to save.
    if (editing_ < 0 || editing_ >= int(rows_.size()))
        return true;
    const int rowIndex = editing_;
    Row& row = rows_[std::size_t(rowIndex)];
    // A single-row table stores its one line under ROW "001" when none was given.
    if (!layout_.multiRow && row.values[SRow].toString().trimmed().isEmpty())
        row.values[SRow] = db::Value(QStringLiteral("001"));
    // A period the theme refuses keeps the row unsaved and still in edit.
    if (isRefused(themeClass_, row.values[SPeriod].toString())) {
        s_.prompter.message(caption::Error, WrongPeriodMessage, MessageIcon::Warning);
        return false;
    }
    // Formula errors are shown, but they do not stop the save.
    const QStringList formulaErrors = computeFormulas(rowIndex);
    for (const QString& e : formulaErrors)
        s_.prompter.message(caption::Error, e, MessageIcon::Error);

    // What the user typed, for the message of a conflict.
    QStringList typed;
    for (std::size_t c = 0; c < layout_.columns.size(); ++c) {
        const int slot = slots_[c];
        if (slot < 0 || layout_.columns[c].readOnly)
            continue;
        const db::Value& now = row.values[std::size_t(slot)];
        const bool changed = row.state == RowState::Insert ? !now.isNull()
                                                           : !sameValue(now, row.original[std::size_t(slot)]);
        if (changed)
            typed << layout_.columns[c].caption.section(QLatin1Char('|'), 0, 0) + QStringLiteral(": ")
                    + displayText(int(c), now);
    }
    try {
        if (!post(row)) {
            conflict(ConflictSaveText + QStringLiteral("\r") + typed.join(QStringLiteral("\r")));
            return false;
        }
        // Commits the saved row while keeping the transaction open for further work.
        s_.db.commitRetaining();
    } catch (const db::DbError& e) {
        if (e.kind() == db::ErrorKind::LockConflict) {
            conflict(ConflictSaveText + QStringLiteral("\r") + typed.join(QStringLiteral("\r")));
            return false;
        }
        // Other database errors go to the error handler. The row stays in edit, so it can be saved
        // again or reverted.
        reportError(std::current_exception());
        return false;
    }
    Row& saved = rows_[std::size_t(rowIndex)];
    saved.state = RowState::Browse;
    saved.original.clear();
    editing_ = -1;
    emit dataChanged(index(rowIndex, 0), index(rowIndex, columnCount() - 1));
    emit recordCountChanged(recordCount());
    return true;
}

void TableModel::revert()
{
    if (editing_ < 0 || editing_ >= int(rows_.size())) {
        editing_ = -1;
        return;
    }
    const int r = editing_;
    editing_ = -1;
    Row& row = rows_[std::size_t(r)];
    // A row never stored is removed from the grid. An edited row gets back the values as read.
    if (row.state == RowState::Insert) {
        beginRemoveRows(QModelIndex(), r, r);
        rows_.erase(rows_.begin() + r);
        endRemoveRows();
        emit recordCountChanged(recordCount());
        return;
    }
    row.values = row.original;
    row.original.clear();
    row.state = RowState::Browse;
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

void TableModel::confirmLeave()
{
    if (editing_ < 0)
        return;
    // A stale index, left after a reload, is cleared without asking.
    if (editing_ >= int(rows_.size())) {
        editing_ = -1;
        return;
    }
    const Row& row = rows_[std::size_t(editing_)];
    // A row in a refused period can never be saved, so it is dropped without a question.
    if (isRefused(themeClass_, row.values[SPeriod].toString())) {
        revert();
        return;
    }
    const Answer a = s_.prompter.question(caption::Request, LeaveQuestionText, Buttons::OkCancel, Answer::Ok);
    // Cancel, or a save that fails, drops the row's changes.
    if (a == Answer::Ok && submit())
        return;
    revert();
}

// ---------------------------------------------------------------- commands

QString TableModel::lpuForNewRows()
{
    QString current;
    // Without an LPUDefa setting, the first KODIF code with an empty A3, by C, is offered to
    // lpuDefa as the current code.
    if (!s_.settings.value(db::key::LPUDefa))
        current = s_.db.scalarText(
            QStringLiteral("select first 1 a from kodif where coalesce(a3, '') = '' order by c"));
    return s_.settings.lpuDefa(current).trimmed();
}

int TableModel::fill(CommandSource source)
{
    if (!loaded_)
        return -1;
    // From the menu, view rights are also checked. Edit rights are checked for any source.
    if (source == CommandSource::Menu)
        s_.rights.requireView(layout_.table.ntbl);
    s_.rights.requireEdit(layout_.table.ntbl);
    if (editing_ >= 0 && !submit())
        return -1;

    // A single-row table gets one unsaved Insert row with its key filled in. It is stored only by
    // submit. The row's index is returned so the view can move to it.
    if (!layout_.multiRow) {
        Row r;
        r.values.assign(std::size_t(KeySlots) + std::size_t(fields_.size()), db::Value());
        r.values[SNtbl] = db::Value(layout_.table.ntbl);
        if (auto code = s_.periods.codeOfEntry(selection_.periodEntry))
            r.values[SPeriod] = db::Value(*code);
        r.values[SGod] = db::Value(selection_.year);
        r.values[SLpu] = db::Value(lpuForNewRows());
        r.values[SRow] = db::Value(QStringLiteral("001"));
        // A list table gives each line its own TIPSVODA id. Other tables use 0.
        r.values[STip] = db::Value(layout_.table.isList() ? s_.db.nextId() : 0);
        r.state = RowState::Insert;
        const int at = int(rows_.size());
        beginInsertRows(QModelIndex(), at, at);
        rows_.push_back(std::move(r));
        endInsertRows();
        editing_ = at;
        emit recordCountChanged(recordCount());
        return at;
    }

    // A multi-row table is filled again from scratch, so existing data needs a confirmation.
    if (!rows_.empty()
        && s_.prompter.question(caption::Request, AlreadyFilledText, Buttons::OkCancel, Answer::Cancel) != Answer::Ok)
        return -1;

    BusyCursor busy;
    // The filter is copied before the batch, so the delete uses the rows the grid was showing.
    const DataFilter filter = filter_;
    try {
        db::BatchScope scope(s_.db);
        const QString period = s_.periods.codeOfEntry(selection_.periodEntry).value_or(QString());
        db::lockReportKey(s_.db, db::KeyRows::Tbl, layout_.table.ntbl, lpuForNewRows(), period, selection_.year);
        s_.db.execute(QStringLiteral("delete from tbl where ") + filter.where(), filter.params());
        // The casts give the parameter columns definite types. The select yields one line per ROWS
        // code that has an ITEM, limited to the structure year when there is one.
        QString sql = QStringLiteral("insert into tbl (ntbl, period, god, lpu, \"ROW\") "
                                     "select cast(? as integer), cast(? as varchar(5)), cast(? as integer), "
                                     "cast(? as varchar(8)), a from \"ROWS\" where tbl = ?");
        db::Params params{layout_.table.ntbl, period, selection_.year, lpuForNewRows(), layout_.table.ntbl};
        if (layout_.structureYear) {
            sql += QStringLiteral(" and god = ?");
            params.push_back(*layout_.structureYear);
        }
        sql += QStringLiteral(" and item is not null");
        s_.db.execute(sql, params);
        scope.commit();
    } catch (const db::DbError& e) {
        // A lost connection is passed on. Any other database error is shown, and the grid is
        // reloaded as for a success.
        if (e.kind() == db::ErrorKind::LostConnection)
            throw;
        QString text = FillFailedText;
        if (e.kind() == db::ErrorKind::LockConflict)
            text += QStringLiteral("\r") + ConflictBatchText;
        s_.prompter.message(caption::Error, text, MessageIcon::Error);
    }
    reloadRows();
    // Returns -1 because no single row is left in edit after a multi-row fill.
    return -1;
}

void TableModel::clearData(int currentRow)
{
    if (!loaded_)
        return;
    s_.rights.requireView(layout_.table.ntbl);
    s_.rights.requireEdit(layout_.table.ntbl);
    // A single-row table that is not a list has one line to remove, so the current row is deleted
    // instead.
    if (!layout_.multiRow && !layout_.table.isList()) {
        deleteRow(currentRow);
        return;
    }
    if (editing_ >= 0 && !submit())
        return;

    // Exactly what the question names: this period, year and territory.
    DataFilter clear;
    clear.ntbl = layout_.table.ntbl;
    clear.period = periodCondition(s_.periods, selection_.periodEntry);
    clear.year = selection_.year;
    clear.lpu = lpuForNewRows();
    const QString text = QStringLiteral("Будут удалены все сведения из таблицы '") + layout_.table.title
        + QStringLiteral("' за ") + selection_.periodEntry + QStringLiteral(" ") + QString::number(selection_.year)
        + QStringLiteral(" года по территории ") + s_.lookups.nameOf(QStringLiteral("lpu"), *clear.lpu)
        + QStringLiteral(".") + QStringLiteral("\r") + QStringLiteral("Удалить данные?");
    if (s_.prompter.question(caption::Deletion, text, Buttons::OkCancel, Answer::Cancel) != Answer::Ok)
        return;

    BusyCursor busy;
    try {
        db::BatchScope scope(s_.db);
        s_.db.execute(QStringLiteral("delete from tbl where ") + clear.where(), clear.params());
        // Rows still matching after the delete mean it was not complete, so the whole batch is
        // rolled back.
        if (s_.db.scalarInt(QStringLiteral("select count(*) from tbl where ") + clear.where(), clear.params()) > 0) {
            scope.rollback();
            s_.prompter.message(caption::Error, ClearFailedText, MessageIcon::Error);
        } else {
            scope.commit();
        }
    } catch (const db::DbError& e) {
        // Errors other than a lock conflict propagate, and then the grid is not reloaded.
        if (e.kind() != db::ErrorKind::LockConflict)
            throw;
        s_.prompter.message(caption::Error, ClearFailedText + QStringLiteral("\r") + ConflictBatchText,
                            MessageIcon::Error);
    }
    reloadRows();
}

void TableModel::deleteKey(int currentRow)
{
    if (!loaded_)
        return;
    // On a multi-row table, deleting the key means clearing all of its rows; clearData checks the
    // rights itself.
    if (layout_.multiRow) {
        clearData(currentRow);
        return;
    }
    s_.rights.requireView(layout_.table.ntbl);
    s_.rights.requireEdit(layout_.table.ntbl);
    deleteRow(currentRow);
}

void TableModel::deleteRow(int r)
{
    if (r < 0 || r >= int(rows_.size()))
        return;
    if (editing_ >= 0 && editing_ != r && !submit())
        return;
    // The submit above may have reloaded the grid after a conflict, so the index is checked again.
    if (r >= int(rows_.size()))
        return;
    if (s_.prompter.question(caption::Deletion, DeleteRecordText, Buttons::OkCancel, Answer::Cancel) != Answer::Ok)
        return;
    Row& row = rows_[std::size_t(r)];
    // A row never stored is dropped through revert, with no database work.
    if (row.state == RowState::Insert) {
        revert();
        return;
    }
    // An edited row is found by the values as read, not by its unsaved changes.
    const std::vector<db::Value>& stored = row.state == RowState::Edit ? row.original : row.values;
    db::Statement st(QStringLiteral("delete from tbl where "));
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (i)
            st << QStringLiteral(" and ");
        st.column(slotField(fields_, int(i)));
        st << QStringLiteral(" is not distinct from ");
        st.bind(stored[i]);
    }
    st << QStringLiteral(" rows 1");
    try {
        db::Query q(s_.db, st.text());
        q.execute(st.params());
        // No matched row means the row changed or vanished meanwhile, so the grid is reloaded.
        if (q.affectedRows() == 0) {
            conflict(ConflictDeleteText);
            return;
        }
        s_.db.commitRetaining();
    } catch (const db::DbError& e) {
        if (e.kind() != db::ErrorKind::LockConflict)
            throw;
        conflict(ConflictDeleteText);
        return;
    }
    // Removing row r shifts the rows after it up by one, so an edit index past it moves down.
    if (editing_ == r)
        editing_ = -1;
    else if (editing_ > r)
        --editing_;
    beginRemoveRows(QModelIndex(), r, r);
    rows_.erase(rows_.begin() + r);
    endRemoveRows();
    emit recordCountChanged(recordCount());
}

void TableModel::addNumber(const QModelIndex& cellIndex)
{
    if (!loaded_ || rows_.empty() || !cellIndex.isValid() || cellIndex.row() >= int(rows_.size()))
        return;
    s_.rights.requireEdit(layout_.table.ntbl);
    const int r = cellIndex.row(), c = cellIndex.column();
    // Only editable Number cells take an addend.
    if (!editable(r, c) || layout_.columns[std::size_t(c)].kind != ColumnKind::Number)
        return;
    const std::optional<QString> answer = s_.prompter.input(AddNumberCaption, AddNumberPrompt);
    if (!answer)
        return;
    std::optional<db::Decimal> add = db::Decimal::parse(answer->trimmed().toStdString());
    if (!add) {
        s_.prompter.message(caption::Attention, WrongNumberText, MessageIcon::Warning);
        return; // counts as 0
    }
    const db::Decimal addend = add->rescaled(2);
    // Adding zero changes nothing, so no save is started.
    if (addend.units() == 0)
        return;
    // A pending edit is saved first, and the sum is taken from the values after that save.
    if (editing_ >= 0 && !submit())
        return;
    if (r >= int(rows_.size()))
        return;
    const int slot = slots_[std::size_t(c)];
    const db::Decimal current = rows_[std::size_t(r)].values[std::size_t(slot)].toDecimal(2);
    std::int64_t sum = 0;
    // The sum is checked for int64 overflow and for the entry range. For example, 9999999990.00
    // (999999999000 units) plus 20 (2000 units) gives 1000000001000, which is refused.
    if (__builtin_add_overflow(current.units(), addend.units(), &sum) || sum > MaxEntryUnits || sum < -MaxEntryUnits) {
        s_.prompter.message(caption::Error,
                            QStringLiteral("Сумма вне допустимого диапазона: от -9999999999 до 9999999999."),
                            MessageIcon::Warning);
        return;
    }
    storeValue(r, slot, db::Value(db::Decimal(sum, 2)));
    // The new sum is saved at once instead of being left in edit.
    submit();
}

} // namespace vexa::workspace
