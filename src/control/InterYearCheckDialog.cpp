#include "control/InterYearCheckDialog.h"

#include "common/WindowState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vexa::control {

namespace {
const QString FormKey = QStringLiteral("edForm.Text");
const QString SectionKey = QStringLiteral("edRazrez.Text");
const QString ChoiceKey = QStringLiteral("lblChoice.Caption");
} // namespace

InterYearCheckDialog::InterYearCheckDialog(ControlWindowContext context, QWidget* parent)
    : ControlWindow(std::move(context), InterYearCaption, QStringLiteral("&Контроль"), parent)
{
    setObjectName(InterYearWindowName);
    auto* row = new QHBoxLayout;
    auto* formLabel = new QLabel(QStringLiteral("Форма"), this);
    form_ = new QLineEdit(this);
    form_->setObjectName(QStringLiteral("edForm"));
    form_->setMaxLength(3);
    formLabel->setBuddy(form_);
    auto* sectionLabel = new QLabel(QStringLiteral("Разрез"), this);
    section_ = new QLineEdit(this);
    section_->setObjectName(QStringLiteral("edRazrez"));
    section_->setMaxLength(2);
    sectionLabel->setBuddy(section_);
    choice_ = new QLabel(this);
    choice_->setObjectName(QStringLiteral("lblChoice"));
    row->addWidget(formLabel);
    row->addWidget(form_);
    row->addWidget(sectionLabel);
    row->addWidget(section_);
    row->addWidget(choice_, 1);
    ownArea()->addLayout(row);

    if (ctx_.state) {
        form_->setText(ctx_.state->value(InterYearWindowName, FormKey).toString());
        section_->setText(ctx_.state->value(InterYearWindowName, SectionKey).toString());
        choice_->setText(ctx_.state->value(InterYearWindowName, ChoiceKey).toString());
    }
    if (choice_->text().isEmpty())
        updateChoice();
    // Leaving either field rewrites the label.
    connect(form_, &QLineEdit::editingFinished, this, &InterYearCheckDialog::updateChoice);
    connect(section_, &QLineEdit::editingFinished, this, &InterYearCheckDialog::updateChoice);
    connect(this, &QDialog::finished, this, &InterYearCheckDialog::keepValues);
}

InterYearCheckDialog::~InterYearCheckDialog() = default;

void InterYearCheckDialog::updateChoice()
{
    choice_->setText(yearsLabel(form_->text().trimmed(), section_->text().trimmed()));
}

void InterYearCheckDialog::keepValues()
{
    if (!ctx_.state)
        return;
    ctx_.state->setValue(InterYearWindowName, FormKey, form_->text());
    ctx_.state->setValue(InterYearWindowName, SectionKey, section_->text());
    ctx_.state->setValue(InterYearWindowName, ChoiceKey, choice_->text());
}

void InterYearCheckDialog::runWith(Progress& progress)
{
    updateChoice();
    keepValues();
    outcome_ = {};
    const RunScope scope = chosenScope(ctx_.table);
    Controller controller(*ctx_.db, progress, *ctx_.clock, ctx_.logPath());
    outcome_ = controller.checkYears(form_->text().trimmed(), section_->text().trimmed(), scope, ctx_.multiRow);
    showResult(outcome_.checked, outcome_.violations, outcome_.info);
}

} // namespace vexa::control
