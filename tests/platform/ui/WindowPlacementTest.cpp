#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

#include <functional>
#include <optional>

#include "platform/ui/CaptionDrag.h"
#include "platform/ui/WindowPlacement.h"
#include "tests/platform/ui/QtTestSupport.h"

namespace {

TEST(WindowPlacementTest, CentresOverTheOwnerInsideAnAreaThatHoldsIt) {
  const QRect screen(0, 0, 1280, 800);
  const QRect workArea(0, 0, 1280, 770);
  const QRect main(210, 120, 860, 560);
  const QRect dialog(0, 0, 420, 222);
  struct Case {
    const char* name;
    QRect frame;
    std::optional<QRect> owner;
    QRect available;
    QPoint at;
  } cases[] = {
      {"over the owner", dialog, main, workArea, QPoint(430, 289)},
      // A desktop that is still starting can report an area that does not hold the owner.
      {"over the owner, an area without it", dialog, main, QRect(0, 0, 400, 332),
       QPoint(430, 289)},
      {"kept inside the area", dialog, QRect(1000, 560, 260, 200), workArea, QPoint(860, 548)},
      {"kept inside the screen, an area without the owner", dialog, QRect(1000, 560, 260, 200),
       QRect(0, 0, 400, 332), QPoint(860, 549)},
      {"no owner: over the area", QRect(0, 0, 860, 560), std::nullopt, workArea,
       QPoint(210, 105)},
      {"no owner: over the screen, an area too small", QRect(0, 0, 860, 560), std::nullopt,
       QRect(0, 0, 400, 332), QPoint(210, 120)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::CentredPosition(c.frame, c.owner, c.available, screen), c.at) << c.name;
  }
}

// Wherever the owner lies, the dialog that fits the area lies wholly inside it, all four edges:
// an owner in a corner or at an edge of the area, or partly off the screen (the area does not
// hold it: the screen's edges then). A work area with panels at its top and left shows the area's
// own edges apart from the screen's.
TEST(WindowPlacementTest, TheDialogKeepsEachEdgeInsideTheAreaWhereverTheOwnerLies) {
  const QRect screen(0, 0, 1280, 800);
  const QRect workArea(40, 30, 1240, 740);  // x 40 to 1279, y 30 to 769
  const QSize dialog(420, 222);
  const QSize small(260, 200);
  struct Case {
    const char* name;
    QRect owner;
    QPoint at;
    QRect inside;
  } cases[] = {
      {"owner in the top-left corner", QRect(QPoint(40, 30), small), QPoint(40, 30), workArea},
      {"owner in the top-right corner", QRect(QPoint(1020, 30), small), QPoint(860, 30),
       workArea},
      {"owner in the bottom-left corner", QRect(QPoint(40, 570), small), QPoint(40, 548),
       workArea},
      {"owner in the bottom-right corner", QRect(QPoint(1020, 570), small), QPoint(860, 548),
       workArea},
      {"owner at the top edge", QRect(QPoint(510, 30), small), QPoint(430, 30), workArea},
      {"owner at the bottom edge", QRect(QPoint(510, 570), small), QPoint(430, 548), workArea},
      {"owner at the left edge", QRect(QPoint(40, 300), small), QPoint(40, 289), workArea},
      {"owner at the right edge", QRect(QPoint(1020, 300), small), QPoint(860, 289), workArea},
      {"owner partly above the screen", QRect(QPoint(500, -150), small), QPoint(420, 0), screen},
      {"owner partly left of the screen", QRect(QPoint(-200, 300), small), QPoint(0, 289),
       screen},
      {"owner partly past the bottom-right corner", QRect(QPoint(1150, 700), small),
       QPoint(860, 578), screen},
  };
  for (const Case& c : cases) {
    const QPoint at = ui::CentredPosition(QRect(QPoint(0, 0), dialog), c.owner, workArea, screen);
    const QRect placed(at, dialog);
    EXPECT_GE(placed.top(), c.inside.top()) << c.name << ": the title bar is out of reach";
    EXPECT_GE(placed.left(), c.inside.left()) << c.name;
    EXPECT_LE(placed.right(), c.inside.right()) << c.name;
    EXPECT_LE(placed.bottom(), c.inside.bottom()) << c.name;
    EXPECT_EQ(at, c.at) << c.name;
  }
  // A dialog larger than the area keeps its top-left corner, and so its title bar, on it.
  const QRect main(210, 120, 860, 560);
  EXPECT_EQ(ui::CentredPosition(QRect(0, 0, 420, 900), main, workArea, screen), QPoint(430, 30));
  EXPECT_EQ(ui::CentredPosition(QRect(0, 0, 1400, 222), main, workArea, screen), QPoint(40, 289));
  EXPECT_EQ(ui::CentredPosition(QRect(0, 0, 1400, 900), std::nullopt, QRect(), screen),
            QPoint(0, 0));
}

// Qt's frame of a window counts only when it holds the window: on X11 Qt reads the margins off
// the window manager's frame window when they are not published, and keeps what it read until the
// window next moves or resizes.
TEST(WindowPlacementTest, AFrameThatDoesNotHoldTheWindowIsNoFrame) {
  const QRect main(210, 120, 860, 560);
  struct Case {
    const char* name;
    QRect frame;
    QRect place;
  } cases[] = {
      {"a frame around the window", QRect(205, 95, 870, 590), QRect(205, 95, 870, 590)},
      {"no frame", main, main},
      {"a frame read while the window manager builds it", QRect(210, 120, 1, 1), main},
      {"the frame of a window not made yet", QRect(210, 120, 859, 559), main},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::FramedPlace(c.frame, main), c.place) << c.name;
  // The macro manager, not made yet, over a main window whose frame was read halfway lands
  // centred on the main window.
  const QRect screen(0, 0, 1280, 800);
  EXPECT_EQ(ui::CentredPosition(ui::FramedPlace(QRect(0, 0, 599, 379), QRect(0, 0, 600, 380)),
                                ui::FramedPlace(QRect(210, 120, 1, 1), main), screen, screen),
            QPoint(340, 210));
}

// A frameless dialog over a shown owner, centred and shown.
struct Placed {
  Placed() : dialog(&owner, Qt::Dialog | Qt::FramelessWindowHint) {
    owner.setGeometry(100, 100, 400, 300);
    owner.show();
    dialog.resize(200, 100);
    ui::CenterWindow(&dialog);
    at = dialog.pos();
    dialog.show();
    uitest::Drain();
  }
  // Moves the dialog as a window manager does, and what the screen shows afterwards.
  QPoint MovedAway() {
    dialog.move(0, 0);
    uitest::Drain();
    return dialog.pos();
  }
  QWidget owner;
  QDialog dialog;
  QPoint at;
};

TEST(WindowPlacementTest, ANewWindowMovedByTheWindowManagerGoesBack) {
  Placed p;
  EXPECT_EQ(p.at, QPoint(200, 200));
  EXPECT_EQ(p.MovedAway(), p.at);
  EXPECT_EQ(p.MovedAway(), p.at);
}

TEST(WindowPlacementTest, TheKeepingEndsWithTheUsersInputADragOrAnInsistingWindowManager) {
  struct Case {
    const char* name;
    std::function<void(Placed&)> end;
    int movesKept;
  } cases[] = {
      {"a press", [](Placed& p) { uitest::Press(&p.dialog, QPoint(5, 5)); }, 0},
      // A keyboard move of the window just opened stays where the user put it.
      {"a key press",
       [](Placed& p) {
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier);
         QApplication::sendEvent(&p.dialog, &press);
         QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::AltModifier);
         QApplication::sendEvent(&p.dialog, &release);
       },
       0},
      {"a drag", [](Placed& p) { ui::BeginCaptionDrag(&p.dialog, QPoint(205, 205)); }, 0},
      {"hidden and shown again",
       [](Placed& p) {
         p.dialog.hide();
         p.dialog.show();
         uitest::Drain();
       },
       0},
      {"a window manager that insists", [](Placed&) {}, 3},
  };
  for (const Case& c : cases) {
    Placed p;
    c.end(p);
    for (int i = 0; i < c.movesKept; ++i) EXPECT_EQ(p.MovedAway(), p.at) << c.name;
    EXPECT_EQ(p.MovedAway(), QPoint(0, 0)) << c.name;
    uitest::Release(&p.dialog, QPoint(5, 5));
  }
}

}  // namespace
