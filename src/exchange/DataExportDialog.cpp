#include "exchange/DataExportDialog.h"

#include "common/BusyCursor.h"
#include "common/Prompter.h"
#include "common/WindowState.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Settings.h"
#include "exchange/DataExport.h"
#include "exchange/ExchangeWidgets.h"
#include "exchange/ExchangeWriter.h"
#include "exchange/ThemeTablesDialog.h"
#include "exchange/ThemeTableChoice.h"
#include "workspace/Periods.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vexa::exchange {

namespace {
const QString WindowName = QStringLiteral("TfExport");
}

DataExportDialog::DataExportDialog(const ExchangeContext& context, QWidget* parent)
    : QDialog(parent)
    , ctx_(context)
{
    setObjectName(WindowName);
    setWindowTitle(QStringLiteral("Выгрузка данных"));
    setModal(true);
    db::Database& db = *ctx_.db;
    longNames_ = ctx_.settings && ctx_.settings->startup().newLpuB;
    class_ = themePeriodClass(db, ctx_.themeCode);
    workspace::PeriodTable periods;
    periods.load(db);
    quarterNames_ = periods.currentQuarterNames();

    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems(periodNames(db));
    ComboBox1->setCurrentIndex(std::max(0, ComboBox1->findText(ctx_.periodName)));
    RxSEdit1 = new QSpinBox(this);
    RxSEdit1->setRange(2002, 2099);
    RxSEdit1->setValue(ctx_.year);
    DBGrid2 = new TerritoryPicker(db, longNames_, this);
    DBGrid2->setCurrent(ctx_.territory);

    cbTbl = new AllTablesBox(QStringLiteral("Выгрузить все таблицы"), this);
    cbTbl->setTristate(true);
    cbTbl->setCheckState(Qt::Checked);
    btnChoiceTbl = new QPushButton(QStringLiteral("Выбрать..."), this);
    btnChoiceTbl->setEnabled(false);
    auto* tables = new QGroupBox(QStringLiteral(" Таблицы "), this);
    auto* tablesLayout = new QHBoxLayout(tables);
    tablesLayout->addWidget(cbTbl);
    tablesLayout->addStretch();
    tablesLayout->addWidget(btnChoiceTbl);

    deTo = new FolderEdit(ctx_.prompter, QStringLiteral("Выгрузить в папку"), this);
    const QString remembered = ctx_.state ? ctx_.state->value(WindowName, QStringLiteral("deTo.Text")).toString() : QString();
    deTo->setFolder(remembered.isEmpty() ? QDir::homePath() : remembered);
    auto* folderBox = new QGroupBox(QStringLiteral(" Выгрузить в папку "), this);
    auto* folderLayout = new QVBoxLayout(folderBox);
    folderLayout->addWidget(deTo);
    eFile = new QLineEdit(this);
    cbSvod = new QCheckBox(QStringLiteral("Выгрузить сводные данные"), this);
    Label1 = new QLabel(QStringLiteral("Ждите..."), this);
    Label1->hide();

    btnOK = new QPushButton(QStringLiteral("Выгрузить"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnJournal = new QPushButton(QStringLiteral("Журнал"), this);
    btnJournal->setToolTip(QStringLiteral("Открывает журнал прошлых выгрузок"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Выгрузить период:"), this));
    top->addWidget(ComboBox1, 1);
    top->addWidget(RxSEdit1);
    top->addWidget(new QLabel(QStringLiteral("год"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label1);
    buttons->addStretch();
    buttons->addWidget(btnJournal);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid2, 1);
    layout->addWidget(tables);
    layout->addWidget(folderBox);
    layout->addWidget(new QLabel(QStringLiteral("Выгружаемый файл:"), this));
    layout->addWidget(eFile);
    layout->addWidget(cbSvod);
    layout->addLayout(buttons);
    resize(560, 620);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &DataExportDialog::rebuild);
    connect(RxSEdit1, &QSpinBox::valueChanged, this, &DataExportDialog::rebuild);
    connect(deTo, &FolderEdit::folderChanged, this, &DataExportDialog::rebuild);
    connect(DBGrid2, &TerritoryPicker::currentChanged, this, &DataExportDialog::rebuild);
    connect(cbTbl, &QCheckBox::stateChanged, this, [this] {
        btnChoiceTbl->setEnabled(cbTbl->checkState() == Qt::Unchecked);
    });
    connect(btnChoiceTbl, &QPushButton::clicked, this, &DataExportDialog::btnChoiceTblClick);
    connect(btnOK, &QPushButton::clicked, this, &DataExportDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnJournal, &QPushButton::clicked, this, [this] {
        openJournal(*ctx_.launcher, *ctx_.prompter, QDir(ctx_.programFolder).filePath(ExportJournalName));
    });
    rebuild();
}

DataExportDialog::~DataExportDialog()
{
    if (ctx_.state)
        ctx_.state->setValue(WindowName, QStringLiteral("deTo.Text"), deTo->folder());
}

QCheckBox* DataExportDialog::allTablesBox() const
{
    return cbTbl;
}

// The period codes, the prefix, the file name and the consolidated box follow
// the period, the year, the folder and the territory.
void DataExportDialog::rebuild()
{
    const QString name = ComboBox1->currentText();
    const QStringList codes = exportPeriodCodes(name, class_, quarterNames_);
    if (!codes.isEmpty())
        periodCodes_ = codes;
    prefix_ = periodPrefix(name, quarterNames_).value_or(prefix_);
    const Territory* t = DBGrid2->current();
    eFile->setText(dataFileName(deTo->folder(), prefix_, RxSEdit1->value(), t ? t->name(longNames_) : QString()));
    const bool offered = consolidatedOffered(ctx_.themeCode, int(periodCodes_.size()), t && t->consolidated());
    cbSvod->setVisible(offered);
    if (!offered)
        cbSvod->setChecked(false);
}

void DataExportDialog::btnChoiceTblClick()
{
    chosen_.reset();
    tableList_.clear();
    const ThemeTableChoice::Result r =
        ThemeTablesDialog::choose(*ctx_.db, *ctx_.settings, ctx_.themeCode, *ctx_.prompter, this);
    switch (r.outcome) {
    case ThemeTableChoice::Outcome::Refused: cbTbl->setCheckState(Qt::Unchecked); break;
    case ThemeTableChoice::Outcome::All: cbTbl->setCheckState(Qt::Checked); break;
    case ThemeTableChoice::Outcome::Some:
        cbTbl->setCheckState(Qt::PartiallyChecked);
        chosen_ = r.tables;
        tableList_ = r.tableList;
        break;
    }
}

void DataExportDialog::btnOKClick()
{
    Prompter& prompter = *ctx_.prompter;
    if (cbTbl->checkState() == Qt::Unchecked) {
        prompter.message(caption::Error, text::ChooseTable, MessageIcon::Error);
        return;
    }
    rebuild();
    const Territory* t = DBGrid2->current();
    if (!t)
        return;
    ExportRequest r;
    r.lpu = t->a;
    r.periodName = ComboBox1->currentText();
    r.year = RxSEdit1->value();
    const bool all = cbTbl->checkState() == Qt::Checked; // all tables of the theme
    r.scopes = {{ctx_.themeCode,
                 exportPeriodCodes(r.periodName, class_, quarterNames_).isEmpty() ? QStringList() : periodCodes_,
                 all ? std::nullopt : chosen_}};
    r.tableList = all ? QString() : tableList_;
    r.svod = cbSvod->isVisible() && cbSvod->isChecked();
    r.longNames = longNames_;
    r.file = eFile->text().trimmed();
    r.journalFolder = ctx_.programFolder;
    Label1->show();
    BusyCursor busy;
    NullProgress progress;
    try {
        DataExport(*ctx_.db, prompter, progress, *ctx_.clock).run(r);
    } catch (const ExportRefused& e) {
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
    } catch (const WriteError& e) {
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
    } catch (const db::DbError& e) {
        if (e.kind() == db::ErrorKind::LostConnection)
            throw;
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
    }
    Label1->hide();
}

} // namespace vexa::exchange
