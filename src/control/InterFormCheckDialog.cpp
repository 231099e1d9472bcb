/*
 * Adds a range field and the relative box to the shared window, restoring both from window state
 * and saving them when the dialog finishes and at the start of each run. runWith builds the scope
 * from the chosen institution, period and year, passes the masked text to Controller::checkRange
 * and shows the outcome, which stays readable through outcome() afterwards.
 */
#include "control/InterFormCheckDialog.h"

#include "common/WindowState.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vexa::control {

namespace {
const QString RangeKey = QStringLiteral("MaskEdit1.Text");
const QString RelativeKey = QStringLiteral("CheckBox1.Checked");
} // namespace

InterFormCheckDialog::InterFormCheckDialog(ControlWindowContext context, QWidget* parent)
    : ControlWindow(std::move(context), InterFormCaption, QStringLiteral("&Контроль"), parent)
{
    setObjectName(InterFormCheckDialogName);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Проверить диапазон условий:"), this);
    rangeEdit_ = new QLineEdit(this);
    rangeEdit_->setObjectName(QStringLiteral("MaskEdit1"));
    // Two eight-digit numbers; the "-" stays in the text.
    rangeEdit_->setInputMask(QStringLiteral("99999999-99999999;_"));
    label->setBuddy(rangeEdit_);
    row->addWidget(label);
    row->addWidget(rangeEdit_, 1);
    ownArea()->addLayout(row);

    relativeBox_ = new QCheckBox(QStringLiteral("Без контроля относительных показателей"), this);
    relativeBox_->setObjectName(QStringLiteral("CheckBox1"));
    ownArea()->addWidget(relativeBox_);

    if (ctx_.state) {
        rangeEdit_->setText(ctx_.state->value(InterFormCheckDialogName, RangeKey).toString());
        // Checked by default, which leaves relative false in runWith.
        relativeBox_->setChecked(ctx_.state->boolValue(InterFormCheckDialogName, RelativeKey, true));
    } else {
        relativeBox_->setChecked(true);
    }
    // On other themes the box is hidden; its stored value is kept but ignored by runWith.
    relativeBox_->setVisible(ctx_.themeCode.trimmed() == workspace::MedstatThemeCode);
    connect(this, &QDialog::finished, this, &InterFormCheckDialog::keepValues);
}

InterFormCheckDialog::~InterFormCheckDialog() = default;

void InterFormCheckDialog::keepValues()
{
    if (!ctx_.state)
        return;
    ctx_.state->setValue(InterFormCheckDialogName, RangeKey, rangeEdit_->text());
    ctx_.state->setValue(InterFormCheckDialogName, RelativeKey, relativeBox_->isChecked());
}

void InterFormCheckDialog::runWith(Progress& progress)
{
    // Saved before chosenScope, so the values persist even when no institution is chosen and the
    // run throws.
    keepValues();
    // Cleared first, so a run that throws leaves an empty outcome rather than the previous one.
    outcome_ = {};
    const RunScope scope = chosenScope(ctx_.table);
    // The box counts only where it is shown: on the theme "999".
    const bool relative = ctx_.themeCode.trimmed() == workspace::MedstatThemeCode && !relativeBox_->isChecked();
    Controller controller(*ctx_.db, progress, *ctx_.clock, ctx_.logPath());
    outcome_ = controller.checkRange(rangeEdit_->text(), scope, ctx_.multiRow, relative);
    showResult(outcome_.checked, outcome_.violations, outcome_.info, outcome_.stopped);
}

} // namespace vexa::control
