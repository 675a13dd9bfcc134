#pragma once

// The built program with the simulated mouse under openbox on an X server of its own, seen from
// outside as a user sees it: its windows found by their size (the skin's), clicked at the
// skin's rectangles, and captured once the screen has settled. Shared by the end-to-end tests
// that walk through the program's windows.
#include <unistd.h>

#include <QDir>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "resources/INIFile.h"
#include "resources/SkinPath.h"
#include "tests/app/DesktopUnderX.h"

namespace apptest {

class OpenboxProgram : protected DesktopOnScreen {
 protected:
  static constexpr int kMenuItemHeight = 17;
  static constexpr QSize kMenuSize{128, 375};
  // The shortcut, program and profile dialogs.
  static constexpr QSize kDialogSize{420, 222};

  OpenboxProgram() : DesktopOnScreen(1280, 800) {}

  static bool OpenboxInstalled() { return ::access("/usr/bin/openbox", X_OK) == 0; }

  // Opens the session, starts openbox and reads the program folder's skin; with
  // `waitForWindowManager`, returns once openbox manages the screen. Empty when ready, else
  // what went wrong.
  std::string OpenDesktop(bool waitForWindowManager = true) {
    if (const std::string problem = OpenSession(); !problem.empty()) return problem;
    wm_ = session_->Tool("/usr/bin/openbox", {"--sm-disable"});
    if (!wm_) return "openbox is not installed";
    desk_ = std::make_unique<Desk>(server_.Display());
    x_ = std::make_unique<XClient>(server_.Display());
    if (!desk_->Connected() || !x_->Connected()) return "no connection to " + server_.Display();
    if (waitForWindowManager &&
        !testutil::WaitUntilWindowsAreManaged(server_.Display().c_str()))
      return "openbox did not start";
    if (skin_.SetFile(QStringLiteral(KDZ_PROGRAM_DIR "/Setup.ini").toStdU16String()) != 1)
      return "no Setup.ini in " KDZ_PROGRAM_DIR;
    QDir().mkpath(QStringLiteral(KDZ_SCREEN_DIR));
    return std::string();
  }

  QRect Rect(const char16_t* section, const char16_t* key) {
    int32_t v[4] = {};
    skin_.GetInts(section, key, v, 4);
    return QRect(v[0], v[1], v[2], v[3]);
  }
  QRect RowRect(int row) {
    const std::u16string key = u"KeyWindowRect_" + std::u16string(1, char16_t(u'0' + row));
    return Rect(u"KeyDefineSettingPage", key.c_str());
  }

  // A window of the program whose place on the screen `match` accepts, once there is one.
  std::optional<Desk::Found> FindWindow(const std::function<bool(const QRect&)>& match,
                                        int timeoutMs = 15000) {
    std::optional<Desk::Found> found;
    WaitFor(
        [&] {
          for (const Desk::Found& f : desk_->WindowsOf(program_.Pid())) {
            if (match(f.geometry)) {
              found = f;
              return true;
            }
          }
          return false;
        },
        timeoutMs);
    return found;
  }
  // The place on the screen of a window of the program that `match` accepts, once there is one.
  std::optional<QRect> Find(const std::function<bool(const QRect&)>& match, int timeoutMs = 15000) {
    const std::optional<Desk::Found> found = FindWindow(match, timeoutMs);
    return found ? std::optional<QRect>(found->geometry) : std::nullopt;
  }
  std::optional<QRect> FindSized(QSize size, int timeoutMs = 15000) {
    return Find([size](const QRect& r) { return r.size() == size; }, timeoutMs);
  }
  bool Gone(QSize size) {
    return WaitFor([&] { return !FindSized(size, 0); }, 15000);
  }

  // Starts the program and waits for its main window.
  void StartProgram() {
    program_ = session_->Program(KDZ_PROGRAM);
    // The main window has the size of its background.
    const QSize size =
        QImage(QStringLiteral(KDZ_PROGRAM_DIR "/Skin/MainWindow_BackGround.png")).size();
    std::optional<QRect> main = FindSized(size, 10000);
    if (!main) {
      // openbox, while it is still starting, can let a window's map request go: the window
      // stays unmapped though the program showed it. The test maps it again, as the program
      // asked, and waits on.
      desk_->MapAgain(program_.Pid(), size);
      main = FindSized(size, 10000);
    }
    ASSERT_TRUE(main) << "no main window; log:\n" << session_->Log();
    main_ = *main;
  }
  // A skinned dialog of `size` once it is ready for the user: it rests centred on the main window,
  // where the program places it, and has the keyboard (the window manager gives it the focus).
  // Its place then, or where it is when that did not come within 15 s; empty when none opened.
  std::optional<QRect> FindDialog(QSize size) {
    std::optional<Desk::Found> dialog = FindWindow([&](const QRect& r) { return r.size() == size; },
                                                  15000);
    if (!dialog) return std::nullopt;
    WaitFor(
        [&] {
          const std::optional<Desk::Found> now =
              FindWindow([&](const QRect& r) { return r.size() == size; }, 0);
          if (now) dialog = now;
          return now && (now->geometry.center() - main_.center()).manhattanLength() <= 2 &&
                 desk_->HasFocus(now->window);
        },
        15000);
    return dialog->geometry;
  }
  // Waits until the keyboard's input goes to the program's window `w`; false after 15 s.
  bool Focused(const Desk::Found& w) {
    return WaitFor([&] { return desk_->HasFocus(w.window); }, 15000);
  }

  void ClickMain(const QRect& inWindow) { desk_->Click(main_.topLeft() + inWindow.center()); }
  // A click on the main window's button of `key`. Clicks reach the program in the order they
  // are made; a test that looks at what one does waits for it to show.
  void ClickButton(const char16_t* key) { ClickMain(Rect(u"MainWindow", key)); }
  // Waits until the main window shows the page of skin section `section`: most of the page's
  // sheet where the page lies, in a settled frame. False after 15 s.
  bool ShowsPage(const char16_t* section) {
    const QRect page = Rect(section, u"WindowsRect");
    const QImage sheet = QImage(QString::fromStdString(resources::SkinPath(
                                    KDZ_PROGRAM_DIR, skin_.GetString(section, u"NormalImage"))))
                             .convertToFormat(QImage::Format_RGB32);
    QImage shot;
    return x_->CaptureWhen(
        main_, [&](const QImage& s) { return Agreement(s, sheet, page) > 0.6; }, shot);
  }
  // A click on the main window's tab or mode button of `key`, and the wait until the button
  // shows checked (its face of the down sheet): the program has handled the click and shown
  // what it chose. Other clicks made while it still changes the view could be lost in the
  // change, as a user's would.
  bool Choose(const char16_t* key) {
    const QRect button = Rect(u"MainWindow", key);
    const QImage checked = QImage(QString::fromStdString(resources::SkinPath(
                                      KDZ_PROGRAM_DIR, skin_.GetString(u"MainWindow", u"DownImage"))))
                               .convertToFormat(QImage::Format_RGB32)
                               .copy(button);
    ClickMain(button);
    QImage shot;
    if (x_->CaptureWhen(button.translated(main_.topLeft()),
                        [&](const QImage& s) { return s == checked; }, shot))
      return true;
    Save(x_->Capture(QRect(0, 0, 1280, 800)), "NotChosen.png");
    return false;
  }
  // The button page in the fourth mode, where a row opens the function menu.
  void ShowFourthMode() {
    ASSERT_TRUE(Choose(u"KeyKeyDefineSettingRect")) << "the button page did not show";
    ASSERT_TRUE(Choose(u"KeyConfigFile4Rect")) << "the fourth mode did not show";
  }

  // Whether the main window shows `inMain` as the skin image `sheet` has it there, within 15 s:
  // the page of that sheet is on the screen.
  bool Shows(const QRect& inMain, const char* sheet) {
    const QString file = QStringLiteral(KDZ_PROGRAM_DIR "/Skin/") + QString::fromLatin1(sheet);
    const QImage image = QImage(file).convertToFormat(QImage::Format_RGB32).copy(inMain);
    QImage shot;
    return x_->CaptureWhen(inMain.translated(main_.topLeft()),
                           [&](const QImage& s) { return s == image; }, shot);
  }

  // A choice of the function menu of the fourth mode's row 4.
  void ChooseFunction(int major) {
    ASSERT_NO_FATAL_FAILURE(ShowFourthMode());
    const std::optional<QRect> menu = OpenMenu(4);
    ASSERT_TRUE(menu) << "no function menu";
    desk_->Click(MenuItem(*menu, major - 1));
  }

  // A click on a row of the button page and the function menu it opens.
  std::optional<QRect> OpenMenu(int row) {
    ClickMain(RowRect(row));
    return FindSized(kMenuSize);
  }
  QPoint MenuItem(const QRect& menu, int item) {
    return menu.topLeft() + QPoint(menu.width() / 2, item * kMenuItemHeight + kMenuItemHeight / 2);
  }
  // The hover on the menu's first item, and the macro submenu it opens beside the menu.
  std::optional<QRect> OpenMacroSubmenu(const QRect& menu) {
    desk_->MoveTo(MenuItem(menu, 0));
    // Beside the menu, level with the first item (it opens no lower).
    std::optional<QRect> submenu = Find([&](const QRect& r) {
      return r.left() >= menu.right() && r.width() == kMenuSize.width() && r.top() <= menu.top();
    });
    if (submenu) Settled(*submenu);
    return submenu;
  }

  // What the screen shows of `area` once two captures 100 ms apart agree.
  QImage Settled(const QRect& area) { return x_->SettledCapture(area); }
  void Save(const QImage& shot, const char* name) {
    EXPECT_TRUE(shot.save(QStringLiteral(KDZ_SCREEN_DIR "/") + QString::fromLatin1(name)));
  }
  // The ten rows on the screen, with the pointer away from them.
  QImage Rows() {
    desk_->MoveTo(QPoint(2, 2));
    QRect rows;
    for (int i = 0; i < 10; ++i) rows |= RowRect(i);
    return Settled(rows.translated(main_.topLeft()));
  }

  std::optional<Child> wm_;
  std::unique_ptr<Desk> desk_;
  std::unique_ptr<XClient> x_;
  CINIFile skin_;
  Child program_;
  QRect main_;
};

}  // namespace apptest
