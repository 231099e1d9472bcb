/*
 * Implements the Prompter interface with Qt's standard message, input and file dialogs, opened
 * over an optional parent widget that can be set at construction or changed later with setParent.
 * The static qtFilter turns the Prompter's bar-separated filter text into Qt's double-semicolon
 * form.
 */
#pragma once
// The Prompter of the windows: QMessageBox, QInputDialog, QFileDialog.

#include "common/Prompter.h"

#include <QPointer>
#include <QWidget>

namespace vexa {

class WidgetPrompter : public Prompter {
public:
    explicit WidgetPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const QString& caption, const QString& text,
                 MessageIcon icon = MessageIcon::Information) override;
    Answer question(const QString& caption, const QString& text, Buttons buttons, Answer defaultButton,
                    MessageIcon icon = MessageIcon::Question) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial = QString(),
                                 bool masked = false) override;
    std::optional<QString> openFile(const FileDialog& dialog) override;
    std::optional<QString> saveFile(const FileDialog& dialog) override;
    std::optional<QString> chooseFolder(const QString& title, const QString& startFolder) override;

    // "Описание (a.b)|a.b|Все|*" -> "Описание (a.b);;Все (*)" for QFileDialog.
    static QString qtFilter(const QString& filter);

private:
    QWidget* parentWidget() const;
    // QPointer clears itself when the widget is destroyed, so a prompter that outlives its window
    // holds null rather than a dangling pointer.
    QPointer<QWidget> parent_;
};

} // namespace vexa
