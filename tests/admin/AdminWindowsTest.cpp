/*
 * Drives the admin dialogs as widgets: login, user editing, password change, the user list, table
 * choice, and the main-window commands. Each test builds a dialog over the fixture database with
 * the shared Session, ScriptedPrompter and a WindowState file in a temporary directory. It presses
 * buttons with QTest and then checks the widgets together with what reached the database or the
 * session. A window that a command opens modally is handled through onModal, which queues its
 * action before the trigger so that the action runs inside the dialog's own exec().
 */
#include "AdminFixture.h"
#include "admin/AdminCommands.h"
#include "admin/UsersDialog.h"
#include "admin/UserDialog.h"
#include "admin/LoginDialog.h"
#include "admin/TableRightsDialog.h"
#include "common/ScriptedPrompter.h"
#include "common/WindowState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vexa;
using namespace vexa::admin;

namespace {

// The state that the dialogs read and change; the WindowState file lives in dir_, so anything kept
// there lasts for one test only.
class AdminWindows : public vexa::test::AdminFixture {
protected:
    QTemporaryDir dir_;
    // Must stay below dir_: members are initialised in declaration order, and this one uses dir_'s
    // path.
    WindowState state_{dir_.filePath(QStringLiteral("windows.ini"))};
    ScriptedPrompter prompter_;
    Session session_;
};

// Runs `act` on the modal window that the next exec() shows.
template <class W, class F>
void onModal(F act)
{
    // A zero-delay single shot fires only once an event loop runs, which is the modal exec() that
    // the caller starts right after this call, so onModal has to be called before the action that
    // opens the window.
    QTimer::singleShot(0, [act] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        // ASSERT_NE inside the lambda returns only from the lambda, so act is skipped but the test
        // goes on to its own checks.
        ASSERT_NE(w, nullptr);
        act(w);
    });
}

} // namespace

TEST_F(AdminWindows, LoginWindowClosesAfterTheThirdFailureAndRemembersTheName)
{
    addUser("ivan", "secret");
    setUst3("1");
    {
        LoginDialog w(db(), session_, prompter_, state_);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Ввод пароля"));
        EXPECT_EQ(w.passwordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(w.okButton()->isDefault());
        w.show();
        w.nameEdit()->setText("ivan");
        // Two wrong passwords keep the window open and blank the password field; the third
        // failure, with "secret!", closes it without success, and by then each failure has shown
        // one message, three in all.
        for (int i = 0; i < 2; ++i) {
            w.passwordEdit()->setText("wrong");
            QTest::mouseClick(w.okButton(), Qt::LeftButton);
            EXPECT_TRUE(w.isVisible());
            EXPECT_TRUE(w.passwordEdit()->text().isEmpty());
        }
        w.passwordEdit()->setText("secret!");
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.success());
        EXPECT_EQ(prompter_.messages().size(), 3);
    }
    // A new dialog over the same state_ starts with "ivan" filled in, and its failure count starts
    // over: one right password is accepted.
    LoginDialog again(db(), session_, prompter_, state_);
    EXPECT_EQ(again.nameEdit()->text(), QStringLiteral("ivan"));
    again.show();
    again.passwordEdit()->setText("secret");
    QTest::mouseClick(again.okButton(), Qt::LeftButton);
    EXPECT_TRUE(again.success());
    EXPECT_EQ(session_.userName(), QStringLiteral("ivan"));
}

TEST_F(AdminWindows, UserWindowForAnAdministrator)
{
    // petr is not an administrator, has viewAll false and editAll true, no edit list and the view
    // list "101;".
    const int petr = addUser("petr", "old", false, false, true, "", "101;");
    UserDialog w(db(), UserEditor::existingUser(db(), session_, prompter_, user(petr)));
    // This callback is called in place of the table window: it must be asked for the view list
    // holding the stored "101;", and its answer "045;101;" becomes the form's new view list.
    w.setTableChooser([](TableChoice::Purpose purpose, const QString& list) -> std::optional<QString> {
        EXPECT_EQ(purpose, TableChoice::Purpose::View);
        EXPECT_EQ(list, QStringLiteral("101;"));
        return QStringLiteral("045;101;");
    });
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Администратор"));
    // When an administrator edits another user, the old password field is off. The restrict
    // buttons follow the *All boxes: view is restricted, so its button is on, while edit covers
    // everything, so its button stays off until editAll is unchecked.
    EXPECT_FALSE(w.oldPasswordEdit()->isEnabled());
    EXPECT_TRUE(w.newPasswordEdit()->text().isEmpty());
    EXPECT_EQ(w.confirmationEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w.restrictViewButton()->isEnabled());
    EXPECT_FALSE(w.restrictEditButton()->isEnabled());
    w.editAllBox()->setChecked(false);
    EXPECT_TRUE(w.restrictEditButton()->isEnabled());
    w.editAllBox()->setChecked(true);

    QTest::mouseClick(w.restrictViewButton(), Qt::LeftButton);
    w.newPasswordEdit()->setText("abc");
    w.confirmationEdit()->setText("abd");
    // A new password that differs from its confirmation keeps the dialog open and clears both
    // fields.
    QTest::mouseClick(w.okButton(), Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.newPasswordEdit()->text().isEmpty());
    EXPECT_TRUE(w.confirmationEdit()->text().isEmpty());

    // With both fields now empty, the save goes through: the old hash is kept and the view list
    // chosen above is written.
    QTest::mouseClick(w.okButton(), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(user(petr).viewList, QStringLiteral("045;101;"));
    EXPECT_TRUE(verifyPassword("old", user(petr).passwordHash));
}

TEST_F(AdminWindows, PasswordChangeWindow)
{
    addUser("petr", "old");
    session_.logIn(Rights::ofUser(*UserStore(db()).byName("petr")));
    // The session user is petr, so the dialog opens on his own record with the name, the
    // administrator flag and the table rights locked; only the password fields can be changed.
    UserDialog w(db(), UserEditor::passwordChange(db(), session_, prompter_));
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Смена пароля"));
    EXPECT_EQ(w.nameEdit()->text(), QStringLiteral("petr"));
    EXPECT_FALSE(w.nameEdit()->isEnabled());
    EXPECT_FALSE(w.administratorBox()->isEnabled());
    EXPECT_FALSE(w.restrictViewButton()->isEnabled());
    w.oldPasswordEdit()->setText("old");
    w.newPasswordEdit()->setText("new");
    w.confirmationEdit()->setText("new");
    QTest::mouseClick(w.okButton(), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(verifyPassword("new", UserStore(db()).byName("petr")->passwordHash));
}

TEST_F(AdminWindows, AdministratorWindowSwitchNeedsAnAdministrator)
{
    UsersDialog w(db(), session_, prompter_);
    // This runner is called in place of the user window: it fills in a new administrator "anna"
    // and returns the saved id, or 0 when the save is refused; after the Add click the list shows
    // her row as current.
    w.setUserWindowRunner([&](UserEditor editor) {
        UserForm f = editor.form();
        f.name = "anna";
        f.newPassword = f.confirmation = "pw";
        f.administrator = true;
        return editor.save(f).saved ? editor.savedId() : 0;
    });
    w.show();
    // With no users, change, delete and the password-system switch are all disabled.
    EXPECT_EQ(w.users()->count(), 0);
    EXPECT_FALSE(w.changeButton()->isEnabled());
    EXPECT_FALSE(w.deleteButton()->isEnabled());
    EXPECT_FALSE(w.passwordSystemBox()->isEnabled());

    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    ASSERT_EQ(w.users()->count(), 1);
    EXPECT_EQ(w.users()->currentItem()->text(), QStringLiteral("anna"));
    // Once an administrator exists the switch is enabled; checking it and pressing Exit closes the
    // window and turns the password system on in the database.
    EXPECT_TRUE(w.passwordSystemBox()->isEnabled());
    w.passwordSystemBox()->setChecked(true);
    QTest::mouseClick(w.exitButton(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(passwordSystemOn(db()));
}

TEST_F(AdminWindows, TableChoiceChecksAGroup)
{
    // Two themes with three tables: 045 and 101 under 001, 300 under 002. Rows come in that order,
    // so row 1 is 101, in theme 001.
    addTheme("001", "Годовые");
    addTheme("002", "Месячные");
    addTable("001", "045", "Койки");
    addTable("001", "101", "Кадры");
    addTable("002", "300", "Вызовы");
    TableRightsDialog w(db(), TableChoice::Purpose::View, "300;");
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Выбор таблиц [просмотр]"));
    QTest::mouseClick(w.checkGroupButton(), Qt::LeftButton); // no selection: nothing
    EXPECT_EQ(w.list(), QStringLiteral("300;"));
    w.tables()->setCurrentRow(1);
    // Check-group on row 1 checks both tables of theme 001 and keeps the 300 that was already
    // checked.
    QTest::mouseClick(w.checkGroupButton(), Qt::LeftButton);
    EXPECT_EQ(w.list(), QStringLiteral("045;101;300;"));
    // Unchecking a single row changes list() at once, and uncheck-all leaves it empty.
    w.tables()->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(w.list(), QStringLiteral("101;300;"));
    QTest::mouseClick(w.uncheckAllButton(), Qt::LeftButton);
    EXPECT_EQ(w.list(), QString());
}

TEST_F(AdminWindows, MainWindowCommands)
{
    QWidget main;
    QMenu menu;
    bool terminated = false;
    // The commands get a getter for the database rather than the database itself; setTerminator
    // gives them what to call to end the program, and here that call only sets a flag.
    AdminCommands commands([this]() -> db::Database& { return db(); }, session_, prompter_, state_, &main);
    commands.setTerminator([&] { terminated = true; });
    commands.addTo(&menu);
    // Three actions; index 1 is the change-of-user command.
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("Смена поль&зователя"));

    // Start without the password system: no window, an administrator's commands.
    ASSERT_TRUE(runLogin(db(), session_, prompter_, state_));
    // refresh is called after each change of session or Ust3 below, so the actions show the
    // current state.
    commands.refresh();
    EXPECT_TRUE(commands.administratorAction()->isEnabled());
    EXPECT_FALSE(commands.changeUserAction()->isEnabled());
    EXPECT_FALSE(commands.changePasswordAction()->isEnabled());

    addUser("petr", "pw");
    addUser("anna", "pw", true);
    // Ust3 "1" with users present makes change of user available, while the session is still the
    // ParolOff run.
    setUst3("1");
    commands.refresh();
    EXPECT_TRUE(commands.changeUserAction()->isEnabled());

    // Change of user: Cancel keeps the run's rights.
    onModal<LoginDialog>([](LoginDialog* w) { QTest::mouseClick(w->cancelButton(), Qt::LeftButton); });
    // onModal was queued first, so its click on Cancel runs inside the exec() that trigger starts.
    commands.changeUserAction()->trigger();
    EXPECT_FALSE(terminated);
    EXPECT_EQ(session_.userName(), QStringLiteral("ParolOff"));

    onModal<LoginDialog>([](LoginDialog* w) {
        w->nameEdit()->setText("petr");
        w->passwordEdit()->setText("pw");
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
    });
    // Logging in as petr, who is not an administrator, disables the administrator command, gives
    // it a hint, and enables password change.
    commands.changeUserAction()->trigger();
    EXPECT_EQ(session_.userName(), QStringLiteral("petr"));
    EXPECT_FALSE(commands.administratorAction()->isEnabled());
    EXPECT_EQ(commands.administratorAction()->statusTip(), QStringLiteral("У Вас нет прав администратора"));
    EXPECT_TRUE(commands.changePasswordAction()->isEnabled());

    // Three failures end the program.
    onModal<LoginDialog>([](LoginDialog* w) {
        // Three unknown names within one dialog make the third failure, which calls the
        // terminator.
        for (int i = 0; i < 3; ++i) {
            w->nameEdit()->setText("nobody");
            QTest::mouseClick(w->okButton(), Qt::LeftButton);
        }
    });
    commands.changeUserAction()->trigger();
    EXPECT_TRUE(terminated);
}
