/*
 * Checks that startAction picks the action from the first argument alone, matched as a whole word
 * with only Latin letters upper-cased. It also checks that an executable named setup, or setup.exe
 * in any case, gives Install whatever the arguments are.
 */
#include "app/StartAction.h"

#include <gtest/gtest.h>

using namespace vexa::app;

TEST(StartAction, FirstArgumentAndExecutableName)
{
    struct Case {
        QStringList args;
        const char* exe;
        StartAction action;
    };
    // PASSWORDS stays Work because the match is on the whole word, not a prefix. "extra INSTALL"
    // stays Work because only the first argument counts. setup.sh stays Work because only setup
    // and setup.exe name the installer.
    const Case cases[] = {
        {{}, "/opt/vexa/vexa", StartAction::Work},
        {{"WI"}, "/opt/vexa/vexa", StartAction::Work},
        {{"wi", "PASSWORD"}, "/opt/vexa/vexa", StartAction::Work},
        {{"install"}, "/opt/vexa/vexa", StartAction::Install},
        {{"Install", "extra"}, "/opt/vexa/vexa", StartAction::Install},
        {{"UNINSTALL"}, "/opt/vexa/vexa", StartAction::Uninstall},
        {{"password"}, "/opt/vexa/vexa", StartAction::ChangePassword},
        {{"PassWord"}, "vexa", StartAction::ChangePassword},
        {{"extra", "INSTALL"}, "/opt/vexa/vexa", StartAction::Work},
        {{"PASSWORDS"}, "/opt/vexa/vexa", StartAction::Work},
        // Only Latin letters are upper-cased.
        {{QStringLiteral("іnstall")}, "/opt/vexa/vexa", StartAction::Work},
        // An executable named setup installs whatever the arguments.
        {{"PASSWORD"}, "/tmp/setup.exe", StartAction::Install},
        {{"UNINSTALL"}, "/tmp/SETUP.EXE", StartAction::Install},
        {{}, "/tmp/setup", StartAction::Install},
        {{}, "/tmp/setup.sh", StartAction::Work},
    };
    for (const auto& c : cases)
        EXPECT_EQ(startAction(c.args, QString::fromUtf8(c.exe)), c.action)
            << c.args.join(' ').toStdString() << " / " << c.exe;
}
