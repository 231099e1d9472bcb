/*
 * Builds the modal export form from an ExchangeContext and keeps its derived state in step with
 * the user's choices. That state is the period codes, the file prefix, the file name and whether
 * the consolidated box is offered. It follows the period, year, folder and territory through
 * rebuild, which each of those widgets' change signals and the end of the constructor call. The
 * table choice goes through a tristate box: Checked means every table of the theme,
 * PartiallyChecked means a subset picked in ThemeTablesDialog, and Unchecked blocks the export.
 * exportClick rebuilds once more, fills an ExportRequest and runs DataExport, showing refusals,
 * write errors and most database errors as messages. The folder is read from the window state at
 * construction and written back on destruction.
 */
#include "exchange/DataExportDialog.h"

#include "common/WindowPlacement.h"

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

#include <algorithm>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexa::exchange {

namespace {
// Key of the remembered export folder, stored in the window state under DataExportDialogName.
const QString FolderKey = QStringLiteral("deTo.Text");
}

DataExportDialog::DataExportDialog(const ExchangeContext& context, QWidget* parent)
    : QDialog(parent)
    , ctx_(context)
{
    setObjectName(DataExportDialogName);
    setWindowTitle(QStringLiteral("Выгрузка данных"));
    setModal(true);
    db::Database& db = *ctx_.db;
    // Long territory names are used only when settings are present and their newLpuB flag is set;
    // without settings the short names are used.
    longNames_ = ctx_.settings && ctx_.settings->startup().newLpuB;
    // The period class and the current quarter names are loaded once; every later rebuild and
    // exportClick maps period names to codes with these same values.
    class_ = themePeriodClass(db, ctx_.themeCode);
    workspace::PeriodTable periods;
    periods.load(db);
    quarterNames_ = periods.currentQuarterNames();

    periodBox_ = new QComboBox(this);
    periodBox_->addItems(periodNames(db));
    // findText gives -1 when the context's period name is not in the list; the max then falls back
    // to the first item.
    periodBox_->setCurrentIndex(std::max(0, periodBox_->findText(ctx_.periodName)));
    yearBox_ = new QSpinBox(this);
    // QSpinBox clamps a context year outside this range to the nearer bound.
    yearBox_->setRange(2002, 2099);
    yearBox_->setValue(ctx_.year);
    territories_ = new TerritoryPicker(db, longNames_, this);
    territories_->setCurrent(ctx_.territory);

    allTablesBox_ = new AllTablesBox(QStringLiteral("Выгрузить все таблицы"), this);
    allTablesBox_->setTristate(true);
    // Starting Checked matches the button being disabled below, since the button is enabled only
    // in the Unchecked state.
    allTablesBox_->setCheckState(Qt::Checked);
    chooseTablesButton_ = new QPushButton(QStringLiteral("Выбрать..."), this);
    chooseTablesButton_->setEnabled(false);
    auto* tables = new QGroupBox(QStringLiteral(" Таблицы "), this);
    auto* tablesLayout = new QHBoxLayout(tables);
    tablesLayout->addWidget(allTablesBox_);
    tablesLayout->addStretch();
    tablesLayout->addWidget(chooseTablesButton_);

    folderEdit_ = new FolderEdit(ctx_.prompter, QStringLiteral("Выгрузить в папку"), this);
    // With no window state, or an empty remembered value, the home folder is used.
    const QString remembered = ctx_.state ? ctx_.state->value(DataExportDialogName, FolderKey).toString() : QString();
    folderEdit_->setFolder(remembered.isEmpty() ? QDir::homePath() : remembered);
    auto* folderBox = new QGroupBox(QStringLiteral(" Выгрузить в папку "), this);
    auto* folderLayout = new QVBoxLayout(folderBox);
    folderLayout->addWidget(folderEdit_);
    fileEdit_ = new QLineEdit(this);
    consolidatedBox_ = new QCheckBox(QStringLiteral("Выгрузить сводные данные"), this);
    waitLabel_ = new QLabel(QStringLiteral("Ждите..."), this);
    waitLabel_->hide();

    exportButton_ = new QPushButton(QStringLiteral("Выгрузить"), this);
    exportButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Отмена"), this);
    journalButton_ = new QPushButton(QStringLiteral("Журнал"), this);
    journalButton_->setToolTip(QStringLiteral("Открывает журнал прошлых выгрузок"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Выгрузить период:"), this));
    top->addWidget(periodBox_, 1);
    top->addWidget(yearBox_);
    top->addWidget(new QLabel(QStringLiteral("год"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(waitLabel_);
    buttons->addStretch();
    buttons->addWidget(journalButton_);
    buttons->addWidget(exportButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(territories_, 1);
    layout->addWidget(tables);
    layout->addWidget(folderBox);
    layout->addWidget(new QLabel(QStringLiteral("Выгружаемый файл:"), this));
    layout->addWidget(fileEdit_);
    layout->addWidget(consolidatedBox_);
    layout->addLayout(buttons);
    // The width follows the territory grid (measured with a limit of 900) plus 24, but is never
    // below 560; the height defaults to 620.
    resize(defaultWindowSize(this, QSize(std::max(560, itemViewWidth(territories_->grid(), 900) + 24), 620)));

    // These four connections call rebuild, so the file name, the period codes and the consolidated
    // box never lag behind the widgets.
    connect(periodBox_, &QComboBox::currentIndexChanged, this, &DataExportDialog::rebuild);
    connect(yearBox_, &QSpinBox::valueChanged, this, &DataExportDialog::rebuild);
    connect(folderEdit_, &FolderEdit::folderChanged, this, &DataExportDialog::rebuild);
    connect(territories_, &TerritoryPicker::currentChanged, this, &DataExportDialog::rebuild);
    // Choosing tables is possible only while nothing is selected; Checked and PartiallyChecked
    // both disable the button.
    connect(allTablesBox_, &QCheckBox::stateChanged, this, [this] {
        chooseTablesButton_->setEnabled(allTablesBox_->checkState() == Qt::Unchecked);
    });
    connect(chooseTablesButton_, &QPushButton::clicked, this, &DataExportDialog::chooseTables);
    connect(exportButton_, &QPushButton::clicked, this, &DataExportDialog::exportClick);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(journalButton_, &QPushButton::clicked, this, [this] {
        // The journal of past exports is the ExportJournalName file in the program folder.
        openJournal(*ctx_.launcher, *ctx_.prompter, QDir(ctx_.programFolder).filePath(ExportJournalName));
    });
    // Fills the file name and the period codes before any signal has fired.
    rebuild();
}

DataExportDialog::~DataExportDialog()
{
    // The state pointer may be null; then the folder is not remembered.
    if (ctx_.state)
        ctx_.state->setValue(DataExportDialogName, FolderKey, folderEdit_->folder());
}

QCheckBox* DataExportDialog::allTablesBox() const
{
    return allTablesBox_;
}

// The period codes, the prefix, the file name and the consolidated box follow
// the period, the year, the folder and the territory.
void DataExportDialog::rebuild()
{
    // When the chosen period has no codes in the theme's class, periodCodes_ keeps the previous
    // codes. The prefix likewise keeps its old value when periodPrefix gives none, so on the very
    // first call both may stay empty.
    const QString name = periodBox_->currentText();
    const QStringList codes = exportPeriodCodes(name, class_, quarterNames_);
    if (!codes.isEmpty())
        periodCodes_ = codes;
    prefix_ = periodPrefix(name, quarterNames_).value_or(prefix_);
    const Territory* t = territories_->current();
    fileEdit_->setText(
        dataFileName(folderEdit_->folder(), prefix_, yearBox_->value(), t ? t->name(longNames_) : QString()));
    // Whether a consolidated export is offered depends on the theme, the number of period codes
    // and whether the territory is consolidated. A hidden box is also unchecked, so a stale tick
    // never reaches the request.
    const bool offered = consolidatedOffered(ctx_.themeCode, int(periodCodes_.size()), t && t->consolidated());
    consolidatedBox_->setVisible(offered);
    if (!offered)
        consolidatedBox_->setChecked(false);
}

void DataExportDialog::chooseTables()
{
    // The previous subset is dropped before the dialog opens, so a Refused or All outcome leaves
    // no stale table list behind.
    chosen_.reset();
    tableList_.clear();
    const ThemeTableChoice::Result r =
        ThemeTablesDialog::choose(*ctx_.db, *ctx_.settings, ctx_.themeCode, *ctx_.prompter, this);
    switch (r.outcome) {
    case ThemeTableChoice::Outcome::Refused: allTablesBox_->setCheckState(Qt::Unchecked); break;
    case ThemeTableChoice::Outcome::All: allTablesBox_->setCheckState(Qt::Checked); break;
    case ThemeTableChoice::Outcome::Some:
        allTablesBox_->setCheckState(Qt::PartiallyChecked);
        chosen_ = r.tables;
        tableList_ = r.tableList;
        break;
    }
}

void DataExportDialog::exportClick()
{
    Prompter& prompter = *ctx_.prompter;
    // Unchecked means no table is chosen; nothing is exported.
    if (allTablesBox_->checkState() == Qt::Unchecked) {
        prompter.message(caption::Error, text::ChooseTable, MessageIcon::Error);
        return;
    }
    // Rebuilds once more so the request uses a file name and period codes that match the widgets
    // at this moment.
    rebuild();
    const Territory* t = territories_->current();
    // With no current territory the click does nothing, without a message.
    if (!t)
        return;
    ExportRequest r;
    r.lpu = t->a;
    r.periodName = periodBox_->currentText();
    r.year = yearBox_->value();
    const bool all = allTablesBox_->checkState() == Qt::Checked; // all tables of the theme
    // One scope for the theme. Unlike rebuild, a period with no codes gives an empty list here
    // rather than the kept codes. The table subset is passed only in the PartiallyChecked state.
    r.scopes = {{ctx_.themeCode,
                 exportPeriodCodes(r.periodName, class_, quarterNames_).isEmpty() ? QStringList() : periodCodes_,
                 all ? std::nullopt : chosen_}};
    r.tableList = all ? QString() : tableList_;
    // The consolidated flag counts only while the box is offered, that is, visible.
    r.svod = consolidatedBox_->isVisible() && consolidatedBox_->isChecked();
    r.longNames = longNames_;
    r.file = fileEdit_->text().trimmed();
    r.journalFolder = ctx_.programFolder;
    waitLabel_->show();
    // BusyCursor lasts to the end of the method. The export reports to a NullProgress, so only the
    // wait label and the cursor show that it is running.
    BusyCursor busy;
    NullProgress progress;
    try {
        DataExport(*ctx_.db, prompter, progress, *ctx_.clock).run(r);
    } catch (const ExportRefused& e) {
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
    } catch (const WriteError& e) {
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
    } catch (const db::DbError& e) {
        // A lost connection is not shown here; it propagates to the caller, and the wait label is
        // not hidden on that path.
        if (e.kind() == db::ErrorKind::LostConnection)
            throw;
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
    }
    waitLabel_->hide();
}

} // namespace vexa::exchange
