#pragma once
// Every vector frame style (FS_Sober ... FS_ChannelPulse, one row each) drawn by
// DrawFrame in six corner and border combinations, each released and pressed, first at
// 96 pixels per inch and below at 192. Each button is drawn at its own origin inside its
// cell, as a control paints into its canvas; FS_SoberCombo and FS_DistinctArrow carry
// their drop-down arrow. The sheet is what tools/framesheet writes for a person to look
// at, and what the golden tests/graphics/golden/frames.png holds.

#include <cstdint>

#include "forms/QuickDispMetrics.h"
#include "graphics/FrameRenderer.h"
#include "graphics/vector/DIBRenderer.h"
#include "util/ColorOps.h"

namespace vb {

struct TFrameSheetColumn {
  std::array<uint8_t, 4> Corners;
  TQuickBorderStyleEx Border;
};

inline constexpr TFrameSheetColumn kFrameSheetColumns[] = {
    {{BC_Square, BC_Square, BC_Square, BC_Square}, bsxSingle},
    {{BC_Rounded_Medium, BC_Rounded_Medium, BC_Rounded_Medium, BC_Rounded_Medium}, bsxDouble},
    {{BC_Rounded_Full, BC_Rounded_Full, BC_Rounded_Full, BC_Rounded_Full}, bsxSingle | bsxOpaque},
    {{BC_Pad_Medium, BC_Pad_Medium, BC_Pad_Medium, BC_Pad_Medium}, bsxDouble | bsxOpaque | bsxGradient},
    {{BC_Arrow_In_H, BC_Arrow_Out_H, BC_Arrow_Out_H, BC_Arrow_In_H}, bsxDoubleAlt | bsxOpaque},
    {{BC_Skew_H, BC_Square, BC_Skew_H, BC_Square}, bsxDoubleOutline},
};
inline constexpr int32_t kFrameSheetButtonW = 64, kFrameSheetButtonH = 20;  // at 96 pixels per inch
inline constexpr int32_t kFrameSheetCellW = 72, kFrameSheetCellH = 26;
inline constexpr uint32_t kFrameSheetBack = 0x00D8DCE0;   // toolkit colour behind the buttons
inline constexpr uint32_t kFrameSheetColor = 0x00B08850;  // a mid blue
inline constexpr uint32_t kFrameSheetExtra = 0x003070E0;  // an orange

// Answers the number of frames drawn.
inline int DrawFrameSheet(TDIBmp& sheet) {
  vec::InstallVectorRenderer();
  constexpr int32_t columns = 2 * int32_t(std::size(kFrameSheetColumns));
  constexpr int32_t rows = FS_ChannelPulse - FS_Sober + 1;
  sheet.SetFormat(2 * columns * kFrameSheetCellW, 3 * rows * kFrameSheetCellH, 32);
  const uint32_t back = 0xFF000000u | SwapRedBlue(kFrameSheetBack);
  sheet.FillRect(sheet.BoundsRect(), back);
  if (!vec::VectorRenderer(sheet)) return 0;
  int drawn = 0;
  int32_t top = 0;
  for (const int ppi : {96, 192}) {
    TDispMetrics metrics;
    metrics.SetPPI(ppi, ppi);
    const int32_t k = ppi / 96, cw = kFrameSheetCellW * k, ch = kFrameSheetCellH * k;
    for (int32_t row = 0; row < rows; ++row)
      for (int32_t col = 0; col < columns; ++col) {
        const TFrameSheetColumn& c = kFrameSheetColumns[col / 2];
        const int32_t x = col * cw, y = top + row * ch;
        sheet.MoveOrigin(x, y, 1);
        sheet.SetClipRect(TRect{0, 0, cw, ch}, 1);
        TFrameParams p(metrics);
        p.Color = kFrameSheetColor;
        p.BackColor = kFrameSheetBack;
        p.ExtraColor = kFrameSheetExtra;
        p.Amount = float(col % 2);
        p.Style = uint8_t(FS_Sober + row);
        p.Corners = c.Corners;
        p.BorderEx = c.Border;
        const int32_t bx = (cw - kFrameSheetButtonW * k) / 2, by = (ch - kFrameSheetButtonH * k) / 2;
        const float mx = float(bx), my = float(by);  // on whole pixels
        p.Rect = {mx, my, mx + float(kFrameSheetButtonW * k), my + float(kFrameSheetButtonH * k)};
        DrawFrame(p, sheet);
        if (p.Style == FS_SoberCombo || p.Style == FS_DistinctArrow) {
          const float ax = p.Rect.Right - float(metrics.ScaleF(6)),
                      ay = (p.Rect.Top + p.Rect.Bottom) / 2 - 0.5f;
          DrawArrowGlyph(sheet, ax, ay, float(metrics.ScaleF(7)), 1, 0.3f, 4.71238898f, 0xFF202020u, 0);
        }
        sheet.MoveOrigin(-x, -y, 1);
        sheet.ResetClipRect();
        ++drawn;
      }
    top += rows * ch;
  }
  return drawn;
}

}  // namespace vb
