#pragma once
// The choice of the tables a user may view or edit: a check list of every
// report table; on close the list being edited becomes the checked tables.

#include "admin/TableChoice.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace vexa::admin {

class TableRightsDialog : public QDialog {
    Q_OBJECT
public:
    TableRightsDialog(db::Database& db, TableChoice::Purpose purpose, const QString& list, QWidget* parent = nullptr);

    // The list as the checks stand: NTBL of every checked table, each followed by ";".
    QString list() const;

    QListWidget* tables() const { return list_; }
    QPushButton* checkAllButton() const { return checkAll_; }
    QPushButton* uncheckAllButton() const { return uncheckAll_; }
    QPushButton* checkGroupButton() const { return checkGroup_; }
    QPushButton* uncheckGroupButton() const { return uncheckGroup_; }
    QPushButton* closeButton() const { return close_; }

protected:
    // A check list of every report table under another caption.
    TableRightsDialog(db::Database& db, const QString& caption, const QString& list, QWidget* parent);

private:
    void syncFromList() const;
    void showChoice();
    void setGroup(bool checked);

    mutable TableChoice choice_;
    QListWidget* list_ = nullptr;
    QPushButton* checkAll_ = nullptr;
    QPushButton* uncheckAll_ = nullptr;
    QPushButton* checkGroup_ = nullptr;
    QPushButton* uncheckGroup_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace vexa::admin
