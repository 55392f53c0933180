/*
 * Region arithmetic over a flat list of disjoint, non-empty rectangles. Subtraction is the base
 * step: it cuts held rectangles into leftovers, and union, containment and equality are built on
 * it. Since the pieces share no pixel, areas can be summed and compared, and every change here has
 * to keep them disjoint.
 */
#include "toolkit/Regions.h"

#include <algorithm>

namespace vb {

namespace {

// The parts of a that b does not cover: at most four rectangles (the bands
// above and below b, and the pieces left and right of it between them).
void AppendDifference(const TRect& a, const TRect& b, std::vector<TRect>& out) {
  // Cutting with the overlap, not with b, keeps the pieces inside a. For a = (0,0,10,10) and b =
  // (4,4,20,6) the overlap is (4,4,10,6), leaving (0,0,10,4), (0,6,10,10) and (0,4,4,6): 88 of 100
  // pixels.
  const TRect cut = a.Intersect(b);
  if (cut.IsEmpty()) {
    out.push_back(a);
    return;
  }
  if (a.Top < cut.Top) out.push_back({a.Left, a.Top, a.Right, cut.Top});
  if (cut.Bottom < a.Bottom) out.push_back({a.Left, cut.Bottom, a.Right, a.Bottom});
  if (a.Left < cut.Left) out.push_back({a.Left, cut.Top, cut.Left, cut.Bottom});
  if (cut.Right < a.Right) out.push_back({cut.Right, cut.Top, a.Right, cut.Bottom});
}

}  // namespace

TRect TRegion::Bounds() const noexcept {
  if (FRects.empty()) return {};
  TRect b = FRects.front();
  for (const TRect& r : FRects) {
    b.Left = std::min(b.Left, r.Left);
    b.Top = std::min(b.Top, r.Top);
    b.Right = std::max(b.Right, r.Right);
    b.Bottom = std::max(b.Bottom, r.Bottom);
  }
  return b;
}

int64_t TRegion::Area() const noexcept {
  int64_t a = 0;
  // Widened before multiplying, so a large rectangle does not overflow 32 bits.
  for (const TRect& r : FRects) a += int64_t(r.Width()) * r.Height();
  return a;
}

// Left and top edges belong to a rectangle, right and bottom do not: (0,0,10,10) holds (9,9) but
// not (10,9).
bool TRegion::Contains(TPoint p) const noexcept {
  return std::any_of(FRects.begin(), FRects.end(), [&](const TRect& r) {
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
  });
}

bool TRegion::Meets(const TRect& r) const noexcept {
  return std::any_of(FRects.begin(), FRects.end(), [&](const TRect& x) { return !x.Intersect(r).IsEmpty(); });
}

bool TRegion::EqualsRect(const TRect& r) const noexcept {
  // An empty r matches an empty region whatever its coordinates, which comparing bounds would not
  // give.
  if (r.IsEmpty()) return FRects.empty();
  // Disjoint pieces inside r that add up to its area cover it.
  return Bounds() == r && Area() == int64_t(r.Width()) * r.Height();
}

// Takes the region away from r and looks for leftovers; an empty r counts as contained.
bool TRegion::ContainsRect(const TRect& r) const {
  TRegion rest(r);
  rest.Subtract(*this);
  return rest.IsEmpty();
}

// The same pixels may be cut into different rectangles, so the lists are not compared. Without the
// area test a mere subset of o would pass.
bool TRegion::operator==(const TRegion& o) const {
  if (Area() != o.Area()) return false;
  TRegion rest = *this;
  rest.Subtract(o);
  return rest.IsEmpty();
}

void TRegion::Offset(int32_t dx, int32_t dy) noexcept {
  for (TRect& r : FRects) r = r.Offset(dx, dy);
}

void TRegion::Intersect(const TRect& r) {
  std::vector<TRect> out;
  for (const TRect& x : FRects) {
    const TRect i = x.Intersect(r);
    if (!i.IsEmpty()) out.push_back(i);
  }
  FRects = std::move(out);
}

void TRegion::Intersect(const TRegion& o) {
  std::vector<TRect> out;
  for (const TRect& a : FRects)
    for (const TRect& b : o.FRects) {
      const TRect i = a.Intersect(b);
      if (!i.IsEmpty()) out.push_back(i);
    }
  FRects = std::move(out);
}

void TRegion::Subtract(const TRect& r) {
  if (r.IsEmpty()) return;
  std::vector<TRect> out;
  // One rectangle splits into at most four, a net gain of three.
  out.reserve(FRects.size() + 3);
  for (const TRect& x : FRects) AppendDifference(x, r, out);
  FRects = std::move(out);
}

void TRegion::Subtract(const TRegion& o) {
  for (const TRect& r : o.FRects) Subtract(r);
}

// Appends just the uncovered parts of r: (0,0,10,10) united with (5,0,15,10) gains (10,0,15,10).
void TRegion::Unite(const TRect& r) {
  if (r.IsEmpty()) return;
  TRegion added(r);
  added.Subtract(*this);
  FRects.insert(FRects.end(), added.FRects.begin(), added.FRects.end());
}

void TRegion::Unite(const TRegion& o) {
  for (const TRect& r : o.FRects) Unite(r);
}

}  // namespace vb
