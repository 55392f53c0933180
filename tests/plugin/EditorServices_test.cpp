// The framework's editor services on the headless window side: the open-editor list with
// hint tracking and EditorTick on the animation clock, hints routed to the instance whose
// editor holds the control, the exception handler bound to one live instance, snapshots.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "controls/QuickControls.h"
#include "controls/QuickSelector.h"
#include "graphics/DIBmp.h"
#include "plugin/PlugEntry.h"
#include "plugin/TestPlug.h"
#include "tests/plugin/TestHost.h"
#include "toolkit/HeadlessWindows.h"

namespace vb {
namespace {

using vbtest::TTestHost;

constexpr uint32_t kTopColour = 0xFF102030, kBottomColour = 0xFFA0B0C0;

// The editor panel: a paint root whose top half and bottom half differ, so a picture
// turned upside down or shifted by a row shows.
class TPanel : public TQuickCustomControl {
 public:
  explicit TPanel(TComponent* owner) : TQuickCustomControl(owner) { SetPaintRoot(true); }
  void Paint() override {
    TDIB* s = QuickCanvas()->Surface();
    if (!s || QuickCanvas()->FrontPass()) return;
    s->FillRect({0, 0, Width(), Height() / 2}, kTopColour);
    s->FillRect({0, Height() / 2, Width(), Height()}, kBottomColour);
  }
};

class TSpot : public TQuickGraphicControl {
 public:
  explicit TSpot(TComponent* owner) : TQuickGraphicControl(owner) {}
};

// A parameter's control: a value selector.
class TKnob : public TCustomSelector {
 public:
  explicit TKnob(TComponent* owner) : TCustomSelector(owner) {}
  void SetValueEx(int32_t value, bool) override { FValue = value; }
};

// A framework object with a stand-in editor: a form holding a 227 x 148 panel, a control
// with a hint and a parameter's selector; the panel goes into the host's window on
// hcEditor. Its hint for a parameter names the index and the value it was given.
class TEditorPlug : public TNativeVelkanPlug {
 public:
  TEditorPlug(intptr_t tag, THostObjectView* host) : TNativeVelkanPlug(tag, host) {
    PlugInfo = &BalanceDescriptor();
    auto* form = CreateComponent<TForm>(nullptr);
    SetEditorForm(form);
    Panel = new TPanel(form);
    Panel->SetBounds(0, 0, 227, 148);
    Spot = new TSpot(form);
    Spot->SetBounds(20, 30, 40, 20);
    Spot->SetParent(Panel);
    Spot->SetTag(5);
    Knob = new TKnob(form);
    Knob->SetBounds(100, 30, 40, 40);
    Knob->SetParent(Panel);
    Knob->SetTag(1);
    Knob->SetHint("Volume|^b^aVolume");
  }
  void TransferState(IStream*, int32_t) override {}
  void QueryName(int32_t, int32_t, intptr_t, char*) override {}
  int32_t ParamAccess(int32_t index, int32_t value, uint32_t flags) override {
    if (flags & paHint) ShowParamHint(std::to_string(value), "Param " + std::to_string(index) + ": ");
    return value;
  }
  void RenderEffect(const TStereoFrame*, TStereoFrame*, int32_t) override {}
  intptr_t HostCommand(int32_t command, intptr_t index, intptr_t value) override {
    const intptr_t answer = TNativeVelkanPlug::HostCommand(command, index, value);
    if (command == hcEditor) {
      Panel->SetParentWindow(value ? reinterpret_cast<void*>(value) : nullptr);
      EditorWindow = value ? reinterpret_cast<intptr_t>(Panel->Handle()) : 0;
    }
    return answer;
  }
  TPanel* Panel = nullptr;
  TSpot* Spot = nullptr;
  TKnob* Knob = nullptr;
};

class EditorServices : public ::testing::Test {
 protected:
  void SetUp() override {
    auto ws = std::make_unique<THeadlessWindowSystem>();
    Sys = ws.get();
    Application().SetWindowSystem(std::move(ws));
    PlugLibraryStartUp();
  }
  void TearDown() override {
    for (void* w : Windows) Sys->DestroyForeignWindow(w);
    Application().ProcessMessages();
    PlugLibraryShutDown();
  }
  // Creates an instance and shows its editor in a host window at (x, y).
  TEditorPlug* Shown(TTestHost& host, intptr_t tag, int32_t x, int32_t y) {
    auto* p = new TEditorPlug(tag, &host.View);
    void* window = Sys->CreateForeignWindow(Bounds(x, y, 400, 300));
    Windows.push_back(window);
    p->HostCommand(hcEditor, 0, reinterpret_cast<intptr_t>(window));
    Application().ProcessMessages();
    return p;
  }
  static bool HintTrackingRuns() {
    const TAnimCallback tracking = TPlugHelper::HintTracking(PlugHelper());
    const bool was = StopAnimation(tracking);
    if (was) StartAnimation(tracking, false);
    return was;
  }

  THeadlessWindowSystem* Sys = nullptr;
  std::vector<void*> Windows;
};

TEST_F(EditorServices, HintsGoToTheInstanceWhoseEditorHoldsTheControl) {
  TTestHost first, second;
  TEditorPlug* a = Shown(first, 1, 100, 100);
  TEditorPlug* b = Shown(second, 2, 600, 100);
  a->Spot->SetHint("Spot A|^b^aFirst long hint");
  b->Spot->SetHint("Spot B|Second long hint");
  EXPECT_TRUE(a->OwnsControl(a->Spot));
  EXPECT_FALSE(a->OwnsControl(b->Spot));
  EXPECT_EQ(a->ControlParamIndex(a->Spot), 5);
  EXPECT_EQ(a->ControlParamIndex(b->Spot), -1);  // another editor's control

  // The pointer over the first editor's control, then over the second's: each hint goes
  // through its own instance, the long part with its formatting codes.
  Sys->MoveMouse({100 + 25, 100 + 35});
  PlugHelper()->TrackHint();
  Sys->MoveMouse({600 + 25, 100 + 35});
  PlugHelper()->TrackHint();
  ASSERT_EQ(first.Hints, std::vector<std::string>{"^b^aFirst long hint"});
  ASSERT_EQ(second.Hints, std::vector<std::string>{"Second long hint"});
  EXPECT_EQ(Application().MouseControl(), b->Spot);

  // Over the first editor's parameter control the first instance reports the parameter
  // with the selector's value.
  a->Knob->SetValueEx(77, false);
  Sys->MoveMouse({100 + 110, 100 + 40});
  PlugHelper()->TrackHint();
  ASSERT_EQ(first.Hints.size(), 2u);
  EXPECT_EQ(first.Hints[1], "Param 1: 77");
  EXPECT_EQ(second.Hints.size(), 1u);
  // A selector whose Tag names no parameter gives its long hint instead.
  a->Knob->SetTag(-1);
  Sys->MoveMouse({100 + 25, 100 + 35});
  PlugHelper()->TrackHint();
  Sys->MoveMouse({100 + 110, 100 + 40});
  PlugHelper()->TrackHint();
  EXPECT_EQ(first.Hints.back(), "^b^aVolume");
  // A disabled control still gives its hint; the same text again is not sent twice.
  a->Spot->SetEnabled(false);
  Sys->MoveMouse({100 + 22, 100 + 32});
  const size_t before = first.Hints.size();
  PlugHelper()->TrackHint();
  PlugHelper()->TrackHint();
  EXPECT_EQ(first.Hints.size(), before + 1);
  EXPECT_EQ(first.Hints.back(), "^b^aFirst long hint");
  a->DestroyInstance();
  b->DestroyInstance();
}

TEST_F(EditorServices, HintTrackingRunsWhileAnEditorIsOpen) {
  TTestHost host;
  TEditorPlug* a = Shown(host, 1, 100, 100);
  TEditorPlug* b = Shown(host, 2, 600, 100);
  EXPECT_TRUE(HintTrackingRuns());
  EXPECT_EQ(PlugHelper()->Editors.Count(), 2);
  b->HostCommand(hcEditor, 0, reinterpret_cast<intptr_t>(Windows[1]));  // shown again: listed once
  EXPECT_EQ(PlugHelper()->Editors.Count(), 2);
  a->HostCommand(hcEditor, 0, 0);
  EXPECT_TRUE(HintTrackingRuns());
  b->HostCommand(hcEditor, 0, 0);
  EXPECT_FALSE(HintTrackingRuns());
  EXPECT_FALSE(StopAnimation(b->EditorTicking()));  // hidden: its tick is off too
  a->HostCommand(hcEditor, 0, reinterpret_cast<intptr_t>(Windows[0]));
  EXPECT_TRUE(HintTrackingRuns());
  EXPECT_TRUE(StopAnimation(a->EditorTicking()));
  // Destroying the last open editor's instance stops the tracking too.
  a->DestroyInstance();
  EXPECT_FALSE(HintTrackingRuns());
  b->DestroyInstance();
}

struct TThrowingStep {
  void Step() { throw std::runtime_error("a step failed"); }
};

TEST_F(EditorServices, ExceptionsGoToTheNewestLiveInstance) {
  TTestHost first, second;
  auto* a = new TEditorPlug(1, &first.View);
  auto* b = new TEditorPlug(2, &second.View);
  TThrowingStep thrower;
  const auto raise = [&] {
    StartAnimation(TAnimCallback::Bind<TThrowingStep, &TThrowingStep::Step>(&thrower), true);
  };
  raise();
  ASSERT_EQ(second.ExceptionMessages.size(), 1u);
  EXPECT_EQ(second.ExceptionMessages[0], u"a step failed");
  EXPECT_TRUE(first.ExceptionMessages.empty());
  // The newest goes: the older one reports from now on.
  b->DestroyInstance();
  StopAnimationsOf(&thrower);
  raise();
  ASSERT_EQ(first.ExceptionMessages.size(), 1u);
  EXPECT_EQ(first.Requests.back().Code, hrException);
  EXPECT_EQ(first.Requests.back().Tag, 1);
  StopAnimationsOf(&thrower);
  a->DestroyInstance();
  EXPECT_FALSE(static_cast<bool>(Application().OnException));
}

TEST_F(EditorServices, SnapshotsWriteTheRequestedSizeBottomRowFirst) {
  TTestHost host;
  TEditorPlug* p = Shown(host, 1, 100, 100);
  constexpr uint8_t kGuard = 0xA5;
  struct TCase {
    int32_t MaxW, MaxH, W, H;
  };
  for (const TCase c :
       {TCase{227, 148, 227, 148}, TCase{100, 50, 100, 50}, TCase{1, 1, 1, 1}, TCase{4000, 3000, 227, 148}}) {
    const size_t bytes = static_cast<size_t>(c.W) * c.H * 3;
    std::vector<uint8_t> buffer(bytes + 64, kGuard);
    TEditorSnapshot r{buffer.data(), c.MaxW, c.MaxH, 0, 0, 0};
    EXPECT_EQ(p->HostCommand(hcSnapshot, 0, reinterpret_cast<intptr_t>(&r)), 0);
    EXPECT_EQ(r.WidthWritten, c.W);
    EXPECT_EQ(r.HeightWritten, c.H);
    for (size_t i = bytes; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kGuard) << c.MaxW << " at " << i;
    // The first row in memory is the picture's bottom row: the bottom colour up to the
    // middle of the panel, then the top colour.
    const auto pixel = [&](int32_t x, int32_t yFromTop) {
      const uint8_t* q = buffer.data() + (static_cast<size_t>(c.H - 1 - yFromTop) * c.W + x) * 3;
      return 0xFF000000u | uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
    };
    for (int32_t y = 0; y < c.H; ++y)
      ASSERT_EQ(pixel(c.W - 1, y), y < 74 ? kTopColour : kBottomColour) << c.MaxW << " row " << y;
  }
  if (::testing::Test::HasFailure()) return;
  // A record already written, or no editor window: nothing is touched.
  std::vector<uint8_t> buffer(16, kGuard);
  TEditorSnapshot written{buffer.data(), 2, 2, 0, 7, 0};
  p->HostCommand(hcSnapshot, 0, reinterpret_cast<intptr_t>(&written));
  EXPECT_EQ(written.HeightWritten, 0);
  p->HostCommand(hcEditor, 0, 0);
  TEditorSnapshot none{buffer.data(), 2, 2, 0, 0, 0};
  p->HostCommand(hcSnapshot, 0, reinterpret_cast<intptr_t>(&none));
  EXPECT_EQ(none.WidthWritten, 0);
  EXPECT_EQ(buffer, std::vector<uint8_t>(16, kGuard));
  p->DestroyInstance();
}

}  // namespace
}  // namespace vb
