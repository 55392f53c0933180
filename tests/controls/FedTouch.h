#pragma once
// Touch inputs fed to the touch engine where the system's touch message would be read,
// and a cursor platform that makes no cursors: for tests that touch controls on the
// headless window side.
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

}  // namespace vb::test
