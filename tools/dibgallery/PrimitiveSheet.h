/*
 * Fills a bitmap with a six-column grid of samples, each exercising one or a few drawing calls. A
 * table of closures holds the samples, and a loop at the end gives each closure a cell, moves the
 * origin there, clips and runs it. All closures draw on the same sheet, so origin, clip and pixel
 * mode are shared state that has to be put back between cells. Table order decides the position in
 * the picture, so inserting an entry shifts all that follow.
 */
#pragma once
// One cell per drawing primitive of the surface, 96 x 96 pixels each, every cell
// drawn with its own origin and clip rectangle as controls paint. The sheet is
// what tools/dibgallery writes for a person to look at, and what the golden
// tests/graphics/golden/primitives.png holds.

#include <functional>
#include <utility>
#include <vector>

#include "graphics/DIBmp.h"

namespace vb {

// Answers the number of primitives drawn.
inline int DrawPrimitiveSheet(TDIBmp& sheet) {
  using Draw = std::function<void(TDIBmp&)>;
  const uint32_t ink = 0xFF2050A0, warm = 0xFFC04020, half = 0x80402010;
  // Shared source for the BlendTo and ResampleTo cells. It must be drawn before the loop runs
  // them.
  TDIBmp src(40, 40, 32);
  // Clears the source to zero so that only the disc carries colour and alpha.
  src.FillRect({0, 0, 40, 40}, 0);
  src.FillDisc(20, 20, 0, 18, 0xC0C06000, 1);
  // The closures capture locals by reference, which holds because they run before this function
  // returns.
  const std::vector<std::pair<const char*, Draw>> cells = {
      {"FillRect",
       [&](TDIBmp& d) {
         d.FillRect({10, 10, 86, 86}, ink, 256);
       }},
      {"FillRect alpha",
       [&](TDIBmp& d) {
         d.FillRect({10, 10, 60, 60}, ink, 256);
         // Overlaps the first square from 36 to 60, so the half-strength blend shows over both ink
         // and background.
         d.FillRect({36, 36, 86, 86}, warm, 128);
       }},
      {"OutlineRect",
       [&](TDIBmp& d) {
         d.OutlineRect({10, 10, 86, 86}, ink, 256, 4);
       }},
      {"Outline3D",
       [&](TDIBmp& d) {
         d.Outline3D({10, 10, 86, 86}, 0xFFFFFFFF, 0xFF404040, 256, 3);
       }},
      {"OutlineAndFill",
       [&](TDIBmp& d) {
         d.OutlineAndFill({10, 10, 86, 86}, ink, warm, 256, 5);
       }},
      {"FillRoundRect",
       [&](TDIBmp& d) {
         d.FillRoundRect({8, 20, 88, 76}, 16, ink, 256, true, true, false, true);
       }},
      {"RoundRectGradient",
       [&](TDIBmp& d) {
         d.FillRoundRectGradient({8, 8, 88, 88}, 20, warm, ink, 256);
       }},
      {"OutlineRoundRect",
       [&](TDIBmp& d) {
         d.OutlineRoundRect({8, 8, 88, 88}, 24, 4, ink, 256);
       }},
      {"FillRectF",
       [&](TDIBmp& d) {
         for (int i = 0; i < 8; ++i) {
           const float f = static_cast<float>(i);
           // The step of 10.3 gives each bar a different fraction of a pixel at its edges, and i &
           // 3 runs through 0 to 3 twice.
           d.FillRectF(8 + f * 10.3f, 10, 14.6f + f * 10.3f, 86.5f, ink, 256, i & 3);
         }
       }},
      {"FillGradientV",
       [&](TDIBmp& d) {
         d.FillGradientV({8, 8, 88, 88}, 0xFF101010, 0xFFF0F0F0, 256, 0);
       }},
      {"FillPattern",
       [&](TDIBmp& d) {
         for (int t = 0; t < 5; ++t)
           d.FillPattern({8 + 16 * t, 8, 22 + 16 * t, 88}, ink, 0xFFFFFFFF, warm, t);
       }},
      {"ScaleColors",
       [&](TDIBmp& d) {
         d.FillRect({8, 8, 88, 88}, warm, 256);
         // Only the inner square changes, leaving the plain colour around it for comparison.
         d.ScaleColors({30, 30, 66, 66}, 0.5f);
       }},
      {"ShiftColors",
       [&](TDIBmp& d) {
         d.FillRect({8, 8, 88, 88}, ink, 256);
         d.ShiftColors({30, 30, 66, 66}, 0x00606060, 0x00000000);
       }},
      {"BoxBlur",
       [&](TDIBmp& d) {
         d.OutlineRect({20, 20, 76, 76}, ink, 256, 4);
         d.BoxBlur({8, 8, 88, 88}, {7, 7}, {3, 3});
       }},
      {"BlendTo",
       [&](TDIBmp& d) {
         d.FillRect({8, 40, 88, 56}, ink, 256);
         src.BlendTo(d, 10, 28, {0, 0, 40, 40}, 256);
         // The second copy covers 48 to 88 and is drawn at half strength, so the bar behind shows
         // through more than under the first.
         src.BlendTo(d, 48, 28, {0, 0, 40, 40}, 128);
       }},
      {"ResampleTo",
       [&](TDIBmp& d) {
         // Enlarges 40 pixels to 80, in line with the factors of 2.0.
         src.ResampleTo(d, {0, 0, 40, 40}, {8, 8, 88, 88}, 2.0, 2.0, 0, 0, 16);
       }},
      {"DrawLineAA",
       [&](TDIBmp& d) {
         for (int i = 0; i < 6; ++i) {
           const float f = static_cast<float>(i);
           // The left ends are 14 pixels apart and the right ends 12, so each line has its own
           // slope, from a drop of 10 to level at y 80.
           d.DrawLineAA(10, 10 + 14.0f * f, 86, 20 + 12.0f * f, 0.5f + 0.6f * f, ink, 0, 1);
         }
       }},
      {"FillDisc",
       [&](TDIBmp& d) {
         d.FillDisc(30, 30, 0, 20, ink, 1);
         d.FillDisc(62, 62, 14, 24, warm, 0.8f);
       }},
      {"FillRingGradient", [&](TDIBmp& d) { d.FillRingGradient(48, 48, 12, 40, ink, 1, false); }},
      {"FillHalo", [&](TDIBmp& d) { d.FillHalo(48, 48, 10, 40, warm, 1, 4); }},
      {"FillHaloEllipse", [&](TDIBmp& d) { d.FillHaloEllipse(48, 48, 40, 0.4f, ink, 1, 2); }},
      {"FillArc", [&](TDIBmp& d) { d.FillArc(48, 48, 24, 40, -2.4f, 1.2f, ink, warm, 1); }},
      {"Vignette",
       [&](TDIBmp& d) {
         d.FillRect({0, 0, 96, 96}, 0xFFE0E0E0, 256);
         d.Vignette({0, 0, 96, 96}, 48, 48, 56, 1, 0x00000000, 1.0f);
       }},
      {"pmAdd halo",
       [&](TDIBmp& d) {
         d.FillRect({8, 8, 88, 88}, half, 256);
         d.SetPixelMode(pmAdd);
         d.FillHaloEllipse(48, 30, 44, 0.5f, 0x00606060, 1, 0);
         // The mode belongs to the sheet, not the cell, so it must be reset before anything else
         // draws.
         d.SetPixelMode(pmCopy);
       }},
  };
  const int cols = 6, cell = 96;
  // Rounds up so that a partly filled last row gets its space: 24 cells give 29 / 6 = 4 rows, and
  // 25 would give 5.
  const int rows = int((cells.size() + cols - 1) / cols);
  sheet.SetFormat(cols * cell, rows * cell, 32);
  sheet.FillRect(sheet.BoundsRect(), 0xFFF4F4F0, 256);
  for (size_t i = 0; i < cells.size(); ++i) {
    // Cell 8 lands in column 2 of row 1, at 192,96.
    const int cx = int(i % cols) * cell, cy = int(i / cols) * cell;
    // The previous cell's clip is still set and would cut off this cell's frame.
    sheet.ResetClipRect();
    sheet.OutlineRect({cx, cy, cx + cell, cy + cell}, 0xFFC8C8C8, 256, 1);
    sheet.MoveOrigin(cx, cy);
    // Set after the move, so it is in cell coordinates; the one-pixel inset protects the frame.
    sheet.SetClipRect({1, 1, cell - 1, cell - 1});
    cells[i].second(sheet);
    // Moves are relative, so without this the next cell's position would be added to this one.
    sheet.MoveOrigin(-cx, -cy);
  }
  return int(cells.size());
}

}  // namespace vb
