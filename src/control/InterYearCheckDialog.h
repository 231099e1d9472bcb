#pragma once
// "Межгодовой контроль": the conditions marked for the comparison between
// years (POKAZ.MG), chosen by form and section, for one institution or
// territory, period and year; every violation goes to the control log.

#include "control/ControlRun.h"
#include "control/ControlWindow.h"

class QLineEdit;

namespace vexa::control {

inline const QString InterYearCaption = QStringLiteral("Межгодовой контроль");
inline const QString InterYearWindowName = QStringLiteral("TfCheckMG");

class InterYearCheckDialog : public ControlWindow {
    Q_OBJECT
public:
    explicit InterYearCheckDialog(ControlWindowContext context, QWidget* parent = nullptr);
    ~InterYearCheckDialog() override;

    QLineEdit* formField() const { return form_; }       // "Форма", up to 3 characters
    QLineEdit* sectionField() const { return section_; } // "Разрез", up to 2 characters
    QLabel* choiceLabel() const { return choice_; }
    const ControlOutcome& outcome() const { return outcome_; }

protected:
    void runWith(Progress& progress) override;

private:
    void updateChoice();
    void keepValues();

    QLineEdit* form_ = nullptr;
    QLineEdit* section_ = nullptr;
    QLabel* choice_ = nullptr;
    ControlOutcome outcome_;
};

} // namespace vexa::control
