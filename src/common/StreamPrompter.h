#pragma once
// A Prompter for the vexa-batch jobs that print to their output streams:
// errors and warnings go to the error stream, other messages to the output,
// each on one line. Every question takes the answer the command line gave
// (agreeing is OK or Yes, refusing Cancel or No, as the question offers) and
// is printed with it: " - да" on the output, " - нет" on the error stream.
// Input boxes and file dialogs are cancelled.

#include "common/Prompter.h"

#include <QTextStream>

namespace vexa {

class StreamPrompter final : public Prompter {
public:
    StreamPrompter(QTextStream& out, QTextStream& err, bool agree) : out_(out), err_(err), agree_(agree) {}

    void message(const QString& caption, const QString& text, MessageIcon icon) override;
    Answer question(const QString& caption, const QString& text, Buttons buttons, Answer defaultButton,
                    MessageIcon icon) override;
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> openFile(const FileDialog&) override { return {}; }
    std::optional<QString> saveFile(const FileDialog&) override { return {}; }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return {}; }

private:
    QTextStream& out_;
    QTextStream& err_;
    bool agree_;
};

} // namespace vexa
