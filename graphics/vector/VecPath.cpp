/*
 * Records path commands and their points in two lists, flattens them into polylines and turns
 * polylines into stroke outlines. The drawing methods append to FCmds and FPoints and track the
 * last point and the open figure; arcs and ellipses are broken down into the simpler commands.
 * Flatten replays the lists in order, cutting curves to suit a tolerance, and Stroke passes each
 * polyline to TStrokeBuilder, which appends contours. The lists must stay in step, because the
 * command alone tells Flatten how many points to take.
 */
#include "graphics/vector/VecPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vb::vec {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr int kMaxSteps = 1000;

TPointF Sub(TPointF a, TPointF b) { return {a.X - b.X, a.Y - b.Y}; }
TPointF Add(TPointF a, TPointF b) { return {a.X + b.X, a.Y + b.Y}; }
TPointF Mul(TPointF a, double s) { return {a.X * s, a.Y * s}; }
double Dot(TPointF a, TPointF b) { return a.X * b.X + a.Y * b.Y; }
double Cross(TPointF a, TPointF b) { return a.X * b.Y - a.Y * b.X; }
double Len(TPointF a) { return std::hypot(a.X, a.Y); }

// Cutting a curve into n equal parameter steps divides its distance from the chords by n squared,
// so n is the root of deviation / tol, rounded up: 0.8 at 0.025 gives 32, root 5.66, so 6 steps.
// The negated tests also send NaN to a single step.
int StepsFor(double deviation, double tol) {
  if (!(deviation > 0) || !(tol > 0)) return 1;
  const double n = std::ceil(std::sqrt(deviation / tol));
  return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxSteps)));
}

// Arc angle step that keeps a chord within tol of a circle of radius r.
int ArcSteps(double r, double sweep, double tol) {
  // At or below the tolerance the acos argument further down would be zero or less, and under -1
  // for a tiny radius, so quarter-turn steps are used.
  if (!(r > tol)) return std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2))));
  // A chord spanning this angle lies at most tol inside the circle. For r = 10 and tol = 0.025 it
  // is about 0.1414, so a full turn takes 45 steps.
  const double step = 2.0 * std::acos(1.0 - tol / r);
  const double n = std::ceil(std::fabs(sweep) / step);
  return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxSteps)));
}
}  // namespace

TAffine TAffine::Inverted() const noexcept {
  const double det = A * D - B * C;
  if (!(std::fabs(det) > 1e-300)) return {1, 0, 0, 1, -E, -F};
  const double id = 1.0 / det;
  TAffine r{D * id, -B * id, -C * id, A * id, 0, 0};
  r.E = -(r.A * E + r.C * F);
  r.F = -(r.B * E + r.D * F);
  return r;
}

double TAffine::MeanScale() const noexcept {
  // Square root of the area factor: scaling by 2 and 8 gives 4. The floor keeps the result above
  // zero for a collapsed transform.
  const double s = std::sqrt(std::fabs(A * D - B * C));
  return s > 1e-12 ? s : 1e-12;
}

// Drawing after Close starts a new figure at FLast, which Close has set back to the closed
// figure's start, so the new segment gets its own pcMove.
void TVecPath::EnsureFigure() {
  if (!FOpen) MoveTo(FLast.X, FLast.Y);
}

void TVecPath::MoveTo(double x, double y) {
  FCmds.push_back(pcMove);
  FPoints.push_back({x, y});
  FLast = FStart = {x, y};
  FOpen = true;
}

void TVecPath::LineTo(double x, double y) {
  EnsureFigure();
  FCmds.push_back(pcLine);
  FPoints.push_back({x, y});
  FLast = {x, y};
}

void TVecPath::QuadTo(double cx, double cy, double x, double y) {
  EnsureFigure();
  FCmds.push_back(pcQuad);
  FPoints.push_back({cx, cy});
  FPoints.push_back({x, y});
  FLast = {x, y};
}

void TVecPath::CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  EnsureFigure();
  FCmds.push_back(pcCubic);
  FPoints.push_back({c1x, c1y});
  FPoints.push_back({c2x, c2y});
  FPoints.push_back({x, y});
  FLast = {x, y};
}

void TVecPath::Close() {
  if (!FOpen) return;
  FCmds.push_back(pcClose);
  FLast = FStart;
  FOpen = false;
}

// Endpoint-to-centre conversion of the SVG arc, then cubic pieces of at most 90 degrees.
void TVecPath::ArcTo(double rx, double ry, double angle, bool largeArc, bool sweep, double x, double y) {
  EnsureFigure();
  const TPointF p0 = FLast;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if ((p0.X == x && p0.Y == y)) return;
  if (rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry)) {
    LineTo(x, y);
    return;
  }
  const double phi = angle;
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double dx2 = (p0.X - x) / 2, dy2 = (p0.Y - y) / 2;
  const double x1p = cp * dx2 + sp * dy2, y1p = -sp * dx2 + cp * dy2;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  // The radii are too small to span the end points, so both grow just enough. From (0, 0) to (10,
  // 0) with radii of 3, lambda is 25/9 and they become 5.
  if (lambda > 1) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  // After growing, num is zero up to rounding; the max stops a tiny negative value from giving
  // NaN.
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  if (largeArc == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
  const double cx = cp * cxp - sp * cyp + (p0.X + x) / 2;
  const double cy = sp * cxp + cp * cyp + (p0.Y + y) / 2;
  auto vecAngle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double t1 = vecAngle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
  double dt = vecAngle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
  // atan2 gives the shorter way round; a full turn is added or taken off where sweep asks for the
  // other direction, so +90 degrees without sweep becomes -270.
  if (!sweep && dt > 0) dt -= 2 * kPi;
  if (sweep && dt < 0) dt += 2 * kPi;
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(dt) / (kPi / 2) - 1e-9)));
  const double step = dt / n;
  // Handle length as a fraction of the derivative, about 0.5523 for 90 degrees. It carries the
  // sign of step, so the handles follow the direction of travel.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  auto at = [&](double t) {
    const double ex = rx * std::cos(t), ey = ry * std::sin(t);
    return TPointF{cp * ex - sp * ey + cx, sp * ex + cp * ey + cy};
  };
  auto deriv = [&](double t) {
    const double ex = -rx * std::sin(t), ey = ry * std::cos(t);
    return TPointF{cp * ex - sp * ey, sp * ex + cp * ey};
  };
  double t = t1;
  for (int i = 0; i < n; ++i) {
    const double tn = (i + 1 == n) ? t1 + dt : t + step;
    const TPointF a = at(t), b = at(tn), da = deriv(t), db = deriv(tn);
    const TPointF c1 = Add(a, Mul(da, k)), c2 = Sub(b, Mul(db, k));
    // The last piece ends on the requested point itself, so rounding in the trigonometry cannot
    // open a gap before the next segment.
    const TPointF end = (i + 1 == n) ? TPointF{x, y} : b;
    CubicTo(c1.X, c1.Y, c2.X, c2.Y, end.X, end.Y);
    t = tn;
  }
}

void TVecPath::AddEllipse(double cx, double cy, double rx, double ry, bool ccw) {
  // Four quarter arcs as cubics; the error of this approximation is 0.027 % of the radius.
  constexpr double k = 0.5522847498307936;
  // With ccw set, the outline runs from the right-hand point to cy - ry first. An outer and an
  // inner ellipse in opposite directions leave a hole under the non-zero rule.
  const double s = ccw ? -1 : 1;
  MoveTo(cx + rx, cy);
  CubicTo(cx + rx, cy + s * k * ry, cx + k * rx, cy + s * ry, cx, cy + s * ry);
  CubicTo(cx - k * rx, cy + s * ry, cx - rx, cy + s * k * ry, cx - rx, cy);
  CubicTo(cx - rx, cy - s * k * ry, cx - k * rx, cy - s * ry, cx, cy - s * ry);
  CubicTo(cx + k * rx, cy - s * ry, cx + rx, cy - s * k * ry, cx + rx, cy);
  Close();
}

void TVecPath::AddRect(double x1, double y1, double x2, double y2) {
  MoveTo(x1, y1);
  LineTo(x2, y1);
  LineTo(x2, y2);
  LineTo(x1, y2);
  Close();
}

std::vector<TPolyline> TVecPath::Flatten(double tol) const {
  std::vector<TPolyline> out;
  size_t pi = 0;
  TPointF cur{};
  auto line = [&]() -> TPolyline& {
    if (out.empty() || out.back().Closed) out.push_back({{cur}, false});
    return out.back();
  };
  for (TPathCmd c : FCmds) {
    switch (c) {
      case pcMove:
        cur = FPoints[pi++];
        out.push_back({{cur}, false});
        break;
      case pcLine:
        cur = FPoints[pi++];
        line().Points.push_back(cur);
        break;
      case pcQuad: {
        const TPointF p0 = cur, p1 = FPoints[pi], p2 = FPoints[pi + 1];
        pi += 2;
        // A quarter of this second difference is the curve's greatest distance from its chord, the
        // deviation StepsFor expects.
        const int n = StepsFor(0.25 * Len(Add(Sub(p0, Mul(p1, 2)), p2)), tol);
        TPolyline& l = line();
        for (int i = 1; i <= n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1 - t;
          l.Points.push_back({u * u * p0.X + 2 * u * t * p1.X + t * t * p2.X,
                              u * u * p0.Y + 2 * u * t * p1.Y + t * t * p2.Y});
        }
        cur = p2;
        break;
      }
      case pcCubic: {
        const TPointF p0 = cur, p1 = FPoints[pi], p2 = FPoints[pi + 1], p3 = FPoints[pi + 2];
        pi += 3;
        // The larger second difference bounds how much the cubic bends; 0.75 of it is an upper
        // limit for the distance from the chord.
        const double dd = std::max(Len(Add(Sub(p0, Mul(p1, 2)), p2)), Len(Add(Sub(p1, Mul(p2, 2)), p3)));
        const int n = StepsFor(0.75 * dd, tol);
        TPolyline& l = line();
        for (int i = 1; i <= n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1 - t;
          const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
          l.Points.push_back(
              {b0 * p0.X + b1 * p1.X + b2 * p2.X + b3 * p3.X, b0 * p0.Y + b1 * p1.Y + b2 * p2.Y + b3 * p3.Y});
        }
        cur = p3;
        break;
      }
      case pcClose:
        // Closing sets a flag and repeats no point; the stroke builder supplies the last edge by
        // wrapping round to the first point.
        if (!out.empty() && !out.back().Closed) {
          out.back().Closed = true;
          cur = out.back().Points.front();
        }
        break;
    }
  }
  return out;
}

namespace {

// Builds the outlines of one stroke. An open line gives one contour, along one side and back along
// the other; a closed one gives two that run in opposite directions. Half and Tol must not change
// once Step is set.
struct TStrokeBuilder {
  const TStrokeStyle& Style;
  double Half, Tol;
  std::vector<std::vector<TPointF>>& Out;
  mutable double Step = -1;  // ArcSteps' angle step for Half and Tol, once known

  // ArcSteps (Half, sweep, Tol), its arc cosine taken once per stroke: a round join
  // between two pieces of a flattened curve turns so little that it needs no step at all.
  [[nodiscard]] int Steps(double sweep) const {
    if (!(Half > Tol)) return ArcSteps(Half, sweep, Tol);
    if (Step < 0) Step = 2.0 * std::acos(1.0 - Tol / Half);
    const double n = std::ceil(std::fabs(sweep) / Step);
    return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxSteps)));
  }

  // Adds only the points strictly between the two ends, since callers push both ends themselves;
  // from must have length Half.
  void Arc(std::vector<TPointF>& c, TPointF p, TPointF from, double sweep) const {
    const int n = Steps(sweep);
    if (n <= 1) return;
    const double a0 = std::atan2(from.Y, from.X);
    for (int i = 1; i < n; ++i) {
      const double a = a0 + sweep * i / n;
      c.push_back({p.X + Half * std::cos(a), p.Y + Half * std::sin(a)});
    }
  }

  // Join at p between the side offsets n1 (incoming) and n2 (outgoing); len is the shorter
  // of the two segments.
  void Join(std::vector<TPointF>& c, TPointF p, TPointF n1, TPointF n2, TPointF u1, TPointF u2,
            double len) const {
    const double cr = Cross(u1, u2), dt = Dot(u1, u2);
    if (std::fabs(cr) < 1e-12 && dt > 0) {
      c.push_back(Add(p, n1));
      return;
    }
    // The next segment turns towards this offset's side, so this side is the inside of the bend.
    const bool inner = Dot(n1, u2) > 1e-12;
    if (inner) {
      // Where the two offset lines cross inside both segments, that point alone keeps the
      // contour free of self-overlap (overlaps would count twice in partly covered pixels).
      const double cosTheta = Dot(n1, n2) / (Half * Half);
      // How far from p along each segment the offset lines cross: Half times the tangent of half
      // the turn. With Half = 2 a right angle gives 2, so both segments must be at least 2 long.
      // Near a turn-back 1 + cosTheta approaches zero, hence the limit on cosTheta.
      const double back = Half * std::sqrt(std::max(0.0, (1 - cosTheta) / (1 + cosTheta)));
      if (cosTheta > -0.999 && back <= len) {
        c.push_back(Add(p, Mul(Add(n1, n2), 1.0 / (1 + cosTheta))));
        return;
      }
      c.push_back(Add(p, n1));
      c.push_back(p);
      c.push_back(Add(p, n2));
      return;
    }
    c.push_back(Add(p, n1));
    switch (Style.Join) {
      case TLineJoin::ljMiter: {
        const double cosTheta = Dot(n1, n2) / (Half * Half);  // angle between the normals
        const double cosHalf = std::sqrt(std::max(0.0, (1 + cosTheta) / 2));
        // 1 / cosHalf is the miter's length relative to the width, 1.414 at a right angle. Past
        // the limit no tip is added and the join becomes a bevel.
        if (cosHalf > 1e-9 && 1.0 / cosHalf <= Style.MiterLimit)
          c.push_back(Add(p, Mul(Add(n1, n2), 1.0 / (1 + cosTheta))));
        break;
      }
      case TLineJoin::ljRound: {
        double sweep = std::atan2(Cross(n1, n2), Dot(n1, n2));
        // A turn-back is ambiguous: go round the far side, through the incoming direction.
        if (std::fabs(std::fabs(sweep) - kPi) < 1e-9) {
          const double a0 = std::atan2(n1.Y, n1.X);
          const double mid = a0 + sweep / 2;
          if (std::cos(mid) * u1.X + std::sin(mid) * u1.Y < 0) sweep = -sweep;
        }
        Arc(c, p, n1, sweep);
        break;
      }
      case TLineJoin::ljBevel:
        break;
    }
    c.push_back(Add(p, n2));
  }

  // From p + n to p - n, on the side u points to.
  void Cap(std::vector<TPointF>& c, TPointF p, TPointF u, TPointF n) const {
    switch (Style.Cap) {
      case TLineCap::lcButt:
        break;
      case TLineCap::lcSquare:
        c.push_back(Add(Add(p, n), Mul(u, Half)));
        c.push_back(Add(Sub(p, n), Mul(u, Half)));
        break;
      case TLineCap::lcRound: {
        double sweep = kPi;
        const double a0 = std::atan2(n.Y, n.X);
        // Of the two half turns from n to -n, take the one whose middle points along u, away from
        // the line.
        if (std::cos(a0 + kPi / 2) * u.X + std::sin(a0 + kPi / 2) * u.Y < 0) sweep = -kPi;
        Arc(c, p, n, sweep);
        break;
      }
    }
  }

  // A line with one distinct point has no direction: a round cap gives a disc of at least 8 sides,
  // a square cap an upright square, a butt cap nothing.
  void Dot1(TPointF p) const {
    std::vector<TPointF> c;
    if (Style.Cap == TLineCap::lcRound) {
      const int n = std::max(8, ArcSteps(Half, 2 * kPi, Tol));
      for (int i = 0; i < n; ++i)
        c.push_back({p.X + Half * std::cos(2 * kPi * i / n), p.Y + Half * std::sin(2 * kPi * i / n)});
    } else if (Style.Cap == TLineCap::lcSquare) {
      c = {{p.X - Half, p.Y - Half},
           {p.X + Half, p.Y - Half},
           {p.X + Half, p.Y + Half},
           {p.X - Half, p.Y + Half}};
    }
    if (!c.empty()) Out.push_back(std::move(c));
  }

  void Line(const TPolyline& pl) const {
    std::vector<TPointF> p;
    for (const TPointF& q : pl.Points) {
      // Points that coincide with the previous one are dropped, since a zero length would break
      // the division that makes u below.
      if (p.empty() || Len(Sub(q, p.back())) > 1e-9) p.push_back(q);
    }
    bool closed = pl.Closed;
    if (closed && p.size() > 1 && Len(Sub(p.front(), p.back())) <= 1e-9) p.pop_back();
    if (p.empty()) return;
    if (p.size() == 1) {
      Dot1(p[0]);
      return;
    }
    // Two points enclose nothing, so the closed line is stroked as an open one with caps.
    if (p.size() == 2) closed = false;
    const size_t n = p.size();
    const size_t segs = closed ? n : n - 1;
    std::vector<TPointF> u(segs), nl(segs);
    std::vector<double> len(segs);
    for (size_t i = 0; i < segs; ++i) {
      const TPointF d = Sub(p[(i + 1) % n], p[i]);
      len[i] = Len(d);
      u[i] = Mul(d, 1.0 / len[i]);
      nl[i] = {-u[i].Y * Half, u[i].X * Half};
    }
    auto neg = [](TPointF a) { return TPointF{-a.X, -a.Y}; };
    if (!closed) {
      std::vector<TPointF> c;
      c.push_back(Add(p[0], nl[0]));
      for (size_t k = 1; k + 1 < n; ++k)
        Join(c, p[k], nl[k - 1], nl[k], u[k - 1], u[k], std::min(len[k - 1], len[k]));
      c.push_back(Add(p[n - 1], nl[n - 2]));
      Cap(c, p[n - 1], u[n - 2], nl[n - 2]);
      c.push_back(Sub(p[n - 1], nl[n - 2]));
      // The way back meets each segment reversed, so the two segments swap places and their
      // offsets and directions are negated. With two points k starts at 0 and the loop is skipped;
      // testing k >= 1 keeps the unsigned index from wrapping.
      for (size_t k = n - 2; k >= 1; --k)
        Join(c, p[k], neg(nl[k]), neg(nl[k - 1]), neg(u[k]), neg(u[k - 1]), std::min(len[k - 1], len[k]));
      c.push_back(Sub(p[0], nl[0]));
      Cap(c, p[0], neg(u[0]), neg(nl[0]));
      Out.push_back(std::move(c));
      return;
    }
    std::vector<TPointF> a, b;
    for (size_t k = 0; k < n; ++k) {
      const size_t prev = (k + n - 1) % n;
      Join(a, p[k], nl[prev], nl[k], u[prev], u[k], std::min(len[prev], len[k]));
    }
    // The other side runs backwards to oppose the first contour; testing before the decrement lets
    // kk reach 0 without wrapping.
    for (size_t kk = n; kk-- > 0;) {
      const size_t prev = (kk + n - 1) % n;
      Join(b, p[kk], neg(nl[kk]), neg(nl[prev]), neg(u[kk]), neg(u[prev]), std::min(len[prev], len[kk]));
    }
    Out.push_back(std::move(a));
    Out.push_back(std::move(b));
  }
};

}  // namespace

std::vector<std::vector<TPointF>> Stroke(const std::vector<TPolyline>& lines, const TStrokeStyle& s,
                                         double tol) {
  std::vector<std::vector<TPointF>> out;
  // Zero, negative, NaN and infinite widths yield no contours.
  if (!(s.Width > 0) || !std::isfinite(s.Width)) return out;
  TStrokeBuilder b{s, s.Width / 2, tol, out};
  for (const TPolyline& l : lines) b.Line(l);
  return out;
}

}  // namespace vb::vec
