#pragma once
// "Выбор таблиц": the tables of the current theme, for the data export, the
// data import and the copy of yearly theme data. Closing it tells the
// caller what its box of all tables becomes (ThemeTableChoice::Result).

#include "exchange/ThemeTableChoice.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace vexa {
class Prompter;
}

namespace vexa::exchange {

class ThemeTablesDialog : public QDialog {
    Q_OBJECT
public:
    ThemeTablesDialog(db::Database& db, db::SettingsStore& settings, const QString& themeCode, Prompter& prompter,
                QWidget* parent = nullptr);

    // Opens the choice modally and returns what closing it gave.
    static ThemeTableChoice::Result choose(db::Database& db, db::SettingsStore& settings, const QString& themeCode,
                                           Prompter& prompter, QWidget* parent);

    const ThemeTableChoice::Result& result() const { return result_; }

    QListWidget* tables() const { return list_; }
    QPushButton* checkAllButton() const { return checkAll_; }
    QPushButton* uncheckAllButton() const { return uncheckAll_; }
    QPushButton* closeButton() const { return close_; }

public slots:
    void done(int r) override;

private:
    void show(bool checked);

    ThemeTableChoice choice_;
    Prompter& prompter_;
    ThemeTableChoice::Result result_;
    bool closed_ = false;
    QListWidget* list_ = nullptr;
    QPushButton* checkAll_ = nullptr;
    QPushButton* uncheckAll_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace vexa::exchange
