#pragma once
// TNumBar: the scroller (QuickScroller.h) with integer properties. Reading
// rounds the double that the scroller keeps; the popup menu scrolls its
// columns with one.
//
// Threads: the user-interface thread only.

#include <cstdint>

#include "controls/QuickScroller.h"

namespace vb {

// The scroller with integer properties (reading rounds the double).
class TNumBar : public TQuickScroller {
 public:
  explicit TNumBar(TComponent* owner) : TQuickScroller(owner) {}
  [[nodiscard]] int32_t LineSize() const noexcept { return Round(FLineSize); }
  void SetLineSize(int32_t v) noexcept { TQuickScroller::SetLineSize(v); }
  [[nodiscard]] int32_t PageSize() const noexcept { return Round(FPageSize); }
  void SetPageSize(int32_t v) noexcept { TQuickScroller::SetPageSize(v); }
  [[nodiscard]] int32_t Min() const noexcept { return Round(FMin); }
  void SetMin(int32_t v) { TQuickScroller::SetMin(v); }
  [[nodiscard]] int32_t Max() const noexcept { return Round(FMax); }
  void SetMax(int32_t v) { TQuickScroller::SetMax(v); }
  [[nodiscard]] int32_t MoveMin() const noexcept { return Round(FMoveMin); }
  [[nodiscard]] int32_t MoveMax() const noexcept { return Round(FMoveMax); }
  [[nodiscard]] int32_t Position() const noexcept { return Round(FPosition); }
  void SetPosition(int32_t v) { TQuickScroller::SetPosition(v); }
  [[nodiscard]] TNumBar* LinkedNumBar() const noexcept { return dynamic_cast<TNumBar*>(FLinkedScroller); }
  void SetLinkedNumBar(TNumBar* v) { SetLinkedScroller(v); }

 private:
  [[nodiscard]] static int32_t Round(double v) noexcept;
};

}  // namespace vb
