#pragma once
// The user window: "Администратор" when an administrator adds or changes a
// user, "Смена пароля" when a user changes his own password. Every rule is
// the UserEditor's; the window shows its fields and applies its answers.

#include "admin/TableChoice.h"
#include "admin/UserEditor.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vexa::admin {

class UserDialog : public QDialog {
    Q_OBJECT
public:
    // Asks for a new table list (std::nullopt: unchanged).
    using TableChooser = std::function<std::optional<QString>(TableChoice::Purpose, const QString& list)>;

    UserDialog(db::Database& db, UserEditor editor, QWidget* parent = nullptr);

    // How "Ограничить..." asks (by default the table choice window).
    void setTableChooser(TableChooser chooser) { chooser_ = std::move(chooser); }

    const UserEditor& editor() const { return editor_; }
    // The fields as they stand.
    UserForm form() const;

    QLineEdit* nameEdit() const { return edit1_; }
    QLineEdit* oldPasswordEdit() const { return edit2_; }
    QLineEdit* newPasswordEdit() const { return edit3_; }
    QLineEdit* confirmationEdit() const { return edit4_; }
    QCheckBox* administratorBox() const { return admin_; }
    QCheckBox* viewAllBox() const { return viewAll_; }
    QCheckBox* editAllBox() const { return editAll_; }
    QPushButton* restrictViewButton() const { return restrictView_; }
    QPushButton* restrictEditButton() const { return restrictEdit_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void okClick();
    void restrict(TableChoice::Purpose purpose);
    void updateRestrictButtons();
    QLineEdit* field(UserField f) const;

    db::Database& db_;
    UserEditor editor_;
    TableChooser chooser_;
    QString editList_;
    QString viewList_;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QLineEdit* edit3_ = nullptr;
    QLineEdit* edit4_ = nullptr;
    QCheckBox* admin_ = nullptr;
    QCheckBox* viewAll_ = nullptr;
    QCheckBox* editAll_ = nullptr;
    QPushButton* restrictView_ = nullptr;
    QPushButton* restrictEdit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace vexa::admin
