/*
 * Shows a log file in a read-only dialog and exports it. The constructor reads the file through
 * readLogLines (Windows-1251, CRLF folded) into a no-wrap monospace editor. In any mode but Check,
 * a load button accepts the dialog and the close button rejects it, so the caller decides from the
 * dialog's result. wordClick turns the editor's text into a .docx through writeLinesDocx and opens
 * it with the Launcher, while editorClick hands the log file itself to an external editor. Write
 * errors and failed launches reach the user through the Prompter instead of propagating.
 */
#include "control/TfLog.h"

#include "common/BusyCursor.h"
#include "common/Launcher.h"
#include "common/Prompter.h"
#include "documents/DocumentError.h"
#include "documents/XmlPart.h"
#include "documents/ZipPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <pugixml.hpp>

namespace vexa::control {

// Returns the file's lines decoded as Windows-1251, or an empty list when the file cannot be
// opened; an empty file also gives an empty list.
QStringList readLogLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder dec("windows-1251");
    QString text = dec.decode(f.readAll());
    // CRLF is folded first so that splitting on LF leaves no stray carriage returns; a lone CR
    // stays as it is.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Example: "a\r\nb\r\n" becomes "a\nb\n", splits into ["a", "b", ""], and the trailing empty
    // element is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    return lines;
}

// Builds the warning shown when the log is missing, with the path embedded in the text.
QString logNotFoundText(const QString& path)
{
    return QStringLiteral("Файл ") + path + QStringLiteral(" не найден!");
}

// Writes each line as its own paragraph holding one text run into a minimal WordprocessingML
// package at path; wordClick catches the DocumentError raised here.
void writeLinesDocx(const QStringList& lines, const QString& path)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("w:document");
    root.append_attribute("xmlns:w").set_value("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    pugi::xml_node body = root.append_child("w:body");
    for (const QString& line : lines) {
        pugi::xml_node run = body.append_child("w:p").append_child("w:r");
        pugi::xml_node t = run.append_child("w:t");
        // xml:space="preserve" keeps leading and repeated spaces, which column-aligned log text
        // depends on.
        t.append_attribute("xml:space").set_value("preserve");
        t.text().set(line.toUtf8().constData());
    }
    // The section properties go after all paragraphs, as the last child of the body.
    body.append_child("w:sectPr");

    documents::ZipPackage pkg;
    // The content types give defaults for .rels and .xml and override the main document and styles
    // parts, so each part added below has a matching entry here.
    pkg.setPart(QStringLiteral("[Content_Types].xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/word/document.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                "<Override PartName=\"/word/styles.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
                "</Types>");
    // The package relationship points readers at word/document.xml, and the document's own
    // relationship file links styles.xml.
    pkg.setPart(QStringLiteral("_rels/.rels"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                "Target=\"word/document.xml\"/></Relationships>");
    pkg.setPart(QStringLiteral("word/_rels/document.xml.rels"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                "Target=\"styles.xml\"/></Relationships>");
    // Default run properties set Courier New, and paragraphs get zero spacing after, so the lines
    // stack like the fixed-width text of the log.
    pkg.setPart(QStringLiteral("word/styles.xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                "<w:docDefaults><w:rPrDefault><w:rPr>"
                "<w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\" w:cs=\"Courier New\"/>"
                "<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/><w:lang w:val=\"ru-RU\"/></w:rPr></w:rPrDefault>"
                "<w:pPrDefault><w:pPr><w:spacing w:after=\"0\"/></w:pPr></w:pPrDefault></w:docDefaults>"
                "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
                "</w:styles>");
    pkg.setPart(QStringLiteral("word/document.xml"), documents::serializeXml(doc));
    pkg.write(path);
}

// The mode decides the close button's caption, and the load button is hidden only in Check mode.
TfLog::TfLog(QString path, LogMode mode, Launcher& launcher, Prompter& prompter, QWidget* parent)
    : QDialog(parent), path_(std::move(path)), mode_(mode), launcher_(launcher), prompter_(prompter)
{
    setObjectName(QStringLiteral("TfLog"));
    setWindowTitle(path_);
    resize(640, 420);

    auto* outer = new QVBoxLayout(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    // No wrapping, both scroll bars always on and a typewriter font keep the columns of the log
    // aligned.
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
    // Load accepts and close rejects, so the caller reads the user's choice from the dialog's
    // result.
    connect(load_, &QPushButton::clicked, this, &QDialog::accept);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    // A missing file leaves the editor empty; editorClick reports the missing file instead.
    if (QFileInfo::exists(path_))
        memo_->setPlainText(readLogLines(path_).join(QLatin1Char('\n')));
}

// Exports the editor's current text, not the file, to a .docx in a Temp folder beside the log and
// opens it. Example: /logs/run.log gives /logs/Temp/run.docx. Returns the .docx path, or an empty
// string when writing failed. A failed launch only produces a warning, and the path is still
// returned.
QString TfLog::wordClick()
{
    BusyCursor busy;
    const QStringList lines = memo_->toPlainText().split(QLatin1Char('\n'));
    const QFileInfo info(path_);
    const QString folder = info.absoluteDir().filePath(QStringLiteral("Temp"));
    // Creates Temp and any missing parents; an existing folder is accepted.
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(info.completeBaseName() + QStringLiteral(".docx"));
    try {
        writeLinesDocx(lines, file);
    } catch (const documents::DocumentError& e) {
        prompter_.message(caption::Error, e.message(), MessageIcon::Error);
        return {};
    }
    const LaunchResult r = launcher_.openDocument(file);
    if (!r.ok())
        prompter_.message(caption::Message, r.message(), MessageIcon::Warning);
    return file;
}

// Opens the log file itself in the external editor, or warns and returns when the file no longer
// exists.
void TfLog::editorClick()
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
