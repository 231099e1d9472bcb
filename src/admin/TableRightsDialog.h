#pragma once
// The choice of the tables a user may view or edit: a check list of every
// report table; on close the list being edited becomes the checked tables.

#include "admin/TableChoice.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace vexa::admin {

// The form name: the object name and the window-state key.
inline const QString TableRightsDialogName = QStringLiteral("TfChoiceTblSecNst");

class TableRightsDialog : public QDialog {
    Q_OBJECT
public:
    TableRightsDialog(db::Database& db, TableChoice::Purpose purpose, const QString& list, QWidget* parent = nullptr);

    // The list as the checks stand: NTBL of every checked table, each followed by ";".
    QString list() const;

    QListWidget* tables() const { return tableList_; }
    QPushButton* checkAllButton() const { return checkAllButton_; }
    QPushButton* uncheckAllButton() const { return uncheckAllButton_; }
    QPushButton* checkGroupButton() const { return checkGroupButton_; }
    QPushButton* uncheckGroupButton() const { return uncheckGroupButton_; }
    QPushButton* closeButton() const { return closeButton_; }

protected:
    // A check list of every report table under another caption.
    TableRightsDialog(db::Database& db, const QString& caption, const QString& list, QWidget* parent);

private:
    void syncFromList() const;
    void showChoice();
    void setGroup(bool checked);

    mutable TableChoice choice_;
    QListWidget* tableList_ = nullptr;
    QPushButton* checkAllButton_ = nullptr;
    QPushButton* uncheckAllButton_ = nullptr;
    QPushButton* checkGroupButton_ = nullptr;
    QPushButton* uncheckGroupButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace vexa::admin
