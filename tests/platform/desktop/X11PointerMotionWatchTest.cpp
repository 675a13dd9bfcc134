#include "platform/desktop/X11PointerMotionWatch.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include "tests/platform/desktop/XvfbSuite.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers would trip over.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace desktop {
namespace {

// How long an event may take to reach the watch on a loaded machine.
constexpr int kWaitMs = 15000;

// The test moves the pointer through XTest, as a device would, over a connection of its own.
class X11MotionWatchTest : public testutil::XvfbClientSuite {
 protected:
  void SetUp() override {
    XvfbClientSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    watch_ = X11PointerMotionWatch::Open(DisplayName());
    ASSERT_NE(watch_, nullptr);
  }

  void MovePointer() {
    x_ = x_ == 40 ? 41 : 40;
    XTestFakeMotionEvent(raw_, -1, x_, 30, 0);
    XSync(raw_, False);
  }
  // Whether the watch's descriptor becomes readable within `ms`.
  bool Readable(int ms) {
    pollfd p{watch_->Descriptor(), POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
  }
  // The watch's report once the descriptor became readable, or false after kWaitMs.
  bool Reported() { return Readable(kWaitMs) && watch_->TakeMotion(); }

  std::unique_ptr<X11PointerMotionWatch> watch_;
  int x_ = 40;
};

// A disarmed watch is sent nothing: the server no longer sends it the raw motion, so a pointer
// that moves (up to a thousand reports a second) does not wake the program.
TEST_F(X11MotionWatchTest, ADisarmedWatchIsSentNothing) {
  // The test's own connection selects the raw motion too. The server sends each motion to every
  // client that selected it at once: when the test has it, so has the watch, if it was sent.
  int opcode = 0, event = 0, error = 0;
  ASSERT_TRUE(XQueryExtension(raw_, "XInputExtension", &opcode, &event, &error));
  int major = 2, minor = 2;
  ASSERT_EQ(XIQueryVersion(raw_, &major, &minor), Success);
  unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(raw_, DefaultRootWindow(raw_), &mask, 1);
  XSync(raw_, False);
  const auto until = [](std::chrono::steady_clock::time_point end) {
    return static_cast<int>(std::max<int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(
               end - std::chrono::steady_clock::now())
               .count()));
  };
  const auto motionReachedTheTest = [&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    for (;;) {
      while (XPending(raw_) > 0) {
        XEvent e;
        XNextEvent(raw_, &e);
        if (e.xcookie.type == GenericEvent && e.xcookie.extension == opcode &&
            e.xcookie.evtype == XI_RawMotion)
          return true;
      }
      pollfd p{ConnectionNumber(raw_), POLLIN, 0};
      if (::poll(&p, 1, until(end)) <= 0) return false;
    }
  };
  // The server takes the end of the watch in its own time, serving other clients first: motions
  // made before it may still reach the watch. Once it has it, a motion that reaches the test
  // reaches the watch no more: two such motions in a row (bounded) end the wait.
  const auto watchIsSentNothing = [&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    for (int quiet = 0; quiet < 2;) {
      if (until(end) == 0) return false;
      MovePointer();
      if (!motionReachedTheTest()) return false;
      if (Readable(100)) {
        EXPECT_FALSE(watch_->TakeMotion()) << "reported while disarmed";
        quiet = 0;
      } else {
        ++quiet;
      }
    }
    return true;
  };

  watch_->Arm();
  watch_->Disarm();
  EXPECT_TRUE(watchIsSentNothing()) << "the disarmed watch is still sent the pointer's motion";

  // The same when the watch ended itself with its report.
  watch_->Arm();
  MovePointer();
  ASSERT_TRUE(motionReachedTheTest());
  EXPECT_TRUE(Reported());
  EXPECT_TRUE(watchIsSentNothing())
      << "the watch is still sent the pointer's motion after its report";
}

TEST_F(X11MotionWatchTest, AnArmedWatchReportsOneMotion) {
  watch_->Arm();
  EXPECT_FALSE(watch_->TakeMotion()) << "nothing moved since";
  MovePointer();
  EXPECT_TRUE(Reported());
  // Reported once, the watch has ended: a pointer that goes on moving is not reported again.
  MovePointer();
  MovePointer();
  Readable(200);  // motions the server made before it took the end of the watch
  EXPECT_FALSE(watch_->TakeMotion());

  watch_->Arm();
  MovePointer();
  EXPECT_TRUE(Reported()) << "armed again";
}

TEST_F(X11MotionWatchTest, AMotionBeforeArmingOrAfterDisarmingIsNotReported) {
  MovePointer();
  EXPECT_FALSE(watch_->TakeMotion()) << "never armed";
  watch_->Arm();
  MovePointer();
  // Not taken before the watch ends: its event is still to be read when the watch is armed again.
  watch_->Disarm();
  MovePointer();
  watch_->Arm();
  EXPECT_FALSE(watch_->TakeMotion()) << "the motions came before this arming";
  MovePointer();
  EXPECT_TRUE(Reported());
}

// Another client's pointer grab (a menu, a drag) does not hold the raw motion back.
TEST_F(X11MotionWatchTest, MotionIsReportedWhileAnotherClientGrabsThePointer) {
  ASSERT_EQ(XGrabPointer(raw_, DefaultRootWindow(raw_), False, PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, 0, 0, CurrentTime),
            GrabSuccess);
  watch_->Arm();
  MovePointer();
  EXPECT_TRUE(Reported());
  XUngrabPointer(raw_, CurrentTime);
  XSync(raw_, False);
}

TEST(X11MotionWatch, OpenFailsWithoutAServer) {
  EXPECT_EQ(X11PointerMotionWatch::Open(":9999"), nullptr);
}

}  // namespace
}  // namespace desktop
