/*
 * Draws the frames of controls and arrow glyphs as vector paths on a TDIB. DrawFrame asks
 * FrameSetup for the colours, widths and shade offsets of a style, CornersOf for radii and curve
 * kinds, and AddShapePath for the outline, then strokes the border and paints the body over it.
 * Geometry and colour choice are plain calculation; what the calls share is the renderer's current
 * path, ramps, transform and line join. The path outlives a Render, so several strokes use one
 * outline until a new path replaces it. DrawFrame also replaces p.Rect by the content rectangle.
 */
#include "graphics/FrameRenderer.h"

#include <algorithm>
#include <cmath>

#include "graphics/vector/DIBRenderer.h"
#include "graphics/vector/PremulPixel.h"
#include "util/ColorOps.h"

namespace vb {

using vec::TAggRenderer;

namespace {

// Half the diagonal of a unit square. Most edge bands below end this far beyond their start or
// beyond the line width.
constexpr double kHalfDiagonal = 0.70710678118;
constexpr double kEpsilon = 1.0 / 65536.0;  // 2^-16: points this close are the same point
constexpr double kSqrt2Frame = 1.4142135623730951;

// Round to nearest, halves to even (the default rounding mode); limited to what an
// integer holds, NaN as 0.
int32_t Nearest(double v) noexcept {
  // NaN has to go first: std::clamp passes it through, and converting it to an integer is
  // undefined. The limit below is 2^31 - 128, the largest float under 2^31. Halves go to the even
  // side, so 2.5 gives 2 and 3.5 gives 4.
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::nearbyint(std::clamp(v, -2147483520.0, 2147483520.0)));
}

bool Finite(const TFrameParams& p) noexcept {
  return std::isfinite(p.Rect.Left) && std::isfinite(p.Rect.Top) && std::isfinite(p.Rect.Right) &&
         std::isfinite(p.Rect.Bottom) && std::isfinite(p.Amount) && std::isfinite(p.Highlight) &&
         std::isfinite(p.Shift);
}

// a has to lie in 0 to 255; higher bits are lost in the shift, so 256 would come out as fully
// transparent.
uint32_t WithAlpha(uint32_t c, uint32_t a) noexcept { return (c & 0x00FFFFFFu) | (a << 24); }
uint32_t Opaque(uint32_t c) noexcept { return c | 0xFF000000u; }
uint32_t Lighten(uint32_t c, int32_t n) noexcept { return AddToChannels(c, n); }

// The renderer blends premultiplied colours; a translucent colour of the frame is given
// as its straight colour with an alpha, so it is premultiplied on the way in.
uint32_t Premultiplied(uint32_t c) noexcept {
  const uint32_t a = c >> 24;
  return a == 255 ? c : (vec::ScalePx(c & 0x00FFFFFFu, a) | (a << 24));
}
uint32_t RendererColour(uint32_t toolkitWithAlpha) noexcept { return Premultiplied(toolkitWithAlpha); }

// The fill functions write straight into the renderer's own table for this paint, so a ramp takes
// effect without being handed over, and it replaces whatever the paint's ramp held before.
int16_t* RampOf(TAggRenderer& r, int selector) { return reinterpret_cast<int16_t*>(r.Ramp(selector)); }

// C with lo added to its colour channels at position 0 to C with hi added at position 1.
// Premultiplying a translucent C scales the offsets with it.
void ShadeRamp(TAggRenderer& r, int selector, uint32_t c, double lo, double hi, double curve,
               uint32_t flags) {
  // The colour is scaled by its alpha, so the offsets must shrink alike or a faint frame would be
  // shaded too strongly: with alpha 128 an offset of 20 becomes Nearest(20 * 128 / 255) = 10. Red
  // and blue are swapped because the ramp holds them in the opposite order from the frame's
  // colours.
  const double k = double(c >> 24) / 255.0;
  TDIB::FillRampShade(RampOf(r, selector), SwapRedBlue(Premultiplied(c)), Nearest(lo * k), Nearest(hi * k),
                      float(curve), flags);
}

void ShadeRampFrom(TAggRenderer& r, int selector, int32_t from, uint32_t c, double lo, double hi,
                   double curve) {
  const double k = double(c >> 24) / 255.0;
  TDIB::FillRampShadeFrom(RampOf(r, selector), from, SwapRedBlue(Premultiplied(c)), Nearest(lo * k),
                          Nearest(hi * k), float(curve));
}

void TwoColourRamp(TAggRenderer& r, int selector, uint32_t c1, uint32_t c2, double curve, uint32_t flags) {
  TDIB::FillRamp256(RampOf(r, selector), SwapRedBlue(Premultiplied(c1)), SwapRedBlue(Premultiplied(c2)),
                    float(curve), flags);
}

constexpr uint32_t kEasing = 1, kExponential = 2;
// These select a gradient or ramp and are not the numbers that Render takes. Below, Render(0)
// paints the fill, Render(1) the line and Render(5) both, so line paint 0 goes with Render(1).
constexpr int kLinePaint = 0, kFillPaint = 1;

// Takes back a temporary shift, such as that of the border's shadow. The surface's origin has to
// be put in again afterwards, since a bare reset would leave drawing coordinates counted from the
// corner of the pixels.
void ResetToOrigin(TAggRenderer& r, const TDIB& surface) {
  r.ResetTransform();
  r.Translate(surface.OriginX(), surface.OriginY());
}

// Relies on the outline styles being numbered without a gap from FS_SoberOutline to
// FS_SoberOutlineFill. A new style put between them counts as an outline style too.
bool IsOutlineStyle(uint8_t s) noexcept { return s >= FS_SoberOutline && s <= FS_SoberOutlineFill; }

// ---------------------------------------------------------------- outline path

// Emits path segments, leaving out those that end where the pen already is.
class TOutlineWriter {
 public:
  explicit TOutlineWriter(TAggRenderer& r) : FR(r) {}
  // Has to come before Line and Cubic: it drops the renderer's previous path and sets the pen
  // position that their duplicate test compares with.
  void Move(double x, double y) {
    FR.NewPath();
    FR.MoveTo(x, y);
    FX = x, FY = y;
  }
  void Line(double x, double y) {
    if (Same(x, y)) return;
    FR.LineTo(x, y);
    FX = x, FY = y;
  }
  void Cubic(double ax, double ay, double bx, double by, double x, double y) {
    // Only the end point is compared, so a curve that returns to the pen is dropped whatever its
    // control points are. This is how a corner with zero radii disappears from the outline.
    if (Same(x, y)) return;
    FR.CubicTo(ax, ay, bx, by, x, y);
    FX = x, FY = y;
  }
  void Close() { FR.ClosePath(); }

 private:
  [[nodiscard]] bool Same(double x, double y) const noexcept {
    return std::fabs(x - FX) <= kEpsilon && std::fabs(y - FY) <= kEpsilon;
  }
  TAggRenderer& FR;
  double FX = 0, FY = 0;
};

struct TLocal {
  double U, V;
};

// One corner in its local frame: u along the horizontal edge inwards, v along the
// vertical edge inwards, from the rectangle's corner.
class TCornerFrame {
 public:
  TCornerFrame(const TFrameRect& r, int corner) noexcept {
    // Each corner gets its origin and the direction of its inward axes, so that one set of
    // formulas serves all four. At the bottom right of a 100 by 40 rectangle at (0, 0), the local
    // point (8, 0) becomes (92, 40). A negative radius lands outside the rectangle: (-8, 0)
    // becomes (108, 40).
    const bool right = corner == fcTopRight || corner == fcBottomRight;
    const bool bottom = corner == fcBottomRight || corner == fcBottomLeft;
    FX0 = right ? r.Right : r.Left;
    FY0 = bottom ? r.Bottom : r.Top;
    FSX = right ? -1 : 1;
    FSY = bottom ? -1 : 1;
  }
  [[nodiscard]] double X(TLocal p) const noexcept { return FX0 + FSX * p.U; }
  [[nodiscard]] double Y(TLocal p) const noexcept { return FY0 + FSY * p.V; }

 private:
  double FX0, FY0, FSX, FSY;
};

// The six weights t0..t5 of the two-cubic kinds 2..13.
constexpr double kKindWeights[12][6] = {
    {1, 0.5, 0, 0, 1, 0.5}, {0.5, 1, 0, 0, 0.5, 1}, {0, 1, 0, -1, 0, 1},    {1, 0, -1, 0, 1, 0},
    {0, 0, 1, -1, 0, 0},    {0, 0, -1, 1, 0, 0},    {1, 0.5, 0, 0, 1, 0.5}, {0.5, 1, 0, 0, 0.5, 1},
    {1, 0, 0, 0, 1, 0},     {0, 1, 0, 0, 0, 1},     {1, 1, 0, 0, 1, 1},     {1, 1, 0, 0, 0, 0},
};

// Traces corner i from its vertical-edge point V to its horizontal-edge point H
// (forward) or back. The end point's y may be replaced (the closing corner).
void AddCorner(TOutlineWriter& w, const TCornerShape& s, int i, bool forward, const double* endY = nullptr) {
  const TCornerFrame f(s.Rect, i);
  const double rx = s.RadiusX[size_t(i)], ry = s.RadiusY[size_t(i)], c = s.Curvature[size_t(i)];
  const TLocal v{0, ry}, h{rx, 0};
  // The outline runs clockwise, so top left and bottom right go from the vertical edge to the
  // horizontal one, and the other two corners go back. Both directions use the same local points.
  const TLocal end = forward ? h : v;
  const double ex = f.X(end), ey = endY ? *endY : f.Y(end);
  auto cubic = [&](TLocal a, TLocal b, double x, double y) { w.Cubic(f.X(a), f.Y(a), f.X(b), f.Y(b), x, y); };
  const uint8_t kind = s.Kind[size_t(i)];
  if (kind == 1) {
    const double k = kCornerCurve;
    // The control points lie on the two edges. With c = 0 both sit on the corner itself, which
    // makes the curve reach far into it: radii of 16 then put its middle at (2, 2) from the
    // corner. A larger c moves them away from the corner.
    const TLocal cv{0, ry * c * k}, ch{rx * c * k, 0};
    if (forward)
      cubic(cv, ch, ex, ey);
    else
      cubic(ch, cv, ex, ey);
  } else if (kind >= 2 && kind <= 13) {
    const double* t = kKindWeights[kind - 2];
    // hh scales the weights by the smaller radius, taken without its sign because inward shapes
    // have negative radii. Kind 12 with both radii 10 and c = 0.4 gives hh = 4, A and B at (6, 6),
    // Q at (0, 0) and M at (3, 3).
    const double hh = std::min(std::fabs(rx), std::fabs(ry)) * c;
    const TLocal A{rx - hh * t[0], ry - hh * t[1]}, Q{-hh * t[2], -hh * t[3]},
        B{rx - hh * t[4], ry - hh * t[5]};
    // M is halfway between Q and A. The control points on its two sides, (Q.U, A.V) and (A.U,
    // Q.V), lie opposite each other around it at equal distance, so the two cubics join without a
    // kink.
    const TLocal M{(Q.U + A.U) / 2, (Q.V + A.V) / 2};
    if (forward) {
      cubic({Q.U, B.V}, {Q.U, A.V}, f.X(M), f.Y(M));
      cubic({A.U, Q.V}, {B.U, Q.V}, ex, ey);
    } else {
      // The same control points as above in reverse order, so that a corner looks the same
      // whichever way it is traced.
      cubic({B.U, Q.V}, {A.U, Q.V}, f.X(M), f.Y(M));
      cubic({Q.U, A.V}, {Q.U, B.V}, ex, ey);
    }
  } else {
    // Kind 0 is a straight cut between the two edge points. With zero radii both are the corner
    // itself, and the writer leaves the line out.
    w.Line(ex, ey);
  }
}

// ---------------------------------------------------------------- content rectangle

struct TInset {
  double X = 0, Y = 0;
};

// Answers how far content must keep from the edges next to one corner. For 100 by 40, a = 50, d =
// 20 and m = 20, so BC_Rounded_Full asks for 5 on both axes and BC_Rounded_Full_MoreRoom for 2.
// Styles not listed ask for nothing, even when their corner is curved.
TInset CornerInset(uint8_t corner, const TFrameRect& r) {
  const double a = r.Width() / 2.0, d = r.Height() / 2.0, m = std::min(a, d);
  const double W = r.Width(), H = r.Height();
  switch (corner) {
    case BC_Rounded_Full:
      return {m / 4, m / 4};
    case BC_Rounded_Full_MoreRoom:
      return {0.1 * m, 0.1 * m};
    case BC_Rounded_Full_H:
    case BC_Arrow_Out_H:
      return {d / 4, 0};
    case BC_Rounded_Full_V:
    case BC_Arrow_Out_V:
      return {0, a / 3};
    case BC_Drop_H:
      return {(2 * m / 3) / 4, 0};
    case BC_Drop_V:
      return {0, (2 * m / 3) / 4};
    case BC_Drop_In_H:
      return {2 * m / 3, 0};
    case BC_Arrow_In_H:
      // Rounded like the radius of the same style in CornersOf, so the content edge follows the
      // notch in whole pixels: d = 20 gives Nearest(7.42) = 7.
      return {double(Nearest(0.37091717720031736 * d)), 0};
    case BC_Arrow_In_V:
      return {0, double(Nearest(0.37091717720031736 * a))};
    case BC_Skew_H:
    case BC_AltSkew_H:
    case BC_SharpSkew_H:
      return {0.3 * H, 0};
    case BC_Skew_V:
    case BC_AltSkew_V:
    case BC_SharpSkew_V:
      return {0, 0.3 * W};
    default:
      return {};
  }
}

// Each side gives way to the more demanding of its two corners: with insets of 5 at the top left
// and 2 at the bottom left, the left edge moves by 5. The small extra amount is taken on every
// call, so repeated calls keep shrinking the rectangle.
TFrameRect ContentOf(const TFrameRect& r, const std::array<uint8_t, 4>& corners) {
  TInset in[4];
  for (int i = 0; i < 4; ++i) in[i] = CornerInset(corners[size_t(i)], r);
  TFrameRect o;
  o.Left = float(r.Left + std::max(in[fcTopLeft].X, in[fcBottomLeft].X) + kEpsilon);
  o.Right = float(r.Right - (std::max(in[fcTopRight].X, in[fcBottomRight].X) + kEpsilon));
  o.Top = float(r.Top + std::max(in[fcTopLeft].Y, in[fcTopRight].Y) + kEpsilon);
  o.Bottom = float(r.Bottom - (std::max(in[fcBottomRight].Y, in[fcBottomLeft].Y) + kEpsilon));
  return o;
}

TCornerShape CornersOf(const TFrameRect& fr, const std::array<uint8_t, 4>& corners, const TDispMetrics& dm) {
  const double scale = dm.GuiScale();
  // These half sizes come from the rectangle as given and stay fixed. W and H inside the loop
  // follow edges that earlier corners have moved, so the corner order matters when inward and
  // skewed styles are mixed.
  const double a = fr.Width() / 2.0, d = fr.Height() / 2.0, m = std::min(a, d);
  double left = fr.Left, top = fr.Top, right = fr.Right, bottom = fr.Bottom;
  TCornerShape s;
  for (int i = 0; i < 4; ++i) {
    const double W = right - left, H = bottom - top;
    double rx = 0, ry = 0, c = 1;
    uint8_t kind = 1;
    const auto both = [&](double r) { rx = ry = r; };
    const uint8_t style = corners[size_t(i)];
    switch (style) {
      case BC_Rounded_Light:
        both(scale / 3);
        break;
      case BC_Rounded_Medium:
        both(3.5 * scale);
        break;
      case BC_Rounded_Full:
      case BC_Rounded_Full_MoreRoom:
        both(m);
        break;
      case BC_Rounded_Full_H:
        both(d);
        break;
      case BC_Rounded_Full_V:
        both(a);
        break;
      case BC_Rounded_Rel_Light:
        both(m / 16);
        break;
      case BC_Balloon_Light:
        both(m / 3), c = 0;
        break;
      case BC_Balloon_Medium:
        both(2 * m / 3), c = 0;
        break;
      case BC_Balloon_Full:
        rx = a, ry = d, c = 0.5;
        break;
      case BC_CRT:
        rx = a, ry = d, c = 0;
        break;
      case BC_Pad_Soft:
        // The radius stops short of half the smaller side by one scaled unit, which leaves a
        // straight piece between neighbouring corners. The pad styles differ in kind and in c,
        // which sets how far the middle of the corner is pulled.
        both(m - dm.Scale(1)), kind = 12, c = 0.92;
        break;
      case BC_Pad_Light:
        both(m - dm.Scale(1)), kind = 13, c = 0.92;
        break;
      case BC_Pad_Medium:
        both(m - dm.Scale(1)), kind = 13, c = 0.84;
        break;
      case BC_Pad_Full:
        both(m - dm.Scale(1)), kind = 13, c = 0.76;
        break;
      case BC_Pad_Cut:
        both(0.4 * m), kind = 12, c = 1.0 / 3.0;
        break;
      case BC_Bulge_H:
        rx = dm.Scale(4), ry = m, c = 2.0 / 3.0;
        break;
      case BC_Bulge_V:
        rx = m, ry = dm.Scale(4), c = 2.0 / 3.0;
        break;
      case BC_Drop_H:
        // The vertical radius takes half the height, so two such corners on one side leave no
        // straight edge. For 100 by 40 the horizontal radius is min(50, 13.33) = 13.33.
        rx = std::min(a, 2 * d / 3), ry = d;
        break;
      case BC_Drop_V:
        rx = a, ry = std::min(d, 2 * a / 3);
        break;
      case BC_Bean:
        rx = a, ry = d, c = 0.15;
        break;
      case BC_Bean_H:
        rx = std::min(a, 2 * d / 3), ry = d, c = 0.15;
        break;
      case BC_Bean_V:
        rx = a, ry = std::min(d, 2 * a / 3), c = 0.15;
        break;
      case BC_Bean_Alt_H:
        rx = std::min(m, 11 * scale), ry = std::min(d, 11 * scale), c = 0.15;
        break;
      case BC_Cushion_Light_H:
        rx = std::min(a, 0.4 * d), ry = d, c = 0;
        break;
      case BC_Cushion_Medium_H:
        rx = std::min(a, 0.5 * d), ry = d, c = 0.1;
        break;
      case BC_Drop_In_H:
        // A negative horizontal radius turns the corner outwards, and the edge is moved in by the
        // same amount below. For 100 by 40 the left edge goes to 13.33 and the curve runs from
        // there, at half height, back out to 0 at the top.
        rx = -std::min(a, 2 * d / 3), ry = d;
        break;
      case BC_Arrow_In_H:
        // The notch depth is rounded to whole pixels and then shortened by 0.15: d = 20 gives -7 +
        // 0.15 = -6.85. The rounding matches the inset that CornerInset gives for this style.
        rx = Nearest(-0.37091717720031736 * d) + 0.15, ry = d, kind = 4, c = 0.45;
        break;
      case BC_Arrow_In_V:
        rx = a, ry = Nearest(-0.37091717720031736 * a) + 0.15, kind = 5, c = 0.45;
        break;
      case BC_Arrow_Out_H:
        rx = Nearest(0.824260393778483 * d), ry = d, kind = 2, c = 0.225;
        break;
      case BC_Arrow_Out_V:
        rx = a, ry = Nearest(0.824260393778483 * a), kind = 3, c = 0.225;
        break;
      case BC_Skew_H:
        // A skew uses the full height, not half of it, so one such corner takes up its whole side.
        // The other corner on that side needs zero radii for the outline to fit.
        rx = 0.6590990320875273 * H, ry = H, kind = 8, c = 0.3;
        break;
      case BC_Skew_V:
        rx = W, ry = 0.6590990320875273 * W, kind = 9, c = 0.3;
        break;
      case BC_AltSkew_H:
        rx = 0.7121320427833697 * H, ry = H, kind = 10, c = 0.3;
        break;
      case BC_AltSkew_V:
        rx = W, ry = 0.7121320427833697 * W, kind = 11, c = 0.3;
        break;
      case BC_SharpSkew_H:
        rx = H / 2, ry = H, kind = 0;
        break;
      case BC_SharpSkew_V:
        rx = W, ry = W / 2, kind = 0;
        break;
      default:
        kind = 0;
        break;  // BC_Square and values outside the set
    }
    s.RadiusX[size_t(i)] = float(rx);
    s.RadiusY[size_t(i)] = float(ry);
    s.Curvature[size_t(i)] = float(c);
    s.Kind[size_t(i)] = kind;
    // The inward shapes move an edge so that the arrow's point stays on the frame.
    const bool leftCorner = i == fcTopLeft || i == fcBottomLeft,
               topCorner = i == fcTopLeft || i == fcTopRight;
    // Read back after the conversion to float, so that the edge moves by exactly the radius stored
    // in the shape.
    const double frx = s.RadiusX[size_t(i)], fry = s.RadiusY[size_t(i)];
    if (style == BC_Drop_In_H || style == BC_Arrow_In_H) {
      // Measured from the original edge and limited with max or min, so two inward corners on one
      // side move it once, by the larger amount, and not twice.
      if (leftCorner)
        left = std::max(left, double(fr.Left) - frx);
      else
        right = std::min(right, double(fr.Right) + frx);
    } else if (style == BC_Arrow_In_V) {
      if (topCorner)
        top = std::max(top, double(fr.Top) - fry);
      else
        bottom = std::min(bottom, double(fr.Bottom) + fry);
    }
  }
  s.Rect = {float(left), float(top), float(right), float(bottom)};
  return s;
}

}  // namespace

TFrameRect TFrameRect::Inset(double d) const noexcept {
  return {float(Left + d), float(Top + d), float(Right - d), float(Bottom - d)};
}

// Scales shade offsets with the brightness of the colour, so a dark body gets gentler steps and
// black gets none. The weights add up to 1/256: mid-grey 128 gives 3.85 * 0.5 = 1.925, white about
// 3.83. Red is in the low byte here.
double FrameLuminanceFactor(uint32_t c) noexcept {
  const double r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return 3.85 * (r * 0.00116796873 + g * 0.00229296880 + b * 0.00044531250);
}

int32_t FrameLum16(uint32_t c) noexcept {
  const int32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  // The weights add up to 16384, so white gives 4177920. FrameSetup multiplies this by 256, which
  // still fits in 32 bits with sign.
  return 4899 * r + 9617 * g + 1868 * b;
}

TCornerShape ComputeCorners(const TFrameParams& p) { return CornersOf(p.Rect, p.Corners, *p.Metrics); }

bool AddShapePath(TDIB& surface, const TCornerShape& s) {
  TAggRenderer* r = vec::VectorRenderer(surface);
  if (!r) return false;
  TOutlineWriter w(*r);
  const TFrameRect& b = s.Rect;
  // The outline starts on the left edge just below the top left corner and returns there last.
  // Radii are signed, so an inward corner needs no separate path.
  const double startY = b.Top + double(s.RadiusY[fcTopLeft]);
  w.Move(b.Left, startY);
  AddCorner(w, s, fcTopLeft, true);
  w.Line(b.Right - double(s.RadiusX[fcTopRight]), b.Top);
  AddCorner(w, s, fcTopRight, false);
  w.Line(b.Right, b.Bottom - double(s.RadiusY[fcBottomRight]));
  AddCorner(w, s, fcBottomRight, true);
  w.Line(b.Left + double(s.RadiusX[fcBottomLeft]), b.Bottom);
  double endY = b.Bottom - double(s.RadiusY[fcBottomLeft]);
  // When the two left corners use up the whole edge, rounding can leave start and end a hair
  // apart. Ending exactly on the start keeps a sliver of a line out of the closed outline.
  if (std::fabs(endY - startY) <= kEpsilon) endY = startY;
  AddCorner(w, s, fcBottomLeft, false, &endY);
  w.Close();
  return true;
}

// Works on p in place. A second call takes the corner insets off again, so it belongs once per
// rectangle.
void FrameContentRect(TFrameParams& p) { p.Rect = ContentOf(p.Rect, p.Corners); }

bool BuildFramePath(const TFrameParams& p, TDIB& surface) { return AddShapePath(surface, ComputeCorners(p)); }

bool FrameHitTest(const TFrameParams& p, TDIB& surface, int32_t x, int32_t y) {
  TAggRenderer* r = vec::VectorRenderer(surface);
  // The test builds the frame's outline as the renderer's current path and paints nothing.
  // Whatever path was there before is gone afterwards, and without a renderer the answer is false.
  if (!r || !BuildFramePath(p, surface)) return false;
  // The renderer answers in device pixels; the outline went in through the origin.
  return r->Contains(double(x) + surface.OriginX(), double(y) + surface.OriginY());
}

TEdgeSpan FrameEdgeSpan(const TFrameParams& p, int side) {
  const TCornerShape s = ComputeCorners(p);
  // Gives the part of a corner that the straight span has to leave out. Bean corners count as
  // straight, and BC_Arrow_Out_H counts for 85 percent: a vertical radius of 20 takes 17 off that
  // end of the right side.
  auto radius = [&](int i, bool vertical) {
    const double rad = vertical ? s.RadiusY[size_t(i)] : s.RadiusX[size_t(i)];
    switch (p.Corners[size_t(i)]) {
      case BC_Bean:
      case BC_Bean_H:
      case BC_Bean_V:
      case BC_Bean_Alt_H:
        return 0.0;
      case BC_Arrow_Out_H:
        return 0.85 * rad;
      default:
        return rad;
    }
  };
  const TFrameRect& r = p.Rect;
  if (side == 1)
    return {float(r.Top + radius(fcTopRight, true)), float(r.Bottom - radius(fcBottomRight, true))};
  return {float(r.Left + radius(fcBottomLeft, false)), float(r.Right - radius(fcBottomRight, false))};
}

// ---------------------------------------------------------------- set-up

TFrameSetup FrameSetup(const TFrameParams& p) {
  const TDispMetrics& dm = *p.Metrics;
  const double lw = dm.LineWidth();
  const double A = p.Amount;
  const bool pressed = A > 0;
  // A style outside the vector set is set up as FS_Sober; DrawFrame makes the same replacement, so
  // the numbers and the drawing branch agree.
  const uint8_t style = IsVectorFrameStyle(p.Style) ? p.Style : uint8_t(FS_Sober);
  const TQuickBorderStyleEx ex = p.BorderEx;
  TFrameSetup s;

  // 1. Base colour.
  s.C = Opaque(p.Color);
  s.F = FrameLuminanceFactor(p.Color);
  // An extra colour of 0 counts as not given. With a positive Shift the extra colour is lightened;
  // otherwise each channel is mixed, Amount being the share of p.Color: 200 and 100 at 0.25 give
  // 125.
  if (style == FS_Pad && p.ExtraColor != 0) {
    uint32_t base = 0;
    if (p.Shift > 0) {
      base = Lighten(p.ExtraColor, Nearest(double(p.Shift) * 96));
    } else {
      for (int i = 0; i < 32; i += 8) {
        const double x = (p.Color >> i) & 0xFF, y = (p.ExtraColor >> i) & 0xFF;
        base |= uint32_t(std::clamp(Nearest(x * A + y * (1 - A)), 0, 255)) << i;
      }
    }
    s.C = Opaque(base);
    s.F = FrameLuminanceFactor(base);
  } else if (style == FS_Pad2Color) {
    // The housing has a fixed dark colour and the literal below is its brightness before the
    // factor 3.85, so the two have to change together. The caller's colours go to the halves
    // instead, each with its own brightness factor.
    s.C = 0xFF47423Au;
    s.F = 3.85 * 0.25069531457847916;
    s.C1 = Opaque(p.Color);
    s.C2 = Opaque(p.ExtraColor);
    s.E = FrameLuminanceFactor(p.Color);
    s.D = FrameLuminanceFactor(p.ExtraColor);
  }
  const double F = s.F;

  // 2. Defaults.
  s.S = lw;
  s.Gap = dm.LineWidth();
  bool borderRule = true;  // step 4 applies

  // 3. Style set-up.
  switch (style) {
    case FS_Pad:
      s.N = Nearest(0.8 * lw);
      s.HasBorder = true;
      if (ex & kBorderDoubleKinds) {
        // With a double border the line grows with the frame: lw = 1 and a longer side of 101 give
        // 1 + Nearest(4) = 5.
        s.S = lw + Nearest((std::max(p.Rect.Width(), p.Rect.Height()) - lw) * 0.04);
        s.BorderColor = Lighten(s.C, -Nearest(F * (18 * A + 6)));
      } else {
        s.S = lw + Nearest(lw - s.N) * A + 0.15;
        s.BorderColor = Lighten(s.C, -Nearest(F * (4 * A + 20)));
      }
      s.ContrastBase = p.BackColor;  // for the outline ring of bsxDoubleOutline
      borderRule = false;
      break;
    case FS_TitleBar:
      s.S = 0, s.Gap = 0;
      borderRule = false;
      break;
    case FS_SoberCombo:
    case FS_DistinctArrow:
      s.I = 16 * A;
      s.J = (s.I + 43.44) * F, s.M = (s.I + 19.7) * F;
      s.K = s.L = 50;
      break;
    case FS_SoberDarkBottom:
      s.L = (ex & bsxGradient) ? 85 : 35;
      if (pressed)
        s.J = -18 * F, s.M = -26 * F, s.S += 0.2 * lw;
      else
        s.I = -5, s.J = 18.4 * F, s.M = -22 * F, s.S = std::max(s.S, 1.1);
      break;
    case FS_SoberFlat:
      if (pressed)
        s.C = Lighten(s.C, -Nearest(5 * F)), s.M = -14 * F, s.L = 35;
      else
        s.M = 14.4 * F;
      break;
    case FS_SoberLight:
      if (pressed) {
        s.C = Lighten(s.C, Nearest(10 * F * A));
        // Raises the stored factor only; the local F keeps its first value. The next line
        // therefore reads s.F, so that the line brightens with the pressed state as well.
        s.F *= 0.5 * A + 1;
      }
      s.M = 14.4 * s.F;
      break;
    case FS_SoberLightFill:
      s.C = ScaleAll(s.C, Nearest(128 * A) + 256);
      s.S = 0;
      break;
    case FS_SoberGlass:
      // The constant is kHalfDiagonal less 0.1, so the body's band, which ends at S +
      // kHalfDiagonal, reaches lw + 0.1.
      s.S = lw - 0.60710678118;
      s.C = Lighten(s.C, Nearest(20 * A));
      s.M = 14.4 * F;
      break;
    case FS_SoberPlain:
      s.C = Lighten(s.C, Nearest(-8 * A * F));
      s.S = 0;
      break;
    case FS_DigiWheel:
    case FS_SoberSunken:
      s.M = -20 * F;
      break;
    case FS_SoberOutline:
    case FS_SoberOutlineColor:
    case FS_SoberOutlineTransparent:
    case FS_SoberOutlineSwitch:
    case FS_SoberOutlineFill:
      // Without a border flag no outline is wanted, and the last three styles are invisible at
      // Amount 0. The early return leaves the remaining fields at their defaults, so a caller has
      // to look at DrawNothing first.
      if (ex == 0 || (style != FS_SoberOutline && style != FS_SoberOutlineColor && A == 0)) {
        s.DrawNothing = true;
        return s;
      }
      if (style == FS_SoberOutline)
        s.C = WithAlpha(s.C, uint32_t(255 - Nearest(160 * A)));
      else if (style != FS_SoberOutlineColor)
        s.C = WithAlpha(s.C, uint32_t(std::clamp(Nearest(255 * A), 0, 255)));
      s.S = (ex & bsxDouble) ? dm.ScaleF(1.6) - kHalfDiagonal : lw - 0.40710678118;
      s.N = 0, s.Gap = 0;
      borderRule = false;
      break;
    case FS_SoberPlainFadeIn:
      if (A == 0) {
        s.DrawNothing = true;
        return s;
      }
      s.C = WithAlpha(s.C, uint32_t(std::clamp(Nearest(255 * A), 0, 255)));
      s.S = 0;
      break;
    case FS_Channel:
    case FS_ChannelPulse:
      s.K = 70;
      if (pressed)
        s.J = -20.4 * F, s.M = -23.6 * F, s.S += 0.2 * lw;
      else
        s.I = -5, s.J = 11.2 * F, s.M = -19.4 * F;
      break;
    case FS_PanelTab:
      s.S = 0;
      if (!pressed) s.L = 43;
      break;
    case FS_ColorBtn:
      s.M = 14.4 * F;
      break;
    case FS_Pad2Color:
      s.L = (ex & bsxGradient) ? 85 : 35;
      s.I = -5, s.J = 18.4 * F, s.M = -22 * F;
      s.S = std::max(s.S, 1.1);
      break;
    default:  // FS_Sober
      if (pressed)
        s.J = -18 * F, s.M = -22 * F, s.L = 35, s.S += 0.1 * lw;
      else
        s.I = -5, s.J = 18.4 * F, s.M = -6 * F;
      break;
  }

  // 4. Border.
  if (borderRule) {
    if (ex == 0) {
      s.N = 0, s.Gap = 0;
    } else if (ex & (bsxRoom | bsxBlackFill)) {
      // Keeps the space of a border free without asking for a stroke, so the body has the size it
      // would have beside bordered frames.
      s.Gap = dm.LineWidth();
      s.BlackFill = (ex & bsxBlackFill) != 0;
    } else {
      // The contrast rule: the more the body stands out from what is behind, the
      // stronger the border.
      auto contrast = [&](uint32_t body) {
        uint32_t c1 = p.BackColor, c2 = body;
        if (ex & bsxColor) std::swap(c1, c2);
        const int32_t V = FrameLum16(c1), W = FrameLum16(c2);
        // White behind a black body with K = L = 50 makes the minimum 0 and X = 256 * V, the
        // strongest border. White on white leaves 50 * V, so even equal colours keep a faint edge.
        // With bsxColor the two colours change places and the border is derived from the body.
        const int32_t X = 256 * V - std::min(V * (256 - s.K), W * (256 - s.L));
        return std::pair<uint32_t, int32_t>{c1, X};
      };
      const auto [c1, X] = contrast(Lighten(s.C, Nearest(s.M)));
      s.ContrastBase = c1;
      s.HasBorder = true;
      if (ex & (bsxOpaque | bsxColor)) {
        // The brightness carries 14 bits of weight and the factor 256 another 8, so a shift by 22
        // brings X back to channel steps: white against black darkens by 255, white against white
        // by 49.
        s.BorderColor = WithAlpha(Lighten(c1, -(X >> 22)), 255);
        if (ex & bsxGradient) {
          const auto [g1, XG] = contrast(Lighten(s.C, Nearest(s.J)));
          s.GradientColor = WithAlpha(Lighten(g1, -(XG >> 22)), 255);
          s.HasGradient = true;
        }
      } else {
        // Without an opaque border the edge is black with a varying alpha, about X divided by the
        // brightness behind: 255 at the strongest, 50 for equal colours. The lower limit of 1
        // prevents a division by zero on black.
        s.BorderColor = uint32_t(std::min(255, X / std::max(FrameLum16(c1), 1))) << 24;
      }
      s.N = lw;
      if (ex & kBorderDoubleKinds) {
        s.Gap = 2 * dm.LineWidth();
        if (ex & bsxDoubleOutline) {
          s.N = 2 * lw;
        } else if (A == 0 || style == FS_SoberCombo || style == FS_DistinctArrow || style == FS_Pad2Color) {
          // V is the offset of a second, fainter stroke. In both variants N and V add up to two
          // line widths, which matches the doubled gap set above. In other pressed styles N stays
          // at one line width.
          if (ex & bsxDoubleAlt)
            s.N = 1.2 * lw, s.V = 0.8 * lw;
          else
            s.N = 1.75 * lw, s.V = 0.25 * lw;
        }
      }
    }
  }
  return s;
}

// ---------------------------------------------------------------- drawing

namespace {

// O is the frame as given, P the rectangle the outline is traced on, and Content what is left for
// the caller. HW and HH are half the size of Content, not of P.
struct TBody {
  TFrameRect O, P, Content;
  double HW = 0, HH = 0;
};

void LinearBody(TAggRenderer& r, const TBody& b, double S, int selector) {
  r.LinearGradient(b.P.Left, b.P.Top - S / 2, b.P.Left, b.P.Bottom + S / 2, selector);
}

// The radial gradient of a pad over a content rectangle.
void RadialOver(TAggRenderer& r, const TFrameRect& content, double S, int selector) {
  // The ellipse has half axes of 1.414 times the half sizes, so it passes through the corners and
  // the ramp ends there. For 100 by 40 with S = 0 the radius is 28.28 and the stretch 2.5.
  const double hw = content.Width() / 2.0, hh = content.Height() / 2.0;
  r.RadialGradientStretched(content.Left + hw, content.Top + hh, (hh - S / 2) * kSqrt2Frame,
                            (hw - S / 2) / (hh - S / 2), selector);
}

// Only paints: the outline must already be the renderer's current path. The shadow goes first, so
// that the main border covers the part they share.
void DrawBorder(TAggRenderer& r, const TDIB& surface, const TFrameParams& p, const TFrameSetup& s,
                const TBody& b, uint8_t style) {
  const double lw = p.Metrics->LineWidth();
  const TQuickBorderStyleEx ex = p.BorderEx;
  if (ex & bsxDoubleOutline) {
    const uint32_t c1 = s.ContrastBase;
    // The brighter the background, the more the ring is lightened. The weights add up to 65536, so
    // white gives (255 * 65536 * 120) >> 24 = 119 and black 0.
    const int64_t lum = 19595LL * (c1 & 0xFF) + 38470LL * ((c1 >> 8) & 0xFF) + 7471LL * ((c1 >> 16) & 0xFF);
    r.LineColour(RendererColour(WithAlpha(Lighten(c1, int32_t((lum * 120) >> 24)), 255)));
    r.EdgeBand(s.N + s.S, s.N + s.V + 4.70710678118);
    r.Render(1);
    return;
  }
  const bool miter = (ex & bsxMiter) != 0, dbl = (ex & kBorderDoubleKinds) != 0;
  // A single border is mitred from the start. A double one switches only after the shadow stroke
  // further down, which therefore keeps the join that was set before.
  if (miter && !dbl) r.LineJoin(0);
  uint32_t border = s.BorderColor, grad = s.GradientColor;
  if (s.V > 0) {
    const uint32_t a = border >> 24;
    // Both parts are taken from the alpha before it changes: 200 gives a shadow of 75 and a border
    // of 150. An opaque border stays opaque, and its shadow gets 95.
    const uint32_t shadow = WithAlpha(border, (3 * a) / 8);
    if (a < 255) border = WithAlpha(border, (3 * a) / 4);
    if (s.HasGradient) {
      const uint32_t ga = grad >> 24;
      const uint32_t gradShadow = WithAlpha(grad, (3 * ga) / 8);
      if (ga < 255) grad = WithAlpha(grad, (3 * ga) / 4);
      r.LinearGradient(b.O.Left, b.O.Top, b.O.Left, b.O.Bottom, kLinePaint);
      TwoColourRamp(r, kLinePaint, gradShadow, shadow, 0, 0);
    } else {
      r.LineColour(RendererColour(shadow));
    }
    r.EdgeBand(s.N + s.S, s.N + s.V + kHalfDiagonal);
    // Moves the same outline down by V for the shadow alone. The reset after the stroke is needed,
    // or the border and the body would be drawn shifted too.
    r.Translate(0, s.V);
    r.Render(1);
    ResetToOrigin(r, surface);
  }
  if (miter && dbl) r.LineJoin(0);
  const bool pressed = p.Amount > 0;
  if ((style == FS_SoberCombo || style == FS_DistinctArrow) && pressed) {
    r.LinearGradient(b.O.Left, b.O.Top, b.O.Left, b.O.Bottom, kLinePaint);
    // The pressed combo border runs from the plain border colour at the top to a darkened body
    // colour at the bottom, in place of the usual gradient.
    TwoColourRamp(r, kLinePaint, border, Lighten(s.C, Nearest(-48 * s.F)), 1, kExponential);
  } else if (s.HasGradient) {
    r.LinearGradient(b.O.Left, b.O.Top, b.O.Left, b.O.Bottom, kLinePaint);
    TwoColourRamp(r, kLinePaint, grad, border, 0, 0);
  } else {
    r.LineColour(RendererColour(border));
  }
  r.EdgeBand(lw + s.S, lw + kHalfDiagonal);
  r.Render(1);
}

// One half of FS_Pad2Color: a pad in colour c (factor k) over the rectangle r.
void PadHalf(TAggRenderer& r, TDIB& surface, const TFrameParams& p, TFrameRect half, bool upper, uint32_t c,
             double k, double S) {
  const double A = p.Amount;
  half = ContentOf(half, p.Corners);
  TCornerShape shape = CornersOf(half, p.Corners, *p.Metrics);
  // On the left only the corner facing away from the other half stays curved. It may take twice
  // its radius because the square corner frees the rest of that side: half the height doubled just
  // fills it.
  const int doubled = upper ? fcTopLeft : fcBottomLeft, square = upper ? fcBottomLeft : fcTopLeft;
  shape.RadiusX[doubled] *= 2, shape.RadiusY[doubled] *= 2;
  shape.Kind[square] = 0, shape.RadiusX[square] = 0, shape.RadiusY[square] = 0;
  // Replaces the frame's outline in the renderer, so nothing that needs the whole frame's path can
  // be drawn after a half.
  AddShapePath(surface, shape);
  RadialOver(r, half, S, kFillPaint);
  RadialOver(r, half, S, kLinePaint);
  ShadeRamp(r, kFillPaint, c, (24 * A + 24) * k, -6 * k, 1.0 / 3.0, 0);
  const double g = (p.BorderEx & bsxSingle) ? 172 : 32;
  // The upper half's rim runs on 1 - Amount, the lower half's on Amount.
  const double t = upper ? 1 - A : A;
  if (p.BorderEx & bsxDouble)
    ShadeRamp(r, kLinePaint, c, (132 * t + 56) * k, (upper ? t : t - 1) * -26 * k, 0, kEasing);
  else
    ShadeRamp(r, kLinePaint, c, (t * g + 32) * k, (11 * t - 14) * k, 0, kEasing);
  r.Render(5);
}

}  // namespace

void DrawFrame(TFrameParams& p, TDIB& surface) {
  const TDispMetrics& dm = *p.Metrics;
  const double lw = dm.LineWidth();
  // A rectangle or state that is not a number has no outline to draw.
  if (!Finite(p)) return;
  const TFrameSetup s = FrameSetup(p);
  const uint8_t style = IsVectorFrameStyle(p.Style) ? p.Style : uint8_t(FS_Sober);
  if (s.DrawNothing) {
    // Outline styles with nothing to show still hand back their content rectangle;
    // with no border at all the rectangle stays as it is.
    if (p.BorderEx != 0 || !IsOutlineStyle(style)) p.Rect = ContentOf(p.Rect.Inset(lw), p.Corners).Inset(-lw);
    return;
  }
  TBody b;
  b.O = p.Rect;
  // The outline is moved inwards by the body's line and the gap, which keeps room for the strokes
  // between it and the given rectangle.
  b.P = b.O.Inset(s.S + s.Gap);
  b.Content = ContentOf(b.O.Inset(lw + s.Gap), p.Corners).Inset(lw);
  b.HW = b.Content.Width() / 2.0, b.HH = b.Content.Height() / 2.0;
  // Set before the renderer is looked up, so layout gets the same content rectangle when nothing
  // can be drawn.
  p.Rect = b.Content;

  TAggRenderer* r = vec::VectorRenderer(surface);
  if (!r) return;
  const double A = p.Amount;
  const bool pressed = A > 0;
  const double F = s.F, S = s.S;

  if (s.BlackFill)
    surface.FillRect(TRect{Nearest(b.O.Left), Nearest(b.O.Top), Nearest(b.O.Right), Nearest(b.O.Bottom)},
                     0xFF000000u, 256);
  // 5. Geometry.
  const bool keepPath = std::all_of(p.Corners.begin(), p.Corners.end(), [](uint8_t c) { return c == 255; });
  if (!keepPath) AddShapePath(surface, CornersOf(b.P, p.Corners, dm));
  // 6. Border strokes, under the body.
  if (s.HasBorder) DrawBorder(*r, surface, p, s, b, style);

  // 7. Body.
  const uint32_t C = s.C;
  const auto lineShade = [&](double off) { r->LineColour(RendererColour(Lighten(C, Nearest(off)))); };
  // An S of exactly 0 is how FrameSetup marks styles without a body line. Those go to the branches
  // at the end, which paint the fill alone.
  if (S != 0) {
    r->EdgeBand(S, S + kHalfDiagonal);
    switch (style) {
      case FS_Pad: {
        RadialOver(*r, b.Content, S, kFillPaint);
        RadialOver(*r, b.Content, S, kLinePaint);
        // The fill runs from a lighter centre to a darker edge. For a mid-grey body with F = 1.925
        // and Amount 1 that is +92 to -12.
        ShadeRamp(*r, kFillPaint, C, (24 * A + 24) * F, -6 * F, 1.0 / 3.0, 0);
        const double g = (p.BorderEx & bsxSingle) ? 172 : 32;
        if (p.BorderEx & bsxDouble)
          ShadeRamp(*r, kLinePaint, C, (132 * A + 56) * F, (A - 1) * -26 * F, 0, kEasing);
        else
          ShadeRamp(*r, kLinePaint, C, (A * g + 32) * F, (11 * A - 14) * F, 0, kEasing);
        r->Render(5);
        break;
      }
      case FS_SoberCombo:
      case FS_DistinctArrow: {
        LinearBody(*r, b, S, kLinePaint);
        LinearBody(*r, b, S, kFillPaint);
        ShadeRamp(*r, kLinePaint, C, s.J, s.M, 0, 0);
        ShadeRamp(*r, kFillPaint, C, (s.I + 9) * F, (s.I - 9) * F, 0, 0);
        r->LineJoin(0);
        r->Render(5);
        if (style == FS_DistinctArrow) {
          // The content handed back shrinks once more here, and the tinted panel stops 13 scaled
          // units before its right edge, which leaves that strip for the arrow. The surface's own
          // fill calls want red and blue swapped.
          const TFrameRect in = p.Rect.Inset(dm.WholeScale());
          p.Rect = in;
          const TRect panel{Nearest(in.Left), Nearest(in.Top), Nearest(double(in.Right) - dm.Scale(13)),
                            Nearest(in.Bottom)};
          const uint32_t c = SwapRedBlue(Lighten(Opaque(p.Color), -16));
          surface.FillRoundRectGradient(panel, dm.Scale(2), c, c, 256);
        }
        break;
      }
      case FS_SoberFlat:
      case FS_SoberLight:
      case FS_ColorBtn:
        r->FillColour(RendererColour(C));
        lineShade(s.M);
        r->LineJoin(0);
        r->Render(5);
        break;
      case FS_SoberGlass:
        r->FillColour(RendererColour(WithAlpha(C, 0xC0)));
        // The share of M grows from a third at Amount 0 to five sixths at Amount 1, while the fill
        // keeps an alpha of 192 so that the ground shows through.
        lineShade(s.M * (0.5 * A + 1.0 / 3.0));
        r->LineJoin(0);
        r->Render(5);
        break;
      case FS_DigiWheel: {
        const double hl = p.Highlight;
        const double radius = (b.HH - S / 2) * kSqrt2Frame, factor = (b.HW - S / 2) / (b.HH - S / 2);
        // Centred on the left edge and stretched twice as far, so the light falls off across the
        // whole width instead of from the middle.
        r->RadialGradientStretched(b.Content.Left, b.Content.Top + b.HH, radius, 2 * factor, kFillPaint);
        ShadeRamp(*r, kFillPaint, C, 12 * hl + 18, 0, 0, 0);
        if (hl == 0) {
          lineShade(s.M);
        } else {
          RadialOver(*r, b.Content, S, kLinePaint);
          // The start offset moves with the square of the highlight, from M near 0 to 16 * Amount
          // + 16 at 1. At 0 both ends would be M, which is why the plain line above suffices.
          ShadeRampFrom(*r, kLinePaint, 179, C, s.M + (16 * A - s.M + 16) * hl * hl, s.M, -1.5 * hl);
        }
        r->LineJoin(0);
        // Line and fill are rendered in two steps to put the fill on top of the line.
        r->Render(1);
        r->Render(0);
        break;
      }
      case FS_SoberSunken: {
        const double X = -4 * A * F;
        RadialOver(*r, b.Content, S, kFillPaint);
        ShadeRamp(*r, kFillPaint, C, X + 6 * F, X, 0, kEasing);
        lineShade(X + s.M);
        r->LineJoin(0);
        r->Render(5);
        break;
      }
      case FS_SoberOutline:
      case FS_SoberOutlineColor:
      case FS_SoberOutlineTransparent:
      case FS_SoberOutlineSwitch:
        r->LineJoin(0);
        // The band starts earlier as Amount grows, which makes the outline up to one line width
        // thicker: from 0.71 to 1.71 with lw = 1.
        r->EdgeBand(S - A * lw, S + kHalfDiagonal);
        r->LineColour(RendererColour(C));
        r->Render(1);
        break;
      case FS_SoberOutlineFill:
        r->LineJoin(0);
        r->EdgeBand(-A * lw, -1);
        // The inside takes the background colour with the outline's alpha, so both fade in
        // together, and it goes first so that the outline stays on top.
        r->LineColour(RendererColour(WithAlpha(p.BackColor, C >> 24)));
        r->Render(1);
        r->EdgeBand(S - A * lw, S + kHalfDiagonal);
        r->LineColour(RendererColour(C));
        r->Render(1);
        break;
      case FS_Channel:
      case FS_ChannelPulse: {
        LinearBody(*r, b, S, kLinePaint);
        LinearBody(*r, b, S, kFillPaint);
        if (pressed) {
          // M is negative while pressed, so the minus sign makes the pulse lighter: at Amount 1 by
          // about 19.7 * F.
          const uint32_t c = style == FS_ChannelPulse ? Lighten(C, -Nearest(s.M * (0.5 * A + 1.0 / 3.0))) : C;
          ShadeRamp(*r, kLinePaint, c, s.J, s.M, -0.1, 0);
          ShadeRamp(*r, kFillPaint, c, -6.4 * F, -13.6 * F, 0.2, 0);
        } else {
          ShadeRamp(*r, kLinePaint, C, s.J, s.M, 0, 0);
          ShadeRamp(*r, kFillPaint, C, (s.I + 5.4) * F, (s.I - 5.4) * F, 0, 0);
          r->LineJoin(0);
        }
        r->Render(5);
        break;
      }
      case FS_Pad2Color: {
        LinearBody(*r, b, S, kLinePaint);
        LinearBody(*r, b, S, kFillPaint);
        ShadeRamp(*r, kLinePaint, C, s.J, s.M, -0.2, 0);
        ShadeRamp(*r, kFillPaint, C, (s.I + 9) * F, (s.I - 9) * F, 0.1, 0);
        r->LineJoin(0);
        r->Render(5);
        // Halves are measured from the frame's top, so the frame draws alike wherever it is.
        const auto half = [&](double y) { return double(b.O.Top) + (y - b.O.Top) * 0.5; };
        const int32_t si = dm.WholeScale();
        // The groove between the halves is a darker row with one in the body colour below it.
        // FillRect takes whole pixels, hence the rounding.
        const int32_t y = Nearest(half(b.Content.Bottom));
        const int32_t x1 = Nearest(double(b.Content.Left) + si),
                      x2 = Nearest(double(b.Content.Right) - 2 * si);
        surface.FillRect(TRect{x1, y, x2, Nearest(half(b.Content.Bottom) + 1)}, SwapRedBlue(Lighten(C, -8)),
                         256);
        surface.FillRect(TRect{x1, y + 1, x2, Nearest(half(b.Content.Bottom) + 2)}, SwapRedBlue(C), 256);
        // Between the end states both halves are drawn, each with its rim following its own share
        // of Amount. At 0 only the lower one appears, at 1 only the upper one.
        if (A > 0) {
          TFrameRect up = b.O;
          up.Bottom = float(half(b.O.Bottom));
          up = up.Inset(lw + s.Gap).Inset(lw);
          up.Left = float(up.Left - lw / 2), up.Bottom = float(up.Bottom + 1.5 * lw);
          PadHalf(*r, surface, p, up, true, s.C1, s.E, S);
          r->LineJoin(2);
        }
        if (A < 1) {
          TFrameRect down = b.O;
          down.Top = float(half(b.O.Bottom) - lw - 1);
          down = down.Inset(2 + lw).Inset(lw);
          down.Left = float(down.Left - lw / 2), down.Bottom = float(down.Bottom + lw / 2);
          PadHalf(*r, surface, p, down, false, s.C2, s.D, S);
        }
        break;
      }
      default:  // FS_Sober, FS_SoberDarkBottom
        LinearBody(*r, b, S, kLinePaint);
        LinearBody(*r, b, S, kFillPaint);
        if (pressed) {
          ShadeRamp(*r, kLinePaint, C, s.J, s.M, -0.1, 0);
          ShadeRamp(*r, kFillPaint, C, -4 * F, -16 * F, 0.2, 0);
        } else {
          ShadeRamp(*r, kLinePaint, C, s.J, s.M, -0.2, 0);
          ShadeRamp(*r, kFillPaint, C, (s.I + 9) * F, (s.I - 9) * F, 0.1, 0);
          r->LineJoin(0);
        }
        r->Render(5);
        break;
    }
  } else if (style == FS_TitleBar) {
    r->RadialGradientStretched(b.Content.Left + b.HW, b.Content.Top + b.HH, b.HH * kSqrt2Frame, b.HW / b.HH,
                               kFillPaint);
    // At Amount 0 both ends are -24 * F, an even darker tone; at 1 the centre is 40 * F lighter
    // and the edge keeps the plain colour.
    ShadeRamp(*r, kFillPaint, C, (64 * A - 24) * F, 24 * (A - 1) * F, 0.4, 0);
    r->Render(0);
  } else {
    r->FillColour(RendererColour(C));
    r->Render(0);
  }
  // 8. Every frame leaves the joins round.
  r->LineJoin(2);
}

// ---------------------------------------------------------------- glyphs

bool DrawArrowGlyph(TDIB& surface, float x, float y, float size, float width, float bulge, float angle,
                    uint32_t colour, uint32_t flags) {
  TAggRenderer* r = vec::VectorRenderer(surface);
  if (!r) return false;
  double s = 0, g = 0;
  if (flags & agFreeSize) {
    s = size / 2.0, g = -s / 2;
  } else {
    // Snaps the arrow to whole pixels: size 9 gives si = 5, two steps and a base at -2.5, with the
    // tip 5 further at 2.5. The free size simply centres the arrow on the point.
    const int32_t si = Nearest(double(size) + 1) / 2;
    const int32_t steps = (si - 1) / 2;  // whole pixels above the centre row
    s = si, g = -0.5 - steps;
  }
  const double w = s * width;
  // Turns the angle so that 0 points right and a quarter turn points up, with y growing downwards.
  const double phi = double(angle) - 1.5 * 3.14159265358979323846;
  const double cs = std::cos(phi), sn = std::sin(phi);
  const double ox = x + 0.5, oy = y + 0.5;
  // u across the arrow, t along it.
  const auto X = [&](double u, double t) { return ox - u * cs + t * sn; };
  const auto Y = [&](double u, double t) { return oy + u * sn + t * cs; };
  const double tip = g + s;
  r->NewPath();
  r->MoveTo(X(w, g), Y(w, g));
  // Both control points lie level with the tip, so each side arrives there crosswise and the two
  // meet in a rounded point.
  r->CubicTo(X(0.12 * w, tip), Y(0.12 * w, tip), X(0.12 * w, tip), Y(0.12 * w, tip), X(0, tip), Y(0, tip));
  r->CubicTo(X(-0.12 * w, tip), Y(-0.12 * w, tip), X(-0.12 * w, tip), Y(-0.12 * w, tip), X(-w, g), Y(-w, g));
  const uint32_t rc = SwapRedBlue(colour);
  if (flags & agOutline) {
    // For an outline, bulge serves as the line width. The path stays open at the base, giving a
    // chevron.
    r->LineWidth(bulge);
    if (!(flags & agKeepColour)) r->LineColour(rc);
    r->Render(1);
    return true;
  }
  // A bulge other than 0 bends the base by half the control point's distance: s = 5 and 0.4 put
  // that point 2 towards the tip and the curve 1.
  if (bulge == 0)
    r->LineTo(X(w, g), Y(w, g));
  else
    r->QuadTo(X(0, g + s * bulge), Y(0, g + s * bulge), X(w, g), Y(w, g));
  r->ClosePath();
  r->LineJoin(1);
  if (!(flags & agKeepColour)) r->FillColour(rc);
  r->Render(0);
  r->LineJoin(2);
  return true;
}

}  // namespace vb
