/*
 * Computes the geometry and colours of wallpapered, self-framed windows, and draws the wallpaper
 * itself. WallpaperPieces plans the tiling as source rectangles and target points, and the two
 * tiling functions draw that plan onto a surface or a device context. ApplySizingRule runs a drag
 * through size limits, snapping and grid in that order, each step working on the rectangle the one
 * before it left. Snapping compares an unchanged probe p with its neighbours and moves a copy q,
 * while the remaining distances dx and dy shrink from one neighbour to the next, so a nearer side
 * replaces an earlier snap.
 */
#include "forms/WPFormRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "toolkit/Controls.h"
#include "util/ColorOps.h"

namespace vb {

namespace {

// Toolkit colour (0x00BBGGRR) to an opaque surface colour (0xAARRGGBB).
uint32_t OpaqueSurfaceColor(uint32_t c) noexcept { return 0xFF000000u | SwapRedBlue(c); }

int32_t Distance(int32_t a, int32_t b) noexcept {
  // The subtraction needs 64 bits, since two int32 values can lie further apart than an int32
  // holds; such a distance is capped at INT32_MAX.
  return int32_t(std::min<int64_t>(std::llabs(int64_t(a) - int64_t(b)), INT32_MAX));
}

void ShiftX(TRect& q, int32_t dx) noexcept {
  q.Left += dx;
  q.Right += dx;
}
void ShiftY(TRect& q, int32_t dy) noexcept {
  q.Top += dy;
  q.Bottom += dy;
}

// One direction of a rectangle: its low and high sides and how the rectangle moves along it.
struct TAxis {
  int32_t TRect::*Low;
  int32_t TRect::*High;
  void (*Shift)(TRect&, int32_t) noexcept;
};
// The member pointers and the shift function must belong to the same direction; with them SnapSide
// and SnapBeside serve both directions with one body.
constexpr TAxis kAcross{&TRect::Left, &TRect::Right, ShiftX};
constexpr TAxis kDown{&TRect::Top, &TRect::Bottom, ShiftY};

// Moves q by what takes p's side `from` onto s's side `to`, where that is nearer than d
// (which becomes that distance); answers whether it did.
bool SnapSide(const TRect& p, TRect& q, const TRect& s, const TAxis& axis, int32_t TRect::*from,
              int32_t TRect::*to, int32_t& d) noexcept {
  // An equal distance does not count as nearer, so on a tie the earlier snap stays.
  if (Distance(p.*from, s.*to) >= d) return false;
  d = Distance(p.*from, s.*to);
  // The distance is measured from p but the shift from q, so a second snap replaces the first
  // instead of adding to it. With p's left at 105, a side at 100 moves q by -5; a nearer side at
  // 107 then moves it by 7, to exactly 107.
  axis.Shift(q, s.*to - q.*from);
  return true;
}

// p's sides along `along` against s's opposite ones (dAlong the nearest yet), and only
// where one of them snapped, lined up with s's own sides along `other` (dOther).
void SnapBeside(const TRect& p, TRect& q, const TRect& s, const TAxis& along, int32_t& dAlong,
                const TAxis& other, int32_t& dOther) noexcept {
  // Both results are stored before they are tested, so the second side is tried even when the
  // first has snapped, and wins if it is nearer.
  const bool low = SnapSide(p, q, s, along, along.Low, along.High, dAlong);
  const bool high = SnapSide(p, q, s, along, along.High, along.Low, dAlong);
  if (!low && !high) return;
  SnapSide(p, q, s, other, other.Low, other.Low, dOther);
  SnapSide(p, q, s, other, other.High, other.High, dOther);
}

}  // namespace

std::vector<TWallpaperPiece> WallpaperPieces(int32_t bw, int32_t bh, const TRect& border, TPoint offset,
                                             int32_t width, int32_t height, const TRect& clip, bool surface) {
  std::vector<TWallpaperPiece> out;
  // Only the clip's right and bottom end the walk; pieces left of the clip or above it are still
  // listed.
  const int32_t cw = std::min(clip.Right, width), ch = std::min(clip.Bottom, height);
  const int32_t L = border.Left, T = border.Top, R = border.Right, B = border.Bottom;
  int32_t y = -offset.Y;
  int32_t h = std::min(height, bh + offset.Y) - B;
  for (int32_t dy = 0; dy < ch && (!surface || dy >= 0);) {
    if (h <= 0) break;  // no row left to draw: the walk would not advance
    int32_t x = -offset.X;
    // The first piece holds the left column and the first stretch of middle together. For bw 100,
    // L and R 20, offset 0 and width 200 the row is 80 wide from source 0, then 60 and 40 from
    // source 20, then the right column of 20 from source 80.
    int32_t w = std::min(width, bw + offset.X) - R;
    for (int32_t dx = 0; dx < cw;) {
      if (w <= 0) break;
      out.push_back({{x, y, x + w, y + h}, {dx, dy}});
      dx += w;
      if (dx < width - R) {
        x = L;
        // The middle is cut short where the right column begins, so that column ends flush with
        // the target.
        w = std::min(width - R - dx, bw - R - L);
      } else {
        x = bw - R;
        w = R;
      }
    }
    dy += h;
    if (dy < height - B) {
      // Rows follow the same scheme as columns: the middle band repeats from T until only the
      // bottom row is left.
      y = T;
      h = std::min(height - B - dy, bh - B - T);
    } else {
      y = bh - B;
      h = B;
    }
  }
  return out;
}

void TileWallpaper(const TWallpaperRecord& wp, TDIB& target, int32_t width, int32_t height, int32_t alpha) {
  if (!wp.Bmp || wp.Bmp->Empty()) {
    // Alpha applies to this plain fill only; the bitmap pieces below are drawn without it. With no
    // owner either, nothing is painted.
    if (wp.Owner && alpha >= 1)
      target.FillRect(target.GetClipRect(), OpaqueSurfaceColor(wp.Owner->Color()), std::min(alpha, 256));
    return;
  }
  const TDIBmp& b = *wp.Bmp;
  for (const TWallpaperPiece& p : WallpaperPieces(b.Width(), b.Height(), wp.Border, wp.Offset, width, height,
                                                  target.GetClipRect(), true))
    b.DrawTo(target, p.At.X, p.At.Y, p.Source);
}

void TileWallpaperDC(const TWallpaperRecord& wp, void* dc, int32_t width, int32_t height, bool fill) {
  TWindowSystem& ws = WindowSystem();
  if (!wp.Bmp || wp.Bmp->Empty()) {
    // The device context takes the owner's toolkit colour as it is, whereas a surface needs the
    // converted, opaque one.
    if (fill && wp.Owner) ws.FillRect(dc, ws.ClipBox(dc), wp.Owner->Color());
    return;
  }
  TDIBmp& b = *wp.Bmp;
  for (const TWallpaperPiece& p :
       WallpaperPieces(b.Width(), b.Height(), wp.Border, wp.Offset, width, height, ws.ClipBox(dc), false))
    b.DrawToDC(dc, p.At.X, p.At.Y, p.Source);
}

TFrameBevel FrameBevel(uint32_t base) noexcept {
  const uint32_t l = Luminance(base);
  // A luminance of 192 gives 64.5, which becomes 64.
  const auto d = int32_t(std::nearbyint(86.0 * double(l) / 256.0));  // the default rounding: halves to even
  const uint32_t rgb = base & 0xFFFFFF;
  return {AddToChannels(rgb, d) & 0xFFFFFF, AddToChannels(rgb, -d) & 0xFFFFFF};
}

std::vector<TFrameFill> FrameFills(int32_t width, int32_t height, const TRect& border, uint32_t base,
                                   int32_t frames) {
  std::vector<TFrameFill> out;
  TRect r{0, 0, width, height};
  const TRect client{border.Left, border.Top, width - border.Right, height - border.Bottom};
  for (int32_t i = 0; i < frames && !r.IsEmpty(); ++i) {
    out.push_back({{r.Left, r.Top, r.Right, r.Top + 1}, 0});
    out.push_back({{r.Left, r.Bottom - 1, r.Right, r.Bottom}, 0});
    // The side strips leave out the top and bottom rows, which already cover the corners.
    out.push_back({{r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, 0});
    out.push_back({{r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, 0});
    r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
  // The left border alone decides whether a bevel follows: with border.Left 4 and one frame,
  // r.Left is 1, so the bevel takes column 1 and the ring columns 2 and 3.
  if (r.Left >= client.Left || r.IsEmpty()) return out;
  const TFrameBevel bevel = FrameBevel(base);
  // The light strips stop one pixel short, leaving the top-right and bottom-left corners to the
  // dark ones.
  out.push_back({{r.Left, r.Top, r.Right - 1, r.Top + 1}, bevel.Light});
  out.push_back({{r.Left, r.Top, r.Left + 1, r.Bottom - 1}, bevel.Light});
  out.push_back({{r.Left, r.Bottom - 1, r.Right, r.Bottom}, bevel.Dark});
  out.push_back({{r.Right - 1, r.Top, r.Right, r.Bottom}, bevel.Dark});
  r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  // The ring between the bevel and the client area, as four bands.
  const TRect in = client.Intersect(r);
  if (r.IsEmpty()) return out;
  // With no client area inside the bevel there is nothing to leave open, so one fill covers the
  // rest.
  if (in.IsEmpty()) {
    out.push_back({r, base & 0xFFFFFF});
    return out;
  }
  const uint32_t c = base & 0xFFFFFF;
  // The top and bottom bands run the full width and the side bands only span the client's height,
  // so no pixel is filled twice.
  if (in.Top > r.Top) out.push_back({{r.Left, r.Top, r.Right, in.Top}, c});
  if (r.Bottom > in.Bottom) out.push_back({{r.Left, in.Bottom, r.Right, r.Bottom}, c});
  if (in.Left > r.Left) out.push_back({{r.Left, in.Top, in.Left, in.Bottom}, c});
  if (r.Right > in.Right) out.push_back({{in.Right, in.Top, r.Right, in.Bottom}, c});
  return out;
}

// Settles the vertical side first, then refines it with the horizontal one. A fixed direction
// never yields its own edges or a corner. The point is not checked against the window, so a
// negative p.Y counts as the top where the height can change.
int32_t BorderHitTest(TPoint p, int32_t w, int32_t h, const TRect& nc, const TRect& mm) noexcept {
  const bool fixedH = mm.Top == mm.Bottom, fixedW = mm.Left == mm.Right;
  int32_t answer = htClient;
  if (!fixedH) {
    if (p.Y < nc.Top)
      answer = htTop;
    else if (p.Y < h - nc.Bottom)
      answer = htClient;
    else
      answer = htBottom;
  }
  if (fixedW) return answer;
  if (answer == htClient) {
    if (p.X < nc.Left)
      answer = htLeft;
    else if (p.X >= w - nc.Right)
      answer = htRight;
    if (answer != htClient && !fixedH) {
      // Corners reach up to 13 pixels along a side, or a third of a small window. With h 300 and
      // borders of 4 all round, the left side answers top-left above y 13 and bottom-left from y
      // 287.
      const int32_t z = std::min(h / 3, 13);
      const bool left = answer == htLeft;
      if (p.Y < z)
        answer = left ? htTopLeft : htTopRight;
      else if (p.Y >= h - nc.Bottom + nc.Top - z)
        answer = left ? htBottomLeft : htBottomRight;
    }
    return answer;
  }
  const int32_t z = std::min(w / 3, 13);
  const bool top = answer == htTop;
  if (p.X < z)
    answer = top ? htTopLeft : htBottomLeft;
  else if (p.X >= w - nc.Right + nc.Left - z)
    answer = top ? htTopRight : htBottomRight;
  return answer;
}

void ConstrainSize(const TSizingFrame& f, int32_t& width, int32_t& height) noexcept {
  const TRect& mm = f.MinMax;
  if (mm.Left == mm.Right && mm.Top == mm.Bottom) return;
  const int32_t bw = f.NCBorder.Left + f.NCBorder.Right, bh = f.NCBorder.Top + f.NCBorder.Bottom;
  // The limits are client sizes, so the border is added: borders of 8 and a maximum of 400 cut a
  // width of 500 to 416. CaptionSize wins if it exceeds the maximum; the minimum in MinMax is left
  // to the grid step of ApplySizingRule.
  width = std::max(bw + f.CaptionSize.X, std::min(width, bw + mm.Right));
  height = std::max(bh + f.CaptionSize.Y, std::min(height, bh + mm.Bottom));
}

void SnapRect(const TRect& p, TRect& q, const TRect& s, int32_t& dx, int32_t& dy) noexcept {
  // Neighbours out of reach in either direction are skipped, so a window does not snap to the
  // extended line of a distant one. The sums are made in 64 bits because probe edges may be as far
  // out as kFarEdge.
  const bool near = int64_t(p.Left) < int64_t(s.Right) + dx && int64_t(p.Right) > int64_t(s.Left) - dx &&
                    int64_t(p.Top) < int64_t(s.Bottom) + dy && int64_t(p.Bottom) > int64_t(s.Top) - dy;
  if (!near) return;
  SnapBeside(p, q, s, kAcross, dx, kDown, dy);  // side by side, then lined up with its top or bottom
  SnapBeside(p, q, s, kDown, dy, kAcross, dx);  // stacked, then lined up with its left or right
}

int32_t SnapToGrid(int32_t client, int32_t minimum, int32_t maximum, int32_t grid) noexcept {
  // Rounds down, counted from the minimum: client 107 with minimum 50 and grid 10 gives 100. The
  // test also keeps a zero grid out of the remainder.
  if (grid > 1) client -= (client - minimum) % grid;
  return std::max(minimum, std::min(client, maximum));
}

TRect ApplySizingRule(const TSizingFrame& f, int32_t edge, TRect r, bool altHeld) {
  const bool drag = edge != szMove;
  // 1. Size limits: the dragged edge moves to give the allowed size.
  if (drag) {
    int32_t w = r.Width(), h = r.Height();
    ConstrainSize(f, w, h);
    // The edge opposite the dragged one stays put, so a limit stops the drag instead of pushing
    // the window along.
    if (IsLeftEdge(edge))
      r.Left = r.Right - w;
    else
      r.Right = r.Left + w;
    if (IsTopEdge(edge))
      r.Top = r.Bottom - h;
    else
      r.Bottom = r.Top + h;
  }
  // 2. Screen snapping: a probe whose undragged edges lie far away, shifted by the snaps.
  if (f.ScreenSnap && !altHeld) {
    TRect p = r;
    if (drag) {
      // Dragging only the left edge leaves p.Left real and stretches the probe far out on the
      // other three sides, so it overlaps neighbours at any height.
      if (!IsLeftEdge(edge)) p.Left = -kFarEdge;
      if (!IsRightEdge(edge)) p.Right = kFarEdge;
      if (!IsTopEdge(edge)) p.Top = -kFarEdge;
      if (!IsBottomEdge(edge)) p.Bottom = kFarEdge;
    }
    TRect q = p;
    int32_t dx = f.SnapBuffer, dy = f.SnapBuffer;
    for (const TRect& s : f.Others) SnapRect(p, q, s, dx, dy);
    const TRect& a = f.Area;
    // Four rectangles surround the area, so its inner edges act like neighbours: with a.Right at
    // 1920, a right side at 1915 snaps to the third one's left side.
    const TRect outside[4] = {{-kFarEdge, a.Top, a.Left, a.Bottom},
                              {a.Left, -kFarEdge, a.Right, a.Top},
                              {a.Right, a.Top, kFarEdge, a.Bottom},
                              {a.Left, a.Bottom, a.Right, kFarEdge}};
    for (const TRect& s : outside) SnapRect(p, q, s, dx, dy);
    if (!drag) {
      r = q;
    } else {
      // A real grid decides the size in its direction, so the snapped edge is taken over only
      // where the step is 1 or less.
      if (f.Grid.X <= 1) {
        if (IsLeftEdge(edge)) r.Left = q.Left;
        if (IsRightEdge(edge)) r.Right = q.Right;
      }
      if (f.Grid.Y <= 1) {
        if (IsTopEdge(edge)) r.Top = q.Top;
        if (IsBottomEdge(edge)) r.Bottom = q.Bottom;
      }
    }
  }
  // 3. The sizing grid, counted from the minimum client size.
  if (drag) {
    const auto grid = [](int32_t size, int32_t fixed, int32_t step) {
      step = std::max(step, 1);
      // Adding half a step rounds to the nearest one: size 127 with fixed 100 and step 10 gives
      // 130, and 123 gives 120. A size below fixed ends at fixed, which holds the border plus the
      // minimum client size.
      int32_t e = step / 2 + size - fixed;
      e -= e % step;
      return fixed + std::max(e, 0);
    };
    if (IsTopEdge(edge) || IsBottomEdge(edge)) {
      const int32_t h = grid(r.Height(), f.NCBorder.Top + f.NCBorder.Bottom + f.MinMax.Top, f.Grid.Y);
      if (IsBottomEdge(edge))
        r.Bottom = r.Top + h;
      else
        r.Top = r.Bottom - h;
    }
    if (IsLeftEdge(edge) || IsRightEdge(edge)) {
      const int32_t w = grid(r.Width(), f.NCBorder.Left + f.NCBorder.Right + f.MinMax.Left, f.Grid.X);
      if (IsLeftEdge(edge))
        r.Left = r.Right - w;
      else
        r.Right = r.Left + w;
    }
  }
  return r;
}

void KeepVisibleInParent(int32_t& x, int32_t& y, int32_t w, int32_t parentW, int32_t parentH) noexcept {
  // Keeps 32 pixels of the width inside: w 200 in a parent 800 wide allows x from -168 to 768. The
  // lower bound is applied last and wins if the two conflict.
  x = std::max(32 - w, std::min(x, parentW - 32));
  y = std::max(-16, std::min(y, parentH - 16));
}

void KeepVisibleOnScreen(int32_t& x, int32_t& y, int32_t w, const TRect& a) noexcept {
  // The same margins counted from the area's own origin, which need not be zero: a.Left 100 and w
  // 200 allow x down to -68.
  x = std::max(a.Left - w + 32, std::min(x, a.Right - 32));
  y = std::max(a.Top - 16, std::min(y, a.Bottom - 16));
}

TRect BoundsForBorderChange(const TRect& b, const TRect& oldNC, const TRect& newNC) noexcept {
  const int32_t dx = (newNC.Left + newNC.Right) - (oldNC.Left + oldNC.Right);
  const int32_t dy = (newNC.Top + newNC.Bottom) - (oldNC.Top + oldNC.Bottom);
  // Half the growth goes to each side: borders going from 4 to 10 all round give dx = 12, so the
  // left edge moves out by 6 and the width grows by 12.
  return Bounds(b.Left - dx / 2, b.Top - dy / 2, b.Width() + dx, b.Height() + dy);
}

}  // namespace vb
