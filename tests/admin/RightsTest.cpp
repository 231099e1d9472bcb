/*
 * Tests Rights as a value, Session as its holder, and the service-code check. Rights come from
 * passwordSystemOff, from ofUser over a UserRecord, or from the default constructor before any
 * login. mayView and mayEdit take a table number as text or as an int, and requireView and
 * requireEdit throw RightsError carrying the message. The table-list helpers convert between the
 * "nnn;" text stored per user and three-digit keys.
 */
#include "admin/Rights.h"
#include "admin/ServiceCode.h"
#include "common/ScriptedPrompter.h"
#include "db/Settings.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vexa::admin;

namespace {

// Builds a UserRecord with id 7 and no password hash, for Rights::ofUser.
UserRecord restricted(const QString& name, bool viewAll, bool editAll, const QString& viewList,
                      const QString& editList, bool administrator = false)
{
    UserRecord u;
    u.id = 7;
    u.name = name;
    u.administrator = administrator;
    u.viewAll = viewAll;
    u.editAll = editAll;
    u.viewList = viewList;
    u.editList = editList;
    return u;
}

} // namespace

TEST(Rights, ViewAndEditFollowTheFlagsAndLists)
{
    const Rights off = Rights::passwordSystemOff();
    const Rights lists = Rights::ofUser(restricted("ivan", false, false, "045;101;", "101;"));
    const Rights viewOnly = Rights::ofUser(restricted("petr", true, false, "", ""));
    const Rights everything = Rights::ofUser(restricted("anna", true, true, "", ""));
    // A user of the password system called like the run without it gets nothing from the name.
    const Rights namedOff = Rights::ofUser(restricted("ParolOff", false, false, "", ""));
    // Default Rights, as before any login, allow nothing.
    const Rights noUser;

    struct Case {
        const char* what;
        const Rights& rights;
        QString ntbl;
        bool view, edit;
    } cases[] = {
        {"password system off", off, "999", true, true},
        {"listed for view and edit", lists, "101", true, true},
        {"listed for view only", lists, "045", true, false},
        {"number without leading zeros", lists, "45", true, false},
        {"not listed", lists, "046", false, false},
        {"no partial match of an item", lists, "10", false, false},
        {"view all, edit none", viewOnly, "045", true, false},
        {"every table", everything, "300", true, true},
        {"user named ParolOff", namedOff, "045", false, false},
        {"before the login", noUser, "045", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rights.mayView(c.ntbl), c.view) << c.what;
        EXPECT_EQ(c.rights.mayEdit(c.ntbl), c.edit) << c.what;
    }
    // TBL.NTBL is an integer.
    EXPECT_TRUE(lists.mayView(45));
    EXPECT_FALSE(lists.mayEdit(45));
    EXPECT_TRUE(lists.mayEdit(101));
}

TEST(Rights, RequireRaisesTheRightsMessages)
{
    // petr may view 045 only and may edit nothing.
    const Rights viewOnly = Rights::ofUser(restricted("petr", false, false, "045;", ""));
    EXPECT_NO_THROW(viewOnly.requireView(45));
    try {
        viewOnly.requireEdit(45);
        FAIL() << "edit allowed";
    } catch (const RightsError& e) {
        // kind() tells an edit refusal from a view refusal, and what() holds the message as UTF-8.
        EXPECT_EQ(e.kind(), RightsError::Kind::Edit);
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("У Вас нет прав на редактирование выбранной таблицы."));
    }
    try {
        viewOnly.requireView(QStringLiteral("046"));
        FAIL() << "view allowed";
    } catch (const std::exception& e) { // the application-wide handler sees a std::exception
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("У Вас нет прав на работу с выбранной таблицей."));
    }
}

TEST(Rights, NamesAdministratorAndServiceMenu)
{
    const Rights off = Rights::passwordSystemOff();
    EXPECT_EQ(off.userName(), QStringLiteral("ParolOff"));
    EXPECT_TRUE(off.isAdministrator());
    EXPECT_FALSE(off.seesServiceMenu());
    // The run without the password system has a userId that tests false.
    EXPECT_FALSE(off.userId());

    const Rights sa = Rights::ofUser(restricted("sa", true, true, "", "", true));
    EXPECT_TRUE(sa.seesServiceMenu());
    EXPECT_TRUE(sa.isAdministrator());
    EXPECT_EQ(sa.userId(), 7);

    // A user named ParolOff stays a user of the password system and gains no administrator right
    // from the name.
    const Rights named = Rights::ofUser(restricted("ParolOff", true, true, "", ""));
    EXPECT_FALSE(named.isAdministrator());
    EXPECT_FALSE(named.seesServiceMenu());
    EXPECT_TRUE(named.passwordSystem());
}

TEST(Rights, TableListsReadAndWrite)
{
    // Parsing skips empty items and blanks and pads numbers to three digits; formatting ends each
    // key with ";".
    EXPECT_EQ(parseTableList(QStringLiteral("045;;7; 101 ;")), QStringList({"045", "007", "101"}));
    EXPECT_EQ(formatTableList({"045", "101"}), QStringLiteral("045;101;"));
    EXPECT_TRUE(parseTableList(QString()).isEmpty());
}

TEST(Rights, SessionAnnouncesNewRights)
{
    Session session;
    // rightsChanged fires once, on logIn; before it, requireView throws.
    QSignalSpy changed(&session, &Session::rightsChanged);
    EXPECT_FALSE(session.loggedIn());
    EXPECT_THROW(session.requireView(1), RightsError);
    session.logIn(Rights::passwordSystemOff());
    EXPECT_TRUE(session.loggedIn());
    EXPECT_NO_THROW(session.requireEdit(1));
    EXPECT_EQ(changed.count(), 1);
}

TEST(ServiceCode, OnlyTheKeptCodeConfirmedOpensTheServiceCommands)
{
    auto t = vexa::test::makeDatabase(false);
    vexa::db::SettingsStore settings(*t.db);
    // Each case gives a stored code or none, the typed text or Cancel, and whether the service
    // commands open. Without a stored code "K73" is accepted, and the comparison ignores case and
    // surrounding blanks.
    struct Case {
        const char* kept; // NASTR SrvCode, nullptr: absent
        std::optional<QString> typed; // nullopt: Cancel
        bool given;
    };
    const Case cases[] = {
        {nullptr, QStringLiteral("k73"), true},
        {nullptr, QStringLiteral(" K73 "), true},
        {nullptr, QStringLiteral("K74"), false},
        {nullptr, std::nullopt, false},
        {"Z1", QStringLiteral("z1"), true},
        {"Z1", QStringLiteral("K73"), false},
    };
    for (const Case& c : cases) {
        // settings carries over from case to case, so the two "Z1" cases have to come after the
        // four with no stored code.
        if (c.kept)
            settings.setNow(vexa::db::key::ServiceCode, QString::fromLatin1(c.kept));
        vexa::ScriptedPrompter prompter;
        if (c.typed)
            prompter.enter(*c.typed);
        else
            prompter.cancelInput();
        EXPECT_EQ(serviceCodeGiven(prompter, settings), c.given)
            << (c.kept ? c.kept : "-") << " / " << c.typed.value_or("Отмена").toStdString();
        // Each case shows ServiceCodePrompt first.
        EXPECT_EQ(prompter.shown().front().text, ServiceCodePrompt);
    }
}
