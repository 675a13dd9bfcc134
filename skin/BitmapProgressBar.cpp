/*
 * Draws a progress bar from two images cut from the same block of two sheets. The background is
 * stretched over the whole widget, and on top of it goes the fill's left part, as wide as the
 * position's share of the range. SetPos keeps the position inside the range and repaints at once.
 */
#include "skin/BitmapProgressBar.h"

#include <QPaintEvent>
#include <QPainter>

#include <cstdint>

#include "platform/ui/ImageFile.h"

CBitmapProgressBar::CBitmapProgressBar() { setFocusPolicy(Qt::NoFocus); }

CBitmapProgressBar::~CBitmapProgressBar() = default;

bool CBitmapProgressBar::Create(const QRect& rect, QWidget* parent, int id) {
  controlId_ = id;
  setParent(parent);
  setGeometry(rect);
  show();
  return true;
}

void CBitmapProgressBar::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
}

// The max bound is applied before the min bound, so with min above max the position ends at min,
// and FillWidth then draws no fill.
void CBitmapProgressBar::SetPos(int position) {
  if (position > max_) position = max_;
  if (position < min_) position = min_;
  position_ = position;
  repaint();
}

void CBitmapProgressBar::SetImages(int x, int y, int w, int h, const QImage* backgroundSheet,
                                   const QImage* fillSheet) {
  const QRect block(x, y, w, h);
  background_ = ui::CutImage(backgroundSheet, block);
  fill_ = ui::CutImage(fillSheet, block);
}

// Works in 64 bits, so the product cannot overflow. With range 0..200, position 50 and width 120,
// 50 * 120 / 200 gives 30. An empty or inverted range gives 0.
int CBitmapProgressBar::FillWidth(int barWidth) const {
  const int64_t range = int64_t(max_) - min_;
  if (range <= 0) return 0;
  const int64_t f = (int64_t(position_) - min_) * barWidth / range;
  return static_cast<int>(qBound(int64_t(0), f, int64_t(qMax(0, barWidth))));
}

void CBitmapProgressBar::paintEvent(QPaintEvent* event) {
  // Drawn off screen first, then copied in one go, so the bar never flickers. Only the part
  // being painted is drawn so: a bar larger than its window costs no more than what shows.
  const QSize size = this->size();
  const QRect area = event->rect() & rect();
  if (area.isEmpty()) return;
  QImage buffer(area.size(), QImage::Format_ARGB32_Premultiplied);
  if (buffer.isNull()) return;
  buffer.fill(Qt::transparent);
  {
    QPainter painter(&buffer);
    painter.translate(-area.topLeft());
    if (!background_.isNull()) painter.drawImage(QRect(QPoint(0, 0), size), background_);
    const int f = FillWidth(size.width());
    if (!fill_.isNull() && f > 0) {
      // The fill is not scaled: its first f columns are drawn at their own size, while the
      // background is stretched to the widget.
      painter.drawImage(QPoint(0, 0), fill_, QRect(0, 0, f, size.height()));
    }
  }
  QPainter(this).drawImage(area.topLeft(), buffer);
}
