/*
 * Tests the INI-backed store of window placement and per-window values: what one WindowState
 * writes and syncs must be read by a new one on the same file, the default file must follow
 * XDG_CONFIG_HOME, and minimum sizes apply per dimension.
 */
#include "common/WindowState.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;

TEST(WindowState, PlacementAndValuesSurviveANewStore)
{
    QTemporaryDir dir;
    // The sub folder does not exist yet, yet writing and reading back must still work.
    const QString file = dir.filePath("sub/windows.ini");
    {
        WindowState s(file);
        EXPECT_FALSE(s.placement("TfSvod").has_value());
        EXPECT_EQ(s.value("TfSvod", "cbSort.Checked", "none").toString(), "none");
        s.setPlacement("TfSvod", {QRect(10, 20, 800, 400), true});
        s.setValue("TfSvod", "cbSort.Checked", true);
        s.setValue("TfCheckMG", "Label5.Caption", QStringLiteral("Проверка: 3/4"));
        s.setValue("TfGrArray", "RxSEdit1.Value", 7);
        s.sync();
    }
    WindowState s(file);
    const auto p = s.placement("TfSvod");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->geometry, QRect(10, 20, 800, 400));
    EXPECT_TRUE(p->maximized);
    EXPECT_TRUE(s.boolValue("TfSvod", "cbSort.Checked", false));
    EXPECT_FALSE(s.boolValue("TfSvod", "cbShowLpu.Checked", false));
    EXPECT_EQ(s.value("TfCheckMG", "Label5.Caption").toString(), QStringLiteral("Проверка: 3/4"));
    EXPECT_EQ(s.intValue("TfGrArray", "RxSEdit1.Value", 0), 7);
    // Values stored for a window do not give it a placement.
    EXPECT_FALSE(s.placement("TfCheckMG").has_value());
}

TEST(WindowState, DefaultFileIsUnderTheUsersConfigurationFolder)
{
    QTemporaryDir dir;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_EQ(WindowState::defaultFile(), dir.path() + "/vexa/windows.ini");
    qputenv("XDG_CONFIG_HOME", old);
}

TEST(WindowState, MinimumSize)
{
    // Each dimension takes the larger value: 600 × 600 against a 750 × 500 minimum gives 750 ×
    // 600.
    EXPECT_EQ(WindowState::enforceMinimum({600, 600}, {750, 500}), QSize(750, 600));
    EXPECT_EQ(WindowState::enforceMinimum({900, 300}, {750, 500}), QSize(900, 500));
}
