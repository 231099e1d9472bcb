/*
 * Tests Login and the start without a window against the fixture database.
 * Login::acceptWithoutWindow decides from Ust3 whether to log the session in as ParolOff.
 * Otherwise submit checks the name and password and returns a LoginStep that tells the window
 * which field to focus and whether to clear the password, and it refuses at the third failure.
 * cancel reports whether the program may go on, which depends on whether a user was already logged
 * in.
 */
#include "AdminFixture.h"
#include "admin/Login.h"
#include "common/ScriptedPrompter.h"

using namespace vexa;
using namespace vexa::admin;

using LoginTest = vexa::test::AdminFixture;

TEST_F(LoginTest, WithoutThePasswordSystemNoWindowAndEveryRight)
{
    addUser("sa", "x", true);
    // The null string leaves Ust3 unset; only "1" demands the window, while unset, "2" and "0" log
    // in at once.
    for (const QString& ust3 : {QString(), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1")}) {
        if (!ust3.isNull())
            setUst3(ust3);
        Session session;
        const bool accepted = Login::acceptWithoutWindow(db(), session);
        EXPECT_EQ(accepted, ust3 != QStringLiteral("1")) << ust3.toStdString();
        EXPECT_EQ(session.loggedIn(), accepted);
        if (accepted) {
            EXPECT_EQ(session.userName(), QStringLiteral("ParolOff"));
            EXPECT_TRUE(session.isAdministrator());
            // ParolOff is an administrator but does not see the service menu.
            EXPECT_FALSE(session.rights().seesServiceMenu());
        }
    }
}

TEST_F(LoginTest, FailuresAndTheThirdOneCloses)
{
    addUser("ivan", "secret");
    setUst3("1");
    Session session;
    ScriptedPrompter prompter;
    Login login(db(), session, prompter);
    EXPECT_FALSE(login.changeOfUser());

    LoginStep step = login.submit("IVAN", "secret"); // names compare exactly
    EXPECT_EQ(step.result, LoginStep::Result::Failed);
    EXPECT_EQ(step.focus, LoginField::Name);
    EXPECT_FALSE(step.clearPassword);

    // A known name with a wrong password moves focus to the password field and clears it; an
    // unknown name keeps the password and focuses the name.
    step = login.submit("ivan", "Secret");
    EXPECT_EQ(step.result, LoginStep::Result::Failed);
    EXPECT_EQ(step.focus, LoginField::Password);
    EXPECT_TRUE(step.clearPassword);

    // The third failure, of either kind, returns Refused instead of Failed, after three error
    // messages.
    step = login.submit("nobody", "secret");
    EXPECT_EQ(step.result, LoginStep::Result::Refused);
    EXPECT_EQ(prompter.transcript(), QStringList({"Ошибка: Незарегистрированное имя пользователя!",
                                                  "Ошибка: Неверный пароль!",
                                                  "Ошибка: Незарегистрированное имя пользователя!"}));
    EXPECT_FALSE(session.loggedIn());
    EXPECT_FALSE(login.cancel()); // at start Cancel ends the program
}

TEST_F(LoginTest, AcceptedUserGetsTheRightsOfHisRecord)
{
    // ivan has viewAll false, editAll true, no edit list and the view list "045;101;".
    const int id = addUser("ivan", "secret", false, false, true, "", "045;101;");
    setUst3("1");
    Session session;
    ScriptedPrompter prompter;
    Login login(db(), session, prompter);
    EXPECT_EQ(login.submit("ivan", "wrong").result, LoginStep::Result::Failed);
    EXPECT_EQ(login.submit("ivan", "wrong").result, LoginStep::Result::Failed);
    // Blanks around the typed name do not count.
    EXPECT_EQ(login.submit(" ivan ", "secret").result, LoginStep::Result::Accepted);
    const Rights& r = session.rights();
    EXPECT_EQ(r.userName(), QStringLiteral("ivan"));
    EXPECT_EQ(r.userId(), id);
    EXPECT_FALSE(r.isAdministrator());
    // Viewing follows the list, while editing follows editAll.
    EXPECT_TRUE(r.mayView("101"));
    EXPECT_FALSE(r.mayView("102"));
    EXPECT_TRUE(r.mayEdit("102"));
}

TEST_F(LoginTest, ChangeOfUserCancelKeepsThePreviousUser)
{
    addUser("ivan", "secret", true);
    addUser("petr", "other");
    setUst3("1");
    Session session;
    ScriptedPrompter prompter;
    // The first Login succeeds for ivan, so the next Login over the same session is a change of
    // user.
    ASSERT_EQ(Login(db(), session, prompter).submit("ivan", "secret").result, LoginStep::Result::Accepted);

    Login change(db(), session, prompter);
    EXPECT_TRUE(change.changeOfUser());
    // cancel returns true here: the program goes on with ivan.
    EXPECT_TRUE(change.cancel());
    EXPECT_EQ(session.userName(), QStringLiteral("ivan"));

    // Three failures during a change of user end without success, too.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(change.submit("petr", "x").result, LoginStep::Result::Failed);
    // Refused during a change of user leaves the session with ivan.
    EXPECT_EQ(change.submit("petr", "x").result, LoginStep::Result::Refused);
    EXPECT_EQ(session.userName(), QStringLiteral("ivan"));
}
