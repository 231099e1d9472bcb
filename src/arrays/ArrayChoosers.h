#pragma once
// The choosers the row and column array windows share: the period of the
// current theme's periodicity, the year, a single-choice list and a
// checklist with its two buttons (check all, uncheck all).

#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <vector>

class QGridLayout;
class QToolButton;

namespace vexa::arrays {

struct ArrayChoosers {
    QComboBox* period = nullptr;      // "ComboBox1"
    QSpinBox* year = nullptr;         // "RxSEdit1", 1990..2099
    QComboBox* single = nullptr;      // "CB1"
    QListWidget* checklist = nullptr; // "lb1"
    QToolButton* checkAll = nullptr;  // "BitBtn1"
    QToolButton* uncheckAll = nullptr; // "BitBtn2"

    // Puts the choosers into `area`: the period and the year on the first
    // line, the single choice under `singleLabel`, the checklist under
    // `checkLabel` with its buttons.
    void create(QGridLayout* area, QWidget* parent, const QString& singleLabel, const QString& checkLabel);
    void setEnabled(bool on);

    // The checklist: every item checked at first; each keeps `keys[i]` in Qt::UserRole.
    void fillChecklist(const QStringList& texts, const QStringList& keys);
    // The keys of the checked items, in list order.
    QStringList checkedKeys() const;
};

} // namespace vexa::arrays
