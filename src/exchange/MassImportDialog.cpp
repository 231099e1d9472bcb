#include "exchange/MassImportDialog.h"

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
const QString WindowName = QStringLiteral("TfImportAll");
const QString FolderKey = QStringLiteral("DirectoryEdit1.Text");
} // namespace

MassImportDialog::MassImportDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(WindowName);
    setWindowTitle(QStringLiteral("Массовая загрузка данных"));
    setModal(true);
    setMinimumSize(402, 500);

    DirectoryEdit1 = new FolderEdit(nullptr, QStringLiteral("Укажите папку, из которой будут загружены данные"), this);
    btniAll = new QPushButton(QStringLiteral("importAll"), this);
    btnJournal = new QPushButton(QStringLiteral("Журнал"), this);
    btnJournal->setToolTip(QStringLiteral("Открывает журнал прошлых загрузок"));
    ProgressBar2 = new QProgressBar(this);
    Label1 = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    lblResult = new QLabel(QStringLiteral("Результаты загрузки:"), this);
    counters_ = new QWidget(this);
    lblAdd = new QLabel(QStringLiteral("0"), counters_);
    lblUpdate = new QLabel(QStringLiteral("0"), counters_);
    lblError = new QLabel(QStringLiteral("0"), counters_);
    auto* grid = new QGridLayout(counters_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(lblResult, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Добавлено:"), counters_), 1, 0);
    grid->addWidget(lblAdd, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Обновлено:"), counters_), 2, 0);
    grid->addWidget(lblUpdate, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ошибочных:"), counters_), 3, 0);
    grid->addWidget(lblError, 3, 1);
    grid->setColumnStretch(2, 1);
    Label4 = new QLabel(this);
    QFont bold = Label4->font();
    bold.setBold(true);
    Label4->setFont(bold);
    memResult = new QPlainTextEdit(this);
    memResult->setReadOnly(true);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setToolTip(QStringLiteral("Закрывает окно загрузки"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btniAll);
    buttons->addWidget(btnJournal);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Укажите папку, из которой будут загружены данные"), this));
    layout->addWidget(DirectoryEdit1);
    layout->addWidget(ProgressBar2);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(counters_);
    layout->addWidget(Label4);
    layout->addWidget(memResult, 1);
    layout->addLayout(buttons);
    resize(520, 560);
    showCounters(false);

    connect(btniAll, &QPushButton::clicked, this, &MassImportDialog::btniAllClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnJournal, &QPushButton::clicked, this, [this] {
        if (ctx_)
            openJournal(*ctx_->launcher, *ctx_->prompter, QDir(ctx_->programFolder).filePath(ImportJournalName));
    });
}

MassImportDialog::~MassImportDialog()
{
    delete files_;
    delete records_;
}

void MassImportDialog::prepare(const ExchangeContext& context)
{
    ctx_ = context;
    DirectoryEdit1->setPrompter(ctx_->prompter);
    if (ctx_->state)
        DirectoryEdit1->setFolder(ctx_->state->value(WindowName, FolderKey).toString());
    Label4->clear();
    memResult->clear();
    Label1->clear();
    showCounters(false);
}

int MassImportDialog::execFor(const ExchangeContext& context)
{
    prepare(context);
    const int r = exec();
    if (ctx_->state)
        ctx_->state->setValue(WindowName, FolderKey, DirectoryEdit1->folder());
    return r;
}

void MassImportDialog::showCounters(bool visible)
{
    counters_->setVisible(visible);
}

void MassImportDialog::btniAllClick()
{
    if (!ctx_ || running_)
        return;
    Prompter& prompter = *ctx_->prompter;
    delete files_;
    delete records_;
    files_ = new RunProgress(ProgressBar2);
    records_ = new RunProgress(ProgressBar1);
    MassImport mass(*ctx_->db, *ctx_->rights, *files_, *records_, *ctx_->clock, ctx_->programFolder);
    mass.setObserver(this);
    mass.setBeep([] { QApplication::beep(); });
    Label4->clear();
    running_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        count_ = int(xmlFiles(DirectoryEdit1->folder()).size());
        Label1->setText(QStringLiteral("0/%1").arg(count_));
        last_ = mass.run(DirectoryEdit1->folder());
    } catch (const ImportRefused& e) {
        QApplication::restoreOverrideCursor();
        running_ = false;
        Label1->clear();
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
        DirectoryEdit1->edit()->setFocus();
        return;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        running_ = false;
        btnClose->setEnabled(true);
        throw;
    }
    QApplication::restoreOverrideCursor();
    running_ = false;
    btnClose->setEnabled(true);
    showCounters(false);
    const int n = last_->counted;
    Label1->setText(QStringLiteral("%1/%1").arg(n));
    Label4->setText(last_->status());
    Label4->setStyleSheet(last_->errors() ? QStringLiteral("color: red") : QString());
    if (!last_->unmovable.isEmpty())
        memResult->appendPlainText(QStringLiteral("Не удалось переместить из папки: ") +
                                   last_->unmovable.join(QStringLiteral(", ")));
    ProgressBar2->setValue(0);
}

void MassImportDialog::fileStarted(int k, int n, const QString& baseName)
{
    Label1->setText(QStringLiteral("%1/%2 (%3)").arg(k).arg(n).arg(baseName));
    lblResult->setText(QStringLiteral("Результаты загрузки:"));
    lblAdd->setText(QStringLiteral("0"));
    lblUpdate->setText(QStringLiteral("0"));
    lblError->setText(QStringLiteral("0"));
    memResult->clear();
    showCounters(true);
    btnClose->setEnabled(false);
    QApplication::processEvents();
}

void MassImportDialog::fileFinished(const MassFile&)
{
    btnClose->setEnabled(true);
    QApplication::processEvents();
}

void MassImportDialog::started(int total)
{
    lblResult->setText(QStringLiteral("Результаты загрузки (всего записей: %1):").arg(total));
}

void MassImportDialog::countersChanged(const ImportCounters& c)
{
    lblAdd->setText(QString::number(c.added));
    lblUpdate->setText(QString::number(c.updated));
    lblError->setText(QString::number(c.errors));
    if (records_)
        records_->isStopRequested(); // keeps the window alive; the batch stops between files only
}

void MassImportDialog::reportLine(const QString& line)
{
    memResult->appendPlainText(line);
}

// "Закрыть" is enabled between files only; pressed during a batch it stops
// the batch after the file in hand.
void MassImportDialog::reject()
{
    if (!running_)
        QDialog::reject();
    else if (files_)
        files_->requestStop();
}

} // namespace vexa::exchange
