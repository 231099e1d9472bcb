#pragma once
// The installation dialog: the folder to install into (chosen through a
// folder dialog, not typed) and the server password for vexa.ini.

#include <QDialog>

class QLineEdit;

namespace vexa {
class Prompter;
}

namespace vexa::app {

// The form name: the object name and the window-state key.
inline const QString InstallDialogName = QStringLiteral("TfmInstall");

class InstallDialog : public QDialog {
    Q_OBJECT
public:
    InstallDialog(Prompter& prompter, const QString& folder, const QString& password, QWidget* parent = nullptr);

    QString folder() const;
    QString password() const;
    QLineEdit* folderEdit() const { return folderEdit_; }
    QLineEdit* passwordEdit() const { return passwordEdit_; }

    void chooseFolderClick();
    void accept() override;

private:
    Prompter& prompter_;
    QLineEdit* folderEdit_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
};

} // namespace vexa::app
