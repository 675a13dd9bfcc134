// The built program with the simulated mouse on an X server of the test's own: it starts, shows
// its shaped main window (captured under the build folder), a click on Apply finds the new mouse
// holding the factory settings already, and a second start with "exit" ends it with exit code 0.
// Started where no display can be reached, it ends with a line and exit code 1 before it has sent
// the mouse anything.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QString>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "resources/INIFile.h"
#include "tests/app/ProgramSession.h"

#include <X11/extensions/XRes.h>

namespace {

using apptest::Child;
using apptest::WaitFor;

// The threads of Qt's thread pool in process `pid`.
int PoolThreads(pid_t pid) {
  int count = 0;
  std::error_code ec;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == "Thread (pooled)") ++count;
  }
  return count;
}

// The connections process `pid` holds to the X server of `display`; -1 when that cannot be told.
int XConnectionsOf(const std::string& display, pid_t pid) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return -1;
  XResClientIdSpec every{None, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* ids = nullptr;
  int held = -1;
  if (XResQueryClientIds(d, 1, &every, &count, &ids) == Success) {
    held = 0;
    for (long i = 0; i < count; ++i) {
      if (XResGetClientIdType(&ids[i]) == XRES_CLIENT_ID_PID && XResGetClientPid(&ids[i]) == pid)
        ++held;
    }
    XResClientIdsDestroy(count, ids);
  }
  XCloseDisplay(d);
  return held;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (server_.Missing()) GTEST_SKIP() << server_.Problem();
    ASSERT_TRUE(server_.Problem().empty()) << server_.Problem();
    ASSERT_TRUE(session_.Ok());
    folder_ = session_.Folder();
    session_.SetEnv("KDZ_SIMULATED_MOUSE_LOG", CommandLogPath());
  }

  std::string StatePath() const { return session_.StatePath(); }
  // The commands the simulated mouse answered, one command byte a line.
  std::string CommandLogPath() const { return folder_ + "/commands.log"; }
  std::string CommandLog() const {
    std::ifstream in(CommandLogPath());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  Child Start(std::vector<std::string> args = {}) { return session_.Start(KDZ_PROGRAM, args); }
  std::string Log() const { return session_.Log(); }

  apptest::Xvfb server_{1280, 800};
  apptest::ProgramSession session_{server_.Display()};
  std::string folder_;
};

TEST_F(ProgramTest, ShowsTheMainWindowAppliesAndEndsOnALaterExit) {
  apptest::XClient x(server_.Display());
  ASSERT_TRUE(x.Connected());
  Child program = Start();

  Window window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = x.WindowOf(program.Pid())) != 0; }, 20000))
      << "no main window; log:\n" << Log();
  const QRect placed = x.Geometry(window);
  EXPECT_EQ(placed.size(), QSize(860, 560));
  // A tool window: taskbars leave it out.
  const std::vector<std::string> types = x.WindowTypes(window);
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.front(), "_NET_WM_WINDOW_TYPE_UTILITY");

  // The screen shows the skin's background once the window has painted.
  const QString programDir = QStringLiteral(KDZ_PROGRAM_DIR);
  const QImage background(programDir + QStringLiteral("/Skin/MainWindow_BackGround.png"));
  ASSERT_FALSE(background.isNull());
  const QPoint probe(300, 30);  // in the header, inside the shape
  QImage shot;
  x.CaptureWhen(placed, [&](const QImage& s) { return s.pixel(probe) == background.pixel(probe); },
                shot);
  QDir().mkpath(QStringLiteral(KDZ_SCREEN_DIR));
  const QString shotPath = QStringLiteral(KDZ_SCREEN_DIR "/MainWindow.png");
  EXPECT_TRUE(shot.save(shotPath));
  EXPECT_EQ(shot.pixel(probe), background.pixel(probe)) << "see " << shotPath.toStdString();
  EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 255, 255)) << "the cut corner shows the root window";
  EXPECT_EQ(shot.pixel(645, 330), background.pixel(645, 330)) << "beside the pages";

  // The start-up read the mouse, from test mode back to normal mode (20 84 ... 20 80), and the
  // command log shows it.
  const std::string commands = CommandLog();
  EXPECT_NE(commands.find("20\n02\n"), std::string::npos) << commands.substr(0, 200);
  EXPECT_NE(commands.find("02\n20\n"), std::string::npos) << commands.substr(0, 200);

  // Qt splits the fills of a whole window's paint over the threads of its pool: idle, they end
  // within seconds instead of lingering for half a minute.
  EXPECT_TRUE(WaitFor([&] { return PoolThreads(program.Pid()) == 0; }, 15000))
      << PoolThreads(program.Pid()) << " pool threads left";

  // Apply on a first start: the new simulated mouse is fresh from the factory and already holds
  // what Apply makes of the factory settings, so the default files are written and the mouse's
  // state file is not (it is saved at the mouse's first change, which comes before them).
  EXPECT_FALSE(std::filesystem::exists(StatePath())) << "nothing written before Apply";
  CINIFile skin;
  ASSERT_EQ(skin.SetFile((programDir + QStringLiteral("/Setup.ini")).toStdU16String()), 1);
  int32_t apply[4] = {};
  ASSERT_EQ(skin.GetInts(u"MainWindow", u"KeyApplyRect", apply, 4), 4);
  x.Click(placed.topLeft() + QPoint(apply[0] + apply[2] / 2, apply[1] + apply[3] / 2));
  const std::string lastDefault = folder_ + "/data/Kavrin-Velro-4417/DefaultCfg/default3";
  EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(lastDefault); }, 10000))
      << "Apply wrote no default files; log:\n"
      << Log();
  EXPECT_FALSE(std::filesystem::exists(StatePath())) << "Apply changed the new mouse";

  // A later start with "exit": it quits at once, and so does the running instance.
  Child second = Start({"exit"});
  EXPECT_EQ(second.Wait(10000), std::optional<int>(0));
  EXPECT_EQ(program.Wait(10000), std::optional<int>(0)) << Log();
}

// An X display that takes connections in and never answers them: a client hangs in its
// connection until Drop, when its connection fails. It listens on the abstract socket the X
// client library tries first, for a display number that no server of this machine has taken.
class SilentDisplay {
 public:
  SilentDisplay() {
    for (int n = 7000; n < 8000 && listener_ < 0; ++n) {
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
      std::memcpy(address.sun_path + 1, name.data(), name.size());  // abstract: leading 0
      const socklen_t length = offsetof(sockaddr_un, sun_path) + 1 + name.size();
      if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 4) == 0) {
        listener_ = fd;
        display_ = ":" + std::to_string(n);
      } else {
        ::close(fd);
      }
    }
  }
  ~SilentDisplay() {
    Drop();
    if (listener_ >= 0) ::close(listener_);
  }
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;

  // ":N"; empty when no number was free.
  const std::string& Display() const { return display_; }
  // Waits up to `timeoutMs` for a client to connect; true once one has.
  bool Accept(int timeoutMs) {
    pollfd p{listener_, POLLIN, 0};
    if (listener_ < 0 || ::poll(&p, 1, timeoutMs) != 1) return false;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
  }
  // Ends the client's connection without an answer.
  void Drop() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
  }

 private:
  int listener_ = -1;
  int client_ = -1;
  std::string display_;
};

// A display number that no X server of this machine has taken.
std::string UnusedDisplay() {
  for (int n = 8000;; ++n) {
    const std::string number = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) &&
        !std::filesystem::exists("/tmp/.X" + number + "-lock"))
      return ":" + number;
  }
}

// Where the display cannot be reached, the program ends in its own words with exit code 1 (not
// with Qt's abort) before it has sent the mouse a single command: a read of the mouse cut short
// would leave the controller in test mode. A display that takes the connection in and fails it
// only later (held here until the mouse would have been read several times over) shows that the
// mouse waits for the connection; no server, or no display named at all, fail it at once.
TEST(ProgramWithoutDisplayTest, EndsWithALineAndCodeOneBeforeTouchingTheMouse) {
  SilentDisplay silent;
  ASSERT_FALSE(silent.Display().empty());
  const struct {
    const char* what;
    std::string display;
    bool silent;
  } cases[] = {{"a display that fails the connection later", silent.Display(), true},
               {"a display that no server serves", UnusedDisplay(), false},
               {"no display named", "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    apptest::ProgramSession session(c.display);
    ASSERT_TRUE(session.Ok());
    const std::string commandLog = session.Folder() + "/commands.log";
    session.SetEnv("KDZ_SIMULATED_MOUSE_LOG", commandLog);
    session.SetEnv("XAUTHORITY", session.Folder() + "/no-xauthority");
    Child program = session.Start(KDZ_PROGRAM);
    const auto commandsSent = [&] {
      std::error_code ec;
      return std::filesystem::file_size(commandLog, ec) > 0 && !ec;
    };
    if (c.silent) {
      ASSERT_TRUE(silent.Accept(20000)) << "the program never connected; log:\n" << session.Log();
      // The whole read of the mouse takes a few milliseconds; one begun beside the connection
      // shows in the log within the second.
      EXPECT_FALSE(WaitFor(commandsSent, 1000)) << "the mouse was read before the display answered";
      silent.Drop();
    }
    const std::optional<int> code = program.Wait(20000);
    ASSERT_TRUE(code.has_value()) << "still running; log:\n" << session.Log();
    EXPECT_EQ(*code, 1) << session.Log();
    EXPECT_NE(session.Log().find("Cannot connect to the display"), std::string::npos)
        << session.Log();
    // The log file is made with the mouse and stays empty: no command was answered.
    ASSERT_TRUE(std::filesystem::exists(commandLog));
    EXPECT_FALSE(commandsSent());
    EXPECT_FALSE(std::filesystem::exists(session.StatePath())) << "the mouse was changed";
  }
}

// Started hidden, the program talks to the X server over Qt's connection only: the pointer
// settings and the pointer's motion watch open theirs when first needed, so none is opened
// before the window is shown and painted. Shown, the button page's hover poll opens the watch.
TEST_F(ProgramTest, AHiddenStartHoldsOnlyQtsConnectionToTheXServer) {
  Child program = Start({"/s"});
  ASSERT_TRUE(WaitFor([&] { return CommandLog().find("02\n20\n") != std::string::npos; }, 20000))
      << "the mouse was not read; log:\n" << Log();
  // The window is made beside the read of the mouse: what it opens shows within the second.
  EXPECT_FALSE(WaitFor([&] { return XConnectionsOf(server_.Display(), program.Pid()) != 1; },
                       1500))
      << XConnectionsOf(server_.Display(), program.Pid()) << " connections";

  Child second = Start();
  EXPECT_EQ(second.Wait(10000), std::optional<int>(0));
  apptest::XClient x(server_.Display());
  ASSERT_TRUE(WaitFor([&] { return x.WindowOf(program.Pid()) != 0; }, 20000)) << Log();
  EXPECT_TRUE(WaitFor([&] { return XConnectionsOf(server_.Display(), program.Pid()) == 2; }, 15000))
      << XConnectionsOf(server_.Display(), program.Pid()) << " connections";

  Child exit = Start({"exit"});
  EXPECT_EQ(exit.Wait(10000), std::optional<int>(0));
  EXPECT_EQ(program.Wait(10000), std::optional<int>(0)) << Log();
}

TEST_F(ProgramTest, ExitWithNothingRunningEndsAtOnceWithoutAWindow) {
  Child program = Start({"EXIT"});
  EXPECT_EQ(program.Wait(10000), std::optional<int>(0));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/runtime/KavrinDireZerud/KavrinDireZerud.socket"));
}

}  // namespace
