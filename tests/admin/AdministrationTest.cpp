/*
 * Tests the administration logic without widgets. It covers which list buttons and switch states
 * follow from the users and administrators, what AdminModel reads on show, deletes and writes on
 * exit, the enabled states and hints of the main-window commands, and how TableChoice builds and
 * edits a table list. The pure functions are checked through case tables, and the model tests run
 * on the fixture database.
 */
#include "AdminFixture.h"
#include "admin/Administration.h"
#include "admin/TableChoice.h"
#include "common/ScriptedPrompter.h"

using namespace vexa;
using namespace vexa::admin;

using AdministrationTest = vexa::test::AdminFixture;

TEST(AdminButtons, SwitchOnlyWhileAnAdministratorExists)
{
    // Each case gives the user count, whether an administrator exists and the stored switch, then
    // the expected change, delete, switch-enabled and switch-checked states. In these cases the
    // switch is enabled only when an administrator exists, and it shows checked only when it is
    // also stored as checked.
    struct Case {
        int users;
        bool anyAdministrator, checked;
        bool change, remove, switchEnabled, switchChecked;
    } cases[] = {
        {0, false, true, false, false, false, false},
        {2, false, true, true, true, false, false},
        {2, true, true, true, true, true, true},
        {2, true, false, true, true, true, false},
    };
    for (const Case& c : cases) {
        const AdminButtons b = adminButtons(c.users, c.anyAdministrator, c.checked);
        // The inputs are streamed into the failure message so that a failing case can be
        // identified.
        EXPECT_EQ(b.changeEnabled, c.change) << c.users << c.anyAdministrator << c.checked;
        EXPECT_EQ(b.deleteEnabled, c.remove) << c.users << c.anyAdministrator << c.checked;
        EXPECT_EQ(b.switchEnabled, c.switchEnabled) << c.users << c.anyAdministrator << c.checked;
        EXPECT_EQ(b.switchChecked, c.switchChecked) << c.users << c.anyAdministrator << c.checked;
    }
}

TEST_F(AdministrationTest, StateOnShowReadsTheSwitchAndTheUsers)
{
    setUst3("1");
    ScriptedPrompter prompter;
    {
        AdminModel model(db(), prompter);
        EXPECT_FALSE(model.initialState().switchChecked); // nobody to log in
    }
    addUser("petr", "pw");
    addUser("anna", "pw", true);
    // A new model reads the users again; anna, added second, comes first, so the list is not in
    // insertion order.
    AdminModel model(db(), prompter);
    ASSERT_EQ(model.users().size(), 2u);
    EXPECT_EQ(model.users()[0].name, QStringLiteral("anna"));
    EXPECT_TRUE(model.initialState().switchChecked);
    // initialState reads the setting on each call: changing Ust3 to "2" unchecks the switch on the
    // same model.
    setUst3("2");
    EXPECT_FALSE(model.initialState().switchChecked);
}

TEST_F(AdministrationTest, DeleteRefusesTheReservedUserAndAsksFirst)
{
    addUser("sa", "pw", true);
    addUser("petr", "pw");
    ScriptedPrompter prompter;
    // The list holds sa at index 1, so index 0 is petr.
    AdminModel model(db(), prompter);
    ASSERT_EQ(model.users()[1].name, QStringLiteral("sa"));

    // Deleting sa is refused with a warning and no question. Deleting petr asks first with Cancel
    // as the default button, and only Ok removes him from both the model and ust3.
    EXPECT_FALSE(model.removeUser(1));
    prompter.answer(Answer::Cancel);
    EXPECT_FALSE(model.removeUser(0));
    prompter.answer(Answer::Ok);
    EXPECT_TRUE(model.removeUser(0));

    EXPECT_EQ(prompter.transcript(), QStringList({"Внимание: Нельзя удалить зарезервированного пользователя \"sa\"!",
                                                  "Удаление: Удалить выбранного пользователя?",
                                                  "Удаление: Удалить выбранного пользователя?"}));
    EXPECT_EQ(prompter.shown()[1].defaultButton, Answer::Cancel);
    ASSERT_EQ(model.users().size(), 1u);
    EXPECT_EQ(model.users()[0].name, QStringLiteral("sa"));
    EXPECT_EQ(db().scalarInt(QStringLiteral("select count(*) from ust3")), 1);
}

TEST_F(AdministrationTest, ExitWritesTheSwitch)
{
    ScriptedPrompter prompter;
    AdminModel model(db(), prompter);
    // exit writes the switch: true turns the password system on, and false stores "2".
    model.exit(true);
    EXPECT_TRUE(passwordSystemOn(db()));
    model.exit(false);
    EXPECT_EQ(db::SettingsStore(db()).value(db::key::Ust3), QStringLiteral("2"));
}

TEST(AdminCommandStates, EnabledAndHintsByRightsAndSwitch)
{
    UserRecord admin;
    admin.name = "anna";
    admin.administrator = true;
    UserRecord clerk;
    clerk.name = "petr";
    const Rights off = Rights::passwordSystemOff();
    const Rights anna = Rights::ofUser(admin);
    const Rights petr = Rights::ofUser(clerk);

    // Each case gives the rights and whether the password system is on, then the expected enabled
    // states of the administrator, change-user and change-password commands and the password hint.
    // In these cases password change is open only to a user who is not an administrator;
    // administrators and the run without the system get a hint that points elsewhere.
    struct Case {
        const char* what;
        const Rights& rights;
        bool on;
        bool administrator, changeUser, changePassword;
        QString passwordHint;
    } cases[] = {
        {"no password system", off, false, true, false, false,
         "Для изменения пароля на вход в программу включите систему паролей"},
        {"switched on by the run without it", off, true, true, true, false,
         "Для изменения пароля воспользуйтесь пунктом \"Администратор\""},
        {"administrator", anna, true, true, true, false,
         "Для изменения пароля воспользуйтесь пунктом \"Администратор\""},
        {"other user", petr, true, false, true, true, "Изменение пароля на вход в программу"},
    };
    for (const Case& c : cases) {
        const AdminCommandStates s = adminCommandStates(c.rights, c.on);
        EXPECT_EQ(s.administrator.enabled, c.administrator) << c.what;
        EXPECT_EQ(s.changeUser.enabled, c.changeUser) << c.what;
        EXPECT_EQ(s.changePassword.enabled, c.changePassword) << c.what;
        EXPECT_EQ(s.changePassword.hint, c.passwordHint) << c.what;
    }
    // Disabled commands carry a hint that says why: no administrator rights, or the password
    // system is off.
    EXPECT_EQ(adminCommandStates(petr, true).administrator.hint, QStringLiteral("У Вас нет прав администратора"));
    EXPECT_EQ(adminCommandStates(off, false).changeUser.hint,
              QStringLiteral("Для входа в программу под другим именем включите систему паролей"));
}

TEST_F(AdministrationTest, TableChoiceByThemes)
{
    addTheme("002", "Месячные");
    addTheme("001", "Годовые");
    addTable("001", "101", "Кадры");
    addTable("001", "045", "Койки");
    addTable("002", "300", "Вызовы");
    // In the stored list "45;300;777;", 45 is matched to table 045 and checked, while 777 names no
    // table.
    TableChoice choice(db(), "45;300;777;");
    QStringList shown;
    // Items come ordered by theme code and then table number, whatever the insert order, and each
    // item's text is "[theme] title".
    for (const auto& item : choice.items())
        shown << item.text + (item.checked ? "+" : "");
    EXPECT_EQ(shown, QStringList({"[Годовые] Койки+", "[Годовые] Кадры", "[Месячные] Вызовы+"}));
    // A table that no longer exists leaves the list.
    EXPECT_EQ(choice.list(), QStringLiteral("045;300;"));

    // setGroup takes an item index and sets every table of that item's theme: index 1 (101, theme
    // 001) checks 045 and 101, index 2 unchecks 300 of theme 002, and index -1 changes nothing.
    choice.setGroup(1, true);
    EXPECT_EQ(choice.list(), QStringLiteral("045;101;300;"));
    choice.setGroup(2, false);
    choice.setGroup(-1, true);
    EXPECT_EQ(choice.list(), QStringLiteral("045;101;"));
    choice.setAll(false);
    EXPECT_EQ(choice.list(), QString());
    choice.setAll(true);
    EXPECT_EQ(choice.list(), QStringLiteral("045;101;300;"));
    EXPECT_EQ(TableChoice::caption(TableChoice::Purpose::Edit), QStringLiteral("Выбор таблиц [редактирование]"));
}
