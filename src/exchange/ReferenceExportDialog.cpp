/*
 * Builds the shared export window and runs the reference-book export through it. The window is a
 * modal dialog with a folder field, the resulting path, and buttons to export, cancel or open the
 * export journal. The constructor restores the folder remembered under the window name, and the
 * destructor stores it back. Editing the folder refreshes the shown path. "Выгрузить" calls the
 * subclass's write with that path and turns its refusals and its write or database errors into a
 * message, letting a lost connection pass up.
 */
#include "exchange/ReferenceExportDialog.h"

#include "common/WindowPlacement.h"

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
// The window-state key under which the folder is remembered, separately for each window name.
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
    folderEdit_ = new FolderEdit(ctx_.prompter, QStringLiteral("Выгрузить в папку"), this);
    // With no state store, or nothing stored yet, the folder falls back to the user's home folder.
    const QString remembered = ctx_.state ? ctx_.state->value(windowName_, FolderKey).toString() : QString();
    folderEdit_->setFolder(remembered.isEmpty() ? QDir::homePath() : remembered);
    fileLabel_ = new QLabel(this);
    exportButton_ = new QPushButton(QStringLiteral("Выгрузить"), this);
    exportButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Отмена"), this);
    journalButton_ = new QPushButton(QStringLiteral("Журнал"), this);
    journalButton_->setToolTip(QStringLiteral("Открывает журнал прошлых выгрузок"));

    auto* folder = new QGroupBox(QStringLiteral(" Выгрузить в папку "), this);
    auto* folderLayout = new QVBoxLayout(folder);
    folderLayout->addWidget(folderEdit_);
    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("Выгружаемый файл:"), this));
    file->addWidget(fileLabel_, 1);
    buttons_ = new QHBoxLayout;
    buttons_->addWidget(journalButton_);
    buttons_->addStretch();
    buttons_->addWidget(exportButton_);
    buttons_->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folder);
    layout->addLayout(file);
    layout->addStretch();
    layout->addLayout(buttons_);
    resize(defaultWindowSize(this, QSize(520, 200)));

    connect(folderEdit_, &FolderEdit::folderChanged, this, &ExportFileWindow::updateFile);
    connect(exportButton_, &QPushButton::clicked, this, &ExportFileWindow::exportClick);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(journalButton_, &QPushButton::clicked, this, [this] {
        // The journal is a file in the program folder, not in the export folder, so it is the same
        // whatever destination is chosen.
        openJournal(*ctx_.launcher, *ctx_.prompter, QDir(ctx_.programFolder).filePath(ExportJournalName));
    });
    // Needed because setFolder above runs before folderChanged is connected; without this call the
    // label would stay empty until the first edit.
    updateFile();
}

ExportFileWindow::~ExportFileWindow()
{
    // Guarded like the constructor: without a state store the folder is not kept.
    if (ctx_.state)
        ctx_.state->setValue(windowName_, FolderKey, folderEdit_->folder());
}

QString ExportFileWindow::fileName() const
{
    QString f = folderEdit_->folder();
    // The separator is added only when missing, and an empty folder leaves the bare file name; a
    // folder "/tmp/out" or "/tmp/out/" with name "f.xml" both give "/tmp/out/f.xml".
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f + name_;
}

void ExportFileWindow::updateFile()
{
    fileLabel_->setText(fileName());
}

void ExportFileWindow::exportClick()
{
    Prompter& prompter = *ctx_.prompter;
    // The busy cursor lasts for the whole write and is restored when the scope ends, also when an
    // error escapes.
    BusyCursor busy;
    try {
        write(fileName());
    } catch (const ExportRefused& e) {
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
    } catch (const WriteError& e) {
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
    } catch (const db::DbError& e) {
        // A lost connection is rethrown for a handler above this dialog. Other errors end as a
        // message, and the dialog stays open in every case, as it does after a successful write.
        if (e.kind() == db::ErrorKind::LostConnection)
            throw;
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
    }
}

ReferenceExportDialog::ReferenceExportDialog(const ExchangeContext& context, QWidget* parent)
    : ExportFileWindow(context, ReferenceExportDialogName, QStringLiteral("Выгрузка справочной информации"),
                       ReferenceFileName, parent)
{
}

void ReferenceExportDialog::write(const QString& file)
{
    NullProgress progress;
    // NullProgress means no progress is shown. The window's open day is passed as the date of the
    // export.
    ReferenceExport(*ctx_.db, *ctx_.prompter, progress, *ctx_.clock, opened_).exportReference(file, ctx_.programFolder);
}

} // namespace vexa::exchange
