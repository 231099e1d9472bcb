/*
 * Lets the user pick a table column, checked rows, a territory, a period and a year, and builds
 * the column array through a ColumnArray it owns. The constructor lays out the choosers, two
 * display boxes and a settings button, restores the boxes from the window state and wires up the
 * year, the boxes and the button. readLists fills the column chooser and the row checklist for the
 * selected table and year. buildArray turns the choosers into a request, shows a refusal as a
 * warning and fills gaps in the heading. resultShown arranges the member columns by the boxes.
 */
#include "arrays/ColumnArrayWindow.h"

#include "arrays/ArrayPeriods.h"
#include "arrays/ColumnArray.h"
#include "arrays/TableLists.h"
#include "common/Prompter.h"
#include "common/WindowState.h"
#include "db/Settings.h"
#include "db/StructureYear.h"
#include "workspace/Workbench.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace vexa::arrays {

namespace {

// Window-state keys, stored under the form's name, for the checked state of the two boxes.
const QString VerticalKey = QStringLiteral("cbVertCapt.Checked");
const QString FitKey = QStringLiteral("cbAlign.Checked");

} // namespace

ColumnArrayWindow::ColumnArrayWindow(workspace::Workbench& bench, ArrayScope scope, ArrayLinks links, QWidget* parent)
    : ArrayWindow(bench, ArrayKind::Column, scope, ColumnArrayWindowName,
                  QStringLiteral("Формирование графного массива"), parent)
    , links_(std::move(links))
{
    const db::StartupSettings startup = bench.settings().startup();
    array_ = std::make_unique<ColumnArray>(bench.database(), ArraySettings::from(startup));
    choosers_.create(chooserArea(), this, QStringLiteral("Графа:"), QStringLiteral("Выводить строки (№):"));
    choosers_.checkAll->setToolTip(QStringLiteral("Пометить все строки"));
    choosers_.uncheckAll->setToolTip(QStringLiteral("Снять пометку со всех строк"));

    settingsButton_ = new QToolButton(this);
    settingsButton_->setObjectName(QStringLiteral("BtnConfig"));
    settingsButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    settingsButton_->setToolTip(QStringLiteral("Настройки программы"));
    // The button is shown only when the links carry a settings action.
    settingsButton_->setVisible(bool(links_.openSettings));
    verticalBox_ = new QCheckBox(QStringLiteral("Графы вертикально"), this);
    verticalBox_->setObjectName(QStringLiteral("cbVertCapt"));
    fitBox_ = new QCheckBox(QStringLiteral("Вписать таблицу в окно"), this);
    fitBox_->setObjectName(QStringLiteral("cbAlign"));
    boxes_ = new QHBoxLayout;
    boxes_->addWidget(verticalBox_);
    boxes_->addWidget(fitBox_);
    boxes_->addStretch();
    boxes_->addWidget(settingsButton_);
    // The row of boxes sits at row 4 of the chooser grid and spans both columns.
    chooserArea()->addLayout(boxes_, 4, 0, 1, 2);

    const workspace::ThemeInfo* theme = bench.theme();
    const workspace::PeriodClass periodicity = theme ? theme->periodClass() : workspace::PeriodClass::Quarter;
    choosers_.period->addItems(periodChoices(periodicity, startup.quarterMonthNames));
    choosers_.period->setCurrentIndex(initialPeriodChoice(periodicity, bench.periodPosition()));
    // A workbench year before 1990 is replaced by a fixed default.
    choosers_.year->setValue(bench.year() >= 1990 ? bench.year() : 2025);
    // By default vertical titles are on and fitting is off.
    verticalBox_->setChecked(bench.state().boolValue(formName(), VerticalKey, true));
    fitBox_->setChecked(bench.state().boolValue(formName(), FitKey, false));

    connect(choosers_.year, &QSpinBox::editingFinished, this, [this] {
        // The main year follows only in the theme the workbench reports, and only when the link is
        // set.
        if (this->bench().isMedstatTheme() && links_.setMainYear)
            links_.setMainYear(choosers_.year->value());
        // A year of another structure has other rows and captions; within
        // one structure the lists and their checks stay as they are.
        if (db::structureYear(selectedTable().ntbl, choosers_.year->value()) != listsStructure_)
            readLists();
    });
    connect(settingsButton_, &QToolButton::clicked, this, [this] {
        if (links_.openSettings)
            links_.openSettings();
    });
    connect(verticalBox_, &QCheckBox::toggled, this, [this](bool on) {
        this->bench().state().setValue(formName(), VerticalKey, on);
        // Horizontal titles take their words' width: fitting them into the window would cut them.
        if (!on)
            fitBox_->setChecked(false);
        // Each toggle stores the new state and rearranges the member columns at once.
        resultShown();
    });
    connect(fitBox_, &QCheckBox::toggled, this, [this](bool on) {
        this->bench().state().setValue(formName(), FitKey, on);
        resultShown();
    });
    finishSetup();
}

ColumnArrayWindow::~ColumnArrayWindow()
{
    try {
        array_->release();
    } catch (...) {
        // Left for the next build of any window.
    }
}

// The display boxes stay enabled; only the choosers and the settings button follow `on`.
void ColumnArrayWindow::setChoosersEnabled(bool on)
{
    choosers_.setEnabled(on);
    settingsButton_->setEnabled(on);
}

void ColumnArrayWindow::selectedTableChanged()
{
    readLists();
}

// With the choosers hidden the two boxes stay at hand: in the grid's top
// left corner, one under the other; shown again, they go back under the
// choosers.
void ColumnArrayWindow::panelShown(bool shown)
{
    // y stacks the boxes downward from 5 pixels, each by the height that adjustSize gave it.
    int y = 5;
    for (int i = 0; i < 2; ++i) {
        QCheckBox* box = i == 0 ? verticalBox_ : fitBox_;
        if (shown) {
            box->setAutoFillBackground(false);
            box->setParent(this);
            // Inserting at i restores the order vertical box, then fit box, ahead of the stretch
            // and the button.
            boxes_->insertWidget(i, box);
        } else {
            boxes_->removeWidget(box);
            box->setParent(resultGrid());
            // A filled background stops grid text under the box from showing through; raise puts
            // the box above the grid's contents.
            box->setAutoFillBackground(true);
            box->adjustSize();
            box->move(5, y);
            y += box->height();
            box->raise();
        }
        // setParent hides a widget, so each box has to be shown again in both branches.
        box->show();
    }
}

void ColumnArrayWindow::readLists()
{
    const int year = choosers_.year->value();
    // Recorded before the lists are filled, so the year handler can compare against it.
    listsStructure_ = db::structureYear(selectedTable().ntbl, year);
    choosers_.single->clear();
    for (const ColumnEntry& c : columnList(bench().database(), selectedTable().ntbl, year))
        choosers_.single->addItem(c.shownCaption(), c.field);
    QStringList texts, keys;
    for (const RowEntry& r : rowList(bench().database(), selectedTable().ntbl, year, bench().prompter())) {
        texts << r.caption();
        // Each key holds the code and the name separated by a tab; buildArray splits them apart
        // again.
        keys << r.code + QLatin1Char('\t') + r.name;
    }
    choosers_.fillChecklist(texts, keys);
}

bool ColumnArrayWindow::buildArray(Progress& progress, ArrayGrid& grid)
{
    // With no column in the chooser there is nothing to build.
    if (choosers_.single->currentIndex() < 0)
        return false;
    ColumnArrayRequest r;
    r.source = {selectedTable().ntbl, selectedTable().group, selectedTable().title};
    r.territory = territoryCode();
    r.periodText = choosers_.period->currentText();
    const workspace::ThemeInfo* theme = bench().theme();
    r.periodicity = theme ? theme->periodClass() : workspace::PeriodClass::Quarter;
    r.year = choosers_.year->value();
    r.field = choosers_.single->currentData().toString();
    r.columnCaption = choosers_.single->currentText();
    for (const QString& k : choosers_.checkedKeys())
        r.rows.push_back({k.section(QLatin1Char('\t'), 0, 0), k.section(QLatin1Char('\t'), 1)});
    // Checking here shows the warning before the build starts; build checks again itself.
    if (const QString refusal = array_->check(r); !refusal.isEmpty()) {
        bench().prompter().message(caption::Error, refusal, MessageIcon::Warning);
        return false;
    }
    BuildOutcome outcome = array_->build(r, progress);
    if (!takeResult(outcome, grid))
        return false;
    ArrayHeading& h = grid.heading;
    // The heading fields that build left empty take the request's values.
    if (h.periodText.isEmpty())
        h.periodText = r.periodText;
    if (h.year == 0)
        h.year = r.year;
    if (h.subjectLabel.isEmpty()) {
        h.subjectLabel = QStringLiteral("Графа: ");
        h.subjectCaption = r.columnCaption;
    }
    return true;
}

ArrayDocumentOptions ColumnArrayWindow::documentOptions() const
{
    ArrayDocumentOptions o;
    // Only the first two columns are looked at: "стр" follows "Строки" when row numbers are shown.
    for (size_t i = 0; i < result().columns.size() && i < 2; ++i)
        if (result().columns[i].title.trimmed().compare(QStringLiteral("стр"), Qt::CaseInsensitive) == 0)
            o.rowNumberColumn = int(i);
    return o;
}

void ColumnArrayWindow::resultShown()
{
    // The member columns from the third on: narrow with their titles word
    // under word, or as wide as their widest word.
    arrangeMemberColumns(verticalBox_->isChecked(), fitBox_->isChecked());
}

} // namespace vexa::arrays
