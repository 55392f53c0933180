/*
 * Keeps a list of touch contacts grouped by control, and builds a set of glyph cursors for the
 * screen. HandleTouch reads a message's inputs, Update writes each into its record, and Deliver
 * then has Serve call DoTouch for the changed groups and Settle age or delete the records. While a
 * group is served, FServedFirst and FServedCount say which records Contact may reach. The cursor
 * set is built when the screen asks for it and again when the input device type changes.
 * TouchToolsStartUp creates both services, and TouchToolsShutDown unhooks the cursor set before
 * freeing them.
 */
#include "forms/TouchTools.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

#include "forms/QuickDispMetrics.h"
#include "toolkit/Forms.h"

namespace vb {

namespace {

// Bits 0 to 28. The engine's own three bits lie above them, so masking an input's flags keeps the
// system from setting those.
constexpr uint32_t kSystemFlags = (1u << 29) - 1;

// The result is always above zero, because MovedX and MovedY divide by it.
float TrueScale() noexcept {
  const TDisplaySettings* s = DisplaySettings();
  const float t = s ? s->MainMetrics.TrueScale() : 1.0f;
  return t > 0 ? t : 1.0f;
}

// Hundredths of a pixel: the whole pixels (rounded towards minus infinity) and the fraction.
int32_t WholePixels(int32_t hundredths) noexcept {
  // For -150 this gives -(249 / 100) = -2, which leaves a fraction of +0.50. Plain division would
  // give -1 and a negative fraction.
  return hundredths >= 0 ? hundredths / 100 : -((-hundredths + 99) / 100);
}

}  // namespace

// ---------------------------------------------------------------------------
// TTouchContact

void TTouchContact::StartDrag() noexcept {
  // Settle turns a down into a move after its delivery, so a call during a later DoTouch leaves
  // the start as it was.
  if (!IsDown()) return;
  StartX = X;
  StartY = Y;
  StartTime = Time;
}

// At a true scale of 1.5, going from 100 to 130 counts as 20.
float TTouchContact::MovedX() const noexcept { return (X - StartX) / TrueScale(); }
float TTouchContact::MovedY() const noexcept { return (Y - StartY) / TrueScale(); }

// ---------------------------------------------------------------------------
// TTouchEngine

TTouchEngine::TTouchEngine(std::unique_ptr<ITouchSystem> system)
    : TComponent(nullptr), FSystem(std::move(system)), FRecords(sizeof(TTouchContact), true) {
  if (!FSystem) throw std::invalid_argument("TTouchEngine needs a touch system");
  FDevices = FSystem->Devices();
}

// Withdraws the engine from each control it still watches, so that none of them notifies an engine
// that is gone.
TTouchEngine::~TTouchEngine() {
  for (TComponent* c : FWatching) RemoveFreeNotification(c);
}

// The reference points into the list's storage. Treat it as valid only until the next insert or
// delete, and fetch it again by index afterwards.
TTouchContact& TTouchEngine::At(int32_t index) const {
  return *static_cast<TTouchContact*>(FRecords.Item(index));
}

TTouchContact& TTouchEngine::Contact(int32_t index) const {
  // The index counts within the served group: with FServedFirst 2 and FServedCount 3, indices 0 to
  // 2 mean records 2 to 4. Outside a DoTouch the count is 0, so any index throws.
  if (index < 0 || index >= FServedCount) throw std::out_of_range("touch contact index out of range");
  return At(FServedFirst + index);
}

const TTouchContact& TTouchEngine::Record(int32_t index) const { return At(index); }

int32_t TTouchEngine::Find(uint32_t id) const noexcept {
  for (int32_t i = 0; i < FRecords.Count(); ++i)
    if (At(i).ID == id) return i;
  return -1;
}

bool TTouchEngine::HasRecords(const TControl* control) const noexcept {
  for (int32_t i = 0; i < FRecords.Count(); ++i)
    if (At(i).Control == control) return true;
  return false;
}

// Each control is entered once however many contacts it has, so the single removal in
// StopWatchingIfIdle is enough.
void TTouchEngine::Watch(TControl* control) {
  if (std::find(FWatching.begin(), FWatching.end(), control) != FWatching.end()) return;
  FWatching.push_back(control);
  FreeNotification(control);
}

// A control stays watched while it is the current window or has a record. Callers therefore change
// FWindow or delete the record before they call this.
void TTouchEngine::StopWatchingIfIdle(TControl* control) {
  if (!control || control == FWindow || HasRecords(control)) return;
  const auto it = std::find(FWatching.begin(), FWatching.end(), control);
  if (it == FWatching.end()) return;
  FWatching.erase(it);
  RemoveFreeNotification(control);
}

// Can run in the middle of Serve, when a control is freed by its own DoTouch. Clearing the
// pointers keeps every record at its index, where deleting would shift the groups Serve is
// walking.
void TTouchEngine::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == FWindow) FWindow = nullptr;
  // The records stay until the next delivery removes them; nobody sees them again.
  for (int32_t i = 0; i < FRecords.Count(); ++i)
    if (At(i).Control == component) At(i).Control = nullptr;
  FWatching.erase(std::remove(FWatching.begin(), FWatching.end(), component), FWatching.end());
}

// Walks down from the window one level at a time and remembers the last csTouch control passed. A
// touch on a plain label inside a touch-aware panel therefore goes to the panel.
TControl* TTouchEngine::TouchControlAt(TWinControl& window, TPoint screen) {
  TControl* found = (window.ControlStyle() & csTouch) ? &window : nullptr;
  TWinControl* level = &window;
  for (;;) {
    const TPoint p = level->ScreenToClient(screen);
    TControl* hit = nullptr;
    // From the last control to the first, so the later one wins where two overlap. The right and
    // bottom edges are excluded, so neighbours that share an edge never both match.
    for (int32_t i = level->ControlCount() - 1; i >= 0 && !hit; --i) {
      TControl* c = level->Controls(i);
      const TRect r = c->BoundsRect();
      if (c->Visible() && c->Enabled() && p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom)
        hit = c;
    }
    if (!hit) break;
    if (hit->ControlStyle() & csTouch) found = hit;
    // Only a windowed control can hold others, and the cast below is valid for no other kind.
    if (!hit->IsWindowed()) break;
    level = static_cast<TWinControl*>(hit);
  }
  return found;
}

bool TTouchEngine::HandleTouch(TWinControl& window, const TMessage& message) {
  // A control's DoTouch that pumps messages must not see its own list change under it.
  if (FDelivering || !FSystem->Available()) return false;
  if (&window != FWindow) {
    TWinControl* previous = FWindow;
    FWindow = &window;
    StopWatchingIfIdle(previous);
    Watch(&window);
  }
  const auto count = static_cast<uint32_t>(message.WParam & 0xFFFF);
  const intptr_t handle = message.LParam;
  std::vector<TTouchInput> inputs;
  if (count > 0 && FSystem->ReadInputs(handle, count, inputs)) {
    try {
      // All inputs are stored before the one delivery, so two fingers moving on the same control
      // normally give one DoTouch that sees both.
      for (const TTouchInput& input : inputs) Update(window, input);
      Deliver();
    } catch (...) {
      // Nothing gets out to the system; the application's handler hears of it.
      if (TApplication* app = TApplication::Current()) app->HandleException(this);
    }
  }
  // Also reached after a failed read or an exception passed to the handler, so the handle is
  // closed here and the answer is still true.
  FSystem->CloseInputs(handle);
  return true;
}

void TTouchEngine::Update(TWinControl& window, const TTouchInput& input) {
  int32_t i = Find(input.ID);
  // If one message holds a down and then a move of contact 7, the down is served before the move
  // overwrites it.
  if (i >= 0 && !(At(i).State & kTouchDelivered)) {
    // An earlier event of this contact in the same message goes out first.
    Deliver();
    // Settling may have deleted records, this one included, so the old index no longer counts.
    i = Find(input.ID);
  }
  const int32_t wx = WholePixels(input.X), wy = WholePixels(input.Y);
  // The system converts whole pixels only, so the fraction is set aside and added to the client
  // position later: 12345 becomes 123 and 0.45.
  const float fx = static_cast<float>(input.X - wx * 100) / 100.0f;
  const float fy = static_cast<float>(input.Y - wy * 100) / 100.0f;
  const TPoint logical = FSystem->PhysicalToLogical(window, {wx, wy});
  bool created = false;
  if (i < 0) {
    // An unknown contact starts a record only with a down or in-range flag. Other events of
    // contacts that have no record are ignored.
    if (!(input.Flags & (kTouchDown | kTouchInRange))) return;
    TControl* control = TouchControlAt(window, logical);
    if (!control) return;
    // Has to be asked before the insert, after which the control would have a record in any case.
    const bool first = !HasRecords(control);
    Watch(control);
    // Right after the control's last record, so that each control's records stay together.
    int32_t at = FRecords.Count();
    for (int32_t k = 0; k < FRecords.Count(); ++k)
      if (At(k).Control == control) at = k + 1;
    auto* record = new (FRecords.Insert(at)) TTouchContact;
    record->Control = control;
    record->ID = input.ID;
    record->State = first ? kTouchWatchStarted : 0;
    i = at;
    created = true;
  }
  TTouchContact& r = At(i);
  if (!r.Control) return;  // its control is gone; the next delivery drops it
  const TPoint client = r.Control->ScreenToClient(logical);
  const float x = static_cast<float>(client.X) + fx, y = static_cast<float>(client.Y) + fy;
  const uint32_t flags = input.Flags & kSystemFlags;
  // Settle has made an earlier down a move, so a resting finger that reports a move at the same
  // spot compares equal. A record just created is excluded, since its initial zeros could match by
  // chance.
  const bool unchanged = !created && x == r.X && y == r.Y && flags == (r.State & kSystemFlags);
  r.X = x;
  r.Y = y;
  r.Time = input.Time;
  if (input.Mask & kTouchMaskContact) {
    r.Width = input.ContactWidth / 100;
    r.Height = input.ContactHeight / 100;
  }
  // Leaving out kTouchDelivered is what makes Serve take the record up again, unless it is
  // unchanged.
  r.State = flags | (r.State & kTouchWatchStarted) | (unchanged ? kTouchUnchanged : 0);
}

void TTouchEngine::Deliver() {
  if (FDelivering) return;
  FDelivering = true;
  try {
    Serve();
  } catch (...) {
    // What was not served is settled all the same: nothing comes twice.
    FServedCount = 0;
    Settle();
    FDelivering = false;
    throw;
  }
  Settle();
  FDelivering = false;
}

void TTouchEngine::Serve() {
  for (int32_t first = 0; first < FRecords.Count();) {
    TControl* control = At(first).Control;
    int32_t end = first + 1;
    while (end < FRecords.Count() && At(end).Control == control) ++end;
    bool changed = false;
    // One fresh record is enough to serve the whole group, so DoTouch also sees the fingers that
    // rest.
    for (int32_t k = first; k < end; ++k) changed |= !(At(k).State & (kTouchDelivered | kTouchUnchanged));
    if (control && changed && (control->ControlStyle() & csTouch)) {
      FServedFirst = first;
      FServedCount = end - first;
      control->DoTouch();  // may free the control: its records then lose it
      FServedCount = 0;
    }
    // The end found before DoTouch still holds: HandleTouch refuses messages during a delivery,
    // and Notification only clears pointers.
    first = end;
  }
}

void TTouchEngine::Settle() {
  // Backwards, so a deletion shifts only records already dealt with.
  for (int32_t k = FRecords.Count() - 1; k >= 0; --k) {
    TTouchContact& r = At(k);
    if (!r.Control || r.IsUp()) {
      // Copied first, because r no longer refers to this record after the delete.
      TControl* control = r.Control;
      FRecords.Delete(k);
      StopWatchingIfIdle(control);
    } else if (r.State & (kTouchDown | kTouchMove)) {
      // Delivered: a down is a move from now on, and the contact is no longer new.
      const uint32_t move = (r.State & kTouchDown) ? kTouchMove : 0;
      // For example, a first down in range, 0x2000000A, becomes 0x40000009: delivered, in range
      // and move.
      r.State = (r.State & ~(kTouchDown | kTouchWatchStarted)) | kTouchDelivered | move;
    }
  }
}

// ---------------------------------------------------------------------------
// Cursor set

namespace {

struct TCursorEntry {
  TCursor Id;
  char Glyph;
};

// The default cursor (0) takes "u" instead of "Z" with a pen or touch.
constexpr TCursorEntry kCursorTable[] = {
    {200, 'C'},      {201, 'D'},        {202, 'E'},         {203, 'F'},       {205, 'V'},
    {206, 'm'},      {207, 'W'},        {208, 'Q'},         {209, 'R'},       {210, 'P'},
    {211, 't'},      {212, 'u'},        {213, 'v'},         {crSizeAll, 'M'}, {crHandPoint, 'U'},
    {crHelp, 'R'},   {crNo, 'l'},       {crMultiDrag, 's'}, {crVSplit, 'J'},  {crHSplit, 'I'},
    {crNoDrop, 'q'}, {crDrag, 'n'},     {crUpArrow, 'P'},   {crSizeWE, 'G'},  {crSizeNWSE, 'O'},
    {crSizeNS, 'H'}, {crSizeNESW, 'N'}, {crCross, 'A'},     {crArrow, 'Z'},   {crDefault, 'Z'},
};

constexpr auto kCursorIds = [] {
  std::array<TCursor, std::size(kCursorTable)> ids{};
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = kCursorTable[i].Id;
  return ids;
}();

}  // namespace

std::span<const TCursor> CursorSetIdentifiers() noexcept { return kCursorIds; }

char CursorGlyphFor(TCursor id, int32_t inputDeviceType) noexcept {
  // Only crDefault follows the device type; crArrow keeps its table glyph.
  if (id == crDefault && inputDeviceType != 0) return 'u';
  for (const TCursorEntry& e : kCursorTable)
    if (e.Id == id) return e.Glyph;
  return 0;
}

TCursorSet::TCursorSet(std::unique_ptr<ICursorPlatform> platform) : FPlatform(std::move(platform)) {
  if (!FPlatform) throw std::invalid_argument("TCursorSet needs a cursor platform");
}

TCursorSet::~TCursorSet() {
  if (FFromFont) FPlatform->FreeCursorLibrary();
}

int32_t TCursorSet::PixelSize() {
  const TDisplaySettings* s = DisplaySettings();
  return CursorSize(s ? s->CursorsPPI : 0, FPlatform->SystemCursorSize());
}

void TCursorSet::CursorsNeeded(TObject*) { BuildCursors(); }

void TCursorSet::BuildCursors() {
  if (FBuilding) return;  // installing the first cursor fills the screen's table, which asks again
  FBuilding = true;
  const TDisplaySettings* s = DisplaySettings();
  const int32_t type = s ? s->InputDeviceType : 0;
  try {
    for (const TCursor id : CursorSetIdentifiers())
      if (const char glyph = CursorGlyphFor(id, type)) CreateCursor(glyph, id, -1);
  } catch (...) {
    FBuilding = false;
    throw;
  }
  // Set only after a full pass. A build that throws keeps the earlier value and clears the guard,
  // so it can be tried again.
  FBuiltForType = type;
  FBuilding = false;
}

void TCursorSet::InputDeviceTypeChanged(int32_t type) {
  // A value of -1 means nothing was built yet, so there is nothing to replace; the first build
  // reads the current type itself.
  if (FBuiltForType >= 0 && type != FBuiltForType) BuildCursors();
}

void* TCursorSet::CreateCursor(char glyph, TCursor id, int32_t colour) {
  // The library is looked for once per set, so a missing one costs one attempt and one warning,
  // not one for each cursor.
  if (!FLibraryTried) {
    FLibraryTried = true;
    FFromFont = FPlatform->LoadCursorLibrary();
    if (!FFromFont) FPlatform->DebugOutput(kCursorLibraryWarning);
  }
  void* handle = FFromFont ? FFromFont(glyph, id, colour) : nullptr;
  // The fallback is decided per cursor: a glyph the library refuses is drawn here even when others
  // came from it.
  if (!handle) {
    TDIB picture;
    TPoint hotSpot;
    if (DrawCursorGlyph(glyph, colour, PixelSize(), picture, hotSpot))
      handle = FPlatform->MakeCursor(picture, hotSpot);
  }
  if (handle) Screen().SetCursors(id, handle);
  return handle;
}

// ---------------------------------------------------------------------------
// The process-wide services

namespace {
std::unique_ptr<TTouchEngine> GEngine;
std::unique_ptr<TCursorSet> GCursors;
}  // namespace

TTouchEngine* TouchEngine() noexcept { return GEngine.get(); }
TCursorSet* CursorSet() noexcept { return GCursors.get(); }

void TouchToolsStartUp(std::unique_ptr<ITouchSystem> touch, std::unique_ptr<ICursorPlatform> cursors) {
  if (GEngine) return;
  // Both services are complete before the screen is touched, so a constructor that throws leaves
  // no hook behind.
  auto engine = std::make_unique<TTouchEngine>(std::move(touch));
  auto set = std::make_unique<TCursorSet>(std::move(cursors));
  TScreen& screen = Screen();
  screen.OnCursorsNeeded = TNotifyEvent::Bind<TCursorSet, &TCursorSet::CursorsNeeded>(set.get());
  // Cursors made before now are the system's: the next use builds the set.
  screen.ResetCursors();
  GEngine = std::move(engine);
  GCursors = std::move(set);
}

void TouchToolsShutDown() {
  if (TScreen* screen = TScreen::Current()) {
    // The hook holds a bare pointer to the set, so it is cleared before the set is freed, but only
    // if it is still ours.
    if (GCursors && screen->OnCursorsNeeded.Object() == GCursors.get()) screen->OnCursorsNeeded = {};
    screen->ResetCursors();
  }
  GCursors.reset();
  GEngine.reset();
}

void TouchToolsInputDeviceTypeApplied(int type, bool atStartUp) {
  if (!atStartUp && GCursors) GCursors->InputDeviceTypeChanged(type);
}

}  // namespace vb
