#include "graphics/PixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vb::pixops {

void CopyBytes(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, size_t rowBytes,
               int32_t h) {
  for (int32_t y = 0; y < h; ++y) std::memmove(dst + y * dstStride, src + y * srcStride, rowBytes);
}

void Copy24To32(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w,
                int32_t h) {
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = src + y * srcStride;
    uint8_t* d = dst + y * dstStride;
    for (int32_t x = 0; x < w; ++x, s += 3, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}

void Copy32To24(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w,
                int32_t h) {
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = src + y * srcStride;
    uint8_t* d = dst + y * dstStride;
    for (int32_t x = 0; x < w; ++x, s += 4, d += 3) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}

void Set32(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t value) {
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * stride;
    if (value == 0) {
      std::memset(d, 0, size_t(w) * 4);
      continue;
    }
    for (int32_t x = 0; x < w; ++x) std::memcpy(d + 4 * x, &value, 4);
  }
}

void Set24(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t value) {
  const uint8_t b = uint8_t(value), g = uint8_t(value >> 8), r = uint8_t(value >> 16);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * stride;
    for (int32_t x = 0; x < w; ++x, d += 3) {
      d[0] = b;
      d[1] = g;
      d[2] = r;
    }
  }
}

void Or32(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t value) {
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * stride;
    for (int32_t x = 0; x < w; ++x) {
      uint32_t p;
      std::memcpy(&p, d + 4 * x, 4);
      p |= value;
      std::memcpy(d + 4 * x, &p, 4);
    }
  }
}

void AddC(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, int32_t channels, uint32_t value) {
  uint8_t c[4];
  for (int i = 0; i < 4; ++i) c[i] = uint8_t(value >> (8 * i));
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * stride;
    for (int32_t x = 0; x < w; ++x, d += channels)
      for (int32_t i = 0; i < channels; ++i) d[i] = uint8_t(std::min(255, d[i] + c[i]));
  }
}

void SubC(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, int32_t channels, uint32_t value) {
  uint8_t c[4];
  for (int i = 0; i < 4; ++i) c[i] = uint8_t(value >> (8 * i));
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * stride;
    for (int32_t x = 0; x < w; ++x, d += channels)
      for (int32_t i = 0; i < channels; ++i) d[i] = uint8_t(std::max(0, d[i] - c[i]));
  }
}

void MulCScaled24(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t v, int32_t s) {
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * stride;
    for (int32_t x = 0; x < 3 * w; ++x) {
      const uint32_t p = d[x] * v;
      uint32_t q = s > 0 ? p >> s : p;
      if (s > 0) {
        const uint32_t rem = p & ((1u << s) - 1), half = 1u << (s - 1);
        if (rem > half || (rem == half && (q & 1))) ++q;
      }
      d[x] = uint8_t(std::min<uint32_t>(255, q));
    }
  }
}

void AlphaPremul(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * stride;
    for (int32_t x = 0; x < w; ++x, d += 4) {
      const uint32_t a = d[3];
      for (int i = 0; i < 3; ++i) d[i] = uint8_t((d[i] * a + 127) / 255);
    }
  }
}

void AlphaCompC(const uint8_t* s1, ptrdiff_t s1Stride, uint8_t a1, const uint8_t* s2, ptrdiff_t s2Stride,
                uint8_t a2, uint8_t* dst, ptrdiff_t dstStride, int32_t w, int32_t h, int32_t channels,
                int32_t alphaType) {
  // Fixed point in 1/255 units: with alpha fractions A = a1/255 and B = a2/255,
  //   over: A*s1 + (1-A)*B*s2   in: A*B*s1   out: A*(1-B)*s1
  //   atop: A*B*s1 + (1-A)*B*s2 xor: A*(1-B)*s1 + (1-A)*B*s2   plus: A*s1 + B*s2
  // The premultiplied variants (type + 6) take the sources as already multiplied.
  const bool premul = alphaType >= 6;
  const int32_t type = alphaType % 6;
  const double A = a1 / 255.0, B = a2 / 255.0;
  double k1 = 0, k2 = 0;
  switch (type) {
    case 0:
      k1 = A, k2 = (1 - A) * B;
      break;
    case 1:
      k1 = A * B;
      break;
    case 2:
      k1 = A * (1 - B);
      break;
    case 3:
      k1 = A * B, k2 = (1 - A) * B;
      break;
    case 4:
      k1 = A * (1 - B), k2 = (1 - A) * B;
      break;
    default:
      k1 = A, k2 = B;
      break;
  }
  if (premul) {
    // Premultiplied sources: the first keeps its own weight.
    switch (type) {
      case 0:
        k1 = 1, k2 = 1 - A;
        break;
      case 1:
        k1 = B;
        k2 = 0;
        break;
      case 2:
        k1 = 1 - B;
        k2 = 0;
        break;
      case 3:
        k1 = B, k2 = 1 - A;
        break;
      case 4:
        k1 = 1 - B, k2 = 1 - A;
        break;
      default:
        k1 = 1, k2 = 1;
        break;
    }
  }
  const int32_t K1 = int32_t(std::lround(k1 * 65536)), K2 = int32_t(std::lround(k2 * 65536));
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* p1 = s1 + y * s1Stride;
    const uint8_t* p2 = s2 + y * s2Stride;
    uint8_t* d = dst + y * dstStride;
    for (int32_t x = 0; x < w * channels; ++x)
      d[x] = uint8_t(std::min<int32_t>(255, (p1[x] * K1 + p2[x] * K2 + 32768) >> 16));
  }
}

void FilterBox(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, int32_t channels, int32_t maskW,
               int32_t maskH, int32_t anchorX, int32_t anchorY) {
  if (w <= 0 || h <= 0 || maskW <= 0 || maskH <= 0) return;
  // Work on a copy of the area the mask reads so that the filter sees original pixels.
  const int32_t aw = w + maskW - 1, ah = h + maskH - 1;
  const uint8_t* origin = dst - ptrdiff_t(anchorY) * stride - ptrdiff_t(anchorX) * channels;
  std::vector<uint8_t> copy(size_t(aw) * ah * channels);
  for (int32_t y = 0; y < ah; ++y)
    std::memcpy(copy.data() + size_t(y) * aw * channels, origin + y * stride, size_t(aw) * channels);
  const int32_t n = maskW * maskH;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * stride;
    for (int32_t x = 0; x < w; ++x)
      for (int32_t c = 0; c < channels; ++c) {
        int32_t sum = 0;
        for (int32_t j = 0; j < maskH; ++j) {
          const uint8_t* row = copy.data() + (size_t(y + j) * aw + x) * channels + c;
          for (int32_t i = 0; i < maskW; ++i) sum += row[i * channels];
        }
        d[x * channels + c] = uint8_t((sum + n / 2) / n);
      }
  }
}

void CopyBorder(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w,
                int32_t h, int32_t bpp, int32_t border, bool replicate) {
  const int32_t dw = w + 2 * border, dh = h + 2 * border;
  for (int32_t y = 0; y < dh; ++y) {
    uint8_t* d = dst + y * dstStride;
    const int32_t sy = std::clamp(y - border, 0, h - 1);
    const bool inside = y >= border && y < border + h;
    for (int32_t x = 0; x < dw; ++x) {
      const int32_t sx = std::clamp(x - border, 0, w - 1);
      if (replicate || (inside && x >= border && x < border + w))
        std::memcpy(d + x * bpp, src + sy * srcStride + sx * bpp, size_t(bpp));
      else
        std::memset(d + x * bpp, 0, size_t(bpp));
    }
  }
}

namespace {

double Lanczos3(double x) {
  x = std::fabs(x);
  if (x < 1e-9) return 1.0;
  if (x >= 3.0) return 0.0;
  const double px = M_PI * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// Weights of one destination coordinate over source samples [first, first + count).
struct TTaps {
  int32_t First = 0;
  std::vector<double> W;
};

TTaps Taps(double d, double scale, double shift, int32_t lo, int32_t hi, uint32_t mode) {
  // Centre of the destination pixel in source coordinates.
  const double c = (d + 0.5 - shift) / scale - 0.5;
  TTaps t;
  if (mode == 1) {
    t.First = std::clamp(int32_t(std::floor(c + 0.5)), lo, hi - 1);
    t.W = {1.0};
    return t;
  }
  double support, fscale;
  if (mode == 8) {
    // Super-sampling: box of the destination pixel's footprint (at least one pixel).
    const double half = 0.5 / std::min(scale, 1.0);
    const double a = c + 0.5 - half, b = c + 0.5 + half;
    const int32_t i0 = int32_t(std::floor(a)), i1 = int32_t(std::ceil(b));
    t.First = i0;
    for (int32_t i = i0; i < i1; ++i)
      t.W.push_back(std::max(0.0, std::min<double>(b, i + 1) - std::max<double>(a, i)));
  } else {
    fscale = std::min(scale, 1.0);
    support = 3.0 / fscale;
    const int32_t i0 = int32_t(std::floor(c - support)) + 1, i1 = int32_t(std::floor(c + support)) + 1;
    t.First = i0;
    for (int32_t i = i0; i < i1; ++i) t.W.push_back(Lanczos3((i - c) * fscale));
  }
  // Samples outside the region are folded onto its edge.
  TTaps f;
  f.First = lo;
  f.W.assign(size_t(hi - lo), 0.0);
  double sum = 0;
  for (size_t k = 0; k < t.W.size(); ++k) {
    const int32_t i = std::clamp(t.First + int32_t(k), lo, hi - 1);
    f.W[size_t(i - lo)] += t.W[k];
    sum += t.W[k];
  }
  if (sum != 0)
    for (double& w : f.W) w /= sum;
  // Trim zero weights at both ends.
  size_t a = 0, b = f.W.size();
  while (a < b && f.W[a] == 0) ++a;
  while (b > a && f.W[b - 1] == 0) --b;
  TTaps r;
  r.First = lo + int32_t(a);
  r.W.assign(f.W.begin() + ptrdiff_t(a), f.W.begin() + ptrdiff_t(b));
  return r;
}

}  // namespace

bool Resize(const TResizeArgs& a) {
  const uint32_t mode = a.Interpolation & ~0x40000000u;
  if (mode != 1 && mode != 8 && mode != 16) return false;
  if (a.RoiW <= 0 || a.RoiH <= 0 || a.DstW <= 0 || a.DstH <= 0 || a.ScaleX <= 0 || a.ScaleY <= 0) return true;
  const int32_t x0 = std::max(0, a.RoiX), y0 = std::max(0, a.RoiY);
  const int32_t x1 = std::min(a.SrcW, a.RoiX + a.RoiW), y1 = std::min(a.SrcH, a.RoiY + a.RoiH);
  if (x1 <= x0 || y1 <= y0) return true;
  const int32_t ch = a.Channels;
  std::vector<TTaps> tx(size_t(a.DstW));
  for (int32_t x = 0; x < a.DstW; ++x) tx[size_t(x)] = Taps(a.DstX + x, a.ScaleX, a.ShiftX, x0, x1, mode);
  // Horizontal pass per needed source row, cached per destination row.
  std::vector<double> row(size_t(a.DstW) * ch), acc(size_t(a.DstW) * ch);
  for (int32_t y = 0; y < a.DstH; ++y) {
    const TTaps ty = Taps(a.DstY + y, a.ScaleY, a.ShiftY, y0, y1, mode);
    std::fill(acc.begin(), acc.end(), 0.0);
    for (size_t j = 0; j < ty.W.size(); ++j) {
      const uint8_t* s = a.Src + (ty.First + ptrdiff_t(j)) * a.SrcStride;
      for (int32_t x = 0; x < a.DstW; ++x) {
        const TTaps& t = tx[size_t(x)];
        for (int32_t c = 0; c < ch; ++c) {
          double v = 0;
          for (size_t i = 0; i < t.W.size(); ++i) v += t.W[i] * s[(t.First + ptrdiff_t(i)) * ch + c];
          acc[size_t(x) * ch + c] += ty.W[j] * v;
        }
      }
    }
    uint8_t* d = a.Dst + (a.DstY + y) * a.DstStride + ptrdiff_t(a.DstX) * ch;
    for (size_t i = 0; i < acc.size(); ++i) d[i] = uint8_t(std::clamp<long>(std::lround(acc[i]), 0, 255));
  }
  return true;
}

}  // namespace vb::pixops
