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

// The form name: the object name and the window-state key.
inline const QString UserDialogName = QStringLiteral("TFSecNst");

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

    QLineEdit* nameEdit() const { return nameEdit_; }
    QLineEdit* oldPasswordEdit() const { return oldPasswordEdit_; }
    QLineEdit* newPasswordEdit() const { return newPasswordEdit_; }
    QLineEdit* confirmationEdit() const { return confirmationEdit_; }
    QCheckBox* administratorBox() const { return administratorBox_; }
    QCheckBox* viewAllBox() const { return viewAllBox_; }
    QCheckBox* editAllBox() const { return editAllBox_; }
    QPushButton* restrictViewButton() const { return restrictViewButton_; }
    QPushButton* restrictEditButton() const { return restrictEditButton_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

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
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* oldPasswordEdit_ = nullptr;
    QLineEdit* newPasswordEdit_ = nullptr;
    QLineEdit* confirmationEdit_ = nullptr;
    QCheckBox* administratorBox_ = nullptr;
    QCheckBox* viewAllBox_ = nullptr;
    QCheckBox* editAllBox_ = nullptr;
    QPushButton* restrictViewButton_ = nullptr;
    QPushButton* restrictEditButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace vexa::admin
