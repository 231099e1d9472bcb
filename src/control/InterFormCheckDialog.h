#pragma once
// "Межформенный контроль": the conditions of a range of numbers, typically
// those that compare cells of different forms, for one institution or
// territory, period and year; every violation goes to the control log.

#include "control/ControlRun.h"
#include "control/ControlWindow.h"

class QCheckBox;
class QLineEdit;

namespace vexa::control {

inline const QString InterFormCaption = QStringLiteral("Межформенный контроль");
// The form name: the object name and the window-state key.
inline const QString InterFormCheckDialogName = QStringLiteral("TfCheckMF");

class InterFormCheckDialog : public ControlWindow {
    Q_OBJECT
public:
    explicit InterFormCheckDialog(ControlWindowContext context, QWidget* parent = nullptr);
    ~InterFormCheckDialog() override;

    // "Проверить диапазон условий:" ("00000010-00000012").
    QLineEdit* rangeField() const { return rangeEdit_; }
    // "Без контроля относительных показателей" (theme "999" only).
    QCheckBox* relativeBox() const { return relativeBox_; }
    const ControlOutcome& outcome() const { return outcome_; }

protected:
    void runWith(Progress& progress) override;

private:
    void keepValues();

    QLineEdit* rangeEdit_ = nullptr;
    QCheckBox* relativeBox_ = nullptr;
    ControlOutcome outcome_;
};

} // namespace vexa::control
