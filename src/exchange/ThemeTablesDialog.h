#pragma once
// "Выбор таблиц": the tables of the current theme, for the data export, the
// data import and the copy of yearly theme data. Closing it tells the
// caller what its box of all tables becomes (ThemeTableChoice::Result).

#include "common/CheckListDialog.h"
#include "exchange/ThemeTableChoice.h"

namespace vexa {
class Prompter;
}

namespace vexa::exchange {

// The form name: the object name and the window-state key.
inline const QString ThemeTablesDialogName = QStringLiteral("TFChoiceTbl");

class ThemeTablesDialog : public CheckListDialog {
    Q_OBJECT
public:
    ThemeTablesDialog(db::Database& db, db::SettingsStore& settings, const QString& themeCode, Prompter& prompter,
                      QWidget* parent = nullptr);

    // Opens the choice modally and returns what closing it gave.
    static ThemeTableChoice::Result choose(db::Database& db, db::SettingsStore& settings, const QString& themeCode,
                                           Prompter& prompter, QWidget* parent);

    const ThemeTableChoice::Result& result() const { return result_; }
    QListWidget* tables() const { return list(); }

protected:
    bool takeChoice(const std::vector<bool>& checked) override;

private:
    ThemeTableChoice choice_;
    Prompter& prompter_;
    ThemeTableChoice::Result result_;
};

} // namespace vexa::exchange
