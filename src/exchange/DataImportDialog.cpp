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
#include <QVBoxLayout>

namespace vexa::exchange {

namespace {
const QString WindowName = QStringLiteral("TfImport");
const QString StartText = QStringLiteral("Загрузить");
const QString StopText = QStringLiteral("Остановить");
} // namespace

DataImportDialog::DataImportDialog(const ExchangeContext& context, ImportMode mode, QWidget* parent)
    : QDialog(parent)
    , ctx_(context)
    , mode_(mode)
{
    setObjectName(WindowName);
    setModal(true);
    const bool reference = mode_ == ImportMode::Reference;
    setWindowTitle(reference ? QStringLiteral("Загрузка справочной информации")
                             : QStringLiteral("Загрузка данных из файла"));
    if (reference)
        setWindowIcon(QIcon());
    db::Database& db = *ctx_.db;
    longNames_ = ctx_.settings && ctx_.settings->startup().newLpuB;

    FilenameEdit1 = new QLineEdit(this);
    browse_ = new QPushButton(QStringLiteral("..."), this);
    browse_->setFixedWidth(32);
    btnStart = new QPushButton(StartText, this);
    btnStart->setToolTip(QStringLiteral("Загружает данные из выбранного файла"));
    btnJournal = new QPushButton(QStringLiteral("Журнал"), this);
    btnJournal->setToolTip(QStringLiteral("Открывает журнал прошлых загрузок"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setValue(0);
    lblResult = new QLabel(QStringLiteral("Результаты загрузки:"), this);
    lblAdd = new QLabel(QStringLiteral("0"), this);
    lblUpdate = new QLabel(QStringLiteral("0"), this);
    lblError = new QLabel(QStringLiteral("0"), this);
    memResult = new QPlainTextEdit(this);
    memResult->setReadOnly(true);
    cbAllImport = new QCheckBox(QStringLiteral("Загрузить все"), this);
    cbAllImport->setChecked(true);
    cbAllImport->setVisible(!reference);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setToolTip(QStringLiteral("Закрывает окно загрузки"));

    // The selection panel of data mode.
    panel_ = new QGroupBox(this);
    periodBox_ = new QComboBox(panel_);
    QStringList names = periodNames(db);
    names.removeDuplicates();
    periodBox_->addItems(names);
    yearBox_ = new QSpinBox(panel_);
    yearBox_->setRange(2002, 2099);
    territories_ = new TerritoryPicker(db, longNames_, panel_);
    cbTbl = new AllTablesBox(QStringLiteral("Загрузить все таблицы"), panel_);
    cbTbl->setTristate(true);
    cbTbl->setCheckState(Qt::Checked);
    btnChoice = new QPushButton(QStringLiteral("Выбрать..."), panel_);
    btnChoice->setEnabled(false);
    auto* tables = new QGroupBox(QStringLiteral(" Таблицы "), panel_);
    auto* tablesLayout = new QHBoxLayout(tables);
    tablesLayout->addWidget(cbTbl);
    tablesLayout->addStretch();
    tablesLayout->addWidget(btnChoice);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Загрузить период:"), panel_));
    period->addWidget(periodBox_, 1);
    period->addWidget(yearBox_);
    period->addWidget(new QLabel(QStringLiteral("год"), panel_));
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->addLayout(period);
    panelLayout->addWidget(territories_, 1);
    panelLayout->addWidget(tables);
    panel_->hide();

    auto* file = new QHBoxLayout;
    file->addWidget(FilenameEdit1);
    file->addWidget(browse_);
    auto* counters = new QGridLayout;
    counters->addWidget(lblResult, 0, 0, 1, 2);
    counters->addWidget(new QLabel(QStringLiteral("Добавлено:"), this), 1, 0);
    counters->addWidget(lblAdd, 1, 1);
    counters->addWidget(new QLabel(QStringLiteral("Обновлено:"), this), 2, 0);
    counters->addWidget(lblUpdate, 2, 1);
    counters->addWidget(new QLabel(QStringLiteral("Ошибочных:"), this), 3, 0);
    counters->addWidget(lblError, 3, 1);
    counters->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbAllImport);
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnJournal);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Укажите файл, из которого будут загружены данные"), this));
    layout->addLayout(file);
    layout->addWidget(panel_, 2);
    layout->addWidget(ProgressBar1);
    layout->addLayout(counters);
    layout->addWidget(memResult, 1);
    layout->addLayout(buttons);
    resize(560, 620);
    if (ctx_.state)
        restorePlacement(this, *ctx_.state, WindowName, QSize(402, 500));
    else
        setMinimumSize(402, 500);

    progress_ = new RunProgress(ProgressBar1);

    connect(browse_, &QPushButton::clicked, this, [this] {
        FileDialog d;
        d.title = QStringLiteral("Выберите файл для загрузки");
        d.fileName = FilenameEdit1->text();
        d.filter = QStringLiteral("Файлы выгрузки (*.xml)|*.xml|Все файлы (*.*)|*.*");
        if (const auto f = ctx_.prompter->openFile(d))
            FilenameEdit1->setText(*f);
    });
    connect(cbAllImport, &QCheckBox::toggled, this, [this](bool all) {
        if (!all) { // the panel starts at the main window's period and year
            periodBox_->setCurrentIndex(std::max(0, periodBox_->findText(ctx_.periodName)));
            yearBox_->setValue(ctx_.year);
            territories_->setCurrent(ctx_.territory);
        }
        panel_->setVisible(!all);
    });
    connect(cbTbl, &QCheckBox::stateChanged, this, [this] {
        btnChoice->setEnabled(cbTbl->checkState() == Qt::Unchecked);
    });
    connect(cbTbl, &QCheckBox::clicked, this, [this] {
        if (cbTbl->checkState() == Qt::Unchecked)
            chooseTables(); // unchecking opens the choice at once
    });
    connect(btnChoice, &QPushButton::clicked, this, &DataImportDialog::chooseTables);
    connect(btnStart, &QPushButton::clicked, this, &DataImportDialog::btnStartClick);
    connect(btnJournal, &QPushButton::clicked, this, [this] {
        openJournal(*ctx_.launcher, *ctx_.prompter, QDir(ctx_.programFolder).filePath(ImportJournalName));
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

DataImportDialog::~DataImportDialog()
{
    if (ctx_.state)
        savePlacement(this, *ctx_.state, WindowName);
    delete progress_;
}

QCheckBox* DataImportDialog::allTablesBox() const
{
    return cbTbl;
}

void DataImportDialog::chooseTables()
{
    const ThemeTableChoice::Result r =
        ThemeTablesDialog::choose(*ctx_.db, *ctx_.settings, ctx_.themeCode, *ctx_.prompter, this);
    switch (r.outcome) {
    case ThemeTableChoice::Outcome::Refused:
        cbTbl->setCheckState(Qt::Unchecked);
        chosen_.reset();
        break;
    case ThemeTableChoice::Outcome::All:
        cbTbl->setCheckState(Qt::Checked);
        chosen_.reset();
        break;
    case ThemeTableChoice::Outcome::Some:
        cbTbl->setCheckState(Qt::PartiallyChecked);
        chosen_ = r.tables;
        break;
    }
}

ImportFilters DataImportDialog::filters() const
{
    ImportFilters f;
    f.all = mode_ != ImportMode::Data || cbAllImport->isChecked();
    if (f.all)
        return f;
    db::Database& db = *ctx_.db;
    workspace::PeriodTable periods;
    periods.load(db);
    const auto cls = themePeriodClass(db, ctx_.themeCode);
    f.year = yearBox_->value();
    f.periodCodes = importPeriodCodes(periodBox_->currentText(), cls, periods.currentQuarterNames());
    if (const Territory* t = territories_->current())
        f.memberCodes = territories_->list().expandedCodes(*t);
    if (cbTbl->checkState() == Qt::Unchecked)
        f.tables = std::vector<int>{}; // no table chosen: nothing passes
    else if (cbTbl->checkState() == Qt::PartiallyChecked && chosen_)
        f.tables = chosen_;
    return f;
}

void DataImportDialog::btnStartClick()
{
    if (running_) {
        progress_->requestStop();
        btnStart->setEnabled(false);
        btnClose->setEnabled(true);
        return;
    }
    Prompter& prompter = *ctx_.prompter;
    ImportSettings s;
    s.mode = mode_;
    s.filters = filters();
    s.themeCode = ctx_.themeCode;
    s.longNames = longNames_;
    s.journalFolder = ctx_.programFolder;
    lblAdd->setText(QStringLiteral("0"));
    lblUpdate->setText(QStringLiteral("0"));
    lblError->setText(QStringLiteral("0"));
    memResult->clear();
    delete progress_;
    progress_ = new RunProgress(ProgressBar1);

    running_ = true;
    btnStart->setText(StopText);
    btnClose->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        DataImport import(*ctx_.db, *ctx_.rights, prompter, *progress_, *ctx_.clock);
        import.setObserver(this);
        import.setBeep([] { QApplication::beep(); });
        last_ = import.run(FilenameEdit1->text().trimmed(), s);
    } catch (const ImportRefused& e) {
        QApplication::restoreOverrideCursor();
        running_ = false;
        btnStart->setText(StartText);
        btnStart->setEnabled(true);
        btnClose->setEnabled(true);
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
        FilenameEdit1->setFocus();
        return;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        running_ = false;
        btnStart->setText(StartText);
        btnStart->setEnabled(true);
        btnClose->setEnabled(true);
        throw; // the application-wide handler shows database errors
    }
    QApplication::restoreOverrideCursor();
    running_ = false;
    btnStart->setText(StartText);
    btnStart->setEnabled(true);
    btnClose->setEnabled(true);
    ProgressBar1->setValue(0);
    if (last_->kept && mode_ == ImportMode::Reference && ctx_.settings)
        ctx_.settings->reload(); // VersionSpr was written by the import
}

void DataImportDialog::started(int total)
{
    lblResult->setText(QStringLiteral("Результаты загрузки (всего записей: %1):").arg(total));
}

void DataImportDialog::countersChanged(const ImportCounters& c)
{
    lblAdd->setText(QString::number(c.added));
    lblUpdate->setText(QString::number(c.updated));
    lblError->setText(QString::number(c.errors));
}

void DataImportDialog::reportLine(const QString& line)
{
    memResult->appendPlainText(line);
}

void DataImportDialog::reject()
{
    if (!running_) // Esc and "Закрыть" wait for the run to end
        QDialog::reject();
}

void DataImportDialog::closeEvent(QCloseEvent* event)
{
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vexa::exchange
