/*
 * Runs a table of checks against a loaded plug-in and gathers the outcomes in a report. Run walks
 * the table in order; a check makes its own instances, drives them, and throws through Require or
 * Fail at the first broken rule, which Run turns into a failed entry. The descriptor check has to
 * run first, because it fills the parameter list that the others index. What the plug-in tells the
 * host is read from the host's record log, from a mark taken beforehand. A watchdog ends the
 * process when a check hangs, and two atomics let other code see the check and report in progress.
 */
#include "host/Validator.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "host/EditorDesk.h"
#include "host/ImportWatch.h"
#include "host/JsonWriter.h"
#include "host/ParamNames.h"
#include "host/PlugLibrary.h"
#include "host/StateStream.h"
#include "host/Watchdog.h"

namespace vb {
namespace {

using Clock = std::chrono::steady_clock;
using TBuffer = std::vector<TStereoFrame>;

// The name of the running check, or an empty string between checks. It points at string literals
// of the check table, so a reader may keep the pointer after the check has ended.
std::atomic<const char*> gCurrent{""};
// Points at the report inside the TValidator that is running. Run sets it back to null before it
// returns, because that object lives on the stack of Validate.
std::atomic<const TValidateReport*> gReport{nullptr};

// Not derived from std::exception, so Run needs a handler of its own for it. It marks a rule that
// a check found broken, as opposed to an error thrown by the host's code.
struct TCheckFailure {
  std::string Message;
};

[[noreturn]] void Fail(const std::string& message) { throw TCheckFailure{message}; }
// The message is an ordinary argument and is built even when ok is true. Expressions in it must
// therefore be valid on success as well, which is why some callers guard an element access with
// empty().
void Require(bool ok, const std::string& message) {
  if (!ok) Fail(message);
}

// Nine significant digits are enough to tell any two float values apart, so a sample printed in a
// message identifies the exact value.
std::string Num(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// One parameter as the descriptor check found it. Default is not declared by the plug-in: it is
// the value a new instance holds before anything is set.
struct TParamInfo {
  std::string Name;
  int32_t Min = 0, Max = 0, Default = 0;
};

// The largest frame-to-frame step a smoothed parameter change may cause at
// sample rate r with a constant input of amplitude a: each output channel
// mixes at most two gains, each moving by at most 441 / r per frame.
double ClickLimit(double rate, double amplitude) {
  // At 44100 Hz with amplitude 0.5 this is 2 * 441 / 44100 * 0.5 = 0.01, which the tolerances
  // raise to 0.010002. The relative part covers rounding in the gains, the absolute part keeps a
  // little room when the amplitude is small.
  return 2.0 * 441.0 / rate * amplitude * (1 + 1e-4) + 1e-6;
}

// Holds the state shared by the checks of one run. The library and the options are kept by
// reference, so both must outlive it. Instances are created inside the checks and are gone when a
// check ends, also when it ends by a throw.
class TValidator {
 public:
  TValidator(TPlugLibrary& lib, const TValidateOptions& o) : FLib(lib), FOptions(o), FHost(o.Host) {}

  TValidateReport Run();

  using TCheckFn = void (TValidator::*)();
  // One row of the check table. Name is what the Only option selects, and it also goes into the
  // seed of the check's random numbers, so renaming a check changes the data it runs with.
  struct TCheckDef {
    const char* Name;
    const char* Title;
    TCheckFn Fn;
  };
  static const TCheckDef kChecks[];

 private:
  // Helpers
  std::unique_ptr<TPlugInstance> New() { return FLib.Create(FHost); }
  // Needs FCurrent, so it may be called only from inside a running check. Measurements taken
  // before a failure stay in the report.
  void Measure(const std::string& name, double value, const std::string& unit) {
    FCurrent->Measurements.push_back({name, value, unit});
  }
  // Sets the detail of a passing check. If the check fails later, Run replaces this text with the
  // failure message.
  void Note(const std::string& text) { FCurrent->Detail = text; }
  // Draws from FRng, so the samples depend on how many draws the check made before. The braces fix
  // the order of evaluation, left before right, which keeps the data the same from one compiler to
  // another. An additional draw early in a check shifts the numbers that follow it.
  TBuffer Noise(size_t frames, float amplitude = 0.5f) {
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    TBuffer b(frames);
    for (auto& f : b) f = {d(FRng), d(FRng)};
    return b;
  }
  static TBuffer Constant(size_t frames, float l, float r) { return TBuffer(frames, TStereoFrame{l, r}); }
  // The last block is cut to what is left: 4096 frames in blocks of 1000 become four blocks of
  // 1000 and one of 96. block must not be 0, since the position would then stand still and the
  // loop would not end. out takes the length of in.
  static void RenderBlocks(TPlugInstance& p, const TBuffer& in, TBuffer& out, size_t block) {
    out.resize(in.size());
    for (size_t pos = 0; pos < in.size(); pos += block) {
      const size_t n = std::min(block, in.size() - pos);
      p.Render(in.data() + pos, out.data() + pos, static_cast<int32_t>(n));
    }
  }
  // where is written only when a bad frame is found; it then holds the first such frame. Callers
  // set it to 0 beforehand so that the message they build is defined on success too.
  static bool Finite(const TBuffer& b, size_t* where = nullptr) {
    for (size_t i = 0; i < b.size(); ++i)
      if (!std::isfinite(b[i].L) || !std::isfinite(b[i].R)) {
        if (where) *where = i;
        return false;
      }
    return true;
  }
  // Compares bytes and not values: 0.0 and -0.0 count as different, and two NaNs with the same
  // bits count as equal. When the lengths differ it answers false without setting where.
  static bool SameBits(const TBuffer& a, const TBuffer& b, size_t* where = nullptr) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::memcmp(&a[i], &b[i], sizeof(TStereoFrame)) != 0) {
        if (where) *where = i;
        return false;
      }
    return true;
  }
  // A snapshot of the parameters as the plug-in itself reports them. Checks take one before and
  // one after an action and compare them to see whether anything moved.
  std::vector<int32_t> Values(TPlugInstance& p) {
    std::vector<int32_t> v;
    for (int i = 0; i < p.ParamCount(); ++i) v.push_back(p.Get(i));
    return v;
  }
  void SetRandom(TPlugInstance& p, bool differFromDefaults) {
    for (int i = 0; i < static_cast<int>(FParams.size()); ++i) {
      const auto& d = FParams[i];
      std::uniform_int_distribution<int32_t> u(d.Min, d.Max);
      int32_t v = u(FRng);
      // A draw that hits the default is moved to the maximum, or to the minimum when the default
      // is the maximum. With range 0 to 10 and default 5, a drawn 5 becomes 10. A parameter with a
      // single possible value cannot be moved.
      if (differFromDefaults && d.Max > d.Min && v == d.Default) v = v == d.Max ? d.Min : d.Max;
      p.Param(i, v, paApplyState);
    }
  }
  // The same values for every instance given the same seed.
  void SetRandomSeeded(TPlugInstance& p, uint64_t seed) {
    // A local generator, so FRng is not advanced and two instances set up one after the other get
    // equal values. The run's seed is mixed in, so a different run still tries different values.
    std::mt19937_64 rng(seed ^ FOptions.Seed);
    for (int i = 0; i < static_cast<int>(FParams.size()); ++i)
      p.Param(i, std::uniform_int_distribution<int32_t>(FParams[i].Min, FParams[i].Max)(rng), paApplyState);
  }
  static std::string Lower(std::string s) {
    // The cast is needed because tolower is undefined for negative values, which a plain char
    // above 127 can be. Bytes go one at a time.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  // Saves into a fresh stream and answers its whole content. The reference count is tested while
  // the stream still exists, because a plug-in that kept a pointer would be left with a dead one
  // after this method returns.
  std::vector<uint8_t> SaveState(TPlugInstance& p) {
    auto s = TStateStream::Create();
    p.TransferState(s->Stream(), true);
    Require(s->ExtraReferences() == 0,
            "saving kept " + std::to_string(s->ExtraReferences()) + " reference(s) to the host's stream");
    return s->Bytes();
  }
  // The counterpart of SaveState, with false as the direction. The stream gets its own copy of the
  // bytes, so the caller's vector can be used again for a later comparison.
  void LoadState(TPlugInstance& p, const std::vector<uint8_t>& bytes) {
    auto s = TStateStream::Create(bytes);
    p.TransferState(s->Stream(), false);
    Require(s->ExtraReferences() == 0,
            "loading kept " + std::to_string(s->ExtraReferences()) + " reference(s) to the host's stream");
  }
  // Gives text such as "Gain 5, Mix 10". A value beyond the known parameters is shown under its
  // index, so the method also works on a list that is longer than FParams.
  std::string Show(const std::vector<int32_t>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i)
      s += (i ? ", " : "") + (i < FParams.size() ? FParams[i].Name : std::to_string(i)) + " " +
           std::to_string(v[i]);
    return s;
  }
  void CheckReservedBytes(TPlugInstance& p, const std::string& when) {
    const uint8_t* r = p.Object()->Reserved;
    // The offset in the message counts from the start of the object: the reserved bytes are taken
    // to begin at 32, so the fourth of them is reported as offset 35.
    for (size_t i = 0; i < kPlugReservedBytes; ++i)
      Require(r[i] == 0, "the reserved bytes of the plug-in object are not zero " + when + " (offset " +
                             std::to_string(32 + i) + ")");
  }
  // Looks at the records from index from onwards, so the caller takes the record count before the
  // action it wants judged. Three things fail: a call the host marked as unexpected, a request
  // whose code RequestName does not know, and an exception the plug-in reported.
  void CheckRequests(size_t from, const std::string& what) {
    const auto records = FHost.Records();
    for (size_t i = from; i < records.size(); ++i) {
      const auto& r = records[i];
      if (r.Kind == TRecordKind::Unexpected)
        Fail(what + ": the plug-in called " + r.Text + ", which it may not call");
      if (r.Kind == TRecordKind::Request && std::string(RequestName(r.Code)) == "unknown")
        Fail(what + ": unknown host request code " + std::to_string(r.Code));
      if (r.Kind == TRecordKind::Request && r.Code == hrException)
        Fail(what + ": the plug-in reported an exception: " + r.Text);
    }
  }
  // Renders a jump of one parameter with a constant input and answers the
  // largest frame-to-frame step of the output (across block boundaries).
  double JumpStep(int param, int32_t from, int32_t to, double rate, size_t block, uint32_t flags, size_t* at);

  // Checks, in running order.
  void Descriptor();
  void CreateDestroy();
  void CreateInterleaved();
  void HostCommands();
  void ParamAccessFlags();
  void ParamNames();
  void HostEvents();
  void StateRoundTrip();
  void StateBadStreams();
  void StateAudio();
  void RenderSizes();
  void Silence();
  void NonFinite();
  void Denormals();
  void NoClicks();
  void ThreadedParams();
  void BlockInvariance();
  void MultiInstanceThreads();
  void RenderNoSystemCalls();
  void Performance();
  void EditorLifecycle();
  void EditorSnapshot();
  void EditorHints();
  void EditorEnable();
  void EditorException();
  void EditorIdleCpu();
  void MenuNoEntries();
  void MenuEntries();
  void MenuNavigate();
  void MenuReset();

  // Editor helpers. The frames are the host's windows an editor is shown in; hidden
  // ones where the pointer is not needed (a mapped window is slow to go under Wine).
  TEditorDesk& Desk() {
    // Made on first use, so a run limited to audio checks creates no desk at all.
    if (!FDesk) FDesk = CreateEditorDesk();
    return *FDesk;
  }
  // Ties a host window to a scope, so that a check which throws does not leave it behind. Copying
  // is ruled out because two copies would destroy the same window twice.
  struct TFrame {
    TEditorDesk& Desk;
    intptr_t Window;
    TFrame(TEditorDesk& d, int32_t x, int32_t y, bool shown)
        : Desk(d), Window(d.NewFrame(x, y, 640, 480, shown)) {
      // A throw here leaves the constructor, so the destructor does not run and no window with
      // handle 0 is destroyed.
      Require(Window != 0, "the host could not make a window for the editor");
    }
    ~TFrame() { Desk.DestroyFrame(Window); }
    TFrame(const TFrame&) = delete;
    TFrame& operator=(const TFrame&) = delete;
  };
  // Shows p's editor in frame; false when the plug-in sets no editor window.
  static bool ShowEditor(TPlugInstance& p, const TFrame& frame) {
    // hcEditor with a window handle shows the editor in that window, and with 0 takes it away
    // again. Success is judged from the EditorWindow field and not from the command's answer.
    p.Command(hcEditor, 0, frame.Window);
    return p.Object()->EditorWindow != 0;
  }
  // A plug-in without an editor has nothing to check here: the check says so and passes.
  bool HasEditor() {
    auto p = New();
    const TFrame frame(Desk(), 0, 0, false);
    const bool has = ShowEditor(*p, frame);
    // The frame is declared after p and so is destroyed before it. The editor has to be taken out
    // of the window first; the checks below do the same before they end.
    p->Command(hcEditor, 0, 0);
    if (!has) Note("the plug-in shows no editor (it sets no EditorWindow): nothing to check");
    return has;
  }
  // The editor's picture at its full size, bottom row first.
  static std::vector<uint8_t> Picture(TPlugInstance& p, int32_t& w, int32_t& h) {
    int32_t four[4] = {}, two[2] = {};
    // The size is asked first and bounded before it is used for the buffer, so a nonsense answer
    // cannot cause a huge allocation: 8192 x 8192 x 3 is 201326592 bytes at most.
    p.Command(hcEditorSize, reinterpret_cast<intptr_t>(four), reinterpret_cast<intptr_t>(two));
    Require(four[0] > 0 && four[1] > 0 && four[0] <= 8192 && four[1] <= 8192,
            "hcEditorSize gives " + std::to_string(four[0]) + " x " + std::to_string(four[1]));
    std::vector<uint8_t> pixels(static_cast<size_t>(four[0]) * four[1] * 3);
    // The last two fields, the width and height written, start at 0. EditorSnapshot tests that a
    // record whose width written is not 0 is left alone, so a reused record would come back
    // without a picture.
    TEditorSnapshot r{pixels.data(), four[0], four[1], 0, 0, 0};
    p.Command(hcSnapshot, 0, reinterpret_cast<intptr_t>(&r));
    Require(r.WidthWritten == four[0] && r.HeightWritten == four[1],
            "a snapshot of the whole editor wrote " + std::to_string(r.WidthWritten) + " x " +
                std::to_string(r.HeightWritten) + ", not its size");
    w = four[0], h = four[1];
    return pixels;
  }
  // Audio through p in blocks of 10 ms, each followed by 10 ms of the message loop, so
  // that the editor's animation frames run in step with it.
  void RunAudio(TPlugInstance& p, const TBuffer& block, double seconds) {
    TBuffer out(block.size());
    // The block has to hold 10 ms at the instance's rate for the timing to fit, as 441 frames do
    // at 44100 Hz. Half a second then takes about 50 turns.
    for (double t = 0; t < seconds; t += 0.01) {
      p.Render(block.data(), out.data(), static_cast<int32_t>(block.size()));
      Desk().Pump(10);
    }
  }

  // The knob menu. A right-click on a parameter's control opens the plug-in's menu, whose
  // own loop then holds this thread until it closes; what a user would do inside it runs
  // as steps from timers, through the host's navigation command (hcNavigate). A step runs
  // inside the plug-in's loop: it records what it saw and never throws.
  struct TMenuSpot {
    int32_t X = 0, Y = 0;  // in the editor's client area
    int32_t Param = 0;     // whose entries the menu asked the host for
  };
  using TStep = std::function<void()>;
  // The answer is 1 while a menu is open and the action is known, and 0 otherwise. With amount 0
  // the action (10, 0) presses nothing, so the checks use it to ask whether a menu is open; (0, 1)
  // is Down, (10, 1) Enter and (11, 1) Escape.
  static intptr_t Navigate(TPlugInstance& p, int32_t action, intptr_t amount) {
    return p.Command(hcNavigate, action, amount);
  }
  // Right-clicks the spot, then runs the steps 150 ms apart (the first once the menu has
  // shown in), then a last one that closes a menu left open; returns once all ran and the
  // plug-in has handled what the menu posted.
  void RightClickThen(TPlugInstance& p, const TMenuSpot& spot, std::vector<TStep> steps) {
    // If the menu is closed by then, this Escape just answers 0, so it can be appended whatever
    // the steps before it did.
    steps.push_back([&p] { Navigate(p, 11, 1); });
    // Shared with the timers, so the counter stays alive as long as a pending step refers to it,
    // even after this method has thrown.
    auto ran = std::make_shared<size_t>(0);
    // Two steps from the caller make three with the closing one, at 400, 550 and 700 ms. The
    // timers are set before the click because the menu's own loop may hold this thread until the
    // menu closes; set afterwards, they would come too late to close it.
    for (size_t i = 0; i < steps.size(); ++i)
      Desk().After(400 + 150.0 * static_cast<double>(i), [ran, step = std::move(steps[i])] {
        step();
        ++*ran;
      });
    Desk().RightClickAt(p.Object()->EditorWindow, spot.X, spot.Y);
    const size_t count = steps.size();
    // The wait allows 10 s beyond the planned time. The steps refer to variables of the calling
    // check, so this method must not return normally while one is still pending.
    if (!Desk().PumpUntil([&] { return *ran == count; }, 400 + 150.0 * double(count) + 10000)) {
      Desk().ForgetPending();  // they would outlive what they look at
      Fail("the steps inside the menu did not run: the host's timers were not handled");
    }
    Desk().Pump(300);
  }
  // The entries the plug-in asked the host for since record `from` (hrMenuEntry values, in
  // order), all for `param`.
  std::vector<intptr_t> EntriesAsked(size_t from, int32_t param) {
    // In an hrMenuEntry record Index is the parameter and Value the entry number asked for. A
    // request for another parameter fails at once, so the caller can compare plain lists of
    // numbers.
    std::vector<intptr_t> asked;
    const auto records = FHost.Records();
    for (size_t i = from; i < records.size(); ++i) {
      const auto& r = records[i];
      if (r.Kind != TRecordKind::Request || r.Code != hrMenuEntry) continue;
      Require(r.Index == param, "the menu of " + ParamName(param) + " asked for the entries of parameter " +
                                    std::to_string(r.Index));
      asked.push_back(r.Value);
    }
    return asked;
  }
  static std::string List(const std::vector<intptr_t>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
    return "(" + s + ")";
  }
  // The pairs are (parameter, entry), one for each item the plug-in reported as chosen, in the
  // order of the calls. An empty list means that no host entry was chosen.
  std::vector<std::pair<intptr_t, intptr_t>> MenuActions(size_t from) {
    std::vector<std::pair<intptr_t, intptr_t>> out;
    const auto records = FHost.Records();
    for (size_t i = from; i < records.size(); ++i)
      if (records[i].Kind == TRecordKind::Request && records[i].Code == hrMenuAction)
        out.emplace_back(records[i].Index, records[i].Value);
    return out;
  }
  // For a ParamEdited record the parameter number is in Code, not in Index as with menu requests.
  // The values come in the order in which the host was told.
  std::vector<int32_t> Edits(size_t from, int32_t param) {
    std::vector<int32_t> out;
    const auto records = FHost.Records();
    for (size_t i = from; i < records.size(); ++i)
      if (records[i].Kind == TRecordKind::ParamEdited && records[i].Code == param)
        out.push_back(static_cast<int32_t>(records[i].Value));
    return out;
  }
  // An index out of range gives "parameter 7" instead of a quoted name, because messages also have
  // to describe indexes that the plug-in made up.
  std::string ParamName(int32_t param) const {
    return param >= 0 && static_cast<size_t>(param) < FParams.size() ? "\"" + FParams[param].Name + "\""
                                                                     : "parameter " + std::to_string(param);
  }
  // Moves the parameter away from its default, as a host restoring a state does, and lets
  // the editor show it.
  void MoveAway(TPlugInstance& p, int32_t param) {
    // The index came from the plug-in's menu, so it is tested before it is used on FParams.
    Require(
        param >= 0 && static_cast<size_t>(param) < FParams.size(),
        "the menu asked for the entries of parameter " + std::to_string(param) + ", which does not exist");
    const TParamInfo& d = FParams[param];
    // A default of 10 in a range of 0 to 10 is moved to 0; another default goes to the maximum.
    // Without this step a reset would change nothing and could not be observed.
    p.Param(param, d.Default != d.Max ? d.Max : d.Min, paApplyState);
    Desk().Pump(200);
  }
  // p's editor shown in a frame on the screen, with a menu spot: false (and a note) when the
  // plug-in has no editor or its editor opens no menu.
  struct TMenuDesk {
    std::unique_ptr<TPlugInstance> Plug;
    // Held by pointer because a TFrame can be neither copied nor moved, while this struct is
    // returned from MenuDesk. It is destroyed before Plug, so a check hides the editor itself
    // first.
    std::unique_ptr<TFrame> Frame;
    TMenuSpot Spot;
  };
  std::optional<TMenuDesk> MenuDesk();
  std::optional<TMenuSpot> FindMenuSpot(TPlugInstance& p);
  // The host's entries for the duration of a check; the configured ones come back after it.
  struct TOfferedEntries {
    THost& Host;
    std::vector<THostMenuItem> Saved;
    // Saved is copied in the initialiser list, before the body replaces the host's entries.
    // Objects of this type have to end in reverse order of their creation, or an older list would
    // be put back too early.
    TOfferedEntries(THost& host, std::vector<THostMenuItem> entries)
        : Host(host), Saved(host.Config().MenuEntries) {
      Host.SetMenuEntries(std::move(entries));
    }
    ~TOfferedEntries() { Host.SetMenuEntries(Saved); }
    TOfferedEntries(const TOfferedEntries&) = delete;
    TOfferedEntries& operator=(const TOfferedEntries&) = delete;
  };

  TPlugLibrary& FLib;
  const TValidateOptions& FOptions;
  THost FHost;
  // Seeded anew by Run before each check, from the run's seed and the check's name.
  std::mt19937_64 FRng;
  // Filled by the descriptor check and then left unchanged; the position in the vector is the
  // parameter number. The others rely on it having run.
  std::vector<TParamInfo> FParams;
  std::string FLongName, FShortName;
  // Points at the last entry of FReport.Checks while a check runs. Measure and Note write through
  // it.
  TCheckResult* FCurrent = nullptr;
  TValidateReport FReport;
  std::unique_ptr<TEditorDesk> FDesk;
  // Stays set when the search found nothing, which tells "no menu" apart from "not looked yet" and
  // saves the later menu checks a second sweep.
  bool FMenuSearched = false;
  std::optional<TMenuSpot> FMenuSpot;  // found once per run: every editor has the same layout
};

// The order here is the running order. The descriptor row has to stay first, since Run ends the
// whole run when it fails. A new check needs a row here as well as its method; ValidatorChecks
// lists the rows from the same table.
const TValidator::TCheckDef TValidator::kChecks[] = {
    {"descriptor", "descriptor, parameters and object layout", &TValidator::Descriptor},
    {"create_destroy", "many instances created and destroyed, in order and all at once",
     &TValidator::CreateDestroy},
    {"create_interleaved", "creation and destruction interleaved at random", &TValidator::CreateInterleaved},
    {"host_commands", "every host command, with odd arguments; unknown commands answer 0",
     &TValidator::HostCommands},
    {"param_access", "ParamAccess over every flag combination and out-of-range indexes",
     &TValidator::ParamAccessFlags},
    {"param_names", "parameter names, other name sections left alone", &TValidator::ParamNames},
    {"host_events", "host events answered with 0", &TValidator::HostEvents},
    {"state_roundtrip", "a saved state loads back into a new instance", &TValidator::StateRoundTrip},
    {"state_bad_streams", "short, empty and failing state streams", &TValidator::StateBadStreams},
    {"state_audio", "a restored state renders the same audio as the original", &TValidator::StateAudio},
    {"render_sizes", "sample rates and block sizes 1 ... 65536, in place and out of place",
     &TValidator::RenderSizes},
    {"silence", "silence in, silence out", &TValidator::Silence},
    {"nan_infinity", "NaN and infinity inputs do not poison later output", &TValidator::NonFinite},
    {"denormals", "denormal inputs: finite output, no large slow-down", &TValidator::Denormals},
    {"no_clicks", "parameter jumps stay within the smoothing limit", &TValidator::NoClicks},
    {"threaded_params", "parameters changed on a second thread while rendering", &TValidator::ThreadedParams},
    {"block_invariance", "block sizes 1 ... 8192 and random splits give bit-identical output",
     &TValidator::BlockInvariance},
    {"multi_instance_threads", "several instances rendering on several threads at once",
     &TValidator::MultiInstanceThreads},
    {"render_no_system_calls", "RenderEffect allocates nothing, locks nothing, calls no system function",
     &TValidator::RenderNoSystemCalls},
    {"editor_lifecycle",
     "the editor created, shown, hidden and destroyed 100 times leaks no window, GDI object or memory",
     &TValidator::EditorLifecycle},
    {"editor_snapshot", "snapshots at full size, 100 x 50 and 1 x 1 write exactly w x h x 3 bytes",
     &TValidator::EditorSnapshot},
    {"editor_hints", "two open editors: the hint under the pointer comes from the editor's own instance",
     &TValidator::EditorHints},
    {"editor_enable", "with hcEnable 0 the editor shows silence while audio runs", &TValidator::EditorEnable},
    {"editor_exception", "an exception inside the editor reaches the host as hrException with a trace",
     &TValidator::EditorException},
    {"editor_idle_cpu", "CPU time of the process with the editor shown and nothing moving, at most 2 %",
     &TValidator::EditorIdleCpu},
    {"menu_no_entries", "the knob menu with no host entries holds one item, which resets the parameter",
     &TValidator::MenuNoEntries},
    {"menu_entries",
     "the host's entries in the knob menu: asked for in order, chosen with (0, parameter, entry), "
     "none left over for the next popup",
     &TValidator::MenuEntries},
    {"menu_navigate", "hcNavigate answers 1 only while a menu is open and presses only the keys it names",
     &TValidator::MenuNavigate},
    {"menu_reset", "\"Reset\" in the knob menu returns the parameter to its default and tells the host",
     &TValidator::MenuReset},
    {"performance", "render time per frame; cost of silence and of denormal tails, no editor open",
     &TValidator::Performance},
};

// ---------------------------------------------------------------------------

void TValidator::Descriptor() {
  // Beyond checking the layout, this fills FLongName, FShortName and FParams for the checks that
  // follow. The mark is taken before the instance is made, so requests sent during construction
  // are judged as well.
  const size_t mark = FHost.Records().size();
  auto p = New();
  CheckRequests(mark, "construction");
  const TPluginDescriptor* d = p->Descriptor();
  // Tested before the other fields, because their positions are only known for layout version 1.
  Require(d->LayoutVersion == 1,
          "descriptor layout version " + std::to_string(d->LayoutVersion) + ", expected 1");
  Require(d->LongName && *d->LongName, "the descriptor has no long name");
  Require(d->ShortName && *d->ShortName, "the descriptor has no short name");
  Require(std::strlen(d->LongName) < 256 && std::strlen(d->ShortName) < 256, "descriptor names are too long");
  // The bound is tested before the count is used to size loops and to query names, so a garbage
  // value stops here.
  Require(d->ParamCount >= 0 && d->ParamCount <= 1024,
          "descriptor parameter count " + std::to_string(d->ParamCount) + " is out of reason");
  // Thirty-three 32-bit fields from offset 28: the first is reported as 28, the last as 28 + 4 *
  // 32 = 156.
  for (int i = 0; i < 33; ++i)
    Require(d->Reserved[i] == 0, "descriptor field at offset " + std::to_string(28 + 4 * i) + " is not zero");
  Require(p->Object()->EditorWindow == 0, "EditorWindow is set before any hcEditor command");
  CheckReservedBytes(*p, "after construction");
  FLongName = d->LongName;
  FShortName = d->ShortName;
  FParams.clear();
  const auto names = p->BareNames();
  for (int i = 0; i < d->ParamCount; ++i) {
    // Get on an instance that nobody has touched supplies the default, so this must come before
    // any parameter is set. names[i] relies on BareNames giving one name for each parameter.
    TParamInfo info{names[i], p->Minimum(i), p->Maximum(i), p->Get(i)};
    Require(info.Min <= info.Max, "parameter " + std::to_string(i) + ": minimum " + std::to_string(info.Min) +
                                      " above maximum " + std::to_string(info.Max));
    Require(info.Default >= info.Min && info.Default <= info.Max,
            "parameter " + std::to_string(i) + ": default " + std::to_string(info.Default) +
                " outside its range");
    FParams.push_back(info);
  }
  Require(p->Command(hcProbe) == 1,
          "hcProbe answered " + std::to_string(p->Command(hcProbe)) + ", expected 1");
  Measure("parameters", static_cast<double>(FParams.size()), "");
  std::string text = "\"" + FLongName + "\", " + std::to_string(FParams.size()) + " parameter(s)";
  for (const auto& i : FParams)
    text += "; " + i.Name + " " + std::to_string(i.Min) + " ... " + std::to_string(i.Max) + " (default " +
            std::to_string(i.Default) + ")";
  Note(text);
}

// Three patterns of life: 64 instances one after the other, then 48 alive at once and destroyed
// newest first, then 48 destroyed oldest first. A plug-in that chains its instances or counts them
// can fail in one order and pass in another.
void TValidator::CreateDestroy() {
  const size_t mark = FHost.Records().size();
  for (int i = 0; i < 64; ++i) {
    auto p = New();
    Require(p->ParamCount() == static_cast<int>(FParams.size()), "instances disagree on the parameter count");
    Require(p->Descriptor()->LongName && FLongName == p->Descriptor()->LongName,
            "instances disagree on the name");
  }
  std::vector<std::unique_ptr<TPlugInstance>> all;
  for (int i = 0; i < 48; ++i) all.push_back(New());
  // Compares each pair once, 48 * 47 / 2 = 1128 comparisons. Two wrappers around one object would
  // also destroy it twice.
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j)
      Require(all[i]->Object() != all[j]->Object(), "two live instances share one object");
  while (!all.empty()) all.pop_back();  // newest first
  for (int i = 0; i < 48; ++i) all.push_back(New());
  all.clear();  // oldest first
  // This covers the requests since the mark. The tag test after it goes over the host's whole log,
  // so it also sees what earlier checks left there.
  CheckRequests(mark, "creation");
  // Every request carries the tag of an instance (or 0 before the object exists).
  for (const auto& r : FHost.Records())
    if (r.Kind == TRecordKind::Request)
      Require(r.Tag == 0 || (r.Tag >= 0x5100 && r.Tag < 0x5100 + 100000),
              std::string("request ") + RequestName(r.Code) + " carried tag " + std::to_string(r.Tag) +
                  ", which no instance was given");
}

// Each of the 400 steps picks one of 16 slots and toggles it: a live instance is destroyed, an
// empty slot gets a new one. Old and new instances therefore overlap in no fixed order, unlike in
// CreateDestroy. The slots left at the end must still render finite audio.
void TValidator::CreateInterleaved() {
  std::vector<std::unique_ptr<TPlugInstance>> slots(16);
  std::uniform_int_distribution<size_t> pick(0, slots.size() - 1);
  const auto noise = Noise(256);
  TBuffer out;
  for (int step = 0; step < 400; ++step) {
    auto& s = slots[pick(FRng)];
    if (s) {
      // Some instances render before they go, so destruction meets a used object.
      if (step % 3 == 0) RenderBlocks(*s, noise, out, 64);
      s.reset();
    } else {
      s = New();
      // Without parameters the index 0 is out of range, which a plug-in has to ignore, so the call
      // needs no guard.
      s->Param(0, FParams.empty() ? 0 : FParams[0].Max, paApplyState);
    }
  }
  for (auto& s : slots)
    if (s) {
      RenderBlocks(*s, noise, out, 256);
      Require(Finite(out), "an instance that outlived its neighbours renders non-finite values");
    }
}

// Sends known commands with arguments outside their normal range, then unknown ones, and finally
// brings the instance back to ordinary settings to see that it still works. The tests that need
// "no editor" come before the hcEditor commands, because those may make the plug-in set
// EditorWindow.
void TValidator::HostCommands() {
  auto p = New();
  struct TOdd {
    int32_t Command;
    intptr_t Index, Value;
  };
  const intptr_t big = INTPTR_MAX, small = INTPTR_MIN;
  std::vector<TOdd> odd = {
      {hcReset, -1, big},         {hcReset, small, small},
      {hcEnable, 0, 0},           {hcEnable, 0, 1},
      {hcEnable, 0, -1},          {hcEnable, 0, big},
      {hcFramePeriod, 0, 0},      {hcFramePeriod, 0, 1},
      {hcFramePeriod, 0, 16},     {hcFramePeriod, 0, -5},
      {hcFramePeriod, 0, 100000}, {hcSideIO, 0, 0},
      {hcSideIO, 0, 2},           {hcSideIO, 0, -1},
      {hcSampleRate, 0, 1},       {hcSampleRate, 0, 8000},
      {hcSampleRate, 0, 768000},  {hcSampleRate, 0, 0},
      {hcSampleRate, 0, -1},      {hcSampleRate, 0, INT32_MAX},
  };
  // The answers are ignored: the point is that the plug-in survives. The rates include 0, -1 and
  // INT32_MAX, so the instance is in an odd state until the rate is set again below.
  for (const auto& o : odd) p->Command(o.Command, o.Index, o.Value);
  Require(p->Object()->EditorWindow == 0, "EditorWindow became set without an editor being shown");
  // No menu is open, so the 66 actions from -1 to 64 must answer 0 with each of four amounts, the
  // known ones included.
  for (int32_t action = -1; action <= 64; ++action)
    for (intptr_t amount : {intptr_t(-1), intptr_t(0), intptr_t(1), big})
      Require(p->Command(hcNavigate, action, amount) == 0,
              "hcNavigate (" + std::to_string(action) + ") answered non-zero with no menu open");
  // Without an editor window the size and snapshot requests write nothing.
  int32_t size4[4] = {-7, -7, -7, -7}, size2[2] = {-7, -7};
  // The arrays start at -7, a value no size would have, so an untouched element can be told from
  // one that was written.
  Require(p->Command(hcEditorSize, reinterpret_cast<intptr_t>(size4), reinterpret_cast<intptr_t>(size2)) == 0,
          "hcEditorSize answered non-zero");
  Require(size4[0] == -7 && size4[3] == -7 && size2[0] == -7 && size2[1] == -7,
          "hcEditorSize wrote sizes although EditorWindow is not set");
  std::vector<uint8_t> pixels(64 * 64 * 3, 0x5A);
  // Tried with a record still to be filled (0) and with one that looks already written (5). In
  // both cases the record and the 0x5A pattern in the pixels must survive.
  for (int32_t written : {0, 5}) {
    TEditorSnapshot snap{pixels.data(), 64, 64, 0, written, 0};
    p->Command(hcSnapshot, 0, reinterpret_cast<intptr_t>(&snap));
    Require(snap.WidthWritten == written && snap.HeightWritten == 0,
            "hcSnapshot filled the record without an editor");
    Require(std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0x5A; }),
            "hcSnapshot drew without an editor");
  }
  std::vector<int32_t> unknown = {-1, 1,  3,  6,  7,  8,  9,  10,   12,        20,       22,
                                  24, 26, 34, 36, 49, 51, 99, 1000, INT32_MIN, INT32_MAX};
  // Adds the codes from 0 to 60 that CommandName does not know and that are not in the list yet.
  // Giving a code a name there takes it out of this loop, but not out of the list above.
  for (int32_t c = 0; c <= 60; ++c)
    if (std::string(CommandName(c)) == "unknown" &&
        std::find(unknown.begin(), unknown.end(), c) == unknown.end())
      unknown.push_back(c);
  for (int32_t c : unknown)
    for (intptr_t v : {intptr_t(0), intptr_t(1), big})
      Require(p->Command(c, v, v) == 0, "unknown command " + std::to_string(c) + " answered non-zero");
  Require(p->Command(hcProbe, small, big) == 1, "hcProbe with odd arguments did not answer 1");
  // Hiding an editor never shown: the plug-in may park it (and say where: EditorWindow).
  p->Command(hcEditor, 0, 0);
  p->Command(hcEditor, 5, 0);
  // After all that the instance still works.
  p->Command(hcSampleRate, 0, 44100);
  p->Command(hcEnable, 0, 1);
  p->Command(hcReset);
  TBuffer out;
  RenderBlocks(*p, Noise(4096), out, 512);
  Require(Finite(out), "after odd commands and a return to 44100 Hz the output is not finite");
  CheckReservedBytes(*p, "after the commands");
}

// Tries each parameter with the 64 combinations of the six low flag bits and eight values, reading
// the parameters before and after each call. Then it does the same for indexes that do not exist.
// The mark lets the end of the check judge what the plug-in told the host meanwhile.
void TValidator::ParamAccessFlags() {
  auto p = New();
  const size_t mark = FHost.RecordCount();
  const int count = p->ParamCount();
  const auto defaults = Values(*p);
  for (int i = 0; i < count; ++i) {
    const auto& d = FParams[i];
    // paScaled on its own converts a position between 0 and 2^30 into the parameter's range and
    // stores nothing: 0 must give the minimum, 2^30 the maximum, and the half some value in
    // between.
    Require(p->Param(i, 0, paScaled) == d.Min, FParams[i].Name + ": paScaled 0 does not give the minimum");
    Require(p->Param(i, kScaledOne, paScaled) == d.Max,
            FParams[i].Name + ": paScaled 2^30 does not give the maximum");
    const int32_t half = p->Param(i, kScaledOne / 2, paScaled);
    Require(half >= d.Min && half <= d.Max, FParams[i].Name + ": paScaled 2^29 lies outside the range");
    // Sums in 64 bits, because minimum plus maximum, minimum - 1 and maximum + 1 can leave the
    // 32-bit range.
    const int64_t mid = (int64_t(d.Min) + d.Max) / 2;
    const std::vector<int64_t> values = {d.Min,     d.Max,     mid, int64_t(d.Min) - 1, int64_t(d.Max) + 1,
                                         INT32_MIN, INT32_MAX, 0};
    for (uint32_t flags = 0; flags < 64; ++flags) {
      for (int64_t v64 : values) {
        // Brings the neighbours back into 32 bits: with a maximum of INT32_MAX, the value one
        // above it becomes INT32_MAX again and is then simply a valid value.
        const int32_t v = static_cast<int32_t>(std::clamp<int64_t>(v64, INT32_MIN, INT32_MAX));
        const auto before = Values(*p);
        const int32_t answer = p->Param(i, v, flags);
        const auto after = Values(*p);
        const std::string call = FParams[i].Name + " ParamAccess (" + std::to_string(i) + ", " +
                                 std::to_string(v) + ", 0x" +
                                 [&] {
                                   char b[8];
                                   std::snprintf(b, sizeof b, "%02X", flags);
                                   return std::string(b);
                                 }() +
                                 ")";
        // Without paSet nothing may be stored. The answer then depends on the other flags: with
        // paScaled it is a conversion and not judged here, with paGet it is the stored value, and
        // with neither it is the value passed in.
        if (!(flags & paSet)) {
          Require(before == after, call + " changed a stored value without paSet");
          if (flags & paScaled) {
            // conversion only
          } else if (flags & paGet) {
            Require(answer == before[i], call + " answered " + std::to_string(answer) +
                                             ", not the stored value " + std::to_string(before[i]));
          } else {
            Require(answer == v, call + " changed the value without paGet or paScaled");
          }
        } else if (!(flags & paScaled) && v >= d.Min && v <= d.Max) {
          Require(after[i] == v, call + " did not store the value");
          Require(answer == v, call + " answered " + std::to_string(answer));
          for (int k = 0; k < count; ++k)
            if (k != i) Require(after[k] == before[k], call + " changed another parameter");
        }
      }
    }
    // Puts the default back, so the next parameter is tested with the others at known values.
    p->Param(i, defaults[i], paApplyState);
  }
  // Indexes outside the parameters: nothing happens, the value comes back.
  const auto before = Values(*p);
  // The first index past the end is count itself. The answer must equal the value passed in for
  // the 64 flag combinations, and the comparison afterwards shows that no parameter moved.
  for (int32_t index : {-1, count, count + 1, 1000, INT32_MIN, INT32_MAX})
    for (uint32_t flags = 0; flags < 64; ++flags)
      for (int32_t v : {0, 1, -1, 12345, kScaledOne, INT32_MIN, INT32_MAX})
        Require(p->Param(index, v, flags) == v,
                "ParamAccess with index " + std::to_string(index) + " did not answer the value unchanged");
  Require(Values(*p) == before, "ParamAccess with an out-of-range index changed a parameter");
  // Whatever the plug-in tells the host on the way carries this instance's tag.
  const auto records = FHost.Records();
  size_t hints = 0;
  for (size_t i = mark; i < records.size(); ++i) {
    const auto& r = records[i];
    // Hints are counted here, and the count is only reported. Tags are compared for hints, edits
    // and requests alike: one instance is alive in this check, so another tag would mean that the
    // plug-in mixed its instances up.
    if (r.Kind == TRecordKind::Hint) ++hints;
    if (r.Kind == TRecordKind::Hint || r.Kind == TRecordKind::ParamEdited || r.Kind == TRecordKind::Request)
      Require(r.Tag == p->Tag(), "a call to the host during ParamAccess carried tag " +
                                     std::to_string(r.Tag) + ", not the instance's " +
                                     std::to_string(p->Tag()));
  }
  CheckRequests(mark, "ParamAccess");
  Measure("hints_reported", static_cast<double>(hints), "");
}

// Checks the raw bytes QueryName leaves in the buffer, not just the text, and then that the
// stripped names can be told apart.
void TValidator::ParamNames() {
  auto p = New();
  const int count = p->ParamCount();
  // Calls the operation table directly instead of p->QueryName, which would bring its own zeroed
  // buffer and hide what was written. Filling with 0xA5 first makes each untouched byte
  // recognisable.
  auto query = [&](int32_t section, int32_t index, std::vector<uint8_t>& buf) {
    std::fill(buf.begin(), buf.end(), uint8_t(0xA5));
    p->Object()->Operations->QueryName(p->Object(), section, index, 0, reinterpret_cast<char*>(buf.data()));
  };
  std::vector<uint8_t> buf(1024);
  for (int i = 0; i < count; ++i) {
    query(qnParamName, i, buf);
    // The terminator has to come within the first 256 bytes although the buffer has 1024, so a
    // name that runs too long is caught without reading past the end.
    const auto end = std::find(buf.begin(), buf.begin() + 256, uint8_t(0));
    Require(end != buf.begin() + 256,
            "the name of parameter " + std::to_string(i) + " has no terminator within 256 bytes");
    const std::string name(buf.begin(), end);
    Require(!name.empty(), "parameter " + std::to_string(i) + " has an empty name");
    Require(!StripFormatting(name).empty(),
            "parameter " + std::to_string(i) + " has only formatting codes for a name");
    // Widen replaces invalid bytes with U+FFFD, so a name that is not valid UTF-8 comes back
    // different from the original.
    Require(Narrow(Widen(name)) == name,
            "the name of parameter " + std::to_string(i) + " is not valid UTF-8");
    // From the byte after the terminator to the end of the buffer the fill pattern must be intact.
    // This catches a plug-in that clears or copies a fixed length.
    Require(std::all_of(end + 1, buf.end(), [](uint8_t b) { return b == 0xA5; }),
            "QueryName wrote past the terminator of parameter " + std::to_string(i) + "'s name");
  }
  auto untouched = [&] { return std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0xA5; }); };
  // Other sections must leave the buffer alone entirely, including the terminator. The indexes
  // cover the first two parameters and the one just past the end.
  for (int32_t section : {1, 2, 3, 7, -1, 100})
    for (int32_t index : {0, 1, count}) {
      query(section, index, buf);
      Require(untouched(), "QueryName section " + std::to_string(section) + " wrote into the buffer");
    }
  for (int32_t index : {-1, count, count + 1, INT32_MAX, INT32_MIN}) {
    query(qnParamName, index, buf);
    Require(untouched(),
            "QueryName for parameter " + std::to_string(index) + " (out of range) wrote into the buffer");
  }
  // Names are unique without their codes and case, so people can name them.
  const auto bare = p->BareNames();
  // Compares stripped names without case, because a parameter can be chosen by name. "Mix" and
  // "mix" would fail here.
  for (size_t i = 0; i < bare.size(); ++i)
    for (size_t j = i + 1; j < bare.size(); ++j)
      Require(Lower(bare[i]) != Lower(bare[j]),
              "parameters " + std::to_string(i) + " and " + std::to_string(j) + " share the name " + bare[i]);
}

// Sends event codes at both ends of the 32-bit range and some in between, and expects 0 for each
// of them. The parameters are compared after Poll, so a change made there would be noticed as
// well.
void TValidator::HostEvents() {
  auto p = New();
  const auto before = Values(*p);
  for (int32_t e : {0, 1, 2, 3, 5, 10, 20, 50, 100, -1, INT32_MAX, INT32_MIN})
    for (int32_t v : {0, 1, -1, INT32_MAX})
      Require(p->Event(e, v) == 0,
              "HostEvent (" + std::to_string(e) + ", " + std::to_string(v) + ") answered non-zero");
  p->Poll();
  Require(Values(*p) == before, "a host event changed a parameter");
}

// Saves one instance, loads the bytes into a second one and compares both the values and the bytes
// saved again.
void TValidator::StateRoundTrip() {
  auto a = New();
  // Values away from the defaults are needed: a load that did nothing would leave the new instance
  // at its defaults and would otherwise look correct.
  SetRandom(*a, true);
  const auto values = Values(*a);
  const auto bytes = SaveState(*a);
  Require(!bytes.empty(), "saving wrote no bytes");
  // Two saves in a row must agree to the byte. A counter or uninitialised padding in the state
  // would differ here and would make the later byte comparison meaningless.
  Require(SaveState(*a) == bytes, "saving twice gave different bytes");
  Measure("state_bytes", static_cast<double>(bytes.size()), "bytes");
  auto b = New();
  LoadState(*b, bytes);
  Require(Values(*b) == values, "loading a saved state gave " + Show(Values(*b)) + ", not " + Show(values));
  Require(SaveState(*b) == bytes, "a loaded state does not save back to the same bytes");
  // Loading into the instance that saved it changes nothing.
  LoadState(*a, bytes);
  Require(Values(*a) == values, "reloading its own state changed the instance");
  Note(std::to_string(bytes.size()) + " bytes; " + Show(values));
}

// Feeds the plug-in damaged streams: the state cut at each possible length, reads that fail,
// writes that fail, and a state with extra bytes behind it.
void TValidator::StateBadStreams() {
  auto source = New();
  SetRandom(*source, true);
  const auto bytes = SaveState(*source);
  // A state of 12 bytes gives 12 loads, cut at 0 to 11 bytes, each into a new instance. The stream
  // holds the complete state but stops delivering at the limit. Only the cut at 0 must leave the
  // parameters unchanged; for the others it is enough that the instance still renders.
  for (size_t limit = 0; limit < bytes.size(); ++limit) {
    auto p = New();
    const auto before = Values(*p);
    auto s = TStateStream::Create(bytes, {limit, false, false});
    p->TransferState(s->Stream(), false);
    const auto after = Values(*p);
    if (limit == 0)
      Require(after == before, "an empty state stream changed the parameters to " + Show(after));
    TBuffer out;
    // A partly loaded state may leave a value out of range. The values are brought back into range
    // and applied, so the audio test judges the instance and not an impossible setting.
    for (int i = 0; i < static_cast<int>(FParams.size()); ++i)
      p->Param(i, std::clamp(after[i], FParams[i].Min, FParams[i].Max), paApplyState);
    RenderBlocks(*p, Noise(512), out, 512);
    Require(Finite(out),
            "after a state stream cut at " + std::to_string(limit) + " bytes the output is not finite");
  }
  {
    auto p = New();
    const auto before = Values(*p);
    // Here the reads themselves answer an error, so unlike with a short stream the plug-in gets no
    // data from any read, and nothing may change.
    auto s = TStateStream::Create(bytes, {SIZE_MAX, true, false});
    p->TransferState(s->Stream(), false);
    Require(Values(*p) == before, "a failing state stream changed the parameters to " + Show(Values(*p)));
  }
  {
    auto p = New();
    // Saving into a stream that refuses writes. The vector must stay empty, and reading the
    // parameters afterwards shows that the instance is still usable.
    auto s = TStateStream::Create({}, {SIZE_MAX, false, true});
    p->TransferState(s->Stream(), true);
    Require(s->Bytes().empty(), "a stream that refuses writes holds bytes");
    Require(Values(*p).size() == FParams.size(), "after a failed save the parameters cannot be read");
  }
  // A longer stream: the plug-in reads what it needs.
  auto longer = bytes;
  // LoadState does not demand that the stream is used up, so the 64 extra bytes matter only if the
  // plug-in reads them as part of its state.
  longer.resize(bytes.size() + 64, 0xEE);
  auto p = New();
  LoadState(*p, longer);
  Require(Values(*p) == Values(*source), "a state followed by extra bytes did not load");
}

// Renders the same noise through the original and through an instance restored from its state, and
// demands identical bits. Both get the same rate, and a reset just before the audio, so the
// parameters are the only thing that reaches them by different ways.
void TValidator::StateAudio() {
  const auto input = Noise(44100);
  auto a = New();
  SetRandom(*a, true);
  a->Command(hcSampleRate, 0, 48000);
  a->Command(hcReset);
  TBuffer outA, outB;
  RenderBlocks(*a, input, outA, 512);
  // Saved after a second's worth of noise was rendered, so a state that picks up the audio history
  // would show as a difference in the second instance.
  const auto bytes = SaveState(*a);
  auto b = New();
  b->Command(hcSampleRate, 0, 48000);
  LoadState(*b, bytes);
  b->Command(hcReset);
  RenderBlocks(*b, input, outB, 512);
  size_t at = 0;
  Require(SameBits(outA, outB, &at),
          "the restored instance renders differently from frame " + std::to_string(at));
  // And the state is what makes the difference: defaults render otherwise.
  auto c = New();
  c->Command(hcSampleRate, 0, 48000);
  c->Command(hcReset);
  TBuffer outC;
  RenderBlocks(*c, input, outC, 512);
  // Equal output for different values is no failure, as a parameter may have no effect on this
  // input, but the note says that the comparison above was weak.
  if (Values(*c) != Values(*a) && SameBits(outA, outC))
    Note("the chosen values render like the defaults, so this check proves little for this plug-in");
}

// For each rate and block size, one instance renders into a second buffer and another, set up
// alike, renders in place. The outputs must match to the bit, the source must stay unchanged, and
// each destination frame must have been written.
void TValidator::RenderSizes() {
  const int rates[] = {22050, 44100, 48000, 88200, 96000, 192000};
  const size_t blocks[] = {1, 2, 3, 64, 4096, 65536};
  const uint32_t sentinelBits = 0x7FA5A5A5;  // a NaN no plug-in computes
  float sentinel;
  // Copied as bytes, since the pattern itself matters and is later compared with memcmp; a NaN
  // cannot be found with ==.
  std::memcpy(&sentinel, &sentinelBits, 4);
  for (int rate : rates) {
    for (size_t block : blocks) {
      const std::string where = std::to_string(rate) + " Hz, blocks of " + std::to_string(block);
      auto a = New();
      auto b = New();
      for (auto* p : {a.get(), b.get()}) {
        // Both instances get the same seed, so they hold the same values, while each rate and
        // block size has its own: 44100 Hz with blocks of 64 uses 308764.
        SetRandomSeeded(*p, static_cast<uint64_t>(rate) * 7 + block);
        p->Command(hcSampleRate, 0, rate);
      }
      // At least two blocks, so that state carried from one to the next is exercised: 65536 gives
      // 131072 frames, while blocks of 3 give 8192 frames, the last block holding 2.
      const size_t frames = std::max<size_t>(block * 2, 8192);
      const TBuffer input = Noise(frames);
      TBuffer src = input, outPlace = input, out(frames, TStereoFrame{sentinel, sentinel});
      for (size_t pos = 0; pos < frames; pos += block) {
        const auto n = static_cast<int32_t>(std::min(block, frames - pos));
        a->Render(src.data() + pos, out.data() + pos, n);
        b->Render(outPlace.data() + pos, outPlace.data() + pos, n);
      }
      Require(SameBits(src, input), where + ": out-of-place rendering changed the source");
      size_t at = 0;
      // Has to come before the Finite test: the sentinel is a NaN, so an unwritten frame would
      // otherwise be reported as non-finite output.
      for (size_t i = 0; i < frames; ++i)
        if (std::memcmp(&out[i].L, &sentinelBits, 4) == 0 || std::memcmp(&out[i].R, &sentinelBits, 4) == 0)
          Fail(where + ": frame " + std::to_string(i) + " of the destination was not written");
      Require(Finite(out, &at), where + ": non-finite output at frame " + std::to_string(at));
      Require(SameBits(out, outPlace, &at),
              where + ": in place and out of place differ from frame " + std::to_string(at));
    }
  }
  // A block of 0 frames writes nothing.
  auto p = New();
  TBuffer one(1, TStereoFrame{sentinel, sentinel});
  const TBuffer src(1, TStereoFrame{0.5f, 0.5f});
  p->Render(src.data(), one.data(), 0);
  Require(std::memcmp(&one[0].L, &sentinelBits, 4) == 0, "a block of 0 frames wrote into the destination");
}

// Four rounds: the defaults, then random values, then random values in blocks of 61, then random
// values with a reset before the audio. 61 does not divide 65536, so the last block holds just 22
// frames.
void TValidator::Silence() {
  for (int round = 0; round < 4; ++round) {
    auto p = New();
    if (round) SetRandom(*p, false);
    if (round == 3) p->Command(hcReset);
    TBuffer out;
    const TBuffer zeros = Constant(65536, 0, 0);
    RenderBlocks(*p, zeros, out, round == 2 ? 61 : 1024);
    // The comparison accepts -0.0 as silence. A NaN is unequal to 0 and fails.
    for (size_t i = 0; i < out.size(); ++i)
      if (out[i].L != 0 || out[i].R != 0)
        Fail("silence in gave " + Num(out[i].L) + ", " + Num(out[i].R) + " at frame " + std::to_string(i) +
             " (" + Show(Values(*p)) + ")");
  }
}

void TValidator::NonFinite() {
  const float specials[] = {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY};
  for (float s : specials) {
    auto p = New();
    p->Command(hcReset);
    TBuffer in = Noise(4096), out;
    // Every seventh frame gets the special value in one channel, the index's parity choosing
    // which: frame 0 right, frame 7 left, frame 14 right. The other channel stays ordinary, so
    // leaks between channels are exercised too.
    for (size_t i = 0; i < in.size(); i += 7) (i % 2 ? in[i].L : in[i].R) = s;
    RenderBlocks(*p, in, out, 512);  // anything may come out; it must not crash
    // One second of ordinary audio later the output is finite again.
    const TBuffer clean = Noise(44100 + 4096);
    RenderBlocks(*p, clean, out, 512);
    size_t at = 0;
    // The last 4096 of the 48196 clean frames are judged, so the plug-in has 44100 frames to
    // recover. The frame number in the message counts from the start of this tail.
    const TBuffer tail(out.end() - 4096, out.end());
    Require(Finite(tail, &at), "after " + Num(s) + " inputs the output is still not finite one second later");
  }
}

void TValidator::Denormals() {
  // Times seven passes on one instance and keeps the fastest, since interruptions by other work
  // can only make a pass slower. The result is in nanoseconds per frame.
  auto time = [&](const TBuffer& in) {
    auto p = New();
    p->Command(hcReset);
    TBuffer out;
    double best = 1e30;
    for (int i = 0; i < 7; ++i) {
      const auto t0 = Clock::now();
      RenderBlocks(*p, in, out, 512);
      best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    Require(Finite(out), "denormal input gave non-finite output");
    return best / static_cast<double>(in.size()) * 1e9;
  };
  TBuffer normal = Noise(4 * 44100), tiny = normal;  // long enough to time through a busy machine
  // Scales samples of at most 0.5 by 1e-40, so they end at 5e-41 or less. The tiny buffer is a
  // scaled copy of the normal one, so both timings see the same signal shape.
  for (auto& f : tiny) f = {f.L * 1e-38f * 1e-2f, f.R * 1e-38f * 1e-2f};  // below 2^-126: denormal
  const double nsNormal = time(normal), nsTiny = time(tiny);
  Measure("normal_ns_per_frame", nsNormal, "ns");
  Measure("denormal_ns_per_frame", nsTiny, "ns");
  // The floor of 0.05 ns keeps the ratio finite when the normal pass is too quick for the clock.
  const double ratio = nsTiny / std::max(nsNormal, 0.05);
  Measure("denormal_slowdown", ratio, "x");
  Require(ratio < 20, "denormal input renders " + Num(ratio) + " times slower than normal input");
}

double TValidator::JumpStep(int param, int32_t from, int32_t to, double rate, size_t block, uint32_t flags,
                            size_t* at) {
  auto p = New();
  p->Command(hcSampleRate, 0, static_cast<intptr_t>(rate));
  p->Param(param, from, paApplyState);
  p->Command(hcReset);
  const float a = 0.5f;
  // Blocks of 64 give 4352 frames to settle before the jump, blocks of 4096 give 20480. The reset
  // comes after the old value is applied, so the instance starts with it.
  const TBuffer dc = Constant(block * 4 + 4096, a, a);
  TBuffer out, all;
  RenderBlocks(*p, dc, out, block);  // settled at the old value
  all = out;
  p->Param(param, to, flags);
  const size_t jumpFrame = all.size();
  const TBuffer longer = Constant(static_cast<size_t>(rate) / 2 + block, a, a);  // half a second to settle
  RenderBlocks(*p, longer, out, block);
  all.insert(all.end(), out.begin(), out.end());
  double worst = 0;
  // Starts one frame before the jump, so the step from the last settled frame to the first new one
  // is included. That step is reported as frame 0.
  for (size_t i = jumpFrame - 1; i + 1 < all.size(); ++i) {
    const double d =
        std::max(std::fabs(double(all[i + 1].L) - all[i].L), std::fabs(double(all[i + 1].R) - all[i].R));
    // Written as a negation so that a NaN difference gets in as well: comparisons with NaN are
    // false. It is then turned into infinity, which exceeds the limit, whereas a NaN result would
    // slip through the ratio in NoClicks.
    if (!(d <= worst)) {
      worst = std::isnan(d) ? INFINITY : d;
      if (at) *at = i + 1 - jumpFrame;
    }
  }
  return worst;
}

// For each parameter that can move, jumps from end to end in both directions, at two rates and two
// block sizes: eight jumps, each on a new instance. A step above ClickLimit fails at once; the
// measurement is taken when none did.
void TValidator::NoClicks() {
  double worstRatio = 0;
  for (int i = 0; i < static_cast<int>(FParams.size()); ++i) {
    const auto& d = FParams[i];
    if (d.Min == d.Max) continue;
    for (double rate : {44100.0, 96000.0})
      for (size_t block : {size_t(64), size_t(4096)})
        for (auto [from, to] : {std::pair{d.Min, d.Max}, std::pair{d.Max, d.Min}}) {
          size_t at = 0;
          // Tying the flags to the block size covers both a user's edit and a restored state
          // without doubling the number of jumps.
          const uint32_t flags = block == 64 ? paUserEdit : paApplyState;
          const double step = JumpStep(i, from, to, rate, block, flags, &at);
          const double limit = ClickLimit(rate, 0.5);
          worstRatio = std::max(worstRatio, step / limit);
          Require(step <= limit, d.Name + " " + std::to_string(from) + " -> " + std::to_string(to) + " at " +
                                     Num(rate) + " Hz, blocks of " + std::to_string(block) +
                                     ": the output steps by " + Num(step) + " at frame " +
                                     std::to_string(at) + " after the change (limit " + Num(limit) + ")");
        }
  }
  Measure("largest_step_of_limit", worstRatio, "");
}

// One thread renders a constant while another keeps changing the parameters of the same instance.
// The output must stay finite and its steps within the limit for smoothed changes.
void TValidator::ThreadedParams() {
  auto p = New();
  p->Command(hcReset);
  std::atomic<bool> stop{false};
  std::atomic<size_t> changes{0};
  // The floating-point control register belongs to a thread, and a new one starts with the
  // default. Copying it gives the second thread the rounding and denormal modes of the thread that
  // renders.
  const unsigned mxcsr = _mm_getcsr();
  // The seed is drawn here, in the capture, while the thread does not exist yet. FRng itself is
  // not shared, as it has no lock.
  std::thread editor([&, seed = FRng()] {
    _mm_setcsr(mxcsr);
    std::mt19937_64 rng(seed);
    const uint32_t flagChoices[] = {paSet, paApplyState, paUserEdit};
    while (!stop.load(std::memory_order_relaxed)) {
      for (int i = 0; i < static_cast<int>(FParams.size()); ++i) {
        const auto& d = FParams[i];
        const int32_t v = std::uniform_int_distribution<int32_t>(d.Min, d.Max)(rng);
        p->Param(i, v, flagChoices[rng() % 3]);
        changes.fetch_add(1, std::memory_order_relaxed);
      }
      std::this_thread::yield();
    }
  });
  const float a = 0.5f;
  const TBuffer dc = Constant(64, a, a);
  TBuffer out(64);
  TStereoFrame last = {0, 0};
  double worst = 0;
  bool finite = true;
  size_t frames = 0;
  const double limit = ClickLimit(44100, a);
  // At least 300 ms, two seconds of audio and a good number of changes, so that the
  // threads really overlap even on a loaded machine where the second thread starts late;
  // ten seconds at most.
  const auto until = Clock::now() + std::chrono::milliseconds(300);
  const auto cap = Clock::now() + std::chrono::seconds(10);
  // The loop goes on while any of the three goals is unmet: 300 ms, 88200 frames or 1000 changes.
  // The cap ends it after ten seconds even if the other thread hardly got to run.
  while ((Clock::now() < until || frames < 44100 * 2 || changes.load(std::memory_order_relaxed) < 1000) &&
         Clock::now() < cap) {
    p->Render(dc.data(), out.data(), 64);
    for (const auto& f : out) {
      finite = finite && std::isfinite(f.L) && std::isfinite(f.R);
      // The first frame has no predecessor; last would be 0 and the start of the signal would
      // count as a click. NaN samples are caught by the finite flag, not by this maximum.
      if (frames) worst = std::max({worst, std::fabs(double(f.L) - last.L), std::fabs(double(f.R) - last.R)});
      last = f;
      ++frames;
    }
    // Ends the loop after 26460000 frames, ten minutes of audio, for a plug-in that renders very
    // quickly while the other goals are still unmet.
    if (frames > 44100 * 600) break;
  }
  // The thread must be stopped and joined before the first Require: destroying a joinable
  // std::thread during a throw would terminate the process.
  stop = true;
  editor.join();
  Measure("parameter_changes", static_cast<double>(changes.load()), "");
  Measure("frames_rendered", static_cast<double>(frames), "");
  Measure("largest_step_of_limit", worst / limit, "");
  Require(finite, "rendering while parameters change on another thread gave non-finite output");
  Require(worst <= limit, "while parameters changed on another thread the output stepped by " + Num(worst) +
                              " (limit " + Num(limit) + ")");
  // Fewer changes would mean that the threads barely overlapped, so a clean result would prove
  // nothing.
  Require(changes.load() > 100, "the second thread made only " + std::to_string(changes.load()) + " changes");
}

void TValidator::BlockInvariance() {
  // 25576 frames: three blocks of the largest size and a rest of 1000, so that each of the larger
  // sizes ends with an incomplete block.
  const TBuffer input = Noise(3 * 8192 + 1000);
  // Each rendering starts from a new instance with the same values and a reset, so the way the
  // input is divided is the only difference between them.
  auto make = [&] {
    auto p = New();
    SetRandomSeeded(*p, 4242);
    p->Command(hcReset);
    return p;
  };
  TBuffer reference;
  {
    auto p = make();
    RenderBlocks(*p, input, reference, input.size());
  }
  std::vector<size_t> sizes;
  // Fourteen powers of two from 1 to 8192, then five sizes that fall between them. Odd ones reach
  // the code that handles what is left over after groups of frames.
  for (size_t b = 1; b <= 8192; b *= 2) sizes.push_back(b);
  for (size_t b : {3, 7, 100, 441, 1000}) sizes.push_back(b);
  for (size_t b : sizes) {
    auto p = make();
    TBuffer out;
    RenderBlocks(*p, input, out, b);
    size_t at = 0;
    Require(SameBits(out, reference, &at),
            "blocks of " + std::to_string(b) + " differ from one whole block at frame " + std::to_string(at));
  }
  for (int split = 0; split < 8; ++split) {
    auto p = make();
    TBuffer out(input.size());
    // A length of 0 can be drawn, so empty blocks in the middle of the audio are tried as well.
    // The position then stays and the next draw goes on from there.
    std::uniform_int_distribution<size_t> len(0, 3000);
    for (size_t pos = 0; pos < input.size();) {
      const size_t n = std::min(len(FRng), input.size() - pos);
      p->Render(input.data() + pos, out.data() + pos, static_cast<int32_t>(n));
      pos += n;
    }
    size_t at = 0;
    Require(SameBits(out, reference, &at),
            "a random split differs from one whole block at frame " + std::to_string(at));
  }
}

// The expected audio is rendered first, one instance at a time on this thread. Fresh instances
// with the same values then render together, and any difference points to data that instances
// share.
void TValidator::MultiInstanceThreads() {
  constexpr int kThreads = 4;
  const TBuffer input = Noise(48000);
  std::vector<TBuffer> expected(kThreads), got(kThreads);
  std::vector<std::unique_ptr<TPlugInstance>> inst;
  for (int t = 0; t < kThreads; ++t) {
    auto ref = New();
    // Each pair has its own values, so an instance that picked up another's data would give
    // visibly different output.
    SetRandomSeeded(*ref, 100 + t);
    ref->Command(hcReset);
    RenderBlocks(*ref, input, expected[t], 128);
    inst.push_back(New());
    SetRandomSeeded(*inst.back(), 100 + t);
    inst.back()->Command(hcReset);
  }
  const unsigned mxcsr = _mm_getcsr();
  std::vector<std::thread> threads;
  // The threads count themselves in and wait for the others, so that they start rendering
  // together; otherwise the first could be done before the last has begun.
  std::atomic<int> ready{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      _mm_setcsr(mxcsr);
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      // Each thread writes its own element of got, and the outer vectors do not change size, so
      // the threads need no lock.
      RenderBlocks(*inst[t], input, got[t], 128);
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    size_t at = 0;
    Require(SameBits(got[t], expected[t], &at), "instance " + std::to_string(t) +
                                                    " rendered differently on its own thread from frame " +
                                                    std::to_string(at));
  }
}

// Counts the calls the plug-in makes through its import table while it renders, and watches the
// host's record log for calls that go through the host object instead.
void TValidator::RenderNoSystemCalls() {
  TImportWatch watch(FLib.Module());
  Measure("imports_watched", static_cast<double>(watch.Watched()), "");
  // With nothing watched the rest of the check would pass without having looked at anything.
  Require(watch.Watched() > 0, "the plug-in's import table could not be read");
  auto p = New();
  p->Command(hcSampleRate, 0, 48000);
  std::map<std::string, uint64_t> calls;
  std::string hostCalled;
  auto render = [&](const TBuffer& in, size_t block) {
    TBuffer out(in.size());
    for (size_t pos = 0; pos < in.size(); pos += block) {
      const auto n = static_cast<int32_t>(std::min(block, in.size() - pos));
      const size_t records = FHost.RecordCount();
      // Reset directly before Render and read directly after it. The buffer above and the commands
      // between renderings may allocate, and must not be counted.
      watch.Reset();
      p->Render(in.data() + pos, out.data() + pos, n);
      for (const auto& c : watch.Called()) calls[c.Name] += c.Calls;
      // The host object is reached through pointers, not imports: its record tells.
      if (FHost.RecordCount() != records && hostCalled.empty()) {
        // The first new record names the call. Only the first offence is kept, as one is enough
        // for the failure at the end.
        const auto r = FHost.Records()[records];
        hostCalled = r.Kind == TRecordKind::Request ? std::string(RequestName(r.Code))
                     : r.Kind == TRecordKind::Hint  ? "ShowHintText"
                                                    : "the host";
      }
    }
  };
  const TBuffer noise = Noise(8192);
  for (size_t block : {1, 3, 64, 4096}) {
    render(noise, block);
    SetRandom(*p, true);  // ramps in the next blocks
    render(noise, block);
    p->Command(hcReset);
    render(Constant(4096, 0, 0), block);
  }
  if (!calls.empty()) {
    std::string list;
    // Gives a list such as "EnterCriticalSection x4", the counts summed over the blocks rendered.
    for (const auto& [name, n] : calls) list += (list.empty() ? "" : ", ") + name + " x" + std::to_string(n);
    Fail("RenderEffect called system functions: " + list);
  }
  Require(hostCalled.empty(), "RenderEffect called the host (" + hostCalled + ")");
}

void TValidator::Performance() {
  auto p = New();
  p->Command(hcReset);
  // Keeps the best of five passes, for the same reason as in Denormals, but on one instance shared
  // by the measurements, so these also follow one another on a used object.
  auto nsPerFrame = [&](const TBuffer& in, size_t block) {
    TBuffer out;
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
      const auto t0 = Clock::now();
      RenderBlocks(*p, in, out, block);
      best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best / static_cast<double>(in.size()) * 1e9;
  };
  const TBuffer noise = Noise(44100);
  const double normal = nsPerFrame(noise, 512);
  const double small = nsPerFrame(noise, 16);
  const double silence = nsPerFrame(Constant(44100, 0, 0), 512);
  // A denormal tail: loud input, then silence right after it.
  double tail = 0;
  {
    TBuffer out;
    double best = 1e30;
    const TBuffer zeros = Constant(44100, 0, 0);
    for (int i = 0; i < 5; ++i) {
      // The loud part is rendered outside the timed section; just the silence after it counts,
      // while whatever decays in the plug-in is still running down. Its samples reach full scale.
      RenderBlocks(*p, Noise(4096, 1.0f), out, 512);
      const auto t0 = Clock::now();
      RenderBlocks(*p, zeros, out, 512);
      best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    tail = best / 44100.0 * 1e9;
  }
  Measure("render_ns_per_frame", normal, "ns");
  Measure("render_ns_per_frame_blocks_of_16", small, "ns");
  Measure("silence_ns_per_frame", silence, "ns");
  Measure("tail_ns_per_frame", tail, "ns");
  // One frame at 192 kHz lasts 1e9 / 192000, about 5208 ns. A plug-in that needs 52 ns per frame
  // is therefore shown as about 100 times real time.
  const double realtime = 1e9 / 192000.0;
  Note("render " + Num(normal) + " ns/frame (" + Num(realtime / std::max(normal, 1e-3)) +
       "x real time at 192 kHz); silence " + Num(silence) + " ns/frame; denormal tail " + Num(tail) +
       " ns/frame");
  // Only the ordinary rendering can fail this check; the figures for small blocks, silence and
  // tail are there to be compared.
  Require(normal < realtime,
          "rendering takes " + Num(normal) + " ns per frame, slower than real time at 192 kHz");
}

void TValidator::EditorLifecycle() {
  if (!HasEditor()) return;
  // One frame serves all rounds, so its own window is in both counts and cancels out.
  const TFrame frame(Desk(), 0, 0, false);
  // Nothing of the plug-in is alive between rounds, so every round also starts and ends
  // the library's own process-wide state.
  auto round = [&] {
    auto p = New();
    Require(ShowEditor(*p, frame), "the editor did not come up again");
    Desk().Pump(5);
    p->Command(hcEditor, 0, 0);
    Desk().Pump(1);
    p.reset();
    Desk().Pump(1);
  };
  for (int i = 0; i < 3; ++i) round();  // first-use caches
  const TProcessCounts before = Desk().Counts();
  const auto t0 = Clock::now();
  for (int i = 0; i < 100; ++i) round();
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  const TProcessCounts after = Desk().Counts();
  // Signed in floating point, so memory that shrank shows as a negative growth.
  const double kb = double(after.PrivateBytes - before.PrivateBytes) / 1024.0;
  Measure("windows_left", double(after.Windows - before.Windows), "windows");
  Measure("private_memory_growth", kb, "KiB");
  // A hundred rounds took this many seconds, so one round takes seconds * 1000 / 100 milliseconds.
  Measure("round_ms", seconds * 10.0, "ms");
  std::string gdi = "GDI and USER objects not counted by this system";
  // A negative count stands for a system that does not report these objects; the comparison is
  // skipped then and the note says so.
  if (before.GdiObjects >= 0 && after.GdiObjects >= 0) {
    Measure("gdi_objects_left", double(after.GdiObjects - before.GdiObjects), "objects");
    Measure("user_objects_left", double(after.UserObjects - before.UserObjects), "objects");
    gdi = std::to_string(after.GdiObjects - before.GdiObjects) + " GDI and " +
          std::to_string(after.UserObjects - before.UserObjects) + " USER objects left";
    Require(
        after.GdiObjects <= before.GdiObjects,
        "100 rounds left " + std::to_string(after.GdiObjects - before.GdiObjects) + " GDI objects behind");
    Require(
        after.UserObjects <= before.UserObjects,
        "100 rounds left " + std::to_string(after.UserObjects - before.UserObjects) + " USER objects behind");
  }
  Require(after.Windows <= before.Windows,
          "100 rounds left " + std::to_string(after.Windows - before.Windows) + " windows behind");
  // The heap keeps some of what it was given back; a leak grows with every round.
  Require(kb < 1024, "100 rounds grew the private memory by " + Num(kb) + " KiB");
  Note(Num(seconds * 10.0) + " ms per round; windows " + std::to_string(after.Windows - before.Windows) +
       " left; " + gdi + "; private memory " + Num(kb) + " KiB more");
}

void TValidator::EditorSnapshot() {
  if (!HasEditor()) return;
  auto p = New();
  // Without an editor window, a snapshot writes nothing.
  std::vector<uint8_t> untouched(64, 0xA5);
  // The buffer has room for the 4 x 4 x 3 = 48 bytes asked for, so a plug-in that draws anyway is
  // caught by the pattern and does not damage other memory.
  TEditorSnapshot none{untouched.data(), 4, 4, 0, 0, 0};
  p->Command(hcSnapshot, 0, reinterpret_cast<intptr_t>(&none));
  Require(none.WidthWritten == 0 && none.HeightWritten == 0 && untouched == std::vector<uint8_t>(64, 0xA5),
          "a snapshot before the editor was shown wrote something");
  const TFrame frame(Desk(), 0, 0, false);
  Require(ShowEditor(*p, frame), "the editor did not come up");
  Desk().Pump(50);
  int32_t four[4] = {}, two[2] = {};
  p->Command(hcEditorSize, reinterpret_cast<intptr_t>(four), reinterpret_cast<intptr_t>(two));
  const int32_t fw = four[0], fh = four[1];
  Require(fw > 0 && fh > 0 && fw <= 8192 && fh <= 8192,
          "hcEditorSize gives " + std::to_string(fw) + " x " + std::to_string(fh));
  constexpr size_t kGuard = 64;
  constexpr uint8_t kMark = 0xA5;
  struct TSize {
    int32_t W, H;
  };
  for (const TSize want : {TSize{fw, fh}, TSize{100, 50}, TSize{1, 1}}) {
    // The request is an upper bound, cut to the editor's size: an editor of 80 x 40 asked for 100
    // x 50 must write 80 x 40.
    const int32_t w = std::min(want.W, fw), h = std::min(want.H, fh);
    const size_t bytes = static_cast<size_t>(w) * h * 3;
    // A marked guard of 64 bytes on both sides of the pixels: the 1 x 1 picture has 3 bytes in a
    // buffer of 131. The plug-in is given the address behind the first guard.
    std::vector<uint8_t> buffer(kGuard + bytes + kGuard, kMark);
    TEditorSnapshot r{buffer.data() + kGuard, want.W, want.H, 0, 0, 0};
    p->Command(hcSnapshot, 0, reinterpret_cast<intptr_t>(&r));
    const std::string what =
        "a snapshot of at most " + std::to_string(want.W) + " x " + std::to_string(want.H);
    Require(r.WidthWritten == w && r.HeightWritten == h,
            what + " wrote " + std::to_string(r.WidthWritten) + " x " + std::to_string(r.HeightWritten) +
                ", not " + std::to_string(w) + " x " + std::to_string(h));
    for (size_t i = 0; i < kGuard; ++i) {
      Require(buffer[i] == kMark, what + " wrote before the buffer");
      Require(buffer[kGuard + bytes + i] == kMark, what + " wrote past its " + std::to_string(bytes) +
                                                       " bytes (at byte " + std::to_string(bytes + i) + ")");
    }
  }
  // A record already written is left alone.
  std::vector<uint8_t> buffer(300, kMark);
  // The sizes written are already 3 and 4, which marks the record as done; neither they nor the
  // 300 bytes may change.
  TEditorSnapshot done{buffer.data(), 10, 10, 0, 3, 4};
  p->Command(hcSnapshot, 0, reinterpret_cast<intptr_t>(&done));
  Require(done.WidthWritten == 3 && done.HeightWritten == 4 && buffer == std::vector<uint8_t>(300, kMark),
          "a snapshot request whose width written was not 0 changed the record or the buffer");
  p->Command(hcEditor, 0, 0);
  Note("editor " + std::to_string(fw) + " x " + std::to_string(fh) + "; 100 x 50 and 1 x 1 exact");
}

// Opens two instances side by side and checks that hints carry the tag of the editor under the
// pointer. A plug-in that keeps its current instance in a global would send the tag of the one
// opened last.
void TValidator::EditorHints() {
  if (!HasEditor()) return;
  auto a = New(), b = New();
  const TFrame fa(Desk(), 20, 20, true);
  int32_t w = 0, h = 0;
  Require(ShowEditor(*a, fa), "the editor did not come up");
  Require(Desk().ClientSize(a->Object()->EditorWindow, w, h), "the editor window has no size");
  // Moved right by the width of the first editor and 60 more. Both frames are really shown,
  // because the pointer has to reach them.
  const TFrame fb(Desk(), 20 + w + 60, 20, true);
  Require(ShowEditor(*b, fb), "the second editor did not come up");
  Desk().Pump(100);
  // Sweep the pointer over one editor until it sends a hint; every hint sent meanwhile
  // must carry that instance's tag.
  auto sweep = [&](TPlugInstance& p, const char* which) {
    const intptr_t window = p.Object()->EditorWindow;
    int32_t ew = 0, eh = 0;
    Desk().ClientSize(window, ew, eh);
    const size_t from = FHost.RecordCount();
    // A grid of 8 pixels with a 35 ms wait at each point. An editor of 400 x 300 has 50 x 37 =
    // 1850 points, so a sweep without a hint takes over a minute, which the check's time limit has
    // to allow.
    for (int32_t y = 4; y < eh; y += 8)
      for (int32_t x = 4; x < ew; x += 8) {
        Desk().PointAt(window, x, y);
        Desk().Pump(35);
        const auto records = FHost.Records();
        for (size_t i = from; i < records.size(); ++i) {
          if (records[i].Kind != TRecordKind::Hint) continue;
          Require(records[i].Tag == p.Tag(), std::string("with the pointer over the ") + which +
                                                 " editor the hint \"" + records[i].Text +
                                                 "\" came from another instance (tag " +
                                                 std::to_string(records[i].Tag) + ")");
          return records[i].Text;
        }
      }
    Fail(std::string("the pointer went over the whole ") + which + " editor and no hint came");
  };
  const std::string first = sweep(*a, "first"), second = sweep(*b, "second");
  a->Command(hcEditor, 0, 0);
  b->Command(hcEditor, 0, 0);
  Note("first editor: \"" + first + "\"; second: \"" + second + "\"");
}

// Compares pictures: an editor that never had audio, one with loud audio, and the same one after
// hcEnable 0. The last has to become equal to the first although the audio goes on.
void TValidator::EditorEnable() {
  if (!HasEditor()) return;
  const TFrame frame(Desk(), 0, 0, false);
  int32_t w = 0, h = 0;
  // The picture of an editor that never saw audio.
  std::vector<uint8_t> quiet;
  {
    auto fresh = New();
    Require(ShowEditor(*fresh, frame), "the editor did not come up");
    Desk().Pump(100);
    quiet = Picture(*fresh, w, h);
    fresh->Command(hcEditor, 0, 0);
  }
  auto p = New();
  p->Command(hcSampleRate, 0, 44100);
  p->Command(hcEnable, 0, 1);
  p->Command(hcReset);
  Require(ShowEditor(*p, frame), "the editor did not come up");
  // 441 frames are the 10 ms at 44100 Hz that RunAudio expects of a block.
  const TBuffer loud = Constant(441, 0.99f, 0.99f);
  RunAudio(*p, loud, 0.5);
  int32_t w1 = 0, h1 = 0;
  const auto playing = Picture(*p, w1, h1);
  // An editor that looks the same with and without audio, or changed its size, gives nothing to
  // compare. The check then passes with a note.
  if (playing == quiet || w1 != w || h1 != h) {
    p->Command(hcEditor, 0, 0);
    Note("the editor's picture does not follow the audio: nothing to check");
    return;
  }
  // Disabled: whatever the audio, the editor falls back to the picture of silence (a
  // meter's hold and fall take their time).
  p->Command(hcEnable, 0, 0);
  std::vector<uint8_t> now;
  double waited = 0;
  // Looks again after each half second. A match in the third turn leaves waited at 1.0, which is
  // why 0.5 is added for the report.
  for (; waited < 6; waited += 0.5) {
    RunAudio(*p, loud, 0.5);
    now = Picture(*p, w1, h1);
    if (now == quiet) break;
  }
  p->Command(hcEditor, 0, 0);
  size_t differ = 0;
  // Counts pixels, three bytes each, so the message tells a small remainder from a meter that is
  // still running.
  for (size_t i = 0; i < now.size(); i += 3)
    if (std::memcmp(&now[i], &quiet[i], 3) != 0) ++differ;
  Measure("seconds_to_silence", waited + 0.5, "s");
  Require(differ == 0, "with hcEnable 0 and audio running for 6 s the editor still shows sound (" +
                           std::to_string(differ) + " pixels differ from an editor that never had audio)");
  Note("silent after " + Num(waited + 0.5) + " s of audio with hcEnable 0");
}

void TValidator::EditorException() {
  if (!HasEditor()) return;
  using TInject = void (*)(const char* operation, int32_t fault);
  // Looks up an optional export of the plug-in. Without it the check passes with a note, since
  // there is no other way here to make the editor throw.
  const auto inject = reinterpret_cast<TInject>(Desk().LibraryExport(FLib.Module(), "VbInjectFault"));
  if (!inject) {
    Note("not checked: the plug-in has no fault hook (VbInjectFault), as in its test build");
    return;
  }
  auto p = New();
  const TFrame frame(Desk(), 0, 0, false);
  Require(ShowEditor(*p, frame), "the editor did not come up");
  const size_t from = FHost.RecordCount();
  // The fault is armed after the editor is up and after the mark, so that the exception arises in
  // the editor's tick while the messages are pumped, and its record lies behind the mark.
  inject("EditorTick", 1);
  Desk().Pump(300);
  inject("", 0);
  p->Command(hcEditor, 0, 0);
  const auto records = FHost.Records();
  // Lower case on both sides, because a trace may spell the module's file name in another case
  // than the path does.
  const std::string module = Lower(TEditorDesk::FileName(FLib.Path()));
  for (size_t i = from; i < records.size(); ++i) {
    const auto& r = records[i];
    // The first hrException after the mark decides: it must carry this instance's tag, name the
    // operation and have a trace that mentions the module.
    if (r.Kind != TRecordKind::Request || r.Code != hrException) continue;
    Require(r.Tag == p->Tag(), "the exception came with another instance's tag");
    Require(r.Text.find("EditorTick") != std::string::npos, "the exception's message is \"" + r.Text + "\"");
    Require(Lower(r.Trace).find(module) != std::string::npos,
            "the exception's trace does not name " + module + ": \"" + r.Trace.substr(0, 200) + "\"");
    Note("\"" + r.Text + "\", the trace naming " + module);
    return;
  }
  Fail("an exception thrown in the editor's tick did not reach the host as hrException");
}

void TValidator::EditorIdleCpu() {
  if (!HasEditor()) return;
  auto p = New();
  const TFrame frame(Desk(), 20, 20, true);
  Require(ShowEditor(*p, frame), "the editor did not come up");
  Desk().Pump(500);  // painted and settled
  const double cpu0 = Desk().ProcessCpuSeconds();
  const auto t0 = Clock::now();
  Desk().Pump(3000);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  // The CPU time is that of the whole process, as a share of one core: 0.03 s over 3 s of waiting
  // is 1 %. Several busy threads could bring it above 100.
  const double percent = (Desk().ProcessCpuSeconds() - cpu0) / wall * 100.0;
  p->Command(hcEditor, 0, 0);
  Measure("idle_cpu_percent", percent, "%");
  Note(Num(percent) + " % of one core over " + Num(wall) + " s with the editor shown");
  Require(percent <= 2.0, "the idle editor costs " + Num(percent) + " % of one core (at most 2 %)");
}

std::optional<TValidator::TMenuSpot> TValidator::FindMenuSpot(TPlugInstance& p) {
  if (FMenuSearched) return FMenuSpot;
  // Set before the search, so it is not repeated even when it ends by a throw.
  FMenuSearched = true;
  // Two entries are offered during the search, so that a plug-in's menu has something to ask the
  // host for; the request is what reveals the parameter.
  const TOfferedEntries offered(FHost, {{"Automate", 0}, {"Learn controller", 0}});
  const intptr_t window = p.Object()->EditorWindow;
  int32_t w = 0, h = 0;
  Require(Desk().ClientSize(window, w, h), "the editor window has no size");
  // The pointer goes over the editor; where a control sends a hint, a right-click is tried.
  size_t hints = FHost.Count(TRecordKind::Hint, -1, p.Tag());
  std::string mute;  // a menu that asked for no entries: worth a failure if no other is found
  for (int32_t y = 4; y < h; y += 8)
    for (int32_t x = 4; x < w; x += 8) {
      Desk().PointAt(window, x, y);
      Desk().Pump(35);
      if (FHost.Count(TRecordKind::Hint, -1, p.Tag()) == hints) continue;
      const size_t from = FHost.RecordCount();
      bool open = false;
      // The single step asks whether a menu is open and presses nothing; the step that
      // RightClickThen appends closes it again.
      RightClickThen(p, {x, y, 0}, {[&] { open = Navigate(p, 10, 0) == 1; }});
      // Read again because the click and the menu may have sent hints of their own, which would
      // make the next point look like a new control.
      hints = FHost.Count(TRecordKind::Hint, -1, p.Tag());
      if (!open) continue;
      const auto records = FHost.Records();
      // The first entry request names the parameter the menu belongs to. The spot is remembered
      // and answered to the later menu checks.
      for (size_t i = from; i < records.size(); ++i)
        if (records[i].Kind == TRecordKind::Request && records[i].Code == hrMenuEntry) {
          FMenuSpot = TMenuSpot{x, y, static_cast<int32_t>(records[i].Index)};
          return FMenuSpot;
        }
      if (mute.empty())
        mute = "a right-click at (" + std::to_string(x) + ", " + std::to_string(y) +
               ") opened a menu (hcNavigate answered 1) that asked the host for no entries (hrMenuEntry)";
    }
  // Reached when no point gave a usable menu. If some menu opened without asking for entries, that
  // is a failure; if none opened at all, the caller just notes it.
  Require(mute.empty(), mute);
  return std::nullopt;
}

// The common start of the menu checks. An empty answer means that a note has been written and the
// check should return and pass.
std::optional<TValidator::TMenuDesk> TValidator::MenuDesk() {
  if (!HasEditor()) return std::nullopt;
  TMenuDesk d{New(), std::make_unique<TFrame>(Desk(), 20, 20, true), {}};
  Require(ShowEditor(*d.Plug, *d.Frame), "the editor did not come up");
  Desk().Pump(200);
  const auto spot = FindMenuSpot(*d.Plug);
  if (!spot) {
    // The editor is hidden before d goes out of scope, since the frame's window is destroyed
    // first.
    d.Plug->Command(hcEditor, 0, 0);
    Note("a right-click on each control of the editor opened no menu: nothing to check");
    return std::nullopt;
  }
  d.Spot = *spot;
  return d;
}

void TValidator::MenuNoEntries() {
  auto d = MenuDesk();
  if (!d) return;
  TPlugInstance& p = *d->Plug;
  const int32_t param = d->Spot.Param;
  MoveAway(p, param);
  const TOfferedEntries offered(FHost, {});
  // The mark is taken after MoveAway and just before the click, so the lists below hold what this
  // popup caused and nothing earlier.
  const size_t from = FHost.RecordCount();
  // Down, Down, Enter: with one item the second Down wraps round to it.
  bool open = false;
  // Three steps 150 ms apart: see that the menu is open and press Down, press Down again, press
  // Enter. If an entry of an earlier popup were left, the second Down would land on it and not
  // wrap round to the reset.
  RightClickThen(p, d->Spot,
                 {[&] { open = Navigate(p, 10, 0) == 1 && Navigate(p, 0, 1) == 1; },
                  [&] { Navigate(p, 0, 1); }, [&] { Navigate(p, 10, 1); }});
  p.Command(hcEditor, 0, 0);
  Require(open, "with the host offering no entries, a right-click on the control of " + ParamName(param) +
                    " opened no menu");
  const auto asked = EntriesAsked(from, param);
  // The menu learns how many entries there are by asking until the host has none, so with an empty
  // list it asks for entry 0 and stops.
  Require(asked == std::vector<intptr_t>{0}, "with no entries offered the menu asked for entries " +
                                                 List(asked) +
                                                 ": it should ask for entry 0 and stop at the empty answer");
  const auto actions = MenuActions(from);
  // The message reads actions[0] only behind a test, because it is built even when the list is
  // empty.
  Require(actions.empty(), "Down, Down, Enter chose the host entry " +
                               std::to_string(actions.empty() ? 0 : actions[0].second) +
                               ", which the host no longer offers: an item was left from an earlier popup");
  const int32_t value = p.Get(param);
  Require(value == FParams[param].Default, "Down, Down, Enter in a menu of one item left " +
                                               ParamName(param) + " at " + std::to_string(value) +
                                               ", not its default " + std::to_string(FParams[param].Default));
  Note("the menu of " + ParamName(param) + " at (" + std::to_string(d->Spot.X) + ", " +
       std::to_string(d->Spot.Y) + "): one item, the reset");
}

void TValidator::MenuEntries() {
  auto d = MenuDesk();
  if (!d) return;
  TPlugInstance& p = *d->Plug;
  const int32_t param = d->Spot.Param;
  // Four entries, the third disabled: four Downs pass the reset, two entries and the
  // disabled one, and land on the last.
  {
    // In a block of its own, so the first list is withdrawn before the second popup sets its own.
    const TOfferedEntries offered(
        FHost,
        {{"Automate", 0}, {"Learn controller", hmChecked}, {"Not available", hmDisabled}, {"Forget", 0}});
    const size_t from = FHost.RecordCount();
    bool open = false;
    std::vector<TStep> steps = {[&] { open = Navigate(p, 10, 0) == 1; }};
    // Each Down is a step of its own. The keys go to the reset, "Automate" and "Learn controller",
    // and the fourth passes over the disabled entry to "Forget", which is entry 3.
    for (int i = 0; i < 4; ++i) steps.push_back([&] { Navigate(p, 0, 1); });
    steps.push_back([&] { Navigate(p, 10, 1); });
    RightClickThen(p, d->Spot, std::move(steps));
    Require(open, "a right-click on the control of " + ParamName(param) + " opened no menu");
    const auto asked = EntriesAsked(from, param);
    // Four entries take five requests, the last being the one that finds no more.
    Require(asked == std::vector<intptr_t>({0, 1, 2, 3, 4}),
            "with four entries offered the menu asked for entries " + List(asked) + ", not (0, 1, 2, 3, 4)");
    const auto actions = MenuActions(from);
    Require(actions == std::vector<std::pair<intptr_t, intptr_t>>{{param, 3}},
            "choosing the last of four entries (the third disabled) should call the host with (0, " +
                std::to_string(param) + ", 3); it called it " + std::to_string(actions.size()) + " time(s)" +
                (actions.empty() ? std::string()
                                 : ", first with (0, " + std::to_string(actions[0].first) + ", " +
                                       std::to_string(actions[0].second) + ")"));
  }
  // The next popup offers one entry: three Downs wrap round to the reset, unless the
  // entries of the last popup are still there.
  MoveAway(p, param);
  // One entry besides the reset: the three Downs go to the reset, to the entry and back to the
  // reset, and Enter then restores the default that MoveAway left.
  const TOfferedEntries offered(FHost, {{"Only this", 0}});
  const size_t from = FHost.RecordCount();
  bool open = false;
  std::vector<TStep> steps = {[&] { open = Navigate(p, 10, 0) == 1; }};
  for (int i = 0; i < 3; ++i) steps.push_back([&] { Navigate(p, 0, 1); });
  steps.push_back([&] { Navigate(p, 10, 1); });
  RightClickThen(p, d->Spot, std::move(steps));
  p.Command(hcEditor, 0, 0);
  Require(open, "the second right-click on the control of " + ParamName(param) + " opened no menu");
  const auto asked = EntriesAsked(from, param);
  Require(asked == std::vector<intptr_t>({0, 1}),
          "with one entry offered the menu asked for entries " + List(asked) + ", not (0, 1)");
  const auto actions = MenuActions(from);
  Require(actions.empty(), "in the second popup, with one entry offered, three Downs and Enter chose entry " +
                               std::to_string(actions.empty() ? 0 : actions[0].second) +
                               ": the menu still holds entries of the first popup");
  // Together with the empty list of actions this shows that Enter hit the reset, and not merely
  // that no host entry was chosen.
  Require(p.Get(param) == FParams[param].Default,
          "in the second popup three Downs should wrap round to the reset; " + ParamName(param) + " is " +
              std::to_string(p.Get(param)));
  Note("entries asked for in order, entry 3 chosen with (0, " + std::to_string(param) +
       ", 3), none left for the next popup");
}

// Checks the answers of hcNavigate with no menu, with one open and after it was closed, and that
// moving around chooses nothing.
void TValidator::MenuNavigate() {
  auto d = MenuDesk();
  if (!d) return;
  TPlugInstance& p = *d->Plug;
  const int32_t param = d->Spot.Param;
  const int32_t known[] = {0, 1, 3, 7, 10, 11, 13, 14, 40, 41, 42, 43};
  for (int32_t action : known)
    for (intptr_t amount : {intptr_t(-1), intptr_t(0), intptr_t(1)})
      Require(Navigate(p, action, amount) == 0, "with the editor shown and no menu open, hcNavigate (" +
                                                    std::to_string(action) + ", " + std::to_string(amount) +
                                                    ") answered non-zero");
  const size_t from = FHost.RecordCount();
  // The start value -1 is neither of the expected answers, so a step that did not get one cannot
  // pass for a good result.
  intptr_t known0 = -1, unknown = -1, down0 = -1, escape0 = -1, still = -1, escape = -1;
  bool moved = false;
  RightClickThen(p, d->Spot,
                 {[&] {
                    // Known actions whose amount does not hold: answered, but no key.
                    known0 = Navigate(p, 10, 0);
                    unknown = Navigate(p, 99, 1);
                    down0 = Navigate(p, 0, 0);
                    escape0 = Navigate(p, 11, 0);
                  },
                  [&] {
                    // Asked in a later step, so that a key wrongly pressed by the amounts of 0
                    // would have had time to close the menu.
                    still = Navigate(p, 10, 0);
                    // Evaluation stops at the first answer that is not 1, so moved tells that one
                    // failed but not which.
                    moved = Navigate(p, 0, 1) == 1 && Navigate(p, 1, -1) == 1 && Navigate(p, 14, 1) == 1;
                  },
                  [&] { escape = Navigate(p, 11, 1); }});
  // Asks with an amount that would press Enter, so it must answer 0 after the menu has gone.
  const intptr_t after = Navigate(p, 10, 1);
  p.Command(hcEditor, 0, 0);
  Require(known0 == 1,
          "with the menu open hcNavigate (10, 0) answered " + std::to_string(known0) + ", not 1");
  Require(unknown == 0,
          "with the menu open the unknown action 99 answered " + std::to_string(unknown) + ", not 0");
  Require(down0 == 1 && escape0 == 1, "with the menu open (0, 0) and (11, 0) answered " +
                                          std::to_string(down0) + " and " + std::to_string(escape0) +
                                          ", not 1");
  Require(still == 1,
          "after (10, 0), (0, 0) and (11, 0) the menu had closed: an action whose amount does not "
          "hold must press no key");
  Require(moved, "Down (0, 1), Up (1, -1) and Down (14, 1) were not all answered 1 with the menu open");
  Require(escape == 1, "Escape (11, 1) with the menu open answered " + std::to_string(escape));
  Require(after == 0, "after Escape (11, 1) a menu was still open: hcNavigate (10, 1) answered 1");
  Require(MenuActions(from).empty() && Edits(from, param).empty(),
          "moving in the menu and leaving it with Escape chose an item");
  Note("answered only while the menu was open; no key for an amount that does not hold; Escape closed it");
}

void TValidator::MenuReset() {
  auto d = MenuDesk();
  if (!d) return;
  TPlugInstance& p = *d->Plug;
  const int32_t param = d->Spot.Param;
  const TParamInfo& info = FParams[param];
  MoveAway(p, param);
  const int32_t away = p.Get(param);
  const size_t from = FHost.RecordCount();
  bool open = false;
  // One Down from the freshly opened menu lands on its first item, the reset, and Enter chooses
  // it.
  RightClickThen(
      p, d->Spot,
      {[&] { open = Navigate(p, 10, 0) == 1 && Navigate(p, 0, 1) == 1; }, [&] { Navigate(p, 10, 1); }});
  p.Command(hcEditor, 0, 0);
  Require(open, "a right-click on the control of " + ParamName(param) + " opened no menu");
  const int32_t value = p.Get(param);
  Require(value == info.Default, "\"Reset\" (Down, Enter) left " + ParamName(param) + " at " +
                                     std::to_string(value) + ", not its default " +
                                     std::to_string(info.Default));
  // Several edits are allowed on the way; the last one has to carry the default.
  const auto edits = Edits(from, param);
  Require(!edits.empty() && edits.back() == info.Default,
          "\"Reset\" moved " + ParamName(param) + " from " + std::to_string(away) + " to its default " +
              std::to_string(info.Default) + " without telling the host (no ParamEdited with that value)");
  Require(MenuActions(from).empty(), "\"Reset\" also called the host's menu dispatcher");
  Note(ParamName(param) + " from " + std::to_string(away) + " back to " + std::to_string(info.Default) +
       ", reported as an edit");
}

// ---------------------------------------------------------------------------

TValidateReport TValidator::Run() {
  FReport.Plugin = FLib.Path();
  FReport.Seed = FOptions.Seed;
  // Published before the first check and withdrawn after the last, for ReportInProgress.
  gReport = &FReport;
  // Room for the whole table at once, so adding a check does not move the entries that FCurrent
  // and readers of the report point into.
  FReport.Checks.reserve(std::size(kChecks));
  // A check that hangs inside the plug-in cannot be unwound: the watchdog
  // names it, hands over the report so far and ends the run.
  TWatchdog watchdog(FOptions.CheckTimeoutSeconds, [this](const char* check, double seconds) {
    std::fflush(stdout);
    std::fprintf(stderr, "plughost: FAIL %s: the check did not finish within %.0f s\n", check, seconds);
    std::fflush(stderr);
    if (FOptions.OnHang) {
      // Works on a copy, in which the last entry, the one that hangs, gets a new detail. Its
      // Passed is still false. The hung thread is not touched.
      TValidateReport copy = FReport;
      copy.Crashed = check;
      if (!copy.Checks.empty()) copy.Checks.back().Detail = "the check did not finish";
      FOptions.OnHang(copy);
    }
    // Leaves without running destructors or exit handlers, which could wait for the hung plug-in
    // again. The process ends with status 3.
    std::_Exit(3);
  });
  for (const auto& def : kChecks) {
    if (!FOptions.Only.empty() &&
        std::find(FOptions.Only.begin(), FOptions.Only.end(), def.Name) == FOptions.Only.end() &&
        std::string(def.Name) != "descriptor")
      continue;
    // Entered as not passed before it starts, so a report read in the middle of the check, or
    // after a crash, does not count it as a success.
    FReport.Checks.push_back({def.Name, def.Title, false, "", 0, {}});
    FCurrent = &FReport.Checks.back();
    // Each check draws from its own generator: replaying one check with the
    // same seed gives the same numbers whatever ran before it.
    uint64_t h = FOptions.Seed * 0x9E3779B97F4A7C15ull;
    for (const char* c = def.Name; *c; ++c) h = (h ^ static_cast<uint8_t>(*c)) * 0x100000001B3ull;
    FRng.seed(h);
    gCurrent = def.Name;
    watchdog.Arm(def.Name);
    const auto t0 = Clock::now();
    try {
      (this->*def.Fn)();
      FCurrent->Passed = true;
    } catch (const TCheckFailure& f) {
      // The failure text replaces a note the check may already have written.
      FCurrent->Detail = f.Message;
    } catch (const std::exception& e) {
      FCurrent->Detail = e.what();
    }
    FCurrent->Seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Disarmed before OnCheck, so time spent in the callback does not count as a hang.
    watchdog.Disarm();
    gCurrent = "";
    if (FOptions.OnCheck) FOptions.OnCheck(*FCurrent);
    if (std::string(def.Name) == "descriptor" && !FCurrent->Passed) break;  // nothing else can be trusted
  }
  gReport = nullptr;
  return FReport;
}

}  // namespace

// An empty report does not count as passed, although all_of answers true for an empty range.
bool TValidateReport::AllPassed() const noexcept {
  return Crashed.empty() && !Checks.empty() &&
         std::all_of(Checks.begin(), Checks.end(), [](const TCheckResult& c) { return c.Passed; });
}

size_t TValidateReport::PassedCount() const noexcept {
  return static_cast<size_t>(
      std::count_if(Checks.begin(), Checks.end(), [](const TCheckResult& c) { return c.Passed; }));
}

std::string TValidateReport::Json() const {
  TJsonWriter w;
  w.BeginObject();
  w.Key("plugin").String(Plugin);
  w.Key("seed").Integer(static_cast<int64_t>(Seed));
  w.Key("passed").Bool(AllPassed());
  w.Key("checks_passed").Integer(static_cast<int64_t>(PassedCount()));
  w.Key("checks_run").Integer(static_cast<int64_t>(Checks.size()));
  // Written only for a run that ended inside a check, so its presence alone tells a crash or hang
  // from an ordinary failure.
  if (!Crashed.empty()) w.Key("crashed_in").String(Crashed);
  w.Key("checks").BeginArray();
  for (const auto& c : Checks) {
    w.BeginObject();
    w.Key("name").String(c.Name);
    w.Key("title").String(c.Title);
    w.Key("passed").Bool(c.Passed);
    w.Key("detail").String(c.Detail);
    w.Key("seconds").Number(c.Seconds);
    // An object keyed by measurement name, so a check should not use one name twice.
    w.Key("measurements").BeginObject();
    for (const auto& m : c.Measurements) {
      w.Key(m.Name).BeginObject();
      w.Key("value").Number(m.Value);
      w.Key("unit").String(m.Unit);
      w.EndObject();
    }
    w.EndObject();
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return w.Text();
}

// Reads just the static table, so the checks can be listed without a plug-in being loaded.
std::vector<std::pair<std::string, std::string>> ValidatorChecks() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& c : TValidator::kChecks) out.emplace_back(c.Name, c.Title);
  return out;
}

// The validator is local: its host and desk end here, and the report goes back by value. The
// library must stay loaded until this returns.
TValidateReport Validate(TPlugLibrary& library, const TValidateOptions& options) {
  TValidator v(library, options);
  return v.Run();
}

const char* CurrentCheck() noexcept { return gCurrent.load(); }
// Null outside a run. The report belongs to the thread that runs the checks and may change while
// it is being read.
const TValidateReport* ReportInProgress() noexcept { return gReport.load(); }

}  // namespace vb
