/*
 * Presents consolidation rows read by a Display's SQL as a Qt table model. load runs the query
 * once, keeps each result row as raw values, and maps each visible, known layout column to a grid
 * column (columns_) and to a query column (slot_). data and headerData read through these two maps
 * and turn values into text by column kind. When editing is switched on, setData writes a
 * correction straight into SVOD or TEMP with an UPDATE keyed on the row's first six values (seven
 * for TEMP) and then patches the cached value.
 */
#include "consolidation/ResultModel.h"

#include "db/LookupSets.h"
#include "db/Query.h"
#include "db/Statement.h"

namespace vexa::consolidation {

using workspace::ColumnKind;

namespace {

// A Number or Text column whose caption, up to the first '|', is one of these stays read-only; the
// list is built once on first use.
const QStringList& protectedCaptions()
{
    static const QStringList c = {QStringLiteral("Период"), QStringLiteral("Год"), QStringLiteral("Учреждение"),
                                  QStringLiteral("Территория")};
    return c;
}

} // namespace

ResultModel::ResultModel(db::Database& db, const db::LookupSets& lookups, QObject* parent)
    : QAbstractTableModel(parent), db_(db), lookups_(lookups)
{
}

// layout_ and rowCaptions_ are kept, so layout() still returns the last loaded layout.
void ResultModel::clear()
{
    beginResetModel();
    rows_.clear();
    columns_.clear();
    slot_.clear();
    display_ = {};
    endResetModel();
}

void ResultModel::load(const workspace::TableLayout& layout, const Display& display)
{
    // Every change sits between beginResetModel and endResetModel so attached views drop their
    // indexes into the old rows.
    beginResetModel();
    layout_ = layout;
    display_ = display;
    rows_.clear();
    columns_.clear();
    slot_.clear();
    rowCaptions_.clear();
    // Row code to caption, used by RowCaption columns.
    for (const workspace::RowInfo& r : layout.rows)
        rowCaptions_.insert(r.code, r.caption);
    // Without a source or SQL the model ends with no columns and no rows, though the layout is
    // kept.
    if (display.source != DisplaySource::None && !display.sql.isEmpty()) {
        db::Query q(db_, display.sql);
        q.execute(display.params);
        keyColumns_ = display.source == DisplaySource::Temp ? 7 : 6;
        // Grid column j stands for layout column columns_[j]: with layout column 0 hidden and 1
        // and 2 visible, columns_ is {1,2}.
        for (int i = 0; i < int(layout.columns.size()); ++i) {
            const workspace::ColumnInfo& c = layout.columns[std::size_t(i)];
            if (!c.visible || c.kind == ColumnKind::Unknown)
                continue;
            columns_.push_back(i);
            // A column without a field gets -1 and has no query value to show.
            slot_.push_back(c.field.isEmpty() ? -1 : q.columnIndex(c.field == QStringLiteral("ROW") ? QStringLiteral("ROW") : c.field));
        }
        const int n = q.columnCount();
        // Every query column is stored, not only the visible ones, because setData reads the key
        // from positions 0 to 5 (and 6 for TEMP); the display SQL must select the key columns
        // first in that order.
        while (q.next()) {
            std::vector<db::Value> row;
            row.reserve(std::size_t(n));
            for (int i = 0; i < n; ++i)
                row.push_back(q.value(i));
            rows_.push_back(std::move(row));
        }
    }
    endResetModel();
}

QString ResultModel::rowCode(int row) const
{
    if (row < 0 || row >= int(rows_.size()))
        return QString();
    // Position 4 holds ROW in that key order.
    return rows_[std::size_t(row)][4].toString().trimmed();
}

QString ResultModel::field(int column) const
{
    if (column < 0 || column >= int(columns_.size()))
        return QString();
    return layout_.columns[std::size_t(columns_[std::size_t(column)])].field;
}

const workspace::ColumnInfo& ResultModel::columnInfo(int column) const
{
    // No bounds check: callers must pass a grid column below columnCount().
    return layout_.columns[std::size_t(columns_[std::size_t(column)])];
}

int ResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int ResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

// Null shows as empty text. Numbers are read at two places, then formatted with the column's
// decimals. Unknown row codes give an empty caption, and lookup columns fall back to the raw code
// when the set has no name for it.
QString ResultModel::displayText(int column, const db::Value& v) const
{
    const workspace::ColumnInfo& c = columnInfo(column);
    if (v.isNull())
        return QString();
    const QString code = v.toString().trimmed();
    switch (c.kind) {
    case ColumnKind::Number:
        return workspace::formatNumber(v.toDecimal(2), c.decimals);
    case ColumnKind::Date:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case ColumnKind::RowCaption:
        return rowCaptions_.value(code);
    case ColumnKind::LpuName:
    case ColumnKind::PeriodName:
    case ColumnKind::CodeName: {
        const QString name = lookups_.nameOf(c.lookupSet, code);
        return name.isEmpty() ? code : name;
    }
    default:
        return v.toString().trimmed();
    }
}

QVariant ResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= int(columns_.size()))
        return {};
    const int slot = slot_[std::size_t(index.column())];
    const db::Value v = slot >= 0 ? rows_[std::size_t(index.row())][std::size_t(slot)] : db::Value();
    if (role == Qt::DisplayRole)
        return displayText(index.column(), v);
    // The editor gets the decimal's plain text at two places rather than the formatted display
    // text.
    if (role == Qt::EditRole) {
        if (columnInfo(index.column()).kind == ColumnKind::Number)
            return v.isNull() ? QString() : QString::fromStdString(v.toDecimal(2).toPlainString());
        return v.toString().trimmed();
    }
    if (role == Qt::TextAlignmentRole && columnInfo(index.column()).isNumeric())
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and out-of-range sections go to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= int(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    return columnInfo(section).headerText();
}

// Only Number and Text columns may ever be edited.
bool ResultModel::editableColumn(int column) const
{
    const workspace::ColumnInfo& c = columnInfo(column);
    if (c.kind != ColumnKind::Number && c.kind != ColumnKind::Text)
        return false;
    return !protectedCaptions().contains(c.caption.section(QLatin1Char('|'), 0, 0).trimmed());
}

Qt::ItemFlags ResultModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A cell is editable only when the model's switch is on and the column allows it.
    if (editable_ && index.isValid() && editableColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool ResultModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The checks from flags are repeated because setData can be called without flags being
    // consulted.
    if (role != Qt::EditRole || !editable_ || !index.isValid() || !editableColumn(index.column()))
        return false;
    const int slot = slot_[std::size_t(index.column())];
    // A column without a query slot or without a storable data field is refused silently, with no
    // refused signal.
    const std::optional<QString> fieldName = workspace::dataField(field(index.column()));
    if (slot < 0 || !fieldName)
        return false;
    const workspace::ColumnInfo& c = columnInfo(index.column());
    db::Value v;
    const QString text = value.toString().trimmed();
    // Empty text in a number column leaves v as a default db::Value and writes that.
    if (c.kind == ColumnKind::Number) {
        if (!text.isEmpty()) {
            const std::optional<db::Decimal> d = db::Decimal::parse(text.toStdString());
            // Values beyond ±9999999999 or unparsable text are refused with a message and nothing
            // is written: "12345678901" is refused.
            if (!d || d->toDouble() > 9999999999.0 || d->toDouble() < -9999999999.0) {
                emit refused(QStringLiteral("Неверное число!"));
                return false;
            }
            v = d->rescaled(2);
        }
    } else {
        // Text is cut to the stored field's length.
        v = text.left(workspace::fieldLength(*fieldName));
    }
    std::vector<db::Value>& row = rows_[std::size_t(index.row())];
    db::Statement st(QStringLiteral("update "));
    st.table(display_.source == DisplaySource::Temp ? QStringLiteral("temp") : QStringLiteral("svod"));
    st << QStringLiteral(" set ");
    st.column(*fieldName);
    st << QStringLiteral(" = ");
    st.bind(v);
    // The key values are bound from row positions 0 to 5 in this order; "is not distinct from"
    // lets a null TIPSVODA match a null, where "=" would match nothing.
    const char* const key[] = {" where ntbl = ", " and lpu = ", " and period = ", " and god = ", " and \"ROW\" = ",
                               " and tipsvoda is not distinct from "};
    for (std::size_t i = 0; i < std::size(key); ++i) {
        st << QString::fromLatin1(key[i]);
        st.bind(row[i]);
    }
    // TEMP rows are told apart further by AUTOINC at position 6.
    if (display_.source == DisplaySource::Temp) {
        st << QStringLiteral(" and autoinc = ");
        st.bind(row[6]);
    }
    // The cached value and the view change only after execute returns.
    db_.execute(st.text(), st.params(), true);
    row[std::size_t(slot)] = v;
    emit dataChanged(index, index);
    emit corrected(index.row());
    return true;
}

} // namespace vexa::consolidation
