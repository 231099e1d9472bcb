#pragma once
// "Добавление разреза": adds a section of the main window's current table
// with the layout of the structure year the window's year selects.

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;

namespace vexa {
class Prompter;
}

namespace vexa::db {
class Database;
}

namespace vexa::structure {

// The form name: the object name and the window-state key.
inline const QString SectionDialogName = QStringLiteral("TfAddRazrez");

class SectionDialog : public QDialog {
    Q_OBJECT
public:
    // `title`: the table's title as the main window's title strip shows it.
    SectionDialog(db::Database& db, Prompter& prompter, int table, const QString& title, int year,
                  QWidget* parent = nullptr);

    // The number of the last section table added while the window was open.
    std::optional<int> added() const { return added_; }

    QLabel* titleLabel() const { return title_; }
    QSpinBox* section() const { return section_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* closeButton() const { return close_; }

private:
    void addSection();

    db::Database& db_;
    Prompter& prompter_;
    int table_;
    int year_;
    std::optional<int> added_;
    QLabel* title_ = nullptr;
    QSpinBox* section_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace vexa::structure
