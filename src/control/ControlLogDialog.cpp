/*
 * Shows a windows-1251 text log in a read-only dialog and offers two exports. The constructor
 * builds the view and the buttons and loads the file if it exists. "Загрузить" accepts the dialog
 * and the close button rejects it, so the caller can tell them apart by exec's result. wordClick
 * writes the text shown to a .docx in a Temp folder beside the log and opens it, while editorClick
 * opens the log file itself. Failures are reported through the prompter, not thrown.
 */
#include "control/ControlLogDialog.h"

#include "common/WindowPlacement.h"

#include "common/BusyCursor.h"
#include "common/Launcher.h"
#include "common/LogFile.h"
#include "common/Prompter.h"
#include "documents/DocumentError.h"
#include "documents/PlainText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vexa::control {

QStringList readLogLines(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty list, with no message.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = journalText(f.readAll()).split(QLatin1Char('\n'));
    // A trailing line end would leave an empty last item, so "a\nb\n" gives the two lines "a" and
    // "b".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    return lines;
}

QString logNotFoundText(const QString& path)
{
    return QStringLiteral("Файл ") + path + QStringLiteral(" не найден!");
}

ControlLogDialog::ControlLogDialog(QString path, LogMode mode, Launcher& launcher, Prompter& prompter, QWidget* parent)
    : QDialog(parent), path_(std::move(path)), mode_(mode), launcher_(launcher), prompter_(prompter)
{
    setObjectName(ControlLogDialogName);
    setWindowTitle(path_);
    // 640×420 is the size passed to defaultWindowSize.
    resize(defaultWindowSize(this, QSize(640, 420)));

    auto* outer = new QVBoxLayout(this);
    logView_ = new QPlainTextEdit(this);
    logView_->setReadOnly(true);
    // No wrapping and a typewriter font keep the log's columns aligned.
    logView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    logView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    logView_->setFont(mono);
    outer->addWidget(logView_);

    auto* buttons = new QHBoxLayout;
    wordButton_ = new QPushButton(QStringLiteral("Экспорт в"), this);
    wordButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    wordButton_->setToolTip(QStringLiteral("Экспорт выбранной таблицы в MS Word"));
    editorButton_ = new QPushButton(QStringLiteral("Экспорт в"), this);
    editorButton_->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    editorButton_->setToolTip(QStringLiteral("Экспорт выбранной таблицы в блокнот"));
    loadButton_ = new QPushButton(QStringLiteral("Загрузить"), this);
    // The label depends on the mode, but the button always rejects the dialog.
    closeButton_ =
        new QPushButton(mode_ == LogMode::Check ? QStringLiteral("Закрыть") : QStringLiteral("Прервать"), this);
    loadButton_->setVisible(mode_ != LogMode::Check);
    buttons->addWidget(wordButton_);
    buttons->addWidget(editorButton_);
    buttons->addStretch(1);
    buttons->addWidget(loadButton_);
    buttons->addWidget(closeButton_);
    outer->addLayout(buttons);

    connect(wordButton_, &QPushButton::clicked, this, [this] { wordClick(); });
    connect(editorButton_, &QPushButton::clicked, this, [this] { editorClick(); });
    // Accept on "Загрузить" versus reject on the close button is the only way the caller learns
    // the user's choice.
    connect(loadButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    // A missing file leaves the view empty without a warning; only editorClick reports that the
    // file is not there.
    if (QFileInfo::exists(path_))
        logView_->setPlainText(readLogLines(path_).join(QLatin1Char('\n')));
}

QString ControlLogDialog::wordClick()
{
    BusyCursor busy;
    // The export takes the text currently shown, not a fresh read of the file.
    const QStringList lines = logView_->toPlainText().split(QLatin1Char('\n'));
    const QFileInfo info(path_);
    // The Temp folder sits next to the log and is created if missing; mkpath's result is not
    // checked.
    const QString folder = info.absoluteDir().filePath(QStringLiteral("Temp"));
    QDir().mkpath(folder);
    // For a log at C:/prog/error.txt the document is C:/prog/Temp/error.docx, so every export
    // reuses that name.
    const QString file = QDir(folder).filePath(info.completeBaseName() + QStringLiteral(".docx"));
    try {
        documents::writeLinesDocx(lines, file);
    } catch (const documents::DocumentError& e) {
        prompter_.message(caption::Error, e.message(), MessageIcon::Error);
        return {};
    }
    const LaunchResult r = launcher_.openDocument(file);
    // If opening the document fails, the file was still written and its path is still returned.
    if (!r.ok())
        prompter_.message(caption::Message, r.message(), MessageIcon::Warning);
    return file;
}

void ControlLogDialog::editorClick()
{
    // The file's existence is checked here, before the launcher is asked to open it.
    if (!QFileInfo::exists(path_)) {
        prompter_.message(caption::Message, logNotFoundText(path_), MessageIcon::Warning);
        return;
    }
    const LaunchResult r = launcher_.openInEditor(path_);
    if (!r.ok())
        prompter_.message(caption::Message, r.message(), MessageIcon::Warning);
}

} // namespace vexa::control
