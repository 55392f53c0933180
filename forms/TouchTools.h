#pragma once
// Touch input and cursors: two process-wide services of the toolkit.
//
// The touch engine turns the system's multi-touch messages into per-control contact
// lists: contacts are grouped by the touch-aware control (csTouch) they started on,
// each control's DoTouch sees only its own group, a lifted finger is delivered once
// with the up flag and then removed, and records of a control that is destroyed are
// dropped unseen.
//
// The cursor set replaces the library's standard cursors (and adds the toolkit's own,
// 200..213) with cursors drawn from glyphs at the size the user chose ("Cursors PPI"):
// made by the shared tools library's "CreateCursorFromFont" when it is installed,
// otherwise drawn here from the same outlines (CursorGlyphs.h).
//
// The rules are portable; what the system does (reading a message's touch inputs,
// converting coordinates, making a cursor from a picture, loading the library) is
// behind the two interfaces below, implemented in TouchTools_win32.cpp. Tests install
// their own to feed inputs where the system call would read them.
//
// Threads: user-interface thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "forms/CursorGlyphs.h"
#include "forms/InputDevices.h"
#include "toolkit/Controls.h"
#include "util/QuickLists.h"

namespace vb {

// ---- touch ---------------------------------------------------------------

// The system's event flags (the low bits of a contact's state).
inline constexpr uint32_t kTouchMove = 0x01;
inline constexpr uint32_t kTouchDown = 0x02;
inline constexpr uint32_t kTouchUp = 0x04;
inline constexpr uint32_t kTouchInRange = 0x08;
inline constexpr uint32_t kTouchPrimary = 0x10;
inline constexpr uint32_t kTouchNoCoalesce = 0x20;
inline constexpr uint32_t kTouchPen = 0x40;
inline constexpr uint32_t kTouchPalm = 0x80;
// The engine's own state bits.
inline constexpr uint32_t kTouchWatchStarted = 1u << 29;  // the engine began watching the control for it
inline constexpr uint32_t kTouchDelivered = 1u << 30;
inline constexpr uint32_t kTouchUnchanged = 1u << 31;  // nothing changed since the last event
// The input's contact size is valid.
inline constexpr uint32_t kTouchMaskContact = 0x0004;

// One input of a touch message, as the system reports it.
struct TTouchInput {
  int32_t X = 0, Y = 0;                         // hundredths of a physical screen pixel
  uint32_t ID = 0;                              // the contact
  uint32_t Flags = 0;                           // kTouchMove ...
  uint32_t Mask = 0;                            // kTouchMaskContact
  uint32_t Time = 0;                            // milliseconds
  int32_t ContactWidth = 0, ContactHeight = 0;  // hundredths of a physical pixel
};

// A contact record, kept grouped by control.
struct TTouchContact {
  TControl* Control = nullptr;   // null once the control is gone
  float StartX = 0, StartY = 0;  // client coordinates at the contact's start (StartDrag)
  uint32_t StartTime = 0;
  uint32_t ID = 0;
  uint32_t Time = 0;  // of the last event
  uint32_t State = 0;
  float X = 0, Y = 0;               // client coordinates with the sub-pixel fraction
  int32_t Width = -1, Height = -1;  // contact size in pixels; -1 when the system gave none
  uint8_t Extra[4] = {0xFF, 0xFF, 0xFF, 0xFF};

  [[nodiscard]] bool IsNew() const noexcept { return (State & kTouchWatchStarted) != 0; }
  [[nodiscard]] bool IsDown() const noexcept { return (State & kTouchDown) != 0; }
  [[nodiscard]] bool IsUp() const noexcept { return (State & kTouchUp) != 0; }
  // On a down event: the start position and time become the current ones.
  void StartDrag() noexcept;
  // The movement since the start in unscaled pixels (divided by the main metrics' true scale).
  [[nodiscard]] float MovedX() const noexcept;
  [[nodiscard]] float MovedY() const noexcept;
};

// What the engine needs from the system.
class ITouchSystem {
 public:
  virtual ~ITouchSystem() = default;
  // Whether all the system's touch functions exist; without them nothing is registered
  // or read.
  [[nodiscard]] virtual bool Available() = 0;
  // The pointing devices, asked once when the engine starts.
  [[nodiscard]] virtual TInputDevices Devices() = 0;
  // The inputs behind a touch message's handle; false when they cannot be read.
  virtual bool ReadInputs(intptr_t handle, uint32_t count, std::vector<TTouchInput>& inputs) = 0;
  virtual void CloseInputs(intptr_t handle) = 0;
  // A screen point in physical pixels as the window's logical screen point.
  [[nodiscard]] virtual TPoint PhysicalToLogical(TWinControl& window, TPoint physical) = 0;
  // Asks the system for touch messages for a window; false when touch is not available.
  virtual bool RegisterTouchWindow(void* handle) = 0;
  virtual bool UnregisterTouchWindow(void* handle) = 0;
};

class TTouchEngine : public TComponent {
 public:
  explicit TTouchEngine(std::unique_ptr<ITouchSystem> system);
  ~TTouchEngine() override;

  // A touch message (WM_TOUCH: count in the low word of WParam, the inputs' handle in
  // LParam) that arrived at window. Answers whether the inputs were read (the handle is
  // then closed); false leaves the message to the default handling.
  bool HandleTouch(TWinControl& window, const TMessage& message);

  // The contacts of the control being served, valid during its DoTouch.
  [[nodiscard]] int32_t ContactCount() const noexcept { return FServedCount; }
  [[nodiscard]] TTouchContact& Contact(int32_t index) const;

  // Every record, grouped by control (for tests and diagnostics).
  [[nodiscard]] int32_t RecordCount() const noexcept { return FRecords.Count(); }
  [[nodiscard]] const TTouchContact& Record(int32_t index) const;
  [[nodiscard]] ITouchSystem& System() noexcept { return *FSystem; }
  [[nodiscard]] TWinControl* LastWindow() const noexcept { return FWindow; }
  [[nodiscard]] const TInputDevices& Devices() const noexcept { return FDevices; }

  // The touch-aware control under a (logical) screen point inside window: of the visible,
  // enabled controls there, window included, the deepest with csTouch; or null.
  [[nodiscard]] static TControl* TouchControlAt(TWinControl& window, TPoint screen);

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  [[nodiscard]] TTouchContact& At(int32_t index) const;
  [[nodiscard]] int32_t Find(uint32_t id) const noexcept;
  [[nodiscard]] bool HasRecords(const TControl* control) const noexcept;
  void Watch(TControl* control);
  void StopWatchingIfIdle(TControl* control);
  void Update(TWinControl& window, const TTouchInput& input);
  // Serves every group that changed, then settles the records (delivered, removed).
  void Deliver();
  void Serve();
  void Settle();

  std::unique_ptr<ITouchSystem> FSystem;
  TInputDevices FDevices;
  TBufList FRecords;
  std::vector<TComponent*> FWatching;
  TWinControl* FWindow = nullptr;
  int32_t FServedFirst = 0, FServedCount = 0;
  bool FDelivering = false;
};

// ---- cursors -------------------------------------------------------------

// The export of the shared tools library: glyph, identifier, colour (0x00BBGGRR, -1 the
// default) -> cursor handle, or null.
using TCreateCursorFromFont = void* (*)(int32_t glyph, int32_t id, int32_t colour);
inline constexpr char kCreateCursorFromFont[] = "CreateCursorFromFont";
inline constexpr char kCursorLibraryWarning[] = "Warning: shared cursor library could not be loaded.";

// The identifiers of the cursor set, in table order.
[[nodiscard]] std::span<const TCursor> CursorSetIdentifiers() noexcept;
// The glyph of a cursor identifier (the default cursor's depends on the input device
// type), or 0 for one that keeps the library's cursor.
[[nodiscard]] char CursorGlyphFor(TCursor id, int32_t inputDeviceType) noexcept;

// What the cursor set needs from the system.
class ICursorPlatform {
 public:
  virtual ~ICursorPlatform() = default;
  // The shared tools library's export; null when the library or its export is missing.
  virtual TCreateCursorFromFont LoadCursorLibrary() = 0;
  virtual void FreeCursorLibrary() = 0;
  [[nodiscard]] virtual int32_t SystemCursorSize() = 0;
  // A cursor from a 32-bit premultiplied picture; null when the system refuses.
  virtual void* MakeCursor(const TDIB& picture, TPoint hotSpot) = 0;
  virtual void DebugOutput(const std::string& text) = 0;
};

class TCursorSet {
 public:
  explicit TCursorSet(std::unique_ptr<ICursorPlatform> platform);
  ~TCursorSet();
  TCursorSet(const TCursorSet&) = delete;
  TCursorSet& operator=(const TCursorSet&) = delete;

  // Creates every cursor of the table and installs it in the screen's cursor table.
  void BuildCursors();
  // Makes the cursor for the identifier from the glyph (colour -1: the default) and
  // installs it; answers its handle, or null when none could be made.
  void* CreateCursor(char glyph, TCursor id, int32_t colour = -1);
  // The size the local drawing uses now ("Cursors PPI", else the system's).
  [[nodiscard]] int32_t PixelSize();
  // Whether the first CreateCursor found the shared library.
  [[nodiscard]] bool LibraryLoaded() const noexcept { return FFromFont != nullptr; }

  // The screen's set-up hook (TScreen::OnCursorsNeeded).
  void CursorsNeeded(TObject* sender);
  // Builds the cursors again when they were built for another input device type.
  void InputDeviceTypeChanged(int32_t type);

 private:
  std::unique_ptr<ICursorPlatform> FPlatform;
  TCreateCursorFromFont FFromFont = nullptr;
  bool FLibraryTried = false;
  bool FBuilding = false;
  int32_t FBuiltForType = -1;  // the input device type of the last build; -1 before it
};

// ---- the process-wide services ---------------------------------------------

// Creates the touch engine and the cursor set and hooks the cursor set into the
// screen, whose cursor table then builds it on first use. Once; again after ShutDown.
void TouchToolsStartUp(std::unique_ptr<ITouchSystem> touch, std::unique_ptr<ICursorPlatform> cursors);
void TouchToolsShutDown();
[[nodiscard]] TTouchEngine* TouchEngine() noexcept;
[[nodiscard]] TCursorSet* CursorSet() noexcept;
// The display metrics' hook for the input device type: the cursors are built again when
// it changes after start-up (the default cursor follows the type).
void TouchToolsInputDeviceTypeApplied(int type, bool atStartUp);

#if defined(_WIN32)
// The system's touch functions (bound by name: absent ones mean no touch) and cursors,
// and the shared tools library loaded through the shared-library loader.
// lookup finds a touch function by name (null: the bound optional functions); absent
// ones leave touch unavailable.
[[nodiscard]] std::unique_ptr<ITouchSystem> SystemTouch(void* (*lookup)(const char* name) = nullptr);
[[nodiscard]] std::unique_ptr<ICursorPlatform> SystemCursors();
void TouchToolsStartUpFromSystem();
#endif

}  // namespace vb
