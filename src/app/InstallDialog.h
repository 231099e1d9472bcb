#pragma once
// The installation dialog: the folder to install into (chosen through a
// folder dialog, not typed) and the server password for vexa.ini.

#include <QDialog>

class QLineEdit;

namespace vexa {
class Prompter;
}

namespace vexa::app {

class InstallDialog : public QDialog {
    Q_OBJECT
public:
    InstallDialog(Prompter& prompter, const QString& folder, const QString& password, QWidget* parent = nullptr);

    QString folder() const;
    QString password() const;
    QLineEdit* folderEdit() const { return folder_; }
    QLineEdit* passwordEdit() const { return password_; }

    void chooseFolderClick();
    void accept() override;

private:
    Prompter& prompter_;
    QLineEdit* folder_;
    QLineEdit* password_;
};

} // namespace vexa::app
