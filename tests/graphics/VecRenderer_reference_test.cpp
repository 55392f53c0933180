// The renderer against cairo on the same shapes. Both compute anti-aliased coverage, but
// cairo samples it on a sub-pixel grid and flattens curves its own way, so pixels may
// differ a little at edges. Bounds (alpha levels of 255): largest difference per pixel
// kMaxDiff (kMaxDiffCrossing where edges cross inside a pixel under the even-odd rule:
// exact area coverage folds the summed area, cairo folds each sample), mean difference
// over the pixels either renderer touches kMeanDiff, and the total areas within 0.2 %.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

#include "graphics/vector/AggRenderer.h"

namespace vb::vec {
namespace {

constexpr int kW = 96, kH = 80;
constexpr int kMaxDiff = 40;
constexpr int kMaxDiffCrossing = 72;
constexpr double kMeanDiff = 3.5;

// Both functions must describe the same geometry, each through its own API. The name is a borrowed
// pointer that must outlive the shape, and it matters beyond the printout: "even-odd" in it
// selects the wider pixel bound.
struct Shape {
  const char* name;
  std::function<void(TAggRenderer&)> ours;
  std::function<void(cairo_t*)> cairo;
};

struct Result {
  int maxDiff = 0;
  double meanDiff = 0;
  double oursArea = 0, cairoArea = 0;
};

// Draws the shape with both renderers in opaque white on a fully transparent canvas, so that the
// alpha byte of a pixel can be read directly as its coverage.
Result Compare(const Shape& s) {
  std::vector<uint32_t> a(kW * kH, 0);
  TAggRenderer r(AggCreateBuiltin());
  r.Attach(a.data(), kW, kH, kW * 4);
  r.FillColour(0xFFFFFFFF);
  r.LineColour(0xFFFFFFFF);
  s.ours(r);

  cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(cs);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  // A miter's length over the line width is 1 / sin(angle / 2). The sharpest corner of kZig is
  // about 47 degrees, which gives 2.5, so at a limit of 4 its corners all keep their points.
  cairo_set_miter_limit(cr, 4);
  s.cairo(cr);
  // Cairo requires a flush before its pixels are read directly, as drawing may still be pending.
  cairo_surface_flush(cs);
  const unsigned char* data = cairo_image_surface_get_data(cs);
  // Cairo chooses its own row length, so rows are stepped by its stride, while our buffer is
  // packed at kW * 4 bytes.
  const int stride = cairo_image_surface_get_stride(cs);
  Result res;
  int touched = 0;
  double sum = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int ao = static_cast<int>(a[y * kW + x] >> 24);
      // ARGB32 pixels are 32-bit words in native byte order, so reading a whole word keeps alpha
      // in the top byte on any machine.
      const uint32_t cv = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
      const int ac = static_cast<int>(cv >> 24);
      res.oursArea += ao / 255.0;
      res.cairoArea += ac / 255.0;
      // Only pixels that either side touched enter the mean, or the empty background would hide
      // errors. A summed difference of 700 over 200 touched pixels is 3.5, but over all 7680 it
      // would be 0.09.
      if (ao || ac) {
        ++touched;
        sum += std::abs(ao - ac);
        res.maxDiff = std::max(res.maxDiff, std::abs(ao - ac));
      }
    }
  res.meanDiff = touched ? sum / touched : 0;
  cairo_destroy(cr);
  cairo_surface_destroy(cs);
  return res;
}

// Builds a unit circle under a scaled matrix. Cairo transforms points as they are added, so
// restoring the matrix afterwards keeps the ellipse in the path and leaves later calls unscaled.
void CairoEllipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_restore(cr);
}

// Five points 144 degrees apart, starting at the top (48.3, 7.7) because y points down. The edges
// cross, and the middle pentagon is wound twice: non-zero fills it, even-odd leaves it empty.
std::vector<TPointF> Star() {
  std::vector<TPointF> p;
  for (int i = 0; i < 5; ++i) {
    const double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    p.push_back({48.3 + 34 * std::cos(a), 41.7 + 34 * std::sin(a)});
  }
  return p;
}

const TPointF kZig[] = {{10.3, 60.2}, {30.6, 15.1}, {50.2, 62.7}, {70.9, 20.4}, {86.1, 40.5}};

std::vector<Shape> Shapes() {
  std::vector<Shape> v;
  v.push_back({"ellipse",
               [](TAggRenderer& r) {
                 // The cairo side only fills, so our outline has to be off; Compare has set a
                 // visible line colour.
                 r.NoLine();
                 r.Ellipse(40.3, 38.7, 31.2, 22.9);
               },
               [](cairo_t* cr) {
                 CairoEllipse(cr, 40.3, 38.7, 31.2, 22.9);
                 cairo_fill(cr);
               }});
  // Rule 0 is non-zero and 1 is even-odd. The lambdas capture it by value because they run long
  // after this loop has ended.
  for (int rule = 0; rule < 2; ++rule) {
    v.push_back({rule ? "star even-odd" : "star non-zero",
                 [rule](TAggRenderer& r) {
                   r.FillRule(rule);
                   r.NewPath();
                   const auto s = Star();
                   r.MoveTo(s[0].X, s[0].Y);
                   for (size_t i = 1; i < s.size(); ++i) r.LineTo(s[i].X, s[i].Y);
                   r.ClosePath();
                   r.Render(0);
                 },
                 [rule](cairo_t* cr) {
                   cairo_set_fill_rule(cr, rule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
                   const auto s = Star();
                   cairo_move_to(cr, s[0].X, s[0].Y);
                   for (size_t i = 1; i < s.size(); ++i) cairo_line_to(cr, s[i].X, s[i].Y);
                   cairo_close_path(cr);
                   cairo_fill(cr);
                 }});
  }
  v.push_back({"curves",
               [](TAggRenderer& r) {
                 r.NewPath();
                 r.MoveTo(5.5, 70.25);
                 r.CubicTo(20, -10, 60, 110, 90.5, 8.75);
                 r.QuadTo(70, 75, 40, 77);
                 r.ClosePath();
                 r.Render(0);
               },
               [](cairo_t* cr) {
                 cairo_move_to(cr, 5.5, 70.25);
                 cairo_curve_to(cr, 20, -10, 60, 110, 90.5, 8.75);
                 // The quadratic raised to a cubic.
                 const double x0 = 90.5, y0 = 8.75, qx = 70, qy = 75, x = 40, y = 77;
                 // Each cubic control point lies two thirds of the way from an end point to the
                 // quadratic's control point, which gives exactly the same curve: here (76.83,
                 // 52.92) and (60, 75.67).
                 cairo_curve_to(cr, x0 + 2.0 / 3 * (qx - x0), y0 + 2.0 / 3 * (qy - y0),
                                x + 2.0 / 3 * (qx - x), y + 2.0 / 3 * (qy - y), x, y);
                 cairo_close_path(cr);
                 cairo_fill(cr);
               }});
  v.push_back({"arc",
               [](TAggRenderer& r) {
                 // Three quarters of a circle centred at (48, 40), radius 30, and back to the centre.
                 r.NewPath();
                 r.MoveTo(48, 40);
                 r.LineTo(78, 40);
                 // Two circles of radius 30 pass through (78, 40) and (48, 10). The large-arc and
                 // sweep flags pick the 270-degree way round (48, 40), through the bottom, as
                 // cairo's increasing angles do with y down.
                 r.ArcTo(30, 30, 0, 1, 1, 48, 10);
                 r.ClosePath();
                 r.Render(0);
               },
               [](cairo_t* cr) {
                 cairo_move_to(cr, 48, 40);
                 // cairo_arc first joins the current point to the start of the arc, so the line to
                 // (78, 40) needs no call of its own.
                 cairo_arc(cr, 48, 40, 30, 0, 1.5 * std::numbers::pi);
                 cairo_close_path(cr);
                 cairo_fill(cr);
               }});
  const char* capNames[] = {"butt", "square", "round"};
  const char* joinNames[] = {"miter", "bevel", "round"};
  // These tables translate our cap and join numbers. Cairo's enums put round before square and
  // before bevel, so casting k would pick the wrong styles.
  const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_CAP_ROUND};
  const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_ROUND};
  // Shape keeps only the c_str pointer, so the strings must outlive this function. A fixed array
  // also never moves them while the loop is filling it.
  static std::string names[9];
  // Cap and join advance together, so three of the nine combinations are drawn.
  for (int k = 0; k < 3; ++k) {
    names[k] = std::string("stroke cap ") + capNames[k] + ", join " + joinNames[k];
    v.push_back({names[k].c_str(),
                 [k](TAggRenderer& r) {
                   r.LineWidth(5.5);
                   r.LineCap(k);
                   r.LineJoin(k);
                   r.NewPath();
                   r.MoveTo(kZig[0].X, kZig[0].Y);
                   for (int i = 1; i < 5; ++i) r.LineTo(kZig[i].X, kZig[i].Y);
                   r.Render(1);
                 },
                 [k, caps, joins](cairo_t* cr) {
                   cairo_set_line_width(cr, 5.5);
                   cairo_set_line_cap(cr, caps[k]);
                   cairo_set_line_join(cr, joins[k]);
                   cairo_move_to(cr, kZig[0].X, kZig[0].Y);
                   for (int i = 1; i < 5; ++i) cairo_line_to(cr, kZig[i].X, kZig[i].Y);
                   cairo_stroke(cr);
                 }});
  }
  v.push_back({"stroked circle",
               [](TAggRenderer& r) {
                 r.LineWidth(3);
                 r.NewPath();
                 r.AddEllipse(48, 40, 30, 30, 0);
                 r.Render(1);
               },
               [](cairo_t* cr) {
                 cairo_set_line_width(cr, 3);
                 cairo_arc(cr, 48, 40, 30, 0, 2 * std::numbers::pi);
                 // Closing the path joins its two ends; left open, the stroke would have two caps
                 // at (78, 40).
                 cairo_close_path(cr);
                 cairo_stroke(cr);
               }});
  v.push_back({"hairline",
               [](TAggRenderer& r) {
                 r.LineWidth(1);
                 // The line is about 116.4 long and 1 wide, so both printed areas should be close
                 // to 116.4.
                 r.Line(3.3, 77.1, 92.6, 2.4);
               },
               [](cairo_t* cr) {
                 cairo_set_line_width(cr, 1);
                 cairo_move_to(cr, 3.3, 77.1);
                 cairo_line_to(cr, 92.6, 2.4);
                 cairo_stroke(cr);
               }});
  v.push_back({"scaled rounded rectangle",
               [](TAggRenderer& r) {
                 // Our transforms act on a point in the order of the calls: (28, 25) moves to
                 // (-20, -15), scales to (-30, -18.75) and ends at (18, 21.25).
                 r.Translate(-48, -40);
                 r.Scale(1.5, 1.25);
                 r.Translate(48, 40);
                 r.NewPath();
                 r.MoveTo(28, 25);
                 r.LineTo(62, 25);
                 r.ArcTo(6, 6, 0, 0, 1, 68, 31);
                 r.LineTo(68, 49);
                 r.ArcTo(6, 6, 0, 0, 1, 62, 55);
                 r.LineTo(34, 55);
                 r.ArcTo(6, 6, 0, 0, 1, 28, 49);
                 r.ClosePath();
                 r.Render(0);
               },
               [](cairo_t* cr) {
                 // Cairo applies the latest transform to a point first, so the same mapping is
                 // written in reverse order here.
                 cairo_translate(cr, 48, 40);
                 cairo_scale(cr, 1.5, 1.25);
                 cairo_translate(cr, -48, -40);
                 cairo_move_to(cr, 28, 25);
                 cairo_line_to(cr, 62, 25);
                 // Cairo wants centre and angles where our side gives the end point: this quarter
                 // turn about (62, 31) runs from (62, 25) to (68, 31). Three corners are rounded
                 // this way; the one at (28, 25) stays sharp.
                 cairo_arc(cr, 62, 31, 6, -std::numbers::pi / 2, 0);
                 cairo_line_to(cr, 68, 49);
                 cairo_arc(cr, 62, 49, 6, 0, std::numbers::pi / 2);
                 cairo_line_to(cr, 34, 55);
                 cairo_arc(cr, 34, 49, 6, std::numbers::pi / 2, std::numbers::pi);
                 cairo_close_path(cr);
                 cairo_fill(cr);
               }});
  return v;
}

TEST(VecRendererReference, AgreesWithCairo) {
  for (const Shape& s : Shapes()) {
    const Result r = Compare(s);
    std::printf("%-36s max %3d  mean %.3f  area ours %.2f cairo %.2f\n", s.name, r.maxDiff, r.meanDiff,
                r.oursArea, r.cairoArea);
    EXPECT_LE(r.maxDiff,
              std::string(s.name).find("even-odd") != std::string::npos ? kMaxDiffCrossing : kMaxDiff)
        << s.name;
    EXPECT_LE(r.meanDiff, kMeanDiff) << s.name;
    // The half pixel keeps the bound usable for small shapes. The ellipse covers about 2244.6
    // pixels, so its areas may differ by 4.49 + 0.5, about 5 pixels.
    EXPECT_NEAR(r.oursArea, r.cairoArea, 0.002 * r.cairoArea + 0.5) << s.name;
  }
}

}  // namespace
}  // namespace vb::vec
