/*
 * Drives a Progress the way a service loop does, polling for a stop before each item and stepping
 * after it. ScriptedProgress stops the run after its given count of items and records the texts it
 * was shown; NullProgress runs to the end yet remembers requestStop.
 */
#include "common/Progress.h"

#include <gtest/gtest.h>

using namespace vexa;

namespace {

// A run as the services write it: poll, then do one item.
int run(Progress& progress, int items)
{
    progress.setMaximum(items);
    progress.setText("Идет обработка");
    int done = 0;
    for (int i = 0; i < items; ++i) {
        if (progress.isStopRequested())
            break;
        ++done;
        progress.step();
    }
    return done;
}

} // namespace

TEST(Progress, ScriptedStopAfterNItems)
{
    for (int stopAfter : {0, 1, 3, 10}) {
        ScriptedProgress progress(stopAfter);
        EXPECT_EQ(run(progress, 5), std::min(stopAfter, 5)) << stopAfter;
        EXPECT_EQ(progress.position(), std::min(stopAfter, 5));
        EXPECT_EQ(progress.texts(), QStringList({"Идет обработка"}));
    }
    NullProgress null;
    EXPECT_EQ(run(null, 5), 5);
    null.requestStop();
    EXPECT_TRUE(null.isStopRequested());
}
