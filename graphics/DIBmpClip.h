#pragma once
// Clipping shared by the surface's copies and primitives (internal).

#include <algorithm>

#include "graphics/DIBmp.h"

namespace vb::dibclip {

// The clip rectangle restricted to the pixels that exist: a clip set beyond the
// surface must never let a primitive write outside its memory.
inline TRect DrawArea(const TDIB& d) {
  const TRect bounds{-d.OriginX(), -d.OriginY(), d.Width() - d.OriginX(), d.Height() - d.OriginY()};
  return d.GetClipRect().Intersect(bounds);
}

inline bool ClipTo(const TDIB& d, TRect& r) {
  if (d.Empty() || !d.PixelBase()) return false;
  r = r.Intersect(DrawArea(d));
  return !r.IsEmpty();
}

// A copy of s (source drawing coordinates) to (x, y) of dest: clipped to the
// destination's clip rectangle as the copy rules say, and also to both
// surfaces' pixels, moving x, y and s together.
inline bool ClipCopy(const TDIB& src, const TDIB& dest, int32_t& x, int32_t& y, TRect& s) {
  if (src.Empty() || dest.Empty() || !src.PixelBase() || !dest.PixelBase()) return false;
  const TRect c = DrawArea(dest);
  if (x < c.Left) s.Left += c.Left - x, x = c.Left;
  if (y < c.Top) s.Top += c.Top - y, y = c.Top;
  if (x + s.Width() > c.Right) s.Right = s.Left + (c.Right - x);
  if (y + s.Height() > c.Bottom) s.Bottom = s.Top + (c.Bottom - y);
  const TRect sb{-src.OriginX(), -src.OriginY(), src.Width() - src.OriginX(), src.Height() - src.OriginY()};
  if (s.Left < sb.Left) x += sb.Left - s.Left, s.Left = sb.Left;
  if (s.Top < sb.Top) y += sb.Top - s.Top, s.Top = sb.Top;
  s.Right = std::min(s.Right, sb.Right);
  s.Bottom = std::min(s.Bottom, sb.Bottom);
  return !s.IsEmpty();
}

}  // namespace vb::dibclip
