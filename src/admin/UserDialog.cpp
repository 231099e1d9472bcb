#include "admin/UserDialog.h"

#include "admin/TableRightsDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace vexa::admin {

namespace {

QLineEdit* makeEdit(QWidget* parent, const QString& name, bool masked)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

UserDialog::UserDialog(db::Database& db, UserEditor editor, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , editor_(std::move(editor))
{
    setObjectName(QStringLiteral("TFSecNst"));
    setWindowTitle(editor_.caption());
    setModal(true);
    const bool administrator = editor_.mode() == UserEditor::Mode::Administrator;
    const UserForm& f = editor_.form();

    edit1_ = makeEdit(this, QStringLiteral("Edit1"), false);
    edit2_ = makeEdit(this, QStringLiteral("Edit2"), true);
    edit3_ = makeEdit(this, QStringLiteral("Edit3"), true);
    edit4_ = makeEdit(this, QStringLiteral("Edit4"), true);
    edit1_->setText(f.name);
    edit1_->setEnabled(administrator);
    edit2_->setEnabled(!administrator);

    admin_ = new QCheckBox(QStringLiteral("Права администратора"), this);
    viewAll_ = new QCheckBox(QStringLiteral("Доступ ко всем таблицам (просмотр)"), this);
    editAll_ = new QCheckBox(QStringLiteral("Доступ ко всем таблицам (редактирование)"), this);
    admin_->setChecked(f.administrator);
    viewAll_->setChecked(f.viewAll);
    editAll_->setChecked(f.editAll);
    admin_->setEnabled(administrator);
    viewAll_->setEnabled(administrator);
    editAll_->setEnabled(administrator);
    viewList_ = f.viewList;
    editList_ = f.editList;

    restrictView_ = new QPushButton(QStringLiteral("Ограничить..."), this);
    restrictEdit_ = new QPushButton(QStringLiteral("Ограничить..."), this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Имя пользователя:"), this), 0, 0);
    grid->addWidget(edit1_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Введите старый пароль:"), this), 1, 0);
    grid->addWidget(edit2_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Введите новый пароль:"), this), 2, 0);
    grid->addWidget(edit3_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Подтвердите новый пароль:"), this), 3, 0);
    grid->addWidget(edit4_, 3, 1);
    grid->addWidget(admin_, 4, 0, 1, 2);
    grid->addWidget(viewAll_, 5, 0);
    grid->addWidget(restrictView_, 5, 1, Qt::AlignRight);
    grid->addWidget(editAll_, 6, 0);
    grid->addWidget(restrictEdit_, 6, 1, Qt::AlignRight);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(PasswordLengthHint, status));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(status);

    chooser_ = [this](TableChoice::Purpose purpose, const QString& list) -> std::optional<QString> {
        TableRightsDialog w(db_, purpose, list, this);
        w.exec();
        return w.list();
    };

    connect(viewAll_, &QCheckBox::toggled, this, &UserDialog::updateRestrictButtons);
    connect(editAll_, &QCheckBox::toggled, this, &UserDialog::updateRestrictButtons);
    connect(restrictView_, &QPushButton::clicked, this, [this] { restrict(TableChoice::Purpose::View); });
    connect(restrictEdit_, &QPushButton::clicked, this, [this] { restrict(TableChoice::Purpose::Edit); });
    connect(ok_, &QPushButton::clicked, this, &UserDialog::okClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    updateRestrictButtons();

    (administrator ? edit1_ : edit2_)->setFocus();
}

void UserDialog::updateRestrictButtons()
{
    const bool administrator = editor_.mode() == UserEditor::Mode::Administrator;
    restrictView_->setEnabled(administrator && !viewAll_->isChecked());
    restrictEdit_->setEnabled(administrator && !editAll_->isChecked());
}

void UserDialog::restrict(TableChoice::Purpose purpose)
{
    QString& list = purpose == TableChoice::Purpose::View ? viewList_ : editList_;
    if (auto chosen = chooser_(purpose, list))
        list = *chosen;
}

UserForm UserDialog::form() const
{
    UserForm f;
    f.name = edit1_->text();
    f.oldPassword = edit2_->text();
    f.newPassword = edit3_->text();
    f.confirmation = edit4_->text();
    f.administrator = admin_->isChecked();
    f.viewAll = viewAll_->isChecked();
    f.editAll = editAll_->isChecked();
    f.editList = editList_;
    f.viewList = viewList_;
    return f;
}

QLineEdit* UserDialog::field(UserField f) const
{
    switch (f) {
    case UserField::Name:
        return edit1_;
    case UserField::OldPassword:
        return edit2_;
    case UserField::NewPassword:
        return edit3_;
    case UserField::Confirmation:
        return edit4_;
    }
    return edit1_;
}

void UserDialog::okClick()
{
    const UserSaveStep step = editor_.save(form());
    if (step.saved) {
        accept();
        return;
    }
    if (step.clearOldPassword)
        edit2_->clear();
    if (step.clearNewPasswords) {
        edit3_->clear();
        edit4_->clear();
    }
    if (step.focus) {
        QLineEdit* e = field(*step.focus);
        e->setFocus();
        e->selectAll();
    }
}

} // namespace vexa::admin
