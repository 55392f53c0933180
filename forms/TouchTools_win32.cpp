// The system's side of touch input and cursors: the touch functions bound by name, the
// conversion of physical pixels, cursors made from pictures, and the shared tools
// library loaded through the shared-library loader.
#include <windows.h>

#include "forms/InputDevices.h"
#include "forms/TouchTools.h"
#include "util/OsHelpers_win32.h"
#include "util/SharedLibrary.h"

namespace vb {

namespace {

// The system's touch input record (TOUCHINPUT), declared here because older headers
// lack it.
struct TSystemTouchInput {
  LONG X, Y;
  HANDLE Source;
  DWORD ID, Flags, Mask, Time;
  ULONG_PTR ExtraInfo;
  DWORD ContactWidth, ContactHeight;
};
// GetTouchInputInfo is told this size and fails on a wrong one. On 64-bit Windows it is 8 for the
// position, 8 for the handle, 16 for the four words, 8 for the extra value and 8 for the contact
// size.
static_assert(sizeof(TSystemTouchInput) == 48);

using TGetTouchInputInfo = BOOL(WINAPI*)(HANDLE, UINT, TSystemTouchInput*, int);
using TCloseTouchInputHandle = BOOL(WINAPI*)(HANDLE);
using TRegisterTouchWindow = BOOL(WINAPI*)(HWND, ULONG);
using TUnregisterTouchWindow = BOOL(WINAPI*)(HWND);
using TIsTouchWindow = BOOL(WINAPI*)(HWND, PULONG);
using TPhysicalToLogicalPoint = BOOL(WINAPI*)(HWND, LPPOINT);

void* BoundFunction(const char* name) { return reinterpret_cast<void*>(OptionalFunction(name)); }

// Goes through a plain function pointer type, which keeps compilers from warning about unrelated
// signatures. A null stays null, so an absent function simply tests false.
template <class F>
F As(void* p) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}

class TWinTouchSystem : public ITouchSystem {
 public:
  explicit TWinTouchSystem(void* (*lookup)(const char*)) {
    FGet = As<TGetTouchInputInfo>(lookup("GetTouchInputInfo"));
    FClose = As<TCloseTouchInputHandle>(lookup("CloseTouchInputHandle"));
    FRegister = As<TRegisterTouchWindow>(lookup("RegisterTouchWindow"));
    FUnregister = As<TUnregisterTouchWindow>(lookup("UnregisterTouchWindow"));
    FIsTouch = As<TIsTouchWindow>(lookup("IsTouchWindow"));
    // Bound by name even when the caller supplies a lookup, and not part of Available: without it
    // touch still works and points stay unconverted.
    FToLogical = As<TPhysicalToLogicalPoint>(BoundFunction("PhysicalToLogicalPoint"));
  }
  bool Available() override { return FGet && FClose && FRegister && FUnregister && FIsTouch; }
  TInputDevices Devices() override { return DetectInputDevicesFromSystem(); }
  bool ReadInputs(intptr_t handle, uint32_t count, std::vector<TTouchInput>& inputs) override {
    if (!Available() || count == 0) return false;
    // The call fills an array the caller provides, so it is sized to the message's count
    // beforehand.
    std::vector<TSystemTouchInput> raw(count);
    if (!FGet(reinterpret_cast<HANDLE>(handle), count, raw.data(), int(sizeof(TSystemTouchInput))))
      return false;
    // Cleared only after a successful read; a failure leaves the caller's list as it was.
    inputs.clear();
    for (const TSystemTouchInput& r : raw)
      inputs.push_back({int32_t(r.X), int32_t(r.Y), uint32_t(r.ID), uint32_t(r.Flags), uint32_t(r.Mask),
                        uint32_t(r.Time), int32_t(r.ContactWidth), int32_t(r.ContactHeight)});
    return true;
  }
  void CloseInputs(intptr_t handle) override {
    if (FClose) FClose(reinterpret_cast<HANDLE>(handle));
  }
  TPoint PhysicalToLogical(TWinControl& window, TPoint physical) override {
    POINT p = {physical.X, physical.Y};
    if (FToLogical && window.HandleAllocated()) {
      // The conversion is asked of the top-level window, not of the child that got the message.
      // With no function or no window handle yet, the physical point is returned unchanged.
      HWND top = GetAncestor(static_cast<HWND>(window.Handle()), GA_ROOT);
      if (top) FToLogical(top, &p);
    }
    return {int32_t(p.x), int32_t(p.y)};
  }
  bool RegisterTouchWindow(void* handle) override {
    return Available() && handle && FRegister(static_cast<HWND>(handle), 0);
  }
  bool UnregisterTouchWindow(void* handle) override {
    if (!Available() || !handle) return false;
    ULONG flags = 0;
    // Asks first whether the window is registered, so one that never was gives false without an
    // attempt to unregister it. The flags received are not used.
    return FIsTouch(static_cast<HWND>(handle), &flags) && FUnregister(static_cast<HWND>(handle));
  }

 private:
  TGetTouchInputInfo FGet = nullptr;
  TCloseTouchInputHandle FClose = nullptr;
  TRegisterTouchWindow FRegister = nullptr;
  TUnregisterTouchWindow FUnregister = nullptr;
  TIsTouchWindow FIsTouch = nullptr;
  TPhysicalToLogicalPoint FToLogical = nullptr;
};

class TWinCursorPlatform : public ICursorPlatform {
 public:
  // Harmless after TCursorSet has already released the library, because FreeCursorLibrary clears
  // the handle.
  ~TWinCursorPlatform() override { FreeCursorLibrary(); }
  TCreateCursorFromFont LoadCursorLibrary() override {
    // A library already held is used again, so repeated calls add no further reference that would
    // need its own release.
    if (!FLibrary) FLibrary = static_cast<HMODULE>(LoadSharedLibrary("OTTools.dll", true, ""));
    if (!FLibrary) return nullptr;
    auto entry =
        As<TCreateCursorFromFont>(reinterpret_cast<void*>(GetProcAddress(FLibrary, kCreateCursorFromFont)));
    // Without the export the library is let go at once, so a null answer means nothing stays
    // loaded. The cursor set relies on this and frees only when it got a function.
    if (!entry) FreeCursorLibrary();
    return entry;
  }
  void FreeCursorLibrary() override {
    // The function handed out by LoadCursorLibrary must not be called after this, since its code
    // may be unloaded.
    if (FLibrary) FreeLibrary(FLibrary);
    FLibrary = nullptr;
  }
  int32_t SystemCursorSize() override { return SystemCursorSizeFromSystem(); }
  void* MakeCursor(const TDIB& picture, TPoint hotSpot) override {
    return CursorFromPicture(picture, hotSpot);
  }
  void DebugOutput(const std::string& text) override { OutputDebugStringA(text.c_str()); }

 private:
  HMODULE FLibrary = nullptr;
};

}  // namespace

std::unique_ptr<ITouchSystem> SystemTouch(void* (*lookup)(const char* name)) {
  // A null lookup selects the functions bound by name; a caller's own can report some as absent,
  // which makes touch unavailable.
  return std::make_unique<TWinTouchSystem>(lookup ? lookup : &BoundFunction);
}

std::unique_ptr<ICursorPlatform> SystemCursors() { return std::make_unique<TWinCursorPlatform>(); }

void TouchToolsStartUpFromSystem() { TouchToolsStartUp(SystemTouch(), SystemCursors()); }

}  // namespace vb
