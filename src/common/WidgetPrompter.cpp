/*
 * Shows each Prompter box or dialog as a modal Qt widget built on the stack and run with exec().
 * Its parent comes from parentWidget(), which prefers a visible modal window, then the stored
 * parent, then the active window. Texts have CR and CR LF turned into '\n', and filters go from
 * the '|' form to Qt's ';;' form. A closed or cancelled box maps to Cancel, No or nullopt as the
 * Prompter interface describes.
 */
#include "common/WidgetPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace vexa {

namespace {

QMessageBox::Icon toQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    }
    // Reached only for a value outside the enumeration.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toQt(Answer a)
{
    switch (a) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

// Boxes of the program write line breaks as "\r" or "\r\n".
QString boxText(QString text)
{
    // CR LF first, so it becomes one line break and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString startPath(const FileDialog& d)
{
    // Example: folder "/data" with file name "vexa.gdb" gives "/data/vexa.gdb"; with either part
    // empty, the other is used alone.
    if (d.fileName.isEmpty())
        return d.folder;
    if (d.folder.isEmpty())
        return d.fileName;
    return QDir(d.folder).filePath(d.fileName);
}

} // namespace

QWidget* WidgetPrompter::parentWidget() const
{
    // A modal window in front (the import window during its run) is the one
    // that asks: the box stands over it, not over the window behind.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (parent_)
        return parent_;
    // The last fallback; with no active window the returned parent is null and the box stands on
    // its own.
    return QApplication::activeWindow();
}

// Example: "Text|*.x;*.y|All|*" becomes "Text (*.x *.y);;All (*)".
QString WidgetPrompter::qtFilter(const QString& filter)
{
    QStringList out;
    for (const auto& part : splitFilter(filter)) {
        QString patterns = part.patterns;
        // Inside the parentheses Qt separates patterns with spaces, not ';'.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString shown = QStringLiteral("(") + patterns + QStringLiteral(")");
        // QFileDialog takes the patterns from the last parentheses of the entry.
        if (part.description.endsWith(shown))
            out << part.description;
        else
            out << part.description + QLatin1Char(' ') + shown;
    }
    return out.join(QStringLiteral(";;"));
}

void WidgetPrompter::message(const QString& caption, const QString& text, MessageIcon icon)
{
    QMessageBox box(toQt(icon), caption, boxText(text), QMessageBox::Ok, parentWidget());
    box.exec();
}

Answer WidgetPrompter::question(const QString& caption, const QString& text, Buttons buttons,
                                Answer defaultButton, MessageIcon icon)
{
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    QMessageBox box(toQt(icon), caption, boxText(text), set, parentWidget());
    box.setDefaultButton(toQt(defaultButton));
    // Escape or closing the box counts as No for a Yes/No question and as Cancel otherwise.
    box.setEscapeButton(buttons == Buttons::YesNo ? QMessageBox::No : QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Covers Cancel and any other result of exec(), with the same mapping as the escape button.
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

std::optional<QString> WidgetPrompter::input(const QString& caption, const QString& prompt,
                                             const QString& initial, bool masked)
{
    QInputDialog dialog(parentWidget());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(boxText(prompt));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(initial);
    // Rejecting or closing gives nullopt, while an accepted empty field returns an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> WidgetPrompter::openFile(const FileDialog& d)
{
    QFileDialog dialog(parentWidget(), d.title, d.folder, qtFilter(d.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile lets the dialog accept only a file that already exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Presets the name field, joined with the start folder when one is given.
    if (!d.fileName.isEmpty())
        dialog.selectFile(startPath(d));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> WidgetPrompter::saveFile(const FileDialog& d)
{
    QFileDialog dialog(parentWidget(), d.title, d.folder, qtFilter(d.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user name a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!d.fileName.isEmpty())
        dialog.selectFile(startPath(d));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> WidgetPrompter::chooseFolder(const QString& title, const QString& startFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(parentWidget(), title, startFolder);
    // getExistingDirectory returns an empty string on cancel, mapped here to nullopt.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

} // namespace vexa
