#pragma once
// The rows a consolidation shows (SVOD or the window's work rows in TEMP),
// in the columns of the table's layout. Read-only, except for the
// administrator, who may correct value and text cells (the key columns and
// the columns captioned "Период", "Год", "Учреждение", "Территория" stay
// read-only); a correction is written at once to the row it came from,
// identified by its whole key.

#include "consolidation/Consolidator.h"
#include "db/Database.h"
#include "workspace/TableLayout.h"

#include <QAbstractTableModel>
#include <QHash>
#include <vector>

namespace vexa::db {
class LookupSets;
}

namespace vexa::consolidation {

class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ResultModel(db::Database& db, const db::LookupSets& lookups, QObject* parent = nullptr);

    // Reads the rows of `display` in the visible columns of `layout`.
    void load(const workspace::TableLayout& layout, const Display& display);
    void clear();
    // The administrator's corrections.
    void setEditable(bool editable) { editable_ = editable; }
    bool isEditable() const { return editable_; }

    const workspace::TableLayout& layout() const { return layout_; }
    DisplaySource source() const { return display_.source; }
    bool hasRows() const { return !rows_.empty(); }
    // The ROW of a grid row and the data column ("N3") of a grid column.
    QString rowCode(int row) const;
    QString field(int column) const;
    // The layout column behind a grid column.
    const workspace::ColumnInfo& columnInfo(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // A correction was written (the window stores the territory's line).
    void corrected(int row);
    // A value that cannot be stored; nothing was written.
    void refused(const QString& text);

private:
    bool editableColumn(int column) const;
    QString displayText(int column, const db::Value& v) const;

    db::Database& db_;
    const db::LookupSets& lookups_;
    workspace::TableLayout layout_;
    Display display_;
    std::vector<int> columns_;     // layout column per grid column
    std::vector<int> slot_;        // query column per grid column (-1: none)
    int keyColumns_ = 6;           // NTBL, LPU, PERIOD, GOD, ROW, TIPSVODA [, AUTOINC]
    std::vector<std::vector<db::Value>> rows_;
    QHash<QString, QString> rowCaptions_;
    bool editable_ = false;
};

} // namespace vexa::consolidation
