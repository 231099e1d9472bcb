/*
 * Adds form and section fields and a label of the choice to the shared window. The three texts are
 * restored from window state; the label is rebuilt by yearsLabel when none was stored and again
 * whenever either field is left. A run refreshes the label, stores the fields, then passes the
 * trimmed form and section to Controller::checkYears, where an empty form or section stands for
 * every one.
 */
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
    setObjectName(InterYearCheckDialogName);
    auto* row = new QHBoxLayout;
    auto* formLabel = new QLabel(QStringLiteral("Форма"), this);
    formEdit_ = new QLineEdit(this);
    formEdit_->setObjectName(QStringLiteral("edForm"));
    // Form codes take at most three characters, sections at most two.
    formEdit_->setMaxLength(3);
    formLabel->setBuddy(formEdit_);
    auto* sectionLabel = new QLabel(QStringLiteral("Разрез"), this);
    sectionEdit_ = new QLineEdit(this);
    sectionEdit_->setObjectName(QStringLiteral("edRazrez"));
    sectionEdit_->setMaxLength(2);
    sectionLabel->setBuddy(sectionEdit_);
    choiceLabel_ = new QLabel(this);
    choiceLabel_->setObjectName(QStringLiteral("lblChoice"));
    row->addWidget(formLabel);
    row->addWidget(formEdit_);
    row->addWidget(sectionLabel);
    row->addWidget(sectionEdit_);
    row->addWidget(choiceLabel_, 1);
    ownArea()->addLayout(row);

    if (ctx_.state) {
        formEdit_->setText(ctx_.state->value(InterYearCheckDialogName, FormKey).toString());
        sectionEdit_->setText(ctx_.state->value(InterYearCheckDialogName, SectionKey).toString());
        choiceLabel_->setText(ctx_.state->value(InterYearCheckDialogName, ChoiceKey).toString());
    }
    // A stored label is shown as stored and is recomputed from the fields only when empty.
    if (choiceLabel_->text().isEmpty())
        updateChoice();
    // Leaving either field rewrites the label.
    connect(formEdit_, &QLineEdit::editingFinished, this, &InterYearCheckDialog::updateChoice);
    connect(sectionEdit_, &QLineEdit::editingFinished, this, &InterYearCheckDialog::updateChoice);
    connect(this, &QDialog::finished, this, &InterYearCheckDialog::keepValues);
}

InterYearCheckDialog::~InterYearCheckDialog() = default;

void InterYearCheckDialog::updateChoice()
{
    choiceLabel_->setText(yearsLabel(formEdit_->text().trimmed(), sectionEdit_->text().trimmed()));
}

void InterYearCheckDialog::keepValues()
{
    if (!ctx_.state)
        return;
    ctx_.state->setValue(InterYearCheckDialogName, FormKey, formEdit_->text());
    ctx_.state->setValue(InterYearCheckDialogName, SectionKey, sectionEdit_->text());
    ctx_.state->setValue(InterYearCheckDialogName, ChoiceKey, choiceLabel_->text());
}

void InterYearCheckDialog::runWith(Progress& progress)
{
    // Refreshed first, so the label kept by keepValues always matches the fields being run.
    updateChoice();
    keepValues();
    // Cleared so a run that throws leaves no stale outcome behind.
    outcome_ = {};
    const RunScope scope = chosenScope(ctx_.table);
    Controller controller(*ctx_.db, progress, *ctx_.clock, ctx_.logPath());
    // The fields are stored untrimmed, while the run receives trimmed texts.
    outcome_ = controller.checkYears(formEdit_->text().trimmed(), sectionEdit_->text().trimmed(), scope, ctx_.multiRow);
    showResult(outcome_.checked, outcome_.violations, outcome_.info, outcome_.stopped);
}

} // namespace vexa::control
