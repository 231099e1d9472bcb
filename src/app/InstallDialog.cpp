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
    setObjectName(QStringLiteral("TfmInstall"));
    setWindowTitle(QStringLiteral("\"Вексарий\""));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Укажите папку для установки программы:"), this));
    auto* row = new QHBoxLayout;
    folder_ = new QLineEdit(folder, this);
    folder_->setObjectName(QStringLiteral("DirectoryEdit1"));
    folder_->setReadOnly(true);
    folder_->setMinimumWidth(360);
    auto* browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("btnFolder"));
    browse->setText(QStringLiteral("..."));
    row->addWidget(folder_);
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("Введите пароль системного администратора Interbase:"), this));
    password_ = new QLineEdit(password, this);
    password_->setObjectName(QStringLiteral("Edit1"));
    password_->setEchoMode(QLineEdit::Password);
    layout->addWidget(password_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(browse, &QToolButton::clicked, this, &InstallDialog::chooseFolderClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &InstallDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &InstallDialog::reject);
}

QString InstallDialog::folder() const
{
    return folder_->text();
}

QString InstallDialog::password() const
{
    return password_->text();
}

void InstallDialog::chooseFolderClick()
{
    if (auto chosen = prompter_.chooseFolder(QStringLiteral("Выберите папку для установки программы"), folder_->text()))
        folder_->setText(*chosen);
}

void InstallDialog::accept()
{
    if (folder_->text().trimmed().isEmpty()) {
        prompter_.error(QStringLiteral("Укажите папку для установки программы !"));
        return;
    }
    QDialog::accept();
}

} // namespace vexa::app
