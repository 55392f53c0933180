// Drawing primitives of the surface. Every primitive works in drawing
// coordinates and clips to the clip rectangle (and to the pixels that exist)
// before it touches memory.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/DIBmp.h"
#include "graphics/DIBmpClip.h"
#include "graphics/DIBmpPlatform.h"
#include "graphics/PixelOps.h"
#include "util/Curves.h"

namespace vb {

namespace {

struct TGammaTables {
  int32_t T[4][257];
  TGammaTables() {
    const double e[4] = {1.0, 5.0 / 6.0, 2.0 / 3.0, 0.5};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j <= 256; ++j) T[i][j] = int32_t(std::nearbyint(std::pow(j / 256.0, e[i]) * 256.0));
  }
};
const TGammaTables gGamma;

// To the nearest integer, ties to even (the current rounding mode, as nearbyintf): the vector
// unit's conversion does exactly that without a library call.
inline int32_t RoundF(float v) {
#if defined(__SSE2__)
  return _mm_cvtss_si32(_mm_set_ss(v));
#else
  return int32_t(std::nearbyintf(v));
#endif
}
inline uint8_t Sat(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }
inline uint8_t Byte(uint32_t c, int i) { return uint8_t(c >> (8 * i)); }

__extension__ typedef __int128 TWide;

// One channel of one gradient row: the pattern bytes round(c * alpha / 256 + k / 16 - 0.49999997)
// for the row's colour c = num / den (0..255) and the four dither offsets k (sixteenths), exactly,
// so that a flat gradient stays flat. With s + r / m = c * alpha / 16 the sum is
// ((s + k) + r / m) / 16: it rounds up past (s + k) div 16 only from the last sixteenth, and only
// when r / m is within 16 * 0.00000003 of the next step (exactly there, halves go to even).
template <class I>
void GradientBytes(I num, I den, int32_t alpha, const int32_t (&k)[4], uint8_t* out) {
  const I v = num * alpha, m = den * 16;
  const I s = v / m, r = v % m;
  const I gap = (m - r) * 6250000, limit = m * 3;  // (m - r) / m against 48 / 10^8
  for (int j = 0; j < 4; ++j, out += 4) {
    const I z = s + k[j];
    I q = z >> 4;
    if ((z & 15) == 15 && (gap < limit || (gap == limit && (q & 1)))) ++q;
    *out = uint8_t(std::min<I>(q, 255));
  }
}

}  // namespace

const int32_t (&GammaTable)[4][257] = gGamma.T;

using dibclip::ClipTo;
using dibclip::DrawArea;

// ---------------------------------------------------------------- fills

void TDIB::FillRect(const TRect& rect, uint32_t colour, int32_t alpha) {
  TRect r = rect;
  if (alpha <= 0 || !ClipTo(*this, r) || FImage->Compressed) return;
  alpha = std::min(alpha, 256);
  const int32_t w = r.Width(), h = r.Height();
  uint8_t* p = PixelPtr(r.Left, r.Top);
  if (FBitCount != 32 && FBitCount != 24) {
    if (FPixelMode == pmCopy)
      for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x) WritePixel(x, y, colour);
    return;
  }
  const int32_t n = FBitCount / 8;
  const int32_t a = alpha, ia = 256 - alpha;
  switch (FPixelMode) {
    case pmCopy:
      if (a >= 256) {
        if (n == 4)
          pixops::Set32(p, FStride, w, h, colour);
        else
          pixops::Set24(p, FStride, w, h, colour);
        return;
      }
      if (n == 4) {
        pixops::FillAlpha32(p, FStride, w, h, colour, a);
        return;
      }
      for (int32_t y = 0; y < h; ++y) {
        uint8_t* d = p + ptrdiff_t(y) * FStride;
        int32_t c[3];
        for (int i = 0; i < 3; ++i) c[i] = (Byte(colour, i) * a) >> 8;
        for (int32_t x = 0; x < w; ++x, d += 3)
          for (int i = 0; i < 3; ++i) d[i] = Sat(((d[i] * ia) >> 8) + c[i]);
      }
      return;
    case pmAdd:
    case pmSubtract: {
      uint32_t v = 0;
      for (int i = 0; i < n; ++i) v |= uint32_t(std::min(255, (Byte(colour, i) * a) >> 8)) << (8 * i);
      if (FPixelMode == pmAdd)
        pixops::AddC(p, FStride, w, h, n, v);
      else
        pixops::SubC(p, FStride, w, h, n, v);
      return;
    }
    case pmChannel: {
      if (FChannel >= n) return;
      const int32_t c = Byte(colour, FChannel) * a;
      for (int32_t y = 0; y < h; ++y) {
        uint8_t* d = p + ptrdiff_t(y) * FStride + FChannel;
        for (int32_t x = 0; x < w; ++x, d += n) *d = uint8_t((c + *d * ia) >> 8);
      }
      return;
    }
  }
}

void TDIB::OutlineRect(const TRect& r, uint32_t colour, int32_t alpha, int32_t w) {
  FillRect({r.Left, r.Top, r.Right, std::min(r.Bottom, r.Top + w)}, colour, alpha);
  FillRect({r.Left, std::max(r.Top, r.Bottom - w), r.Right, r.Bottom}, colour, alpha);
  FillRect({r.Left, r.Top + w, std::min(r.Right, r.Left + w), r.Bottom - w}, colour, alpha);
  FillRect({std::max(r.Left, r.Right - w), r.Top + w, r.Right, r.Bottom - w}, colour, alpha);
}

void TDIB::Outline3D(const TRect& r, uint32_t c1, uint32_t c2, int32_t alpha, int32_t w) {
  FillRect({r.Left, r.Top, r.Right - w, r.Top + w}, c1, alpha);
  FillRect({r.Left, r.Top + w, r.Left + w, r.Bottom - w}, c1, alpha);
  FillRect({r.Left, r.Bottom - w, r.Right, r.Bottom}, c2, alpha);
  FillRect({r.Right - w, r.Top, r.Right, r.Bottom - w}, c2, alpha);
}

void TDIB::OutlineAndFill(const TRect& r, uint32_t frame, uint32_t fill, int32_t alpha, int32_t w) {
  OutlineRect(r, frame, alpha, w);
  FillRect({r.Left + w, r.Top + w, r.Right - w, r.Bottom - w}, fill, alpha);
}

namespace {

// Runs `draw` with the clip rectangle narrowed to box, restoring it afterwards.
template <class F>
void WithClip(TDIB& d, const TRect& box, F&& draw) {
  const TRect saved = d.GetClipRect();
  if (d.IntersectClipRect(box)) draw();
  d.SetClipRect(saved);
}

}  // namespace

void TDIB::FillRoundRect(const TRect& r, int32_t radius, uint32_t colour, int32_t alpha, bool tl, bool tr,
                         bool bl, bool br) {
  const int32_t R = std::clamp(radius, 0, std::max(0, std::min(r.Width(), r.Height()) / 2));
  FillRect({r.Left, r.Top + R, r.Right, r.Bottom - R}, colour, alpha);
  FillRect({r.Left + R, r.Top, r.Right - R, r.Top + R}, colour, alpha);
  FillRect({r.Left + R, r.Bottom - R, r.Right - R, r.Bottom}, colour, alpha);
  if (R == 0) return;
  const float op = float(alpha) / 256.0f, rr = float(R + 1);
  struct TCorner {
    bool Round;
    TRect Box;
    int32_t Cx, Cy;
    TRect Square;
  };
  const TCorner corners[4] = {
      {tl,
       {r.Left, r.Top, r.Left + R, r.Top + R},
       r.Left + R,
       r.Top + R,
       {r.Left, r.Top, r.Left + 2 * R, r.Top + 2 * R}},
      {tr,
       {r.Right - R, r.Top, r.Right, r.Top + R},
       r.Right - R - 1,
       r.Top + R,
       {r.Right - 2 * R, r.Top, r.Right, r.Top + 2 * R}},
      {bl,
       {r.Left, r.Bottom - R, r.Left + R, r.Bottom},
       r.Left + R,
       r.Bottom - R - 1,
       {r.Left, r.Bottom - 2 * R, r.Left + 2 * R, r.Bottom}},
      {br,
       {r.Right - R, r.Bottom - R, r.Right, r.Bottom},
       r.Right - R - 1,
       r.Bottom - R - 1,
       {r.Right - 2 * R, r.Bottom - 2 * R, r.Right, r.Bottom}},
  };
  for (const TCorner& c : corners)
    WithClip(*this, c.Box, [&] {
      if (c.Round)
        FillDisc(float(c.Cx), float(c.Cy), 0, rr, colour, op);
      else
        FillRect(c.Square, colour, alpha);
    });
}

namespace {

uint32_t GradientColour(uint32_t top, uint32_t bottom, int32_t y, const TRect& r) {
  const double t = double(y - r.Top + 1) / double(r.Bottom - r.Top + 1);
  uint32_t c = 0;
  for (int i = 0; i < 4; ++i) {
    const double v = Byte(top, i) + (double(Byte(bottom, i)) - Byte(top, i)) * t;
    c |= uint32_t(std::clamp<int32_t>(int32_t(std::nearbyint(v)), 0, 255)) << (8 * i);
  }
  return c;
}

}  // namespace

void TDIB::FillRoundRectGradient(const TRect& r, int32_t radius, uint32_t top, uint32_t bottom, int32_t alpha,
                                 bool tl, bool tr, bool bl, bool br) {
  const int32_t R = std::clamp(radius, 0, std::max(0, std::min(r.Width(), r.Height()) / 2));
  FillGradientV({r.Left + R, r.Top, r.Right - R, r.Bottom}, top, bottom, alpha, 1);
  const uint32_t cTop = GradientColour(top, bottom, r.Top + R, r),
                 cBottom = GradientColour(top, bottom, r.Bottom - R, r);
  FillGradientV({r.Left, r.Top + R, r.Right, r.Bottom - R}, cTop, cBottom, alpha, 1);
  if (R == 0) return;
  const float op = float(std::min(alpha, 256)) / 256.0f, rr = float(R + 1);
  struct TCorner {
    bool Round;
    TRect Box;
    int32_t Cx, Cy;
    uint32_t Colour;
  };
  const TCorner corners[4] = {
      {tl, {r.Left, r.Top, r.Left + R, r.Top + R}, r.Left + R, r.Top + R, cTop},
      {tr, {r.Right - R, r.Top, r.Right, r.Top + R}, r.Right - R - 1, r.Top + R, cTop},
      {bl, {r.Left, r.Bottom - R, r.Left + R, r.Bottom}, r.Left + R, r.Bottom - R - 1, cBottom},
      {br, {r.Right - R, r.Bottom - R, r.Right, r.Bottom}, r.Right - R - 1, r.Bottom - R - 1, cBottom},
  };
  for (const TCorner& c : corners)
    WithClip(*this, c.Box, [&] {
      if (c.Round)
        FillDisc(float(c.Cx), float(c.Cy), 0, rr, c.Colour, op);
      else
        FillGradientV(r, top, bottom, alpha, 1);
    });
}

void TDIB::OutlineRoundRect(const TRect& r, int32_t radius, int32_t w, uint32_t colour, int32_t alpha,
                            bool tl, bool tr, bool bl, bool br) {
  if (r.Width() < 2 || r.Height() < 2 || w <= 0) return;
  const int32_t R = std::clamp(radius, 0, std::min(r.Width(), r.Height()) / 2);
  const int32_t m = std::max(R, w);  // side bands start below/right of this
  FillRect({r.Left + R, r.Top, r.Right - R, r.Top + w}, colour, alpha);
  FillRect({r.Left + R, r.Bottom - w, r.Right - R, r.Bottom}, colour, alpha);
  FillRect({r.Left, r.Top + m, r.Left + w, r.Bottom - m}, colour, alpha);
  FillRect({r.Right - w, r.Top + m, r.Right, r.Bottom - m}, colour, alpha);
  if (R < w && R > 0) {
    // Where the frame is wider than the radius, the side bands also cover the
    // strip under (over) each corner box.
    FillRect({r.Left, r.Top + R, r.Left + R, r.Top + w}, colour, alpha);
    FillRect({r.Right - R, r.Top + R, r.Right, r.Top + w}, colour, alpha);
    FillRect({r.Left, r.Bottom - w, r.Left + R, r.Bottom - R}, colour, alpha);
    FillRect({r.Right - R, r.Bottom - w, r.Right, r.Bottom - R}, colour, alpha);
  }
  if (R == 0) return;
  const float op = float(std::min(alpha, 256)) / 256.0f, outer = float(R + 1), inner = float(R + 1 - w);
  const int32_t k = std::min(w, R);
  struct TCorner {
    bool Round;
    TRect Box;
    int32_t Cx, Cy;
    TRect A, B;  // the two bands of a square corner
  };
  const TCorner corners[4] = {
      {tl,
       {r.Left, r.Top, r.Left + R, r.Top + R},
       r.Left + R,
       r.Top + R,
       {r.Left, r.Top, r.Left + R, r.Top + k},
       {r.Left, r.Top + k, r.Left + k, r.Top + R}},
      {tr,
       {r.Right - R, r.Top, r.Right, r.Top + R},
       r.Right - R - 1,
       r.Top + R,
       {r.Right - R, r.Top, r.Right, r.Top + k},
       {r.Right - k, r.Top + k, r.Right, r.Top + R}},
      {bl,
       {r.Left, r.Bottom - R, r.Left + R, r.Bottom},
       r.Left + R,
       r.Bottom - R - 1,
       {r.Left, r.Bottom - k, r.Left + R, r.Bottom},
       {r.Left, r.Bottom - R, r.Left + k, r.Bottom - k}},
      {br,
       {r.Right - R, r.Bottom - R, r.Right, r.Bottom},
       r.Right - R - 1,
       r.Bottom - R - 1,
       {r.Right - R, r.Bottom - k, r.Right, r.Bottom},
       {r.Right - k, r.Bottom - R, r.Right, r.Bottom - k}},
  };
  for (const TCorner& c : corners)
    WithClip(*this, c.Box, [&] {
      if (c.Round) {
        FillDisc(float(c.Cx), float(c.Cy), inner, outer, colour, op);
      } else {
        FillRect(c.A, colour, alpha);
        FillRect(c.B, colour, alpha);
      }
    });
}

void TDIB::FillRectF(float left, float top, float right, float bottom, uint32_t colour, int32_t alpha,
                     int32_t gammaIndex) {
  if (alpha <= 0 || std::isnan(left + top + right + bottom)) return;
  alpha = std::min(alpha, 256);
  const int32_t* g = GammaTable[std::clamp(gammaIndex, 0, 3)];
  // In double: single precision cannot hold the bias, so 513 - 0.49999997 would become the
  // tie 512.5 and round to the even 512, one coverage level short on every odd 1/256.
  // Far-off coordinates are held where the fixed-point value still fits.
  auto fix = [](float v) {
    return int32_t(std::nearbyint(std::clamp(double(v) * 256.0 - 0.49999997, -0x1p30, 0x1p30)));
  };
  const int32_t vl = fix(left), vt = fix(top), vr = fix(right), vb = fix(bottom);
  const int32_t L = vl >> 8, T = vt >> 8, R = vr >> 8, B = vb >> 8;
  int32_t cl = 255 - (vl & 255), ct = 255 - (vt & 255), cr = vr & 255, cb = vb & 255;
  if (R == L) cl = (cl + cr) & 255, cr = 0;
  if (B == T) ct = (ct + cb) & 255, cb = 0;
  FillRect({L + 1, T + 1, R, B}, colour, alpha);
  auto edge = [&](int32_t cov) { return (g[cov] * alpha) >> 8; };
  FillRect({L, T + 1, L + 1, B}, colour, edge(cl));
  FillRect({L + 1, T, R, T + 1}, colour, edge(ct));
  if (R != L) FillRect({R, T + 1, R + 1, B}, colour, edge(cr));
  if (B != T) FillRect({L + 1, B, R, B + 1}, colour, edge(cb));
  const TRect area = DrawArea(*this);
  auto corner = [&](int32_t x, int32_t y, int32_t cx, int32_t cy) {
    if (x < area.Left || x >= area.Right || y < area.Top || y >= area.Bottom || Empty()) return;
    const int32_t k = (g[(cx * cy) >> 8] * alpha) >> 8;
    if (k > 0) WritePixelK(x, y, colour, k);
  };
  corner(L, T, cl, ct);
  if (R != L) corner(R, T, cr, ct);
  if (B != T) corner(L, B, cl, cb);
  if (R != L && B != T) corner(R, B, cr, cb);
}

void TDIB::FillGradientV(const TRect& rect, uint32_t top, uint32_t bottom, int32_t alpha, uint32_t flags) {
  if (alpha <= 0) return;
  alpha = std::min(alpha, 256);
  if (!(flags & 4)) SetDitherOrigin(rect.Left, rect.Top);
  // Row y is at t = (y - start) / steps along the gradient (squared with flag bit 1).
  const int64_t height = int64_t(rect.Bottom) - rect.Top;
  const int64_t start = (flags & 1) ? int64_t(rect.Top) - 1 : rect.Top;
  const int64_t steps = std::max<int64_t>(1, (flags & 1) ? height + 1 : height - 1);
  const bool squared = flags & 2;
  TRect r = rect;
  const bool visible = ClipTo(*this, r) && !FImage->Compressed && (FBitCount == 32 || FBitCount == 24) &&
                       FPixelMode != pmChannel;
  if (visible) {
    static constexpr int32_t kT16[4] = {4, 0, 12, 8};  // the offsets {0.25, 0, 0.75, 0.5} in sixteenths
    const int32_t n = FBitCount / 8;
    // Squared steps of more than 65536 rows would overflow 64 bits in GradientBytes.
    const bool wide = squared && steps > 65536;
    const int64_t den = wide ? 1 : squared ? steps * steps : steps;
    const int32_t x0 = r.Left, w = r.Width();
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
      const int64_t u = y - start, along = wide ? 0 : squared ? u * u : u;
      uint8_t pat[4][4];
      for (int i = 0; i < 4; ++i) {
        const int32_t e = (i + y - FDitherY) & 3;
        const int32_t f = (x0 + 2 * e - FDitherX) & 255;
        int32_t k[4];
        for (int j = 0; j < 4; ++j) k[j] = e + kT16[(j + f) & 3];
        const int32_t c0 = Byte(top, i), dc = int32_t(Byte(bottom, i)) - c0;
        if (wide) {
          const TWide wideDen = TWide(steps) * steps, wideAlong = TWide(u) * u;
          GradientBytes<TWide>(TWide(c0) * wideDen + TWide(dc) * wideAlong, wideDen, alpha, k, &pat[0][i]);
        } else {
          GradientBytes<int64_t>(c0 * den + dc * along, den, alpha, k, &pat[0][i]);
        }
      }
      uint8_t* d = PixelPtr(x0, y);
      if (FPixelMode == pmCopy && alpha >= 256 && n == 4) {
        pixops::Pattern32(d, w, &pat[0][0]);
        continue;
      }
      for (int32_t x = 0; x < w; ++x, d += n) {
        const uint8_t* s = pat[x & 3];
        if (FPixelMode == pmCopy) {
          if (alpha >= 256)
            std::memcpy(d, s, size_t(n));
          else
            for (int i = 0; i < n; ++i) d[i] = Sat(((d[i] * (256 - alpha)) >> 8) + s[i]);
        } else if (FPixelMode == pmAdd) {
          for (int i = 0; i < n; ++i) d[i] = Sat(d[i] + s[i]);
        } else {
          for (int i = 0; i < n; ++i) d[i] = Sat(d[i] - s[i]);
        }
      }
    }
  }
  if (!(flags & 4)) FDitherX = 0, FDitherY = 0;
}

void TDIB::FillPattern(const TRect& rect, uint32_t c1, uint32_t c2, uint32_t c3, int32_t type) {
  TRect r = rect;
  if (!ClipTo(*this, r) || FImage->Compressed) return;
  const int32_t ox = FDitherX, oy = FDitherY;
  // 4 x 4 tiles: a dotted grid, a hatch, and a cross-hatch.
  static constexpr uint8_t kTiles[3][4][4] = {
      {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 0}},
      {{1, 1, 1, 1}, {0, 0, 0, 0}, {2, 2, 2, 2}, {0, 0, 0, 0}},
      {{1, 0, 2, 0}, {0, 2, 0, 1}, {2, 0, 1, 0}, {0, 1, 0, 2}},
  };
  const uint32_t colours[3] = {c1, c2, c3};
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x) {
      uint32_t c;
      if (type == 1) {
        const uint32_t list[4] = {c1, c3, c2, c3};
        c = list[(x + oy - ox - y) & 3];
      } else if (type >= 2 && type <= 4) {
        const int32_t row = type == 4 ? (y - oy) & 3 : (oy - y) & 3;
        c = colours[kTiles[type - 2][row][(x - ox) & 3]];
      } else {
        c = ((x + oy - ox - y) & 1) ? c2 : c1;
      }
      WritePixel(x, y, c);
    }
}

// ---------------------------------------------------------------- whole-area operations

void TDIB::SetOpaque(const TRect& rect) {
  TRect r = rect;
  if (FBitCount != 32 || !ClipTo(*this, r) || FImage->Compressed) return;
  pixops::Or32(PixelPtr(r.Left, r.Top), FStride, r.Width(), r.Height(), 0xFF000000u);
}

void TDIB::Premultiply(const TRect& rect) {
  TRect r = rect;
  if (FBitCount != 32 || !ClipTo(*this, r) || FImage->Compressed) return;
  pixops::AlphaPremul(PixelPtr(r.Left, r.Top), FStride, r.Width(), r.Height());
}

void TDIB::Unpremultiply(const TRect& rect) {
  TRect r = rect;
  if (FBitCount != 32 || !ClipTo(*this, r) || FImage->Compressed) return;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x) {
      const uint32_t p = ReadPixel(x, y), a = p >> 24;
      if (a == 0 || a == 255) continue;
      uint32_t c = p & 0xFF000000u;
      for (int i = 0; i < 3; ++i) c |= std::min<uint32_t>(255, Byte(p, i) * 255u / a) << (8 * i);
      WritePixel(x, y, c);
    }
}

void TDIB::FadeRect(const TRect& rect, int32_t scale) {
  TRect r = rect;
  if (FBitCount != 32 || !ClipTo(*this, r) || FImage->Compressed) return;
  const uint32_t s = uint32_t(scale) & 0xFFFF;
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    uint8_t* d = PixelPtr(r.Left, y);
    for (int32_t x = 0; x < 4 * r.Width(); ++x)
      d[x] = uint8_t(std::min<uint32_t>(255, (d[x] * 256u * s) >> 16));
  }
}

void TDIB::ScaleColors(const TRect& rect, float factor) {
  if (FBitCount == 32) {
    FadeRect(rect, std::clamp(RoundF(factor * 256.0f), 0, 65535));
    return;
  }
  TRect r = rect;
  if (FBitCount != 24 || !ClipTo(*this, r) || FImage->Compressed) return;
  int32_t v = std::max(0, RoundF(factor * 256.0f)), s = 8;
  while (v > 255) v >>= 1, --s;
  pixops::MulCScaled24(PixelPtr(r.Left, r.Top), FStride, r.Width(), r.Height(), uint32_t(v), s);
}

void TDIB::ShiftColors(const TRect& rect, uint32_t a, uint32_t b) {
  TRect r = rect;
  if ((FBitCount != 32 && FBitCount != 24) || !ClipTo(*this, r) || FImage->Compressed) return;
  const int32_t n = FBitCount / 8;
  uint32_t add = 0, sub = 0;
  for (int i = 0; i < n; ++i) {
    const int32_t d = int32_t(Byte(a, i)) - int32_t(Byte(b, i));
    if (d > 0)
      add |= uint32_t(d) << (8 * i);
    else
      sub |= uint32_t(-d) << (8 * i);
  }
  uint8_t* p = PixelPtr(r.Left, r.Top);
  if (add) pixops::AddC(p, FStride, r.Width(), r.Height(), n, add);
  if (sub) pixops::SubC(p, FStride, r.Width(), r.Height(), n, sub);
}

void TDIB::BoxBlur(const TRect& rect, TPoint mask, TPoint anchor) {
  if ((FBitCount != 32 && FBitCount != 24) || mask.X < 1 || mask.Y < 1 || FImage->Compressed) return;
  if (rect.Left + anchor.X + mask.X + anchor.X > FWidth || rect.Top + anchor.Y + mask.Y + anchor.Y > FHeight)
    return;
  TRect r = rect;
  if (!ClipTo(*this, r)) return;
  const int32_t ax = std::clamp(anchor.X, 0, mask.X - 1), ay = std::clamp(anchor.Y, 0, mask.Y - 1);
  const int32_t w = r.Width() - mask.X + 1, h = r.Height() - mask.Y + 1;
  if (w <= 0 || h <= 0) return;
  pixops::FilterBox(PixelPtr(r.Left + ax, r.Top + ay), FStride, w, h, FBitCount / 8, mask.X, mask.Y, ax, ay);
}

// ---------------------------------------------------------------- compositing

namespace {

bool ClipCopy(const TDIB& src, const TDIB& dest, int32_t& x, int32_t& y, TRect& s) {
  return !src.Compressed() && !dest.Compressed() && dibclip::ClipCopy(src, dest, x, y, s);
}

}  // namespace

void TDIB::BlendTo(TDIB& dest, int32_t x, int32_t y, const TRect& srcRect, int32_t alpha) const {
  TRect s = srcRect;
  if (alpha == 0 || FBitCount != 32 || dest.FBitCount != 32 || !ClipCopy(*this, dest, x, y, s)) return;
  const int32_t w = s.Width(), h = s.Height();
  const uint8_t* sp = PixelPtr(s.Left, s.Top);
  uint8_t* dp = dest.PixelPtr(x, y);
  if (alpha < 0)
    pixops::CrossFade32(sp, FStride, dp, dest.FStride, w, h, std::min(-alpha, 256));
  else
    pixops::Over32(sp, FStride, dp, dest.FStride, w, h, std::min(alpha, 256));
}

void TDIB::AlphaDrawTo(TDIB& dest, int32_t x, int32_t y, const TRect& srcRect, int32_t alpha) const {
  if (alpha == 0) return;
  const uint8_t a = uint8_t(std::clamp(alpha, 0, 255));
  TRect s = srcRect;
  if (!ClipCopy(*this, dest, x, y, s)) return;
  const int32_t w = s.Width(), h = s.Height();
  if (FBitCount == dest.FBitCount && (FBitCount == 24 || FBitCount == 32)) {
    pixops::AlphaCompC(PixelPtr(s.Left, s.Top), FStride, a, dest.PixelPtr(x, y), dest.FStride, 255,
                       dest.PixelPtr(x, y), dest.FStride, w, h, FBitCount / 8, 0);
    return;
  }
  if ((FBitCount != 24 && FBitCount != 32) || (dest.FBitCount != 24 && dest.FBitCount != 32)) return;
  // Different depths: the system blend's meaning, constant alpha a and, from a
  // 32-bit source, its premultiplied per-pixel alpha.
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i) {
      const uint8_t* sp = PixelPtr(s.Left + i, s.Top + j);
      uint8_t* dp = dest.PixelPtr(x + i, y + j);
      const uint32_t sa = FBitCount == 32 ? (sp[3] * uint32_t(a) + 127) / 255 : a;
      for (int c = 0; c < 3; ++c)
        dp[c] = uint8_t(
            std::min<uint32_t>(255, (sp[c] * uint32_t(a) + 127) / 255 + (dp[c] * (255 - sa) + 127) / 255));
      if (dest.FBitCount == 32)
        dp[3] = uint8_t(std::min<uint32_t>(255, sa + (dp[3] * (255 - sa) + 127) / 255));
    }
}

void TDIB::AlphaDrawToDC(void* dc, int32_t x, int32_t y, const TRect& src, int32_t alpha) {
  const uint8_t a = uint8_t(std::min(255, std::abs(alpha)));
  if (alpha == 0 || src.IsEmpty() || !dc || Empty()) return;
  if (FImage->Compressed) MakeUnique(FImage->MemoryImage);
  if (!DC()) {
    // The system blends from a device context: a memory image lends its pixels
    // to a temporary section.
    TDIB section;
    section.SetImage(FImage);
    section.ToDIBSection();
    section.MoveOrigin(FOriginX, FOriginY);
    if (section.DC()) dibsys::AlphaBlendToDC(section, dc, x, y, src, a, FBitCount == 32 && alpha >= 0);
    return;
  }
  dibsys::AlphaBlendToDC(*this, dc, x, y, src, a, FBitCount == 32 && alpha >= 0);
}

void TDIB::AlphaCompTo(const TDIB& second, int32_t secondX, int32_t secondY, TDIB& dest, int32_t x, int32_t y,
                       const TRect& srcRect, int32_t alphaType, int32_t alpha1, int32_t alpha2) const {
  TRect s = srcRect;
  const int32_t x0 = x, y0 = y;
  if (!ClipCopy(*this, dest, x, y, s)) return;
  if (FBitCount != dest.FBitCount || second.FBitCount != FBitCount || (FBitCount != 24 && FBitCount != 32))
    return;
  const int32_t sx = secondX + (x - x0), sy = secondY + (y - y0);
  TRect sr{sx, sy, sx + s.Width(), sy + s.Height()};
  const TRect sb{-second.OriginX(), -second.OriginY(), second.Width() - second.OriginX(),
                 second.Height() - second.OriginY()};
  if (sr.Intersect(sb) != sr) return;  // the second source must cover the whole area
  const int32_t type = alphaType + (FPremultiplied ? 0 : 6);
  pixops::AlphaCompC(PixelPtr(s.Left, s.Top), FStride, uint8_t(std::clamp(alpha1, 0, 255)),
                     second.PixelPtr(sx, sy), second.FStride, uint8_t(std::clamp(alpha2, 0, 255)),
                     dest.PixelPtr(x, y), dest.FStride, s.Width(), s.Height(), FBitCount / 8, type);
}

void TDIB::ResampleTo(TDIB& dest, const TRect& srcRect, const TRect& dstRect, double scaleX, double scaleY,
                      double shiftX, double shiftY, uint32_t interpolation) const {
  if (Empty() || dest.Empty() || FBitCount != dest.FBitCount || Compressed() || dest.Compressed()) return;
  if (FBitCount != 8 && FBitCount != 24 && FBitCount != 32) return;
  const int32_t n = FBitCount / 8;
  // The destination rectangle and the source region, both inside their pixels.
  TRect dr = dstRect.Intersect(DrawArea(dest));
  if (dr.IsEmpty()) return;
  const TRect sb{-FOriginX, -FOriginY, FWidth - FOriginX, FHeight - FOriginY};
  TRect sr = srcRect.Intersect(sb);
  if (sr.IsEmpty()) return;
  pixops::TResizeArgs a{};
  a.Channels = n;
  a.ScaleX = scaleX, a.ScaleY = scaleY;
  a.Dst = dest.PixelBase();
  a.DstStride = dest.FStride;
  a.DstX = dr.Left + dest.FOriginX, a.DstY = dr.Top + dest.FOriginY, a.DstW = dr.Width(),
  a.DstH = dr.Height();
  // Source pixel srcRect.left maps to destination dstRect.left + shift.
  const double baseX = dstRect.Left + dest.FOriginX, baseY = dstRect.Top + dest.FOriginY;
  std::unique_ptr<TDIB> tmp;
  if (interpolation & 0x30000u) {
    constexpr int32_t kBorder = 3;
    const int32_t w = srcRect.Width(), h = srcRect.Height();
    if (sr != srcRect) return;  // the bordered copy needs the whole region
    tmp = std::make_unique<TDIB>(w + 2 * kBorder, h + 2 * kBorder, FBitCount, true);
    const bool replicate = (interpolation & 0x30000u) == 0x20000u;
    pixops::CopyBorder(PixelPtr(sr.Left, sr.Top), FStride, tmp->PixelBase(), tmp->FStride, w, h, n, kBorder,
                       replicate);
    a.Src = tmp->PixelBase();
    a.SrcStride = tmp->FStride;
    a.SrcW = tmp->FWidth, a.SrcH = tmp->FHeight;
    a.RoiX = 0, a.RoiY = 0, a.RoiW = tmp->FWidth, a.RoiH = tmp->FHeight;
    a.ShiftX = shiftX - kBorder * scaleX + baseX;
    a.ShiftY = shiftY - kBorder * scaleY + baseY;
    interpolation &= ~0x30000u;
  } else {
    a.Src = FImage->Pixels;
    a.SrcStride = FStride;
    a.SrcW = FWidth, a.SrcH = FHeight;
    a.RoiX = sr.Left + FOriginX, a.RoiY = sr.Top + FOriginY, a.RoiW = sr.Width(), a.RoiH = sr.Height();
    a.ShiftX = shiftX - (srcRect.Left + FOriginX) * scaleX + baseX;
    a.ShiftY = shiftY - (srcRect.Top + FOriginY) * scaleY + baseY;
  }
  a.Interpolation = interpolation;
  pixops::Resize(a);
}

// ---------------------------------------------------------------- anti-aliased shapes

namespace {

// The common frame: a pixel box around the shape, clipped, and a writer that
// turns coverage into K and picks the plain or the coverage writer.
struct TShapeBox {
  int32_t Left, Top, Right, Bottom;
};

bool ShapeBox(const TDIB& d, float minX, float minY, float maxX, float maxY, float b, TShapeBox& box) {
  TRect r{RoundF(minX - b) + 1, RoundF(minY - b) + 1, RoundF(maxX + b), RoundF(maxY + b)};
  if (!ClipTo(d, r) || d.Compressed()) return false;
  box = {r.Left, r.Top, r.Right, r.Bottom};
  return true;
}

inline void Put(TDIB& d, int32_t x, int32_t y, uint32_t c, int32_t k) {
  if (k >= 256)
    d.WritePixel(x, y, c);
  else if (k > 0)
    d.WritePixelK(x, y, c, k);
}

// Put for a 32-bit surface in copy mode, without the call through the surface's writers: the
// same arithmetic as its coverage writer, d + (c - d) × k / 256 (floored) per byte, which is
// (d × (256 - k) + c × k) / 256 and stays within 16 bits.
inline void PutCopy32(uint8_t* p, uint32_t c, int32_t k) {
  if (k >= 256) {
    std::memcpy(p, &c, 4);
    return;
  }
  if (k <= 0) return;
#if defined(__SSE2__)
  uint32_t d;
  std::memcpy(&d, p, 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i vd = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(d)), zero);
  const __m128i vc = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c)), zero);
  const __m128i mix = _mm_add_epi16(_mm_mullo_epi16(vd, _mm_set1_epi16(short(256 - k))),
                                    _mm_mullo_epi16(vc, _mm_set1_epi16(short(k))));
  const uint32_t r = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_srli_epi16(mix, 8), zero)));
  std::memcpy(p, &r, 4);
#else
  for (int i = 0; i < 4; ++i) {
    const int32_t D = p[i], C = int32_t((c >> (8 * i)) & 0xFF);
    p[i] = uint8_t(std::clamp(D + ((C - D) * k >> 8), 0, 255));
  }
#endif
}

}  // namespace

void TDIB::DrawLineAA(float x1, float y1, float x2, float y2, float h, uint32_t colour, uint32_t endCuts,
                      float opacity) {
  if (opacity <= 0 || h <= 0) return;
  if (endCuts != 0) {
    const float dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
    const uint32_t s1 = (endCuts >> 8) & 255, s2 = endCuts >> 24;
    if (len > 0) {
      const float ux = dx / len, uy = dy / len;
      const float c1 = s1 ? std::min(len / 2, h * float(s1) / 255.0f) : 0.0f;
      const float c2 = s2 ? std::min(len / 2, h * float(s2) / 255.0f) : 0.0f;
      x1 += ux * c1, y1 += uy * c1;
      x2 -= ux * c2, y2 -= uy * c2;
    }
  }
  TShapeBox b;
  if (!ShapeBox(*this, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), h + 0.5f, b))
    return;
  const float dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy, scale = opacity * 256.0f;
  const float reach = h + 1.0f;
  for (int32_t y = b.Top; y < b.Bottom; ++y) {
    // The band of this row: the segment's points within reach vertically, widened by reach.
    float ta = 0.0f, tb = 1.0f;
    if (std::fabs(dy) > 1e-6f) {
      ta = std::clamp((float(y) - reach - y1) / dy, 0.0f, 1.0f);
      tb = std::clamp((float(y) + reach - y1) / dy, 0.0f, 1.0f);
    }
    const float xa = x1 + dx * std::min(ta, tb) - reach, xb = x1 + dx * std::max(ta, tb) + reach;
    const float lo = std::min(xa, x1 + dx * std::max(ta, tb) - reach),
                hi = std::max(xb, x1 + dx * std::min(ta, tb) + reach);
    const int32_t left = std::max(b.Left, int32_t(std::floor(lo))),
                  right = std::min(b.Right, int32_t(std::ceil(hi)) + 1);
    for (int32_t x = left; x < right; ++x) {
      const float px = float(x) - x1, py = float(y) - y1;
      float t = len2 > 0 ? (px * dx + py * dy) / len2 : 0.0f;
      t = std::clamp(t, 0.0f, 1.0f);
      const float ex = px - t * dx, ey = py - t * dy, dist = std::sqrt(ex * ex + ey * ey);
      const int32_t k = RoundF(std::min(scale, (h - dist) * scale));
      Put(*this, x, y, colour, k);
    }
  }
}

namespace {

// The columns of one row of a disc or ring that need no coverage computed: those that lie
// surely fully inside (value 1) and those surely inside a ring's hole (value 0), in order,
// within the columns [First, Last) that the outer edge may reach at all. "Surely" keeps a
// pixel or more from every edge, far beyond what float rounding can move the coverage.
struct TDiscRow {
  int32_t First = 0, Last = 0;
  struct TKnown {
    int32_t From, To;
    float Value;
  } Known[3];
  int Count = 0;
};

// The half widths of a row at squared vertical distance e at the four radii a disc row asks
// about (the outer edge's reach and inner limit, the hole's outer limit and reach):
// sqrt(radius² - e), where that is a number. Two square roots at a time, each as the scalar one.
struct TRowWidths {
  double Radius[4], Half[4];
};

TRowWidths RowWidths(double e, double R, double rr, bool ring) {
  TRowWidths w{{R + 0.25, R - 1.25, rr + 1.25, rr - 0.25}, {}};
  const int count = ring ? 4 : 2;  // a disc asks about its outer edge only
#if defined(__SSE2__)
  const __m128d ve = _mm_set1_pd(e), zero = _mm_setzero_pd();
  for (int i = 0; i < count; i += 2) {
    const __m128d r = _mm_loadu_pd(w.Radius + i);
    _mm_storeu_pd(w.Half + i, _mm_sqrt_pd(_mm_max_pd(_mm_sub_pd(_mm_mul_pd(r, r), ve), zero)));
  }
#else
  for (int i = 0; i < count; ++i) w.Half[i] = std::sqrt(std::max(w.Radius[i] * w.Radius[i] - e, 0.0));
#endif
  return w;
}

// Columns whose distance from cx (along the row, at squared vertical distance e) is below
// sqrt(radius² - e): the closed range [floor(cx - h), ceil(cx + h)], or nothing.
bool ColumnsWithin(double cx, double e, const TRowWidths& w, int i, int32_t& from, int32_t& to) {
  const double radius = w.Radius[i];
  if (radius <= 0 || e >= radius * radius) return false;
  const double h = w.Half[i];
  from = int32_t(std::floor(cx - h));
  to = int32_t(std::ceil(cx + h));
  return true;
}

// Written into its place in the caller's table field by field: a whole row built elsewhere and
// copied in would be read back in larger pieces than it was written, which stalls.
void DiscRow(TDiscRow& row, double cx, double dy, double R, bool ring, double rr, int32_t left,
             int32_t right) {
  row.First = row.Last = 0;
  row.Count = 0;
  const double e = dy * dy;
  if (R + 0.25 <= 0 || e >= (R + 0.25) * (R + 0.25)) return;  // a row beyond the outer edge
  const TRowWidths w = RowWidths(e, R, rr, ring);
  int32_t a, b;
  // From R + 1/4 on the outer coverage is below 0.
  if (!ColumnsWithin(cx, e, w, 0, a, b)) return;
  row.First = std::max(left, a + 1);
  row.Last = std::min(right, b);
  auto add = [&](int32_t from, int32_t to, float value) {
    from = std::max(from, row.First), to = std::min(to, row.Last);
    if (from < to) row.Known[row.Count++] = {from, to, value};
  };
  // Within R - 5/4 the outer coverage is at least 5/4 - 25/32R: above 1 from R = 3.2 on.
  int32_t f0 = 0, f1 = 0;
  if (R < 4 || !ColumnsWithin(cx, e, w, 1, f0, f1)) return;
  f0 += 1,
      f1 -= 1;  // the columns at most that far from cx: (floor(cx - h), ceil(cx + h)) shrunk to whole ones
  if (!ring) {
    add(f0, f1 + 1, 1.0f);
    return;
  }
  // From rr + 5/4 on the inner factor is above 5/4; within rr - 1/4 it is below 0.
  int32_t g0, g1;
  if (!ColumnsWithin(cx, e, w, 2, g0, g1)) {
    add(f0, f1 + 1, 1.0f);
    return;
  }
  add(f0, std::min(f1 + 1, g0 + 1), 1.0f);  // up to and with floor(cx - h), which is at least h away
  int32_t z0, z1;
  if (rr > 1 && ColumnsWithin(cx, e, w, 3, z0, z1)) add(z0 + 1, z1, 0.0f);
  add(std::max(f0, g1), f1 + 1, 1.0f);
  return;
}

// The columns [from, to) of one disc row in a 32-bit copy surface (p at column from): the
// disc's coverage o (formula as in FillDisc), its factor k = round(o × scale), and
// PutCopy32's mix (d × (256 - k) + c × k) >> 8 with k held to 0..256, which is PutCopy32
// itself (256 stores the colour, 0 leaves the pixel). Four columns at a time with the same
// float operations as the scalar tail.
void DiscColumns32(uint8_t* p, int32_t from, int32_t to, float cx, float dy, float R, bool ring, float rr,
                   uint32_t colour, float scale) {
  const float R2 = R * R;
  int32_t x = from;
#if defined(__SSE2__)
  const __m128 vcx = _mm_set1_ps(cx), vdy2 = _mm_set1_ps(dy * dy), vR2 = _mm_set1_ps(R2),
               v2R = _mm_set1_ps(2.0f * R), vrr2 = _mm_set1_ps(rr * rr), v2rr = _mm_set1_ps(2.0f * rr),
               one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps(), vscale = _mm_set1_ps(scale);
  const __m128i z = _mm_setzero_si128(), k256 = _mm_set1_epi16(256);
  const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), z);  // the colour in both halves
  for (; x + 4 <= to; x += 4, p += 16) {
    const __m128 fx = _mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3));
    const __m128 dx = _mm_sub_ps(fx, vcx);
    const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), vdy2);
    __m128 o = _mm_min_ps(_mm_div_ps(_mm_sub_ps(vR2, d2), v2R), one);
    if (ring) {
      const __m128 q = _mm_mul_ps(o, _mm_min_ps(_mm_div_ps(_mm_sub_ps(d2, vrr2), v2rr), one));
      const __m128 inside = _mm_cmpgt_ps(o, zero);
      o = _mm_or_ps(_mm_and_ps(inside, q), _mm_andnot_ps(inside, o));
    }
    const __m128i k32 = _mm_cvtps_epi32(_mm_mul_ps(o, vscale));
    if (_mm_movemask_epi8(_mm_cmpgt_epi32(k32, _mm_setzero_si128())) == 0) continue;  // nothing to put
    // k0 k1 k2 k3 held to 0..256 in 16 bits, then each spread over its pixel's four channels.
    const __m128i k16 = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(k32, k32), z), k256);
    const __m128i kk = _mm_unpacklo_epi16(k16, k16);
    const __m128i klo = _mm_unpacklo_epi32(kk, kk), khi = _mm_unpackhi_epi32(kk, kk);
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(px, z), _mm_sub_epi16(k256, klo)),
                                     _mm_mullo_epi16(c16, klo)),
                       8);
    const __m128i hi =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(px, z), _mm_sub_epi16(k256, khi)),
                                     _mm_mullo_epi16(c16, khi)),
                       8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < to; ++x, p += 4) {
    const float dx = float(x) - cx, d2 = dx * dx + dy * dy;
    float o = std::min(1.0f, (R2 - d2) / (2.0f * R));
    if (ring && o > 0) o *= std::min(1.0f, (d2 - rr * rr) / (2.0f * rr));
    PutCopy32(p, colour, RoundF(o * scale));
  }
}

}  // namespace

void TDIB::FillDisc(float cx, float cy, float r, float R, uint32_t colour, float opacity) {
  if (opacity <= 0 || R <= 0) return;
  TShapeBox b;
  if (!ShapeBox(*this, cx, cy, cx, cy, R + 0.5f, b)) return;
  const bool ring = r > 1;
  const float rr = std::max(r - 1.0f, 1.0f / 1024.0f), scale = opacity * 256.0f, R2 = R * R;
  const int32_t full = RoundF(scale);
  const bool spans = !ring || r * 1.25f > R;
  // Only the columns near an edge take the coverage formula; the rest is known. Far from the
  // origin or for huge discs, where floats round coarsely, every column takes it.
  const bool banded = std::fabs(cx) < 1048576.0f && std::fabs(cy) < 1048576.0f && R < 16384.0f;
  const bool copy32 = FBitCount == 32 && FPixelMode == pmCopy;
  auto put = [&](int32_t x, int32_t y, int32_t k) {
    if (copy32)
      PutCopy32(PixelPtr(x, y), colour, k);
    else
      Put(*this, x, y, colour, k);
  };
  // Every row's known columns first: their square roots then overlap instead of each row's
  // waiting on its own.
  std::vector<TDiscRow> rows(banded ? size_t(b.Bottom - b.Top) : 0);
  for (size_t i = 0; i < rows.size(); ++i)
    DiscRow(rows[i], cx, float(b.Top + int32_t(i)) - cy, R, ring, rr, b.Left, b.Right);
  TDiscRow whole;  // unbanded: every column takes the formula
  whole.First = b.Left, whole.Last = b.Right;
  if (copy32) {
    // Stretch by stretch: the columns near an edge blend with their coverage, a known full
    // stretch is one fill (PutCopy32 at the full factor, as those columns' coverage 1 gives),
    // a known hole is left as it is.
    for (int32_t y = b.Top; y < b.Bottom; ++y) {
      const float dy = float(y) - cy;
      const TDiscRow& known = banded ? rows[size_t(y - b.Top)] : whole;
      if (known.First >= known.Last) continue;
      int32_t at = known.First;
      for (int i = 0; i < known.Count; ++i) {
        const TDiscRow::TKnown& k = known.Known[i];
        if (at < k.From) DiscColumns32(PixelPtr(at, y), at, k.From, cx, dy, R, ring, rr, colour, scale);
        if (k.Value > 0 && full >= 256)
          pixops::Set32(PixelPtr(k.From, y), FStride, k.To - k.From, 1, colour);
        else if (k.Value > 0 && full > 0)
          pixops::FillAlpha32(PixelPtr(k.From, y), FStride, k.To - k.From, 1, colour, full);
        at = k.To;
      }
      if (at < known.Last) DiscColumns32(PixelPtr(at, y), at, known.Last, cx, dy, R, ring, rr, colour, scale);
    }
    return;
  }
  std::vector<float> cov(size_t(b.Right - b.Left));
  for (int32_t y = b.Top; y < b.Bottom; ++y) {
    const float dy = float(y) - cy;
    const TDiscRow& known = banded ? rows[size_t(y - b.Top)] : whole;
    if (known.First >= known.Last) continue;
    auto formula = [&](int32_t from, int32_t to) {
      int32_t x = from;
#if defined(__SSE2__)
      // Four columns at a time with the same float operations.
      const __m128 vcx = _mm_set1_ps(cx), vdy2 = _mm_set1_ps(dy * dy), vR2 = _mm_set1_ps(R2),
                   v2R = _mm_set1_ps(2.0f * R), vrr2 = _mm_set1_ps(rr * rr), v2rr = _mm_set1_ps(2.0f * rr),
                   one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
      for (; x + 4 <= to; x += 4) {
        const __m128 fx = _mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3));
        const __m128 dx = _mm_sub_ps(fx, vcx);
        const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), vdy2);
        __m128 o = _mm_min_ps(_mm_div_ps(_mm_sub_ps(vR2, d2), v2R), one);
        if (ring) {
          const __m128 q = _mm_mul_ps(o, _mm_min_ps(_mm_div_ps(_mm_sub_ps(d2, vrr2), v2rr), one));
          const __m128 inside = _mm_cmpgt_ps(o, zero);
          o = _mm_or_ps(_mm_and_ps(inside, q), _mm_andnot_ps(inside, o));
        }
        _mm_storeu_ps(cov.data() + (x - b.Left), o);
      }
#endif
      for (; x < to; ++x) {
        const float dx = float(x) - cx, d2 = dx * dx + dy * dy;
        float o = std::min(1.0f, (R2 - d2) / (2.0f * R));
        if (ring && o > 0) o *= std::min(1.0f, (d2 - rr * rr) / (2.0f * rr));
        cov[size_t(x - b.Left)] = o;
      }
    };
    int32_t at = known.First;
    for (int i = 0; i < known.Count; ++i) {
      formula(at, known.Known[i].From);
      at = known.Known[i].To;
    }
    formula(at, known.Last);
    // The known columns are passed over whole: a hole is skipped, a fully covered stretch
    // joins the run it lies in.
    int ki = 0;
    auto knownAt = [&](int32_t p) -> const TDiscRow::TKnown* {
      while (ki < known.Count && known.Known[ki].To <= p) ++ki;
      return ki < known.Count && known.Known[ki].From <= p ? &known.Known[ki] : nullptr;
    };
    int32_t x = known.First;
    while (x < known.Last) {
      const TDiscRow::TKnown* k = knownAt(x);
      if (k && k->Value <= 0) {
        x = k->To;
        continue;
      }
      if (k && !spans) {
        for (; x < k->To; ++x) put(x, y, full);
        continue;
      }
      const float o = k ? 1.0f : cov[size_t(x - b.Left)];
      if (spans && o >= 1.0f) {
        int32_t e = x;
        while (e < known.Last) {
          if (const TDiscRow::TKnown* ke = knownAt(e)) {
            if (ke->Value <= 0) break;
            e = ke->To;
          } else if (cov[size_t(e - b.Left)] >= 1.0f) {
            ++e;
          } else {
            break;
          }
        }
        if (!copy32)
          FillRect({x, y, e, y + 1}, colour, full);
        else if (full >= 256)  // FillRect's own fills, without its checks for every row
          pixops::Set32(PixelPtr(x, y), FStride, e - x, 1, colour);
        else if (full > 0)
          pixops::FillAlpha32(PixelPtr(x, y), FStride, e - x, 1, colour, full);
        x = e;
        continue;
      }
      if (o > 0) put(x, y, RoundF(o * scale));
      ++x;
    }
  }
}

void TDIB::FillRingGradient(float cx, float cy, float r, float R, uint32_t colour, float opacity,
                            bool steep) {
  if (R - r <= 0 || opacity <= 0) return;
  TShapeBox b;
  if (!ShapeBox(*this, cx, cy, cx, cy, R + 0.5f, b)) return;
  const float scale = opacity * 256.0f, span = R - r;
  for (int32_t y = b.Top; y < b.Bottom; ++y)
    for (int32_t x = b.Left; x < b.Right; ++x) {
      const float dx = float(x) - cx, dy = float(y) - cy, d = std::sqrt(dx * dx + dy * dy);
      if (d < r || d >= R + 1) continue;
      float t = (d - r) / span;
      if (steep) t = t * t * t * t;
      Put(*this, x, y, colour, RoundF(t * std::min(1.0f, R - d) * scale));
    }
}

void TDIB::FillHalo(float cx, float cy, float r, float R, uint32_t colour, float opacity, float g) {
  if (R - r <= 0 || opacity <= 0 || g <= 0) return;
  TShapeBox b;
  if (!ShapeBox(*this, cx, cy, cx, cy, R + 0.5f, b)) return;
  const float scale = opacity * 256.0f, span = R - r;
  for (int32_t y = b.Top; y < b.Bottom; ++y)
    for (int32_t x = b.Left; x < b.Right; ++x) {
      const float dx = float(x) - cx, dy = float(y) - cy, d = std::sqrt(dx * dx + dy * dy);
      const float inner = std::min(1.0f, d - r + 1.0f);
      if (inner <= 0 || d >= R) continue;
      const float t = (d - r) / span;
      const float fall = std::min(1.0f, (std::pow(g + 1.0f, 1.0f - t) - 1.0f) / g);
      Put(*this, x, y, colour, RoundF(inner * fall * scale));
    }
}

void TDIB::FillHaloEllipse(float cx, float cy, float R, float aspect, uint32_t colour, float opacity,
                           float g) {
  if (R <= 0 || aspect <= 0 || opacity <= 0 || g < 0) return;
  const float hh = R * aspect + 0.5f;
  TRect r{RoundF(cx - R - 0.5f) + 1, RoundF(cy - hh) + 1, RoundF(cx + R + 0.5f), RoundF(cy + hh)};
  if (!ClipTo(*this, r) || Compressed()) return;
  const float scale = opacity * 256.0f;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x) {
      const float dx = float(x) - cx, dy = (float(y) - cy) / aspect, t = std::sqrt(dx * dx + dy * dy) / R;
      const float c =
          g != 0 ? std::min(1.0f, (std::pow(g + 1.0f, 1.0f - t) - 1.0f) / g) : std::min(1.0f, 1.0f - t);
      const int32_t k = RoundF(c * scale);
      if (k > 0) WritePixelK(x, y, colour, k);
    }
}

void TDIB::FillArc(float cx, float cy, float r, float R, float a0, float a1, uint32_t c1, uint32_t c2,
                   float opacity) {
  if (R - r <= 0 || opacity <= 0 || a1 <= a0) return;
  TShapeBox b;
  if (!ShapeBox(*this, cx, cy, cx, cy, R + 0.5f, b)) return;
  const float scale = opacity * 256.0f, twoPi = 6.28318530718f;
  for (int32_t y = b.Top; y < b.Bottom; ++y)
    for (int32_t x = b.Left; x < b.Right; ++x) {
      const float dx = float(x) - cx, dy = float(y) - cy, d = std::sqrt(dx * dx + dy * dy);
      const float radial = std::min({1.0f, R + 0.5f - d, d - r + 0.5f});
      if (radial <= 0) continue;
      float a = std::atan2(dy, dx);
      while (a < a0) a += twoPi;
      while (a - twoPi >= a0) a -= twoPi;
      // Angular coverage from the distance in pixels (along the circle) to the
      // nearer end of the arc: half a pixel either side of an end is the edge.
      float angular;
      if (a <= a1)
        angular = std::min(1.0f, 0.5f + std::min(a - a0, a1 - a) * d);
      else
        angular = std::max(0.0f, 0.5f - std::min(a - a1, a0 + twoPi - a) * d);
      if (angular <= 0) continue;
      const float t = std::clamp((a - a0) / (a1 - a0), 0.0f, 1.0f);
      uint32_t c = 0;
      for (int i = 0; i < 4; ++i)
        c |= uint32_t(Sat(RoundF(Byte(c1, i) + (float(Byte(c2, i)) - Byte(c1, i)) * t))) << (8 * i);
      Put(*this, x, y, c, RoundF(radial * angular * scale));
    }
}

void TDIBmp::Vignette(const TRect& rect, float cx, float cy, float rx, float aspect, uint32_t colour,
                      float opacity) {
  static constexpr int32_t kOffsets[16] = {32, 36, 40, 44, 0, 4, 8, 12, 48, 52, 56, 60, 16, 20, 24, 28};
  if (rx <= 0 || aspect <= 0 || (FBitCount != 32 && FBitCount != 24)) return;
  TRect r = rect;
  if (!ClipTo(*this, r) || Compressed()) return;
  const int32_t n = FBitCount / 8, A = int32_t(colour >> 24);
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    uint8_t* d = PixelPtr(r.Left, y);
    int32_t k = ((r.Left - FDitherX) * 4 + (y - FDitherY) * 7) & 15;
    const float dy = (float(y) - cy) / aspect;
    for (int32_t x = r.Left; x < r.Right; ++x, d += n) {
      const float dx = float(x) - cx, rho = std::sqrt((dx * dx + dy * dy) / (rx * rx));
      const int32_t V = std::clamp(RoundF(64.0f * (float(A) + 256.0f * opacity * (1.0f - rho))), 0, 65535);
      for (int i = 0; i < n; ++i, k = (k + 1) & 15)
        d[i] = uint8_t(std::min<int64_t>(255, (kOffsets[k] + ((int64_t(d[i]) * V) >> 8)) >> 6));
    }
  }
}

// ---------------------------------------------------------------- gradient ramps

namespace {

void Unpack128(uint32_t c, float* f) {
  for (int i = 0; i < 4; ++i) f[i] = float(Byte(c, i)) * 128.0f;
}

// Entries from position to colour, c1 + p (c2 - c1) per channel, rounded and saturated to 16 bits.
void RampEntries(int16_t* ramp, const float* pos, int32_t n, const float* c1, const float* c2) {
  int32_t i = 0;
#if defined(__SSE2__)
  // Four channels a vector: the same single-precision operations, the same rounding (to nearest,
  // ties to even) and the same saturation (packs is the clamp to 16 bits).
  const __m128 a = _mm_loadu_ps(c1), d = _mm_sub_ps(_mm_loadu_ps(c2), a);
  for (; i + 2 <= n; i += 2) {
    const __m128 v0 = _mm_add_ps(a, _mm_mul_ps(_mm_set1_ps(pos[i]), d));
    const __m128 v1 = _mm_add_ps(a, _mm_mul_ps(_mm_set1_ps(pos[i + 1]), d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ramp + 4 * i),
                     _mm_packs_epi32(_mm_cvtps_epi32(v0), _mm_cvtps_epi32(v1)));
  }
#endif
  for (; i < n; ++i)
    for (int c = 0; c < 4; ++c)
      ramp[4 * i + c] = int16_t(std::clamp(RoundF(c1[c] + pos[i] * (c2[c] - c1[c])), -32768, 32767));
}

void Ramp(int16_t* ramp, int32_t n, const float* c1, const float* c2, float a, uint32_t flags) {
  if (n <= 0) return;
  const float s = n == 256 ? 1.0f / 255.0f : (n > 1 ? 1.0f / float(n - 1) : 0.0f);
  const bool exponential = a != 0 && (flags & 2);
  // The exponential curve's rate and end, the same for every entry. rate^i is taken as
  // rate^(16 j) x rate^k for i = 16 j + k: 32 calls of pow instead of one per entry, within
  // a few units of the last place of a double, far below what a float position resolves.
  const double rate = exponential ? std::exp(4.0 * a * s) : 1.0;
  const double last = exponential ? std::pow(rate, n - 1) - 1.0 : 0.0;
  double low[16], high = 1.0;
  if (exponential && last != 0)
    for (int k = 0; k < 16; ++k) low[k] = std::pow(rate, k);
  constexpr int32_t kChunk = 64;
  float pos[kChunk];
  for (int32_t from = 0; from < n; from += kChunk) {
    const int32_t count = std::min(kChunk, n - from);
    for (int32_t j = 0; j < count; ++j) {
      const int32_t i = from + j;
      float p = float(i) * s;
      if (a != 0) {
        if (exponential) {
          if (last != 0) {
            if ((i & 15) == 0) high = std::pow(rate, i);
            p = float((high * low[i & 15] - 1.0) / last);
          }
        } else if (a > 0) {
          p = p + (p * p * p - p) * a;
        } else {
          p = 1.0f - p;
          p = p + (p * p * p - p) * -a;
          p = 1.0f - p;
        }
      }
      pos[j] = p;
    }
    // The framework's standard easing curve.
    if (flags & 1) EaseCurve(pos, pos, count);
    RampEntries(ramp + 4 * from, pos, count, c1, c2);
  }
}

}  // namespace

void TDIB::FillRamp(int16_t* ramp, int32_t n, uint32_t c1, uint32_t c2, float curve, uint32_t flags) {
  float a[4], b[4];
  Unpack128(c1, a);
  Unpack128(c2, b);
  Ramp(ramp, n, a, b, curve, flags);
}

void TDIB::FillRamp256(int16_t* ramp, uint32_t c1, uint32_t c2, float curve, uint32_t flags) {
  FillRamp(ramp, 256, c1, c2, curve, flags);
}

void TDIB::FillRamp2(int16_t* ramp, int32_t d, uint32_t c1, uint32_t c2, uint32_t c3, float curve,
                     uint32_t flags) {
  d = std::clamp(d, 0, 256);
  FillRamp(ramp, d, c1, c2, curve, flags);
  FillRamp(ramp + 4 * d, 256 - d, c2, c3, curve, flags);
}

namespace {
void Shade(uint32_t c, int32_t add, float* f) {
  Unpack128(c, f);
  for (int i = 0; i < 3; ++i) f[i] += float(add) * 128.0f;
}
}  // namespace

void TDIB::FillRampShade(int16_t* ramp, uint32_t c, int32_t low, int32_t high, float curve, uint32_t flags) {
  float a[4], b[4];
  Shade(c, low, a);
  Shade(c, high, b);
  Ramp(ramp, 256, a, b, curve, flags);
}

void TDIB::FillRampShadeFrom(int16_t* ramp, int32_t d, uint32_t c, int32_t low, int32_t high, float curve) {
  d = std::clamp(d, 0, 255);
  float a[4], b[4];
  Shade(c, low, a);
  Shade(c, high, b);
  Ramp(ramp + 4 * d, 256 - d, a, b, curve, 2);
  for (int32_t i = 0; i < d; ++i) std::memcpy(ramp + 4 * i, ramp + 4 * d, 8);
}

}  // namespace vb
