/*
 * Tests two skinned dialogs: a warning dialog with OK and Cancel buttons, and a progress dialog
 * holding a bitmap progress bar. Each fixture saves pictures into a temporary folder and writes a
 * skin text naming them. Each test builds a dialog from the ini, that folder, a section name and
 * an owner, then calls Create, which reads the section and lays the window out. The warning
 * dialog's DoModal shows it and returns the button's result. The expectations show that the
 * coordinate sheet's pixel at (x, y) is qRgb(x, y, 0x80), so a rendered pixel tells which part of
 * the sheet was drawn there.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTimer>

#include <functional>

#include "skin/ProgressDlg.h"
#include "skin/WarningDlg.h"
#include "tests/skin/SkinFixture.h"
#include "tests/platform/ui/QtTestSupport.h"

namespace {

using skintest::SkinFixture;
using uitest::CoordinateSheet;
using uitest::Solid;

// The skin names files with backslashes while SetUp saves them with slashes; the tests expect both
// to reach the same files. NoSheet's none.png is never saved, so that section yields a dialog
// without a sheet.
const char kWarningSkin[] =
    "[RestoreWarningDialog]\n"
    "WindowsRect=0,0,200,120\n"
    "NormalImage=warn\\normal.png\n"
    "OverImage=warn\\over.png\n"
    "DownImage=warn\\down.png\n"
    "BackGroundMaskImage=warn\\mask.bmp\n"
    "Visable=1\n"
    "KeyOKRect=20,80,60,24\n"
    "KeyCancleRect=120,80,60,24\n"
    "[NoSheet]\n"
    "WindowsRect=0,0,200,120\n"
    "NormalImage=warn\\none.png\n"
    "BackGroundMaskImage=warn\\mask.bmp\n"
    "KeyOKRect=20,80,60,24\n"
    "KeyCancleRect=120,80,60,24\n";

class WarningDlgTest : public SkinFixture {
 protected:
  void SetUp() override {
    // The owner is shown at a known place so the dialog's centring on it can be checked.
    ShowOwner(QRect(100, 100, 600, 400));
    dir.Save("warn/normal.png", CoordinateSheet(200, 120));
    dir.Save("warn/over.png", Solid(200, 120, QColor(0, 200, 0)));
    dir.Save("warn/down.png", Solid(200, 120, QColor(0, 0, 200)));
    QImage mask = Solid(200, 120, Qt::black);
    for (int y = 0; y < 10; ++y) {
      // Marks the triangle x < 10 - y in magenta: row 0 gets columns 0 to 9, row 9 only column 0,
      // and the mask tests expect those pixels to be cut out.
      for (int x = 0; x < 10 - y; ++x) mask.setPixel(x, y, qRgb(255, 0, 255));  // cut corner
    }
    dir.Save("warn/mask.bmp", mask, "BMP");
    WriteSkin(kWarningSkin);
  }
  // Runs the dialog modally and does `act` once it runs.
  int RunModal(CWarningDlg& dialog, std::function<void()> act) {
    // A zero timer fires only once DoModal's loop runs; the visibility check keeps `act` from
    // working on a dialog that never showed.
    QTimer::singleShot(0, [&dialog, act] {
      if (dialog.isVisible()) act();
    });
    // Ends the run with -1 so a missed `act` fails the result check instead of blocking; the
    // dialog as context drops the timer if the dialog goes first.
    QTimer::singleShot(3000, &dialog, [&dialog] { dialog.done(-1); });  // guards a hang only
    return dialog.DoModal();
  }
};

TEST_F(WarningDlgTest, SkinShapesSizesAndCentresTheDialog) {
  CWarningDlg dialog(ini, dir.Path(), "RestoreWarningDialog", &owner);
  dialog.Create();
  EXPECT_EQ(dialog.size(), QSize(200, 120));
  EXPECT_EQ(dialog.frameGeometry().center(), owner.frameGeometry().center());
  // Create lays the dialog out without showing it.
  EXPECT_FALSE(dialog.isVisible());  // the modal run shows it
  EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0)));
  EXPECT_FALSE(dialog.mask().contains(QPoint(9, 0)));
  EXPECT_TRUE(dialog.mask().contains(QPoint(10, 0)));
  EXPECT_TRUE(dialog.mask().contains(QPoint(199, 119)));

  EXPECT_EQ(dialog.OkButton().geometry(), QRect(20, 80, 60, 24));
  EXPECT_EQ(dialog.CancelButton().geometry(), QRect(120, 80, 60, 24));
  // Whole sheet as background; the buttons' faces are cut at their own rectangles.
  EXPECT_EQ(uitest::Render(dialog).pixel(5, 50), qRgb(5, 50, 0x80));
  // The OK button sits at (20, 80), so its pixel (1, 2) shows the sheet at (21, 82).
  EXPECT_EQ(uitest::Render(dialog.OkButton()).pixel(1, 2), qRgb(21, 82, 0x80));
  // Cancel sits at (120, 80), so its pixel (59, 23) shows the sheet at (179, 103).
  EXPECT_EQ(uitest::Render(dialog.CancelButton()).pixel(59, 23), qRgb(179, 103, 0x80));
}

TEST_F(WarningDlgTest, OkCancelAndEscapeEndTheModalRun) {
  struct Case {
    const char* name;
    std::function<void(CWarningDlg&)> act;
    int result;
  } cases[] = {
      {"OK", [](CWarningDlg& d) { uitest::Click(&d.OkButton(), QPoint(5, 5)); }, ui::IDOK},
      {"Cancel", [](CWarningDlg& d) { uitest::Click(&d.CancelButton(), QPoint(5, 5)); },
       ui::IDCANCEL},
      {"Escape",
       [](CWarningDlg& d) {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&d, &escape);
       },
       ui::IDCANCEL},
      {"close", [](CWarningDlg& d) { d.close(); }, ui::IDCANCEL},
  };
  for (const Case& c : cases) {
    // A fresh dialog for each case, since each case ends its modal run.
    CWarningDlg dialog(ini, dir.Path(), "RestoreWarningDialog", &owner);
    EXPECT_EQ(RunModal(dialog, [&] { c.act(dialog); }), c.result) << c.name;
  }
}

TEST_F(WarningDlgTest, CommandsFromOtherControlsAreLeftToTheDefaultHandling) {
  CWarningDlg dialog(ini, dir.Path(), "RestoreWarningDialog", &owner);
  dialog.Create();
  dialog.show();
  CBitmapBtn other;
  other.Create(QString(), QRect(0, 0, 10, 10), &dialog);
  // A command whose lParam is some other control's handle returns 0 and leaves the dialog open;
  // only OK's handle ends it.
  EXPECT_EQ(ui::SendMessage(&dialog, ui::WM_COMMAND, 0, ui::HandleOf(&other)), 0);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(ui::SendMessage(&dialog, ui::WM_COMMAND, 0, ui::HandleOf(&dialog.OkButton())), 1);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), ui::IDOK);
}

TEST_F(WarningDlgTest, WithoutItsSheetTheDialogStillHasItsButtons) {
  CWarningDlg dialog(ini, dir.Path(), "NoSheet", &owner);
  dialog.Create();
  // Without a sheet there is no mask and no background brush, yet buttons and centring still come
  // from the section.
  EXPECT_TRUE(dialog.mask().isEmpty());
  EXPECT_EQ(dialog.BackgroundBrush().style(), Qt::NoBrush);
  EXPECT_EQ(dialog.OkButton().geometry(), QRect(20, 80, 60, 24));
  EXPECT_EQ(dialog.CancelButton().geometry(), QRect(120, 80, 60, 24));
  EXPECT_EQ(dialog.frameGeometry().center(), owner.frameGeometry().center());
}

TEST_F(WarningDlgTest, APressOnTheBackgroundDragsTheDialog) {
  CWarningDlg dialog(ini, dir.Path(), "RestoreWarningDialog", &owner);
  dialog.Create();
  dialog.show();
  const QPoint ownerAt = owner.pos();
  const QPoint start = dialog.pos();
  // Global position of the press; the drag moves the dialog by the pointer's offset from it.
  const QPoint press = dialog.mapToGlobal(QPoint(100, 20));
  uitest::Press(&dialog, QPoint(100, 20));
  uitest::Drain();
  uitest::Mouse(&dialog, QEvent::MouseMove, QPoint(100, 20), Qt::NoButton, Qt::LeftButton,
                press + QPoint(30, 20));
  EXPECT_EQ(dialog.pos(), start + QPoint(30, 20));
  // After the release, a later move leaves the dialog where the drag put it.
  uitest::Mouse(&dialog, QEvent::MouseButtonRelease, QPoint(70, 0), Qt::LeftButton,
                Qt::NoButton, press + QPoint(30, 20));
  uitest::Mouse(&dialog, QEvent::MouseMove, QPoint(70, 0), Qt::NoButton, Qt::LeftButton,
                press + QPoint(90, 90));
  EXPECT_EQ(dialog.pos(), start + QPoint(30, 20));
  EXPECT_EQ(owner.pos(), ownerAt);  // the owner heard of the press but stays put
  // The owner is told of the press once but does not move with the dialog.
  EXPECT_EQ(owner.Of(ui::WM_LBUTTONDOWN).size(), 1u);
}

class ProgressDlgTest : public SkinFixture {
 protected:
  // No owner is shown here; the progress dialog is built with a null owner.
  void SetUp() override {
    dir.Save("p/normal.png", CoordinateSheet(240, 60));
    dir.Save("p/down.png", Solid(240, 60, QColor(30, 140, 230)));
    WriteSkin(
        "[ApplyProgressDialog]\nWindowsRect=0,0,240,60\nNormalImage=p\\normal.png\n"
        "DownImage=p\\down.png\nVisable=1\nProgressBarRect=20,30,200,10\n");
  }
};

TEST_F(ProgressDlgTest, BarFillsItsShareAndRepaintsAtOnce) {
  CProgressDlg dialog(ini, dir.Path(), "ApplyProgressDialog", nullptr);
  dialog.Create();
  EXPECT_TRUE(dialog.isVisible());
  CBitmapProgressBar& bar = dialog.ProgressBar();
  EXPECT_EQ(bar.geometry(), QRect(20, 30, 200, 10));
  EXPECT_EQ(bar.GetPos(), 0);

  const QRgb fill = qRgb(30, 140, 230);
  struct Case {
    int set, stored, fillWidth;
  } cases[] = {{45, 45, 90}, {0, 0, 0}, {100, 100, 200}, {-5, 0, 0}, {150, 100, 200}, {1, 1, 2}};
  for (const Case& c : cases) {
    bar.SetPos(c.set);
    EXPECT_EQ(bar.GetPos(), c.stored) << c.set;
    EXPECT_EQ(bar.FillWidth(bar.width()), c.fillWidth) << c.set;
    const QImage shown = uitest::Render(bar);
    if (c.fillWidth > 0) {
      // The last filled column shows the DownImage colour.
      EXPECT_EQ(shown.pixel(c.fillWidth - 1, 5), fill) << c.set;
    }
    if (c.fillWidth < 200) {
      // The first unfilled column shows the normal sheet at the bar's own place: column x of the
      // bar at row 5 is sheet pixel (20 + x, 35).
      EXPECT_EQ(shown.pixel(c.fillWidth, 5), qRgb(20 + c.fillWidth, 35, 0x80)) << c.set;
    }
  }

  // The window must be exposed, or SetPos could not paint.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, uitest::kWaitMs));
  uitest::EventCounter paints(&bar, QEvent::Paint);
  bar.SetPos(60);
  EXPECT_GE(paints.count, 1);  // painted inside SetPos, with no event loop run
}

// The bar is drawn off screen only where it is painted: each part painted alone shows what the
// whole bar shows there.
TEST_F(ProgressDlgTest, APartOfTheBarPaintsAsTheWholeBarDoes) {
  CProgressDlg dialog(ini, dir.Path(), "ApplyProgressDialog", nullptr);
  dialog.Create();
  CBitmapProgressBar& bar = dialog.ProgressBar();
  bar.SetPos(45);
  const QImage whole = uitest::Render(bar);
  for (const QRect part : {QRect(0, 0, 30, 10), QRect(80, 2, 20, 6), QRect(150, 0, 50, 10)}) {
    // Black background, so any pixel the partial render leaves out differs from the whole render.
    QImage painted(part.size(), QImage::Format_RGB32);
    painted.fill(Qt::black);
    bar.render(&painted, QPoint(), QRegion(part));
    EXPECT_EQ(painted, whole.copy(part)) << part.x() << "," << part.y();
  }
}

TEST(BitmapProgressBarTest, EmptyRangeFillsNothing) {
  CBitmapProgressBar bar;
  // An empty range: SetPos(9) stores 5 and nothing is filled.
  bar.SetRange(5, 5);
  bar.SetPos(9);
  EXPECT_EQ(bar.GetPos(), 5);
  EXPECT_EQ(bar.FillWidth(200), 0);
  bar.SetRange(0, 100);
  bar.SetPos(45);
  EXPECT_EQ(bar.FillWidth(200), 90);
  // A zero-wide bar fills nothing even at 45 of 100.
  EXPECT_EQ(bar.FillWidth(0), 0);
}

}  // namespace
