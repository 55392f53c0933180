// The product's editor through the host: snapshots through plughost at four pixel
// densities (the "Main PPI" setting the plug-in reads) with the meter at a moment of a
// 0 dBFS tone and of silence, against goldens; and real input (SendInput through the
// window system) on the knobs of an editor shown in a host window while audio runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

#include "graphics/DIBmp.h"
#include "host/FileOps.h"
#include "host/HostObject.h"
#include "host/PlugHostCommands.h"
#include "host/PlugLibrary.h"
#include "host/WavFile.h"
#include "tests/host/HostTestSupport.h"
#include "tests/support/Golden.h"
#include "tests/support/RealInput_win32.h"

namespace vb {
namespace {

class BalanceEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    FPlug = test::ProductPlugPath();
    if (FPlug.empty()) GTEST_SKIP() << "the product's plug-in is not part of this build";
    FDir = test::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // Two seconds of a 1 kHz sine at amplitude a in both channels, 44100 Hz float.
  std::string Signal(const std::string& name, float a) {
    TAudioData d;
    for (int i = 0; i < 88200; ++i) {
      const float v = a * static_cast<float>(std::sin(2 * 3.14159265358979 * 1000.0 * i / 44100.0));
      d.Samples.push_back(v);
      d.Samples.push_back(v);
    }
    const std::string path = FDir + "\\" + name;
    WriteFileAtomic(path, EncodeWav(d).Bytes, true);
    return path;
  }
  std::string FPlug, FDir;
};

// A 24-bit BMP as plughost writes it, as an opaque 32-bit surface.
std::unique_ptr<TDIB> ReadBmp(const std::string& path) {
  const auto b = ReadFileBytes(path);
  if (b.size() < 54) return nullptr;
  auto le = [&](size_t at) {
    return int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
  };
  const int32_t w = le(18), h = le(22);
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  if (w <= 0 || h <= 0 || b.size() < 54 + stride * h) return nullptr;
  auto dib = std::make_unique<TDIB>(w, h, 32);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = &b[54 + (h - 1 - y) * stride + 3 * x];
      dib->SetPixel(x, y, 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
  return dib;
}

// The maker's shared folder as an installation has it, with the font of the knob captions
// and read-outs (Artwork\Fonts), named in the shared paths for as long as this lives.
class TInstalledSharedFolder {
 public:
  explicit TInstalledSharedFolder(const std::string& dir) {
    const std::string fonts = dir + "\\shared\\Artwork\\Fonts";
    std::filesystem::create_directories(fonts);
    std::filesystem::copy_file("Z:\\usr\\share\\fonts\\truetype\\open-sans\\OpenSans-CondLight.ttf",
                               fonts + "\\OpenSans-CondLight.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    const std::wstring folder = Widen(dir + "\\shared\\");
    RegSetKeyValueW(HKEY_CURRENT_USER, kPaths, L"Shared DLLs", REG_SZ, folder.c_str(),
                    static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  }
  ~TInstalledSharedFolder() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kPaths, L"Shared DLLs"); }

 private:
  static constexpr const wchar_t* kPaths = L"Software\\Ovrintek\\Shared\\Paths";
};

TEST_F(BalanceEditor, SnapshotsAtFourDensitiesShowTheMeterAtThatMoment) {
  const auto platform = CreateWin32Platform();
  const TInstalledSharedFolder shared(FDir);
  const std::string tone = Signal("tone.wav", 1.0f), silence = Signal("silence.wav", 0.0f);
  struct TCase {
    int Ppi, W, H;
  };
  for (const TCase c :
       {TCase{96, 227, 148}, TCase{120, 284, 185}, TCase{144, 341, 222}, TCase{192, 454, 296}}) {
    for (const auto& [name, file] :
         {std::pair<std::string, std::string>{"tone", tone}, {"silence", silence}}) {
      SCOPED_TRACE(std::to_string(c.Ppi) + " " + name);
      const std::string out = FDir + "\\editor.bmp";
      const auto r = test::RunHost(
          {"snapshot", FPlug, out, "--force", "--ppi", std::to_string(c.Ppi), "--input", file, "--at", "1.0"},
          platform.get());
      ASSERT_EQ(r.Code, 0) << r.Err;
      const auto dib = ReadBmp(out);
      ASSERT_TRUE(dib);
      EXPECT_EQ(dib->Width(), c.W);
      EXPECT_EQ(dib->Height(), c.H);
      EXPECT_TRUE(vbtest::MatchesGolden(
          *dib, VB_GOLDEN_DIR "/balance_editor_" + std::to_string(c.Ppi) + "_" + name + ".png"));
    }
  }
}

// An editor shown in a window of the host's, with audio rendered between the input events.
class LiveEditor : public BalanceEditor {
 protected:
  void SetUp() override {
    BalanceEditor::SetUp();
    if (IsSkipped()) return;
    FLib = TPlugLibrary::Load(FPlug);
    FHost = std::make_unique<THost>();
    FInstance = FLib->Create(*FHost);
    FInstance->Command(hcSampleRate, 0, 44100);
    FInstance->Command(hcEnable, 0, 1);
    FInstance->Command(hcReset);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VbLiveEditorHost";
    RegisterClassW(&wc);
    FFrame = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"host", WS_POPUP | WS_VISIBLE, 100, 100, 300,
                             200, nullptr, nullptr, wc.hInstance, nullptr);
    FInstance->Command(hcEditor, 0, reinterpret_cast<intptr_t>(FFrame));
    test::PumpFor(200);
  }
  void TearDown() override {
    if (FInstance) FInstance->Command(hcEditor, 0, 0);
    FInstance.reset();
    if (FFrame) DestroyWindow(FFrame);
    FLib.reset();
  }
  // The screen point of a panel point (design pixels at 96 per inch).
  POINT At(int x, int y) {
    POINT p = {x, y};
    ClientToScreen(reinterpret_cast<HWND>(FInstance->Object()->EditorWindow), &p);
    return p;
  }
  // The output level of a block of the 0.5 amplitude input after 30 ms of rendering.
  float Level() {
    std::vector<TStereoFrame> in(441, {0.5f, 0.5f}), out(441);
    for (int i = 0; i < 3; ++i) {
      FInstance->Render(in.data(), out.data(), 441);
      test::PumpFor(10);
    }
    return out.back().L;
  }
  std::vector<int32_t> Edits(int32_t index) {
    std::vector<int32_t> v;
    for (const auto& r : FHost->Records())
      if (r.Kind == TRecordKind::ParamEdited && r.Code == index) v.push_back(static_cast<int32_t>(r.Value));
    return v;
  }

  std::unique_ptr<TPlugLibrary> FLib;
  std::unique_ptr<THost> FHost;
  std::unique_ptr<TPlugInstance> FInstance;
  HWND FFrame = nullptr;
};

void Key(WORD vk, bool down) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &in, sizeof in);
}

TEST_F(LiveEditor, ADragOnTheVolumeKnobReachesTheHostAndTheAudioAndAltClickResetsIt) {
  const float unity = Level();
  EXPECT_NEAR(unity, 0.5f, 1e-6f);
  // Over the volume knob (its centre at 176, 76): the hint names the volume.
  const POINT knob = At(176, 76);
  ASSERT_TRUE(test::MoveMouseTo(knob.x, knob.y));
  ASSERT_TRUE(test::PumpUntil([&] { return FHost->LastHint().rfind("Volume: ", 0) == 0; }))
      << FHost->LastHint();
  // Dragged downwards: the volume falls, the host hears of every step, the audio follows.
  ASSERT_TRUE(test::Press());
  for (int dy = 4; dy <= 60; dy += 4) {
    test::MoveMouseTo(knob.x, knob.y + dy);
    Level();
  }
  ASSERT_TRUE(test::Release());
  test::PumpFor(100);
  const auto edits = Edits(1);
  ASSERT_FALSE(edits.empty()) << "no ParamEdited reached the host";
  const int32_t volume = FInstance->Get(1);
  EXPECT_EQ(edits.back(), volume);
  EXPECT_LT(volume, 256);
  const float turned = Level();
  EXPECT_LT(turned, unity * 0.99f) << "volume " << volume;
  EXPECT_EQ(FHost->LastHint().rfind("Volume: ", 0), 0u);
  // Alt-click: back to the default, and the audio with it.
  Key(VK_MENU, true);
  test::Press();
  test::Release();
  Key(VK_MENU, false);
  ASSERT_TRUE(test::PumpUntil([&] { return FInstance->Get(1) == 256; })) << FInstance->Get(1);
  EXPECT_EQ(Edits(1).back(), 256);
  EXPECT_NEAR(Level(), unity, 1e-6f);
}

// The knob menu's window once it is on the screen (null when none shows within 3 s).
HWND ShownKnobMenu() {
  for (int i = 0; i < 150; ++i, Sleep(20)) {
    HWND shown = nullptr;
    EnumWindows(
        [](HWND w, LPARAM found) -> BOOL {
          wchar_t name[64] = {};
          GetClassNameW(w, name, 64);
          if (std::wstring(name) != L"VbQuickPopupMenu" || !IsWindowVisible(w)) return TRUE;
          *reinterpret_cast<HWND*>(found) = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&shown));
    if (shown) {
      Sleep(150);  // shown in
      return shown;
    }
  }
  return nullptr;
}

// A user on another thread (the menu's loop has the test's thread while it is open): the
// right button pressed and released over a point, then what the user does in the menu.
class TMenuUser {
 public:
  TMenuUser(POINT knob, std::function<void(HWND)> inMenu)
      : FThread([this, knob, inMenu = std::move(inMenu)] {
          test::MoveMouseTo(knob.x, knob.y);
          Sleep(100);
          test::Press(test::TButton::Right);
          test::Release(test::TButton::Right);
          if (HWND menu = ShownKnobMenu()) {
            FOpened = true;
            inMenu(menu);
          }
          FDone = true;
        }) {}
  ~TMenuUser() { FThread.join(); }
  // Pumps the test's thread until the user is done and then until done() holds.
  bool PumpUntil(const std::function<bool()>& done) {
    return test::PumpUntil([&] { return FDone.load(); }, 8000) && test::PumpUntil(done);
  }
  [[nodiscard]] bool Opened() const noexcept { return FOpened; }

 private:
  std::atomic<bool> FOpened{false}, FDone{false};
  std::thread FThread;
};

// The middle of the menu's item at y pixels from its top (96 pixels per inch: "&Reset" at
// about 22, the first host entry after the separator at about 72).
POINT MenuPoint(HWND menu, int y) {
  RECT r = {};
  GetWindowRect(menu, &r);
  return {(r.left + r.right) / 2, r.top + y};
}

TEST_F(LiveEditor, TheKnobMenuResetsTheVolumeWithTheMouseAndTheKeyboardAndSendsHostEntriesBack) {
  const POINT knob = At(176, 76);
  for (const bool withKeys : {false, true}) {
    SCOPED_TRACE(withKeys ? "keyboard" : "mouse");
    FInstance->Param(1, 100, paSet | paUpdate);
    FHost->ClearRecords();
    TMenuUser user(knob, [&](HWND menu) {
      if (withKeys) {
        test::PressKey(VK_DOWN);  // "&Reset" highlighted
        test::PressKey(VK_RETURN);
        return;
      }
      // Onto "&Reset" in a few steps, then a click.
      const POINT reset = MenuPoint(menu, 22);
      for (int step = 1; step <= 4; ++step) {
        test::MoveMouseTo(knob.x + (reset.x - knob.x) * step / 4, knob.y + (reset.y - knob.y) * step / 4);
        Sleep(30);
      }
      Sleep(100);
      test::Press();
      test::Release();
    });
    EXPECT_TRUE(user.PumpUntil([&] { return FInstance->Get(1) == 256; })) << FInstance->Get(1);
    EXPECT_TRUE(user.Opened());
    // Reported to the host like the user's own edit.
    EXPECT_EQ(Edits(1), std::vector<int32_t>{256});
    EXPECT_EQ(FHost->LastHint().rfind("Volume: ", 0), 0u) << FHost->LastHint();
    EXPECT_EQ(FHost->Count(TRecordKind::Request, hrMenuAction), 0u);
  }
  // The host's first entry ("Automate"): (0, parameter, entry) to the host's dispatcher.
  FHost->ClearRecords();
  const auto chosen = [&] { return FHost->Count(TRecordKind::Request, hrMenuAction) > 0; };
  {
    TMenuUser user(knob, [&](HWND menu) {
      const POINT entry = MenuPoint(menu, 72);
      test::MoveMouseTo(entry.x, entry.y);
      Sleep(150);
      test::Press();
      test::Release();
    });
    EXPECT_TRUE(user.PumpUntil(chosen));
    EXPECT_TRUE(user.Opened());
  }
  std::vector<std::pair<intptr_t, intptr_t>> actions;
  for (const auto& r : FHost->Records())
    if (r.Kind == TRecordKind::Request && r.Code == hrMenuAction) actions.emplace_back(r.Index, r.Value);
  EXPECT_EQ(actions, (std::vector<std::pair<intptr_t, intptr_t>>{{1, 0}}));
  EXPECT_EQ(FHost->Count(TRecordKind::Request, hrMenuEntry), 3u);  // entries 0, 1, then the end
  EXPECT_TRUE(Edits(1).empty());
}

TEST_F(BalanceEditor, ShowPutsThePluginsHintInItsTitle) {
  const auto platform = CreateWin32Platform();
  const std::string tone = Signal("tone.wav", 0.5f);
  std::wstring title;
  // The window plughost shows, seen from another thread as a user sees it: the pointer
  // over the balance knob (its centre at 48, 76), the title then read.
  std::thread user([&] {
    HWND frame = nullptr;
    for (int i = 0; i < 200 && !frame; ++i, Sleep(20)) frame = FindWindowW(L"VbPlugHostFrame", nullptr);
    if (!frame) return;
    Sleep(300);
    POINT p = {48, 76};
    ClientToScreen(frame, &p);
    test::MoveMouseTo(p.x, p.y);
    for (int i = 0; i < 100; ++i, Sleep(20)) {
      wchar_t text[256] = {};
      GetWindowTextW(frame, text, 256);
      title = text;
      if (title.find(L"Balance: ") != std::wstring::npos) break;
    }
    PostMessageW(frame, WM_CLOSE, 0, 0);
  });
  const auto r = test::RunHost({"show", FPlug, "--input", tone, "--loop", "--seconds", "6"}, platform.get());
  user.join();
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(title.find(L"plughost - Balance: Centered"), std::wstring::npos) << Narrow(title);
  EXPECT_NE(r.Out.find("hint: Balance: Centered"), std::string::npos) << r.Out;
}

TEST_F(BalanceEditor, ShowOffersTheHostsMenuEntriesInTheKnobMenuAndReportsTheChosenOne) {
  const auto platform = CreateWin32Platform();
  bool opened = false;
  std::thread user([&] {
    HWND frame = nullptr;
    for (int i = 0; i < 200 && !frame; ++i, Sleep(20)) frame = FindWindowW(L"VbPlugHostFrame", nullptr);
    if (!frame) return;
    Sleep(300);
    POINT knob = {176, 76};  // the volume knob
    ClientToScreen(frame, &knob);
    test::MoveMouseTo(knob.x, knob.y);
    Sleep(100);
    test::Press(test::TButton::Right);
    test::Release(test::TButton::Right);
    if (HWND menu = ShownKnobMenu()) {
      opened = true;
      const POINT entry = MenuPoint(menu, 72);  // the first host entry
      test::MoveMouseTo(entry.x, entry.y);
      Sleep(150);
      test::Press();
      test::Release();
    }
    Sleep(500);
    PostMessageW(frame, WM_CLOSE, 0, 0);
  });
  const auto r = test::RunHost(
      {"show", FPlug, "--menu", "Pick me", "--menu", "Not this:disabled", "--seconds", "8"}, platform.get());
  user.join();
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(opened);
  EXPECT_NE(r.Out.find("menu: parameter 1, entry 0 \"Pick me\""), std::string::npos) << r.Out;
}

}  // namespace
}  // namespace vb
