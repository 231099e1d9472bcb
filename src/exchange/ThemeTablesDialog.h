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

// The form name: the object name and the window-state key.
inline const QString ThemeTablesDialogName = QStringLiteral("TFChoiceTbl");

class ThemeTablesDialog : public QDialog {
    Q_OBJECT
public:
    ThemeTablesDialog(db::Database& db, db::SettingsStore& settings, const QString& themeCode, Prompter& prompter,
                QWidget* parent = nullptr);

    // Opens the choice modally and returns what closing it gave.
    static ThemeTableChoice::Result choose(db::Database& db, db::SettingsStore& settings, const QString& themeCode,
                                           Prompter& prompter, QWidget* parent);

    const ThemeTableChoice::Result& result() const { return result_; }

    QListWidget* tables() const { return tableList_; }
    QPushButton* checkAllButton() const { return checkAllButton_; }
    QPushButton* uncheckAllButton() const { return uncheckAllButton_; }
    QPushButton* closeButton() const { return closeButton_; }

public slots:
    void done(int r) override;

private:
    void show(bool checked);

    ThemeTableChoice choice_;
    Prompter& prompter_;
    ThemeTableChoice::Result result_;
    bool closed_ = false;
    QListWidget* tableList_ = nullptr;
    QPushButton* checkAllButton_ = nullptr;
    QPushButton* uncheckAllButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace vexa::exchange
