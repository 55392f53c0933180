#include "forms/QuickDispMetrics.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vb {
namespace {

struct FakeDisplay : IDisplayInfo {
  int ppi = 96, desktop = 1080, rawX = 0, rawY = 0;
  bool monitor = false, aware = true;
  int device = 0;
  int ScreenPPI() override { return ppi; }
  int DesktopHeight() override { return desktop; }
  bool FirstMonitorDensity(int& rx, int& ry, int& ex, int& ey) override {
    rx = ex = rawX;
    ry = ey = rawY;
    return monitor;
  }
  bool DpiAwareOrUnknown() override { return aware; }
  int DetectedInputDevice() override { return device; }
};

struct FakeSettings : ISettingsSource {
  std::map<std::string, int> v;
  std::optional<int> ReadInteger(const char* name) override {
    auto it = v.find(name);
    if (it == v.end()) return std::nullopt;
    return it->second;
  }
};

struct Started : ::testing::Test {
  FakeDisplay d;
  FakeSettings s;
  void Start() {
    DispMetricsShutDown();
    DispMetricsStartUp(d, s);
  }
  void TearDown() override { DispMetricsShutDown(); }
  TDisplaySettings& S() { return *DisplaySettings(); }
};

TEST(DispMetrics, RoundDownAndSetPPISnapping) {
  EXPECT_EQ(RoundDown(2.5), 2);
  EXPECT_EQ(RoundDown(2.99999), 2);
  EXPECT_EQ(RoundDown(2.99999999), 3);  // within 3e-8 below the next integer
  EXPECT_EQ(RoundDown(3), 3);
  EXPECT_EQ(RoundDown(-0.5), -1);
  struct Case {
    int p;
    float scale;
    int ppi;
  } cases[] = {{120, 1.25f, 120}, {150, 1.5f, 144}, {168, 1.75f, 168}, {216, 2.0f, 192},
               {240, 2.5f, 240},  {500, 4.0f, 384}, {50, 1.0f, 96},    {132, 1.5f, 144}};
  for (const Case& c : cases) {
    TDispMetrics m;
    m.SetPPI(c.p, 96);
    EXPECT_EQ(m.GuiScale(), c.scale) << c.p;
    EXPECT_EQ(m.PPI(), c.ppi) << c.p;
    EXPECT_EQ(m.InvScale(), 1.0f / c.scale) << c.p;
  }
  TDispMetrics m;
  m.SetPPI(120, 120);
  EXPECT_EQ(m.Scale(8192), 10240);
  EXPECT_EQ(m.ScaleF(10), 12.5);
  EXPECT_EQ(m.Scale(3), 3);  // 3.75 rounds down
  EXPECT_NEAR(m.Unscale(10), 8, 1e-6);
  EXPECT_EQ(m.ScaleTrue(7), 8);
}

TEST_F(Started, LineWidthsFollowPPIFlags) {
  s.v = {{"Main PPI", 192}};
  Start();
  EXPECT_EQ(S().MainMetrics.LineWidth(), 2);
  EXPECT_EQ(S().MainMetrics.ThinLineWidth(), 1);
  EXPECT_EQ(S().MainMetrics.LineScale(), 2.0f);
  EXPECT_EQ(S().MainMetrics.HalfLineScale(), 1.0f);
  EXPECT_EQ(S().MainMetrics.WholeScale(), 2);
  s.v = {{"Main PPI", 192}, {"PPI flags", 0}};
  Start();
  EXPECT_EQ(S().MainMetrics.LineScale(), 1.0f);
  EXPECT_EQ(S().MainMetrics.LineWidth(), 1);
  EXPECT_EQ(S().MainMetrics.ThinLineWidth(), 1);
  s.v = {{"Main PPI", 384}};
  d.desktop = 2160;  // 384 fits (c = 405)
  Start();
  EXPECT_EQ(S().MainMetrics.LineWidth(), 4);
  EXPECT_EQ(S().MainMetrics.ThinLineWidth(), 2);  // 4 × 0.55 = 2.2
  EXPECT_EQ(S().MainMetrics.LineWidth2(), 4);
}

TEST_F(Started, SafetyClipOnSmallDesktops) {
  s.v = {{"Main PPI", 240}};
  d.desktop = 1080;  // c = 202
  Start();
  EXPECT_EQ(S().MainMetrics.PPI(), 192);
  EXPECT_EQ(S().MainMetrics.GuiScale(), 2.0f);
  EXPECT_EQ(S().ScalingNotice, "The GUI scaling factor has been clipped for safety on this desktop.");
  // Popups follow main, and are clipped too; a tall desktop clips nothing.
  EXPECT_EQ(S().PopupMetrics.PPI(), 192);
  d.desktop = 2160;
  Start();
  EXPECT_EQ(S().MainMetrics.PPI(), 240);
  EXPECT_EQ(S().ScalingNotice, "");
}

TEST_F(Started, DefaultsRoundedAndTruePPI) {
  // Nothing stored: the screen's density for main, popups and toolbars as main.
  d.ppi = 144;
  Start();
  EXPECT_EQ(S().MainMetrics.PPI(), 144);
  EXPECT_EQ(S().PopupMetrics.PPI(), 144);
  EXPECT_EQ(S().ToolbarMetrics.PPI(), 144);
  EXPECT_EQ(S().RoundedMetrics.PPI(), 192);  // (144 + 48) div 96 × 96
  EXPECT_EQ(S().DefaultMetrics.PPI(), 96);
  EXPECT_EQ(S().MainMetrics.TruePPI(), 144);  // no monitor density: main
  EXPECT_EQ(S().AnimationLevel, 2);
  EXPECT_EQ(S().Smoothing, 128);
  EXPECT_EQ(S().MenuTransparency, 1);
  EXPECT_EQ(S().PPIFlags, 1);
  EXPECT_TRUE(S().Dictionary.empty());
  // A first monitor of 163 × 163: the true scale comes from it, main from its setting.
  d.ppi = 96;
  d.monitor = true;
  d.rawX = d.rawY = 163;
  s.v = {{"Main PPI", 120}};
  Start();
  EXPECT_EQ(S().MonitorRawPPI, 163);
  EXPECT_NEAR(S().MainMetrics.TrueScale(), 1.6979, 1e-4);
  EXPECT_EQ(S().MainMetrics.GuiScale(), 1.25f);
  EXPECT_EQ(S().DragThreshold, 3);
  // Densities at most 400; x + y of 193 or less counts as 96.
  d.rawX = d.rawY = 500;
  Start();
  EXPECT_EQ(S().MonitorRawPPI, 400);
  d.rawX = 96, d.rawY = 97;
  Start();
  EXPECT_EQ(S().MonitorRawPPI, 96);
  // Explicit values for every kind.
  d.monitor = false;
  s.v = {
      {"Main PPI", 120}, {"Popups PPI", 168}, {"Toolbars PPI", 240}, {"Rounded PPI", 200}, {"True PPI", 110}};
  d.desktop = 4000;
  Start();
  EXPECT_EQ(S().PopupMetrics.PPI(), 168);
  EXPECT_EQ(S().ToolbarMetrics.PPI(), 240);
  EXPECT_EQ(S().RoundedMetrics.PPI(), 192);
  EXPECT_EQ(S().MainMetrics.TruePPI(), 110);
  EXPECT_EQ(S().DragThreshold, 2);
}

int gDevice = -1, gDeviceCalls = 0, gAnim = -1, gScaleCalls = 0, gFonts = 0;

TEST_F(Started, SettingAppliersAndHooks) {
  gDevice = -1, gDeviceCalls = 0, gAnim = -1, gScaleCalls = 0, gFonts = 0;
  TDispMetricsHooks h;
  h.InputDeviceTypeApplied = [](int t, bool) { gDevice = t, ++gDeviceCalls; };
  h.AnimationLevelApplied = [](int l) { gAnim = l; };
  h.ScaleChanged = [] { ++gScaleCalls; };
  h.FontsStartUp = [] { ++gFonts; };
  d.device = 2;
  s.v = {{"Fancy animations", 0}, {"Smoothing factor", -5}, {"Menu transparency", 0}};
  DispMetricsShutDown();
  DispMetricsStartUp(d, s, h);
  EXPECT_EQ(gDevice, 2);  // the detected type when nothing is stored
  EXPECT_EQ(gAnim, 0);
  EXPECT_EQ(S().Smoothing, -5);
  EXPECT_EQ(S().MenuTransparency, 0);
  EXPECT_EQ(gScaleCalls, 2);  // the screen's density, then the settings
  EXPECT_EQ(gFonts, 1);
  // A second start-up does nothing.
  DispMetricsStartUp(d, s, h);
  EXPECT_EQ(gFonts, 1);
  // The animation applier does nothing when the level is unchanged.
  gAnim = -1;
  ApplyAnimationLevel(0);
  EXPECT_EQ(gAnim, -1);
  ApplyAnimationLevel(3);
  EXPECT_EQ(gAnim, 3);
  // A process that is not aware of pixel densities skips the screen's density.
  d.aware = false;
  d.ppi = 192;
  s.v = {};
  gScaleCalls = 0;
  DispMetricsShutDown();
  DispMetricsStartUp(d, s, h);
  EXPECT_EQ(gScaleCalls, 1);
  EXPECT_EQ(S().MainMetrics.PPI(), 192);  // main below 96 still means the screen's
}

}  // namespace
}  // namespace vb

#if defined(_WIN32)
#include <windows.h>

namespace vb {
namespace {

// The start-up with the real screen and a value stored in the current user's registry.
TEST(DispMetricsWin32, ReadsTheSharedSettings) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Ovrintek\\Shared\\General", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD ppi = 120, flags = 0;
  RegSetValueExA(key, "Main PPI", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ppi), sizeof ppi);
  RegSetValueExA(key, "Smoothing factor", 0, REG_SZ, reinterpret_cast<const BYTE*>("77"),
                 3);  // a number as text
  RegSetValueExA(key, "Menu transparency", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 4);  // unreadable
  RegSetValueExA(key, "PPI flags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), sizeof flags);
  DispMetricsShutDown();
  DispMetricsStartUpFromSystem();
  TDisplaySettings& s = *DisplaySettings();
  const int c = DesktopHeightFromSystem() * 96 / 512;
  EXPECT_EQ(s.MainMetrics.PPI(), c >= 120 ? 120 : s.MainMetrics.PPI());
  EXPECT_EQ(s.Smoothing, 77);
  EXPECT_EQ(s.MenuTransparency, 1);
  EXPECT_EQ(s.PPIFlags, 0);
  DispMetricsShutDown();
  RegDeleteValueA(key, "Main PPI");
  RegDeleteValueA(key, "Smoothing factor");
  RegDeleteValueA(key, "Menu transparency");
  RegDeleteValueA(key, "PPI flags");
  RegCloseKey(key);
}

}  // namespace
}  // namespace vb
#endif
