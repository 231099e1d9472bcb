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
    setObjectName(InterFormWindowName);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Проверить диапазон условий:"), this);
    range_ = new QLineEdit(this);
    range_->setObjectName(QStringLiteral("MaskEdit1"));
    // Two eight-digit numbers; the "-" stays in the text.
    range_->setInputMask(QStringLiteral("99999999-99999999;_"));
    label->setBuddy(range_);
    row->addWidget(label);
    row->addWidget(range_, 1);
    ownArea()->addLayout(row);

    relative_ = new QCheckBox(QStringLiteral("Без контроля относительных показателей"), this);
    relative_->setObjectName(QStringLiteral("CheckBox1"));
    ownArea()->addWidget(relative_);

    if (ctx_.state) {
        range_->setText(ctx_.state->value(InterFormWindowName, RangeKey).toString());
        relative_->setChecked(ctx_.state->boolValue(InterFormWindowName, RelativeKey, true));
    } else {
        relative_->setChecked(true);
    }
    relative_->setVisible(ctx_.themeCode.trimmed() == workspace::MedstatThemeCode);
    connect(this, &QDialog::finished, this, &InterFormCheckDialog::keepValues);
}

InterFormCheckDialog::~InterFormCheckDialog() = default;

void InterFormCheckDialog::keepValues()
{
    if (!ctx_.state)
        return;
    ctx_.state->setValue(InterFormWindowName, RangeKey, range_->text());
    ctx_.state->setValue(InterFormWindowName, RelativeKey, relative_->isChecked());
}

void InterFormCheckDialog::runWith(Progress& progress)
{
    keepValues();
    outcome_ = {};
    const RunScope scope = chosenScope(ctx_.table);
    // The box counts only where it is shown: on the theme "999".
    const bool relative = ctx_.themeCode.trimmed() == workspace::MedstatThemeCode && !relative_->isChecked();
    Controller controller(*ctx_.db, progress, *ctx_.clock, ctx_.logPath());
    outcome_ = controller.checkRange(range_->text(), scope, ctx_.multiRow, relative);
    showResult(outcome_.checked, outcome_.violations, outcome_.info);
}

} // namespace vexa::control
