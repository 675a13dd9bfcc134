#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include "skin/BitmapBtn.h"

// The caption of a row of the button page. A row's face ends in a drop-down arrow; the text goes
// left of it, in the row's text area, which keeps the face's padding on both sides. A text that
// fits there centred on the row is drawn as every image button's caption is; a longer one is
// centred in the text area, cut at the right with "…" when it is wider than the area.
namespace pages {

// The rows' caption height, the image button's own.
inline constexpr int kRowFontHeight = 12;

// Where a row's text may be drawn: the columns [left, right) of the row.
struct RowTextArea {
  int left = 0;
  int right = 0;
};

// Reads the text area of a row off its face, the block `face` of the row's normal sheet. The
// middle of a face is plain: its columns are alike. The face's border on the left (the columns
// from the left edge that differ from the middle) is the row's padding, and the arrow starts at
// the first column right of the middle that differs from it: the text keeps the padding from the
// left edge and from the arrow. A face that is not in the sheet, or whose middle is not plain
// (less than half the row would be left), gives the whole row.
RowTextArea MeasureRowTextArea(const QImage& sheet, const QRect& face);

// Sets `text` as the caption of `row` within `area` (an empty area: the whole row).
void SetRowCaption(CBitmapBtn& row, const QString& text, RowTextArea area);

}  // namespace pages
