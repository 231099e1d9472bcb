#pragma once
// The program's talk with the user: message boxes, questions, input boxes
// and file dialogs. Services receive a Prompter and never create a window
// themselves, so the same service runs in a window, in vexa-batch and in a
// test. Implementations: WidgetPrompter (windows), ScriptedPrompter (tests),
// ConsolePrompter (vexa-batch).

#include <QString>
#include <optional>
#include <vector>

namespace vexa {

enum class MessageIcon { Information, Warning, Error, Question };

enum class Buttons { OkCancel, YesNo, YesNoCancel };

enum class Answer { Ok, Cancel, Yes, No };

// An open or save dialog. The filter is written as pairs separated by '|':
// "Главная таблица базы данных (vexa.gdb)|vexa.gdb|Все файлы|*"; the pattern
// part may hold several patterns separated by ';'.
struct FileDialog {
    QString title;
    QString folder;   // start folder; empty: the current one
    QString fileName; // preset file name
    QString filter;
};

// Standard captions of the program's boxes.
namespace caption {
inline const QString Error = QStringLiteral("Ошибка");
inline const QString Message = QStringLiteral("Сообщение");
inline const QString Request = QStringLiteral("Запрос");
inline const QString Attention = QStringLiteral("Внимание");
inline const QString Deletion = QStringLiteral("Удаление");
} // namespace caption

class Prompter {
public:
    virtual ~Prompter() = default;

    // A box with one OK button.
    virtual void message(const QString& caption, const QString& text,
                         MessageIcon icon = MessageIcon::Information) = 0;

    // A question; returns the button pressed (closing the box counts as Cancel,
    // or as No for a Yes/No question).
    virtual Answer question(const QString& caption, const QString& text, Buttons buttons,
                            Answer defaultButton, MessageIcon icon = MessageIcon::Question) = 0;

    // An input box; std::nullopt when cancelled. A masked box never shows the text.
    virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                         const QString& initial = QString(), bool masked = false) = 0;

    // File dialogs; std::nullopt when cancelled. openFile returns an existing file.
    virtual std::optional<QString> openFile(const FileDialog& dialog) = 0;
    virtual std::optional<QString> saveFile(const FileDialog& dialog) = 0;
    virtual std::optional<QString> chooseFolder(const QString& title, const QString& startFolder) = 0;

    // Shorthands with the program's usual captions.
    void information(const QString& text) { message(caption::Message, text, MessageIcon::Information); }
    void warning(const QString& text) { message(caption::Attention, text, MessageIcon::Warning); }
    void error(const QString& text) { message(caption::Error, text, MessageIcon::Error); }
    bool confirm(const QString& text, Answer defaultButton = Answer::Ok)
    {
        return question(caption::Request, text, Buttons::OkCancel, defaultButton) == Answer::Ok;
    }
};

// "Text|*.x|Other|*.y" -> [{"Text", "*.x"}, {"Other", "*.y"}]; a trailing
// description without a pattern is dropped.
struct FilterPart {
    QString description;
    QString patterns; // "*.x;*.y"
};
std::vector<FilterPart> splitFilter(const QString& filter);

} // namespace vexa
