/*
 * Collects a file name and, in data mode, an optional filter (period, year, territory, tables),
 * builds ImportSettings from them and passes both to DataImport::run. The dialog is itself the
 * run's observer, so counters and report lines arrive in its labels and text box while run is
 * working. A run happens entirely inside startClick: the Start button becomes Stop, running_
 * blocks Esc, Close and the window's close box, and the wait cursor stays on until run returns or
 * throws. Each run gets a new RunProgress, which is also what a Stop click signals. Window
 * placement is restored in the constructor and saved in the destructor under DataImportDialogName.
 */
#include "exchange/DataImportDialog.h"

#include "common/Prompter.h"
#include "common/WindowPlacement.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Settings.h"
#include "exchange/ExchangeWidgets.h"
#include "exchange/ThemeTablesDialog.h"
#include "exchange/ThemeTableChoice.h"
#include "workspace/Periods.h"

#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexa::exchange {

namespace {
// The Start button switches to StopText for the length of a run; every exit path of startClick
// sets StartText again.
const QString StartText = QStringLiteral("Загрузить");
const QString StopText = QStringLiteral("Остановить");
} // namespace

DataImportDialog::DataImportDialog(const ExchangeContext& context, ImportMode mode, QWidget* parent)
    : QDialog(parent)
    , ctx_(context)
    , mode_(mode)
{
    setObjectName(DataImportDialogName);
    setModal(true);
    // Reference mode hides "Загрузить все", so the selection panel can never be shown there;
    // filters() also ignores the panel in any mode other than Data.
    const bool reference = mode_ == ImportMode::Reference;
    setWindowTitle(reference ? QStringLiteral("Загрузка справочной информации")
                             : QStringLiteral("Загрузка данных из файла"));
    if (reference)
        setWindowIcon(QIcon());
    db::Database& db = *ctx_.db;
    // Without settings this stays false. The same value goes to the territory picker and to each
    // run's ImportSettings, so the picker and the run's questions show the same kind of territory
    // names.
    longNames_ = ctx_.settings && ctx_.settings->startup().newLpuB;

    fileEdit_ = new QLineEdit(this);
    browseButton_ = new QPushButton(QStringLiteral("..."), this);
    browseButton_->setFixedWidth(32);
    startButton_ = new QPushButton(StartText, this);
    startButton_->setToolTip(QStringLiteral("Загружает данные из выбранного файла"));
    journalButton_ = new QPushButton(QStringLiteral("Журнал"), this);
    journalButton_->setToolTip(QStringLiteral("Открывает журнал прошлых загрузок"));
    gauge_ = new QProgressBar(this);
    gauge_->setValue(0);
    resultLabel_ = new QLabel(QStringLiteral("Результаты загрузки:"), this);
    addedLabel_ = new QLabel(QStringLiteral("0"), this);
    updatedLabel_ = new QLabel(QStringLiteral("0"), this);
    errorLabel_ = new QLabel(QStringLiteral("0"), this);
    report_ = new QPlainTextEdit(this);
    report_->setReadOnly(true);
    importAllBox_ = new QCheckBox(QStringLiteral("Загрузить все"), this);
    importAllBox_->setChecked(true);
    importAllBox_->setVisible(!reference);
    closeButton_ = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton_->setToolTip(QStringLiteral("Закрывает окно загрузки"));

    // The selection panel of data mode.
    selectionPanel_ = new QGroupBox(this);
    periodBox_ = new QComboBox(selectionPanel_);
    QStringList names = periodNames(db);
    // With duplicates removed, findText in the "Загрузить все" handler always finds a single entry
    // for a period name.
    names.removeDuplicates();
    periodBox_->addItems(names);
    yearBox_ = new QSpinBox(selectionPanel_);
    // If the main window's year lies outside 2002..2099, QSpinBox clamps it when the panel opens.
    yearBox_->setRange(2002, 2099);
    territories_ = new TerritoryPicker(db, longNames_, selectionPanel_);
    allTablesBox_ = new AllTablesBox(QStringLiteral("Загрузить все таблицы"), selectionPanel_);
    // Three states: Checked means every table of the theme, PartiallyChecked means the list kept
    // in chosen_, and Unchecked means no table is chosen.
    allTablesBox_->setTristate(true);
    allTablesBox_->setCheckState(Qt::Checked);
    chooseTablesButton_ = new QPushButton(QStringLiteral("Выбрать..."), selectionPanel_);
    // Starts disabled because the box starts Checked; the stateChanged handler enables it only in
    // the Unchecked state.
    chooseTablesButton_->setEnabled(false);
    auto* tables = new QGroupBox(QStringLiteral(" Таблицы "), selectionPanel_);
    auto* tablesLayout = new QHBoxLayout(tables);
    tablesLayout->addWidget(allTablesBox_);
    tablesLayout->addStretch();
    tablesLayout->addWidget(chooseTablesButton_);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Загрузить период:"), selectionPanel_));
    period->addWidget(periodBox_, 1);
    period->addWidget(yearBox_);
    period->addWidget(new QLabel(QStringLiteral("год"), selectionPanel_));
    auto* panelLayout = new QVBoxLayout(selectionPanel_);
    panelLayout->addLayout(period);
    panelLayout->addWidget(territories_, 1);
    panelLayout->addWidget(tables);
    // Hidden while "Загрузить все" is checked; the toggled handler shows it when that box is
    // cleared.
    selectionPanel_->hide();

    auto* file = new QHBoxLayout;
    file->addWidget(fileEdit_);
    file->addWidget(browseButton_);
    auto* counters = new QGridLayout;
    counters->addWidget(resultLabel_, 0, 0, 1, 2);
    counters->addWidget(new QLabel(QStringLiteral("Добавлено:"), this), 1, 0);
    counters->addWidget(addedLabel_, 1, 1);
    counters->addWidget(new QLabel(QStringLiteral("Обновлено:"), this), 2, 0);
    counters->addWidget(updatedLabel_, 2, 1);
    counters->addWidget(new QLabel(QStringLiteral("Ошибочных:"), this), 3, 0);
    counters->addWidget(errorLabel_, 3, 1);
    counters->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(importAllBox_);
    buttons->addStretch();
    buttons->addWidget(startButton_);
    buttons->addWidget(journalButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Укажите файл, из которого будут загружены данные"), this));
    layout->addLayout(file);
    layout->addWidget(selectionPanel_, 2);
    layout->addWidget(gauge_);
    layout->addLayout(counters);
    layout->addWidget(report_, 1);
    layout->addLayout(buttons);
    // The default width is the larger of 560 and the territory grid's view width plus 24, so that
    // the grid's columns fit in the window.
    resize(defaultWindowSize(this, QSize(std::max(560, itemViewWidth(territories_->grid(), 900) + 24), 620)));
    // When a window-state store is present, the saved placement is restored with 402x500 as the
    // minimum; otherwise only a minimum size is set, and it is never below the layout's own hint.
    if (ctx_.state)
        restorePlacement(this, *ctx_.state, DataImportDialogName, QSize(402, 500));
    else
        setMinimumSize(QSize(402, 500).expandedTo(minimumSizeHint()));

    // The dialog owns this object itself (it has no Qt parent): the destructor deletes it, and
    // startClick replaces it for each run.
    progress_ = new RunProgress(gauge_);

    connect(browseButton_, &QPushButton::clicked, this, [this] {
        FileDialog d;
        d.title = QStringLiteral("Выберите файл для загрузки");
        d.fileName = fileEdit_->text();
        d.filter = QStringLiteral("Файлы выгрузки (*.xml)|*.xml|Все файлы (*.*)|*.*");
        if (const auto f = ctx_.prompter->openFile(d))
            fileEdit_->setText(*f);
    });
    connect(importAllBox_, &QCheckBox::toggled, this, [this](bool all) {
        if (!all) { // the panel starts at the main window's period and year
            // findText returns -1 when the main window's period name is not in the list; std::max
            // turns that into the first entry.
            periodBox_->setCurrentIndex(std::max(0, periodBox_->findText(ctx_.periodName)));
            yearBox_->setValue(ctx_.year);
            territories_->setCurrent(ctx_.territory);
        }
        selectionPanel_->setVisible(!all);
    });
    // stateChanged also fires for the setCheckState calls in chooseTables, so the button's enabled
    // state always matches the box.
    connect(allTablesBox_, &QCheckBox::stateChanged, this, [this] {
        chooseTablesButton_->setEnabled(allTablesBox_->checkState() == Qt::Unchecked);
    });
    // clicked fires only when the user clicks, so the setCheckState calls inside chooseTables do
    // not open the choice again.
    connect(allTablesBox_, &QCheckBox::clicked, this, [this] {
        if (allTablesBox_->checkState() == Qt::Unchecked)
            chooseTables(); // unchecking opens the choice at once
    });
    connect(chooseTablesButton_, &QPushButton::clicked, this, &DataImportDialog::chooseTables);
    connect(startButton_, &QPushButton::clicked, this, &DataImportDialog::startClick);
    connect(journalButton_, &QPushButton::clicked, this, [this] {
        openJournal(*ctx_.launcher, *ctx_.prompter, QDir(ctx_.programFolder).filePath(ImportJournalName));
    });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

DataImportDialog::~DataImportDialog()
{
    if (ctx_.state)
        savePlacement(this, *ctx_.state, DataImportDialogName);
    delete progress_;
}

QCheckBox* DataImportDialog::allTablesBox() const
{
    return allTablesBox_;
}

// Maps the outcome of the table-choice dialog onto the tri-state box and onto chosen_. A refusal
// leaves the box Unchecked with chosen_ empty, which filters() turns into an empty table list.
void DataImportDialog::chooseTables()
{
    const ThemeTableChoice::Result r =
        ThemeTablesDialog::choose(*ctx_.db, *ctx_.settings, ctx_.themeCode, *ctx_.prompter, this);
    switch (r.outcome) {
    case ThemeTableChoice::Outcome::Refused:
        allTablesBox_->setCheckState(Qt::Unchecked);
        chosen_.reset();
        break;
    case ThemeTableChoice::Outcome::All:
        allTablesBox_->setCheckState(Qt::Checked);
        chosen_.reset();
        break;
    case ThemeTableChoice::Outcome::Some:
        // Moving to PartiallyChecked disables the "Выбрать..." button through stateChanged; to
        // pick again, the user clears the box, which reopens the choice.
        allTablesBox_->setCheckState(Qt::PartiallyChecked);
        chosen_ = r.tables;
        break;
    }
}

// In Data mode with "Загрузить все" cleared, builds the filter from the panel. The period codes
// depend on the period name chosen, on the current theme's period class and on the current quarter
// names from the period table.
ImportFilters DataImportDialog::filters() const
{
    ImportFilters f;
    // Any mode other than Data returns a filter with no restriction, whatever the hidden panel
    // holds.
    f.all = mode_ != ImportMode::Data || importAllBox_->isChecked();
    if (f.all)
        return f;
    db::Database& db = *ctx_.db;
    workspace::PeriodTable periods;
    periods.load(db);
    const auto cls = themePeriodClass(db, ctx_.themeCode);
    f.year = yearBox_->value();
    f.periodCodes = importPeriodCodes(periodBox_->currentText(), cls, periods.currentQuarterNames());
    // When no territory is selected, memberCodes stays empty.
    if (const Territory* t = territories_->current())
        f.memberCodes = territories_->list().expandedCodes(*t);
    // Checked, or PartiallyChecked with nothing in chosen_, leaves tables as nullopt: all tables
    // of the current theme.
    if (allTablesBox_->checkState() == Qt::Unchecked)
        f.tables = std::vector<int>{}; // no table chosen: nothing passes
    else if (allTablesBox_->checkState() == Qt::PartiallyChecked && chosen_)
        f.tables = chosen_;
    return f;
}

// The same button both starts a run and, while one is going, asks it to stop.
void DataImportDialog::startClick()
{
    if (running_) {
        // Stopping only signals the RunProgress that the current run was given. Start is disabled
        // so that no second request can be made, and Close is enabled, but reject() keeps refusing
        // until running_ is cleared.
        progress_->requestStop();
        startButton_->setEnabled(false);
        closeButton_->setEnabled(true);
        return;
    }
    Prompter& prompter = *ctx_.prompter;
    ImportSettings s;
    s.mode = mode_;
    s.filters = filters();
    s.themeCode = ctx_.themeCode;
    s.longNames = longNames_;
    // The import writes its journal to the program folder, and the "Журнал" button opens
    // ImportJournalName in that same folder.
    s.journalFolder = ctx_.programFolder;
    addedLabel_->setText(QStringLiteral("0"));
    updatedLabel_->setText(QStringLiteral("0"));
    errorLabel_->setText(QStringLiteral("0"));
    report_->clear();
    // A new RunProgress for every run, so a stop requested in the previous run does not carry into
    // this one; the old object is deleted first, and the gauge is reused.
    delete progress_;
    progress_ = new RunProgress(gauge_);

    running_ = true;
    startButton_->setText(StopText);
    closeButton_->setEnabled(false);
    // The override cursor is pushed once here. Both catch branches and the normal end each restore
    // it, which keeps Qt's cursor stack balanced.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        DataImport import(*ctx_.db, *ctx_.rights, prompter, *progress_, *ctx_.clock);
        import.setObserver(this);
        import.setBeep([] { QApplication::beep(); });
        // last_ changes only when run returns. After a refusal or any other exception it still
        // holds the previous run's result.
        last_ = import.run(fileEdit_->text().trimmed(), s);
    } catch (const ImportRefused& e) {
        QApplication::restoreOverrideCursor();
        running_ = false;
        startButton_->setText(StartText);
        startButton_->setEnabled(true);
        closeButton_->setEnabled(true);
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
        fileEdit_->setFocus();
        return;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        running_ = false;
        startButton_->setText(StartText);
        startButton_->setEnabled(true);
        closeButton_->setEnabled(true);
        throw; // the application-wide handler shows database errors
    }
    QApplication::restoreOverrideCursor();
    running_ = false;
    startButton_->setText(StartText);
    startButton_->setEnabled(true);
    closeButton_->setEnabled(true);
    gauge_->setValue(0);
    // Applies only to Reference runs whose changes were kept. The reload lets the in-memory
    // settings pick up the VersionSpr that was just stored.
    if (last_->kept && mode_ == ImportMode::Reference && ctx_.settings)
        ctx_.settings->reload(); // VersionSpr was written by the import
}

// Called by the run once it has counted the children of DATA, before any record is loaded.
void DataImportDialog::started(int total)
{
    resultLabel_->setText(QStringLiteral("Результаты загрузки (всего записей: %1):").arg(total));
}

void DataImportDialog::countersChanged(const ImportCounters& c)
{
    addedLabel_->setText(QString::number(c.added));
    updatedLabel_->setText(QString::number(c.updated));
    errorLabel_->setText(QString::number(c.errors));
}

// problemLine is not overridden, so its default sends failed-record lines here too, into the same
// report.
void DataImportDialog::reportLine(const QString& line)
{
    report_->appendPlainText(line);
}

// Esc goes through reject(), so both Esc and "Закрыть" are ignored during a run.
void DataImportDialog::reject()
{
    if (!running_) // Esc and "Закрыть" wait for the run to end
        QDialog::reject();
}

// Covers the window's close box, which does not go through reject().
void DataImportDialog::closeEvent(QCloseEvent* event)
{
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vexa::exchange
