#pragma once
// Regions: sets of pixels made of rectangles, as the window side clips,
// invalidates and scrolls with them. A region holds disjoint rectangles (no
// two share a pixel), so its area is the sum of theirs; the order of the
// rectangles carries no meaning.

#include <cstdint>
#include <vector>

#include "toolkit/Graphics.h"

namespace vb {

class TRegion {
 public:
  TRegion() = default;
  explicit TRegion(const TRect& r) {
    if (!r.IsEmpty()) FRects.push_back(r);
  }

  [[nodiscard]] bool IsEmpty() const noexcept { return FRects.empty(); }
  [[nodiscard]] const std::vector<TRect>& Rects() const noexcept { return FRects; }
  // The smallest rectangle holding the region (empty for an empty region).
  [[nodiscard]] TRect Bounds() const noexcept;
  [[nodiscard]] int64_t Area() const noexcept;
  [[nodiscard]] bool Contains(TPoint p) const noexcept;
  // Whether some pixel of r belongs to the region.
  [[nodiscard]] bool Meets(const TRect& r) const noexcept;
  // Whether the region is exactly r.
  [[nodiscard]] bool EqualsRect(const TRect& r) const noexcept;
  // Whether r lies wholly inside the region.
  [[nodiscard]] bool ContainsRect(const TRect& r) const;
  bool operator==(const TRegion& o) const;

  void Clear() noexcept { FRects.clear(); }
  void Offset(int32_t dx, int32_t dy) noexcept;
  void Intersect(const TRect& r);
  void Intersect(const TRegion& o);
  void Subtract(const TRect& r);
  void Subtract(const TRegion& o);
  void Unite(const TRect& r);
  void Unite(const TRegion& o);

 private:
  std::vector<TRect> FRects;
};

}  // namespace vb
