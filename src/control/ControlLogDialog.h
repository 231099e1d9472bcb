#pragma once
// The log window: a text log of the program folder (the control log
// error.txt, the consolidation's list of missing territories) shown read
// only, line by line, with two ways out: a text document made from its
// lines and opened with the user's word processor, and the file itself in
// the text editor.
//
// The control windows open it in the mode Check: "Загрузить" is hidden and
// the close button reads "Закрыть". In the other mode "Загрузить" closes
// the window with OK and the close button reads "Прервать".

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace vexa {
class Launcher;
class Prompter;
} // namespace vexa

namespace vexa::control {

enum class LogMode { Check, Load };

// The lines of a windows-1251 text file ("\r\n" or "\n" line ends); empty
// when the file is missing or unreadable.
QStringList readLogLines(const QString& path);

// "Файл <path> не найден!"
QString logNotFoundText(const QString& path);

// The form name: the object name and the window-state key.
inline const QString ControlLogDialogName = QStringLiteral("TfLog");

class ControlLogDialog : public QDialog {
    Q_OBJECT
public:
    ControlLogDialog(QString path, LogMode mode, Launcher& launcher, Prompter& prompter, QWidget* parent = nullptr);

    // Controls, for tests.
    QPlainTextEdit* logView() const { return logView_; }
    QPushButton* wordButton() const { return wordButton_; }
    QPushButton* editorButton() const { return editorButton_; }
    QPushButton* loadButton() const { return loadButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    const QString& path() const { return path_; }

    // "Экспорт в" MS Word: a new document holding the lines shown, opened
    // with the word processor. Returns the document written (empty: none).
    QString wordClick();
    // "Экспорт в" the text editor: the file itself.
    void editorClick();

private:
    QString path_;
    LogMode mode_;
    Launcher& launcher_;
    Prompter& prompter_;
    QPlainTextEdit* logView_ = nullptr;
    QPushButton* wordButton_ = nullptr;
    QPushButton* editorButton_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

// Writes lines as the paragraphs of a new .docx document (monospaced, so
// that the columns of a log stay aligned). Throws std::runtime_error.
void writeLinesDocx(const QStringList& lines, const QString& path);

} // namespace vexa::control
