/*
 * Runs a mass import of one folder from a modal window and shows its progress as it happens.
 * prepare (or execFor) takes the exchange context and restores the remembered folder; importClick
 * builds two RunProgress objects over the gauges and a MassImport with this dialog as its
 * observer, then runs the whole batch synchronously. The observer callbacks refresh the counter,
 * counters and report and pump the event loop, so the window repaints and a Close click can arrive
 * mid-batch. reject turns that click into a stop request, and execFor saves the folder once the
 * window closes.
 */
#include "exchange/MassImportDialog.h"

#include "common/WindowPlacement.h"

#include "common/Prompter.h"
#include "common/WindowState.h"
#include "db/DbError.h"
#include "exchange/ExchangeWidgets.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::exchange {

namespace {
// Window-state key, stored under MassImportDialogName, that holds the folder between sessions.
const QString FolderKey = QStringLiteral("DirectoryEdit1.Text");
} // namespace

MassImportDialog::MassImportDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(MassImportDialogName);
    setWindowTitle(QStringLiteral("Массовая загрузка данных"));
    setModal(true);

    folderEdit_ = new FolderEdit(nullptr, QStringLiteral("Укажите папку, из которой будут загружены данные"), this);
    importButton_ = new QPushButton(QStringLiteral("importAll"), this);
    journalButton_ = new QPushButton(QStringLiteral("Журнал"), this);
    journalButton_->setToolTip(QStringLiteral("Открывает журнал прошлых загрузок"));
    filesGauge_ = new QProgressBar(this);
    fileCounter_ = new QLabel(this);
    recordsGauge_ = new QProgressBar(this);
    resultLabel_ = new QLabel(QStringLiteral("Результаты загрузки:"), this);
    counters_ = new QWidget(this);
    addedLabel_ = new QLabel(QStringLiteral("0"), counters_);
    updatedLabel_ = new QLabel(QStringLiteral("0"), counters_);
    errorLabel_ = new QLabel(QStringLiteral("0"), counters_);
    auto* grid = new QGridLayout(counters_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(resultLabel_, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Добавлено:"), counters_), 1, 0);
    grid->addWidget(addedLabel_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Обновлено:"), counters_), 2, 0);
    grid->addWidget(updatedLabel_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ошибочных:"), counters_), 3, 0);
    grid->addWidget(errorLabel_, 3, 1);
    grid->setColumnStretch(2, 1);
    status_ = new QLabel(this);
    QFont bold = status_->font();
    bold.setBold(true);
    status_->setFont(bold);
    report_ = new QPlainTextEdit(this);
    report_->setReadOnly(true);
    closeButton_ = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton_->setToolTip(QStringLiteral("Закрывает окно загрузки"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(importButton_);
    buttons->addWidget(journalButton_);
    buttons->addStretch();
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Укажите папку, из которой будут загружены данные"), this));
    layout->addWidget(folderEdit_);
    layout->addWidget(filesGauge_);
    layout->addWidget(fileCounter_);
    layout->addWidget(recordsGauge_);
    layout->addWidget(counters_);
    layout->addWidget(status_);
    layout->addWidget(report_, 1);
    layout->addLayout(buttons);
    // The minimum grows to the layout's size hint when that is larger than 402×560's smaller
    // sibling 402×500.
    setMinimumSize(QSize(402, 500).expandedTo(minimumSizeHint()));
    resize(defaultWindowSize(this, QSize(520, 560)));
    // The counters grid stays hidden until the first fileStarted callback shows it.
    showCounters(false);

    connect(importButton_, &QPushButton::clicked, this, &MassImportDialog::importClick);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    // Before prepare has set a context the button does nothing; the journal file lies in the
    // program folder of the context.
    connect(journalButton_, &QPushButton::clicked, this, [this] {
        if (ctx_)
            openJournal(*ctx_->launcher, *ctx_->prompter, QDir(ctx_->programFolder).filePath(ImportJournalName));
    });
}

// Frees the two progress objects of the last run; both are null if no import ran, and deleting
// null does nothing.
MassImportDialog::~MassImportDialog()
{
    delete filesProgress_;
    delete recordsProgress_;
}

// Clears the outputs of an earlier session; the folder is restored only when the context carries a
// window-state store.
void MassImportDialog::prepare(const ExchangeContext& context)
{
    ctx_ = context;
    folderEdit_->setPrompter(ctx_->prompter);
    if (ctx_->state)
        folderEdit_->setFolder(ctx_->state->value(MassImportDialogName, FolderKey).toString());
    status_->clear();
    report_->clear();
    fileCounter_->clear();
    showCounters(false);
}

int MassImportDialog::execFor(const ExchangeContext& context)
{
    prepare(context);
    const int r = exec();
    // The folder is saved whatever the window returned, so a folder typed but never imported is
    // remembered too.
    if (ctx_->state)
        ctx_->state->setValue(MassImportDialogName, FolderKey, folderEdit_->folder());
    return r;
}

void MassImportDialog::showCounters(bool visible)
{
    counters_->setVisible(visible);
}

void MassImportDialog::importClick()
{
    // The callbacks call processEvents, so a second click can be delivered while a batch runs;
    // this guard keeps runs from nesting.
    if (!ctx_ || running_)
        return;
    Prompter& prompter = *ctx_->prompter;
    // Each run gets fresh progress objects, so a stop requested in the previous run does not carry
    // over.
    delete filesProgress_;
    delete recordsProgress_;
    filesProgress_ = new RunProgress(filesGauge_);
    recordsProgress_ = new RunProgress(recordsGauge_);
    MassImport mass(*ctx_->db, *ctx_->rights, *filesProgress_, *recordsProgress_, *ctx_->clock, ctx_->programFolder);
    mass.setObserver(this);
    mass.setBeep([] { QApplication::beep(); });
    status_->clear();
    running_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The files are counted here only to show "0/n" before the first file; run counts again
        // and fills counted with its own figure.
        count_ = int(xmlFiles(folderEdit_->folder()).size());
        fileCounter_->setText(QStringLiteral("0/%1").arg(count_));
        last_ = mass.run(folderEdit_->folder());
    } catch (const ImportRefused& e) {
        QApplication::restoreOverrideCursor();
        running_ = false;
        fileCounter_->clear();
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
        folderEdit_->edit()->setFocus();
        return;
    } catch (...) {
        // Any other failure still restores the cursor and the running flag before it propagates to
        // the caller.
        QApplication::restoreOverrideCursor();
        running_ = false;
        closeButton_->setEnabled(true);
        throw;
    }
    QApplication::restoreOverrideCursor();
    running_ = false;
    closeButton_->setEnabled(true);
    showCounters(false);
    // The counter shows counted as both numbers, e.g. "12/12", even when the batch was stopped
    // early.
    const int n = last_->counted;
    fileCounter_->setText(QStringLiteral("%1/%1").arg(n));
    status_->setText(last_->status());
    // Red text only when the result reports errors; otherwise the default colour is restored.
    status_->setStyleSheet(last_->errors() ? QStringLiteral("color: red") : QString());
    // Files that could not be moved are listed once, after the report of the last file.
    if (!last_->unmovable.isEmpty())
        report_->appendPlainText(QStringLiteral("Не удалось переместить из папки: ") +
                                   last_->unmovable.join(QStringLiteral(", ")));
    filesGauge_->setValue(0);
}

void MassImportDialog::fileStarted(int k, int n, const QString& baseName)
{
    // For file 3 of 12 named "a.xml" this shows "3/12 (a)".
    fileCounter_->setText(QStringLiteral("%1/%2 (%3)").arg(k).arg(n).arg(baseName));
    resultLabel_->setText(QStringLiteral("Результаты загрузки:"));
    addedLabel_->setText(QStringLiteral("0"));
    updatedLabel_->setText(QStringLiteral("0"));
    errorLabel_->setText(QStringLiteral("0"));
    report_->clear();
    showCounters(true);
    // Close is disabled while a file loads and enabled again in fileFinished, so a stop request
    // lands between files.
    closeButton_->setEnabled(false);
    QApplication::processEvents();
}

void MassImportDialog::fileFinished(const MassFile&)
{
    // Repaints and takes pending clicks while Close is enabled, which is when reject can request
    // the stop.
    closeButton_->setEnabled(true);
    QApplication::processEvents();
}

void MassImportDialog::started(int total)
{
    // Called when a file's record count is known, replacing the heading reset in fileStarted.
    resultLabel_->setText(QStringLiteral("Результаты загрузки (всего записей: %1):").arg(total));
}

void MassImportDialog::countersChanged(const ImportCounters& c)
{
    addedLabel_->setText(QString::number(c.added));
    updatedLabel_->setText(QString::number(c.updated));
    errorLabel_->setText(QString::number(c.errors));
    if (recordsProgress_)
        recordsProgress_->isStopRequested(); // keeps the window alive; the batch stops between files only
}

void MassImportDialog::reportLine(const QString& line)
{
    report_->appendPlainText(line);
}

// "Закрыть" is enabled between files only; pressed during a batch it stops
// the batch after the file in hand.
void MassImportDialog::reject()
{
    // Escape also arrives here, so during a batch neither Close nor Escape closes the window; they
    // only ask the batch to stop.
    if (!running_)
        QDialog::reject();
    else if (filesProgress_)
        filesProgress_->requestStop();
}

} // namespace vexa::exchange
