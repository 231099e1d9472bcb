/*
 * Builds the period, year, single-choice and checklist controls that two array windows share, and
 * places them on a caller's grid layout. create() must run first: it sets every widget pointer,
 * and the other methods use those pointers without checking them. fillChecklist() rebuilds the
 * list with every item checked and stores a key in each item. checkedKeys() reads those keys back
 * from the items that are still checked.
 */
#include "arrays/ArrayChoosers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace vexa::arrays {

void ArrayChoosers::create(QGridLayout* area, QWidget* parent, const QString& singleLabel, const QString& checkLabel)
{
    period = new QComboBox(parent);
    period->setObjectName(QStringLiteral("ComboBox1"));
    year = new QSpinBox(parent);
    year->setObjectName(QStringLiteral("RxSEdit1"));
    year->setRange(1990, 2099);
    // With keyboard tracking off, the spin box reports a value only on Enter or loss of focus, so
    // typing 2023 does not pass through 2, 20 and 202 first.
    year->setKeyboardTracking(false);
    single = new QComboBox(parent);
    single->setObjectName(QStringLiteral("CB1"));
    // The combo keeps room for at least 30 characters instead of growing to fit its longest entry.
    single->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    single->setMinimumContentsLength(30);
    checklist = new QListWidget(parent);
    checklist->setObjectName(QStringLiteral("lb1"));
    checkAll = new QToolButton(parent);
    checkAll->setObjectName(QStringLiteral("BitBtn1"));
    checkAll->setIcon(parent->style()->standardIcon(QStyle::SP_DialogApplyButton));
    checkAll->setToolTip(QStringLiteral("Пометить все столбцы"));
    uncheckAll = new QToolButton(parent);
    uncheckAll->setObjectName(QStringLiteral("BitBtn2"));
    uncheckAll->setIcon(parent->style()->standardIcon(QStyle::SP_DialogCancelButton));
    uncheckAll->setToolTip(QStringLiteral("Снять пометку со всех столбцов"));

    auto* first = new QHBoxLayout;
    first->addWidget(new QLabel(QStringLiteral("Отчетный период:"), parent));
    first->addWidget(period, 1);
    first->addWidget(new QLabel(QStringLiteral("Год:"), parent));
    first->addWidget(year);
    // Row 0 spans both columns; rows 1 and 2 pair a label with its control; row 3 holds the
    // checklist and takes all the spare height.
    area->addLayout(first, 0, 0, 1, 2);
    area->addWidget(new QLabel(singleLabel, parent), 1, 0);
    area->addWidget(single, 1, 1);
    auto* checkLine = new QHBoxLayout;
    checkLine->addWidget(new QLabel(checkLabel, parent));
    checkLine->addStretch();
    checkLine->addWidget(checkAll);
    checkLine->addWidget(uncheckAll);
    area->addLayout(checkLine, 2, 0, 1, 2);
    area->addWidget(checklist, 3, 0, 1, 2);
    area->setRowStretch(3, 1);
    area->setColumnStretch(1, 1);

    // ArrayChoosers is not a QObject, so the checklist serves as the context of both connections:
    // they end when the checklist is destroyed.
    auto setAll = [this](Qt::CheckState state) {
        for (int i = 0; i < checklist->count(); ++i)
            checklist->item(i)->setCheckState(state);
    };
    QObject::connect(checkAll, &QToolButton::clicked, checklist, [setAll] { setAll(Qt::Checked); });
    QObject::connect(uncheckAll, &QToolButton::clicked, checklist, [setAll] { setAll(Qt::Unchecked); });
}

void ArrayChoosers::setEnabled(bool on)
{
    // Each of the six widgets is toggled together, so a window cannot leave a button usable while
    // the list is disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{period, year, single, checklist, checkAll, uncheckAll})
        w->setEnabled(on);
}

void ArrayChoosers::fillChecklist(const QStringList& texts, const QStringList& keys)
{
    // The old items are cleared first, so calling this again replaces the list rather than adding
    // to it.
    checklist->clear();
    for (int i = 0; i < texts.size(); ++i) {
        auto* item = new QListWidgetItem(texts[i], checklist);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
        // An item with no matching key gets an empty string, and checkedKeys() then returns that
        // empty string for it.
        item->setData(Qt::UserRole, i < keys.size() ? keys[i] : QString());
    }
}

QStringList ArrayChoosers::checkedKeys() const
{
    QStringList keys;
    for (int i = 0; i < checklist->count(); ++i)
        if (checklist->item(i)->checkState() == Qt::Checked)
            keys << checklist->item(i)->data(Qt::UserRole).toString();
    return keys;
}

} // namespace vexa::arrays
