// Square-pixel resampling (ippiResizeSqrPixel) and its buffer-size query.
//
// Geometry: a destination coordinate is X = xFactor * Xs + xShift, where pixel
// i covers [i, i + 1). Destination pixel i is computed at the source point of
// its centre, Xs = (i + 0.5 - xShift) / xFactor, and written when that point
// lies inside the source region (with IPPI_SUBPIXEL_EDGE or IPPI_SMOOTH_EDGE:
// when any part of the pixel does; such edge pixels are mixed with what the
// destination held, by the covered fraction of their area). Taps outside the
// source region repeat its edge pixels.
//
// Filtering is separable with fixed-point weights (14 bits per axis, each
// axis summing to exactly 1 << 14) and a 16-bit intermediate with six fraction
// bits, so the arithmetic is exact integer work and any evaluation order gives
// the same pixels.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "audio/PrimitivesImpl.h"
#include "audio/PrimitivesRef.h"

namespace vb::prim {
namespace {

constexpr double kPi = 3.14159265358979323846;

double Sinc(double x) {
  if (x == 0) return 1;
  const double px = kPi * x;
  return std::sin(px) / px;
}

// Mitchell-Netravali cubic with parameters (B, C).
double Cubic(double x, double B, double C) {
  x = std::fabs(x);
  if (x < 1) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
  if (x < 2)
    return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) /
           6;
  return 0;
}

struct TAxis {
  int dstFirst = 0;  // first destination index written (absolute)
  int count = 0;     // destination pixels written
  int taps = 0;
  std::vector<int> index;       // count * taps source indices (clamped into the region)
  std::vector<int32_t> weight;  // count * taps weights, each row sums to 1 << kResizeShift
  std::vector<int> coverage;    // 0..256 per pixel
  int srcMin = 0, srcMax = -1;  // source indices used
};

int Taps(int kind, double factor, int srcLen) {
  switch (kind) {
    case IPPI_INTER_NN:
      return 1;
    case IPPI_INTER_LINEAR:
      return 2;
    case IPPI_INTER_LANCZOS:
      return 6;
    case IPPI_INTER_SUPER:
      // A box wider than the source covers it all (the parts outside go to its edges).
      return static_cast<int>(std::min(std::ceil(1.0 / factor) + 2, double(srcLen)));
    default:
      return 4;  // the cubic family
  }
}

double Kernel(int kind, double x) {
  switch (kind) {
    case IPPI_INTER_LINEAR:
      return std::max(0.0, 1 - std::fabs(x));
    case IPPI_INTER_LANCZOS:
      return std::fabs(x) < 3 ? Sinc(x) * Sinc(x / 3) : 0;
    case IPPI_INTER_CUBIC2P_BSPLINE:
      return Cubic(x, 1, 0);
    case IPPI_INTER_CUBIC2P_B05C03:
      return Cubic(x, 0.5, 0.3);
    default:
      return Cubic(x, 0, 0.5);  // IPPI_INTER_CUBIC, CATMULLROM
  }
}

// std::lround for |x| < 2^31, without the library call (planning a row of
// pixels calls it for every tap): the truncation and the remainder are exact.
int32_t RoundHalfAway(double x) {
  int32_t t = static_cast<int32_t>(x);
  const double rest = x - t;
  if (rest >= 0.5) ++t;
  if (rest <= -0.5) --t;
  return t;
}

// The fixed-point weights of one pixel: q[k] close to w[k] / sum * 2^14 with
// the q[k] summing to exactly 2^14, and no q[k] of the opposite sign to its
// w[k]. Each weight is rounded to nearest and what the rounding lost or
// gained (the residue, at most taps / 2) goes onto the largest tap while it
// is at most 64 units (1/256) and at most half of that tap: every filter at
// every factor, super-sampling down to 1:126 at least. Wider boxes have many
// small taps, where the residue could outweigh the largest tap and turn it
// negative (from about 1:180 on; at 1:32768 it weighed almost -1 and every
// other tap twice its share) or, with a box reaching far beyond the source,
// move a quarter of the weight onto one edge. Those round the running sum
// instead, q[k] = R(S[k]) - R(S[k - 1]) with S[k] the exact sum of the first
// k + 1 weights: every q[k] is within one unit of its exact weight, has its
// sign (R is monotonic), and the units of a box narrower than 2^-14 per tap
// spread evenly over it.
void QuantiseWeights(const double* w, int taps, double sum, int32_t* q) {
  constexpr int32_t kOne = 1 << kResizeShift;
  int32_t total = 0;
  int best = 0;
  for (int k = 0; k < taps; ++k) {
    q[k] = RoundHalfAway(w[k] / sum * kOne);
    total += q[k];
    if (std::fabs(w[k]) > std::fabs(w[best])) best = k;
  }
  const int32_t residue = kOne - total;
  if (std::abs(residue) <= 64 && 2 * std::abs(residue) <= std::abs(q[best])) {
    q[best] += residue;
    return;
  }
  double running = 0;
  int32_t before = 0;
  for (int k = 0; k < taps; ++k) {
    running += w[k];
    const int32_t upTo = k == taps - 1 ? kOne : static_cast<int32_t>(std::floor(running / sum * kOne + 0.5));
    q[k] = upTo - before;
    before = upTo;
  }
}

// Drops the taps whose weight is zero for every pixel, keeping each pixel's
// nonzero run in a window of the widest run's length (padded with zero
// weights on the last tap's index). A zero weight adds exactly nothing to the
// integer sums, so the pixels stay the same while the passes do less work:
// super-sampling by 1/2 plans four taps of which two are zero.
void TrimTaps(TAxis& a) {
  const int T = a.taps;
  int width = 1;
  std::vector<int> from(a.count);
  for (int d = 0; d < a.count; ++d) {
    const int32_t* w = &a.weight[static_cast<size_t>(d) * T];
    int k0 = 0, k1 = T - 1;
    while (k0 < k1 && w[k0] == 0) ++k0;
    while (k1 > k0 && w[k1] == 0) --k1;
    from[d] = k0;
    width = std::max(width, k1 - k0 + 1);
  }
  if (width == T) return;
  for (int d = 0; d < a.count; ++d) {
    const size_t in = static_cast<size_t>(d) * T, out = static_cast<size_t>(d) * width;
    for (int k = 0; k < width; ++k) {
      const int src = from[d] + k;
      a.weight[out + k] = src < T ? a.weight[in + src] : 0;
      a.index[out + k] = src < T ? a.index[in + src] : a.index[in + T - 1];
    }
  }
  a.taps = width;
  a.weight.resize(static_cast<size_t>(a.count) * width);
  a.index.resize(static_cast<size_t>(a.count) * width);
}

// The k of a plan whose every pixel averages k consecutive source pixels
// with equal weights (k a power of two up to 64, so the weights are exact);
// 0 otherwise. With consecutive set, pixel d must start at index d * k.
int BoxFactor(const TAxis& a, bool consecutive) {
  const int k = a.taps;
  if (k < 2 || k > 64 || (k & (k - 1)) != 0) return 0;
  const int32_t q = (1 << kResizeShift) / k;
  for (int d = 0; d < a.count; ++d) {
    const size_t o = static_cast<size_t>(d) * k;
    const int start = consecutive ? d * k : a.index[o];
    for (int j = 0; j < k; ++j)
      if (a.weight[o + j] != q || a.index[o + j] != start + j) return 0;
  }
  return k;
}

// Plans one axis. Answers false when no destination pixel is written.
bool PlanAxis(TAxis& a, int kind, bool edge, int srcStart, int srcLen, int dstStart, int dstLen, double f,
              double shift) {
  const int srcEnd = srcStart + srcLen;
  a.taps = Taps(kind, f, srcLen);
  a.index.reserve(static_cast<size_t>(dstLen) * a.taps);
  a.weight.reserve(static_cast<size_t>(dstLen) * a.taps);
  a.coverage.reserve(dstLen);
  std::vector<double> w(a.taps);
  std::vector<int32_t> q(a.taps);
  for (int i = dstStart; i < dstStart + dstLen; ++i) {
    const double lo = (i - shift) / f, hi = (i + 1 - shift) / f;
    const double centre = (i + 0.5 - shift) / f;
    int cov;
    if (edge) {
      const double covered = std::min(hi, double(srcEnd)) - std::max(lo, double(srcStart));
      if (covered <= 0) continue;
      cov = RoundHalfAway(std::min(1.0, covered / (hi - lo)) * 256);
      if (cov == 0) continue;
    } else {
      if (!(centre >= srcStart && centre < srcEnd)) continue;
      cov = 256;
    }
    if (a.count == 0) a.dstFirst = i;
    if (i != a.dstFirst + a.count) return false;  // the written span is contiguous by construction
    // Far outside the source every tap repeats the edge: a centre held within
    // a few pixels of it gives the same weights and keeps the indices small.
    const double c = std::clamp(centre, double(srcStart) - 4, double(srcEnd) + 4);
    const double u = c - 0.5;  // in source pixel-centre coordinates
    int first;
    if (kind == IPPI_INTER_NN) {
      first = static_cast<int>(std::floor(c));
      w[0] = 1;
    } else if (kind == IPPI_INTER_SUPER) {
      // Area weights of the source pixels under [lo, hi); what lies beyond the
      // source counts for its edge pixels.
      first = static_cast<int>(std::max(std::floor(lo), double(srcStart)));
      first = std::min(first, srcEnd - 1);
      for (int k = 0; k < a.taps; ++k) {
        const double p0 = first + k, p1 = p0 + 1;
        w[k] = first + k < srcEnd ? std::max(0.0, std::min(hi, p1) - std::max(lo, p0)) : 0.0;
        if (first + k == srcStart) w[k] += std::max(0.0, std::min(hi, double(srcStart)) - lo);
        if (first + k == srcEnd - 1) w[k] += std::max(0.0, hi - std::max(lo, double(srcEnd)));
      }
    } else {
      const int r = a.taps / 2;
      first = static_cast<int>(std::floor(u)) - r + 1;
      for (int k = 0; k < a.taps; ++k) w[k] = Kernel(kind, u - (first + k));
    }
    double sum = 0;
    for (int k = 0; k < a.taps; ++k) sum += w[k];
    if (sum == 0) {  // cannot happen for these kernels; keep the nearest pixel
      for (int k = 0; k < a.taps; ++k) w[k] = 0;
      w[0] = sum = 1;
    }
    QuantiseWeights(w.data(), a.taps, sum, q.data());
    for (int k = 0; k < a.taps; ++k) {
      a.weight.push_back(q[k]);
      int s = first + k;
      s = s < srcStart ? srcStart : (s >= srcEnd ? srcEnd - 1 : s);
      a.index.push_back(s);
    }
    a.coverage.push_back(cov);
    ++a.count;
  }
  if (a.count == 0) return false;
  TrimTaps(a);
  a.srcMin = *std::min_element(a.index.begin(), a.index.end());
  a.srcMax = *std::max_element(a.index.begin(), a.index.end());
  return true;
}

int BaseKind(int interpolation) {
  return interpolation & ~(IPPI_ANTIALIASING | IPPI_SUBPIXEL_EDGE | IPPI_SMOOTH_EDGE);
}

bool KnownKind(int k) {
  switch (k) {
    case IPPI_INTER_NN:
    case IPPI_INTER_LINEAR:
    case IPPI_INTER_CUBIC:
    case IPPI_INTER_CUBIC2P_BSPLINE:
    case IPPI_INTER_CUBIC2P_CATMULLROM:
    case IPPI_INTER_CUBIC2P_B05C03:
    case IPPI_INTER_SUPER:
    case IPPI_INTER_LANCZOS:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

// Why no sum overflows, at every factor: every weight row sums to 1 << 14
// and no weight takes the opposite sign of its exact value (see
// QuantiseWeights), so the magnitudes of a row sum to exactly 1 << 14 for
// the kernels without negative lobes (nearest, linear, B-spline, boxes of
// any width), and for the others (4 or 6 taps at every factor) to at most
// the kernel's own ratio plus the rounding: 1.25 (cubic), 1.11 (B 0.5,
// C 0.3) and 1.544 (Lanczos-3) times 1 << 14, plus 6, below 25300. Vertical:
// |sum| < 255 * 25300 + 128 < 2^23, and the result with six fraction bits
// lies within +-25200, inside 16 bits. Horizontal: |sum| < 25200 * 25300 +
// 2^19 < 2^30. Narrow16 saturates like the vector packs, so even a plan
// outside these bounds would give every set the same pixels.

// Taps outer, columns inner, in blocks whose sums stay in registers or L1:
// the same integer sums as one column at a time, in a loop compilers vectorise.
void VerticalRef(const uint8_t* const* rows, const int32_t* weights, int taps, int count, int16_t* out) {
  constexpr int kBlock = 256;
  int32_t acc[kBlock];
  for (int i0 = 0; i0 < count; i0 += kBlock) {
    const int n = std::min(kBlock, count - i0);
    for (int i = 0; i < n; ++i) acc[i] = 128;
    for (int k = 0; k < taps; ++k) {
      const int32_t w = weights[k];
      if (w == 0) continue;
      const uint8_t* __restrict r = rows[k] + i0;
      for (int i = 0; i < n; ++i) acc[i] += w * r[i];
    }
    int16_t* __restrict o = out + i0;
    for (int i = 0; i < n; ++i) o[i] = Narrow16(acc[i] >> 8);
  }
}

template <int C>
void HorizontalC(const int16_t* __restrict tmp, const int* __restrict index,
                 const int32_t* __restrict weights, int taps, int count, uint8_t* __restrict vals) {
  for (int d = 0; d < count; ++d) {
    int32_t acc[C];
    for (int c = 0; c < C; ++c) acc[c] = 1 << 19;
    const int* ix = index + static_cast<size_t>(d) * taps;
    const int32_t* w = weights + static_cast<size_t>(d) * taps;
    for (int k = 0; k < taps; ++k) {
      const int16_t* t = tmp + ix[k] * C;
      for (int c = 0; c < C; ++c) acc[c] += w[k] * t[c];
    }
    for (int c = 0; c < C; ++c) {
      const int32_t v = acc[c] >> 20;
      vals[d * C + c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  }
}

void HorizontalRef(const int16_t* tmp, const int* index, const int32_t* weights, int taps, int count, int C,
                   uint8_t* vals) {
  switch (C) {
    case 1:
      return HorizontalC<1>(tmp, index, weights, taps, count, vals);
    case 3:
      return HorizontalC<3>(tmp, index, weights, taps, count, vals);
    default:
      return HorizontalC<4>(tmp, index, weights, taps, count, vals);
  }
}

template <int C>
void Box2(const uint8_t* __restrict r0, const uint8_t* __restrict r1, int count, uint8_t* __restrict vals) {
  for (int d = 0; d < count; ++d)
    for (int c = 0; c < C; ++c) {
      const int i = 2 * d * C + c;
      vals[d * C + c] = static_cast<uint8_t>((r0[i] + r0[i + C] + r1[i] + r1[i + C] + 2) >> 2);
    }
}

void BoxRef(const uint8_t* const* rows, int k, int count, int C, uint8_t* vals) {
  if (k == 2) {  // halving, the common case, with the loops known
    if (C == 4) return Box2<4>(rows[0], rows[1], count, vals);
    if (C == 3) return Box2<3>(rows[0], rows[1], count, vals);
    return Box2<1>(rows[0], rows[1], count, vals);
  }
  int shift = 0;
  while ((1 << shift) < k * k) ++shift;
  const int32_t half = (k * k) / 2;
  for (int d = 0; d < count; ++d)
    for (int c = 0; c < C; ++c) {
      int32_t s = half;
      for (int r = 0; r < k; ++r)
        for (int j = 0; j < k; ++j) s += rows[r][(d * k + j) * C + c];
      vals[d * C + c] = static_cast<uint8_t>(s >> shift);
    }
}

}  // namespace

const TResizeKernels kResizeKernelsRef = {VerticalRef, HorizontalRef, BoxRef};

namespace {

// Everything about a resize but its pixels.
struct TPlanKey {
  int kind;
  bool edge;
  int sx0, sx1, sy0, sy1;
  IppiRect dst;
  double xFactor, yFactor, xShift, yShift;
  bool operator==(const TPlanKey& o) const {
    return kind == o.kind && edge == o.edge && sx0 == o.sx0 && sx1 == o.sx1 && sy0 == o.sy0 && sy1 == o.sy1 &&
           dst.x == o.dst.x && dst.y == o.dst.y && dst.width == o.dst.width && dst.height == o.dst.height &&
           xFactor == o.xFactor && yFactor == o.yFactor && xShift == o.xShift && yShift == o.yShift;
  }
};

struct TPlan {
  TAxis ax, ay;  // ax's indices relative to colFirst
  int colFirst = 0, cols = 0;
  bool fullX = false, box = false;
  int boxK = 0;
};

// False when no destination pixel is written.
bool MakePlan(const TPlanKey& k, TPlan& p) {
  if (!PlanAxis(p.ax, k.kind, k.edge, k.sx0, k.sx1 - k.sx0, k.dst.x, k.dst.width, k.xFactor, k.xShift))
    return false;
  // A square geometry plans both axes alike: the plan is made once.
  if (k.sy0 == k.sx0 && k.sy1 == k.sx1 && k.dst.y == k.dst.x && k.dst.height == k.dst.width &&
      k.yFactor == k.xFactor && k.yShift == k.xShift)
    p.ay = p.ax;
  else if (!PlanAxis(p.ay, k.kind, k.edge, k.sy0, k.sy1 - k.sy0, k.dst.y, k.dst.height, k.yFactor, k.yShift))
    return false;
  p.colFirst = p.ax.srcMin;
  p.cols = p.ax.srcMax - p.ax.srcMin + 1;
  for (int& ix : p.ax.index) ix -= p.colFirst;  // relative to the first column used
  p.fullX = std::all_of(p.ax.coverage.begin(), p.ax.coverage.end(), [](int c) { return c == 256; });
  p.boxK = BoxFactor(p.ax, true);
  p.box = p.boxK != 0 && BoxFactor(p.ay, false) == p.boxK;
  return true;
}

// The last plan made, for the next resize of the same geometry (the repaints
// of a scaled image): planning a small image costs about as much as its
// pixels. One caller at a time uses it; a concurrent one plans for itself.
// Plans of more taps than this are not kept.
constexpr size_t kCachedPlanTaps = size_t(1) << 16;
struct TPlanCache {
  std::atomic_flag busy = ATOMIC_FLAG_INIT;
  bool valid = false;
  TPlanKey key{};
  TPlan plan;
};
TPlanCache& PlanCache() {
  static TPlanCache cache;
  return cache;
}

}  // namespace

IppStatus ResizeSqrPixel(int C, const TResizeKernels& kernels, const Ipp8u* pSrc, IppiSize srcSize,
                         int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep, IppiRect dstRoi,
                         double xFactor, double yFactor, double xShift, double yShift, int interpolation,
                         Ipp8u* pBuffer) {
  if (!pSrc || !pDst || !pBuffer) return ippStsNullPtrErr;
  if (srcSize.width < 1 || srcSize.height < 1 || srcRoi.width < 1 || srcRoi.height < 1 || dstRoi.width < 1 ||
      dstRoi.height < 1)
    return ippStsSizeErr;
  // Factors and shifts far beyond any image keep the geometry finite.
  if (!(xFactor >= 1e-6 && xFactor <= 1e6) || !(yFactor >= 1e-6 && yFactor <= 1e6))
    return ippStsResizeFactorErr;
  const int kind = BaseKind(interpolation);
  if (!KnownKind(kind)) return ippStsInterpolationErr;
  if (!(std::fabs(xShift) <= 1e9) || !(std::fabs(yShift) <= 1e9)) return ippStsBadArgErr;
  // The source region is clipped to the image.
  const int sx0 = std::max(srcRoi.x, 0), sy0 = std::max(srcRoi.y, 0);
  const int sx1 = std::min(srcRoi.x + srcRoi.width, srcSize.width);
  const int sy1 = std::min(srcRoi.y + srcRoi.height, srcSize.height);
  if (sx0 >= sx1 || sy0 >= sy1) return ippStsWrongIntersectROI;
  if (dstRoi.x < 0 || dstRoi.y < 0 || int64_t{dstRoi.x} + dstRoi.width > INT32_MAX ||
      int64_t{dstRoi.y} + dstRoi.height > INT32_MAX)
    return ippStsSizeErr;
  const bool edge = (interpolation & (IPPI_SUBPIXEL_EDGE | IPPI_SMOOTH_EDGE)) != 0;
  try {
    const TPlanKey key{kind, edge, sx0, sx1, sy0, sy1, dstRoi, xFactor, yFactor, xShift, yShift};
    TPlanCache& cache = PlanCache();
    const bool own = !cache.busy.test_and_set(std::memory_order_acquire);
    struct TRelease {
      TPlanCache& c;
      bool own;
      ~TRelease() {
        if (own) c.busy.clear(std::memory_order_release);
      }
    } release{cache, own};
    TPlan fresh;
    const TPlan* plan = &cache.plan;
    if (!own || !cache.valid || !(cache.key == key)) {
      if (!MakePlan(key, fresh)) return ippStsWrongIntersectROI;
      plan = &fresh;
      if (own && fresh.ax.index.size() + fresh.ay.index.size() <= kCachedPlanTaps) {
        cache.valid = false;  // until the copy is complete
        try {
          cache.plan = fresh;
          cache.key = key;
          cache.valid = true;
        } catch (const std::bad_alloc&) {  // keeping the plan is optional
        }
      }
    }
    const TAxis& ax = plan->ax;
    const TAxis& ay = plan->ay;
    const int colFirst = plan->colFirst, cols = plan->cols;
    const bool fullX = plan->fullX, box = plan->box;
    const int boxK = plan->boxK;
    std::vector<int16_t> tmp(static_cast<size_t>(cols) * C + 8);
    std::vector<uint8_t> vals(static_cast<size_t>(ax.count) * C);
    std::vector<const uint8_t*> rows(ay.taps);
    for (int j = 0; j < ay.count; ++j) {
      for (int k = 0; k < ay.taps; ++k)
        rows[k] = pSrc + static_cast<intptr_t>(ay.index[j * ay.taps + k]) * srcStep + colFirst * C;
      Ipp8u* d = pDst + static_cast<intptr_t>(ay.dstFirst + j) * dstStep + ax.dstFirst * C;
      const int covY = ay.coverage[j];
      if (box) {
        const bool direct = fullX && covY == 256;
        kernels.box(rows.data(), boxK, ax.count, C, direct ? d : vals.data());
        if (direct) continue;
      } else {
        kernels.vertical(rows.data(), &ay.weight[static_cast<size_t>(j) * ay.taps], ay.taps, cols * C,
                         tmp.data());
        if (fullX && covY == 256) {  // nothing to mix: the pass writes the row itself
          kernels.horizontal(tmp.data(), ax.index.data(), ax.weight.data(), ax.taps, ax.count, C, d);
          continue;
        }
        kernels.horizontal(tmp.data(), ax.index.data(), ax.weight.data(), ax.taps, ax.count, C, vals.data());
      }
      for (int i = 0; i < ax.count; ++i) {
        const int cov = (ax.coverage[i] * covY + 128) >> 8;
        for (int c = 0; c < C; ++c) {
          int v = vals[i * C + c];
          if (cov < 256) v = (v * cov + d[i * C + c] * (256 - cov) + 128) >> 8;
          d[i * C + c] = static_cast<Ipp8u>(v);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return ippStsMemAllocErr;
  }
  return ippStsNoErr;
}

namespace ref {

IppStatus ippiResizeSqrPixel_8u_C1R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                    Ipp8u* pDst, int dstStep, IppiRect dstRoi, double xFactor, double yFactor,
                                    double xShift, double yShift, int interpolation, Ipp8u* pBuffer) {
  return ResizeSqrPixel(1, kResizeKernelsRef, pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, xFactor,
                        yFactor, xShift, yShift, interpolation, pBuffer);
}
IppStatus ippiResizeSqrPixel_8u_C3R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                    Ipp8u* pDst, int dstStep, IppiRect dstRoi, double xFactor, double yFactor,
                                    double xShift, double yShift, int interpolation, Ipp8u* pBuffer) {
  return ResizeSqrPixel(3, kResizeKernelsRef, pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, xFactor,
                        yFactor, xShift, yShift, interpolation, pBuffer);
}
IppStatus ippiResizeSqrPixel_8u_C4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                    Ipp8u* pDst, int dstStep, IppiRect dstRoi, double xFactor, double yFactor,
                                    double xShift, double yShift, int interpolation, Ipp8u* pBuffer) {
  return ResizeSqrPixel(4, kResizeKernelsRef, pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, xFactor,
                        yFactor, xShift, yShift, interpolation, pBuffer);
}

// The resampler keeps its work memory to itself (a caller's buffer of the
// wrong size cannot be overrun); the size answered is what a caller must
// still provide, and the buffer pointer must not be null.
IppStatus ippiResizeGetBufSize(IppiRect srcRoi, IppiRect dstRoi, int nChannel, int interpolation,
                               int* pBufferSize) {
  if (!pBufferSize) return ippStsNullPtrErr;
  if (srcRoi.width < 1 || srcRoi.height < 1 || dstRoi.width < 1 || dstRoi.height < 1) return ippStsSizeErr;
  if (nChannel != 1 && nChannel != 3 && nChannel != 4) return ippStsBadArgErr;
  if (!KnownKind(BaseKind(interpolation))) return ippStsInterpolationErr;
  *pBufferSize = 64;
  return ippStsNoErr;
}

}  // namespace ref
}  // namespace vb::prim
