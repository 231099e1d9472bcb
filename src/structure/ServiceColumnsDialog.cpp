/*
 * A modal form that collects a table number, a precision and a count of value columns. Each click
 * on Add checks them and passes them, with the year given at construction, to writeServiceColumns.
 * Add leaves the window open, so several tables can be written in one session, and every table
 * written successfully is gathered in written_. Close only rejects the dialog.
 */
#include "structure/ServiceColumnsDialog.h"

#include "common/Prompter.h"
#include "structure/Precision.h"
#include "structure/ServiceColumns.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::structure {

ServiceColumnsDialog::ServiceColumnsDialog(db::Database& db, Prompter& prompter, int year, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , year_(year)
{
    setObjectName(ServiceColumnsDialogName);
    setWindowTitle(text::ServiceColumnsCaption);
    setModal(true);

    table_ = new QLineEdit(this);
    table_->setObjectName(QStringLiteral("tbl"));
    // The validator keeps typing within 1..999 but still lets empty or partly typed text stand, so
    // addColumns checks the same range again with parseWhole.
    table_->setValidator(new QIntValidator(1, 999, table_));
    // Precision starts at "0", so the field is not empty when the window first opens.
    digits_ = new QLineEdit(QStringLiteral("0"), this);
    digits_->setObjectName(QStringLiteral("dec"));
    digits_->setValidator(new QIntValidator(0, MaxDigits, digits_));
    valueColumns_ = new QLineEdit(this);
    valueColumns_->setObjectName(QStringLiteral("KolPol"));
    valueColumns_->setValidator(new QIntValidator(0, MaxValueColumns, valueColumns_));
    multiRow_ = new QCheckBox(QStringLiteral("Многосторочная"), this);
    multiRow_->setObjectName(QStringLiteral("CheckBox1"));
    add_ = new QPushButton(QStringLiteral("Добавить"), this);
    add_->setObjectName(QStringLiteral("Button1"));
    add_->setDefault(true);
    close_ = new QPushButton(QStringLiteral("Закрыть"), this);
    close_->setObjectName(QStringLiteral("btnClose"));
    close_->setToolTip(QStringLiteral("Закрывает окно загрузки"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Код таблицы (tbl)"), table_);
    fields->addRow(QStringLiteral("Точность (decimal_fm)"), digits_);
    fields->addRow(QStringLiteral("Кол-во граф, кроме служеб."), valueColumns_);
    fields->addRow(QString(), multiRow_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    // The window is at least 410 by 160, or larger if the layout's size hint needs more room.
    setMinimumSize(QSize(410, 160).expandedTo(minimumSizeHint()));
    resize(minimumSize());

    // Add runs addColumns and leaves the dialog open; only Close ends it.
    connect(add_, &QPushButton::clicked, this, [this] { addColumns(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void ServiceColumnsDialog::addColumns()
{
    // An empty table number or precision makes the click do nothing, and no message is shown.
    if (table_->text().trimmed().isEmpty() || digits_->text().trimmed().isEmpty())
        return;
    // An empty column count is taken as zero and written back into the field, so the user sees the
    // value that was used.
    if (valueColumns_->text().trimmed().isEmpty())
        valueColumns_->setText(QStringLiteral("0"));
    NewTableColumns r;
    const std::optional<int> table = parseWhole(table_->text(), 1, 999);
    const std::optional<int> digits = parseDigits(digits_->text());
    const std::optional<int> columns = parseWhole(valueColumns_->text(), 0, MaxValueColumns);
    // Only the first bad field is reported, checked in the order table, precision, value columns;
    // nothing is written.
    if (!table || !digits || !columns) {
        prompter_.message(caption::Error,
                          !table ? text::BadTableNumber : !digits ? text::BadDigits : text::BadValueColumns,
                          MessageIcon::Warning);
        return;
    }
    r.table = *table;
    r.digits = *digits;
    r.valueColumns = *columns;
    r.multiRow = multiRow_->isChecked();
    r.year = year_;
    // Because written_ is a set, a table added twice is listed once, and a failed write leaves the
    // set unchanged.
    if (writeServiceColumns(db_, prompter_, r))
        written_.insert(r.table);
}

} // namespace vexa::structure
