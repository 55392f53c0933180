#include "plugin/VP_NativePlug.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <stdexcept>

#include "controls/QuickControls.h"
#include "controls/QuickPopup.h"
#include "controls/QuickSelector.h"
#include "graphics/DIBmp.h"
#include "plugin/Diagnostics.h"
#include "plugin/Language.h"
#include "plugin/PlugOS.h"
#include "util/ThreadContract.h"
#include "util/Utf8.h"

namespace vb {

// --- TAudioRenderer ---------------------------------------------------------------------
TAudioRenderer::TAudioRenderer(const TAudioRenderer* source) {
  SetSampleRate(source && source->FSampleRate > 0 ? source->FSampleRate : 44100);
}

TAudioRenderer::~TAudioRenderer() = default;

void TAudioRenderer::SetSampleRate(int32_t rate) {
  if (rate <= 0) return;
  FSampleRate = rate;
  const double r = rate;
  FInverseRate = 1.0 / r;
  FRateRatio = 44100.0 / r;
  FAngularStep = 2.0 * std::numbers::pi / r;
  FBandLimit = static_cast<float>(0.4999 * r);
  FMillisecondRatio = static_cast<float>(44100.0 / r * 0.001);
  FLargestStep.store(FMillisecondRatio * 10.0f, std::memory_order_relaxed);
  FSampleRatio = FMillisecondRatio * 32768.0f;
  FDecay15ms = static_cast<float>(std::exp(std::log(0.01) / Milliseconds(15.0)));
}

// --- TPathManagerWrapper ---------------------------------------------------------------
std::string TPathManagerWrapper::GetPath(int32_t kind, const std::string& subPath, int32_t a,
                                         int32_t b) const {
  if (!FManager || !FManager->Operations || !FManager->Operations->LookupPath) return {};
  // One spare byte beyond what the host may write, so the answer always ends.
  char buffer[kLookupPathBufferSize + 1];
  buffer[0] = 0;
  buffer[kLookupPathBufferSize] = 0;
  const int32_t ok = FManager->Operations->LookupPath(
      FManager, kind, subPath.empty() ? nullptr : subPath.c_str(), a, b, buffer);
  if (!ok) return {};
  const void* end = std::memchr(buffer, 0, sizeof buffer);
  return SanitizeUtf8(std::string_view(buffer, static_cast<size_t>(static_cast<const char*>(end) - buffer)));
}

// --- TPlugHelper -------------------------------------------------------------------------
namespace {
std::unique_ptr<TPlugHelper> GHelper;
}

TPlugHelper::TPlugHelper() = default;
TPlugHelper::~TPlugHelper() { StopAnimationsOf(this); }

void TPlugHelper::AppIdle() const {
  if (Instances.Count() > 0) Instance(0)->HostRequest(hrAppIdle, 0, 0);
}

void TPlugHelper::ApplicationIdle(TObject*, bool&) { AppIdle(); }

void TPlugHelper::MainFormHandle(TObject*, void*& handle) { handle = reinterpret_cast<void*>(MainWindow); }

void TPlugHelper::TrackHint() {
  TApplication& app = Application();
  if (app.CaptureControl()) return;
  // Asking the system where the pointer is costs more than the rest of an idle editor's
  // frame: while it rests, it is asked only every few frames (a hint then follows the
  // first move within about a tenth of a second), every frame while it moves.
  if (FHintTracked && FHintRestFrames > 0) {
    FHintRestFrames -= std::max(1, AnimFramesElapsed());
    if (FHintRestFrames > 0) return;
  }
  const TPoint at = app.WindowSystem().CursorPos();
  const bool resting = FHintTracked && at.X == FHintPoint.X && at.Y == FHintPoint.Y;
  FHintRestFrames = resting ? kHintRestFrames : 0;
  if (resting) return;
  FHintTracked = true;
  FHintPoint = at;
  TControl* control = FindControlAt(at, true);
  if (!control) return;
  app.SetMouseControl(control);
  // The toolkit calls the hint handler only when the text changes.
  app.SetHint(control->Hint());
}

void TPlugHelper::ApplicationHint(TObject*) {
  if (Editors.Count() == 0) return;
  TApplication& app = Application();
  TControl* control = app.MouseControl();
  int32_t at = 0;
  if (control)
    for (int32_t i = Editors.Count() - 1; i >= 0; --i)
      if (Editor(i)->OwnsControl(control)) {
        at = i;
        break;
      }
  TNativeVelkanPlug* owner = Editor(at);
  // Over a parameter's control the instance reports the parameter's value.
  if (const auto* selector = dynamic_cast<const TCustomSelector*>(control);
      selector && !app.Hint().empty() && owner->OwnsControl(control)) {
    if (const int32_t index = owner->ControlParamIndex(control); index >= 0) {
      owner->ParamAccess(index, selector->Value(), paHint);
      return;
    }
  }
  owner->ShowParamHint(GetLongHint(app.Hint()), {});
}

TPlugHelper* PlugHelper() noexcept { return GHelper.get(); }
void CreatePlugHelper() {
  if (!GHelper) GHelper = std::make_unique<TPlugHelper>();
}
void FreePlugHelper() noexcept { GHelper.reset(); }

void InstallApplicationHooks() {
  TPlugHelper* helper = PlugHelper();
  if (!helper) return;
  TApplication& app = Application();
  app.OnIdle = TIdleEvent::Bind<TPlugHelper, &TPlugHelper::ApplicationIdle>(helper);
  app.OnGetMainFormHandle = TGetHandleEvent::Bind<TPlugHelper, &TPlugHelper::MainFormHandle>(helper);
  app.OnHint = TNotifyEvent::Bind<TPlugHelper, &TPlugHelper::ApplicationHint>(helper);
}

void RemoveApplicationHooks() noexcept {
  TApplication* app = TApplication::Current();
  if (!app) return;
  const void* helper = PlugHelper();
  if (app->OnIdle.Object() == helper) app->OnIdle = {};
  if (app->OnGetMainFormHandle.Object() == helper) app->OnGetMainFormHandle = {};
  if (app->OnHint.Object() == helper) app->OnHint = {};
  app->SetHandle(nullptr);
}

// --- TRegisteredSideIOList ---------------------------------------------------------------
TRegisteredSideIOList::TRegisteredSideIOList(TNativeVelkanPlug* owner, uint8_t kind) noexcept
    : FOwner(owner),
      FKind(kind),
      FAnnounceCode(kind == 0   ? hrSideInput
                    : kind == 1 ? hrSideOutput
                                : -1) {}

void TRegisteredSideIOList::Add(const TRegisteredSideIO& entry) {
  std::lock_guard guard(FLock);
  FEntries.push_back(entry);
}

int32_t TRegisteredSideIOList::Count() {
  std::lock_guard guard(FLock);
  return static_cast<int32_t>(FEntries.size());
}

void TRegisteredSideIOList::Announce() {
  std::vector<int32_t> ids;
  {
    std::lock_guard guard(FLock);
    ids.reserve(FEntries.size());
    for (const TRegisteredSideIO& e : FEntries) ids.push_back(e.Identifier);
  }
  if (FAnnounceCode < 0) return;
  for (int32_t id : ids) FOwner->HostRequest(static_cast<int32_t>(FAnnounceCode), id, 1);
}

// --- TNativeVelkanPlug -------------------------------------------------------------------
TNativeVelkanPlug::TNativeVelkanPlug(intptr_t tag, THostObjectView* host) : TVelkanPlug(tag), FHost(host) {
  TApplication& app = Application();
  // The newest instance reports what reaches the user-interface loop.
  app.OnException = TExceptionEvent::Bind<TNativeVelkanPlug, &TNativeVelkanPlug::ApplicationException>(this);
  CreatePlugHelper();
  TPlugHelper& helper = *PlugHelper();
  try {
    HostRequest(hrConstructStart, 0, 0);
    helper.Instances.Add(this);
    app.SetMainFormOnTaskBar(true);
    helper.MainWindow = HostRequest(hrMainWindow, 0, 0);
    app.OnHint = TNotifyEvent::Bind<TPlugHelper, &TPlugHelper::ApplicationHint>(&helper);
    helper.AppWindow = host->AppWindow;
    app.SetHandle(reinterpret_cast<void*>(host->AppWindow));
    // Hints follow the pointer on the animation clock, not on idle.
    app.SetUpdateHintOnIdle(false);
    FRenderer = std::make_unique<TAudioRenderer>();
    FRenderer->SetSampleRate(44100);
    FPathManager = std::make_unique<TPathManagerWrapper>(
        reinterpret_cast<TPathManagerView*>(HostRequest(hrPathManager, 0, 0)));
    HostRequest(hrTextQuery, 0, 0);
    FSideInputs = std::make_unique<TRegisteredSideIOList>(this, 0);
    FSideOutputs = std::make_unique<TRegisteredSideIOList>(this, 1);
  } catch (...) {
    helper.Instances.Remove(this);
    RebindExceptions();
    throw;
  }
}

void TNativeVelkanPlug::TFreeComponent::operator()(TComponent* c) const noexcept {
  try {
    Free(c);
  } catch (...) {
    // A form whose destruction throws is gone all the same; the host hears of it.
    Application().HandleException(nullptr);
  }
}

TNativeVelkanPlug::~TNativeVelkanPlug() {
  // Normally done already (DestroyInstance); also covers a failing effect constructor.
  StopAnimationsOf(this);
  if (TPlugHelper* helper = PlugHelper()) {
    helper->Instances.Remove(this);
    if (helper->Editors.Remove(this) >= 0 && helper->Editors.Count() == 0)
      StopAnimation(TPlugHelper::HintTracking(helper));
  }
  RebindExceptions();
  FEditorForm.reset();
}

void TNativeVelkanPlug::RebindExceptions() noexcept {
  TApplication* app = TApplication::Current();
  if (!app || app->OnException.Object() != this) return;
  TPlugHelper* helper = PlugHelper();
  if (helper && helper->Instances.Count() > 0)
    app->OnException = TExceptionEvent::Bind<TNativeVelkanPlug, &TNativeVelkanPlug::ApplicationException>(
        helper->Instance(0));
  else
    app->OnException = {};
}

void TNativeVelkanPlug::DestroyInstance() {
  Guard("DestroyInstance", [&] {
    VB_THREAD_CONTRACT(OnUiThread(), "DestroyInstance off the user-interface thread");
    StopAnimationsOf(this);
    if (TPlugHelper* helper = PlugHelper()) {
      // Hint tracking has nothing to follow once the last open editor is gone.
      if (helper->Editors.Remove(this) >= 0 && helper->Editors.Count() == 0)
        StopAnimation(TPlugHelper::HintTracking(helper));
      helper->Instances.Remove(this);
      RebindExceptions();
      for (int32_t i = 0; i < helper->Instances.Count(); ++i)
        helper->Instance(i)->InstanceClosing(this, i == 0);
    }
  });
  // Whatever the others did with the news, this object goes: the host's pointer is
  // invalid after this call.
  FRenderer.reset();
  FEditorForm.reset();
  FPathManager.reset();
  FSideInputs.reset();
  FSideOutputs.reset();
  delete this;
}

intptr_t TNativeVelkanPlug::HostRequest(int32_t code, intptr_t index, intptr_t value) const {
  return FHost->Operations->HostRequest(FHost, InstanceTag, code, index, value);
}

intptr_t TNativeVelkanPlug::HostCommand(int32_t command, intptr_t index, intptr_t value) {
  return Guard("HostCommand", intptr_t{0}, [&] { return FrameworkCommand(command, index, value); });
}

namespace {
// The commands that act on the editor, which lives on the user-interface thread.
[[maybe_unused]] bool IsEditorCommand(int32_t command) noexcept {
  return command == hcEditor || command == hcEditorSize || command == hcSnapshot || command == hcNavigate;
}
}  // namespace

intptr_t TNativeVelkanPlug::FrameworkCommand(int32_t command, intptr_t index, intptr_t value) {
  VB_THREAD_CONTRACT(!IsEditorCommand(command) || OnUiThread(),
                     "editor command off the user-interface thread");
  switch (command) {
    case hcEditorSize: {
      int32_t w = 0, h = 0;
      if (EditorWindow && index && value && EditorClientSize(w, h)) {
        auto* four = reinterpret_cast<int32_t*>(index);
        auto* two = reinterpret_cast<int32_t*>(value);
        four[0] = w, four[1] = h, four[2] = w, four[3] = h;
        two[0] = 1, two[1] = 1;
      }
      return 0;
    }
    case hcSideIO:
      if (value & 2) {
        AnnounceSideIO(*FSideInputs);
        AnnounceSideIO(*FSideOutputs);
      }
      return 0;
    case hcProbe:
      return 1;
    case hcEditor:
      if (value)
        EditorShown();
      else
        EditorHidden();
      return 0;
    case hcSnapshot:
      if (auto* record = reinterpret_cast<TEditorSnapshot*>(value);
          record && EditorWindow && record->WidthWritten == 0)
        DrawSnapshot(*record);
      return 0;
    case hcNavigate:
      // The key goes to whichever popup menu is open, the knob menu of any editor. An
      // action beyond 32 bits is no known one (cut down, it could pass for one).
      if (index < INT32_MIN || index > INT32_MAX) return 0;
      return NavigateOpenPopupMenu(static_cast<int32_t>(index), value);
    default:
      return 0;
  }
}

bool TNativeVelkanPlug::EditorClientSize(int32_t& w, int32_t& h) const {
  // The toolkit's own window (on every window side); a foreign one through the system.
  if (TWinControl* panel = WindowSystem().FindControl(reinterpret_cast<void*>(EditorWindow))) {
    w = panel->ClientWidth();
    h = panel->ClientHeight();
    return true;
  }
  return os::WindowClientSize(EditorWindow, w, h);
}

void TNativeVelkanPlug::EditorShown() {
  TPlugHelper& helper = *PlugHelper();
  if (helper.Editors.Count() == 0) {
    helper.ForgetHintPoint();
    StartAnimation(TPlugHelper::HintTracking(&helper), false);
  }
  bool listed = false;
  for (int32_t i = 0; i < helper.Editors.Count() && !listed; ++i) listed = helper.Editor(i) == this;
  if (!listed) helper.Editors.Add(this);
  StartAnimation(EditorTicking(), false);
}

void TNativeVelkanPlug::EditorHidden() {
  TPlugHelper& helper = *PlugHelper();
  StopAnimation(EditorTicking());
  helper.Editors.Remove(this);
  if (helper.Editors.Count() == 0) StopAnimation(TPlugHelper::HintTracking(&helper));
}

void TNativeVelkanPlug::TickEditor() {
  // The test builds can make it fail here, to show that the report reaches the host.
  struct TEnd {
    ~TEnd() { FaultPointEnd(); }
  } end;
  FaultPoint("EditorTick");
  EditorTick();
}

bool TNativeVelkanPlug::OwnsControl(const TControl* control) const {
  if (!FEditorForm || !control) return false;
  if (control->Owner() == FEditorForm.get()) return true;
  if (!EditorWindow) return false;
  const TControl* windowed = control->IsWindowed() ? control : control->Parent();
  // EditorWindow is the panel's window, a toolkit control: its descendant windows are
  // the toolkit windows below it.
  for (const TControl* c = windowed; c; c = c->Parent()) {
    auto* w = static_cast<TWinControl*>(const_cast<TControl*>(c));
    if (w->HandleAllocated() && reinterpret_cast<intptr_t>(w->Handle()) == EditorWindow) return true;
  }
  return false;
}

namespace {
// The control a snapshot shows: the windowed quick control behind the window, or its
// first child that is one, or else the control itself.
TControl* SnapshotControl(TWinControl& panel) {
  if (dynamic_cast<TQuickWinControl*>(&panel)) return &panel;
  for (int32_t i = 0; i < panel.ControlCount(); ++i)
    if (auto* quick = dynamic_cast<TQuickWinControl*>(panel.Controls(i))) return quick;
  return &panel;
}

class TBorrowedSurface {
 public:
  TBorrowedSurface(int32_t w, int32_t h) : FSurface(AcquireScratchSurface(w, h, false)) {}
  ~TBorrowedSurface() { ReleaseScratchSurface(FSurface); }
  TBorrowedSurface(const TBorrowedSurface&) = delete;
  TBorrowedSurface& operator=(const TBorrowedSurface&) = delete;
  [[nodiscard]] TDIB& operator*() const noexcept { return *FSurface; }

 private:
  TDIB* FSurface;
};
}  // namespace

void TNativeVelkanPlug::DrawSnapshot(TEditorSnapshot& record) {
  TWinControl* panel = WindowSystem().FindControl(reinterpret_cast<void*>(EditorWindow));
  if (!panel || !record.Pixels) return;
  TControl& control = *SnapshotControl(*panel);
  const int32_t w = std::min(control.Width(), record.MaxWidth);
  const int32_t h = std::min(control.Height(), record.MaxHeight);
  if (w <= 0 || h <= 0) return;
  record.WidthWritten = w;
  record.HeightWritten = h;
  const TBorrowedSurface surface(w, h);
  TDIB& s = *surface;
  s.FillRect({0, 0, w, h}, 0);
  PaintControlTo(control, s, 0, 0);
  // The host's rows: bottom row first, exactly w * 3 bytes each; alpha is dropped.
  const size_t row = static_cast<size_t>(w) * 3;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* from = s.ScanLineFlushed(y);
    uint8_t* to = record.Pixels + static_cast<size_t>(h - 1 - y) * row;
    for (int32_t x = 0; x < w; ++x, from += 4, to += 3) to[0] = from[0], to[1] = from[1], to[2] = from[2];
  }
}

void TNativeVelkanPlug::ApplicationException(TObject*, const std::exception& e) { ReportException(e.what()); }

void TNativeVelkanPlug::InstanceClosing(TNativeVelkanPlug*, bool) {}

void TNativeVelkanPlug::ShowParamHint(const std::string& text, const std::string& prefix) {
  if (FHost->Operations->ShowHintText) {
    const std::string all = SanitizeUtf8(prefix + text);
    FHost->Operations->ShowHintText(FHost, InstanceTag, all.c_str());
  }
}

std::string TNativeVelkanPlug::PluginSubfolder() {
  return (PlugInfo && PlugInfo->LongName ? SanitizeUtf8(PlugInfo->LongName) : std::string()) + "\\";
}

int32_t TNativeVelkanPlug::ControlParamIndex(TControl* control) {
  if (!control || !FEditorForm || control->Owner() != FEditorForm.get()) return -1;
  return static_cast<int32_t>(control->Tag());
}

namespace {
// The message is cut off after this many UTF-16 units; the trace holds every line that
// fits a buffer made for 128 frames with module names of up to 255 bytes.
constexpr size_t kReportMessageUnits = 1024;
char GTraceText[kStackTextBytes];
char16_t GTraceUnits[kStackTextBytes];
// One report at a time uses the trace buffers; a report that finds them busy (another
// thread, or the host reporting back into us) goes without its trace.
std::atomic_flag GTraceBusy = ATOMIC_FLAG_INIT;
}  // namespace

void ReportExceptionToHost(THostObjectView* host, intptr_t tag, const char* message) noexcept {
  if (!host || !host->Operations || !host->Operations->HostRequest) return;
  char16_t text[kReportMessageUnits];
  Utf8ToUtf16Into(message ? message : kUnknownExceptionText, text, kReportMessageUnits);
  // A host written in C++ might throw back at us; the report has no one to pass that on to.
  const auto send = [&](const char16_t* trace) noexcept {
    try {
      host->Operations->HostRequest(host, tag, hrException, reinterpret_cast<intptr_t>(text),
                                    reinterpret_cast<intptr_t>(trace));
    } catch (...) {
    }
  };
  if (GTraceBusy.test_and_set(std::memory_order_acquire)) {
    send(u"");
    return;
  }
  const size_t length = FormatStackInto(LastCapture(), GTraceText, sizeof GTraceText);
  Utf8ToUtf16Into(std::string_view(GTraceText, length), GTraceUnits, kStackTextBytes);
  send(GTraceUnits);
  GTraceBusy.clear(std::memory_order_release);
}

void TNativeVelkanPlug::ReportException(const char* message) noexcept {
  ReportExceptionToHost(FHost, InstanceTag, message);
}

intptr_t TVelkanPlug::ReportProgrammingError(int32_t slot) noexcept {
  // Thrown so that the report carries the trace of a real raise.
  return static_cast<TNativeVelkanPlug*>(this)->Guard("Unimplemented", intptr_t{0}, [&]() -> intptr_t {
    throw std::logic_error("Programming error: operation " + std::to_string(slot) +
                           " of the plug-in object is not implemented");
  });
}

std::string StripHintCodes(std::string s) {
  while (s.size() >= 2 && s[0] == '^') {
    const char c = s[1];
    s.erase(0, 2);
    if (c == '^' || c == '_' || c == '`') {
      const size_t caret = s.find('^');
      if (caret != std::string::npos) s.erase(0, caret + 1);
    }
  }
  return s;
}

}  // namespace vb
