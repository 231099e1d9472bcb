/*
 * Builds the dialog that creates a consolidation unit or a territory through a UnitWizard: a combo
 * of free codes, a name field and, in unit mode only, a multi-select member grid with a label
 * showing the composition. The constructor loads the wizard before filling the widgets, so their
 * contents mirror its codes and territories. Selection changes keep order_ in the order rows were
 * picked, and chosen() maps those rows back to territories. createClick hands them to the wizard
 * and, on success, refills the widgets so another record can be created without closing.
 */
#include "consolidation/NewUnitDialog.h"

#include "common/WindowPlacement.h"

#include <algorithm>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexa::consolidation {

NewUnitDialog::NewUnitDialog(db::Database& db, Prompter& prompter, UnitWizard::Mode mode, bool fullNames,
                           QWidget* parent)
    : QDialog(parent), wizard_(db), prompter_(prompter), mode_(mode), fullNames_(fullNames)
{
    // The mode decides the title, the name label and whether the member grid and composition label
    // are shown at all.
    const bool unit = mode == UnitWizard::Mode::Unit;
    setWindowTitle(unit ? QStringLiteral("Создание нового свода") : QStringLiteral("Новая территория"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    codeBox_ = new QComboBox(this);
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setMaxLength(100);
    form->addRow(QStringLiteral("Код:"), codeBox_);
    form->addRow(unit ? QStringLiteral("Название свода:") : QStringLiteral("Название:"), nameEdit_);
    outer->addLayout(form);

    // Grid row i shows wizard_.territories()[i], so the row numbers kept in order_ are indexes
    // into that vector.
    memberGrid_ = new QTableWidget(0, 2, this);
    memberGrid_->setHorizontalHeaderLabels({QStringLiteral("Территории, входящие в свод"), QStringLiteral("Код")});
    memberGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // MultiSelection lets each click toggle one row without a modifier key, which is what lets the
    // picking order build up row by row.
    memberGrid_->setSelectionMode(QAbstractItemView::MultiSelection);
    memberGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    memberGrid_->verticalHeader()->hide();
    memberGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    compositionLabel_ = new QLabel(this);
    compositionLabel_->setWordWrap(true);
    outer->addWidget(memberGrid_, 1);
    outer->addWidget(compositionLabel_);
    memberGrid_->setVisible(unit);
    compositionLabel_->setVisible(unit);

    auto* buttons = new QHBoxLayout;
    createButton_ = new QPushButton(QStringLiteral("Создать"), this);
    createButton_->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addStretch();
    buttons->addWidget(createButton_);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    connect(createButton_, &QPushButton::clicked, this, &NewUnitDialog::createClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // load must come first: fillCodes and fillMembers only copy the lists the wizard read.
    wizard_.load();
    fillCodes();
    fillMembers();
    // Width wish is the grid width plus 24, at least 420: if itemViewWidth returns 300 the wish is
    // 420 by 480, if it returns 600 it is 624 by 480; defaultWindowSize settles the final size.
    if (unit) // the names of the territories and the title of their column whole
        resize(defaultWindowSize(this, QSize(std::max(420, itemViewWidth(memberGrid_, 800) + 24), 480)));
    connect(memberGrid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &NewUnitDialog::selectionChanged);
}

void NewUnitDialog::fillCodes()
{
    codeBox_->clear();
    codeBox_->addItems(wizard_.freeCodes());
    // The lowest free code is offered first; with no free codes the box stays empty, its text is
    // empty, and create refuses it with its warning.
    codeBox_->setCurrentIndex(0);
}

void NewUnitDialog::fillMembers()
{
    // Rows are rebuilt in full; setItem replaces any items left from the previous fill.
    memberGrid_->setRowCount(int(wizard_.territories().size()));
    for (int i = 0; i < int(wizard_.territories().size()); ++i) {
        const Territory& t = wizard_.territories()[std::size_t(i)];
        memberGrid_->setItem(i, 0, new QTableWidgetItem(t.displayName(fullNames_)));
        memberGrid_->setItem(i, 1, new QTableWidgetItem(t.c));
    }
}

std::vector<Territory> NewUnitDialog::chosen() const
{
    std::vector<Territory> list;
    // Row numbers outside the current territory list are skipped rather than read.
    for (int row : order_)
        if (row >= 0 && row < int(wizard_.territories().size()))
            list.push_back(wizard_.territories()[std::size_t(row)]);
    return list;
}

void NewUnitDialog::selectionChanged()
{
    QList<int> now;
    for (const QModelIndex& i : memberGrid_->selectionModel()->selectedRows())
        now << i.row();
    // Deselected rows leave order_ with the rest keeping their order, then newly selected rows are
    // appended: order_ {3,1}, user deselects 3 and selects 5, the selection is {1,5}, the erase
    // leaves {1}, the append gives {1,5}.
    std::erase_if(order_, [&](int r) { return !now.contains(r); });
    for (int r : now)
        if (std::find(order_.begin(), order_.end(), r) == order_.end())
            order_.push_back(r);
    compositionLabel_->setText(UnitWizard::compositionText(chosen(), fullNames_));
}

void NewUnitDialog::createClick()
{
    const int index = codeBox_->currentIndex();
    // In territory mode any selection is ignored and no members are sent.
    const std::vector<Territory> members = mode_ == UnitWizard::Mode::Unit ? chosen() : std::vector<Territory>{};
    const std::optional<QString> created =
        wizard_.create(mode_, codeBox_->currentText(), nameEdit_->text(), members, prompter_);
    // On refusal or cancel the fields stay as typed so the user can correct them.
    if (!created)
        return;
    created_ = *created;
    // the list of members now holds the new record too
    order_.clear();
    memberGrid_->clearSelection();
    fillMembers();
    fillCodes();
    // The used code left the list, so the same index now holds the next free code; if the last
    // code was used the index is clamped to the new last one.
    codeBox_->setCurrentIndex(std::min(index, codeBox_->count() - 1));
    nameEdit_->clear();
}

} // namespace vexa::consolidation
