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

    QComboBox* codeBox() const { return codeBox_; }
    QLineEdit* nameEdit() const { return nameEdit_; }
    QTableWidget* members() const { return memberGrid_; }
    QLabel* compositionLabel() const { return compositionLabel_; }
    QPushButton* createButton() const { return createButton_; }

    // The chosen members in the order they were chosen.
    std::vector<Territory> chosen() const;
    // "Создать": the record of the code, the name and (for a unit) the
    // chosen members; the window stays open for the next one.
    void createClick();
    // KODIF.A of the record created last while the window was shown; empty
    // when none was.
    const QString& created() const { return created_; }

private:
    void fillCodes();
    void fillMembers();
    void selectionChanged();

    UnitWizard wizard_;
    Prompter& prompter_;
    UnitWizard::Mode mode_;
    bool fullNames_;
    std::vector<int> order_; // member rows in the order of choosing
    QString created_;
    QComboBox* codeBox_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QTableWidget* memberGrid_ = nullptr;
    QLabel* compositionLabel_ = nullptr;
    QPushButton* createButton_ = nullptr;
};

} // namespace vexa::consolidation
