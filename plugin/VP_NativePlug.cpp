#include "plugin/VP_NativePlug.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <stdexcept>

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
TPlugHelper::~TPlugHelper() = default;

void TPlugHelper::AppIdle() const {
  if (Instances.Count() > 0) Instance(0)->HostRequest(hrAppIdle, 0, 0);
}

TPlugHelper* PlugHelper() noexcept { return GHelper.get(); }
void CreatePlugHelper() {
  if (!GHelper) GHelper = std::make_unique<TPlugHelper>();
}
void FreePlugHelper() noexcept { GHelper.reset(); }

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
  HostRequest(hrConstructStart, 0, 0);
  CreatePlugHelper();
  TPlugHelper& helper = *PlugHelper();
  helper.Instances.Add(this);
  try {
    helper.MainWindow = HostRequest(hrMainWindow, 0, 0);
    helper.AppWindow = host->AppWindow;
    FRenderer = std::make_unique<TAudioRenderer>();
    FRenderer->SetSampleRate(44100);
    FPathManager = std::make_unique<TPathManagerWrapper>(
        reinterpret_cast<TPathManagerView*>(HostRequest(hrPathManager, 0, 0)));
    HostRequest(hrTextQuery, 0, 0);
    FSideInputs = std::make_unique<TRegisteredSideIOList>(this, 0);
    FSideOutputs = std::make_unique<TRegisteredSideIOList>(this, 1);
  } catch (...) {
    helper.Instances.Remove(this);
    throw;
  }
}

TNativeVelkanPlug::~TNativeVelkanPlug() {
  // Normally empty already (DestroyInstance); also covers a failing effect constructor.
  if (TPlugHelper* helper = PlugHelper()) {
    helper->Instances.Remove(this);
    helper->Editors.Remove(this);
  }
}

void TNativeVelkanPlug::DestroyInstance() {
  Guard("DestroyInstance", [&] {
    VB_THREAD_CONTRACT(OnUiThread(), "DestroyInstance off the user-interface thread");
    if (TPlugHelper* helper = PlugHelper()) {
      helper->Editors.Remove(this);
      helper->Instances.Remove(this);
      for (int32_t i = 0; i < helper->Instances.Count(); ++i)
        helper->Instance(i)->InstanceClosing(this, i == 0);
    }
  });
  // Whatever the others did with the news, this object goes: the host's pointer is
  // invalid after this call.
  FRenderer.reset();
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
      if (EditorWindow && index && value && os::WindowClientSize(EditorWindow, w, h)) {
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
    default:
      return 0;
  }
}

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

int32_t TNativeVelkanPlug::ControlParamIndex(void*) { return -1; }  // no editor form yet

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
