#pragma once
// The paint root the control tests put their controls under, headless or in real windows.
#include "controls/QuickControls.h"

namespace vb::test {

// A paint root that hands wheels to the control under the pointer.
class TRootPane : public TQuickCustomControl {
 public:
  explicit TRootPane(TComponent* owner) : TQuickCustomControl(owner) { SetPaintRoot(true); }

 protected:
  void MouseWheelHandler(TMessage& m) override {
    RouteMouseWheel(*this, m, false);
    if (!m.Result) TQuickCustomControl::MouseWheelHandler(m);
  }
};

}  // namespace vb::test
