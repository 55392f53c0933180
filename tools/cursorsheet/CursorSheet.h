#pragma once
// Every cursor of the cursor set, as the local drawing (and OTTools_x64.dll) makes it:
// one 72 x 72 cell per identifier in table order, ten to a row, first at 32 pixels (the
// usual system size) and below at 48 ("Cursors PPI" 144). Cells alternate between a
// light and a dark grey so that outline and shadow both show; the hot spot is the one
// red pixel. The sheet is what tools/cursorsheet writes for a person to look at, and
// what the golden tests/forms/golden/cursors.png holds.

#include <cstdint>

#include "forms/CursorGlyphs.h"
#include "forms/TouchTools.h"

namespace vb {

inline constexpr int32_t kCursorSheetCell = 72;
inline constexpr int32_t kCursorSheetColumns = 10;

// Answers the number of cursors drawn.
inline int DrawCursorSheet(TDIBmp& sheet) {
  const auto ids = CursorSetIdentifiers();
  const int32_t rowsPerSize = int32_t((ids.size() + kCursorSheetColumns - 1) / kCursorSheetColumns);
  const int32_t sizes[] = {32, 48};
  sheet.SetFormat(kCursorSheetColumns * kCursorSheetCell, 2 * rowsPerSize * kCursorSheetCell, 32);
  int drawn = 0;
  for (int32_t s = 0; s < 2; ++s)
    for (int32_t i = 0; i < int32_t(ids.size()); ++i) {
      const int32_t x = (i % kCursorSheetColumns) * kCursorSheetCell;
      const int32_t y = (s * rowsPerSize + i / kCursorSheetColumns) * kCursorSheetCell;
      const bool dark = ((i % kCursorSheetColumns) + i / kCursorSheetColumns + s) % 2 != 0;
      sheet.FillRect(Bounds(x, y, kCursorSheetCell, kCursorSheetCell), dark ? 0xFF505860 : 0xFFB8C0C8);
      TDIB picture;
      TPoint hot;
      if (!DrawCursorGlyph(CursorGlyphFor(ids[size_t(i)], 0), -1, sizes[s], picture, hot)) continue;
      const int32_t px = x + (kCursorSheetCell - picture.Width()) / 2;
      const int32_t py = y + (kCursorSheetCell - picture.Height()) / 2;
      picture.BlendTo(sheet, px, py, picture.BoundsRect(), 256);
      sheet.SetPixel(px + hot.X, py + hot.Y, 0xFFFF0000);
      ++drawn;
    }
  return drawn;
}

}  // namespace vb
