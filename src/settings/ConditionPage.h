#pragma once
// A condition page of the settings window ("Условия контроля", "Условия
// подсчета"): the report tables of the current theme, the ranges of the
// selected table and the conditions (or formulas) of the selected range.
// The administrator adds, changes and deletes ranges and conditions; a text
// is checked before it is saved, and a broken one is refused with what is
// wrong. Everyone else only reads.

#include "settings/ConditionStore.h"

#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace vexa {
class Prompter;
namespace workspace {
class TableCatalog;
}
} // namespace vexa

namespace vexa::settings {

class ConditionPage : public QWidget {
    Q_OBJECT
public:
    ConditionPage(db::Database& db, ConditionKind kind, bool administrator, Prompter& prompter,
                  const workspace::TableCatalog& catalog, const QString& themeCode, int year,
                  QWidget* parent = nullptr);

    // Selects a table of the list by its number (the main window's table).
    bool selectTable(int ntbl);
    int currentTable() const;
    const std::vector<ConditionRange>& ranges() const { return ranges_; }
    const std::vector<Condition>& conditions() const { return conditions_; }
    void selectRange(int index);
    void selectCondition(int index);

    QListWidget* tableList() const { return tableList_; }
    QTableWidget* rangeGrid() const { return rangeGrid_; }
    QTableWidget* conditionGrid() const { return conditionGrid_; }
    // The width that shows the table names and the conditions' controls whole.
    int preferredWidth() const { return preferredWidth_; }
    QLineEdit* firstEdit() const { return firstEdit_; }
    QLineEdit* lastEdit() const { return lastEdit_; }
    QLineEdit* numberEdit() const { return numberEdit_; }
    QLineEdit* textEdit() const { return textEdit_; }
    QLineEdit* interYearEdit() const { return interYearEdit_; }
    QPushButton* addRangeButton() const { return addRangeButton_; }
    QPushButton* saveRangeButton() const { return saveRangeButton_; }
    QPushButton* deleteRangeButton() const { return deleteRangeButton_; }
    QPushButton* addConditionButton() const { return addConditionButton_; }
    QPushButton* saveConditionButton() const { return saveConditionButton_; }
    QPushButton* deleteConditionButton() const { return deleteConditionButton_; }

    // The administrator's commands (nothing happens for anyone else).
    void addRangeClick();
    void saveRangeClick();
    void deleteRangeClick();
    void addConditionClick();
    void saveConditionClick();
    void deleteConditionClick();

private:
    void fillTables(const QString& themeCode);
    void tableChanged();
    void fillRanges(int keepId);
    void rangeChanged();
    void fillConditions(const QString& keepNumber);
    void conditionChanged();
    template <class F>
    bool attempt(F&& work);

    ConditionStore store_;
    Prompter& prompter_;
    const workspace::TableCatalog& catalog_;
    QString theme_;
    int year_;
    std::vector<int> tableNumbers_;
    std::vector<ConditionRange> ranges_;
    std::vector<Condition> conditions_;
    bool filling_ = false;

    QListWidget* tableList_ = nullptr;
    QTableWidget* rangeGrid_ = nullptr;
    QTableWidget* conditionGrid_ = nullptr;
    int preferredWidth_ = 0;
    QLineEdit* firstEdit_ = nullptr;
    QLineEdit* lastEdit_ = nullptr;
    QLineEdit* numberEdit_ = nullptr;
    QLineEdit* textEdit_ = nullptr;
    QLineEdit* interYearEdit_ = nullptr;
    QPushButton* addRangeButton_ = nullptr;
    QPushButton* saveRangeButton_ = nullptr;
    QPushButton* deleteRangeButton_ = nullptr;
    QPushButton* addConditionButton_ = nullptr;
    QPushButton* saveConditionButton_ = nullptr;
    QPushButton* deleteConditionButton_ = nullptr;
};

} // namespace vexa::settings
