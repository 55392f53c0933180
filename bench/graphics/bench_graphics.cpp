// Fills, blends, gradients, anti-aliased shapes and resampling of the surface,
// each beside pixman doing the same work on the same premultiplied a8r8g8b8
// pixels. Sizes 256 x 256 and 1024 x 1024.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/Primitives.h"
#include "audio/PrimitivesImpl.h"
#include "audio/PrimitivesLoader.h"
#include "graphics/DIBmp.h"
#include "graphics/PixelOps.h"

namespace {

using vb::TDIB;

// Paints the whole surface at strength 256, the scale's full value, so a benchmark that blends
// starts from known opaque pixels.
void Fill(TDIB& d, uint32_t c) { d.FillRect(d.BoundsRect(), c, 256); }

// A pixman image over the surface's own pixels (same layout: 0xAARRGGBB rows).
pixman_image_t* Wrap(TDIB& d) {
  // The image borrows the surface's memory rather than copying it, so the TDIB has to outlive it.
  // Each caller declares the surface first and drops the image with pixman_image_unref, which
  // releases the image but not the pixels. The stride is passed in bytes, as pixman expects.
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, d.Width(), d.Height(),
                                  reinterpret_cast<uint32_t*>(d.PixelBase()), d.Stride());
}

// Splits 0xAARRGGBB into pixman's red, green, blue, alpha order. Multiplying by 0x101 repeats the
// byte, so 0x33 becomes 0x3333 and 0xFF becomes exactly 0xFFFF; a plain shift by 8 would leave
// opaque at 0xFF00. Nothing is premultiplied here, so a translucent colour must arrive already
// premultiplied.
pixman_color_t Colour(uint32_t c) {
  auto ch = [&](int s) { return uint16_t(((c >> s) & 0xFF) * 0x101); };
  return {ch(16), ch(8), ch(0), ch(24)};
}

// Counts n * n pixels per iteration, which makes the reported items per second pixels per second,
// comparable between the two sizes.
void Pixels(benchmark::State& st, int64_t n) { st.SetItemsProcessed(st.iterations() * n * n); }

// ---------------------------------------------------------------- FillRect

void BM_FillRectOpaque_Ours(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB d(n, n, 32);
  for (auto _ : st) {
    d.FillRect({0, 0, n, n}, 0xFF336699, 256);
    // Makes the compiler treat the pixels as read after each pass, so the writes can't be dropped
    // as dead stores.
    benchmark::ClobberMemory();
  }
  Pixels(st, n);
}
void BM_FillRectOpaque_Pixman(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB d(n, n, 32);
  pixman_image_t* img = Wrap(d);
  const pixman_color_t c = Colour(0xFF336699);
  const pixman_rectangle16_t r{0, 0, uint16_t(n), uint16_t(n)};
  for (auto _ : st) {
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, img, &c, 1, &r);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(img);
  Pixels(st, n);
}

void BM_FillRectAlpha_Ours(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB d(n, n, 32);
  Fill(d, 0xFF204080);
  for (auto _ : st) {
    // 128 on the 0 to 256 scale is half strength. The surface isn't refilled between iterations,
    // so its pixels drift towards the fill colour while the area covered stays the same.
    d.FillRect({0, 0, n, n}, 0xFF336699, 128);
    benchmark::ClobberMemory();
  }
  Pixels(st, n);
}
void BM_FillRectAlpha_Pixman(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB d(n, n, 32);
  Fill(d, 0xFF204080);
  pixman_image_t* img = Wrap(d);
  const pixman_color_t c = Colour(0x80192A4C);  // the same colour at half alpha, premultiplied
  const pixman_rectangle16_t r{0, 0, uint16_t(n), uint16_t(n)};
  for (auto _ : st) {
    pixman_image_fill_rectangles(PIXMAN_OP_OVER, img, &c, 1, &r);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(img);
  Pixels(st, n);
}

// ---------------------------------------------------------------- BlendTo

void Translucent(TDIB& s) {
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x) {
      // Alpha climbs along the diagonals and wraps after 255, so every row of 256 pixels holds
      // each alpha once, from transparent to opaque. Half of it goes into the colour channels,
      // which keeps them at or below alpha as premultiplied pixels need: x + y = 200 gives
      // 0xC8646464.
      const uint32_t a = uint32_t((x + y) & 0xFF), v = a / 2;
      s.WritePixel(x, y, a << 24 | v << 16 | v << 8 | v);
    }
}

void BM_BlendToPerPixel_Ours(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB s(n, n, 32), d(n, n, 32);
  Translucent(s);
  Fill(d, 0xFF204080);
  for (auto _ : st) {
    s.BlendTo(d, 0, 0, {0, 0, n, n}, 256);
    benchmark::ClobberMemory();
  }
  Pixels(st, n);
}
void BM_BlendToPerPixel_Pixman(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB s(n, n, 32), d(n, n, 32);
  Translucent(s);
  Fill(d, 0xFF204080);
  pixman_image_t *src = Wrap(s), *dst = Wrap(d);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, n, n);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  Pixels(st, n);
}

void BM_BlendToConstant_Ours(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB s(n, n, 32), d(n, n, 32);
  Translucent(s);
  Fill(d, 0xFF204080);
  for (auto _ : st) {
    // The constant 128 scales the source on top of its own per-pixel alpha, so both factors count
    // for each pixel.
    s.BlendTo(d, 0, 0, {0, 0, n, n}, 128);
    benchmark::ClobberMemory();
  }
  Pixels(st, n);
}
void BM_BlendToConstant_Pixman(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB s(n, n, 32), d(n, n, 32);
  Translucent(s);
  Fill(d, 0xFF204080);
  pixman_image_t *src = Wrap(s), *dst = Wrap(d);
  // Only the mask's alpha matters here, so its colour channels stay zero. 0x8080 is 0x80 widened
  // by 0x101, about 0.502, the nearest 8-bit match to 128 of 256.
  const pixman_color_t half{0, 0, 0, 0x8080};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, n, n);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(mask);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  Pixels(st, n);
}

// ---------------------------------------------------------------- gradient

void BM_GradientV_Ours(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB d(n, n, 32);
  for (auto _ : st) {
    d.FillGradientV({0, 0, n, n}, 0xFF102030, 0xFFE0C0A0, 256, 0);
    benchmark::ClobberMemory();
  }
  Pixels(st, n);
}
void BM_GradientV_Pixman(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB d(n, n, 32);
  pixman_image_t* dst = Wrap(d);
  // Both points have x = 0, so the colour varies only with y, from the first stop at the top edge
  // to the second at y = n. Coordinates are 16.16 fixed point.
  const pixman_point_fixed_t p1{0, 0}, p2{0, pixman_int_to_fixed(n)};
  const pixman_gradient_stop_t stops[2] = {{0, Colour(0xFF102030)}, {pixman_fixed_1, Colour(0xFFE0C0A0)}};
  pixman_image_t* grad = pixman_image_create_linear_gradient(&p1, &p2, stops, 2);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_SRC, grad, nullptr, dst, 0, 0, 0, 0, 0, 0, n, n);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(grad);
  pixman_image_unref(dst);
  Pixels(st, n);
}

// ---------------------------------------------------------------- anti-aliased shapes

// pixman has no disc or thick line: the same coverage comes from triangles
// (a 128-segment fan for the disc, two triangles for the segment's band).
std::vector<pixman_triangle_t> DiscFan(double cx, double cy, double r) {
  std::vector<pixman_triangle_t> t;
  const int k = 128;
  for (int i = 0; i < k; ++i) {
    // Computing both angles from the index, rather than adding up a step, gives neighbouring
    // triangles the same shared corner. With 128 segments the polygon's edge lies at most r * (1 -
    // cos(pi / 128)) inside the true circle: about 0.15 pixel at r = 510, the radius for n = 1024.
    const double a0 = 2 * M_PI * i / k, a1 = 2 * M_PI * (i + 1) / k;
    auto fx = [](double v) { return pixman_double_to_fixed(v); };
    t.push_back({{fx(cx), fx(cy)},
                 {fx(cx + r * std::cos(a0)), fx(cy + r * std::sin(a0))},
                 {fx(cx + r * std::cos(a1)), fx(cy + r * std::sin(a1))}});
  }
  return t;
}

void BM_FillDisc_Ours(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB d(n, n, 32);
  Fill(d, 0xFF000000);
  const float half = static_cast<float>(n) / 2;
  for (auto _ : st) {
    // The radius stops 2 pixels short of half the side (126 for n = 256), so the soft edge lies
    // inside the surface and isn't clipped.
    d.FillDisc(half, half, 0, half - 2, 0xFFFFFFFF, 0.75f);
    benchmark::ClobberMemory();
  }
  Pixels(st, n);
}
void BM_FillDisc_Pixman(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB d(n, n, 32);
  Fill(d, 0xFF000000);
  pixman_image_t* dst = Wrap(d);
  // White at 0.75: 0.75 * 255 is 191.25, stored as 0xBF, and premultiplied white has the same
  // value in all four channels.
  const pixman_color_t c = Colour(0xBFBFBFBF);
  pixman_image_t* src = pixman_image_create_solid_fill(&c);
  const auto tris = DiscFan(n / 2.0, n / 2.0, n / 2.0 - 2);
  for (auto _ : st) {
    // The triangles' coverage is gathered in a temporary a8 mask and the colour composited through
    // it, so the fan's inner edges aren't blended one triangle at a time. The fan itself is built
    // before the timing.
    pixman_composite_triangles(PIXMAN_OP_OVER, src, dst, PIXMAN_a8, 0, 0, 0, 0, int(tris.size()),
                               tris.data());
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  Pixels(st, n);
}

void BM_DrawLineAA_Ours(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB d(n, n, 32);
  Fill(d, 0xFF000000);
  const float size = static_cast<float>(n);
  for (auto _ : st) {
    d.DrawLineAA(4, 4, size - 4, size - 20, 3, 0xFFFFFFFF, 0, 1);
    benchmark::ClobberMemory();
  }
  Pixels(st, n);
}
void BM_DrawLineAA_Pixman(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB d(n, n, 32);
  Fill(d, 0xFF000000);
  pixman_image_t* dst = Wrap(d);
  const pixman_color_t c = Colour(0xFFFFFFFF);
  pixman_image_t* src = pixman_image_create_solid_fill(&c);
  const double x1 = 4, y1 = 4, x2 = n - 4.0, y2 = n - 20.0, h = 3, len = std::hypot(x2 - x1, y2 - y1);
  // The segment's normal, scaled to length h and added on either side, makes a band 2 * h = 6
  // pixels wide. For n = 256 the segment runs 248 across and 232 down, length about 339.6, so the
  // offset is about (-2.05, 2.19).
  const double nx = -(y2 - y1) / len * h, ny = (x2 - x1) / len * h;
  auto P = [](double x, double y) {
    return pixman_point_fixed_t{pixman_double_to_fixed(x), pixman_double_to_fixed(y)};
  };
  // Both triangles share the diagonal from the start's plus corner to the end's minus corner, and
  // together fill the band with square-cut ends.
  const pixman_triangle_t tris[2] = {{P(x1 + nx, y1 + ny), P(x2 + nx, y2 + ny), P(x2 - nx, y2 - ny)},
                                     {P(x1 + nx, y1 + ny), P(x2 - nx, y2 - ny), P(x1 - nx, y1 - ny)}};
  for (auto _ : st) {
    pixman_composite_triangles(PIXMAN_OP_OVER, src, dst, PIXMAN_a8, 0, 0, 0, 0, 2, tris);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  Pixels(st, n);
}

// ---------------------------------------------------------------- ResampleTo

// Halving: super-sampling here, pixman's filtered downscale there. The
// surface resamples through the primitives table; the plug-in fills it with
// the fastest built-in set at load, natively it starts at the reference, so
// both are measured (the others here keep the table as it starts).
void ResampleHalf(benchmark::State& st, const vb::TPrimitiveTable& set) {
  // The table entry is global, so it is put back after the loop; otherwise every later benchmark
  // that resamples would run with this set.
  const auto saved = vb::ippiResizeSqrPixel_8u_C4R;
  vb::ippiResizeSqrPixel_8u_C4R = set.ippiResizeSqrPixel_8u_C4R;
  const int n = int(st.range(0));
  TDIB s(n, n, 32), d(n / 2, n / 2, 32);
  Translucent(s);
  for (auto _ : st) {
    s.ResampleTo(d, {0, 0, n, n}, {0, 0, n / 2, n / 2}, 0.5, 0.5, 0, 0, 8);
    benchmark::ClobberMemory();
  }
  // Counts destination pixels, as the pixman row does: n = 1024 gives 512 * 512 per iteration.
  Pixels(st, n / 2);
  vb::ippiResizeSqrPixel_8u_C4R = saved;
}
void BM_ResampleHalf_Ours(benchmark::State& st) { ResampleHalf(st, vb::BuiltinPrimitives()); }
void BM_ResampleHalf_OursReference(benchmark::State& st) { ResampleHalf(st, vb::ReferencePrimitives()); }
void BM_ResampleHalf_OursSse2Set(benchmark::State& st) { ResampleHalf(st, *vb::prim::Sse2Primitives()); }
void BM_ResampleHalf_Pixman(benchmark::State& st) {
  const int n = int(st.range(0));
  TDIB s(n, n, 32), d(n / 2, n / 2, 32);
  Translucent(s);
  pixman_image_t *src = Wrap(s), *dst = Wrap(d);
  pixman_transform_t t;
  // A pixman transform maps destination to source coordinates, so halving takes a scale of 2. The
  // destination pixel centre at 0.5 lands on source 1.0, the corner where four source pixels meet.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(2), pixman_double_to_fixed(2));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_GOOD, nullptr, 0);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, n / 2, n / 2);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  Pixels(st, n / 2);
}

// Registers both sides next to each other at the same sizes, so their rows are neighbours in the
// report. The name is pasted into both function names, so both have to exist.
#define VB_PAIR(name)                               \
  BENCHMARK(BM_##name##_Ours)->Arg(256)->Arg(1024); \
  BENCHMARK(BM_##name##_Pixman)->Arg(256)->Arg(1024);

VB_PAIR(FillRectOpaque)
VB_PAIR(FillRectAlpha)
VB_PAIR(BlendToConstant)
VB_PAIR(BlendToPerPixel)
VB_PAIR(GradientV)
VB_PAIR(FillDisc)
VB_PAIR(DrawLineAA)
VB_PAIR(ResampleHalf)
BENCHMARK(BM_ResampleHalf_OursReference)->Arg(256)->Arg(1024);

// Every row as a processor without AVX2 runs it: the surface's kernels held
// to their SSE2 code and the primitives table filled with the SSE2 set (as
// the plug-in's start-up fills it there).
template <void (*Bm)(benchmark::State&)>
void Sse2(benchmark::State& st) {
  // Held by value, so the old entries survive the refill below. The benchmark is a template
  // argument, which leaves Sse2<Bm> with the plain signature that BENCHMARK registers. Its set-up
  // runs under the SSE2 settings too.
  const vb::TPrimitiveTable saved = vb::CurrentPrimitives();
  vb::FillPrimitives(*vb::prim::Sse2Primitives());
  vb::pixops::UseAvx2(false);
  Bm(st);
  vb::pixops::UseAvx2(true);
  vb::FillPrimitives(saved);
}
// Without Name the row would carry the template expression as its title; this gives, for example,
// BM_FillDisc_OursSse2.
#define VB_SSE2(name) BENCHMARK(Sse2<BM_##name##_Ours>)->Name("BM_" #name "_OursSse2")->Arg(256)->Arg(1024);

// Resampling is registered apart from these, because BM_ResampleHalf_Ours installs the built-in
// set's resize itself and would undo the SSE2 fill for that entry.
VB_SSE2(FillRectOpaque)
VB_SSE2(FillRectAlpha)
VB_SSE2(BlendToConstant)
VB_SSE2(BlendToPerPixel)
VB_SSE2(GradientV)
VB_SSE2(FillDisc)
VB_SSE2(DrawLineAA)
BENCHMARK(Sse2<BM_ResampleHalf_OursSse2Set>)->Name("BM_ResampleHalf_OursSse2")->Arg(256)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
