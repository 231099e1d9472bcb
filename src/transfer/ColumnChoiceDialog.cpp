/*
 * Shows a ColumnChoice's columns as a check list. When the list is accepted, it copies the check
 * states back by index, closes the choice and keeps the result for the copy window.
 */
#include "transfer/ColumnChoiceDialog.h"

#include "common/Prompter.h"

namespace vexa::transfer {

ColumnChoiceDialog::ColumnChoiceDialog(db::Database& db, db::SettingsStore& settings, int table, int year,
                                       Prompter& prompter, QWidget* parent)
    : CheckListDialog(ColumnChoiceDialogName, QStringLiteral("Выбор граф"), /*signs=*/false, parent)
    , choice_(db, settings, table, year)
    , prompter_(prompter)
{
    std::vector<Item> items;
    for (const ChoiceColumn& c : choice_.items())
        items.push_back({QString(c.caption).replace(QLatin1Char('|'), QLatin1Char(' ')), c.checked});
    fill(items);
}

bool ColumnChoiceDialog::takeChoice(const std::vector<bool>& checked)
{
    // With nothing checked the window stays open.
    for (std::size_t i = 0; i < checked.size(); ++i)
        choice_.setChecked(int(i), checked[i]);
    result_ = choice_.close();
    // A refusal is accepted when the table has no value columns at all, so such a window can still
    // be closed.
    if (result_.outcome == ColumnChoice::Outcome::Refused && !choice_.items().empty()) {
        prompter_.message(caption::Error, text::ChooseColumn, MessageIcon::Error);
        return false;
    }
    return true;
}

} // namespace vexa::transfer
