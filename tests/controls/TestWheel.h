#pragma once
// The knob the wheel tests drive, headless or in real windows.
#include <string>
#include <vector>

#include "controls/QuickWheel.h"

namespace vb::test {

// A knob logging its notifications in order. With SetsByClick, click-to-set answers
// the value of the x coordinate (a ruler along x).
class TTestWheel : public TBaseVectorWheel {
 public:
  TTestWheel(TComponent* owner, std::vector<std::string>* log) : TBaseVectorWheel(owner), Log(log) {
    OnChange = TNotifyEvent::Bind<TTestWheel, &TTestWheel::Change>(this);
    OnRelease = TNotifyEvent::Bind<TTestWheel, &TTestWheel::Release>(this);
  }
  void Change(TObject*) { Log->push_back("change " + std::to_string(Value())); }
  void Release(TObject*) { Log->push_back("release " + std::to_string(Value())); }
  bool ValueAt(int32_t x, int32_t, int32_t& value) override {
    if (!SetsByClick) return false;
    value = Min() + x;
    return true;
  }
  void Randomize() override {}
  std::vector<std::string>* Log;
  bool SetsByClick = false;
};

}  // namespace vb::test
