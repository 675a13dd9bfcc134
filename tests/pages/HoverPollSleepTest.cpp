#include "pages/HoverPollSleep.h"

#include <gtest/gtest.h>

#include "platform/desktop/FakePointerMotionWatch.h"

namespace {

// The watch (on X, a connection of the program's own) is asked for when the poll first could
// sleep, not when the sleep is made nor at its first poll, and once only; without one the poll
// never sleeps.
TEST(HoverPollSleepTest, TheWatchIsAskedForWhenThePollFirstCouldSleep) {
  desktop::FakePointerMotionWatch motion;
  for (const bool given : {true, false}) {
    SCOPED_TRACE(given ? "a watch is given" : "none is given");
    int asked = 0;
    HoverPollSleep sleep(
        [&]() -> desktop::PointerMotionWatch* {
          ++asked;
          return given ? &motion : nullptr;
        },
        [] {});
    const HoverPollSleep::Seen seen{QPoint(5, 5), QPoint(0, 0), false};
    EXPECT_EQ(asked, 0) << "asked for when made";
    EXPECT_FALSE(sleep.MaySleep(seen));
    EXPECT_EQ(asked, 0) << "asked for at the first poll";
    EXPECT_FALSE(sleep.MaySleep(seen)) << "the same again: the watch is armed, no sleep yet";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sleep.MaySleep(seen), given);
    sleep.Forget();
    for (int i = 0; i < 3; ++i) sleep.MaySleep(seen);
    EXPECT_EQ(asked, 1) << "asked for again";
    EXPECT_EQ(motion.arms, given ? 2 : 0);
    motion.Disarm();
    motion.arms = 0;
  }
}

}  // namespace
