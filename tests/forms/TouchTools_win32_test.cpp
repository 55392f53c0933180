// Touch and cursors against the real system (Wine here): the touch functions bound by
// name (all five or no touch), touch messages through a real window's procedure with
// the inputs fed where GetTouchInputInfo would read them, and the cursor set as real
// cursors made by OTTools_x64.dll and, without it, drawn here.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "forms/QuickDispMetrics.h"
#include "forms/TouchTools.h"
#include "tests/support/RealInput_win32.h"
#include "toolkit/Forms.h"
#include "util/OsHelpers_win32.h"
#include "util/SharedLibrary.h"

namespace vb {
namespace {

// ---- touch ------------------------------------------------------------------

void* WithoutIsTouchWindow(const char* name) {
  // Stands in for the name lookup that SystemTouch takes. A null for this one name looks like a
  // system that lacks the function, while every other name still resolves for real.
  return std::strcmp(name, "IsTouchWindow") == 0 ? nullptr : reinterpret_cast<void*>(OptionalFunction(name));
}

// The real touch functions, except that the inputs come from the test.
class TFedSystemTouch : public ITouchSystem {
 public:
  TFedSystemTouch() : FReal(SystemTouch()) {}
  bool Available() override { return FReal->Available(); }
  TInputDevices Devices() override { return FReal->Devices(); }
  // Answers from Pending by the handle that came in the message's lParam. An unknown handle, or a
  // count other than the number of stored inputs, gives false and leaves inputs untouched. The
  // entry stays in the map after a successful read.
  bool ReadInputs(intptr_t handle, uint32_t count, std::vector<TTouchInput>& inputs) override {
    auto it = Pending.find(handle);
    if (it == Pending.end() || it->second.size() != count) return false;
    inputs = it->second;
    return true;
  }
  // Keeps the handles in closing order. The test waits for its own handle to come last here, so
  // each posted message needs a handle of its own; a repeated one would end the wait before the
  // message is handled.
  void CloseInputs(intptr_t handle) override { Closed.push_back(handle); }
  TPoint PhysicalToLogical(TWinControl& w, TPoint p) override { return FReal->PhysicalToLogical(w, p); }
  bool RegisterTouchWindow(void* h) override { return FReal->RegisterTouchWindow(h); }
  bool UnregisterTouchWindow(void* h) override { return FReal->UnregisterTouchWindow(h); }

  std::map<intptr_t, std::vector<TTouchInput>> Pending;
  std::vector<intptr_t> Closed;

 private:
  std::unique_ptr<ITouchSystem> FReal;
};

class TTouchProbe : public TGraphicControl {
 public:
  TTouchProbe(TComponent* owner, std::vector<std::string>* log) : TGraphicControl(owner), FLog(log) {
    FControlStyle |= csTouch;
  }
  // Asks the engine for the contacts during the call and writes them as one line, such as "a: 1
  // down 5,6". The casts to int cut off any fraction of a pixel.
  void DoTouch() override {
    std::string line = Name() + ":";
    for (int32_t i = 0; i < TouchEngine()->ContactCount(); ++i) {
      const TTouchContact& c = TouchEngine()->Contact(i);
      line += " " + std::to_string(c.ID) +
              (c.IsUp()     ? " up"
               : c.IsDown() ? " down"
                            : " move") +
              " " + std::to_string(int(c.X)) + "," + std::to_string(int(c.Y));
    }
    FLog->push_back(line);
  }

 private:
  // Not owned: the test's vector has to outlive the probe.
  std::vector<std::string>* FLog;
};

// A form that hands touch messages to the engine first, as the editor forms do.
class TTouchForm : public TForm {
 public:
  using TForm::TForm;
  static const TMessageMap& ClassMessages() {
    static const TMessageEntry e[] = {On<&TTouchForm::WMTouch>(WM_TOUCH)};
    static const TMessageMap m{&TForm::ClassMessages(), e, std::size(e)};
    return m;
  }
  const TMessageMap& Messages() const override { return ClassMessages(); }
  void WMTouch(TMessage& m) {
    // Without a running engine, or when the engine declines the message, the inherited handling
    // gets it. A result of 0 is set only for a message the engine took.
    if (TouchEngine() && TouchEngine()->HandleTouch(*this, m))
      m.Result = 0;
    else
      Inherited(ClassMessages(), m);
  }
};

// Pictures the cursor set would have drawn, and the debugger output, recorded around the
// real platform.
class TRecordedSystemCursors : public ICursorPlatform {
 public:
  explicit TRecordedSystemCursors(std::vector<std::string>* debug) : FReal(SystemCursors()), FDebug(debug) {}
  TCreateCursorFromFont LoadCursorLibrary() override { return FReal->LoadCursorLibrary(); }
  void FreeCursorLibrary() override { FReal->FreeCursorLibrary(); }
  int32_t SystemCursorSize() override { return FReal->SystemCursorSize(); }
  void* MakeCursor(const TDIB& p, TPoint hot) override { return FReal->MakeCursor(p, hot); }
  void DebugOutput(const std::string& text) override {
    FDebug->push_back(text);
    FReal->DebugOutput(text);
  }

 private:
  std::unique_ptr<ICursorPlatform> FReal;
  std::vector<std::string>* FDebug;
};

TEST(TouchSystem, TheTouchFunctionsAreBoundByNameAndNeededAllTogether) {
  TTouchForm* form = CreateComponent<TTouchForm>(nullptr);
  form->SetBounds(200, 200, 200, 100);
  HWND window = static_cast<HWND>(form->Handle());
  // Looked up separately from the object under test, so that the window's state is read from the
  // system and not from the wrapper's own answers.
  auto isTouch = OptionalProc<BOOL(WINAPI*)(HWND, PULONG)>("IsTouchWindow");
  ASSERT_NE(isTouch, nullptr);
  ULONG flags = 0;

  const auto real = SystemTouch();
  ASSERT_TRUE(real->Available());
  // Registration is the system's to grant (Wine's functions exist but decline it): the
  // answer agrees with what the window then is, and unregistering undoes it.
  const bool registered = real->RegisterTouchWindow(window);
  // A BOOL may be any nonzero value, so it is reduced to true or false before the two are
  // compared.
  EXPECT_EQ(isTouch(window, &flags) != FALSE, registered);
  EXPECT_EQ(real->UnregisterTouchWindow(window), registered);
  EXPECT_FALSE(isTouch(window, &flags));

  // One function missing: no touch at all, which is no failure.
  const auto partial = SystemTouch(&WithoutIsTouchWindow);
  EXPECT_FALSE(partial->Available());
  EXPECT_FALSE(partial->RegisterTouchWindow(window));
  EXPECT_FALSE(isTouch(window, &flags));
  std::vector<TTouchInput> inputs;
  // Handle 1 is made up. The call has to be refused because the set of functions is incomplete,
  // whatever the handle.
  EXPECT_FALSE(partial->ReadInputs(1, 1, inputs));
  TTouchEngine engine(SystemTouch(&WithoutIsTouchWindow));
  EXPECT_FALSE(engine.HandleTouch(*form, TMessage{WM_TOUCH, 1, 1, 0}));
  Free(form);
}

TEST(TouchSystem, TouchMessagesThroughARealWindowReachEachControlsOwnContacts) {
  auto fed = std::make_unique<TFedSystemTouch>();
  // Ownership moves to the touch tools on the next line; this plain pointer keeps access to
  // Pending and Closed and is good only until TouchToolsShutDown.
  TFedSystemTouch* feed = fed.get();
  TouchToolsStartUp(std::move(fed), SystemCursors());
  std::vector<std::string> log;
  TTouchForm* form = CreateComponent<TTouchForm>(nullptr);
  form->SetBounds(200, 200, 300, 100);
  auto* a = new TTouchProbe(form, &log);
  a->SetName("a");
  a->SetBounds(10, 10, 50, 50);
  a->SetParent(form);
  auto* b = new TTouchProbe(form, &log);
  b->SetName("b");
  b->SetBounds(100, 10, 50, 50);
  b->SetParent(form);
  HWND window = static_cast<HWND>(form->Handle());

  // Touch input carries screen coordinates in hundredths of a pixel. The extra 50 puts x half a
  // pixel further in: a screen x of 215 becomes 21550, which still has to be reported as the whole
  // pixel the test named.
  auto input = [](TControl* c, uint32_t id, uint32_t flags, int x, int y) {
    const TPoint s = c->ClientToScreen({x, y});
    return TTouchInput{s.X * 100 + 50, s.Y * 100, id, flags, 0, 0, 0, 0};
  };
  auto post = [&](intptr_t handle, std::vector<TTouchInput> inputs) {
    // The count is taken before the move, since a moved-from vector has no dependable size. It
    // travels as wParam and the handle as lParam, the way WM_TOUCH carries them.
    const auto n = WPARAM(inputs.size());
    feed->Pending[handle] = std::move(inputs);
    ASSERT_TRUE(PostMessageW(window, WM_TOUCH, n, LPARAM(handle)));
    // The message is only queued, so the loop has to run until the inputs are closed; the log can
    // be checked after that.
    ASSERT_TRUE(test::PumpUntil([&] { return !feed->Closed.empty() && feed->Closed.back() == handle; }));
  };
  // One message with contacts for two controls: each probe is called once and sees its own contact
  // alone.
  post(11, {input(a, 1, kTouchDown, 5, 6), input(b, 2, kTouchDown, 7, 8)});
  EXPECT_EQ(log, (std::vector<std::string>{"a: 1 down 5,6", "b: 2 down 7,8"}));
  log.clear();
  post(12, {input(a, 1, kTouchUp, 9, 6)});
  EXPECT_EQ(log, (std::vector<std::string>{"a: 1 up 9,6"}));
  // Contact 1 ended with its up; the record left is contact 2, still down on b. As the message did
  // not mention it, b was not called again.
  EXPECT_EQ(TouchEngine()->RecordCount(), 1);
  log.clear();
  // b goes with its contact alive; the engine drops the contact unseen.
  Free(b);
  post(13, {TTouchInput{0, 0, 2, kTouchMove, 0, 0, 0, 0}, input(a, 3, kTouchDown, 1, 1)});
  EXPECT_EQ(log, (std::vector<std::string>{"a: 3 down 1,1"}));
  // Contact 2 is gone along with b, and the record counted here is the new contact 3.
  EXPECT_EQ(TouchEngine()->RecordCount(), 1);
  Free(form);
  TouchToolsShutDown();
}

// ---- cursors ----------------------------------------------------------------

// Sends the tools library's candidate to a file of the test's choosing.
class TToolsLocator : public ILibraryLocator {
 public:
  explicit TToolsLocator(std::string path) : FPath(std::move(path)) {}
  std::string Locate(const std::string& candidate) override {
    // Compared without regard to case, and only this library is redirected; other candidates pass
    // through unchanged.
    return _stricmp(candidate.c_str(), "OTTools_x64.dll") == 0 ? FPath : candidate;
  }
  std::string LibrariesFolder() override { return {}; }

 private:
  std::string FPath;
};

struct TCursorShape {
  int Width = 0, Height = 0;
  POINT HotSpot{};
  std::vector<uint32_t> Pixels;  // the colour bitmap, top-down
};

std::optional<TCursorShape> ShapeOf(void* cursor) {
  ICONINFO info{};
  // GetIconInfo takes cursors as well as icons. A null or invalid handle gives no shape, while a
  // cursor without a colour bitmap gives one of zero size, which Build's width check rejects.
  if (!cursor || !GetIconInfo(static_cast<HICON>(cursor), &info)) return std::nullopt;
  TCursorShape s;
  s.HotSpot = {LONG(info.xHotspot), LONG(info.yHotspot)};
  BITMAP bm{};
  if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bm, &bm)) {
    s.Width = bm.bmWidth;
    s.Height = bm.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = s.Width;
    // A negative height asks for the rows from the top down; a positive one would deliver them
    // bottom first.
    bi.bmiHeader.biHeight = -s.Height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    // At 32 bits a pixel the rows need no padding, so one element per pixel is exactly enough.
    s.Pixels.resize(size_t(s.Width) * size_t(s.Height));
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, UINT(s.Height), s.Pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
  }
  // GetIconInfo hands out new bitmaps that the caller must delete, or each call would leak them.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return s;
}

// Fixes the display at 96 PPI, so the machine's own density cannot change the expected sizes.
class TFixedDisplay : public IDisplayInfo {
 public:
  int ScreenPPI() override { return 96; }
  int DesktopHeight() override { return 2160; }
  bool FirstMonitorDensity(int&, int&, int&, int&) override { return false; }
  bool DpiAwareOrUnknown() override { return true; }
  int DetectedInputDevice() override { return 0; }
};
class TCursorsPPISetting : public ISettingsSource {
 public:
  explicit TCursorsPPISetting(int v) : FValue(v) {}
  std::optional<int> ReadInteger(const char* name) override {
    return std::strcmp(name, "Cursors PPI") == 0 ? std::optional<int>(FValue) : std::nullopt;
  }

 private:
  int FValue;
};

class RealCursors : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so the registry value never reaches the next test. The
  // locator is withdrawn here because the fixture owns it and destroys it afterwards.
  void TearDown() override {
    TouchToolsShutDown();
    SetLibraryLocator(nullptr);
    DispMetricsShutDown();
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kGeneral, L"Cursors PPI");
  }
  // Starts the set with the library at path (or a file that does not exist) and the
  // local drawing's "Cursors PPI"; answers the arrow's shape after checking every
  // identifier of the table.
  TCursorShape Build(const std::string& libraryPath, int localCursorsPPI) {
    Locator = std::make_unique<TToolsLocator>(libraryPath);
    // The locator and the metrics have to be in place before TouchToolsStartUp, which looks for
    // the library and builds the cursors.
    SetLibraryLocator(Locator.get());
    DispMetricsShutDown();
    TFixedDisplay display;
    TCursorsPPISetting setting(localCursorsPPI);
    DispMetricsStartUp(display, setting);
    TouchToolsStartUp(SystemTouch(), std::make_unique<TRecordedSystemCursors>(&Debug));
    // The shared system arrow serves as the mark of a missing entry: an identifier that yields
    // this very handle has no cursor of its own.
    HCURSOR system = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    for (const TCursor id : CursorSetIdentifiers()) {
      void* h = Screen().Cursors(id);
      const auto shape = ShapeOf(h);
      EXPECT_TRUE(shape && shape->Width > 0) << id;
      EXPECT_NE(h, system) << id;
    }
    auto arrow = ShapeOf(Screen().Cursors(crArrow));
    return arrow ? *arrow : TCursorShape{};
  }
  void SetRegistryCursorsPPI(DWORD v) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kGeneral, L"Cursors PPI", REG_DWORD, &v, sizeof v),
              ERROR_SUCCESS);
  }

  static constexpr const wchar_t* kGeneral = L"Software\\Ovrintek\\Shared\\General";
  std::unique_ptr<TToolsLocator> Locator;
  std::vector<std::string> Debug;
};

TEST_F(RealCursors, EveryIdentifierGetsACursorFromTheLibrary) {
  const TCursorShape arrow = Build(VB_OTTOOLS, 0);
  EXPECT_TRUE(CursorSet()->LibraryLoaded());
  EXPECT_TRUE(Debug.empty());
  EXPECT_EQ(arrow.Width, GetSystemMetrics(SM_CXCURSOR));
  EXPECT_EQ(arrow.HotSpot.x, 5);
  EXPECT_EQ(arrow.HotSpot.y, 3);
}

TEST_F(RealCursors, WithoutTheLibraryTheCursorsAreDrawnHereAfterOneWarning) {
  const TCursorShape local = Build("Z:\\nonexistent\\OTTools_x64.dll", 0);
  EXPECT_FALSE(CursorSet()->LibraryLoaded());
  EXPECT_EQ(Debug, (std::vector<std::string>{kCursorLibraryWarning}));
  // A second build without the library must not repeat the warning.
  CursorSet()->BuildCursors();
  EXPECT_EQ(Debug.size(), 1u);
  EXPECT_EQ(local.Width, GetSystemMetrics(SM_CXCURSOR));
  TouchToolsShutDown();
  // The library draws the same cursor.
  const TCursorShape library = Build(VB_OTTOOLS, 0);
  EXPECT_EQ(library.Pixels, local.Pixels);
  EXPECT_EQ(library.HotSpot.x, local.HotSpot.x);
  EXPECT_EQ(library.HotSpot.y, local.HotSpot.y);
}

TEST_F(RealCursors, CursorsPPI144Gives48PixelCursorsBothWays) {
  const TCursorShape local = Build("Z:\\nonexistent\\OTTools_x64.dll", 144);
  // 144 PPI is 1.5 times 96, so a 32 pixel cursor becomes 48. The arrow's hot spot x of 5 scales
  // to 7.5 and is expected as 8.
  EXPECT_EQ(local.Width, 48);
  EXPECT_EQ(local.Height, 48);
  EXPECT_EQ(local.HotSpot.x, 8);
  TouchToolsShutDown();
  // The library reads the shared setting itself.
  SetRegistryCursorsPPI(144);
  const TCursorShape library = Build(VB_OTTOOLS, 144);
  EXPECT_EQ(library.Width, 48);
  EXPECT_EQ(library.Pixels, local.Pixels);
}

}  // namespace
}  // namespace vb
