/*
 * Tests the pointer-settings layer end to end. The first tests cover the pure mappings between a
 * mouse speed and the libinput acceleration value or the X core pointer control. The file tests
 * cover the file text, the file backend's persistence and its config-folder path. The last tests
 * cover the factory, which picks the file backend when no display is set, and the deferred
 * wrapper, which builds its backend only at the first get or set.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/DeferredPointerSettings.h"
#include "platform/desktop/FakePointerSettings.h"
#include "platform/desktop/FilePointerSettings.h"
#include "platform/desktop/PointerSettings.h"
#include "platform/desktop/X11PointerSettings.h"
#include "tests/platform/sys/FileTestUtil.h"

namespace desktop {
namespace {

using testutil::ScopedEnv;

// The cases show a line through two points on each side of the default. For speeds 1–10 the step
// is 1/9, so 4 gives (4-10)/9 = -6/9. For speeds 10–20 the step is 1/10, so 15 gives 0.5. Speeds 0
// and 25 clamp to the ends.
TEST(PointerMapping, LibinputSpeedMeetsTheDefaultsAndEndsAndRoundTrips) {
  const struct {
    int speed;
    double accel;
  } cases[] = {{1, -1.0}, {10, 0.0}, {20, 1.0}, {4, -6.0 / 9}, {15, 0.5}, {0, -1.0}, {25, 1.0}};
  for (const auto& c : cases) EXPECT_NEAR(LibinputAccelSpeed(c.speed), c.accel, 1e-9) << c.speed;
  // The property is a 32-bit float: every speed must come back from it unchanged.
  for (int s = kMinMouseSpeed; s <= kMaxMouseSpeed; ++s)
    EXPECT_EQ(MouseSpeedFromLibinput(static_cast<float>(LibinputAccelSpeed(s))), s);
  // Values past either end clamp to the slowest or fastest speed. 0.04 is a tenth of a step above
  // 0, so it rounds to the default 10.
  EXPECT_EQ(MouseSpeedFromLibinput(-3.0), 1);
  EXPECT_EQ(MouseSpeedFromLibinput(2.0), 20);
  EXPECT_EQ(MouseSpeedFromLibinput(0.04), 10);
}

TEST(PointerMapping, CoreControlMeetsTheServerDefaultAndRoundTrips) {
  // With acceleration, speed 10 maps to factor 10/5 = 2 with threshold 4. Without it, speed 10
  // maps to 10/10 = 1 with threshold 1. Speed 25 is clamped to 20 first.
  EXPECT_EQ(CorePointerControlFor(10, true), (CorePointerControl{10, 5, 4}));
  EXPECT_EQ(CorePointerControlFor(10, false), (CorePointerControl{10, 10, 1}));
  EXPECT_EQ(CorePointerControlFor(25, false), (CorePointerControl{20, 10, 1}));
  const struct {
    CorePointerControl control;
    int speed;
    bool accelerate;
  } read[] = {
      {{2, 1, 4}, 10, true},    // the X server's default
      {{1, 1, 1}, 10, false},   // one to one
      {{3, 1, 1}, 20, false},   // beyond the fastest speed
      {{1, 0, 4}, 5, true},     // a broken fraction reads as factor 1
      {{7, 2, 0}, 18, true},    // threshold 0: accelerated
      {{1, 100, 1}, 1, false},  // below the slowest speed
  };
  for (const auto& c : read) {
    // Both outputs start at values the function must overwrite, so a case that leaves either
    // untouched fails.
    int speed = -1;
    bool accelerate = !c.accelerate;
    MouseSettingsFromCore(c.control, speed, accelerate);
    EXPECT_EQ(speed, c.speed) << c.control.numerator << "/" << c.control.denominator;
    EXPECT_EQ(accelerate, c.accelerate) << c.control.threshold;
  }
  for (int s = kMinMouseSpeed; s <= kMaxMouseSpeed; ++s) {
    for (bool a : {false, true}) {
      int speed = 0;
      bool accelerate = !a;
      MouseSettingsFromCore(CorePointerControlFor(s, a), speed, accelerate);
      EXPECT_EQ(speed, s);
      EXPECT_EQ(accelerate, a);
    }
  }
}

// The "comments and unknown keys" case shows the defaults: acceleration on, 3 wheel lines and 500
// ms. It also shows that a final line without a newline is still read.
TEST(PointerSettingsFile, TextGivesDefaultsForWhatItLacksOrSpoils) {
  const PointerValues defaults;
  const struct {
    const char* what;
    std::string text;
    PointerValues expected;
  } cases[] = {
      {"empty", "", defaults},
      {"all four, with spaces and CRLF",
       "[Pointer]\r\n MouseSpeed = 7\r\nMouseAcceleration=0, 0,0\r\nWheelScrollLines=-1\r\n"
       "DoubleClickTime=620\r\n",
       {7, kPrecisionOff, -1, 620}},
      {"out of range", "MouseSpeed=21\nWheelScrollLines=-2\nDoubleClickTime=0\n", defaults},
      {"not numbers", "MouseSpeed=fast\nMouseAcceleration=6,10\nDoubleClickTime=5e2\n", defaults},
      {"comments and unknown keys", "; MouseSpeed=3\n#WheelScrollLines=9\nOther=1\nMouseSpeed=4",
       {4, kPrecisionOn, 3, 500}},
      {"too many parts", "MouseAcceleration=1,2,1,4\n", defaults},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePointerValues(c.text), c.expected) << c.what;
  // Values away from the defaults, including 0 wheel lines, must survive formatting and parsing
  // unchanged.
  const PointerValues odd{17, {4, 8, 2}, 0, 4321};
  EXPECT_EQ(ParsePointerValues(FormatPointerValues(odd)), odd);
}

TEST(PointerSettingsFile, FileBackendKeepsEverythingAcrossInstances) {
  testutil::TempFolder temp;
  const std::string path = temp.path() + "/Kavrin-DireZerud/pointer.ini";
  {
    // The folder under the temp path does not exist yet, so the first set must create it.
    FilePointerSettings p(path, /*quiet=*/true);
    int speed = 0;
    ASSERT_TRUE(p.GetMouseSpeed(speed));
    EXPECT_EQ(speed, kDefaultMouseSpeed);
    EXPECT_TRUE(p.SetMouseSpeed(4));
    EXPECT_TRUE(p.SetMouseAcceleration(kPrecisionOff));
    EXPECT_TRUE(p.SetWheelScrollLines(kWheelOnePage));
    EXPECT_TRUE(p.SetDoubleClickTime(620));
    // These rejected sets return false and must not disturb the values set above, as the second
    // instance shows.
    EXPECT_FALSE(p.SetMouseSpeed(0));
    EXPECT_FALSE(p.SetWheelScrollLines(-2));
    EXPECT_FALSE(p.SetDoubleClickTime(0));
  }
  struct stat st {};
  ASSERT_EQ(stat((temp.path() + "/Kavrin-DireZerud").c_str(), &st), 0);
  // The created config folder must be private to its owner.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  FilePointerSettings again(path, true);
  int speed = 0, lines = 0;
  MouseAcceleration a;
  uint32_t ms = 0;
  ASSERT_TRUE(again.GetMouseSpeed(speed) && again.GetMouseAcceleration(a) &&
              again.GetWheelScrollLines(lines) && again.GetDoubleClickTime(ms));
  EXPECT_EQ(speed, 4);
  EXPECT_EQ(a, kPrecisionOff);
  EXPECT_EQ(lines, kWheelOnePage);
  EXPECT_EQ(ms, 620u);
}

TEST(PointerSettingsFile, AFailedWriteFailsTheSetAndKeepsTheOldValue) {
  testutil::TempFolder temp;
  // Creating the folder fails because a file stands in its place, so every write fails.
  testutil::WriteAll(temp / "blocker", "x", 1);  // a file where the folder should be
  FilePointerSettings p(temp / "blocker/pointer.ini", true);
  EXPECT_FALSE(p.SetWheelScrollLines(7));
  int lines = 0;
  ASSERT_TRUE(p.GetWheelScrollLines(lines));
  EXPECT_EQ(lines, kDefaultWheelLines);
  // A value equal to the current one reports success without touching the disk.
  EXPECT_TRUE(p.SetWheelScrollLines(kDefaultWheelLines));  // no change, nothing to write
}

TEST(PointerSettingsFile, PathFollowsTheConfigFolderRules) {
  ScopedEnv home("HOME", "/home/someone");
  const struct {
    const char* xdg;
    const char* path;
  } cases[] = {{"/cfg/", "/cfg/Kavrin-DireZerud/pointer.ini"},
               {"relative/cfg", "/home/someone/.config/Kavrin-DireZerud/pointer.ini"},
               {nullptr, "/home/someone/.config/Kavrin-DireZerud/pointer.ini"}};
  // A relative XDG_CONFIG_HOME is ignored in favour of HOME/.config. A trailing slash on an
  // absolute one is not doubled.
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(PointerSettingsFilePath(), c.path);
  }
}

TEST(PointerSettingsFactory, WithoutADisplayEverythingGoesToTheFile) {
  testutil::TempFolder temp;
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv config("XDG_CONFIG_HOME", temp.path().c_str());
  std::unique_ptr<PointerSettings> p = CreatePointerSettings();
  ASSERT_NE(p, nullptr);
  EXPECT_NE(dynamic_cast<FilePointerSettings*>(p.get()), nullptr);
  // The set must reach disk at once, since the test reads the file while the backend is still
  // alive.
  EXPECT_TRUE(p->SetMouseSpeed(12));
  const auto bytes = testutil::ReadAll(temp / "Kavrin-DireZerud/pointer.ini");
  EXPECT_EQ(ParsePointerValues(std::string(bytes.begin(), bytes.end())).mouseSpeed, 12);
}

// The backend (for X, a connection of its own) is made at the first get or set, once, whichever
// of several threads comes first; every call then reaches it.
TEST(PointerSettingsFactory, TheDeferredBackendIsMadeAtTheFirstCallOnly) {
  std::atomic<int> made = 0;
  DeferredPointerSettings shared([&] {
    ++made;
    return std::make_unique<FilePointerSettings>(std::string());  // in memory, thread-safe
  });
  // Constructing the wrapper alone must not call the factory.
  EXPECT_EQ(made, 0) << "made before any call";
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&] {
    int speed = 0;
    EXPECT_TRUE(shared.GetMouseSpeed(speed));
    EXPECT_EQ(speed, kDefaultMouseSpeed);
  });
  for (std::thread& t : threads) t.join();
  // The four threads race for the first call, yet the factory runs exactly once.
  EXPECT_EQ(made, 1);

  FakePointerSettings* fake = nullptr;
  DeferredPointerSettings deferred([&] {
    auto backend = std::make_unique<FakePointerSettings>();
    // The pointer is captured inside the factory, so it stays null until the first set builds the
    // backend.
    fake = backend.get();
    return backend;
  });
  EXPECT_TRUE(deferred.SetMouseSpeed(7));
  EXPECT_TRUE(deferred.SetMouseAcceleration(kPrecisionOff));
  EXPECT_TRUE(deferred.SetWheelScrollLines(kWheelOnePage));
  EXPECT_TRUE(deferred.SetDoubleClickTime(900));
  ASSERT_NE(fake, nullptr);
  // Entries in failing make the named call fail. Sets() records only set calls, in order, as "name
  // value".
  fake->failing.insert("GetDoubleClickTime");
  uint32_t ms = 0;
  EXPECT_FALSE(deferred.GetDoubleClickTime(ms)) << "a failure reaches the caller";
  EXPECT_EQ(fake->Sets(), (std::vector<std::string>{"SetMouseSpeed 7", "SetMouseAcceleration 0,0,0",
                                                    "SetWheelScrollLines -1",
                                                    "SetDoubleClickTime 900"}));
}

}  // namespace
}  // namespace desktop
