#include "exchange/ReferenceExportDialog.h"

#include "common/BusyCursor.h"
#include "common/Clock.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "common/WindowState.h"
#include "db/DbError.h"
#include "exchange/DataExport.h"
#include "exchange/ExchangeWidgets.h"
#include "exchange/ExchangeWriter.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::exchange {

namespace {
const QString FolderKey = QStringLiteral("deTo.Text");
}

ExportFileWindow::ExportFileWindow(const ExchangeContext& context, const QString& windowName, const QString& caption,
                                   const QString& fileName, QWidget* parent)
    : QDialog(parent)
    , ctx_(context)
    , opened_(context.clock->today())
    , windowName_(windowName)
    , name_(fileName)
{
    setObjectName(windowName);
    setWindowTitle(caption);
    setModal(true);
    deTo = new FolderEdit(ctx_.prompter, QStringLiteral("Выгрузить в папку"), this);
    const QString remembered = ctx_.state ? ctx_.state->value(windowName_, FolderKey).toString() : QString();
    deTo->setFolder(remembered.isEmpty() ? QDir::homePath() : remembered);
    lblFile = new QLabel(this);
    btnOK = new QPushButton(QStringLiteral("Выгрузить"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnJournal = new QPushButton(QStringLiteral("Журнал"), this);
    btnJournal->setToolTip(QStringLiteral("Открывает журнал прошлых выгрузок"));

    auto* folder = new QGroupBox(QStringLiteral(" Выгрузить в папку "), this);
    auto* folderLayout = new QVBoxLayout(folder);
    folderLayout->addWidget(deTo);
    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("Выгружаемый файл:"), this));
    file->addWidget(lblFile, 1);
    buttons_ = new QHBoxLayout;
    buttons_->addWidget(btnJournal);
    buttons_->addStretch();
    buttons_->addWidget(btnOK);
    buttons_->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folder);
    layout->addLayout(file);
    layout->addStretch();
    layout->addLayout(buttons_);
    resize(520, 200);

    connect(deTo, &FolderEdit::folderChanged, this, &ExportFileWindow::updateFile);
    connect(btnOK, &QPushButton::clicked, this, &ExportFileWindow::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnJournal, &QPushButton::clicked, this, [this] {
        openJournal(*ctx_.launcher, *ctx_.prompter, QDir(ctx_.programFolder).filePath(ExportJournalName));
    });
    updateFile();
}

ExportFileWindow::~ExportFileWindow()
{
    if (ctx_.state)
        ctx_.state->setValue(windowName_, FolderKey, deTo->folder());
}

QString ExportFileWindow::fileName() const
{
    QString f = deTo->folder();
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f + name_;
}

void ExportFileWindow::updateFile()
{
    lblFile->setText(fileName());
}

void ExportFileWindow::btnOKClick()
{
    Prompter& prompter = *ctx_.prompter;
    BusyCursor busy;
    try {
        write(fileName());
    } catch (const ExportRefused& e) {
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
    } catch (const WriteError& e) {
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
    } catch (const db::DbError& e) {
        if (e.kind() == db::ErrorKind::LostConnection)
            throw;
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
    }
}

ReferenceExportDialog::ReferenceExportDialog(const ExchangeContext& context, QWidget* parent)
    : ExportFileWindow(context, QStringLiteral("TfExportSpr"), QStringLiteral("Выгрузка справочной информации"),
                       ReferenceFileName, parent)
{
}

void ReferenceExportDialog::write(const QString& file)
{
    NullProgress progress;
    ReferenceExport(*ctx_.db, *ctx_.prompter, progress, *ctx_.clock, opened_).exportReference(file, ctx_.programFolder);
}

} // namespace vexa::exchange
