// The start-up's images: decoded ahead on worker threads they are the same as decoded one by
// one, and the main window with its pages reads each image file of its skin once. The start-up
// device thread: one read of the mouse however often it is started, and never left inside its
// test-mode bracket. Label "startup": these also run under ThreadSanitizer.
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "app/MouseStartup.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/ImagePrefetch.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DefaultSkinImages.h"
#include "tests/platform/sys/OpenCounter.h"

namespace {

using apptest::AppFixture;
using apptest::DefaultSkinImages;
using testutil::OpenCounter;

TEST(StartupImagesTest, DecodedAheadTheyEqualThoseDecodedOneByOne) {
  const QStringList files = DefaultSkinImages();
  ASSERT_GT(files.size(), 30);
  ui::ImagePrefetch prefetch(files, ui::ImagePrefetch::kMaxThreads);
  // From the end: the first are being decoded while the last are taken.
  for (qsizetype i = files.size() - 1; i >= 0; --i) {
    const QImage ahead = ui::LoadImageFile(files[i]);
    ASSERT_FALSE(ahead.isNull()) << files[i].toStdString();
    EXPECT_EQ(ahead, ui::DecodeImageFile(files[i])) << files[i].toStdString();
  }
}

class StartupTest : public AppFixture, public ::testing::WithParamInterface<int> {};

// Decoded ahead or where each is loaded, every image file of the main window and its pages (and
// the program's icon) is read once, the sheet a page's background is cut from included.
TEST_P(StartupTest, EachImageFileOfTheSkinIsReadOnce) {
  programFolder = CopyProgramFolder();
  OpenCounter counter(programFolder + "/Skin");
  OpenCounter icons(programFolder + "/Icons");
  ASSERT_TRUE(counter.Watching());
  ASSERT_TRUE(icons.Watching());
  CKavrinDireZerudDlg::Options options = WindowOptions();
  options.imageDecodeThreads = GetParam();
  options.paintWaitMs = 0;
  window = std::make_unique<CKavrinDireZerudDlg>(options);
  // Not painted: Qt's raster engine fills large areas on a thread pool of its own, whose
  // hand-overs inside the Qt library ThreadSanitizer cannot see. The pages are skinned without
  // waiting for a paint.
  window->setUpdatesEnabled(false);
  window->Create();
  ASSERT_TRUE(apptest::EveryPageSkinned(*window));
  const std::map<std::string, int> opened = counter.Opened();
  for (const char* sheet : {"MainWindow_Normal.png", "KeyDefineSetting_Normal.png",
                            "LightSetting_Normal.png", "SensitivityThumb_Up.png"}) {
    EXPECT_EQ(opened.count(sheet), 1u) << sheet;
  }
  for (const auto& [file, times] : opened) EXPECT_EQ(times, 1) << file;
  // The program's icon, shown by the window and the tray.
  EXPECT_EQ(icons.Opens("128.png"), 1);
}

// What the first paint needs is decoded first: while the window initialises, the workers leave
// the images of the pages skinned after its first paint alone, so that they do not compete with
// it for the processor; those are decoded once it has been painted.
TEST_F(AppFixture, ThePagesSkinnedAfterTheFirstPaintAreDecodedAfterIt) {
  programFolder = CopyProgramFolder();
  OpenCounter counter(programFolder + "/Skin");
  ASSERT_TRUE(counter.Watching());
  CKavrinDireZerudDlg::Options options = WindowOptions();
  options.imageDecodeThreads = ui::ImagePrefetch::kMaxThreads;
  options.paintWaitMs = 0;
  window = std::make_unique<CKavrinDireZerudDlg>(options);
  window->setUpdatesEnabled(false);  // see EachImageFileOfTheSkinIsReadOnce
  window->Create();
  // Not painted yet: the event loop has not run.
  const std::map<std::string, int> opened = counter.Opened();
  EXPECT_EQ(opened.count("KeyDefineSetting_Normal.png"), 1u);
  EXPECT_EQ(opened.count("MousePicture_Normal.png"), 1u);
  for (const auto& [file, times] : opened) {
    EXPECT_TRUE(file.starts_with("MainWindow_") || file.starts_with("KeyDefineSetting_") ||
                file.starts_with("MousePicture_"))
        << file;
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.Opens("LightSetting_Normal.png") == 1; },
                              uitest::kWaitMs));
}

class MouseStartupTest : public AppFixture {
 protected:
  // The mouse's switches to test mode (20 84) and back to normal mode (20 80).
  int ModeSwitches(uint8_t mode) {
    int n = 0;
    for (const sim::Report& r : backend.Mouse().CommandLog())
      n += r[1] == sim::CMD_MODE_INFO && r[2] == mode ? 1 : 0;
    return n;
  }
  static constexpr uint8_t kTestMode = 0x84;
  static constexpr uint8_t kNormalMode = 0x80;
};

// A second Start, also while the first read is under way, begins no second device thread: the
// mouse is opened and read once, in one test-mode bracket.
TEST_F(MouseStartupTest, ASecondStartBeginsNoSecondRead) {
  MouseStartup mouse(&backend, 300);
  mouse.Start();
  mouse.Start();
  EXPECT_TRUE(mouse.Started());
  mouse.Join();
  EXPECT_FALSE(mouse.Pending());
  mouse.Start();
  mouse.Join();
  EXPECT_EQ(ModeSwitches(kTestMode), 1);
  EXPECT_EQ(ModeSwitches(kNormalMode), 1);
  EXPECT_EQ(Commands(sim::CMD_DPI), 1);
  EXPECT_FALSE(backend.Mouse().InTestMode());
}

// Join and the destructor of a MouseStartup never started return at once, and nothing has been
// sent to the mouse.
TEST_F(MouseStartupTest, JoinWithoutAStartReturnsAtOnceAndTouchesNothing) {
  {
    MouseStartup mouse(&backend, 300);
    mouse.Join();
    EXPECT_FALSE(mouse.Started());
    EXPECT_FALSE(mouse.Pending());
    EXPECT_FALSE(mouse.comm.IsOpen());
  }
  EXPECT_TRUE(backend.Mouse().CommandLog().empty());
  EXPECT_EQ(backend.OpenHandleCount(sim::kMousePath), 0);
}

// Destroyed while its thread is inside the test-mode bracket, a MouseStartup waits for the read
// to end: the mouse is back in normal mode and its handle closed once it has gone.
TEST_F(MouseStartupTest, TheDestructorWaitsForTheReadToEnd) {
  // The device thread stops at its first flash read's reply until the destruction begins.
  std::mutex mutex;
  std::condition_variable changed;
  bool inBracket = false;
  bool destroying = false;
  backend.Mouse().SetReplyHook([&](uint8_t command) {
    if (command != sim::CMD_FLASH_READ) return;
    std::unique_lock<std::mutex> lock(mutex);
    if (inBracket) return;
    inBracket = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::milliseconds(uitest::kWaitMs), [&] { return destroying; });
  });
  auto mouse = std::make_unique<MouseStartup>(&backend, 300);
  mouse->Start();
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::milliseconds(uitest::kWaitMs),
                                 [&] { return inBracket; }));
    EXPECT_TRUE(backend.Mouse().InTestMode());
    destroying = true;
    changed.notify_all();
  }
  mouse.reset();
  EXPECT_FALSE(backend.Mouse().InTestMode());
  EXPECT_EQ(ModeSwitches(kNormalMode), 1);
  EXPECT_EQ(Commands(sim::CMD_DPI), 1) << "the read went on to the configuration";
  EXPECT_EQ(backend.OpenHandleCount(sim::kMousePath), 0);
  backend.Mouse().SetReplyHook(nullptr);
}

INSTANTIATE_TEST_SUITE_P(DecodeThreads, StartupTest, ::testing::Values(0, 4),
                         [](const auto& info) { return "Threads" + std::to_string(info.param); });

}  // namespace
