#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstddef>
#include <cstring>
#include <vector>

// Window shapes from images. A shape is built from the runs of kept pixels of each row; rows
// with the same runs share one band, so a mask of a few large areas gives a few rectangles and
// the region is set in one go, never pixel by pixel. A row whose pixels equal the row above
// (most rows of a window's mask) takes its runs without a scan.
namespace ui {

// The most rectangles a shape may take. A window's shape goes to the X server in one request,
// of at most 16 MiB and 8 bytes a rectangle, and is held here at 16 bytes a rectangle: a mask
// of finely scattered holes (a checkerboard of a few megapixels) would break the connection to
// the display and take hundreds of megabytes. Real masks take a few hundred.
inline constexpr size_t kMaxRegionRects = size_t(1) << 20;

// A mask pixel is a hole when its red and its blue component are both 255, whatever its green:
// pure magenta (255, 0, 255) and white (255, 255, 255) are both cut out. Alpha is not looked at.
inline bool IsMaskHole(QRgb pixel) { return qRed(pixel) == 255 && qBlue(pixel) == 255; }

// The rectangle of `mask` less its hole pixels. A null image gives an empty region.
QRegion CreateRegionFromImage(const QImage& mask);
// The same rule for a mask read from a Windows bitmap file (any format the loader decodes).
QRegion CreateRegionFromBitmap(const QImage& mask);

// The shape of a thumb keyed by colour: `image` is laid over opaque black (transparent pixels
// become black), and every pixel equal to the colour of pixel (0, 0) is cut out.
QRegion CreateRegionFromColorKey(const QImage& image);

// The region of the pixels of `image` (converted to 32-bit ARGB, not premultiplied) for which
// keep(pixel) is true. A region of more than kMaxRegionRects rectangles is not made: the result
// is then empty, as for a mask that did not load, and the window stays rectangular.
template <class Keep>
QRegion RegionOfPixels(const QImage& image, Keep keep) {
  if (image.isNull()) return QRegion();
  const QImage argb = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32
                          ? image
                          : image.convertToFormat(QImage::Format_ARGB32);
  const int w = argb.width();
  const int h = argb.height();
  std::vector<QRect> rects;
  std::vector<int> band;  // x0, x1 pairs of the band being built
  std::vector<int> row;
  int bandTop = 0;
  // False when the band would take the region past its bound.
  auto flush = [&](int bottom) {
    if (rects.size() + band.size() / 2 > kMaxRegionRects) return false;
    for (size_t i = 0; i < band.size(); i += 2) {
      rects.emplace_back(QPoint(band[i], bandTop), QPoint(band[i + 1] - 1, bottom - 1));
    }
    return true;
  };
  const size_t lineBytes = static_cast<size_t>(w) * sizeof(QRgb);
  const QRgb* above = nullptr;
  for (int y = 0; y < h; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    // A row of the same pixels as the row above has its runs: the band goes on without a scan.
    const bool sameAsAbove = above != nullptr && std::memcmp(line, above, lineBytes) == 0;
    above = line;
    if (sameAsAbove) continue;
    row.clear();
    int x = 0;
    while (x < w) {
      while (x < w && !keep(line[x])) ++x;
      if (x == w) break;
      const int start = x;
      while (x < w && keep(line[x])) ++x;
      row.push_back(start);
      row.push_back(x);
    }
    if (y == 0 || row != band) {
      if (y > 0 && !flush(y)) return QRegion();
      band.swap(row);
      bandTop = y;
    }
  }
  if (h > 0 && !flush(h)) return QRegion();
  QRegion region;
  if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

}  // namespace ui
