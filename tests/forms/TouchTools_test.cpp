// The touch engine's grouping, delivery and removal rules, fed through the input seam
// on the headless window side, and the cursor set's table, sizes and library fall-back
// with a recording platform.
#include "forms/TouchTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/QuickDispMetrics.h"
#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"

namespace vb {
namespace {

// ---- touch ------------------------------------------------------------------

// Inputs waiting behind message handles, as the system would keep them.
struct TFeed {
  std::map<intptr_t, std::vector<TTouchInput>> Pending;
  std::vector<intptr_t> Closed;
  bool Available = true;
  bool Unreadable = false;
};

class TFeedTouch : public ITouchSystem {
 public:
  explicit TFeedTouch(TFeed& feed) : FFeed(feed) {}
  bool Available() override { return FFeed.Available; }
  TInputDevices Devices() override {
    TInputDevices d;
    d.IntegratedTouch = d.SlateMode = true;
    return d;
  }
  bool ReadInputs(intptr_t handle, uint32_t count, std::vector<TTouchInput>& inputs) override {
    auto it = FFeed.Pending.find(handle);
    if (FFeed.Unreadable || it == FFeed.Pending.end() || it->second.size() != count) return false;
    inputs = it->second;
    return true;
  }
  void CloseInputs(intptr_t handle) override {
    FFeed.Closed.push_back(handle);
    FFeed.Pending.erase(handle);
  }
  TPoint PhysicalToLogical(TWinControl&, TPoint p) override { return p; }
  bool RegisterTouchWindow(void*) override { return FFeed.Available; }
  bool UnregisterTouchWindow(void*) override { return FFeed.Available; }

 private:
  TFeed& FFeed;
};

// A touch-aware control that writes each DoTouch into a log: "name: id flags x,y; ...".
class TTouchProbe : public TGraphicControl {
 public:
  TTouchProbe(TComponent* owner, const std::string& name, std::vector<std::string>* log, TTouchEngine* engine)
      : TGraphicControl(owner), FLog(log), FEngine(engine) {
    SetName(name);
    FControlStyle |= csTouch;
  }
  void DoTouch() override {
    std::string line = Name() + ":";
    for (int32_t i = 0; i < FEngine->ContactCount(); ++i) {
      TTouchContact& c = FEngine->Contact(i);
      if (c.Control != this) line += " FOREIGN";
      line += " " + std::to_string(c.ID);
      if (c.IsNew()) line += " new";
      if (c.IsDown()) line += " down";
      if (c.State & kTouchMove) line += " move";
      if (c.IsUp()) line += " up";
      char pos[48];
      std::snprintf(pos, sizeof pos, " %.2f,%.2f", double(c.X), double(c.Y));
      line += pos;
      c.StartDrag();
    }
    FLog->push_back(line);
    if (Throw) throw std::runtime_error(Name() + " failed");
    if (FreeSelf) delete this;
  }
  bool Throw = false;
  bool FreeSelf = false;

 private:
  std::vector<std::string>* FLog;
  TTouchEngine* FEngine;
};

class TouchEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application().SetWindowSystem(std::make_unique<THeadlessWindowSystem>());
    Application().OnException = TExceptionEvent::Bind<TouchEngineTest, &TouchEngineTest::Failed>(this);
    Engine = std::make_unique<TTouchEngine>(std::make_unique<TFeedTouch>(Feed));
    Form = new TForm(nullptr);
    Form->SetBounds(100, 50, 300, 200);
    A = new TTouchProbe(Form, "a", &Log, Engine.get());
    A->SetBounds(10, 10, 40, 30);
    A->SetParent(Form);
    B = new TTouchProbe(Form, "b", &Log, Engine.get());
    B->SetBounds(60, 10, 40, 30);
    B->SetParent(Form);
    Plain = new TGraphicControl(Form);
    Plain->SetBounds(110, 10, 40, 30);
    Plain->SetParent(Form);
    Form->Show();
  }
  void TearDown() override {
    Free(Form);
    Engine.reset();
    Application().OnException = {};
  }
  void Failed(TObject*, const std::exception& e) { Errors.push_back(e.what()); }

  // An input at a point of control c in hundredths of a pixel (x100 + fraction).
  TTouchInput At(TControl* c, uint32_t id, uint32_t flags, int32_t x100, int32_t y100) {
    const TPoint s = c->ClientToScreen({0, 0});
    return {s.X * 100 + x100, s.Y * 100 + y100, id, flags, 0, ++Clock, 0, 0};
  }
  // Sends one touch message with these inputs to the form; answers what HandleTouch said.
  bool Send(std::vector<TTouchInput> inputs) {
    const intptr_t handle = ++Handles;
    const auto count = static_cast<uintptr_t>(inputs.size());
    Feed.Pending[handle] = std::move(inputs);
    return Engine->HandleTouch(*Form, TMessage{WM_TOUCH, count, handle, 0});
  }
  std::vector<std::string> Take() { return std::exchange(Log, {}); }

  TFeed Feed;
  std::unique_ptr<TTouchEngine> Engine;
  std::vector<std::string> Log, Errors;
  TForm* Form = nullptr;
  TTouchProbe *A = nullptr, *B = nullptr;
  TGraphicControl* Plain = nullptr;
  intptr_t Handles = 1000;
  uint32_t Clock = 0;
};

TEST_F(TouchEngineTest, TwoContactsOnTwoControlsEachSeeOnlyTheirOwn) {
  ASSERT_TRUE(Send({At(A, 1, kTouchDown, 525, 650), At(B, 2, kTouchDown, 1000, 2000)}));
  EXPECT_EQ(Take(), (std::vector<std::string>{"a: 1 new down 5.25,6.50", "b: 2 new down 10.00,20.00"}));

  // Only the control whose contact changed is served; an event that changes nothing is
  // not delivered again.
  ASSERT_TRUE(Send({At(A, 1, kTouchMove, 725, 650), At(B, 2, kTouchMove, 1000, 2000)}));
  EXPECT_EQ(Take(), (std::vector<std::string>{"a: 1 move 7.25,6.50"}));

  // A second finger on a: it joins a's group (the records stay grouped by control) and a
  // sees both of its contacts, b none of them.
  ASSERT_TRUE(Send({At(A, 3, kTouchDown, 2000, 500)}));
  EXPECT_EQ(Take(), (std::vector<std::string>{"a: 1 move 7.25,6.50 3 down 20.00,5.00"}));
  ASSERT_EQ(Engine->RecordCount(), 3);
  EXPECT_EQ(Engine->Record(0).Control, A);
  EXPECT_EQ(Engine->Record(1).Control, A);
  EXPECT_EQ(Engine->Record(2).Control, B);
  EXPECT_EQ(Engine->Record(1).ID, 3u);
  ASSERT_TRUE(Send({At(B, 2, kTouchMove, 1100, 2000)}));
  EXPECT_EQ(Take(), (std::vector<std::string>{"b: 2 move 11.00,20.00"}));
  EXPECT_EQ(Engine->ContactCount(), 0);  // outside DoTouch nothing is served
  EXPECT_THROW((void)Engine->Contact(0), std::out_of_range);
  EXPECT_EQ(Feed.Closed.size(), 4u);  // every message's handle is closed
}

TEST_F(TouchEngineTest, ALiftedFingerIsDeliveredOnceWithTheUpFlagAndRemoved) {
  ASSERT_TRUE(Send({At(A, 1, kTouchDown, 500, 500), At(B, 2, kTouchDown, 500, 500)}));
  Take();
  ASSERT_TRUE(Send({At(A, 1, kTouchUp, 600, 500)}));
  EXPECT_EQ(Take(), (std::vector<std::string>{"a: 1 up 6.00,5.00"}));
  ASSERT_EQ(Engine->RecordCount(), 1);
  EXPECT_EQ(Engine->Record(0).ID, 2u);
  // Later messages do not bring the lifted finger back to a.
  ASSERT_TRUE(Send({At(B, 2, kTouchMove, 700, 500)}));
  EXPECT_EQ(Take(), (std::vector<std::string>{"b: 2 move 7.00,5.00"}));

  // A tap inside one message: the down goes out before the up of the same contact.
  ASSERT_TRUE(Send({At(A, 5, kTouchDown, 100, 100), At(A, 5, kTouchUp, 100, 100)}));
  EXPECT_EQ(Take(), (std::vector<std::string>{"a: 5 new down 1.00,1.00", "a: 5 up 1.00,1.00"}));
  EXPECT_EQ(Engine->RecordCount(), 1);
}

TEST_F(TouchEngineTest, AControlDestroyedWithContactsAliveLosesThemUnseen) {
  ASSERT_TRUE(
      Send({At(A, 1, kTouchDown, 500, 500), At(A, 3, kTouchDown, 900, 500), At(B, 2, kTouchDown, 500, 500)}));
  Take();
  Free(A);
  A = nullptr;
  ASSERT_TRUE(Send({{20000, 20000, 1, kTouchMove, 0, 50, 0, 0}, At(B, 2, kTouchMove, 800, 500)}));
  EXPECT_EQ(Take(), (std::vector<std::string>{"b: 2 move 8.00,5.00"}));
  ASSERT_EQ(Engine->RecordCount(), 1);
  EXPECT_EQ(Engine->Record(0).Control, B);

  // A control that frees itself inside its DoTouch; then the window itself goes.
  B->FreeSelf = true;
  ASSERT_TRUE(Send({At(B, 2, kTouchMove, 900, 500)}));
  EXPECT_EQ(Take().size(), 1u);
  EXPECT_EQ(Engine->RecordCount(), 0);
  B = nullptr;
  Free(Form);
  Form = nullptr;
  EXPECT_EQ(Engine->LastWindow(), nullptr);
}

TEST_F(TouchEngineTest, OnlyTouchAwareControlsGetContacts) {
  // On the plain control, on the form's bare area and outside the form: no record.
  const TPoint form = Form->ClientToScreen({0, 0});
  ASSERT_TRUE(Send({At(Plain, 1, kTouchDown, 500, 500),
                    {(form.X + 250) * 100, (form.Y + 150) * 100, 2, kTouchDown},
                    {10, 10, 3, kTouchDown},
                    At(A, 4, kTouchMove, 500, 500)}));
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Engine->RecordCount(), 0);

  // A hidden or disabled control is not under the finger.
  A->SetVisible(false);
  B->SetEnabled(false);
  ASSERT_TRUE(Send({At(A, 5, kTouchDown, 500, 500), At(B, 6, kTouchDown, 500, 500)}));
  EXPECT_TRUE(Take().empty());

  // A pen in range is a contact too, and its event is delivered as it came.
  A->SetVisible(true);
  ASSERT_TRUE(Send({At(A, 7, kTouchInRange | kTouchMove | kTouchPen, 300, 400)}));
  EXPECT_EQ(Take(), (std::vector<std::string>{"a: 7 new move 3.00,4.00"}));
}

TEST_F(TouchEngineTest, BadMessagesAreClosedWithoutDeliveryAndFailuresGoToTheApplication) {
  // No touch functions: the message is left to the default handling, nothing read or closed.
  Feed.Available = false;
  EXPECT_FALSE(Send({At(A, 1, kTouchDown, 500, 500)}));
  EXPECT_TRUE(Feed.Closed.empty());
  Feed.Available = true;

  // Unreadable inputs, and a count that does not match: closed, nothing delivered.
  Feed.Unreadable = true;
  EXPECT_TRUE(Send({At(A, 1, kTouchDown, 500, 500)}));
  Feed.Unreadable = false;
  Feed.Pending[77] = {At(A, 1, kTouchDown, 500, 500)};
  EXPECT_TRUE(Engine->HandleTouch(*Form, TMessage{WM_TOUCH, 3, 77, 0}));
  EXPECT_TRUE(Engine->HandleTouch(*Form, TMessage{WM_TOUCH, 0, 78, 0}));
  EXPECT_EQ(Feed.Closed, (std::vector<intptr_t>{1002, 77, 78}));
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Engine->RecordCount(), 0);

  // A failing DoTouch: the application hears of it, the handle is closed, and the next
  // message goes on from a consistent list.
  A->Throw = true;
  EXPECT_TRUE(Send({At(A, 1, kTouchDown, 500, 500), At(B, 2, kTouchDown, 500, 500)}));
  EXPECT_EQ(Errors, (std::vector<std::string>{"a failed"}));
  EXPECT_EQ(Feed.Closed.back(), Handles);
  A->Throw = false;
  Take();
  ASSERT_TRUE(Send({At(A, 1, kTouchUp, 500, 500), At(B, 2, kTouchUp, 500, 500)}));
  EXPECT_EQ(Take().size(), 2u);
  EXPECT_EQ(Engine->RecordCount(), 0);
}

// What the display metrics say, for the tests that need a scale or a setting.
class TFixedDisplay : public IDisplayInfo {
 public:
  int ScreenPPI() override { return 96; }
  int DesktopHeight() override { return 2160; }
  bool FirstMonitorDensity(int&, int&, int&, int&) override { return false; }
  bool DpiAwareOrUnknown() override { return true; }
  int DetectedInputDevice() override { return 0; }
};
class TFixedSettings : public ISettingsSource {
 public:
  std::map<std::string, int> Values;
  std::optional<int> ReadInteger(const char* name) override {
    auto it = Values.find(name);
    return it == Values.end() ? std::nullopt : std::optional<int>(it->second);
  }
};

struct TMetricsScope {
  explicit TMetricsScope(std::map<std::string, int> values, TDispMetricsHooks hooks = {}) {
    DispMetricsShutDown();
    TFixedDisplay display;
    TFixedSettings settings;
    settings.Values = std::move(values);
    DispMetricsStartUp(display, settings, hooks);
  }
  ~TMetricsScope() { DispMetricsShutDown(); }
};

TEST_F(TouchEngineTest, MovementSinceTheStartIsInUnscaledPixels) {
  const TMetricsScope metrics({{"True PPI", 144}});
  ASSERT_TRUE(Send({At(A, 1, kTouchDown, 500, 500)}));  // DoTouch calls StartDrag
  ASSERT_TRUE(Send({At(A, 1, kTouchMove, 2000, 200)}));
  ASSERT_EQ(Engine->RecordCount(), 1);
  EXPECT_FLOAT_EQ(Engine->Record(0).StartX, 5.0f);
  EXPECT_FLOAT_EQ(Engine->Record(0).MovedX(), 10.0f);  // 15 pixels at true scale 1.5
  EXPECT_FLOAT_EQ(Engine->Record(0).MovedY(), -2.0f);
}

// ---- cursors ----------------------------------------------------------------

struct TCursorLog {
  std::vector<std::string> Debug;
  std::vector<std::pair<int32_t, int32_t>> LibraryCalls;  // glyph, id
  std::vector<std::unique_ptr<TDIB>> Pictures;            // what MakeCursor was given
  std::vector<TPoint> HotSpots;
  bool WithLibrary = false;
  char RefuseGlyph = 0;  // the library answers null for this glyph
  int32_t SystemSize = 32;
  int LibraryLoads = 0, LibraryFrees = 0;
};
TCursorLog* GLibraryLog = nullptr;

// Handles are addresses inside the platform's own pictures (or a static table for the
// library), which the headless window side never frees.
char GLibraryHandles[256 * 512];
void* LibraryHandle(int32_t glyph, int32_t id) { return &GLibraryHandles[(glyph & 0xFF) * 512 + (id + 256)]; }
void* FakeLibraryEntry(int32_t glyph, int32_t id, int32_t) {
  GLibraryLog->LibraryCalls.emplace_back(glyph, id);
  // Like the real library: no cursor for a glyph it has no outline for.
  if (glyph == GLibraryLog->RefuseGlyph || !FindCursorGlyph(char(glyph))) return nullptr;
  return LibraryHandle(glyph, id);
}

class TRecordingCursors : public ICursorPlatform {
 public:
  explicit TRecordingCursors(TCursorLog& log) : FLog(log) {}
  TCreateCursorFromFont LoadCursorLibrary() override {
    ++FLog.LibraryLoads;
    return FLog.WithLibrary ? &FakeLibraryEntry : nullptr;
  }
  void FreeCursorLibrary() override { ++FLog.LibraryFrees; }
  int32_t SystemCursorSize() override { return FLog.SystemSize; }
  void* MakeCursor(const TDIB& picture, TPoint hotSpot) override {
    FLog.Pictures.push_back(std::make_unique<TDIB>(picture, true));
    FLog.HotSpots.push_back(hotSpot);
    return FLog.Pictures.back().get();
  }
  void DebugOutput(const std::string& text) override { FLog.Debug.push_back(text); }

 private:
  TCursorLog& FLog;
};

class CursorSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GLibraryLog = &Log;
    Application().SetWindowSystem(std::make_unique<THeadlessWindowSystem>());
  }
  void TearDown() override {
    TouchToolsShutDown();
    GLibraryLog = nullptr;
  }
  void Start() {
    TouchToolsStartUp(std::make_unique<TFeedTouch>(Feed), std::make_unique<TRecordingCursors>(Log));
  }
  // The picture the set made for a handle (local drawing), or null.
  const TDIB* PictureOf(void* handle) const {
    for (const auto& p : Log.Pictures)
      if (p.get() == handle) return p.get();
    return nullptr;
  }
  static bool SamePixels(const TDIB& a, const TDIB& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int32_t y = 0; y < a.Height(); ++y)
      for (int32_t x = 0; x < a.Width(); ++x)
        if (a.ReadPixel(x, y) != b.ReadPixel(x, y)) return false;
    return true;
  }

  TFeed Feed;
  TCursorLog Log;
};

TEST(CursorSize, FollowsCursorsPPIOrTheSystem) {
  struct {
    int32_t ppi, system, expected;
  } cases[] = {{144, 32, 48}, {0, 32, 32},   {0, 40, 40},  {95, 24, 24},
               {96, 40, 32},  {192, 32, 64}, {-5, 32, 32}, {100000, 32, 128}};
  for (const auto& c : cases) EXPECT_EQ(CursorSize(c.ppi, c.system), c.expected) << c.ppi << " " << c.system;
}

TEST(CursorTable, EveryIdentifierHasAnOutlinedGlyphAndTheRestKeepTheLibrarysCursor) {
  for (const TCursor id : CursorSetIdentifiers()) {
    const char g = CursorGlyphFor(id, 0);
    ASSERT_NE(g, 0) << id;
    EXPECT_NE(FindCursorGlyph(g), nullptr) << id << " " << g;
  }
  EXPECT_EQ(CursorSetIdentifiers().size(), 30u);
  for (const TCursor kept : {204, -19, -17, -11, -5, -4, -1}) EXPECT_EQ(CursorGlyphFor(kept, 0), 0) << kept;
  EXPECT_EQ(CursorGlyphFor(crDefault, 0), 'Z');
  EXPECT_EQ(CursorGlyphFor(crDefault, 1), 'u');
  EXPECT_EQ(CursorGlyphFor(crDefault, 2), 'u');
  EXPECT_EQ(CursorGlyphFor(crArrow, 2), 'Z');
  EXPECT_EQ(CursorGlyphFor(crHandPoint, 0), 'U');
  EXPECT_EQ(CursorGlyphFor(crNoDrop, 0), 'q');

  // Unknown glyphs and sizes outside the range draw nothing.
  TDIB picture;
  TPoint hot;
  EXPECT_FALSE(DrawCursorGlyph('x', -1, 32, picture, hot));
  EXPECT_FALSE(DrawCursorGlyph('Z', -1, 7, picture, hot));
  EXPECT_TRUE(picture.Empty());
}

TEST_F(CursorSetTest, CursorsPPI144DrawsAt48PixelsAndZeroAtTheSystemSize) {
  struct {
    int cursorsPPI;
    int32_t systemSize, expectedSize, arrowSide;
    TPoint arrowHot;
  } cases[] = {{144, 32, 48, 48, {8, 5}}, {0, 32, 32, 32, {5, 3}}, {0, 24, 24, 32, {4, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursorsPPI);
    const TMetricsScope metrics({{"Cursors PPI", c.cursorsPPI}});
    Log.SystemSize = c.systemSize;
    Log.Pictures.clear();
    Log.HotSpots.clear();
    Start();
    EXPECT_EQ(CursorSet()->PixelSize(), c.expectedSize);
    const TDIB* arrow = PictureOf(Screen().Cursors(crArrow));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->Width(), c.arrowSide);
    EXPECT_EQ(arrow->Height(), c.arrowSide);
    TDIB expected;
    TPoint hot;
    ASSERT_TRUE(DrawCursorGlyph('Z', -1, c.expectedSize, expected, hot));
    EXPECT_TRUE(SamePixels(*arrow, expected));
    EXPECT_EQ(hot, c.arrowHot);
    TouchToolsShutDown();
  }
}

TEST_F(CursorSetTest, EveryIdentifierGetsAHandleWithAndWithoutTheLibrary) {
  for (const bool library : {false, true}) {
    SCOPED_TRACE(library);
    Log = {};
    Log.WithLibrary = library;
    Start();
    TScreen& screen = Screen();
    std::vector<void*> handles;
    for (const TCursor id : CursorSetIdentifiers()) {
      void* h = screen.Cursors(id);
      ASSERT_NE(h, nullptr) << id;
      // Made by the set: by the library, or drawn here.
      EXPECT_EQ(PictureOf(h) == nullptr, library) << id;
      handles.push_back(h);
    }
    // Every identifier has a cursor of its own, also where two share a glyph.
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::unique(handles.begin(), handles.end()) - handles.begin(), 30);
    // The warning is written once, only without the library; a second build does not
    // look for the library again.
    CursorSet()->BuildCursors();
    EXPECT_EQ(Log.Debug,
              library ? std::vector<std::string>{} : std::vector<std::string>{kCursorLibraryWarning});
    EXPECT_EQ(Log.LibraryLoads, 1);
    EXPECT_EQ(Log.LibraryCalls.size(), library ? 60u : 0u);
    EXPECT_EQ(CursorSet()->LibraryLoaded(), library);
    TouchToolsShutDown();
    EXPECT_EQ(Log.LibraryFrees, library ? 1 : 0);
  }
}

TEST_F(CursorSetTest, ALibraryCursorThatFailsIsDrawnHere) {
  Log.WithLibrary = true;
  Log.RefuseGlyph = 'U';
  Start();
  const TDIB* hand = PictureOf(Screen().Cursors(crHandPoint));
  ASSERT_NE(hand, nullptr);
  TDIB expected;
  TPoint hot;
  ASSERT_TRUE(DrawCursorGlyph('U', -1, 32, expected, hot));
  EXPECT_TRUE(SamePixels(*hand, expected));
  EXPECT_EQ(PictureOf(Screen().Cursors(crArrow)), nullptr);
  // An identifier outside the table and a glyph without outline change nothing.
  void* before = Screen().Cursors(crIBeam);
  EXPECT_EQ(CursorSet()->CreateCursor('x', crIBeam), nullptr);
  EXPECT_EQ(Screen().Cursors(crIBeam), before);
}

TEST_F(CursorSetTest, APenMakesTheDefaultCursorTheGlyphU) {
  TDispMetricsHooks hooks;
  hooks.InputDeviceTypeApplied = &TouchToolsInputDeviceTypeApplied;
  const TMetricsScope metrics({{"Input device type", 0}}, hooks);
  Log.WithLibrary = true;
  Start();
  (void)Screen().Cursors(crDefault);
  auto glyphOf = [&](TCursor id) {
    int32_t g = 0;
    for (const auto& [glyph, cid] : Log.LibraryCalls)
      if (cid == id) g = glyph;
    return g;
  };
  EXPECT_EQ(glyphOf(crDefault), 'Z');
  ApplyInputDeviceType(1);  // pen: the cursors are built again
  EXPECT_EQ(glyphOf(crDefault), 'u');
  EXPECT_EQ(glyphOf(crArrow), 'Z');
  EXPECT_EQ(Screen().Cursors(crDefault), LibraryHandle('u', crDefault));
  const size_t calls = Log.LibraryCalls.size();
  ApplyInputDeviceType(1);  // no change, no rebuild
  EXPECT_EQ(Log.LibraryCalls.size(), calls);
  ApplyInputDeviceType(0);
  EXPECT_EQ(glyphOf(crDefault), 'Z');
}

}  // namespace
}  // namespace vb
