// What the quick controls need from the system: touch origin of a message,
// touch hit testing, gesture configuration and dropped files. The touch and
// gesture functions are optional (bound by name): without them these do nothing.

#include <windows.h>

// after windows.h
#include <shellapi.h>

#include "controls/QuickControls.h"
#include "util/OsHelpers_win32.h"
#include "util/Utf8.h"

namespace vb::quicksys {

namespace {

HWND Window(void* w) { return static_cast<HWND>(w); }

// Windows 8 and later know touch hit testing.
bool HasTouchHitTesting() {
  // The size field has to be filled in before the call, since the function takes it as the
  // structure's version.
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof(v);
  using TGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  // ntdll is mapped in every process, so its handle is looked up without loading anything.
  // RtlGetVersion answers with the real version, where GetVersionEx may depend on the program's
  // manifest.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto get =
      ntdll ? reinterpret_cast<TGetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
            : nullptr;
  if (!get || get(&v) != 0) return false;
  // 6.1 (Windows 7) fails, 6.2 (Windows 8) passes, and 10.0 passes by its major number alone.
  return v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion > 1);
}

}  // namespace

bool MessageFromTouch() {
  // Mouse messages made from pen or touch carry a signature; bit 7 tells touch.
  return (uint32_t(GetMessageExtraInfo()) & 0xFFFFFF80u) == 0xFF515780u;
}

void RegisterTouchHitTesting(void* window) {
  if (!window || !HasTouchHitTesting()) return;
  if (auto reg = OptionalProc<decltype(&::RegisterTouchHitTestingWindow)>("RegisterTouchHitTestingWindow"))
    reg(Window(window), TOUCH_HIT_TESTING_CLIENT);
}

void BlockGestures(void* window) {
  auto set = OptionalProc<decltype(&::SetGestureConfig)>("SetGestureConfig");
  if (!window || !set) return;
  // One entry with id 0, nothing wanted and GC_ALLGESTURES blocked turns off all gestures of the
  // window.
  GESTURECONFIG config{0, 0, GC_ALLGESTURES};
  set(Window(window), 0, 1, &config, sizeof(config));
}

void AcceptFiles(void* window, bool accept) {
  if (window) DragAcceptFiles(Window(window), accept);
}

void ReadDrop(uintptr_t drop, std::vector<std::string>& names, TPoint& at) {
  HDROP h = reinterpret_cast<HDROP>(drop);
  if (!h) return;
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFileW(h, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    wchar_t name[261] = {};
    // The buffer takes 260 characters and the terminator; the count returned leaves the terminator
    // out.
    const UINT n = DragQueryFileW(h, i, name, 261);
    if (n == 0) continue;
    names.push_back(
        Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(name), std::min<UINT>(n, 260))));
  }
  POINT p{};
  DragQueryPoint(h, &p);
  at = {p.x, p.y};
  // This frees the system's drop memory, so the handle is used up and a drop can be read once.
  DragFinish(h);
}

// Finds the rectangle nearest to the touch among the control and its direct children, and answers
// the message with it. False means m.Result was not set and the caller has to go on with the
// message.
bool TouchHitTest(TWinControl& control, TMessage& m) {
  auto evaluate = OptionalProc<decltype(&::EvaluateProximityToRect)>("EvaluateProximityToRect");
  auto pack = OptionalProc<decltype(&::PackTouchHitTestingProximityEvaluation)>(
      "PackTouchHitTestingProximityEvaluation");
  const auto* input = reinterpret_cast<const TOUCH_HIT_TESTING_INPUT*>(m.LParam);
  if (!evaluate || !pack || !input) return false;
  const auto screenRect = [&](const TControl& c) {
    const TPoint a = c.ClientToScreen({0, 0});
    return RECT{a.X, a.Y, a.X + c.Width(), a.Y + c.Height()};
  };
  TOUCH_HIT_TESTING_PROXIMITY_EVALUATION best{};
  RECT own = screenRect(control);
  if (!evaluate(&own, input, &best)) return false;
  for (int32_t i = 0; i < control.ControlCount(); ++i) {
    TControl* c = control.Controls(i);
    // Children that are hidden, or that say a hit on them counts as nowhere, must not attract the
    // touch.
    if (!c->Visible() || c->Perform(CM_HITTEST, 0, 0) == HTNOWHERE) continue;
    RECT r = screenRect(*c);
    TOUCH_HIT_TESTING_PROXIMITY_EVALUATION e{};
    // A lower score is a better match. On a tie the earlier candidate stays, so a child has to
    // beat the control itself.
    if (evaluate(&r, input, &e) && e.score < best.score) best = e;
  }
  m.Result = LRESULT(pack(input, &best));
  return true;
}

}  // namespace vb::quicksys
