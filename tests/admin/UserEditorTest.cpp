/*
 * Tests UserEditor, the logic behind the user window, against the fixture database. An editor is
 * made by newUser, by existingUser over a stored record, or by passwordChange for the session's
 * own user. form() gives the starting UserForm, and save either reports one error through the
 * prompter and returns a UserSaveStep with the field to focus and which password fields to clear,
 * or writes to ust3. Saving one's own record also updates the rights in the session.
 */
#include "AdminFixture.h"
#include "admin/UserEditor.h"
#include "common/ScriptedPrompter.h"

using namespace vexa;
using namespace vexa::admin;

using UserEditorTest = vexa::test::AdminFixture;

namespace {

UserForm form(const QString& name, const QString& password, const QString& confirmation)
{
    UserForm f;
    f.name = name;
    f.newPassword = password;
    f.confirmation = confirmation;
    return f;
}

} // namespace

TEST_F(UserEditorTest, AdministratorChecksInOrder)
{
    const int petr = addUser("petr", "other");
    addUser("anna", "third");
    // Each case says whether petr is edited, gives the form and the expected error (empty when it
    // saves), the focus, and whether the new passwords are cleared. The blank-name case also has a
    // mismatched confirmation and still reports only the name.
    struct Case {
        const char* what;
        bool existing; // change petr instead of adding a user
        UserForm form;
        QString message; // empty: saved
        UserField focus = UserField::Name;
        bool clearsNew = false;
    } cases[] = {
        {"blank name", false, form("  ", "", "x"), "Введите имя пользователя!"},
        {"new user, blank password", false, form("ivan", "   ", "   "), "Введите новый пароль!", UserField::NewPassword},
        {"11 characters", false, form("ivan", "Пароль1234X", "Пароль1234X"), "Длина пароля больше 10 символов!",
         UserField::NewPassword},
        {"confirmation differs", false, form("ivan", "abc", "abd"), "Неверное подтверждение нового пароля!",
         UserField::NewPassword, true},
        {"name of 11 characters", false, form("Иван Петров", "abc", "abc"),
         "Длина имени пользователя должна быть не более 10 символов!"},
        {"name taken", false, form("anna", "abc", "abc"), "Пользователь с указанным именем уже существует!"},
        {"rename onto another user", true, form("anna", "", ""), "Пользователь с указанным именем уже существует!"},
        {"existing user, confirmation without password", true, form("petr", "", "abc"),
         "Неверное подтверждение нового пароля!", UserField::NewPassword, true},
        {"10 characters", false, form("ivan", "Пароль1234", "Пароль1234"), ""},
        {"existing user keeps his name", true, form("petr", "", ""), ""},
    };
    // Each case gets a new editor and prompter, but the database carries over: the "10 characters"
    // case saves ivan, whom the last check reads back.
    for (const Case& c : cases) {
        Session session;
        ScriptedPrompter prompter;
        UserEditor editor = c.existing ? UserEditor::existingUser(db(), session, prompter, user(petr))
                                       : UserEditor::newUser(db(), session, prompter);
        const UserSaveStep step = editor.save(c.form);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(step.saved) << c.what;
            EXPECT_TRUE(prompter.shown().empty()) << c.what;
            continue;
        }
        EXPECT_FALSE(step.saved) << c.what;
        // Exactly one message is shown, with the error title before its text.
        EXPECT_EQ(prompter.transcript(), QStringList(QStringLiteral("Ошибка: ") + c.message)) << c.what;
        EXPECT_EQ(step.focus, c.focus) << c.what;
        EXPECT_EQ(step.clearNewPasswords, c.clearsNew) << c.what;
    }
    EXPECT_TRUE(verifyPassword(QStringLiteral("Пароль1234"), UserStore(db()).byName("ivan")->passwordHash));
}

TEST_F(UserEditorTest, StoredPasswordIsNeverShownAndKeptUnlessRetyped)
{
    // petr has viewAll and editAll false, the edit list "045;" and the view list "101;".
    const int petr = addUser("petr", "old", false, false, false, "045;", "101;");
    Session session;
    ScriptedPrompter prompter;
    UserEditor editor = UserEditor::existingUser(db(), session, prompter, user(petr));
    EXPECT_TRUE(editor.form().newPassword.isEmpty());
    EXPECT_TRUE(editor.form().confirmation.isEmpty());
    EXPECT_EQ(editor.form().editList, QStringLiteral("045;"));
    EXPECT_EQ(editor.form().viewList, QStringLiteral("101;"));

    UserForm f = editor.form();
    f.administrator = true;
    // An empty new password and confirmation keep the stored hash, so only the administrator flag
    // changes.
    ASSERT_TRUE(editor.save(f).saved);
    const UserRecord kept = user(petr);
    EXPECT_TRUE(verifyPassword("old", kept.passwordHash));
    EXPECT_TRUE(kept.administrator);

    f.newPassword = f.confirmation = QStringLiteral("new");
    // A new editor over the reread record: typing both fields replaces the hash.
    ASSERT_TRUE(UserEditor::existingUser(db(), session, prompter, kept).save(f).saved);
    EXPECT_FALSE(verifyPassword("old", user(petr).passwordHash));
    EXPECT_TRUE(verifyPassword("new", user(petr).passwordHash));
}

TEST_F(UserEditorTest, ColumnsHoldFlagsAndListsOfEveryTable)
{
    QStringList all;
    // tableKey gives the 1000 keys for 0 to 999, and a view list holding all of them must come
    // back from column g unchanged.
    for (int n = 0; n < 1000; ++n)
        all << tableKey(n);
    Session session;
    ScriptedPrompter prompter;
    UserEditor editor = UserEditor::newUser(db(), session, prompter);
    UserForm f = form("ivan", "pw", "pw");
    f.administrator = true;
    f.viewAll = false;
    f.editAll = false;
    f.viewList = formatTableList(all);
    f.editList = QStringLiteral("045;");
    ASSERT_TRUE(editor.save(f).saved);

    // Columns c to f hold administrator, viewAll and editAll as T/F and then the edit list, so
    // their concatenation reads "TFF045;".
    const QString row = db().scalarText(QStringLiteral("select c || d || e || f from ust3 where a = 'ivan'"));
    EXPECT_EQ(row, QStringLiteral("TFF045;"));
    EXPECT_EQ(db().scalarText(QStringLiteral("select g from ust3 where a = 'ivan'")), formatTableList(all));
}

TEST_F(UserEditorTest, RunRightsFollowOnlyTheOwnRecord)
{
    const int me = addUser("admin", "pw", true);
    const int other = addUser("petr", "pw");
    Session session;
    // The session belongs to admin, and editing petr must not change it.
    session.logIn(Rights::ofUser(user(me)));
    ScriptedPrompter prompter;

    UserForm f = UserEditor::existingUser(db(), session, prompter, user(other)).form();
    f.viewAll = false;
    f.editAll = false;
    ASSERT_TRUE(UserEditor::existingUser(db(), session, prompter, user(other)).save(f).saved);
    // Restricting petr leaves the rights of the run as they were.
    EXPECT_TRUE(session.mayView(45));
    EXPECT_TRUE(session.mayEdit(45));

    f = UserEditor::existingUser(db(), session, prompter, user(me)).form();
    f.administrator = false;
    f.editAll = false;
    f.editList = QStringLiteral("045;");
    // Saving admin's own record reloads the rights into the session: editing narrows to 045 while
    // viewing stays open for all, but isAdministrator keeps the value from the login.
    ASSERT_TRUE(UserEditor::existingUser(db(), session, prompter, user(me)).save(f).saved);
    EXPECT_TRUE(session.mayEdit(45));
    EXPECT_FALSE(session.mayEdit(46));
    EXPECT_TRUE(session.mayView(46));
    EXPECT_TRUE(session.isAdministrator()); // the administrator flag of the run stays
}

TEST_F(UserEditorTest, UserChangesHisOwnPassword)
{
    addUser("ivan", "old");
    Session session;
    session.logIn(Rights::ofUser(*UserStore(db()).byName("ivan")));
    // Each case gives the typed passwords, the expected message (empty when it saves), and which
    // fields the dialog must clear. A wrong old password clears the old field, a wrong
    // confirmation clears the new pair, and an empty or too long new password clears nothing.
    struct Case {
        const char* what;
        QString oldPassword, newPassword, confirmation;
        QString message;
        bool clearsOld = false, clearsNew = false;
    } cases[] = {
        {"wrong old password", "olD", "new", "new", "Неверный старый пароль!", true},
        {"empty new password", "old", "", "", "Введите новый пароль!"},
        {"11 characters", "old", "12345678901", "12345678901", "Длина пароля больше 10 символов!"},
        {"confirmation differs", "old", "new", "neW", "Неверное подтверждение нового пароля!", false, true},
        {"accepted", "old", "1234567890", "1234567890", ""},
    };
    // Failed cases save nothing, so ivan's password stays "old" and every case can type it, until
    // the last case saves "1234567890".
    for (const Case& c : cases) {
        ScriptedPrompter prompter;
        UserEditor editor = UserEditor::passwordChange(db(), session, prompter);
        EXPECT_EQ(editor.caption(), QStringLiteral("Смена пароля"));
        EXPECT_EQ(editor.form().name, QStringLiteral("ivan"));
        UserForm f = editor.form();
        f.oldPassword = c.oldPassword;
        f.newPassword = c.newPassword;
        f.confirmation = c.confirmation;
        const UserSaveStep step = editor.save(f);
        EXPECT_EQ(step.saved, c.message.isEmpty()) << c.what;
        EXPECT_EQ(prompter.messages(), c.message.isEmpty() ? QStringList() : QStringList(c.message)) << c.what;
        EXPECT_EQ(step.clearOldPassword, c.clearsOld) << c.what;
        EXPECT_EQ(step.clearNewPasswords, c.clearsNew) << c.what;
    }
    EXPECT_TRUE(verifyPassword("1234567890", UserStore(db()).byName("ivan")->passwordHash));

    // The record went away meanwhile.
    db().execute(QStringLiteral("delete from ust3"));
    ScriptedPrompter prompter;
    UserForm f;
    f.oldPassword = f.newPassword = f.confirmation = QStringLiteral("1234567890");
    // With the row gone, save reports the name as unknown and saves nothing.
    EXPECT_FALSE(UserEditor::passwordChange(db(), session, prompter).save(f).saved);
    EXPECT_EQ(prompter.messages(), QStringList(QStringLiteral("Незарегистрированное имя пользователя!")));
}
