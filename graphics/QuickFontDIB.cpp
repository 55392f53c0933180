/*
 * Puts the quick font's text calls on top of a TDIB. View describes the surface as a TTextSurface
 * that borrows its pixels, and both entry points forward to the overloads taking one; DrawText
 * also copies the resulting rectangle back.
 */
#include "graphics/QuickFontDIB.h"

#include <cmath>

namespace vb {

namespace {
TTextSurface View(TDIB& s) {
  const TRect c = s.GetClipRect();
  TTextSurface v;
  // Null pixels mark a depth that cannot be drawn on.
  v.Pixels = s.BitCount() == 32 ? s.PixelBase() : nullptr;
  v.Stride = s.Stride();
  v.Width = s.Width();
  v.Height = s.Height();
  v.OriginX = s.OriginX();
  v.OriginY = s.OriginY();
  // The clip rectangle never reaches outside the pixels.
  v.ClipLeft = std::max(c.Left, -v.OriginX);
  v.ClipTop = std::max(c.Top, -v.OriginY);
  // With width 100 and origin 10, drawing x runs from -10 up to, but excluding, 90.
  v.ClipRight = std::min(c.Right, v.Width - v.OriginX);
  v.ClipBottom = std::min(c.Bottom, v.Height - v.OriginY);
  return v;
}
}  // namespace

void DrawTextF(TDIB& s, TQuickFont& f, const char16_t* text, double rect[4], uint32_t flags, uint32_t colour,
               int opacity) {
  TTextSurface v = View(s);
  DrawTextF(v, f, text, rect, flags, colour, opacity);
}

void DrawText(TDIB& s, TQuickFont& f, const char16_t* text, TRect& rect, uint32_t flags, uint32_t colour,
              int opacity) {
  int r[4] = {rect.Left, rect.Top, rect.Right, rect.Bottom};
  TTextSurface v = View(s);
  DrawText(v, f, text, r, flags, colour, opacity);
  rect = {r[0], r[1], r[2], r[3]};
}

}  // namespace vb
