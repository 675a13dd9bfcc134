#include "pages/KeyRowCaption.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>

#include "platform/ui/CaptionFont.h"

namespace pages {

namespace {

// How far a channel may stray and still count as the same colour, so that a face saved with
// dithering or a lossy encoding reads as plain where it looks plain.
constexpr int kTolerance = 16;

bool Alike(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= kTolerance &&
         std::abs(qGreen(a) - qGreen(b)) <= kTolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= kTolerance &&
         std::abs(qAlpha(a) - qAlpha(b)) <= kTolerance;
}

bool ColumnsAlike(const QImage& face, int x, int y) {
  for (int row = 0; row < face.height(); ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(face.constScanLine(row));
    if (!Alike(line[x], line[y])) return false;
  }
  return true;
}

}  // namespace

RowTextArea MeasureRowTextArea(const QImage& sheet, const QRect& face) {
  const RowTextArea whole{0, std::max(face.width(), 0)};
  if (sheet.isNull() || face.isEmpty() || !sheet.rect().contains(face)) return whole;
  const QImage row = sheet.copy(face).convertToFormat(QImage::Format_ARGB32);
  const int width = row.width();
  const int middle = width / 2;
  int padding = 0;
  while (padding < middle && !ColumnsAlike(row, padding, middle)) ++padding;
  int arrow = middle + 1;
  while (arrow < width && ColumnsAlike(row, arrow, middle)) ++arrow;
  const RowTextArea area{padding, arrow - padding};
  return area.right - area.left >= width / 2 ? area : whole;
}

void SetRowCaption(CBitmapBtn& row, const QString& text, RowTextArea area) {
  const QFont font = ui::CaptionFont(kRowFontHeight);
  row.SetFontHeight(kRowFontHeight);
  const int width = row.width();
  const int left = std::clamp(area.left, 0, width);
  const int right = area.right > left ? std::min(area.right, width) : width;
  const int room = right - left;
  // Where the image button puts a centred caption of width `cx`.
  const auto centred = [width](int cx) { return width / 2 - cx / 2; };
  const int cx = ui::TextExtent(font, text).width();
  if (room <= 0 || (centred(cx) >= left && centred(cx) + cx <= right)) {
    row.SetCaption(text, 0, 1);
    return;
  }
  const QString shown =
      cx <= room ? text : QFontMetrics(font).elidedText(text, Qt::ElideRight, room);
  const int shownWidth = ui::TextExtent(font, shown).width();
  row.SetCaption(shown, left + (room - shownWidth) / 2 - centred(shownWidth), 1);
}

}  // namespace pages
