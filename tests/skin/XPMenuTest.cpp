// The tray's owner-drawn popup menu: how one item looks, and how the menu is tracked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/IconTable.h"
#include "skin/XPMenu.h"
#include "tests/platform/ui/QtTestSupport.h"

namespace {

// Ids the IconTable looks up under the temporary folder's Icons directory.
constexpr int kIcon = 300;      // a 16x16 test icon whose top-left pixel is marked
constexpr int kMissing = 301;   // no file
const QRgb kIconBody = qRgb(0x20, 0xC0, 0x20);
const QRgb kIconCorner = qRgb(0xFF, 0x00, 0x80);
// Strip, body and inset colours the expectations below take from DrawItem.
const QRgb kStrip = qRgb(0xDB, 0xD8, 0xD1);
const QRgb kBody = qRgb(0xF9, 0xF8, 0xF7);
const QRgb kInset = qRgb(0xB1, 0xB9, 0xCF);
const QRgb kBlack = qRgb(0, 0, 0);

class XPMenuTest : public ::testing::Test {
 protected:
  // The icon is 16x16 with one marked corner pixel, so pixel checks show where its top-left
  // landed.
  XPMenuTest() : icons(dir.Path()) {
    QImage icon = uitest::Solid(16, 16, QColor(kIconBody));
    icon.setPixel(0, 0, kIconCorner);
    dir.Save(QStringLiteral("Icons/%1.png").arg(kIcon), icon);
  }

  // One item drawn alone into a 100x22 image over a grey that shows what is left unpainted.
  QImage Draw(const tagXPMENUITEM* item, bool selected) {
    // A fresh menu each time, so no earlier selection or layout affects the drawing.
    CXPMenu menu(icons);
    QImage image(100, 22, QImage::Format_RGB32);
    // Dark grey that DrawItem never paints, so untouched pixels show up as 0x55.
    image.fill(qRgb(0x55, 0x55, 0x55));
    QPainter painter(&image);
    menu.DrawItem(painter, QRect(0, 0, 100, 22), item, selected);
    return image;
  }

  // Declared before `icons`, so the folder exists when the initializer list passes its path to the
  // table.
  uitest::TempDir dir;
  ui::IconTable icons;
};

// --- Drawing ---------------------------------------------------------------------------------

struct PixelCase {
  const char* what;
  bool selected;
  int icon;
  QPoint at;
  QRgb expected;
};

TEST_F(XPMenuTest, DrawsStripBodyFrameInsetAndIconAtTheirPlaces) {
  // Unselected: strip in columns 0 to 24, body from 25, icon at (3, 3) covering 3 to 18. Selected:
  // black outer frame, inset inside it, icon one pixel up and left (2 to 17). A missing icon
  // leaves the colour below it.
  const PixelCase cases[] = {
      {"strip", false, kIcon, {0, 0}, kStrip},
      {"strip, last column", false, kIcon, {24, 21}, kStrip},
      {"body, first column", false, kIcon, {25, 0}, kBody},
      {"body, right edge", false, kIcon, {99, 21}, kBody},
      {"icon top-left", false, kIcon, {3, 3}, kIconCorner},
      {"icon body", false, kIcon, {18, 18}, kIconBody},
      {"left of the icon", false, kIcon, {2, 3}, kStrip},
      {"below the icon", false, kIcon, {3, 19}, kStrip},
      {"missing icon leaves the strip", false, kMissing, {3, 3}, kStrip},
      {"frame top-left", true, kIcon, {0, 0}, kBlack},
      {"frame bottom-right", true, kIcon, {99, 21}, kBlack},
      {"frame on the strip's edge", true, kIcon, {25, 0}, kBlack},
      {"inset", true, kIcon, {1, 1}, kInset},
      {"inset, right", true, kIcon, {98, 20}, kInset},
      {"selected icon one pixel up and left", true, kIcon, {2, 2}, kIconCorner},
      {"selected icon body", true, kIcon, {17, 17}, kIconBody},
      {"nothing at the unselected place", true, kIcon, {18, 18}, kInset},
      {"missing icon leaves the inset", true, kMissing, {2, 2}, kInset},
  };
  for (const PixelCase& c : cases) {
    // Both icon fields get the same id, so the test does not depend on which one DrawItem uses.
    const tagXPMENUITEM item{c.icon, c.icon, QString()};
    EXPECT_EQ(Draw(&item, c.selected).pixel(c.at), c.expected) << c.what;
  }
}

TEST_F(XPMenuTest, NullItemDataDrawsNothing) {
  for (bool selected : {false, true}) {
    // A null item leaves the grey untouched in both states; the solid is converted to Draw's
    // format before comparing.
    const QImage image = Draw(nullptr, selected);
    EXPECT_EQ(image, uitest::Solid(100, 22, QColor(0x55, 0x55, 0x55))
                         .convertToFormat(QImage::Format_RGB32));
  }
}

// Columns of `image` in [from, to) that hold a dark (text) pixel.
bool HasInk(const QImage& image, int from, int to, QRgb background) {
  for (int x = from; x < to; ++x) {
    // Skips the top and bottom rows so a frame line there is not taken for text; a pixel counts
    // only if it differs from the background and its grey is below 128.
    for (int y = 1; y < image.height() - 1; ++y) {
      if (image.pixel(x, y) != background && qGray(image.pixel(x, y)) < 128) return true;
    }
  }
  return false;
}

TEST_F(XPMenuTest, TextStartsAt33OnOneLineAndIsCutAtTheRightEdge) {
  const tagXPMENUITEM shortItem{kMissing, kMissing, QStringLiteral("退出")};
  const QImage image = Draw(&shortItem, false);
  // Columns 25 to 32 hold no text, so the text begins at x = 33.
  EXPECT_FALSE(HasInk(image, 25, 33, kBody)) << "nothing before the text's left edge";
  EXPECT_TRUE(HasInk(image, 33, 60, kBody));

  // A text far longer than the item: drawn up to the edge, nothing beyond it, no second line.
  const tagXPMENUITEM longItem{kMissing, kMissing, QString(40, QChar(u'W'))};
  CXPMenu menu(icons);
  // 140 wide around a 100-wide item, so columns 100 to 139 show whether drawing leaks past the
  // item's edge.
  QImage wide(140, 22, QImage::Format_RGB32);
  wide.fill(qRgb(0x55, 0x55, 0x55));
  QPainter painter(&wide);
  menu.DrawItem(painter, QRect(0, 0, 100, 22), &longItem, false);
  // Ends painting before the pixels are read.
  painter.end();
  EXPECT_TRUE(HasInk(wide, 90, 100, kBody)) << "the text runs up to the edge";
  for (int x = 100; x < 140; ++x) {
    for (int y = 0; y < 22; ++y) ASSERT_EQ(wide.pixel(x, y), qRgb(0x55, 0x55, 0x55));
  }
}

// The first and last columns in [from, to) of `image` that hold a dark (text) pixel in rows
// [top, bottom); (to, from - 1) without one.
std::pair<int, int> InkColumns(const QImage& image, int from, int to, int top, int bottom) {
  // Starting with first past last makes a scan that finds nothing return an empty span, which the
  // caller's ASSERT_LE catches.
  int first = to, last = from - 1;
  for (int x = from; x < to; ++x) {
    for (int y = top; y < bottom; ++y) {
      // Only darkness counts here, with no background comparison, so any dark pixel can count.
      if (qGray(image.pixel(x, y)) >= 128) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  return {first, last};
}

// The text keeps 8 pixels from the strip (33 - 25) and as many from the item's right edge: the
// menu is as wide as its longest text needs, and never narrower than 100.
TEST_F(XPMenuTest, TheMenuIsWideEnoughForItsLongestTextWithItsMarginsOnBothSides) {
  constexpr int kMargin = 33 - 25;
  const QString tray[] = {QStringLiteral("显示主界面"), QStringLiteral("开机自动运行"),
                          QStringLiteral("退出")};
  const QString longer = QStringLiteral("Start automatically with the desktop");
  struct Case {
    const char* name;
    std::vector<QString> texts;
  } cases[] = {
      {"the tray's texts", {tray[0], tray[1], tray[2]}},
      {"a longer translation", {tray[0], longer, tray[2]}},
      {"a short text", {tray[2]}},
  };
  for (const Case& c : cases) {
    CXPMenu menu(icons);
    const QFontMetrics metrics(menu.font());
    std::vector<tagXPMENUITEM> items;
    int longest = 0;
    for (const QString& text : c.texts) {
      items.push_back({kMissing, kMissing, text});
      longest = std::max(longest, metrics.horizontalAdvance(text));
    }
    for (size_t i = 0; i < items.size(); ++i) {
      // A separator goes before the last item when there are two or more; the single-text case has
      // none.
      if (i > 0 && i == items.size() - 1) menu.AppendSeparator();
      menu.AppendItem(static_cast<uint16_t>(i + 1), &items[i]);
    }
    // For a longest text of 80 pixels: max(100, 33 + 80 + 8) = 121, and the menu is 123 with the
    // two extra pixels.
    EXPECT_EQ(menu.width(), std::max(100, 33 + longest + kMargin) + 2) << c.name;
    const QImage shown = uitest::Render(menu);
    for (int i = 0; i < menu.ItemCount(); ++i) {
      if (menu.IsSeparator(i)) continue;
      const QRect r = menu.ItemRect(i);
      EXPECT_EQ(r.width(), menu.width() - 2) << c.name << " item " << i;
      // Unselected as the menu shows it, and selected as it draws the item.
      QImage selected = shown.copy();
      QPainter painter(&selected);
      menu.DrawItem(painter, r, menu.DataOf(i), true);
      painter.end();
      for (const QImage& image : {shown, selected}) {
        const auto [first, last] =
            InkColumns(image, r.left() + 25, r.right(), r.top() + 1, r.bottom());
        ASSERT_LE(first, last) << c.name << " item " << i << ": no text";
        EXPECT_GE(first, r.left() + 33) << c.name << " item " << i;
        EXPECT_LE(last, r.right() - kMargin)
            << c.name << " item " << i << ": " << menu.DataOf(i)->text.toStdString();
        // Some text pixel must be pure black in both states.
        bool black = false;
        for (int x = first; x <= last; ++x) {
          for (int y = r.top(); y <= r.bottom(); ++y) black = black || image.pixel(x, y) == kBlack;
        }
        EXPECT_TRUE(black) << c.name << " item " << i;
      }
    }
  }
}

TEST_F(XPMenuTest, ItemsMeasureAtLeast100By22AndSeparatorsAreNeverSelected) {
  CXPMenu menu(icons);
  const tagXPMENUITEM a{kIcon, kIcon, QStringLiteral("a")};
  const tagXPMENUITEM b{kIcon, kIcon, QString(200, QChar(u'x'))};
  const int bWidth = 33 + QFontMetrics(menu.font()).horizontalAdvance(b.text) + 8;
  EXPECT_EQ(menu.MeasureItem(&a), QSize(100, 22));
  // A null item still measures the 100x22 minimum.
  EXPECT_EQ(menu.MeasureItem(nullptr), QSize(100, 22));
  EXPECT_EQ(menu.MeasureItem(&b), QSize(bWidth, 22));
  menu.AppendItem(1, &a);
  // One 100x22 item gives a 102x24 menu: two pixels beyond the items each way.
  EXPECT_EQ(menu.size(), QSize(102, 24));
  menu.AppendSeparator();
  menu.AppendItem(2, &b);
  EXPECT_EQ(menu.ItemRect(0).size(), QSize(bWidth, 22)) << "as wide as the widest";
  // Separators take the items' width but their own height.
  EXPECT_EQ(menu.ItemRect(1).size(), QSize(bWidth, CXPMenu::kSeparatorHeight));
  // Rows follow one another with no gap.
  EXPECT_EQ(menu.ItemRect(2).top(), menu.ItemRect(1).bottom() + 1);
  EXPECT_EQ(menu.size(), QSize(bWidth + 2, 22 + CXPMenu::kSeparatorHeight + 22 + 2));
}

// A text wider than the screen: the menu takes the screen's width and the text is cut.
TEST_F(XPMenuTest, TheMenuIsNeverWiderThanTheScreen) {
  CXPMenu menu(icons);
  const tagXPMENUITEM huge{kIcon, kIcon, QString(4000, QChar(u'x'))};
  menu.AppendItem(1, &huge);
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // Placed at the screen's centre with no owner; the menu then gets clamped to the screen.
  menu.TrackPopupMenu(screen->geometry().center(), nullptr);
  // Lets the menu finish showing before its geometry is read.
  uitest::Drain();
  EXPECT_EQ(menu.width(), screen->geometry().width());
  EXPECT_EQ(menu.pos().x(), screen->geometry().left());
  menu.close();
}

// --- Tracking --------------------------------------------------------------------------------

class XPMenuTrackingTest : public XPMenuTest {
 protected:
  XPMenuTrackingTest() : menu(icons) {
    // Index 0 and 1 are items, 2 is the separator, 3 is the last item.
    menu.AppendItem(0x6002, &show);
    menu.AppendItem(0x6003, &autorun);
    menu.AppendSeparator();
    menu.AppendItem(0x6001, &exit);
    menu.TrackPopupMenu(QPoint(200, 150), &owner);
    uitest::Drain();
  }
  // Closes the menu so it does not stay up after the test.
  ~XPMenuTrackingTest() override { menu.close(); }

  QPoint Centre(int index) const { return menu.ItemRect(index).center(); }
  std::vector<uint16_t> Commands() const {
    std::vector<uint16_t> out;
    // The chosen command id is read from the low word of wParam.
    for (const uitest::Message& m : owner.Of(ui::WM_COMMAND)) out.push_back(ui::LoWord(m.wParam));
    return out;
  }
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&menu, &press);
  }

  tagXPMENUITEM show{128, 128, QStringLiteral("显示主界面")};
  tagXPMENUITEM autorun{135, 135, QStringLiteral("开机自动运行")};
  tagXPMENUITEM exit{128, 128, QStringLiteral("退出")};
  uitest::MessageRecorder owner;
  CXPMenu menu;
};

TEST_F(XPMenuTrackingTest, HoverSelectsTheItemUnderThePointerButNeverTheSeparator) {
  EXPECT_TRUE(menu.isVisible());
  EXPECT_EQ(menu.pos(), QPoint(200, 150));
  // Nothing is selected when the menu opens.
  EXPECT_EQ(menu.Selected(), -1);
  uitest::Move(&menu, Centre(1));
  EXPECT_EQ(menu.Selected(), 1);
  uitest::Move(&menu, Centre(2));
  // Moving onto the separator clears the selection rather than keeping item 1.
  EXPECT_EQ(menu.Selected(), -1);
  uitest::Move(&menu, Centre(3));
  EXPECT_EQ(menu.Selected(), 3);
  const QImage shot = uitest::Render(menu);
  // The selected item shows the inset at its (1, 1); the unselected first item shows the strip
  // there.
  EXPECT_EQ(shot.pixel(menu.ItemRect(3).topLeft() + QPoint(1, 1)), kInset);
  EXPECT_EQ(shot.pixel(menu.ItemRect(0).topLeft() + QPoint(1, 1)), kStrip);
}

TEST_F(XPMenuTrackingTest, LeftOrRightButtonChoosesAndTheCommandArrivesAfterTheMenuClosed) {
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    owner.messages.clear();
    // Reopened for each button, since the previous choice closed it.
    menu.TrackPopupMenu(QPoint(200, 150), &owner);
    uitest::Drain();
    uitest::Mouse(&menu, QEvent::MouseButtonPress, Centre(1), button, button);
    uitest::Mouse(&menu, QEvent::MouseButtonRelease, Centre(1), button, Qt::NoButton);
    EXPECT_FALSE(menu.isVisible());
    // The command is posted, so nothing arrives until the event queue runs.
    EXPECT_TRUE(owner.messages.empty()) << "posted, not sent";
    uitest::Drain();
    EXPECT_EQ(Commands(), std::vector<uint16_t>{0x6003});
    // The command's lParam is 0.
    EXPECT_EQ(owner.messages[0].lParam, 0);
  }
}

TEST_F(XPMenuTrackingTest, TheReleaseOfTheOpeningPressChoosesNothing) {
  // A release with no press inside the menu, as after the press that opened it, chooses nothing
  // and keeps the menu up.
  uitest::Mouse(&menu, QEvent::MouseButtonRelease, Centre(0), Qt::RightButton, Qt::NoButton);
  uitest::Drain();
  EXPECT_TRUE(menu.isVisible());
  EXPECT_TRUE(Commands().empty());
}

TEST_F(XPMenuTrackingTest, EscapeClickOutsideAndTheSeparatorChooseNothing) {
  uitest::Press(&menu, Centre(2));
  uitest::Release(&menu, Centre(2));
  EXPECT_TRUE(menu.isVisible()) << "a separator is not chosen";
  Key(Qt::Key_Escape);
  EXPECT_FALSE(menu.isVisible());

  menu.TrackPopupMenu(QPoint(200, 150), &owner);
  uitest::Drain();
  // A press outside the menu closes it without choosing.
  uitest::Press(&menu, QPoint(-20, 5));
  EXPECT_FALSE(menu.isVisible());
  uitest::Drain();
  EXPECT_TRUE(Commands().empty());
}

TEST_F(XPMenuTrackingTest, KeysMoveOverTheSeparatorAndEnterChooses) {
  // From no selection, Down goes to the first item.
  Key(Qt::Key_Down);
  EXPECT_EQ(menu.Selected(), 0);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  // The second Down skips the separator, going from 1 to 3.
  EXPECT_EQ(menu.Selected(), 3);
  Key(Qt::Key_Down);
  EXPECT_EQ(menu.Selected(), 0) << "wraps";
  Key(Qt::Key_Up);
  EXPECT_EQ(menu.Selected(), 3);
  // Return chooses item 3, whose command is 0x6001.
  Key(Qt::Key_Return);
  EXPECT_FALSE(menu.isVisible());
  uitest::Drain();
  EXPECT_EQ(Commands(), std::vector<uint16_t>{0x6001});
}

TEST(XPMenuPlacementTest, KeepsTheMenuOnTheScreen) {
  const QRect screen(0, 0, 800, 600);
  // A 102x76 menu on an 800x600 screen.
  const QSize size(102, 76);
  struct Case {
    QPoint at;
    QPoint expected;
  } cases[] = {
      {{100, 100}, {100, 100}},   // fits: top-left at the point
      {{790, 100}, {688, 100}},   // right edge: to the left of the point
      {{100, 595}, {100, 519}},   // bottom: above the point
      {{795, 598}, {693, 522}},   // the corner where a tray usually sits
      {{-50, -20}, {0, 0}},       // off the top-left: inside
      {{50, 10}, {50, 10}},
  };
  // When the menu would cross an edge it goes to the other side of the point: x 790 + 102 exceeds
  // 800, so x = 790 - 102 = 688; y 595 + 76 exceeds 600, so y = 595 - 76 = 519. Negative points
  // are pulled in to 0.
  for (const Case& c : cases) {
    EXPECT_EQ(CXPMenu::PlaceOnScreen(c.at, size, screen), c.expected)
        << c.at.x() << "," << c.at.y();
  }
}

TEST(IconTableTest, ReadsIconsFromTheProgramFolderAndMissingGivesNone) {
  uitest::TempDir dir;
  dir.Save(QStringLiteral("Icons/135.png"), uitest::Solid(16, 16, Qt::red));
  // A file that is not a picture gives a null icon, as a missing file does.
  dir.Write(QStringLiteral("Icons/136.png"), "not a picture");
  const ui::IconTable icons(dir.Path());
  EXPECT_EQ(icons.Icon(135).size(), QSize(16, 16));
  // Only the low 16 bits of the id count: 0x10000 | 135 finds 135.
  EXPECT_EQ(icons.Icon(0x10000 | 135).size(), QSize(16, 16)) << "low 16 bits";
  EXPECT_TRUE(icons.Icon(136).isNull());
  EXPECT_TRUE(icons.Icon(128).isNull());
}

// The window's icon and the tray's, pixmaps of the same icon, share the table's pixels, and the
// icon draws as the file's picture.
TEST(IconTableTest, PixmapsOfAnIconShareItsPixels) {
  uitest::TempDir dir;
  QImage picture = uitest::Solid(32, 32, QColor(255, 0, 0, 128));
  picture.setPixel(3, 4, qRgba(0, 0, 255, 255));
  dir.Save(QStringLiteral("Icons/128.png"), picture);
  const ui::IconTable icons(dir.Path());
  const QImage icon = icons.Icon(128);
  // Equal bits mean the pixmap's image does not copy the table's pixels.
  EXPECT_EQ(QPixmap::fromImage(icon).toImage().constBits(), icon.constBits());
  // Semi-transparent pixels survive: in ARGB32 the icon equals the saved picture.
  EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32), picture);
}

}  // namespace
