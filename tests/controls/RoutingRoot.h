#pragma once
// The paint root the control tests put their controls under, headless or in real windows.
#include "controls/QuickControls.h"

namespace vb::test {

// A paint root and nothing more.
class TPaintRootPane : public TQuickCustomControl {
 public:
  explicit TPaintRootPane(TComponent* owner) : TQuickCustomControl(owner) { SetPaintRoot(true); }
};

// A paint root that hands wheels to the control under the pointer.
class TRootPane : public TPaintRootPane {
 public:
  using TPaintRootPane::TPaintRootPane;

 protected:
  void MouseWheelHandler(TMessage& m) override {
    RouteMouseWheel(*this, m, false);
    if (!m.Result) TPaintRootPane::MouseWheelHandler(m);
  }
};

}  // namespace vb::test
