/*
 * Window for the row array. The user picks a table, a row from a single-choice list and columns
 * from a checklist, and buildArray turns these choices into a RowArrayRequest for RowArray::build.
 * The row and column lists are read again whenever the table or the year changes, because both
 * depend on the table's structure for that year. The window owns its RowArray and releases that
 * array's TEMP rows when it closes.
 */
#include "arrays/RowArrayWindow.h"

#include "arrays/ArrayPeriods.h"
#include "arrays/RowArray.h"
#include "arrays/TableLists.h"
#include "common/Prompter.h"
#include "db/Settings.h"
#include "workspace/Workbench.h"

#include <QGridLayout>

namespace vexa::arrays {

RowArrayWindow::RowArrayWindow(workspace::Workbench& bench, ArrayScope scope, ArrayLinks links, QWidget* parent)
    : ArrayWindow(bench, ArrayKind::Row, scope, RowArrayWindowName, QStringLiteral("Формирование строчного массива"),
                  parent)
    , links_(std::move(links))
{
    const db::StartupSettings startup = bench.settings().startup();
    array_ = std::make_unique<RowArray>(bench.database(), bench.prompter(), ArraySettings::from(startup));
    choosers_.create(chooserArea(), this, QStringLiteral("Строка (№):"), QStringLiteral("Выводить столбцы:"));

    const workspace::ThemeInfo* theme = bench.theme();
    const workspace::PeriodClass periodicity = theme ? theme->periodClass() : workspace::PeriodClass::Quarter;
    choosers_.period->addItems(periodChoices(periodicity, startup.quarterMonthNames));
    choosers_.period->setCurrentIndex(initialPeriodChoice(periodicity, bench.periodPosition()));
    // A bench year before 1990 is replaced by a fixed default.
    choosers_.year->setValue(bench.year() >= 1990 ? bench.year() : 2025);
    connect(choosers_.year, &QSpinBox::editingFinished, this, [this] {
        // In the Medstat theme the year is also passed on through setMainYear, when that link is
        // set.
        if (this->bench().isMedstatTheme() && links_.setMainYear)
            links_.setMainYear(choosers_.year->value());
        readLists();
    });
    finishSetup();
}

RowArrayWindow::~RowArrayWindow()
{
    // release() does database work; no exception may leave the destructor.
    try {
        array_->release();
    } catch (...) {
        // The rows of a closed window go with the next build of any window.
    }
}

void RowArrayWindow::selectedTableChanged()
{
    readLists();
}

void RowArrayWindow::readLists()
{
    const int year = choosers_.year->value();
    const std::vector<RowEntry> rows = rowList(bench().database(), selectedTable().ntbl, year, bench().prompter());
    choosers_.single->clear();
    for (const RowEntry& r : rows)
        choosers_.single->addItem(r.caption(), r.code);
    QStringList texts, keys;
    for (const ColumnEntry& c : columnList(bench().database(), selectedTable().ntbl, year)) {
        texts << c.shownCaption();
        // The checklist keys are the column numbers, turned back into ints for the request.
        keys << QString::number(c.number);
    }
    choosers_.fillChecklist(texts, keys);
}

bool RowArrayWindow::buildArray(Progress& progress, ArrayGrid& grid)
{
    // When no row is chosen, for instance because the row list is empty, nothing is built.
    if (choosers_.single->currentIndex() < 0)
        return false;
    RowArrayRequest r;
    r.source = {selectedTable().ntbl, selectedTable().group, selectedTable().title};
    r.territory = territoryCode();
    r.periodText = choosers_.period->currentText();
    const workspace::ThemeInfo* theme = bench().theme();
    r.periodicity = theme ? theme->periodClass() : workspace::PeriodClass::Quarter;
    r.year = choosers_.year->value();
    r.row = choosers_.single->currentData().toString();
    for (const QString& k : choosers_.checkedKeys())
        r.columns.push_back(k.toInt());
    BuildOutcome outcome = array_->build(r, progress);
    // The heading is completed only when takeResult accepts the outcome.
    if (!takeResult(outcome, grid))
        return false;
    ArrayHeading& h = grid.heading;
    // Heading fields that the outcome left empty are filled from the window's own choices.
    if (h.periodText.isEmpty())
        h.periodText = r.periodText;
    if (h.year == 0)
        h.year = r.year;
    if (h.subjectLabel.isEmpty()) {
        h.subjectLabel = QStringLiteral("Строка: ");
        h.subjectCaption = choosers_.single->currentText();
    }
    return true;
}

ArrayDocumentOptions RowArrayWindow::documentOptions() const
{
    ArrayDocumentOptions o;
    for (size_t i = 0; i < result().columns.size(); ++i)
        if (result().columns[i].title.trimmed().compare(QStringLiteral("стр"), Qt::CaseInsensitive) == 0)
            o.rowNumberColumn = int(i);
    return o;
}

void RowArrayWindow::resultShown()
{
    // A table marked to fit its window, or a few columns, fill the window's width.
    const workspace::TableInfo* shown = bench().table();
    // A 10-column result always fits the window; an 11-column one fits only when the table is
    // marked "+".
    fitColumns((shown && shown->alignGr.trimmed() == QLatin1String("+")) || result().columns.size() <= 10);
}

} // namespace vexa::arrays
