/*
 * Modal window that adds sections of one table: the spin box picks the section number, and each
 * click of the add button hands the table, section and year to SectionEditor::add, which asks and
 * reports by itself. The window stays open after an add, so several sections can be added before
 * it closes, and added() then keeps only the last success.
 */
#include "structure/SectionDialog.h"

#include "structure/Sections.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vexa::structure {

SectionDialog::SectionDialog(db::Database& db, Prompter& prompter, int table, const QString& title, int year,
                             QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , table_(table)
    , year_(year)
{
    setObjectName(SectionDialogName);
    setWindowTitle(text::SectionCaption);
    setModal(true);

    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("lTbl"));
    title_->setWordWrap(true);
    title_->setStyleSheet(QStringLiteral("color: navy;"));
    title_->setMinimumWidth(360);
    section_ = new QSpinBox(this);
    section_->setObjectName(QStringLiteral("eR"));
    // The range is the one SectionEditor::add checks, so the spin box offers no number that add
    // would refuse.
    section_->setRange(1, MaxSection);
    section_->setValue(1);
    auto* sectionLabel = new QLabel(QStringLiteral("Добавляемый разрез:"), this);
    sectionLabel->setBuddy(section_);
    add_ = new QPushButton(QStringLiteral("&Добавить"), this);
    add_->setObjectName(QStringLiteral("btnMove"));
    add_->setDefault(true);
    close_ = new QPushButton(QStringLiteral("&Закрыть"), this);
    close_->setObjectName(QStringLiteral("btnExit"));

    auto* sectionRow = new QHBoxLayout;
    sectionRow->addWidget(sectionLabel);
    sectionRow->addWidget(section_);
    sectionRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addLayout(sectionRow);
    layout->addStretch();
    layout->addLayout(buttons);
    // Fixed size: what the wrapped title and the controls need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Adding never closes the window; it is left through reject, so callers read added() rather
    // than the result of exec().
    connect(add_, &QPushButton::clicked, this, [this] { addSection(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void SectionDialog::addSection()
{
    // A refused or failed add leaves added_ as it was, so an earlier success in the same session
    // is still reported.
    if (const std::optional<int> table = SectionEditor(db_, prompter_).add(table_, section_->value(), year_))
        added_ = table;
}

} // namespace vexa::structure
