#pragma once
// The choice of the tables a user may view or edit: every report table, by
// theme, checked when it is in the list being edited.

#include <QString>
#include <vector>

namespace vexa::db {
class Database;
}

namespace vexa::admin {

struct TableChoiceItem {
    QString ntbl;  // TBLNAME.NTBL
    QString theme; // GRPNAME.A
    QString text;  // "[" theme name "] " table title
    bool checked = false;
};

class TableChoice {
public:
    enum class Purpose { View, Edit };
    static QString caption(Purpose purpose);

    // Every report table ordered by theme and number; `list` is the
    // ";"-separated list being edited.
    TableChoice(db::Database& db, const QString& list);

    const std::vector<TableChoiceItem>& items() const { return items_; }
    void setChecked(int index, bool checked);
    void setAll(bool checked);
    // Every item of the theme of the item at index; nothing for no item.
    void setGroup(int index, bool checked);

    // The NTBL of every checked item, in list order, each followed by ";".
    QString list() const;

private:
    std::vector<TableChoiceItem> items_;
};

} // namespace vexa::admin
