/*
 * Shows a ThemeTableChoice as a modal check list. When the user confirms, it passes the checks to
 * the choice and keeps the Result of closing it for the caller.
 */
#include "exchange/ThemeTablesDialog.h"

#include "common/Prompter.h"
#include "exchange/ExchangeFormat.h"

namespace vexa::exchange {

ThemeTablesDialog::ThemeTablesDialog(db::Database& db, db::SettingsStore& settings, const QString& themeCode,
                                     Prompter& prompter, QWidget* parent)
    : CheckListDialog(ThemeTablesDialogName, QStringLiteral("Выбор таблиц"), /*signs=*/true, parent)
    , choice_(db, settings, themeCode)
    , prompter_(prompter)
{
    std::vector<Item> items;
    // Items keep the choice's order, so list row i and choice position i match, which takeChoice
    // relies on.
    for (const ThemeTable& t : choice_.items())
        items.push_back({t.caption, t.checked});
    fill(items);
}

bool ThemeTablesDialog::takeChoice(const std::vector<bool>& checked)
{
    for (std::size_t i = 0; i < checked.size(); ++i)
        choice_.setChecked(int(i), checked[i]);
    result_ = choice_.close();
    if (result_.outcome == ThemeTableChoice::Outcome::Refused)
        prompter_.message(caption::Error, text::ChooseTable, MessageIcon::Error);
    // True is returned in every case, a refusal included, after its error message.
    return true;
}

ThemeTableChoice::Result ThemeTablesDialog::choose(db::Database& db, db::SettingsStore& settings,
                                                   const QString& themeCode, Prompter& prompter, QWidget* parent)
{
    ThemeTablesDialog dialog(db, settings, themeCode, prompter, parent);
    dialog.exec();
    // If takeChoice was never called, this is the default Result: outcome Refused, no tables.
    return dialog.result();
}

} // namespace vexa::exchange
