#pragma once
// TNativeVelkanPlug: the framework's implementation of the host contract. It
// keeps one instance's connection to the host, owns the audio renderer, the
// path-manager wrapper, the side-IO lists and the effect's editor form, answers the
// host commands that do not depend on the effect, and keeps the process-wide list of
// live instances.
//
// Editor services: the process-wide list of open editors, each shown editor's
// EditorTick and one hint-tracking routine on the animation clock, the application's
// hint handler (bound to the plug-in helper) that routes the hint under the pointer to
// the instance whose editor holds the control, the application's exception handler
// (bound to one live instance) that reports to the host, and snapshots of the editor
// into the host's pixel buffer.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "forms/AnimationClock.h"
#include "plugin/FaultPoint.h"
#include "plugin/PlugEntry.h"
#include "plugin/VP_PlugClass.h"
#include "toolkit/Forms.h"
#include "util/HostBarrier.h"
#include "util/QuickLists.h"

namespace vb {

// Sample-rate-dependent constants. Changed only through SetSampleRate [ui-thread];
// the audio thread reads LargestStep (an atomic 32-bit value) while a block renders.
class TAudioRenderer {
 public:
  explicit TAudioRenderer(const TAudioRenderer* source = nullptr);
  virtual ~TAudioRenderer();
  TAudioRenderer(const TAudioRenderer&) = delete;
  TAudioRenderer& operator=(const TAudioRenderer&) = delete;

  // Rates of 0 or less are ignored (they would give infinite constants).
  virtual void SetSampleRate(int32_t rate);
  // A sample count: ms * 0.001 * rate.
  [[nodiscard]] double Milliseconds(double ms) const noexcept { return ms * 0.001 * FSampleRate; }

  [[nodiscard]] int32_t SampleRate() const noexcept { return FSampleRate; }
  [[nodiscard]] double InverseRate() const noexcept { return FInverseRate; }
  [[nodiscard]] double RateRatio() const noexcept { return FRateRatio; }
  [[nodiscard]] double AngularStep() const noexcept { return FAngularStep; }
  [[nodiscard]] float BandLimit() const noexcept { return FBandLimit; }
  [[nodiscard]] float MillisecondRatio() const noexcept { return FMillisecondRatio; }
  // [any thread] The largest change of a gain per frame: 441 / rate.
  [[nodiscard]] float LargestStep() const noexcept { return FLargestStep.load(std::memory_order_relaxed); }
  [[nodiscard]] float SampleRatio() const noexcept { return FSampleRatio; }
  [[nodiscard]] float Decay15ms() const noexcept { return FDecay15ms; }
  [[nodiscard]] const TBufList& Entries() const noexcept { return FEntries; }

 private:
  int32_t FSampleRate = 0;
  TBufList FEntries{12, true};
  double FInverseRate = 0, FRateRatio = 0, FAngularStep = 0;
  float FBandLimit = 0, FMillisecondRatio = 0;
  std::atomic<float> FLargestStep{0.0f};
  float FSampleRatio = 0, FDecay15ms = 0;
};

// The host's path manager (not owned). A null manager answers every lookup with
// an empty text.
class TPathManagerWrapper {
 public:
  explicit TPathManagerWrapper(TPathManagerView* manager) noexcept : FManager(manager) {}
  [[nodiscard]] std::string GetPath(int32_t kind, const std::string& subPath, int32_t a, int32_t b) const;
  [[nodiscard]] std::string GetPath(int32_t kind) const { return GetPath(kind, {}, 0, 4); }
  [[nodiscard]] TPathManagerView* Manager() const noexcept { return FManager; }

 private:
  TPathManagerView* FManager;
};

class TNativeVelkanPlug;

// Exactly one per process, from the library's start-up to its shut-down [ui-thread, no lock].
class TPlugHelper {
 public:
  TPlugHelper();
  ~TPlugHelper();
  intptr_t MainWindow = 0;      // answer to hrMainWindow of the newest instance
  intptr_t AppWindow = 0;       // the toolkit's application window (host object, offset 16)
  TQuickList Instances{false};  // live instances, unordered
  TQuickList Editors{false};    // instances whose editor is open
  [[nodiscard]] TNativeVelkanPlug* Instance(int32_t i) const {
    return static_cast<TNativeVelkanPlug*>(Instances.Item(i));
  }
  [[nodiscard]] TNativeVelkanPlug* Editor(int32_t i) const {
    return static_cast<TNativeVelkanPlug*>(Editors.Item(i));
  }
  // The toolkit's idle step: hrAppIdle with the tag of the head instance.
  void AppIdle() const;
  // The application's handlers bound to the helper: idle, the main form's handle (the
  // host's main window) and the hint.
  void ApplicationIdle(TObject* sender, bool& done);
  void MainFormHandle(TObject* sender, void*& handle);
  void ApplicationHint(TObject* sender);
  // The hint-tracking step routine: the control under the pointer (disabled ones
  // included) becomes the application's mouse control and gives it its hint, while no
  // control holds the mouse capture.
  void TrackHint();
  [[nodiscard]] static TAnimCallback HintTracking(TPlugHelper* helper) noexcept {
    return TAnimCallback::Bind<TPlugHelper, &TPlugHelper::TrackHint>(helper);
  }
  // The next tracking step looks under the pointer whether it moved or not.
  void ForgetHintPoint() noexcept {
    FHintTracked = false;
    FHintRestFrames = 0;
  }

 private:
  static constexpr int32_t kHintRestFrames = 6;
  TPoint FHintPoint;  // where the pointer was at the last tracking step
  bool FHintTracked = false;
  int32_t FHintRestFrames = 0;  // frames until a resting pointer is asked for again
};
[[nodiscard]] TPlugHelper* PlugHelper() noexcept;
void CreatePlugHelper();
void FreePlugHelper() noexcept;
// The application's idle, main-window and hint handlers, bound to the helper (after
// CreatePlugHelper); removed again, with the application window handle, before
// FreePlugHelper.
void InstallApplicationHooks();
void RemoveApplicationHooks() noexcept;

struct TRegisteredSideIO {
  int32_t Identifier;
  uint8_t Carried[8];
};
static_assert(sizeof(TRegisteredSideIO) == 12);

class TRegisteredSideIOList {
 public:
  TRegisteredSideIOList(TNativeVelkanPlug* owner, uint8_t kind) noexcept;
  // [any thread]
  void Add(const TRegisteredSideIO& entry);
  [[nodiscard]] int32_t Count();
  // [ui-thread] Copies the identifiers under the lock, then tells the host
  // outside it, so that a host calling back cannot deadlock on the list.
  void Announce();
  [[nodiscard]] uint8_t Kind() const noexcept { return FKind; }
  [[nodiscard]] int64_t AnnounceCode() const noexcept { return FAnnounceCode; }

 private:
  TNativeVelkanPlug* FOwner;
  uint8_t FKind;
  std::vector<TRegisteredSideIO> FEntries;
  int64_t FAnnounceCode;
  std::mutex FLock;  // the list's critical section
};

// Sends hrException to the host with the message and the trace of the last throw, both as
// UTF-16. Allocates nothing and throws nothing (it runs when memory has run out too): the
// texts go through bounded buffers and are cut off when too long.
void ReportExceptionToHost(THostObjectView* host, intptr_t tag, const char* message) noexcept;

// Every host operation on a plug-in object runs its body through Guard: whatever the body
// throws is reported to the host (hrException) and the operation gives its neutral answer.
class TNativeVelkanPlug : public TVelkanPlug {
 public:
  // Slots 0, 1, 2, 5: the framework's share.
  void DestroyInstance() override;
  intptr_t HostCommand(int32_t command, intptr_t index, intptr_t value) override;
  void HostPoll() override {}
  intptr_t HostEvent(int32_t, int32_t) override { return 0; }

  // Slots 20 to 24.
  virtual void InstanceClosing(TNativeVelkanPlug* closing, bool first);
  virtual void ShowParamHint(const std::string& text, const std::string& prefix);
  virtual std::string PluginSubfolder();
  virtual int32_t ControlParamIndex(TControl* control);
  virtual void EditorTick() {}
  // Slots 25 and 26 (the two destructor entries): after the contract's slots.
  virtual ~TNativeVelkanPlug();

  intptr_t HostRequest(int32_t code, intptr_t index, intptr_t value) const;
  // Sends hrException with message and the last captured stack trace as UTF-16; never throws.
  void ReportException(const char* message) noexcept;

  // The barrier of one host operation (named for the test builds' fault points).
  template <class R, class Body>
  R Guard(const char* operation, R neutral, Body&& body) noexcept {
    const R answer = HostBarrier(
        neutral,
        [&]() -> R {
          FaultPoint(operation);
          return body();
        },
        [this](const char* message) noexcept { ReportException(message); });
    FaultPointEnd();
    return answer;
  }
  template <class Body>
  void Guard(const char* operation, Body&& body) noexcept {
    HostBarrier(
        [&] {
          FaultPoint(operation);
          body();
        },
        [this](const char* message) noexcept { ReportException(message); });
    FaultPointEnd();
  }
  void AnnounceSideIO(TRegisteredSideIOList& list) { list.Announce(); }

  // Whether the control belongs to this instance's editor: owned by the editor form,
  // or (itself or its window's parent) inside EditorWindow.
  [[nodiscard]] bool OwnsControl(const TControl* control) const;
  // [ui-thread] Draws the editor panel into the host's buffer (hcSnapshot): at most the
  // record's largest size, 24-bit rows bottom row first without padding, composed as
  // on the screen. Nothing without an editor window or a toolkit control behind it.
  void DrawSnapshot(TEditorSnapshot& record);
  [[nodiscard]] TCustomForm* EditorForm() const noexcept { return FEditorForm.get(); }
  // The application's exception handler of the bound instance: hrException with the
  // message and the trace of the last throw.
  void ApplicationException(TObject* sender, const std::exception& e);
  // The step routine that runs EditorTick once per frame while the editor is shown.
  [[nodiscard]] TAnimCallback EditorTicking() noexcept {
    return TAnimCallback::Bind<TNativeVelkanPlug, &TNativeVelkanPlug::TickEditor>(this);
  }

  [[nodiscard]] THostObjectView* Host() const noexcept { return FHost; }
  [[nodiscard]] TAudioRenderer& Renderer() const noexcept { return *FRenderer; }
  [[nodiscard]] TPathManagerWrapper& PathManager() const noexcept { return *FPathManager; }
  [[nodiscard]] TRegisteredSideIOList& SideInputs() const noexcept { return *FSideInputs; }
  [[nodiscard]] TRegisteredSideIOList& SideOutputs() const noexcept { return *FSideOutputs; }

 protected:
  // The host must be valid (CreatePlugInstance checks it).
  TNativeVelkanPlug(intptr_t tag, THostObjectView* host);
  // The framework's share of HostCommand, for the effect's HostCommand to answer first.
  // Throws on failure; only the slot's barrier catches.
  intptr_t FrameworkCommand(int32_t command, intptr_t index, intptr_t value);
  // The effect's editor form, owned from here on (freed with the instance).
  void SetEditorForm(TCustomForm* form) noexcept { FEditorForm.reset(form); }

 private:
  struct TFreeComponent {
    void operator()(TComponent* c) const noexcept;
  };
  void EditorShown();
  void EditorHidden();
  [[nodiscard]] bool EditorClientSize(int32_t& w, int32_t& h) const;
  // EditorTick as the clock runs it; what it throws goes to the application's handler.
  void TickEditor();
  // Binds the application's exception handler to the head of the live-instance list
  // (or removes it when the list is empty) when it is bound to this instance.
  void RebindExceptions() noexcept;

  // First, so that it goes last: the last object's end shuts the library down.
  [[no_unique_address]] TLibraryReference FLibrary;
  THostObjectView* FHost;
  std::unique_ptr<TAudioRenderer> FRenderer;
  std::unique_ptr<TPathManagerWrapper> FPathManager;
  std::unique_ptr<TRegisteredSideIOList> FSideInputs;
  std::unique_ptr<TRegisteredSideIOList> FSideOutputs;
  std::unique_ptr<TCustomForm, TFreeComponent> FEditorForm;
};

// Removes leading formatting codes: "^b^aBalance" gives "Balance".
[[nodiscard]] std::string StripHintCodes(std::string s);

}  // namespace vb
