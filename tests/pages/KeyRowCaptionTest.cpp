// The row texts of the button page: the text area read off the row's face, and the texts centred
// as every caption while they fit in it, else in the area and cut with "…", never on the face's
// border or the drop-down arrow.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

#include <vector>

#include "pages/KeyRowCaption.h"
#include "platform/ui/CaptionFont.h"
#include "skin/BitmapBtn.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/platform/ui/TextInk.h"

namespace {

const QSize kRow(222, 26);  // the default skin's rows
const QColor kFace(0x20, 0x24, 0x2C);
const QColor kRim(0x5A, 0x60, 0x6C);
const QColor kArrow(0xC8, 0xCC, 0xD4);
// About half the width of "…" in the rows' font.
constexpr int kEllipsisTail = pages::kRowFontHeight / 2;

// A row's face: a vertical gradient with a rim of `border` columns at both ends and, unless
// `arrowWidth` is 0, an arrow (a small triangle) in the columns [arrowLeft, arrowLeft +
// arrowWidth).
struct FaceShape {
  const char* name;
  int border;
  int arrowLeft;
  int arrowWidth;
};
QImage Face(const FaceShape& shape) {
  QImage face(kRow, QImage::Format_ARGB32);
  QPainter painter(&face);
  QLinearGradient gradient(0, 0, 0, kRow.height());
  gradient.setColorAt(0, kFace.lighter(130));
  gradient.setColorAt(1, kFace);
  painter.fillRect(face.rect(), gradient);
  painter.fillRect(0, 0, shape.border, kRow.height(), kRim);
  painter.fillRect(kRow.width() - shape.border, 0, shape.border, kRow.height(), kRim);
  if (shape.arrowWidth > 0) {
    // Its rows narrow by a pixel on each side.
    const int y = kRow.height() / 2 - 3;
    for (int k = 0; 2 * k < shape.arrowWidth && k < 6; ++k)
      painter.fillRect(shape.arrowLeft + k, y + k, shape.arrowWidth - 2 * k, 1, kArrow);
  }
  return face;
}

// The area such a face should give: its border kept from the left edge and from the arrow.
pages::RowTextArea Expected(const FaceShape& shape) {
  const int end = shape.arrowWidth > 0 ? shape.arrowLeft : kRow.width() - shape.border;
  return {shape.border, end - shape.border};
}

// The default skin's rows (a border of 9, an arrow of 8 at 205) and a skin with a wide arrow.
const FaceShape kDefaultLike{"default-like face", 9, 205, 8};
const FaceShape kWideArrow{"wide arrow", 4, 170, 36};

// A row with `face` showing `text` within `area` (a null face: the plain colour).
QImage Row(const QImage& face, const QString& text, pages::RowTextArea area) {
  CBitmapBtn row;
  row.resize(kRow);
  row.SetStateImages(0, 0, kRow.width(), kRow.height(), &face, &face, &face, &face);
  pages::SetRowCaption(row, text, area);
  return uitest::Render(row);
}
QImage PlainCaption(const QImage& face, const QString& text) {
  CBitmapBtn row;
  row.resize(kRow);
  row.SetStateImages(0, 0, kRow.width(), kRow.height(), &face, &face, &face, &face);
  row.SetCaption(text, 0, 1);
  return uitest::Render(row);
}

int Width(const QString& text) {
  return ui::TextExtent(ui::CaptionFont(pages::kRowFontHeight), text).width();
}
// A text of ASCII letters at least `width` pixels wide and at most a narrow letter wider.
QString AtLeast(int width) {
  QString text;
  while (Width(text + u'M') <= width) text += u'M';
  while (Width(text) < width) text += u'i';
  return text;
}
// The widest text of such letters that is at most `width` pixels wide.
QString AtMost(int width) {
  QString text;
  while (Width(text + u'M') <= width) text += u'M';
  while (Width(text + u'i') <= width) text += u'i';
  return text;
}

TEST(KeyRowCaptionTest, TheTextAreaIsReadOffTheRowsFace) {
  for (const FaceShape& shape : {kDefaultLike, kWideArrow, FaceShape{"narrow arrow", 2, 200, 5},
                                 FaceShape{"no arrow", 6, 0, 0}}) {
    const pages::RowTextArea area = pages::MeasureRowTextArea(Face(shape), QRect({}, kRow));
    const pages::RowTextArea expected = Expected(shape);
    EXPECT_EQ(area.left, expected.left) << shape.name;
    EXPECT_EQ(area.right, expected.right) << shape.name;
  }

  // The face is the row's block of its sheet.
  QImage sheet(400, 100, QImage::Format_RGB888);
  sheet.fill(Qt::white);
  QPainter(&sheet).drawImage(QPoint(150, 40), Face(kWideArrow));
  pages::RowTextArea area = pages::MeasureRowTextArea(sheet, QRect(QPoint(150, 40), kRow));
  EXPECT_EQ(area.left, Expected(kWideArrow).left) << "in a sheet of three bytes a pixel";
  EXPECT_EQ(area.right, Expected(kWideArrow).right);

  // What cannot be read gives the whole row.
  QImage noise(kRow, QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < noise.height(); ++y) {
    for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate() | 0xFF000000);
  }
  struct Case {
    const char* name;
    QImage sheet;
    QRect face;
  } unread[] = {
      {"a face without a plain middle", noise, QRect({}, kRow)},
      {"a face beyond its sheet", Face(kDefaultLike), QRect(QPoint(10, 0), kRow)},
      {"no sheet", QImage(), QRect({}, kRow)},
  };
  for (const Case& c : unread) {
    area = pages::MeasureRowTextArea(c.sheet, c.face);
    EXPECT_EQ(area.left, 0) << c.name;
    EXPECT_EQ(area.right, kRow.width()) << c.name;
  }
}

TEST(KeyRowCaptionTest, ATextThatFitsIsCentredAsEveryCaptionAndALongOneStaysInTheTextArea) {
  const QString macro40 = QStringLiteral("超长的宏名称").repeated(7).left(40);
  for (const FaceShape& shape : {kDefaultLike, kWideArrow}) {
    const QImage face = Face(shape);
    const pages::RowTextArea area = pages::MeasureRowTextArea(face, face.rect());
    const int room = area.right - area.left;
    const QImage bare = PlainCaption(face, QString());
    const QRect arrow(area.right, 0, kRow.width() - area.right, kRow.height());
    struct Case {
      std::string name;
      QString text;
      bool ellipsis;
    } cases[] = {
        {"a function", QStringLiteral("左键"), false},
        {"just narrower than the text area", AtMost(room), false},
        {"1 pixel too wide", AtLeast(room + 1), true},
        {"20 pixels too wide", AtLeast(room + 20), true},
        {"40 pixels too wide", AtLeast(room + 40), true},
        {"a macro of 40 characters", macro40, true},
        {"a program of 40 letters", QString(40, u'W'), true},
    };
    for (const Case& c : cases) {
      const std::string name = std::string(shape.name) + ", " + c.name;
      const QImage shown = Row(face, c.text, area);
      const uitest::TextInk ink(shown, bare);
      EXPECT_EQ(ink.EndsInEllipsis(kEllipsisTail), c.ellipsis) << name;
      ASSERT_FALSE(ink.Runs().empty()) << name;
      EXPECT_GE(ink.Runs().front().first, area.left) << name << ": on the left padding";
      EXPECT_LT(ink.Runs().back().second, area.right) << name << ": on the right padding";
      EXPECT_TRUE(shown.copy(arrow) == bare.copy(arrow)) << name << ": the arrow's pixels";
    }
    // The text area itself is not too narrow: the text "just narrower" fills it but for a
    // narrow letter.
    EXPECT_GT(Width(AtMost(room)), room - Width(QStringLiteral("M"))) << shape.name;
    EXPECT_EQ(Row(face, QStringLiteral("左键"), area), PlainCaption(face, QStringLiteral("左键")))
        << shape.name << ": centred as the image button draws it";
  }
}

TEST(KeyRowCaptionTest, WithoutATextAreaTheCaptionIsCentredOnTheWholeRow) {
  const QImage face = uitest::Solid(kRow.width(), kRow.height(), kFace);
  for (const QString& text : {QStringLiteral("左键"), QString(12, u'W')}) {
    EXPECT_EQ(Row(face, text, {}), PlainCaption(face, text)) << text.toStdString();
  }
}

}  // namespace
