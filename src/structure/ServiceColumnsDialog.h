#pragma once
// "Формирование таблицы: добавление служебных полей": writes the service
// columns and the value columns of a new table for the structure year the
// main window's year selects.

#include <QDialog>

#include <set>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vexa {
class Prompter;
}

namespace vexa::db {
class Database;
}

namespace vexa::structure {

// The form name: the object name and the window-state key.
inline const QString ServiceColumnsDialogName = QStringLiteral("TfGenSlFld");

class ServiceColumnsDialog : public QDialog {
    Q_OBJECT
public:
    ServiceColumnsDialog(db::Database& db, Prompter& prompter, int year, QWidget* parent = nullptr);

    // The tables whose columns were written while the window was open.
    const std::set<int>& written() const { return written_; }

    QLineEdit* table() const { return table_; }
    QLineEdit* digits() const { return digits_; }
    QLineEdit* valueColumns() const { return valueColumns_; }
    QCheckBox* multiRow() const { return multiRow_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* closeButton() const { return close_; }

private:
    void addColumns();

    db::Database& db_;
    Prompter& prompter_;
    int year_;
    std::set<int> written_;
    QLineEdit* table_ = nullptr;
    QLineEdit* digits_ = nullptr;
    QLineEdit* valueColumns_ = nullptr;
    QCheckBox* multiRow_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace vexa::structure
