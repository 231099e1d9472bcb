/*
 * Builds a modal dialog that asks for an install folder and an administrator password, both
 * prefilled by the caller. The folder field is read-only, so after construction it changes only
 * through the browse button, which asks the Prompter for a folder. OK goes through the overriding
 * accept, which refuses an empty or whitespace-only folder and keeps the dialog open. folder() and
 * password() read the fields back after the dialog closes.
 */
#include "app/InstallDialog.h"

#include "common/Prompter.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexa::app {

InstallDialog::InstallDialog(Prompter& prompter, const QString& folder, const QString& password, QWidget* parent)
    : QDialog(parent)
    , prompter_(prompter)
{
    setObjectName(InstallDialogName);
    setWindowTitle(QStringLiteral("\"Вексарий\""));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Укажите папку для установки программы:"), this));
    auto* row = new QHBoxLayout;
    folderEdit_ = new QLineEdit(folder, this);
    folderEdit_->setReadOnly(true);
    folderEdit_->setMinimumWidth(360);
    auto* browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    row->addWidget(folderEdit_);
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("Введите пароль системного администратора Interbase:"), this));
    passwordEdit_ = new QLineEdit(password, this);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    layout->addWidget(passwordEdit_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(browse, &QToolButton::clicked, this, &InstallDialog::chooseFolderClick);
    // Connected to the overriding accept, so the blank-folder check runs before the dialog can
    // close.
    connect(buttons, &QDialogButtonBox::accepted, this, &InstallDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &InstallDialog::reject);
}

QString InstallDialog::folder() const
{
    return folderEdit_->text();
}

QString InstallDialog::password() const
{
    return passwordEdit_->text();
}

void InstallDialog::chooseFolderClick()
{
    const QString title = QStringLiteral("Выберите папку для установки программы");
    // A cancelled folder choice leaves the previous text in place.
    if (auto chosen = prompter_.chooseFolder(title, folderEdit_->text()))
        folderEdit_->setText(*chosen);
}

void InstallDialog::accept()
{
    // Returning without calling QDialog::accept keeps the dialog open, so OK never closes it with
    // a blank folder.
    if (folderEdit_->text().trimmed().isEmpty()) {
        prompter_.error(QStringLiteral("Укажите папку для установки программы !"));
        return;
    }
    QDialog::accept();
}

} // namespace vexa::app
