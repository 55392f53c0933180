// The toolkit's window side against the real system (Wine with Xvfb here):
// a toolkit panel living in a foreign top-level window takes real input sent
// with SendInput, is parked back in its form, survives its host window, and
// exceptions in handlers go to the application's handler while the loop runs on.
#include <windows.h>

#include <gtest/gtest.h>

#include "graphics/DIBmp.h"
#include "tests/support/AppPump_win32.h"
#include "tests/support/RealInput_win32.h"
#include "tests/support/TestWindows_win32.h"
#include "tests/toolkit/ProbeControls.h"
#include "toolkit/Forms.h"

namespace vb {
namespace {

using test::TLog;
using test::TPanel;
using test::TProbe;

// A plain top-level window that knows nothing of the toolkit: the host's.
class THostWindow {
 public:
  THostWindow() : FHandle(test::MakeHostWindow(L"VbTestHostWindow", 100, 100, 500, 400)) {}
  ~THostWindow() {
    if (IsWindow(FHandle)) DestroyWindow(FHandle);
  }
  [[nodiscard]] HWND Handle() const noexcept { return FHandle; }

 private:
  HWND FHandle = nullptr;
};

// One host window serves every test: under Wine without a window manager the
// system waits two seconds for a shown top-level window to go away, so this
// one stays until the process ends.
HWND SharedHost() {
  static THostWindow* host = new THostWindow;
  return host->Handle();
}

using test::AppPumpUntil;

class ToolkitWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SharedHost());
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 300, 200);
    Panel = new TPanel(nullptr, "panel", &Log);
    Panel->SetBounds(20, 20, 200, 150);
    Probe = new TProbe(nullptr, "probe", &Log);
    Probe->SetBounds(30, 40, 50, 30);
    Probe->SetParent(Panel);
    test::MoveMouseTo(5, 5);
  }
  void TearDown() override {
    Free(Panel);
    Free(Form);
    Application().OnException = {};
    test::PumpFor(20);
  }

  TLog Log;
  TForm* Form = nullptr;
  TPanel* Panel = nullptr;
  TProbe* Probe = nullptr;
};

TEST_F(ToolkitWindows, APanelInAForeignWindowTakesRealInputAndIsParkedBack) {
  Panel->SetParentWindow(SharedHost());
  ASSERT_TRUE(Panel->HandleAllocated());
  HWND panel = static_cast<HWND>(Panel->Handle());
  EXPECT_EQ(GetParent(panel), SharedHost());
  EXPECT_TRUE(IsWindowVisible(panel));
  test::PumpFor(50);
  Log.Take();

  // Into the probe: enter (panel, then probe) and the move in probe coordinates.
  const TPoint at = Probe->ClientToScreen({10, 5});
  ASSERT_TRUE(test::MoveMouseTo(at.X, at.Y));
  ASSERT_TRUE(test::PumpUntil([&] { return Log.Has("probe move 10,5"); }))
      << ::testing::PrintToString(Log.Lines);
  EXPECT_TRUE(Log.Has("panel enter"));
  EXPECT_TRUE(Log.Has("probe enter"));
  EXPECT_EQ(Application().MouseControl(), Probe);
  Log.Take();

  // Pressed, it holds the capture: the mouse outside the panel still goes to it, nobody leaves.
  ASSERT_TRUE(test::Press());
  ASSERT_TRUE(test::PumpUntil([&] { return Log.Has("probe down0 10,5"); }));
  EXPECT_EQ(GetCapture(), panel);
  EXPECT_EQ(Application().CaptureControl(), Probe);
  const TPoint outside = Panel->ClientToScreen({260, 100});  // over the host's own client area
  ASSERT_TRUE(test::MoveMouseTo(outside.X, outside.Y));
  const std::string awayMove = "probe move " + std::to_string(260 - 30) + "," + std::to_string(100 - 40);
  ASSERT_TRUE(test::PumpUntil([&] { return Log.Has(awayMove); })) << ::testing::PrintToString(Log.Lines);
  EXPECT_FALSE(Log.Has("probe leave"));
  ASSERT_TRUE(test::Release());
  ASSERT_TRUE(test::PumpUntil([&] { return Log.Has("panel leave"); })) << ::testing::PrintToString(Log.Lines);
  EXPECT_TRUE(Log.Has("probe up0 230,60"));
  EXPECT_TRUE(Log.Has("probe leave"));
  EXPECT_FALSE(Log.Has("probe click"));  // released outside
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Application().MouseControl(), nullptr);

  // Parked in its form: the same window, now a child of the form's.
  Panel->SetParentWindow(Form->Handle());
  EXPECT_EQ(static_cast<HWND>(Panel->Handle()), panel);
  EXPECT_EQ(GetParent(panel), static_cast<HWND>(Form->Handle()));
  EXPECT_FALSE(IsChild(SharedHost(), panel));
}

TEST_F(ToolkitWindows, APanelOutlivesAHostWindowThatIsDestroyedWithItInside) {
  THostWindow host;
  Panel->SetParentWindow(host.Handle());
  HWND first = static_cast<HWND>(Panel->Handle());
  DestroyWindow(host.Handle());
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(Panel->HandleAllocated());
  // Parked again, it makes a new window in its form.
  Panel->SetParentWindow(Form->Handle());
  ASSERT_TRUE(Panel->HandleAllocated());
  EXPECT_EQ(GetParent(static_cast<HWND>(Panel->Handle())), static_cast<HWND>(Form->Handle()));
}

TEST_F(ToolkitWindows, ExceptionsInHandlersReachOnExceptionAndTheLoopRunsOn) {
  std::vector<std::string> reported;
  struct TSink {
    std::vector<std::string>* Out;
    void Handle(TObject*, const std::exception& e) { Out->push_back(e.what()); }
  } sink{&reported};
  Application().OnException = TExceptionEvent::Bind<TSink, &TSink::Handle>(&sink);
  Panel->SetParentWindow(SharedHost());
  test::PumpFor(50);
  HWND panel = static_cast<HWND>(Panel->Handle());

  // Posted messages whose handler throws, then one that works.
  PostMessageW(panel, test::WM_THROW, 0, 0);
  PostMessageW(panel, test::WM_THROW, 0, 0);
  ASSERT_TRUE(AppPumpUntil([&] { return reported.size() == 2; }));
  EXPECT_EQ(reported[0], "Unknown exception");

  // A real click whose handler throws: reported, and the next input still arrives.
  Probe->ThrowOnDown = true;
  const TPoint at = Probe->ClientToScreen({3, 4});
  ASSERT_TRUE(test::MoveMouseTo(at.X, at.Y));
  ASSERT_TRUE(test::Press());
  ASSERT_TRUE(test::Release());
  ASSERT_TRUE(AppPumpUntil([&] { return reported.size() == 3; }));
  EXPECT_EQ(reported[2], "probe down failed");
  ASSERT_TRUE(test::MoveMouseTo(at.X + 2, at.Y));
  EXPECT_TRUE(AppPumpUntil([&] { return Log.Has("probe move 5,4"); }));
  // Sent directly with SendMessage the failure stays inside as well.
  EXPECT_EQ(SendMessageW(panel, test::WM_THROW, 0, 0), 0);
  EXPECT_EQ(reported.size(), 4u);
}

// The paint path on a real device context: the panel's canvas, the child's
// origin and clip, and a 32-bit surface copied in.
class TSurfacePanel : public TPanel {
 public:
  using TPanel::TPanel;
  void Paint() override {
    Canvas()->FillRect(ClientRect(), 0x00FF00);  // green, 0x00BBGGRR
    TDIB dib(4, 4, 32);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) dib.SetPixel(x, y, 0xFFFF0000);  // red, 0xAARRGGBB
    dib.DrawToDC(Canvas()->Handle(), 2, 2, {0, 0, 4, 4});
  }
};

class TFillProbe : public TProbe {
 public:
  using TProbe::TProbe;
  void Paint() override { Canvas()->FillRect({0, 0, Width(), Height()}, 0xFF0000); }  // blue
};

TEST(ToolkitWindowsPaint, ThePaintMessageDrawsTheWindowAndItsWindowlessChildrenOntoADeviceContext) {
  TLog log;
  TSurfacePanel panel(nullptr, "panel", &log);
  panel.SetBounds(0, 0, 40, 30);
  auto* child = new TFillProbe(nullptr, "child", &log);
  child->SetBounds(20, 10, 5, 5);
  child->SetParent(&panel);
  panel.SetParentWindow(SharedHost());
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 40, 30);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  panel.Perform(WM_PAINT, reinterpret_cast<uintptr_t>(dc), 0);
  struct TCase {
    int X, Y;
    COLORREF Expected;
  } cases[] = {{0, 0, RGB(0, 255, 0)},   {1, 1, RGB(0, 255, 0)},   {2, 2, RGB(255, 0, 0)},
               {5, 5, RGB(255, 0, 0)},   {6, 6, RGB(0, 255, 0)},   {20, 10, RGB(0, 0, 255)},
               {24, 14, RGB(0, 0, 255)}, {25, 14, RGB(0, 255, 0)}, {19, 10, RGB(0, 255, 0)}};
  for (const TCase& c : cases) EXPECT_EQ(GetPixel(dc, c.X, c.Y), c.Expected) << c.X << "," << c.Y;
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

TEST(ToolkitScreen, MonitorsAndCursorsComeFromTheSystem) {
  TScreen& s = Screen();
  s.RefreshMonitors();
  ASSERT_GE(s.MonitorCount(), 1);
  const TRect desk = s.DesktopRect();
  EXPECT_EQ(desk.Width(), GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(desk.Height(), GetSystemMetrics(SM_CYVIRTUALSCREEN));
  const TRect work = s.WorkAreaRect();
  EXPECT_FALSE(work.IsEmpty());
  EXPECT_EQ(work.Intersect(desk), work);
  EXPECT_EQ(s.Cursors(crArrow), LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  EXPECT_EQ(s.Cursors(crHandPoint), LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
  EXPECT_EQ(s.Cursors(crNone), nullptr);
}

}  // namespace
}  // namespace vb
