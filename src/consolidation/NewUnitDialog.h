#pragma once
// "Создание нового свода" (and, in territory mode, "Новая территория"): a
// free code, a name and, for a unit, the members chosen in the list. The
// rules are the UnitWizard's; opened from the settings window.

#include "consolidation/UnitWizard.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vexa {
class Prompter;
}

namespace vexa::consolidation {

class NewUnitDialog : public QDialog {
    Q_OBJECT
public:
    NewUnitDialog(db::Database& db, Prompter& prompter, UnitWizard::Mode mode, bool fullNames = false,
                 QWidget* parent = nullptr);

    QComboBox* codeBox() const { return code_; }
    QLineEdit* nameEdit() const { return name_; }
    QTableWidget* members() const { return members_; }
    QLabel* compositionLabel() const { return composition_; }
    QPushButton* createButton() const { return create_; }

    // The chosen members in the order they were chosen.
    std::vector<Territory> chosen() const;
    void createClick();

private:
    void fillCodes();
    void selectionChanged();

    UnitWizard wizard_;
    Prompter& prompter_;
    UnitWizard::Mode mode_;
    bool fullNames_;
    std::vector<int> order_; // member rows in the order of choosing
    QComboBox* code_ = nullptr;
    QLineEdit* name_ = nullptr;
    QTableWidget* members_ = nullptr;
    QLabel* composition_ = nullptr;
    QPushButton* create_ = nullptr;
};

} // namespace vexa::consolidation
