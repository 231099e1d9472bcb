#pragma once
// The administrator window: the list of users, add, change, delete, and the
// switch of the password system. The rules are the AdminModel's.

#include "admin/Administration.h"
#include "admin/UserEditor.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace vexa::admin {

// The form name: the object name and the window-state key.
inline const QString UsersDialogName = QStringLiteral("TFAdmin");

class UsersDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the user window for the editor; returns the AUTOINC of the saved
    // record, 0 when nothing was saved.
    using UserWindowRunner = std::function<int(UserEditor)>;

    UsersDialog(db::Database& db, Session& session, Prompter& prompter, QWidget* parent = nullptr);

    void setUserWindowRunner(UserWindowRunner runner) { runUserWindow_ = std::move(runner); }

    // "Вы&ход", Esc and the close box alike write the switch to Ust3.
    void reject() override;
    // Whether the switch was left on (valid after closing).
    bool passwordSystemOn() const;

    QListWidget* users() const { return userList_; }
    QPushButton* addButton() const { return addButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QPushButton* changeButton() const { return changeButton_; }
    QPushButton* exitButton() const { return exitButton_; }
    QCheckBox* passwordSystemBox() const { return passwordSystemBox_; }

private:
    void addClick();
    void changeClick();
    void deleteClick();
    void showUsers(int selectId = 0);
    void applyState(const AdminButtons& state);

    db::Database& db_;
    Session& session_;
    Prompter& prompter_;
    AdminModel model_;
    UserWindowRunner runUserWindow_;
    QListWidget* userList_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* changeButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QCheckBox* passwordSystemBox_ = nullptr;
};

} // namespace vexa::admin
