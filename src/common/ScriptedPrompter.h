#pragma once
// A Prompter for tests: questions, input boxes and dialogs take their answers
// from a queue filled beforehand; message boxes need no answer. Every prompt
// is recorded. A prompt for which no matching answer is queued throws
// UnexpectedPrompt at once, so a test fails instead of waiting for a user.

#include "common/Prompter.h"

#include <QStringList>
#include <deque>
#include <stdexcept>
#include <vector>

namespace vexa {

class UnexpectedPrompt : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

enum class PromptKind { Message, Question, Input, OpenFile, SaveFile, Folder };

struct ShownPrompt {
    PromptKind kind = PromptKind::Message;
    QString caption; // caption or dialog title
    QString text;    // text, prompt, or the dialog's preset file name
    MessageIcon icon = MessageIcon::Information;
    Buttons buttons = Buttons::OkCancel;
    Answer defaultButton = Answer::Ok;
    QString initial; // input boxes
    bool masked = false;
    FileDialog dialog; // file and folder dialogs
};

class ScriptedPrompter : public Prompter {
public:
    // Queue the answer of the next question / input box / dialog.
    ScriptedPrompter& answer(Answer a);
    ScriptedPrompter& enter(const QString& text);
    ScriptedPrompter& cancelInput();
    ScriptedPrompter& chooseFile(const QString& path); // open or save dialog
    ScriptedPrompter& chooseFolderAnswer(const QString& path);
    ScriptedPrompter& cancelDialog(); // open, save or folder dialog

    void message(const QString& caption, const QString& text,
                 MessageIcon icon = MessageIcon::Information) override;
    Answer question(const QString& caption, const QString& text, Buttons buttons, Answer defaultButton,
                    MessageIcon icon = MessageIcon::Question) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial = QString(),
                                 bool masked = false) override;
    std::optional<QString> openFile(const FileDialog& dialog) override;
    std::optional<QString> saveFile(const FileDialog& dialog) override;
    std::optional<QString> chooseFolder(const QString& title, const QString& startFolder) override;

    const std::vector<ShownPrompt>& shown() const { return shown_; }
    // "caption: text" of every prompt, in order.
    QStringList transcript() const;
    // Texts of the message boxes only.
    QStringList messages() const;
    // Answers queued but not used.
    std::size_t pending() const { return queue_.size(); }
    void clear();

private:
    enum class Slot { Question, Input, File, Folder, AnyDialog };
    struct Scripted {
        Slot slot;
        Answer answer = Answer::Cancel;
        std::optional<QString> text;
    };
    Scripted take(PromptKind kind, const ShownPrompt& prompt);

    std::deque<Scripted> queue_;
    std::vector<ShownPrompt> shown_;
};

} // namespace vexa
