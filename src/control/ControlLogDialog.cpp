#include "control/ControlLogDialog.h"

#include "common/BusyCursor.h"
#include "common/Launcher.h"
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
#include <QStringDecoder>
#include <QVBoxLayout>

namespace vexa::control {

QStringList readLogLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder dec("windows-1251");
    QString text = dec.decode(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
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
    setObjectName(QStringLiteral("TfLog"));
    setWindowTitle(path_);
    resize(640, 420);

    auto* outer = new QVBoxLayout(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    memo_->setFont(mono);
    outer->addWidget(memo_);

    auto* buttons = new QHBoxLayout;
    word_ = new QPushButton(QStringLiteral("Экспорт в"), this);
    word_->setObjectName(QStringLiteral("btnWord"));
    word_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    word_->setToolTip(QStringLiteral("Экспорт выбранной таблицы в MS Word"));
    editor_ = new QPushButton(QStringLiteral("Экспорт в"), this);
    editor_->setObjectName(QStringLiteral("btnNotepad"));
    editor_->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    editor_->setToolTip(QStringLiteral("Экспорт выбранной таблицы в блокнот"));
    load_ = new QPushButton(QStringLiteral("Загрузить"), this);
    load_->setObjectName(QStringLiteral("btnLoad"));
    close_ = new QPushButton(mode_ == LogMode::Check ? QStringLiteral("Закрыть") : QStringLiteral("Прервать"), this);
    close_->setObjectName(QStringLiteral("btnClose"));
    load_->setVisible(mode_ != LogMode::Check);
    buttons->addWidget(word_);
    buttons->addWidget(editor_);
    buttons->addStretch(1);
    buttons->addWidget(load_);
    buttons->addWidget(close_);
    outer->addLayout(buttons);

    connect(word_, &QPushButton::clicked, this, [this] { wordClick(); });
    connect(editor_, &QPushButton::clicked, this, [this] { editorClick(); });
    connect(load_, &QPushButton::clicked, this, &QDialog::accept);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    if (QFileInfo::exists(path_))
        memo_->setPlainText(readLogLines(path_).join(QLatin1Char('\n')));
}

QString ControlLogDialog::wordClick()
{
    BusyCursor busy;
    const QStringList lines = memo_->toPlainText().split(QLatin1Char('\n'));
    const QFileInfo info(path_);
    const QString folder = info.absoluteDir().filePath(QStringLiteral("Temp"));
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(info.completeBaseName() + QStringLiteral(".docx"));
    try {
        documents::writeLinesDocx(lines, file);
    } catch (const documents::DocumentError& e) {
        prompter_.message(caption::Error, e.message(), MessageIcon::Error);
        return {};
    }
    const LaunchResult r = launcher_.openDocument(file);
    if (!r.ok())
        prompter_.message(caption::Message, r.message(), MessageIcon::Warning);
    return file;
}

void ControlLogDialog::editorClick()
{
    if (!QFileInfo::exists(path_)) {
        prompter_.message(caption::Message, logNotFoundText(path_), MessageIcon::Warning);
        return;
    }
    const LaunchResult r = launcher_.openInEditor(path_);
    if (!r.ok())
        prompter_.message(caption::Message, r.message(), MessageIcon::Warning);
}

} // namespace vexa::control
