#pragma once
// Touch inputs fed to the touch engine where the system's touch message would be read,
// a cursor platform that makes no cursors, and a fixture that sends touch messages with
// them: for tests that touch controls on the headless window side.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/TouchTools.h"

namespace vb::test {

class TFedTouch : public ITouchSystem {
 public:
  bool Available() override { return true; }
  TInputDevices Devices() override { return {}; }
  bool ReadInputs(intptr_t handle, uint32_t, std::vector<TTouchInput>& inputs) override {
    inputs = Pending[handle];
    return true;
  }
  void CloseInputs(intptr_t handle) override { Pending.erase(handle); }
  TPoint PhysicalToLogical(TWinControl&, TPoint p) override { return p; }
  bool RegisterTouchWindow(void*) override { return true; }
  bool UnregisterTouchWindow(void*) override { return true; }
  std::map<intptr_t, std::vector<TTouchInput>> Pending;
};

class TNoCursors : public ICursorPlatform {
 public:
  TCreateCursorFromFont LoadCursorLibrary() override { return nullptr; }
  void FreeCursorLibrary() override {}
  int32_t SystemCursorSize() override { return 32; }
  void* MakeCursor(const TDIB&, TPoint) override { return nullptr; }
  void DebugOutput(const std::string&) override {}
};

// TFixture with the touch engine fed by the test, for the controls under its paint root
// (TFixture's Root).
template <class TFixture>
class TFedTouchFixture : public TFixture {
 protected:
  void SetUp() override {
    TFixture::SetUp();
    auto fed = std::make_unique<TFedTouch>();
    Fed = fed.get();
    TouchToolsStartUp(std::move(fed), std::make_unique<TNoCursors>());
  }
  void TearDown() override {
    TFixture::TearDown();
    TouchToolsShutDown();
  }
  // One touch message with one contact at a client point of the control.
  void Touch(TControl& c, uint32_t flags, int32_t x, int32_t y) {
    const TPoint s = c.ClientToScreen({x, y});
    const intptr_t handle = ++Handles;
    Fed->Pending[handle] = {TTouchInput{s.X * 100, s.Y * 100, 1, flags, 0, uint32_t(handle * 10), 0, 0}};
    this->Root->Perform(WM_TOUCH, 1, handle);
  }
  TFedTouch* Fed = nullptr;
  intptr_t Handles = 0;
};

}  // namespace vb::test
