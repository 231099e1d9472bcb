#pragma once
// A Prompter for vexa-batch: messages go to stderr; a question takes the
// configured answer (or its own default button); input boxes and dialogs are
// cancelled. Only when told to, it reads answers from stdin (a masked input
// is read with the terminal's echo off).

#include "common/Prompter.h"

#include <cstdio>

namespace vexa {

class ConsolePrompter : public Prompter {
public:
    struct Options {
        // Answer to every question; a button the question does not offer, or
        // none, means the question's default button.
        std::optional<Answer> questionAnswer;
        // Read answers of questions, input boxes and dialogs from stdin.
        bool readStdin = false;
    };

    ConsolePrompter() : ConsolePrompter(Options{}) {}
    explicit ConsolePrompter(Options options, std::FILE* out = stderr, std::FILE* in = stdin);

    void message(const QString& caption, const QString& text,
                 MessageIcon icon = MessageIcon::Information) override;
    Answer question(const QString& caption, const QString& text, Buttons buttons, Answer defaultButton,
                    MessageIcon icon = MessageIcon::Question) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial = QString(),
                                 bool masked = false) override;
    std::optional<QString> openFile(const FileDialog& dialog) override;
    std::optional<QString> saveFile(const FileDialog& dialog) override;
    std::optional<QString> chooseFolder(const QString& title, const QString& startFolder) override;

private:
    void print(const QString& text);
    std::optional<QString> readLine(bool masked);
    std::optional<QString> askPath(const QString& title);

    Options options_;
    std::FILE* out_;
    std::FILE* in_;
};

} // namespace vexa
