#pragma once
// "Выбор граф": the value columns of the copy's target table. Closing it
// with nothing checked is refused; otherwise it tells the copy window what
// its box "Все графы таблицы" becomes and which columns are chosen.

#include "transfer/DataTransfer.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace vexa::transfer {

// The form name: the object name and the window-state key.
inline const QString ColumnChoiceDialogName = QStringLiteral("TFChoiceGrf");

class ColumnChoiceDialog : public QDialog {
    Q_OBJECT
public:
    ColumnChoiceDialog(db::Database& db, db::SettingsStore& settings, int table, int year, Prompter& prompter,
                       QWidget* parent = nullptr);

    const ColumnChoice::Result& result() const { return result_; }

    QListWidget* columns() const { return columnList_; }
    QPushButton* checkAllButton() const { return checkAllButton_; }
    QPushButton* uncheckAllButton() const { return uncheckAllButton_; }
    QPushButton* closeButton() const { return closeButton_; }

public slots:
    void done(int r) override;

private:
    void showAll(bool checked);

    ColumnChoice choice_;
    Prompter& prompter_;
    ColumnChoice::Result result_;
    QListWidget* columnList_ = nullptr;
    QPushButton* checkAllButton_ = nullptr;
    QPushButton* uncheckAllButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace vexa::transfer
