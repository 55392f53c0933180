/*
 * Turns pointer positions into hit zones, cursors and drag rectangles, and levels and colours into
 * the values a form is painted with. A drag takes its zone from VectorHitZone and its anchor once,
 * from the starting bounds, through DragAnchor; SizingDragBounds then applies that anchor to later
 * pointer positions. The cursor, drag and glow rules pass the zone through ZoneEdge, so the grip
 * mark does not disturb their edge tests. No state is kept here: the caller carries level,
 * progress and anchor between calls.
 */
#include "forms/VectorFormRules.h"

#include <algorithm>
#include <cmath>

#include "util/ColorOps.h"

namespace vb {

namespace {

constexpr bool IsLeftZone(int32_t e) noexcept { return e == 1 || e == 4 || e == 7; }
constexpr bool IsRightZone(int32_t e) noexcept { return e == 2 || e == 5 || e == 8; }
constexpr bool IsTopZone(int32_t e) noexcept { return e == 3 || e == 4 || e == 5; }
constexpr bool IsBottomZone(int32_t e) noexcept { return e == 6 || e == 7 || e == 8; }

}  // namespace

int32_t VectorHitZone(const TZoneFrame& f, TPoint p) noexcept {
  const int32_t outside = f.NoMoveFromClient ? kZoneNoMove : kZoneClient;
  if (!f.Resizable || !f.HasBorder) return outside;
  // The zones reach from the window's edges, over the painted border and 12 pixels (scaled)
  // into the window, so a press on the border itself sizes.
  const int32_t x = p.X, y = p.Y, width = f.Width, height = f.Height;
  if (x < 0 || y < 0 || x >= width || y >= height) return outside;
  // The quarter keeps a client middle in a small window: 40 wide with Corner 12 gives m = 10,
  // leaving x from 10 to 29.
  const int32_t m = std::min(width / 4, f.Corner), h = std::min(height / 4, f.Corner);
  int32_t zone = 0;
  if (f.MinMax.Left != f.MinMax.Right) {
    if (x >= width - m)
      zone = 2;
    else if (x < m)
      zone = 1;
  }
  if (f.MinMax.Top != f.MinMax.Bottom) {
    if (y >= height - h)
      zone += 6;
    else if (y < h)
      zone += 3;
  }
  if (zone == 0) return outside;
  // Tested by position, not by zone, so a fixed width gets the mark too: 6 becomes 262 there,
  // while a free corner 8 becomes 264.
  if (x >= width - m && y >= height - h) zone += kZoneGrip;
  return zone;
}

TCursor ZoneCursor(int32_t zone) noexcept {
  switch (ZoneEdge(zone)) {
    case 1:
    case 2:
      return crSizeWE;
    case 3:
    case 6:
      return crSizeNS;
    case 4:
    case 8:
      return crSizeNWSE;
    case 5:
    case 7:
      return crSizeNESW;
    default:
      return crDefault;
  }
}

TPoint DragAnchor(const TRect& bounds, TPoint p, int32_t zone) noexcept {
  const int32_t e = ZoneEdge(zone);
  // A right edge at 300 pressed at 295 gives -5; a later pointer at 310 then asks for 315, so the
  // edge does not jump to the pointer.
  return {p.X - (IsRightZone(e) ? bounds.Right : bounds.Left),
          p.Y - (IsBottomZone(e) ? bounds.Bottom : bounds.Top)};
}

TRect SizingDragBounds(const TRect& bounds, TPoint p, TPoint anchor, int32_t zone, bool square) noexcept {
  const int32_t e = ZoneEdge(zone);
  TRect r = bounds;
  if (IsLeftZone(e))
    r.Left = p.X - anchor.X;
  else if (IsRightZone(e))
    r.Right = p.X - anchor.X;
  if (IsTopZone(e))
    r.Top = p.Y - anchor.Y;
  else if (IsBottomZone(e))
    r.Bottom = p.Y - anchor.Y;
  // Must follow the side moves, because it reads the new width; the plain edges 1, 2, 3 and 6
  // ignore it.
  if (square) {
    if (e == 7 || e == 8)
      r.Bottom = r.Top + r.Width();
    else if (e == 4 || e == 5)
      r.Top = r.Bottom - r.Width();
  }
  return r;
}

float StepLevel(float level, bool up, double elapsedMs, const TLevelTimes& t) noexcept {
  if (up) {
    // The gap to 1 shrinks by a factor, so the result hardly depends on how the time is cut into
    // steps: from 0, one Rise gives 0.99.
    const double v = (double(level) - 1) * std::pow(0.01, elapsedMs / t.Rise) + 1;
    return v >= 0.999755859375 ? 1.0f : float(v);
  }
  const double v = double(level) * std::pow(0.01, elapsedMs / t.Fall);
  return v <= 0.000244140625 ? 0.0f : float(v);
}

float StepShow(float progress, double elapsedMs) noexcept {
  return float(std::min(1.0, double(progress) + elapsedMs / kShowTime));
}

int32_t GlassBackAlpha(uint8_t glassState, float focus) noexcept {
  double a = 256, b = 0;
  if ((glassState & (kGlassExtended | kGlassBlur)) == (kGlassExtended | kGlassBlur)) {
    a = 234, b = 20;
  } else if (glassState & kGlassExtended) {
    a = 250, b = 8;
  }
  // Losing focus lowers the alpha: with both bits set, focus 1 gives 234 and focus 0 gives 214.
  return int32_t(std::nearbyint(a + (double(focus) - 1) * b));
}

uint32_t FocusBackColor(uint32_t color, float focus, int32_t contrast) noexcept {
  return AddToChannels(color, int32_t(std::nearbyint((1 - double(focus)) * contrast)));
}

uint32_t BorderBaseColor(uint32_t backColor) noexcept {
  // The swap gives Luminance the toolkit's channel order; a luminance of 200 takes 59 from each
  // channel.
  const int32_t d = int32_t(76 * Luminance(SwapRedBlue(backColor)) / 256);
  return (backColor & 0xFF000000u) | (AddToChannels(backColor, -d) & 0x00FFFFFFu);
}

TGlowShape GlowShape(int32_t zone, int32_t w, int32_t h) noexcept {
  const int32_t e = ZoneEdge(zone);
  TGlowShape g{};
  g.X = IsLeftZone(e) ? 0.0 : IsRightZone(e) ? double(w) : w / 2.0;
  g.Y = IsTopZone(e) ? 0.0 : IsBottomZone(e) ? double(h) : h / 2.0;
  const bool corner = e == 4 || e == 5 || e == 7 || e == 8;
  g.Radius = h * 2.0 / 3.0 + (corner ? h / 2.0 : 0.0);
  return g;
}

TFormColors FormColors(uint32_t color) noexcept {
  const THSL hsl = ToHSL(color);
  return {0xFF000000u | FromHSL(hsl.Hue, 0.7, std::max(hsl.Saturation, 0.9)),
          0xFF000000u | FromHSL(hsl.Hue, 0.8, std::max(hsl.Saturation, 0.8))};
}

TTapAction TwoFingerTap(int32_t distance, int32_t threshold, const TRect& minMax) noexcept {
  if (distance >= threshold) return TTapAction::Close;
  return minMax.Right >= 8192 || minMax.Bottom >= 8192 ? TTapAction::ToggleMaximized : TTapAction::None;
}

int32_t PanZone(int32_t x, int32_t width, int32_t edge) noexcept {
  // The third keeps the two zones apart: width 90 with edge 50 gives b = 30.
  const int32_t b = std::min(edge, width / 3);
  if (x < b) return 4;
  if (x >= width - b) return 5;
  return 0;
}

}  // namespace vb
