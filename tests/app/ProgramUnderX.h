#pragma once

// The built program on an X server of its own: an Xvfb started for the purpose, the program
// started with an environment of the caller's choosing (testutil::Child), and an X client that
// finds its window, captures it and clicks into it (uitest::XClient). Shared by the end-to-end
// tests and the benchmarks.
#include <sys/stat.h>

#include <QImage>
#include <QRect>

#include <string>

#include "tests/platform/desktop/ChildProcess.h"
#include "tests/platform/desktop/XvfbServer.h"
// After Qt's headers: Xlib defines macros (None, Bool, Status) that Qt's own names would meet.
#include "tests/platform/ui/XClient.h"
#include "tests/platform/desktop/WindowManagerReady.h"

namespace apptest {

using testutil::Child;
using testutil::Clock;
using testutil::WaitFor;
using uitest::XClient;

// The share of pixels in `area` on which two pictures agree: how much of a page's sheet the
// screen shows where the page lies (its controls cover the rest).
inline double Agreement(const QImage& a, const QImage& b, const QRect& area) {
  long same = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) same += a.pixel(x, y) == b.pixel(x, y);
  return static_cast<double>(same) / (static_cast<double>(area.width()) * area.height());
}

// The inode of a file, 0 when it is missing: a file written again atomically (a temporary file
// renamed over it) gets a new one.
inline ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The default files of the four modes in the data folder `data` (XDG_DATA_HOME), which Apply
// writes last: once all of them are new, the mouse holds what Apply wrote.
class DefaultFiles {
 public:
  explicit DefaultFiles(const std::string& data) : folder_(data + "/Kavrin-Velro-4417/DefaultCfg/") {
    for (int m = 0; m < 4; ++m) before_[m] = Inode(Path(m));
  }
  std::string Path(int mode) const { return folder_ + "default" + std::to_string(mode); }
  // Whether each of the four has been written since the object was made.
  bool AllWritten() const {
    for (int m = 0; m < 4; ++m) {
      const ino_t now = Inode(Path(m));
      if (now == 0 || now == before_[m]) return false;
    }
    return true;
  }

 private:
  std::string folder_;
  ino_t before_[4] = {};
};

// The session bus address of a program started in the folder `folder`: one that connects to
// nothing, so the program goes without a bus at once. With no address at all the bus library
// forks to launch a bus, and a fork while other threads allocate leaves the child hanging in
// the allocator of AddressSanitizer (that of GCC 12 does not guard it against fork).
inline std::string NoSessionBus(const std::string& folder) {
  return "unix:path=" + folder + "/no-session-bus";
}

// An Xvfb on a display number it picks itself, with a white root window.
class Xvfb : public testutil::XvfbServer {
 public:
  Xvfb(int width, int height)
      : XvfbServer(std::to_string(width) + "x" + std::to_string(height) + "x24", {"-wr"}) {}
};

}  // namespace apptest
