/*
 * Test prompts consume replies queued beforehand by chaining calls. Each question, input box or
 * dialog is recorded first and then takes the front reply through take(). take() throws
 * UnexpectedPrompt when the queue is empty, when the reply is for another kind of prompt, or when
 * a question does not offer the queued button. Message boxes are recorded only and consume
 * nothing. transcript() and messages() read the record back, and clear() empties both the queue
 * and the record.
 */
#include "common/ScriptedPrompter.h"

namespace vexa {

namespace {

const char* kindName(PromptKind kind)
{
    switch (kind) {
    case PromptKind::Message: return "message";
    case PromptKind::Question: return "question";
    case PromptKind::Input: return "input box";
    case PromptKind::OpenFile: return "open dialog";
    case PromptKind::SaveFile: return "save dialog";
    case PromptKind::Folder: return "folder dialog";
    }
    // Reached only for a value outside the enumeration.
    return "prompt";
}

bool isFileDialog(PromptKind kind)
{
    return kind == PromptKind::OpenFile || kind == PromptKind::SaveFile;
}

bool allowed(Answer a, Buttons buttons)
{
    switch (buttons) {
    case Buttons::OkCancel: return a == Answer::Ok || a == Answer::Cancel;
    case Buttons::YesNo: return a == Answer::Yes || a == Answer::No;
    // Yes/No/Cancel offers every answer except Ok.
    case Buttons::YesNoCancel: return a != Answer::Ok;
    }
    return false;
}

} // namespace

ScriptedPrompter& ScriptedPrompter::answer(Answer a)
{
    // A question reply carries no text; question() uses only the answer.
    queue_.push_back({Slot::Question, a, std::nullopt});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::enter(const QString& text)
{
    // input() returns only the text, so the Ok answer here is never read.
    queue_.push_back({Slot::Input, Answer::Ok, text});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::cancelInput()
{
    // The empty text makes input() return nullopt, the same result as a cancelled box.
    queue_.push_back({Slot::Input, Answer::Cancel, std::nullopt});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::chooseFile(const QString& path)
{
    // A File slot matches both open and save dialogs, but not a folder dialog.
    queue_.push_back({Slot::File, Answer::Ok, path});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::chooseFolderAnswer(const QString& path)
{
    queue_.push_back({Slot::Folder, Answer::Ok, path});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::cancelDialog()
{
    // The AnyDialog slot lets one cancel serve an open, save or folder dialog.
    queue_.push_back({Slot::AnyDialog, Answer::Cancel, std::nullopt});
    return *this;
}

ScriptedPrompter::Scripted ScriptedPrompter::take(PromptKind kind, const ShownPrompt& prompt)
{
    // Recorded before any check, so a prompt that makes the test fail still shows in shown() and
    // transcript().
    shown_.push_back(prompt);
    // fail() always throws; the message reads e.g. `no answer queued for question "caption":
    // "text"`.
    const auto fail = [&](const char* why) {
        throw UnexpectedPrompt(QStringLiteral("%1 %2 \"%3\": \"%4\"")
                                   .arg(QString::fromLatin1(why), QString::fromLatin1(kindName(kind)),
                                        prompt.caption, prompt.text)
                                   .toStdString());
    };
    if (queue_.empty())
        fail("no answer queued for");
    // Only the front reply is considered: replies are used strictly in queued order, and a
    // mismatch never skips ahead to a later one.
    const Scripted next = queue_.front();
    bool matches = false;
    switch (next.slot) {
    case Slot::Question: matches = kind == PromptKind::Question; break;
    case Slot::Input: matches = kind == PromptKind::Input; break;
    case Slot::File: matches = isFileDialog(kind); break;
    case Slot::Folder: matches = kind == PromptKind::Folder; break;
    case Slot::AnyDialog: matches = isFileDialog(kind) || kind == PromptKind::Folder; break;
    }
    if (!matches)
        fail("the queued answer is not for this");
    // Only questions check buttons: queuing answer(Answer::Yes) and then calling confirm(), which
    // offers OK/Cancel, throws.
    if (kind == PromptKind::Question && !allowed(next.answer, prompt.buttons))
        fail("the queued button is not offered by");
    // Popped only after every check passes, so a failing prompt leaves its reply queued and
    // pending() still counts it.
    queue_.pop_front();
    return next;
}

void ScriptedPrompter::message(const QString& caption, const QString& text, MessageIcon icon)
{
    ShownPrompt p;
    p.kind = PromptKind::Message;
    p.caption = caption;
    p.text = text;
    p.icon = icon;
    // Bypasses take(): a message never consumes a queued reply and never throws.
    shown_.push_back(p);
}

Answer ScriptedPrompter::question(const QString& caption, const QString& text, Buttons buttons,
                                  Answer defaultButton, MessageIcon icon)
{
    ShownPrompt p;
    p.kind = PromptKind::Question;
    p.caption = caption;
    p.text = text;
    p.icon = icon;
    p.buttons = buttons;
    p.defaultButton = defaultButton;
    return take(PromptKind::Question, p).answer;
}

std::optional<QString> ScriptedPrompter::input(const QString& caption, const QString& prompt,
                                               const QString& initial, bool masked)
{
    ShownPrompt p;
    p.kind = PromptKind::Input;
    p.caption = caption;
    p.text = prompt;
    p.initial = initial;
    p.masked = masked;
    return take(PromptKind::Input, p).text;
}

std::optional<QString> ScriptedPrompter::openFile(const FileDialog& dialog)
{
    ShownPrompt p;
    p.kind = PromptKind::OpenFile;
    p.caption = dialog.title;
    // The preset file name goes into `text`, so the transcript line reads "title: fileName".
    p.text = dialog.fileName;
    p.dialog = dialog;
    return take(PromptKind::OpenFile, p).text;
}

std::optional<QString> ScriptedPrompter::saveFile(const FileDialog& dialog)
{
    ShownPrompt p;
    p.kind = PromptKind::SaveFile;
    p.caption = dialog.title;
    p.text = dialog.fileName;
    p.dialog = dialog;
    return take(PromptKind::SaveFile, p).text;
}

std::optional<QString> ScriptedPrompter::chooseFolder(const QString& title, const QString& startFolder)
{
    ShownPrompt p;
    p.kind = PromptKind::Folder;
    p.caption = title;
    // `text` stays empty here, so the transcript line for a folder dialog is "title: " with
    // nothing after the colon.
    p.dialog.title = title;
    p.dialog.folder = startFolder;
    return take(PromptKind::Folder, p).text;
}

QStringList ScriptedPrompter::transcript() const
{
    QStringList out;
    for (const auto& p : shown_)
        out << p.caption + QStringLiteral(": ") + p.text;
    return out;
}

QStringList ScriptedPrompter::messages() const
{
    QStringList out;
    for (const auto& p : shown_)
        if (p.kind == PromptKind::Message)
            out << p.text;
    return out;
}

void ScriptedPrompter::clear()
{
    queue_.clear();
    shown_.clear();
}

} // namespace vexa
