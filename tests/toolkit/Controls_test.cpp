// The control tree on the headless window side: ownership, parents, dispatch
// by number, windows and re-parenting, input routing with enter/leave and
// capture, painting, exceptions, hints, menus, forms and the screen.
#include "toolkit/Controls.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/toolkit/ProbeControls.h"
#include "toolkit/Canvas.h"
#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"
#include "toolkit/Menus.h"

namespace vb {
namespace {

using test::TDerivedProbe;
using test::TLog;
using test::TPanel;
using test::TProbe;
using test::WM_PROBE;
using test::WM_THROW;

class ToolkitTree : public ::testing::Test {
 protected:
  void SetUp() override {
    auto ws = std::make_unique<THeadlessWindowSystem>();
    Sys = ws.get();
    Application().SetWindowSystem(std::move(ws));
    Application().OnException = {};
    Application().OnHint = {};
    Application().SetHint("");
  }
  void TearDown() override {
    Free(Form);
    Application().ProcessMessages();
  }
  // A visible form at (100, 50), 300 x 200, with a panel and two probes.
  void MakeForm() {
    Form = new TForm(nullptr);
    Form->SetBounds(100, 50, 300, 200);
    Panel = new TPanel(Form, "panel", &Log);
    Panel->SetBounds(10, 10, 200, 150);
    Panel->SetParent(Form);
    A = new TProbe(Form, "a", &Log);
    A->SetBounds(10, 10, 40, 30);
    A->SetParent(Panel);
    B = new TProbe(Form, "b", &Log);
    B->SetBounds(60, 10, 40, 30);
    B->SetParent(Panel);
    Form->Show();
  }
  void Pump() { Application().ProcessMessages(); }
  void MoveTo(int32_t x, int32_t y) {
    Sys->MoveMouse({x, y});
    Pump();
  }

  THeadlessWindowSystem* Sys = nullptr;
  TLog Log;
  TForm* Form = nullptr;
  TPanel* Panel = nullptr;
  TProbe *A = nullptr, *B = nullptr;
};

TEST_F(ToolkitTree, ParentsFreeTheirChildrenAndMovesKeepTheListsRight) {
  MakeForm();
  EXPECT_EQ(Panel->ControlCount(), 2);
  B->SetParent(Form);
  EXPECT_EQ(Panel->ControlCount(), 1);
  EXPECT_EQ(B->Parent(), Form);
  EXPECT_EQ(Form->Controls(Form->ControlCount() - 1), B);
  // Loops and self-parenting are refused and change nothing.
  EXPECT_THROW(Panel->SetParent(Panel), EInvalidOperation);
  auto* inner = new TPanel(Form, "inner", &Log);
  inner->SetParent(Panel);
  EXPECT_THROW(Panel->SetParent(inner), EInvalidOperation);
  EXPECT_EQ(Panel->Parent(), Form);
  // A child without owner is freed by its parent; an owned one leaves its owner.
  auto* loose = new TProbe(nullptr, "loose", &Log);
  loose->SetParent(Panel);
  const int32_t owned = Form->ComponentCount();
  Free(Panel);
  Panel = nullptr;
  EXPECT_EQ(Log.Take(), (std::vector<std::string>{"loose freed", "a freed"}));
  EXPECT_EQ(Form->ComponentCount(), owned - 3);  // panel, inner and a
}

TEST_F(ToolkitTree, DispatchByNumberWalksTheClassTablesThenTheDefault) {
  TDerivedProbe d(nullptr, "d", &Log);
  TProbe p(nullptr, "p", &Log);
  struct TCase {
    TControl* Target;
    uint32_t Msg;
    uintptr_t WParam;
    intptr_t Expected;
  } cases[] = {
      {&p, WM_PROBE, 5, 105},         // the class's own handler
      {&d, WM_PROBE, 5, 210},         // derived handler around the inherited one
      {&p, CM_HITTEST, 0, HTCLIENT},  // a base class's handler
      {&p, WM_USER + 99, 0, 0},       // nobody: the default handler
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Target->Perform(c.Msg, c.WParam), c.Expected) << c.Msg;
}

TEST_F(ToolkitTree, WindowsComeWithTheTreeAndFollowAForeignParent) {
  MakeForm();
  ASSERT_TRUE(Form->HandleAllocated());
  ASSERT_TRUE(Panel->HandleAllocated());
  EXPECT_EQ(Panel->ClientToScreen({0, 0}), (TPoint{110, 60}));
  EXPECT_EQ(A->ClientToScreen({1, 2}), (TPoint{121, 72}));

  // Into a foreign window and back: the panel keeps its window each way.
  void* host = Sys->CreateForeignWindow(Bounds(500, 400, 300, 300));
  void* handle = Panel->Handle();
  Panel->SetParentWindow(host);
  Panel->SetParent(nullptr);
  EXPECT_EQ(Panel->Handle(), handle);
  EXPECT_EQ(Panel->Site()->ParentWindow(), host);
  EXPECT_EQ(Panel->ClientToScreen({0, 0}), (TPoint{510, 410}));
  EXPECT_EQ(Sys->FindControl(Sys->WindowFromPoint({515, 415})), Panel);

  // The host destroys its window first: the control survives and makes a new
  // window when it is parked in its form again.
  Sys->DestroyForeignWindow(host);
  EXPECT_FALSE(Panel->HandleAllocated());
  Panel->SetParentWindow(Form->Handle());
  EXPECT_TRUE(Panel->HandleAllocated());
  EXPECT_EQ(Panel->ClientToScreen({0, 0}), (TPoint{110, 60}));
  // A child window without any parent window is refused.
  TPanel orphan(nullptr, "orphan", &Log);
  EXPECT_THROW(orphan.HandleNeeded(), EInvalidOperation);
}

TEST_F(ToolkitTree, EnterAndLeaveReachEachControlOnceAsThePointerMoves) {
  MakeForm();
  Log.Take();
  struct TStep {
    TPoint At;
    std::vector<std::string> Expected;
  } steps[] = {
      {{125, 75}, {"panel enter", "a enter", "a move 5,5"}},
      {{127, 76}, {"a move 7,6"}},
      {{175, 75}, {"a leave", "b enter", "b move 5,5"}},
      {{250, 150}, {"b leave"}},      // over the panel only
      {{600, 600}, {"panel leave"}},  // off every window
      {{171, 71}, {"panel enter", "b enter", "b move 1,1"}},
  };
  for (const TStep& s : steps) {
    MoveTo(s.At.X, s.At.Y);
    EXPECT_EQ(Log.Take(), s.Expected) << s.At.X << "," << s.At.Y;
  }
  EXPECT_EQ(Application().MouseControl(), B);
  // A control that goes while the pointer is over it hands over silently.
  B->SetParent(nullptr);
  EXPECT_EQ(Log.Take(), (std::vector<std::string>{"b leave"}));
  EXPECT_EQ(Application().MouseControl(), Panel);
  Free(B);
  Log.Take();
}

TEST_F(ToolkitTree, CaptureHoldsTheMouseUntilReleaseAndClicksNeedBothEnds) {
  MakeForm();
  MoveTo(125, 75);
  Log.Take();
  Sys->PressButton(mbLeft);
  Pump();
  EXPECT_EQ(Application().CaptureControl(), A);
  EXPECT_EQ(Sys->CaptureWindow(), Panel->Handle());
  // Outside, everything still goes to A, and nobody enters or leaves.
  MoveTo(400, 400);
  Sys->ReleaseButton(mbLeft);
  Pump();
  EXPECT_EQ(Log.Take(), (std::vector<std::string>{"a down0 5,5", "a move 280,330", "a up0 280,330", "a leave",
                                                  "panel leave"}));
  EXPECT_EQ(Application().CaptureControl(), nullptr);
  EXPECT_EQ(Sys->CaptureWindow(), nullptr);
  // Press and release inside: a click.
  MoveTo(125, 75);
  Sys->PressButton(mbLeft);
  Sys->ReleaseButton(mbLeft);
  Pump();
  const auto lines = Log.Take();
  EXPECT_EQ(lines.back(), "a click");
  // The system takes the capture away: the toolkit forgets its holder, and
  // the release that follows does not click.
  Sys->PressButton(mbLeft);
  Pump();
  Sys->ReleaseCapture();
  EXPECT_EQ(Application().CaptureControl(), nullptr);
  // A windowless holder that leaves its parent gives the capture back.
  A->SetMouseCapture(true);
  EXPECT_EQ(Sys->CaptureWindow(), Panel->Handle());
  A->SetParent(Form);
  EXPECT_EQ(Sys->CaptureWindow(), nullptr);
  EXPECT_FALSE(A->MouseCapture());
  Sys->ReleaseButton(mbLeft);
  Pump();
}

TEST_F(ToolkitTree, ExceptionsInHandlersReachTheApplicationAndTheLoopGoesOn) {
  MakeForm();
  std::vector<std::string> reported;
  struct TSink {
    std::vector<std::string>* Out;
    void Handle(TObject* sender, const std::exception& e) {
      Out->push_back(std::string(e.what()) + (dynamic_cast<TControl*>(sender) ? " from a control" : ""));
    }
  } sink{&reported};
  Application().OnException = TExceptionEvent::Bind<TSink, &TSink::Handle>(&sink);
  Sys->PostMessageTo(Panel->Handle(), WM_THROW, 0, 0);
  Sys->PostMessageTo(Panel->Handle(), WM_THROW, 0, 0);
  MoveTo(125, 75);  // queued after both
  EXPECT_EQ(reported, (std::vector<std::string>{"Unknown exception from a control",
                                                "Unknown exception from a control"}));
  EXPECT_EQ(Log.Take().back(), "a move 5,5");
  // Straight through the window-procedure bridge: contained there too.
  TMessage m{WM_THROW, 0, 0, 0};
  DeliverWindowMessage(*Panel, m);  // the panel throws 42
  EXPECT_EQ(reported.size(), 3u);
  // Without a handler the text goes to the debugger's output.
  Application().OnException = {};
  try {
    throw std::runtime_error("lost");
  } catch (...) {
    Application().HandleException(nullptr);
  }
  EXPECT_NE(Sys->DebugText().find("lost"), std::string::npos);
  // A handler that throws itself is contained as well.
  struct TBad {
    void Handle(TObject*, const std::exception&) { throw std::logic_error("again"); }
  } bad;
  Application().OnException = TExceptionEvent::Bind<TBad, &TBad::Handle>(&bad);
  Sys->PostMessageTo(Panel->Handle(), WM_THROW, 0, 0);
  EXPECT_NO_THROW(Pump());
  Application().OnException = {};
}

TEST_F(ToolkitTree, AHelpTopicGoesToTheApplicationsHelpHandler) {
  struct THelpSink {
    std::vector<THelpContext> Asked;
    bool Take = true;
    void Handle(TObject*, THelpContext context, bool& handled) {
      Asked.push_back(context);
      handled = Take;
    }
  } sink;
  EXPECT_FALSE(Application().HelpContext(7));  // no handler: no help
  Application().OnHelp = THelpEvent::Bind<THelpSink, &THelpSink::Handle>(&sink);
  EXPECT_TRUE(Application().HelpContext(7));
  EXPECT_FALSE(Application().HelpContext(0));  // no topic: the handler is not asked
  sink.Take = false;
  EXPECT_FALSE(Application().HelpContext(-3));
  EXPECT_EQ(sink.Asked, (std::vector<THelpContext>{7, -3}));
  Application().OnHelp = {};
}

TEST_F(ToolkitTree, HintsFollowTheMouseControlAndAreAnnouncedOnlyWhenTheyChange) {
  MakeForm();
  A->SetHint("short|long a");
  Panel->SetHint("panel hint");
  int announced = 0;
  struct TCount {
    int* N;
    void Hint(TObject*) { ++*N; }
  } count{&announced};
  Application().OnHint = TNotifyEvent::Bind<TCount, &TCount::Hint>(&count);
  auto idle = [&] {
    // Idle without waiting: OnIdle says it is not done.
    struct TBusy {
      void Idle(TObject*, bool& done) { done = false; }
    } busy;
    Application().OnIdle = TIdleEvent::Bind<TBusy, &TBusy::Idle>(&busy);
    Application().Idle();
    Application().OnIdle = {};
  };
  MoveTo(125, 75);
  idle();
  EXPECT_EQ(Application().Hint(), "long a");
  idle();
  EXPECT_EQ(announced, 1);
  MoveTo(175, 75);  // b has none: its parent's
  idle();
  EXPECT_EQ(Application().Hint(), "panel hint");
  EXPECT_EQ(announced, 2);
  Application().SetUpdateHintOnIdle(false);
  MoveTo(125, 75);
  idle();
  EXPECT_EQ(Application().Hint(), "panel hint");
  Application().SetUpdateHintOnIdle(true);
  EXPECT_EQ(GetShortHint("s|l"), "s");
  EXPECT_EQ(GetLongHint("all"), "all");
}

TEST_F(ToolkitTree, PaintingReachesVisibleWindowlessChildrenInTheirOwnCoordinates) {
  MakeForm();
  Pump();
  Log.Take();
  A->Invalidate();
  EXPECT_EQ(Sys->InvalidRect(Panel->Handle()), Bounds(10, 10, 40, 30));
  Pump();
  EXPECT_EQ(Log.Take(), (std::vector<std::string>{"panel paint", "a paint 0,0,40,30"}));
  B->SetVisible(false);
  Panel->InvalidateRect({0, 0, 200, 150});
  Pump();
  EXPECT_EQ(Log.Take(), (std::vector<std::string>{"panel paint", "a paint 0,0,40,30"}));
  // Update paints at once, without the queue.
  Panel->InvalidateRect({20, 15, 30, 25});
  Panel->Update();
  EXPECT_EQ(Log.Take(), (std::vector<std::string>{"panel paint", "a paint 10,5,20,15"}));
}

TEST_F(ToolkitTree, AlignmentLaysOutTopBottomAndClientInOrder) {
  MakeForm();
  auto* top = new TPanel(Form, "top", &Log);
  top->SetHeight(20);
  top->SetAlign(alTop);
  top->SetParent(Form);
  auto* client = new TPanel(Form, "client", &Log);
  client->SetAlign(alClient);
  client->SetParent(Form);
  auto* bottom = new TPanel(Form, "bottom", &Log);
  bottom->SetHeight(30);
  bottom->SetAlign(alBottom);
  bottom->SetParent(Form);
  EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 300, 20));
  EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 170, 300, 30));
  EXPECT_EQ(client->BoundsRect(), Bounds(0, 20, 300, 150));
  Form->DisableAlign();
  Form->SetBounds(100, 50, 400, 300);
  EXPECT_EQ(client->Width(), 300);  // held back
  Form->EnableAlign();
  EXPECT_EQ(client->BoundsRect(), Bounds(0, 20, 400, 250));
}

struct TMenuProbe {
  std::vector<std::string> Clicks;
  void Click(TObject* sender) { Clicks.push_back(static_cast<TMenuItem*>(sender)->Caption()); }
};

TEST_F(ToolkitTree, ContextMenusPopUpForTheControlUnderThePointer) {
  MakeForm();
  auto* menu = new TPopupMenu(Form);
  auto* reset = new TMenuItem(Form);
  reset->SetCaption("Reset");
  TMenuProbe probe;
  reset->OnClick = TNotifyEvent::Bind<TMenuProbe, &TMenuProbe::Click>(&probe);
  menu->Items()->Add(reset);
  A->SetPopupMenu(menu);
  Sys->SetMenuChoice(reset->Command());
  Sys->PostMessageTo(Panel->Handle(), WM_CONTEXTMENU, reinterpret_cast<uintptr_t>(Panel->Handle()),
                     PointToLParam({125, 75}));
  Pump();
  EXPECT_EQ(Sys->LastMenu(), menu->Items());
  EXPECT_EQ(Sys->LastMenuPoint(), (TPoint{125, 75}));
  EXPECT_EQ(menu->PopupComponent(), A);
  EXPECT_EQ(probe.Clicks, (std::vector<std::string>{"Reset"}));
  // Over b, which has no menu: nothing pops up, the request goes on to the window's parent.
  Sys->SetMenuChoice(0);
  Sys->PostMessageTo(Panel->Handle(), WM_CONTEXTMENU, 0, PointToLParam({175, 75}));
  Pump();
  EXPECT_EQ(probe.Clicks.size(), 1u);
  // The menu goes: the control forgets it; the control goes: the menu forgets it.
  Free(A);
  A = nullptr;
  EXPECT_EQ(menu->PopupComponent(), nullptr);
  B->SetPopupMenu(menu);
  Free(menu);
  EXPECT_EQ(B->PopupMenu(), nullptr);
}

TEST_F(ToolkitTree, MenuItemsCheckFindAndFreeTheirSubItems) {
  TPopupMenu menu(nullptr);
  TMenuProbe probe;
  std::vector<TMenuItem*> radios;
  for (const char* c : {"One", "Two", "Three"}) {
    auto* i = new TMenuItem(nullptr);
    i->SetCaption(c);
    i->SetRadioItem(true);
    i->SetAutoCheck(true);
    i->OnClick = TNotifyEvent::Bind<TMenuProbe, &TMenuProbe::Click>(&probe);
    menu.Items()->Add(i);
    radios.push_back(i);
  }
  radios[0]->SetChecked(true);
  EXPECT_TRUE(menu.DispatchCommand(radios[2]->Command()));
  EXPECT_FALSE(radios[0]->Checked());
  EXPECT_TRUE(radios[2]->Checked());
  EXPECT_TRUE(menu.DispatchCommand(radios[2]->Command()));  // a checked radio item stays checked
  EXPECT_TRUE(radios[2]->Checked());
  EXPECT_EQ(probe.Clicks, (std::vector<std::string>{"Three", "Three"}));
  EXPECT_FALSE(menu.DispatchCommand(0));
  EXPECT_FALSE(menu.DispatchCommand(menu.Items()->Command()));  // the root is no item to click
  // Sub-items hang below; freeing an item takes it out of its parent.
  auto* sub = new TMenuItem(nullptr);
  radios[1]->Add(sub);
  EXPECT_EQ(menu.FindItem(sub->Command()), sub);
  EXPECT_EQ(sub->GetParentMenu(), &menu);
  const uint16_t gone = sub->Command();
  Free(radios[0]);
  EXPECT_EQ(menu.Items()->Count(), 2);
  menu.Items()->Delete(0);  // Two, with its sub-item
  EXPECT_EQ(menu.FindItem(gone), nullptr);
  EXPECT_EQ(menu.Items()->Count(), 1);
  EXPECT_THROW(radios[2]->Add(radios[2]), EInvalidOperation);
}

class TCodeForm : public TForm {
 public:
  TCodeForm(TComponent* owner, std::vector<std::string>* log) : TForm(owner), Out(log) {
    Label = new TProbe(this, "label", nullptr);
    Label->SetParent(this);
    OnCreate = TNotifyEvent::Bind<TCodeForm, &TCodeForm::FormCreate>(this);
    OnDestroy = TNotifyEvent::Bind<TCodeForm, &TCodeForm::FormDestroy>(this);
  }
  void FormCreate(TObject*) { Out->push_back("create " + std::to_string(Label != nullptr) + Kind()); }
  void FormDestroy(TObject*) { Out->push_back("destroy" + Kind()); }
  virtual std::string Kind() const { return " form"; }
  std::vector<std::string>* Out;
  TProbe* Label;
};

class TLaterForm : public TCodeForm {
 public:
  using TCodeForm::TCodeForm;
  std::string Kind() const override { return " later"; }
};

TEST_F(ToolkitTree, FormsRunTheirCreateAndDestroyHandlersWithTheWholeObject) {
  std::vector<std::string> out;
  auto* f = Application().CreateForm<TLaterForm>(&out);
  EXPECT_EQ(out, (std::vector<std::string>{"create 1 later"}));
  EXPECT_EQ(Application().MainForm(), f);
  EXPECT_FALSE(f->HandleAllocated());  // hidden forms make no window
  // Close hides by default; with caFree the form goes once the queue is pumped.
  f->Show();
  EXPECT_TRUE(Sys->IsVisibleWindow(f->Handle()));
  f->Close();
  EXPECT_FALSE(f->Visible());
  struct TFreeOnClose {
    void Close(TObject*, TCloseAction& a) { a = caFree; }
  } freeOnClose;
  f->OnClose = TCloseEvent::Bind<TFreeOnClose, &TFreeOnClose::Close>(&freeOnClose);
  f->Close();
  EXPECT_EQ(out.size(), 1u);
  Pump();
  EXPECT_EQ(out, (std::vector<std::string>{"create 1 later", "destroy later"}));
  EXPECT_EQ(Application().MainForm(), nullptr);
  // Freed by its owner: OnDestroy still runs first.
  auto* owner = new TComponent(nullptr);
  CreateComponent<TCodeForm>(owner, &out);
  delete owner;
  EXPECT_EQ(out.back(), "destroy form");
  // Data modules the same way.
  auto* dm = CreateComponent<TDataModule>(nullptr);
  Free(dm);
}

TEST_F(ToolkitTree, TheScreenKeepsACursorTableAndTheMonitors) {
  int built = 0;
  struct TBuilder {
    int* N;
    void Build(TObject*) {
      ++*N;
      Screen().SetCursors(200, reinterpret_cast<void*>(uintptr_t(0x200)));
    }
  } builder{&built};
  Screen().ResetCursors();
  Screen().OnCursorsNeeded = TNotifyEvent::Bind<TBuilder, &TBuilder::Build>(&builder);
  void* arrow = Screen().Cursors(crArrow);
  EXPECT_NE(arrow, nullptr);
  EXPECT_EQ(Screen().Cursors(crNone), nullptr);  // no cursor at all
  EXPECT_EQ(Screen().Cursors(200), reinterpret_cast<void*>(uintptr_t(0x200)));
  EXPECT_EQ(Screen().Cursors(4711), Screen().Cursors(crDefault));
  EXPECT_EQ(built, 1);
  // Over a control the control's cursor is shown; a forced screen cursor wins.
  MakeForm();
  A->SetCursor(crHandPoint);
  MoveTo(125, 75);
  EXPECT_EQ(Sys->CurrentCursor(), Screen().Cursors(crHandPoint));
  Screen().SetCursor(crHourGlass);
  MoveTo(126, 75);
  EXPECT_EQ(Sys->CurrentCursor(), Screen().Cursors(crHourGlass));
  Screen().SetCursor(crDefault);
  Screen().OnCursorsNeeded = {};
  Screen().ResetCursors();

  Sys->SetMonitors({{nullptr, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true},
                    {nullptr, {1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, false}});
  Screen().RefreshMonitors();
  EXPECT_EQ(Screen().MonitorCount(), 2);
  EXPECT_EQ(Screen().WorkAreaRect(), (TRect{0, 0, 1920, 1040}));
  EXPECT_EQ(Screen().WorkAreaUnion(), (TRect{0, 0, 3200, 1040}));
  EXPECT_EQ(Screen().MonitorFromPoint({5000, 10}).Bounds.Left, 1920);
  EXPECT_EQ(Screen().MonitorFromPoint({-50, 500}).Bounds.Left, 0);
  Sys->SetMonitors({});
  Screen().RefreshMonitors();
  EXPECT_EQ(Screen().MonitorCount(), 1);  // never none
}

TEST_F(ToolkitTree, FocusFollowsSetFocusAndDisabledControlsRefuseIt) {
  MakeForm();
  auto* edit = new TPanel(Form, "edit", &Log);
  edit->SetParent(Form);
  edit->SetFocus();
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(Screen().ActiveControl(), edit);
  EXPECT_EQ(Form->ActiveControl(), edit);
  Panel->SetFocus();
  EXPECT_FALSE(edit->Focused());
  edit->SetEnabled(false);
  EXPECT_THROW(edit->SetFocus(), EInvalidOperation);
  Free(edit);
  EXPECT_EQ(Form->ActiveControl(), Panel);
}

}  // namespace
}  // namespace vb
