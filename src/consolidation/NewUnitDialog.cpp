#include "consolidation/NewUnitDialog.h"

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
    const bool unit = mode == UnitWizard::Mode::Unit;
    setWindowTitle(unit ? QStringLiteral("Создание нового свода") : QStringLiteral("Новая территория"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    code_ = new QComboBox(this);
    name_ = new QLineEdit(this);
    name_->setMaxLength(100);
    form->addRow(QStringLiteral("Код:"), code_);
    form->addRow(unit ? QStringLiteral("Название свода:") : QStringLiteral("Название:"), name_);
    outer->addLayout(form);

    members_ = new QTableWidget(0, 2, this);
    members_->setHorizontalHeaderLabels({QStringLiteral("Территории, входящие в свод"), QStringLiteral("Код")});
    members_->setSelectionBehavior(QAbstractItemView::SelectRows);
    members_->setSelectionMode(QAbstractItemView::MultiSelection);
    members_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    members_->verticalHeader()->hide();
    members_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    composition_ = new QLabel(this);
    composition_->setWordWrap(true);
    outer->addWidget(members_, 1);
    outer->addWidget(composition_);
    members_->setVisible(unit);
    composition_->setVisible(unit);

    auto* buttons = new QHBoxLayout;
    create_ = new QPushButton(QStringLiteral("Создать"), this);
    create_->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addStretch();
    buttons->addWidget(create_);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    connect(create_, &QPushButton::clicked, this, &NewUnitDialog::createClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    wizard_.load();
    fillCodes();
    members_->setRowCount(int(wizard_.territories().size()));
    for (int i = 0; i < int(wizard_.territories().size()); ++i) {
        const Territory& t = wizard_.territories()[std::size_t(i)];
        members_->setItem(i, 0, new QTableWidgetItem(t.displayName(fullNames_)));
        members_->setItem(i, 1, new QTableWidgetItem(t.c));
    }
    connect(members_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &NewUnitDialog::selectionChanged);
}

void NewUnitDialog::fillCodes()
{
    code_->clear();
    code_->addItems(wizard_.freeCodes());
    code_->setCurrentIndex(0);
}

std::vector<Territory> NewUnitDialog::chosen() const
{
    std::vector<Territory> list;
    for (int row : order_)
        if (row >= 0 && row < int(wizard_.territories().size()))
            list.push_back(wizard_.territories()[std::size_t(row)]);
    return list;
}

void NewUnitDialog::selectionChanged()
{
    QList<int> now;
    for (const QModelIndex& i : members_->selectionModel()->selectedRows())
        now << i.row();
    std::erase_if(order_, [&](int r) { return !now.contains(r); });
    for (int r : now)
        if (std::find(order_.begin(), order_.end(), r) == order_.end())
            order_.push_back(r);
    composition_->setText(UnitWizard::compositionText(chosen(), fullNames_));
}

void NewUnitDialog::createClick()
{
    const int index = code_->currentIndex();
    const std::vector<Territory> members = mode_ == UnitWizard::Mode::Unit ? chosen() : std::vector<Territory>{};
    if (!wizard_.create(mode_, code_->currentText(), name_->text(), members, prompter_))
        return;
    // the list of members now holds the new record too
    order_.clear();
    members_->clearSelection();
    members_->setRowCount(int(wizard_.territories().size()));
    for (int i = 0; i < int(wizard_.territories().size()); ++i) {
        const Territory& t = wizard_.territories()[std::size_t(i)];
        members_->setItem(i, 0, new QTableWidgetItem(t.displayName(fullNames_)));
        members_->setItem(i, 1, new QTableWidgetItem(t.c));
    }
    fillCodes();
    code_->setCurrentIndex(std::min(index, code_->count() - 1));
    name_->clear();
}

} // namespace vexa::consolidation
