#include "graphics/vector/VecPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vb::vec {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr int kMaxSteps = 1000;

Point Sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point Add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point Mul(Point a, double s) { return {a.x * s, a.y * s}; }
double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
double Len(Point a) { return std::hypot(a.x, a.y); }

int StepsFor(double deviation, double tol) {
  if (!(deviation > 0) || !(tol > 0)) return 1;
  const double n = std::ceil(std::sqrt(deviation / tol));
  return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxSteps)));
}

// Arc angle step that keeps a chord within tol of a circle of radius r.
int ArcSteps(double r, double sweep, double tol) {
  if (!(r > tol)) return std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2))));
  const double step = 2.0 * std::acos(1.0 - tol / r);
  const double n = std::ceil(std::fabs(sweep) / step);
  return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxSteps)));
}
}  // namespace

Affine Affine::Inverted() const noexcept {
  const double det = a * d - b * c;
  if (!(std::fabs(det) > 1e-300)) return {1, 0, 0, 1, -e, -f};
  const double id = 1.0 / det;
  Affine r{d * id, -b * id, -c * id, a * id, 0, 0};
  r.e = -(r.a * e + r.c * f);
  r.f = -(r.b * e + r.d * f);
  return r;
}

double Affine::MeanScale() const noexcept {
  const double s = std::sqrt(std::fabs(a * d - b * c));
  return s > 1e-12 ? s : 1e-12;
}

void Path::EnsureFigure() {
  if (!open_) MoveTo(last_.x, last_.y);
}

void Path::MoveTo(double x, double y) {
  cmds_.push_back(kMove);
  pts_.push_back({x, y});
  last_ = start_ = {x, y};
  open_ = true;
}

void Path::LineTo(double x, double y) {
  EnsureFigure();
  cmds_.push_back(kLine);
  pts_.push_back({x, y});
  last_ = {x, y};
}

void Path::QuadTo(double cx, double cy, double x, double y) {
  EnsureFigure();
  cmds_.push_back(kQuad);
  pts_.push_back({cx, cy});
  pts_.push_back({x, y});
  last_ = {x, y};
}

void Path::CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  EnsureFigure();
  cmds_.push_back(kCubic);
  pts_.push_back({c1x, c1y});
  pts_.push_back({c2x, c2y});
  pts_.push_back({x, y});
  last_ = {x, y};
}

void Path::Close() {
  if (!open_) return;
  cmds_.push_back(kClose);
  last_ = start_;
  open_ = false;
}

// Endpoint-to-centre conversion of the SVG arc, then cubic pieces of at most 90 degrees.
void Path::ArcTo(double rx, double ry, double angle, bool largeArc, bool sweep, double x, double y) {
  EnsureFigure();
  const Point p0 = last_;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if ((p0.x == x && p0.y == y)) return;
  if (rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry)) {
    LineTo(x, y);
    return;
  }
  const double phi = angle;
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double dx2 = (p0.x - x) / 2, dy2 = (p0.y - y) / 2;
  const double x1p = cp * dx2 + sp * dy2, y1p = -sp * dx2 + cp * dy2;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  if (largeArc == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
  const double cx = cp * cxp - sp * cyp + (p0.x + x) / 2;
  const double cy = sp * cxp + cp * cyp + (p0.y + y) / 2;
  auto vecAngle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double t1 = vecAngle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
  double dt = vecAngle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
  if (!sweep && dt > 0) dt -= 2 * kPi;
  if (sweep && dt < 0) dt += 2 * kPi;
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(dt) / (kPi / 2) - 1e-9)));
  const double step = dt / n;
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  auto at = [&](double t) {
    const double ex = rx * std::cos(t), ey = ry * std::sin(t);
    return Point{cp * ex - sp * ey + cx, sp * ex + cp * ey + cy};
  };
  auto deriv = [&](double t) {
    const double ex = -rx * std::sin(t), ey = ry * std::cos(t);
    return Point{cp * ex - sp * ey, sp * ex + cp * ey};
  };
  double t = t1;
  for (int i = 0; i < n; ++i) {
    const double tn = (i + 1 == n) ? t1 + dt : t + step;
    const Point a = at(t), b = at(tn), da = deriv(t), db = deriv(tn);
    const Point c1 = Add(a, Mul(da, k)), c2 = Sub(b, Mul(db, k));
    const Point end = (i + 1 == n) ? Point{x, y} : b;
    CubicTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
    t = tn;
  }
}

void Path::AddEllipse(double cx, double cy, double rx, double ry, bool ccw) {
  // Four quarter arcs as cubics; the error of this approximation is 0.027 % of the radius.
  constexpr double k = 0.5522847498307936;
  const double s = ccw ? -1 : 1;
  MoveTo(cx + rx, cy);
  CubicTo(cx + rx, cy + s * k * ry, cx + k * rx, cy + s * ry, cx, cy + s * ry);
  CubicTo(cx - k * rx, cy + s * ry, cx - rx, cy + s * k * ry, cx - rx, cy);
  CubicTo(cx - rx, cy - s * k * ry, cx - k * rx, cy - s * ry, cx, cy - s * ry);
  CubicTo(cx + k * rx, cy - s * ry, cx + rx, cy - s * k * ry, cx + rx, cy);
  Close();
}

void Path::AddRect(double x1, double y1, double x2, double y2) {
  MoveTo(x1, y1);
  LineTo(x2, y1);
  LineTo(x2, y2);
  LineTo(x1, y2);
  Close();
}

std::vector<Polyline> Path::Flatten(double tol) const {
  std::vector<Polyline> out;
  size_t pi = 0;
  Point cur{};
  auto line = [&]() -> Polyline& {
    if (out.empty() || out.back().closed) out.push_back({{cur}, false});
    return out.back();
  };
  for (Cmd c : cmds_) {
    switch (c) {
      case kMove:
        cur = pts_[pi++];
        out.push_back({{cur}, false});
        break;
      case kLine:
        cur = pts_[pi++];
        line().pts.push_back(cur);
        break;
      case kQuad: {
        const Point p0 = cur, p1 = pts_[pi], p2 = pts_[pi + 1];
        pi += 2;
        const int n = StepsFor(0.25 * Len(Add(Sub(p0, Mul(p1, 2)), p2)), tol);
        Polyline& l = line();
        for (int i = 1; i <= n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1 - t;
          l.pts.push_back({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                           u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
        }
        cur = p2;
        break;
      }
      case kCubic: {
        const Point p0 = cur, p1 = pts_[pi], p2 = pts_[pi + 1], p3 = pts_[pi + 2];
        pi += 3;
        const double dd = std::max(Len(Add(Sub(p0, Mul(p1, 2)), p2)), Len(Add(Sub(p1, Mul(p2, 2)), p3)));
        const int n = StepsFor(0.75 * dd, tol);
        Polyline& l = line();
        for (int i = 1; i <= n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1 - t;
          const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
          l.pts.push_back(
              {b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
        }
        cur = p3;
        break;
      }
      case kClose:
        if (!out.empty() && !out.back().closed) {
          out.back().closed = true;
          cur = out.back().pts.front();
        }
        break;
    }
  }
  return out;
}

namespace {

struct StrokeBuilder {
  const StrokeStyle& s;
  double h, tol;
  std::vector<std::vector<Point>>& out;

  void Arc(std::vector<Point>& c, Point p, Point from, double sweep) const {
    const int n = ArcSteps(h, sweep, tol);
    const double a0 = std::atan2(from.y, from.x);
    for (int i = 1; i < n; ++i) {
      const double a = a0 + sweep * i / n;
      c.push_back({p.x + h * std::cos(a), p.y + h * std::sin(a)});
    }
  }

  // Join at p between the side offsets n1 (incoming) and n2 (outgoing); len is the shorter
  // of the two segments.
  void Join(std::vector<Point>& c, Point p, Point n1, Point n2, Point u1, Point u2, double len) const {
    const double cr = Cross(u1, u2), dt = Dot(u1, u2);
    if (std::fabs(cr) < 1e-12 && dt > 0) {
      c.push_back(Add(p, n1));
      return;
    }
    const bool inner = Dot(n1, u2) > 1e-12;
    if (inner) {
      // Where the two offset lines cross inside both segments, that point alone keeps the
      // contour free of self-overlap (overlaps would count twice in partly covered pixels).
      const double cosTheta = Dot(n1, n2) / (h * h);
      const double back = h * std::sqrt(std::max(0.0, (1 - cosTheta) / (1 + cosTheta)));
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
    switch (s.join) {
      case LineJoin::Miter: {
        const double cosTheta = Dot(n1, n2) / (h * h);  // angle between the normals
        const double cosHalf = std::sqrt(std::max(0.0, (1 + cosTheta) / 2));
        if (cosHalf > 1e-9 && 1.0 / cosHalf <= s.miterLimit)
          c.push_back(Add(p, Mul(Add(n1, n2), 1.0 / (1 + cosTheta))));
        break;
      }
      case LineJoin::Round: {
        double sweep = std::atan2(Cross(n1, n2), Dot(n1, n2));
        // A turn-back is ambiguous: go round the far side, through the incoming direction.
        if (std::fabs(std::fabs(sweep) - kPi) < 1e-9) {
          const double a0 = std::atan2(n1.y, n1.x);
          const double mid = a0 + sweep / 2;
          if (std::cos(mid) * u1.x + std::sin(mid) * u1.y < 0) sweep = -sweep;
        }
        Arc(c, p, n1, sweep);
        break;
      }
      case LineJoin::Bevel:
        break;
    }
    c.push_back(Add(p, n2));
  }

  // From p + n to p - n, on the side u points to.
  void Cap(std::vector<Point>& c, Point p, Point u, Point n) const {
    switch (s.cap) {
      case LineCap::Butt:
        break;
      case LineCap::Square:
        c.push_back(Add(Add(p, n), Mul(u, h)));
        c.push_back(Add(Sub(p, n), Mul(u, h)));
        break;
      case LineCap::Round: {
        double sweep = kPi;
        const double a0 = std::atan2(n.y, n.x);
        if (std::cos(a0 + kPi / 2) * u.x + std::sin(a0 + kPi / 2) * u.y < 0) sweep = -kPi;
        Arc(c, p, n, sweep);
        break;
      }
    }
  }

  void Dot1(Point p) const {
    std::vector<Point> c;
    if (s.cap == LineCap::Round) {
      const int n = std::max(8, ArcSteps(h, 2 * kPi, tol));
      for (int i = 0; i < n; ++i)
        c.push_back({p.x + h * std::cos(2 * kPi * i / n), p.y + h * std::sin(2 * kPi * i / n)});
    } else if (s.cap == LineCap::Square) {
      c = {{p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}, {p.x - h, p.y + h}};
    }
    if (!c.empty()) out.push_back(std::move(c));
  }

  void Line(const Polyline& pl) const {
    std::vector<Point> p;
    for (const Point& q : pl.pts) {
      if (p.empty() || Len(Sub(q, p.back())) > 1e-9) p.push_back(q);
    }
    bool closed = pl.closed;
    if (closed && p.size() > 1 && Len(Sub(p.front(), p.back())) <= 1e-9) p.pop_back();
    if (p.empty()) return;
    if (p.size() == 1) {
      Dot1(p[0]);
      return;
    }
    if (p.size() == 2) closed = false;
    const size_t n = p.size();
    const size_t segs = closed ? n : n - 1;
    std::vector<Point> u(segs), nl(segs);
    std::vector<double> len(segs);
    for (size_t i = 0; i < segs; ++i) {
      const Point d = Sub(p[(i + 1) % n], p[i]);
      len[i] = Len(d);
      u[i] = Mul(d, 1.0 / len[i]);
      nl[i] = {-u[i].y * h, u[i].x * h};
    }
    auto neg = [](Point a) { return Point{-a.x, -a.y}; };
    if (!closed) {
      std::vector<Point> c;
      c.push_back(Add(p[0], nl[0]));
      for (size_t k = 1; k + 1 < n; ++k)
        Join(c, p[k], nl[k - 1], nl[k], u[k - 1], u[k], std::min(len[k - 1], len[k]));
      c.push_back(Add(p[n - 1], nl[n - 2]));
      Cap(c, p[n - 1], u[n - 2], nl[n - 2]);
      c.push_back(Sub(p[n - 1], nl[n - 2]));
      for (size_t k = n - 2; k >= 1; --k)
        Join(c, p[k], neg(nl[k]), neg(nl[k - 1]), neg(u[k]), neg(u[k - 1]), std::min(len[k - 1], len[k]));
      c.push_back(Sub(p[0], nl[0]));
      Cap(c, p[0], neg(u[0]), neg(nl[0]));
      out.push_back(std::move(c));
      return;
    }
    std::vector<Point> a, b;
    for (size_t k = 0; k < n; ++k) {
      const size_t prev = (k + n - 1) % n;
      Join(a, p[k], nl[prev], nl[k], u[prev], u[k], std::min(len[prev], len[k]));
    }
    for (size_t kk = n; kk-- > 0;) {
      const size_t prev = (kk + n - 1) % n;
      Join(b, p[kk], neg(nl[kk]), neg(nl[prev]), neg(u[kk]), neg(u[prev]), std::min(len[prev], len[kk]));
    }
    out.push_back(std::move(a));
    out.push_back(std::move(b));
  }
};

}  // namespace

std::vector<std::vector<Point>> Stroke(const std::vector<Polyline>& lines, const StrokeStyle& s, double tol) {
  std::vector<std::vector<Point>> out;
  if (!(s.width > 0) || !std::isfinite(s.width)) return out;
  StrokeBuilder b{s, s.width / 2, tol, out};
  for (const Polyline& l : lines) b.Line(l);
  return out;
}

}  // namespace vb::vec
