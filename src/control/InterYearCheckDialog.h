#pragma once
// "Межгодовой контроль": the conditions marked for the comparison between
// years (POKAZ.MG), chosen by form and section, for one institution or
// territory, period and year; every violation goes to the control log.

#include "control/ControlRun.h"
#include "control/ControlWindow.h"

class QLineEdit;

namespace vexa::control {

inline const QString InterYearCaption = QStringLiteral("Межгодовой контроль");
// The form name: the object name and the window-state key.
inline const QString InterYearCheckDialogName = QStringLiteral("TfCheckMG");

class InterYearCheckDialog : public ControlWindow {
    Q_OBJECT
public:
    explicit InterYearCheckDialog(ControlWindowContext context, QWidget* parent = nullptr);
    ~InterYearCheckDialog() override;

    QLineEdit* formField() const { return formEdit_; }       // "Форма", up to 3 characters
    QLineEdit* sectionField() const { return sectionEdit_; } // "Разрез", up to 2 characters
    QLabel* choiceLabel() const { return choiceLabel_; }
    const ControlOutcome& outcome() const { return outcome_; }

protected:
    void runWith(Progress& progress) override;

private:
    void updateChoice();
    void keepValues();

    QLineEdit* formEdit_ = nullptr;
    QLineEdit* sectionEdit_ = nullptr;
    QLabel* choiceLabel_ = nullptr;
    ControlOutcome outcome_;
};

} // namespace vexa::control
