#pragma once
// "Выбор граф": the value columns of the copy's target table. Closing it
// with nothing checked is refused; otherwise it tells the copy window what
// its box "Все графы таблицы" becomes and which columns are chosen.

#include "common/CheckListDialog.h"
#include "transfer/DataTransfer.h"

namespace vexa::transfer {

// The form name: the object name and the window-state key.
inline const QString ColumnChoiceDialogName = QStringLiteral("TFChoiceGrf");

class ColumnChoiceDialog : public CheckListDialog {
    Q_OBJECT
public:
    ColumnChoiceDialog(db::Database& db, db::SettingsStore& settings, int table, int year, Prompter& prompter,
                       QWidget* parent = nullptr);

    const ColumnChoice::Result& result() const { return result_; }
    QListWidget* columns() const { return list(); }

protected:
    bool takeChoice(const std::vector<bool>& checked) override;

private:
    ColumnChoice choice_;
    Prompter& prompter_;
    ColumnChoice::Result result_;
};

} // namespace vexa::transfer
