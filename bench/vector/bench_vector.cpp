// bench_vector: the vector renderer and the glyph cache beside their references, same
// shapes and same text in the same run.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "graphics/fonts/GlyphFace.h"
#include "graphics/fonts/TextJob.h"
#include "graphics/vector/AggRenderer.h"

namespace {

using namespace vb;
// Both shape benchmarks draw on a surface of this size, and the shapes are laid out around its
// centre (128, 128), so a new size also means new coordinates in both drawing functions.
constexpr int kW = 256, kH = 256;

// A star, a dented gear outline (quadratics) and an ellipse, as the controls draw them.
void OursShapes(vec::TAggRenderer& r, bool stroke) {
  r.NewPath();
  for (int i = 0; i < 5; ++i) {
    // Steps of 144 degrees visit every second corner of a pentagon, so the outline crosses itself
    // and the fill rule decides about its middle. The first point lies straight up, at (128, 18).
    const double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    const double x = 128 + 110 * std::cos(a), y = 128 + 110 * std::sin(a);
    if (i == 0)
      r.MoveTo(x, y);
    else
      r.LineTo(x, y);
  }
  r.ClosePath();
  const int n = 24;
  for (int i = 0; i < n; ++i) {
    // Each of the 24 segments spans 15 degrees: it starts and ends at radius 90, with its control
    // point halfway between at radius 70, which dents the edge inwards. One segment ends where the
    // next begins, so only the first needs a move.
    const double a0 = 2 * std::numbers::pi * i / n, a1 = 2 * std::numbers::pi * (i + 0.5) / n;
    const double a2 = 2 * std::numbers::pi * (i + 1) / n;
    const double x0 = 128 + 90 * std::cos(a0), y0 = 128 + 90 * std::sin(a0);
    if (i == 0) r.MoveTo(x0, y0);
    r.QuadTo(128 + 70 * std::cos(a1), 128 + 70 * std::sin(a1), 128 + 90 * std::cos(a2),
             128 + 90 * std::sin(a2));
  }
  r.ClosePath();
  r.AddEllipse(128, 128, 40.5, 30.25, 0);
  r.Render(stroke ? 1 : 0);
}

// Builds the same geometry as OursShapes; a change to one must be made in the other, or the two
// timings no longer compare.
void CairoShapes(cairo_t* cr, bool stroke) {
  for (int i = 0; i < 5; ++i) {
    const double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    const double x = 128 + 110 * std::cos(a), y = 128 + 110 * std::sin(a);
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  const int n = 24;
  for (int i = 0; i < n; ++i) {
    const double a0 = 2 * std::numbers::pi * i / n, a1 = 2 * std::numbers::pi * (i + 0.5) / n;
    const double a2 = 2 * std::numbers::pi * (i + 1) / n;
    const double x0 = 128 + 90 * std::cos(a0), y0 = 128 + 90 * std::sin(a0);
    if (i == 0) cairo_move_to(cr, x0, y0);
    const double qx = 128 + 70 * std::cos(a1), qy = 128 + 70 * std::sin(a1);
    const double x = 128 + 90 * std::cos(a2), y = 128 + 90 * std::sin(a2);
    double cx, cy;
    cairo_get_current_point(cr, &cx, &cy);
    // Cairo has no quadratic curves, so each one is raised to the equal cubic: both control points
    // lie two thirds of the way from an end point to the quadratic's control point. On one axis,
    // start 0, control 3 and end 6 give 2 and 4.
    cairo_curve_to(cr, cx + 2.0 / 3 * (qx - cx), cy + 2.0 / 3 * (qy - cy), x + 2.0 / 3 * (qx - x),
                   y + 2.0 / 3 * (qy - y), x, y);
  }
  cairo_close_path(cr);
  // Without a new sub-path the arc would be joined to the current point by a straight line.
  cairo_new_sub_path(cr);
  // The ellipse is a unit circle under a scaled matrix. The matrix is restored before the stroke,
  // otherwise the pen would be stretched along with the circle.
  cairo_save(cr);
  cairo_translate(cr, 128, 128);
  cairo_scale(cr, 40.5, 30.25);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_restore(cr);
  cairo_close_path(cr);
  // Both calls also clear the path, so the next iteration starts empty, as NewPath does for the
  // other renderer.
  if (stroke)
    cairo_stroke(cr);
  else
    cairo_fill(cr);
}

void BM_FillOurs(benchmark::State& st) {
  std::vector<uint32_t> px(kW * kH, 0);
  vec::TAggRenderer r(vec::AggCreateBuiltin());
  // The stride is given in bytes: 256 pixels of 4 bytes make 1024.
  r.Attach(px.data(), kW, kH, kW * 4);
  r.FillColour(0xC0336699);
  for (auto _ : st) {
    OursShapes(r, false);
    benchmark::DoNotOptimize(px.data());
  }
  st.SetItemsProcessed(st.iterations());
}
void BM_FillCairo(benchmark::State& st) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(s);
  // The same colour as 0xC0336699 on the other side, where red sits in the lowest byte: red 0x99,
  // green 0x66, blue 0x33, alpha 0xC0.
  cairo_set_source_rgba(cr, 0x99 / 255.0, 0x66 / 255.0, 0x33 / 255.0, 0xC0 / 255.0);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  for (auto _ : st) {
    CairoShapes(cr, false);
    // Makes Cairo finish any drawing still pending, so that it is counted in this iteration.
    cairo_surface_flush(s);
  }
  st.SetItemsProcessed(st.iterations());
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}
void BM_StrokeOurs(benchmark::State& st) {
  std::vector<uint32_t> px(kW * kH, 0);
  vec::TAggRenderer r(vec::AggCreateBuiltin());
  r.Attach(px.data(), kW, kH, kW * 4);
  r.LineColour(0xC0336699);
  r.LineWidth(3.5);
  r.LineJoin(2);
  for (auto _ : st) {
    OursShapes(r, true);
    benchmark::DoNotOptimize(px.data());
  }
  st.SetItemsProcessed(st.iterations());
}
void BM_StrokeCairo(benchmark::State& st) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, 0x99 / 255.0, 0x66 / 255.0, 0x33 / 255.0, 0xC0 / 255.0);
  cairo_set_line_width(cr, 3.5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (auto _ : st) {
    CairoShapes(cr, true);
    cairo_surface_flush(s);
  }
  st.SetItemsProcessed(st.iterations());
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

// Both text benchmarks read this one file, so they work from the same outlines and metrics.
const char* const kFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char16_t kText[] =
    u"Volume 0.0 dB  Balance L 12  The quick brown fox jumps over the lazy dog 0123456789";

// Draw the text line at 13 px into a 512 × 24 surface from the glyph cache.
void BM_TextOurs(benchmark::State& st) {
  auto f = std::make_shared<font::TTrueTypeFont>();
  f->LoadFile(kFont);
  font::TFontParams p;
  p.Height = 13;
  font::TGlyphFace face(f, p);
  std::vector<uint32_t> px(512 * 24, 0xFFFFFFFF);
  font::TTextJob j{};
  j.Target = reinterpret_cast<uint8_t*>(px.data());
  // The stride is in bytes, the other values in pixels. Right and Bottom span the whole surface.
  j.Stride = 512 * 4, j.Width = 512, j.Height = 24, j.Right = 512, j.Bottom = 24;
  j.Text = kText;
  j.Colour = 0xFF000000;
  j.Opacity = 256;
  j.YSpacing = 1;
  j.MaxXSpacing = 8;
  for (auto _ : st) {
    font::RunTextJob(face, j);
    benchmark::DoNotOptimize(px.data());
  }
  // Items are characters: the text has 83, so the array takes 168 bytes, and 168 / 2 - 1 leaves
  // out the terminating zero.
  st.SetItemsProcessed(st.iterations() * (sizeof kText / 2 - 1));
}

// FreeType with a simple cache: each glyph rendered once (unhinted, at the same
// quarter-pixel phases), kerned from the same table and blended in black.
void BM_TextFreeType(benchmark::State& st) {
  FT_Library lib;
  FT_Face face;
  FT_Init_FreeType(&lib);
  FT_New_Face(lib, kFont, 0, &face);
  // Sizes are in 1/64 point, and at 72 dpi a point is a pixel, so this asks for 13 pixels.
  FT_Set_Char_Size(face, 0, 13 * 64, 72, 72);
  struct Bmp {
    int left, top, w, h;
    std::vector<uint8_t> cov;
    double adv;
  };
  // Lives outside the timed loop: the first iteration renders the glyphs it meets, and later ones
  // find them here.
  std::unordered_map<uint64_t, Bmp> cache;
  std::vector<uint32_t> px(512 * 24, 0xFFFFFFFF);
  const double ascent = face->ascender * 13.0 / face->units_per_EM;
  for (auto _ : st) {
    double pen = 0;
    const int base = static_cast<int>(std::lround(ascent));
    FT_UInt prev = 0;
    for (const char16_t* t = kText; *t; ++t) {
      const FT_UInt gi = FT_Get_Char_Index(face, *t);
      if (prev) {
        FT_Vector k;
        FT_Get_Kerning(face, prev, gi, FT_KERNING_UNSCALED, &k);
        // Unscaled kerning comes in font units and is brought to pixels by size / units per em,
        // which keeps its fraction.
        pen += static_cast<double>(k.x) * 13.0 / face->units_per_EM;
      }
      prev = gi;
      // The pen's fraction cut to quarters: at 10.6 the phase is 2, and the outline is shifted by
      // 2 * 16 = 32 of 64 units, half a pixel. The phase is part of the key because each shift
      // gives other coverage.
      const int phase = static_cast<int>((pen - std::floor(pen)) * 4) & 3;
      const uint64_t key = uint64_t(gi) << 2 | phase;
      auto it = cache.find(key);
      if (it == cache.end()) {
        FT_Vector d{phase * 16, 0};
        FT_Set_Transform(face, nullptr, &d);
        FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
        const FT_Bitmap& b = face->glyph->bitmap;
        // FreeType counts bitmap_top upwards from the baseline, while rows here run downwards,
        // hence the sign. The linear advance is 16.16 fixed point.
        Bmp m{face->glyph->bitmap_left,
              -face->glyph->bitmap_top,
              static_cast<int>(b.width),
              static_cast<int>(b.rows),
              {},
              static_cast<double>(face->glyph->linearHoriAdvance) / 65536.0};
        // Rows are copied one at a time because pitch may exceed the width; the cached copy has no
        // padding.
        for (unsigned y = 0; y < b.rows; ++y)
          m.cov.insert(m.cov.end(), b.buffer + y * b.pitch, b.buffer + y * b.pitch + b.width);
        it = cache.emplace(key, std::move(m)).first;
      }
      const Bmp& m = it->second;
      const int ix = static_cast<int>(std::floor(pen));
      for (int y = std::max(0, base + m.top); y < std::min(24, base + m.top + m.h); ++y)
        for (int x = std::max(0, ix + m.left); x < std::min(512, ix + m.left + m.w); ++x) {
          const uint32_t c = m.cov[(y - base - m.top) * m.w + (x - ix - m.left)];
          if (!c) continue;
          uint32_t& d = px[y * 512 + x];
          const uint32_t ia = 255 - c;
          auto ch = [&](int sh) { return ((((d >> sh) & 0xFF) * ia + 127) / 255) << sh; };
          // Black adds nothing to the colour channels, so they only fade by 255 - c. Alpha gains
          // c: on an opaque pixel with c = 100 it becomes 155 + 100 = 255 and stays opaque.
          d = ch(0) | ch(8) | ch(16) | ((c + (((d >> 24) * ia + 127) / 255)) << 24);
        }
      pen += m.adv;
    }
    benchmark::DoNotOptimize(px.data());
  }
  st.SetItemsProcessed(st.iterations() * (sizeof kText / 2 - 1));
  // The face goes first, as it belongs to the library.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

BENCHMARK(BM_FillOurs);
BENCHMARK(BM_FillCairo);
BENCHMARK(BM_StrokeOurs);
BENCHMARK(BM_StrokeCairo);
BENCHMARK(BM_TextOurs);
BENCHMARK(BM_TextFreeType);

}  // namespace

BENCHMARK_MAIN();
