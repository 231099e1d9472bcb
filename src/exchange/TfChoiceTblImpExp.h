#pragma once
// "Выбор таблиц" of the structure export: every table of every theme, shown
// as "[theme] table", all unchecked; closing it makes the checked tables
// the chosen ones.

#include "admin/TableChoice.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace vexa::exchange {

class TfChoiceTblImpExp : public QDialog {
    Q_OBJECT
public:
    explicit TfChoiceTblImpExp(db::Database& db, QWidget* parent = nullptr);

    // TBLNAME.NTBL of the checked tables, in list order.
    QStringList checkedTables() const;

    QListWidget* tables() const { return list_; }
    QPushButton* checkAllButton() const { return checkAll_; }
    QPushButton* uncheckAllButton() const { return uncheckAll_; }
    QPushButton* checkGroupButton() const { return checkGroup_; }
    QPushButton* uncheckGroupButton() const { return uncheckGroup_; }
    QPushButton* closeButton() const { return close_; }

private:
    void sync() const;
    void show();
    void setGroup(bool checked);

    mutable admin::TableChoice choice_;
    QListWidget* list_ = nullptr;
    QPushButton* checkAll_ = nullptr;
    QPushButton* uncheckAll_ = nullptr;
    QPushButton* checkGroup_ = nullptr;
    QPushButton* uncheckGroup_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace vexa::exchange
