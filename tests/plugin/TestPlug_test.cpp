// The Balance effect through the binary contract only (offsets and slot
// numbers): natively against the linked-in plug-in, under Wine against the DLL.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "tests/plugin/TestHost.h"

namespace vbtest {
namespace {

class Balance : public ::testing::Test {
 protected:
  void SetUp() override {
    Create = PlugCreateFunction();
    ASSERT_NE(Create, nullptr);
    Host.PathManager = &Paths;
    Plug = TPlug(Create(&Host.View, Tag));
    ASSERT_NE(Plug.P, nullptr);
  }
  void TearDown() override { Plug.Destroy(); }

  // Renders n frames of (l, r) and answers the output.
  std::vector<TStereoFrame> Block(int32_t n, float l = 1.0f, float r = 1.0f) {
    std::vector<TStereoFrame> in(static_cast<size_t>(n), {l, r}), out(static_cast<size_t>(n), {-9.0f, -9.0f});
    Plug.Render(in.data(), out.data(), n);
    return out;
  }
  // The four gains at rest, read from the output for unit inputs.
  void Gains(float g[4]) {
    Plug.Command(hcReset);
    const TStereoFrame left = Block(1, 1.0f, 0.0f)[0], right = Block(1, 0.0f, 1.0f)[0];
    g[0] = left.L, g[3] = left.R, g[2] = right.L, g[1] = right.R;
  }

  static constexpr intptr_t Tag = 0x7A6;
  TCreatePlugInstance Create = nullptr;
  TTestHost Host;
  TTestPathManager Paths;
  TPlug Plug;
};

TEST_F(Balance, ObjectLayoutAndDescriptorAsTheHostReadsThem) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(Plug.P);
  intptr_t word;
  std::memcpy(&word, bytes + 8, 8);
  EXPECT_EQ(word, Tag);
  std::memcpy(&word, bytes + 24, 8);
  EXPECT_EQ(word, 0);  // no editor window before the first hcEditor
  for (size_t i = 32; i < 168; ++i) ASSERT_EQ(bytes[i], 0) << "reserved byte " << i;
  const uint8_t* info;
  std::memcpy(&info, bytes + 16, 8);
  ASSERT_NE(info, nullptr);
  int32_t i32;
  const char* text;
  std::memcpy(&i32, info + 0, 4);
  EXPECT_EQ(i32, 1);
  std::memcpy(&text, info + 4, 8);
  EXPECT_STREQ(text, "Velkan Balance");
  std::memcpy(&text, info + 12, 8);
  EXPECT_STREQ(text, "Balance");
  std::memcpy(&i32, info + 20, 4);
  EXPECT_EQ(static_cast<uint32_t>(i32), 0x00400000u);
  std::memcpy(&i32, info + 24, 4);
  EXPECT_EQ(i32, 2);
  for (int i = 28; i < 160; ++i) ASSERT_EQ(info[i], 0) << "descriptor byte " << i;
  // Slots 0 to 19 are all filled.
  const void* const* table = *reinterpret_cast<const void* const* const*>(Plug.P);
  for (int slot = 0; slot < 20; ++slot) EXPECT_NE(table[slot], nullptr) << slot;
}

TEST_F(Balance, RequestsOnConstructionInOrder) {
  const std::vector<int32_t> want = {hrPathManager, hrTranslator, hrConstructStart, hrMainWindow,
                                     hrPathManager, hrTextQuery,  hrConstructEnd};
  EXPECT_EQ(Host.Codes(), want);
  for (const TRequest& r : Host.Requests) EXPECT_EQ(r.Tag, Tag);
  EXPECT_EQ(Host.Requests.back().Value, 1);
  // The catalogue folder is asked for as kind 1039 without sub-path, words 0 and 4.
  EXPECT_EQ(Paths.LastKind, pkCatalogueFolder);
  EXPECT_TRUE(Paths.LastSubNull);
  EXPECT_EQ(Paths.LastA, 0);
  EXPECT_EQ(Paths.LastB, 4);
}

TEST_F(Balance, ParamAccessFlagsRangesAndClamping) {
  struct TCase {
    int32_t Index, Value;
    uint32_t Flags;
    int32_t Answer;
  };
  const TCase cases[] = {
      {2, 77, paSet, 77},
      {-1, 77, paSet, 77},
      {0, 5, paGet, 0},
      {1, 5, paGet, 256},
      {1, kScaledOne, paScaled, 320},
      {0, kScaledOne / 2, paScaled, 0},
      {0, 0, paScaled, -128},
      {1, kScaledOne / 4, paScaled, 80},
      // beyond the fraction's range: clamped to the parameter's range
      {1, INT32_MAX, paScaled, 320},
      {1, -100, paScaled, 0},
      {0, INT32_MIN, paScaled, -128},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Plug.Param(c.Index, c.Value, c.Flags), c.Answer) << c.Index << " " << c.Value << " " << c.Flags;
  // None of these changed anything.
  EXPECT_EQ(Plug.Param(0, 0, paGet), 0);
  EXPECT_EQ(Plug.Param(1, 0, paGet), 256);

  EXPECT_EQ(Plug.Param(1, kScaledOne, paScaled | paSet), 320);
  EXPECT_EQ(Plug.Param(1, 0, paGet), 320);
  EXPECT_EQ(Plug.Param(0, 1000, paSet), 128);
  EXPECT_EQ(Plug.Param(0, 0, paGet), 128);
  EXPECT_EQ(Plug.Param(1, -5, paSet | paUpdate), 0);
  EXPECT_EQ(Plug.Param(1, 0, paGet), 0);
  EXPECT_EQ(Plug.Param(0, 0, 0), 0);  // no flag: the value comes back
}

TEST_F(Balance, GainMatrixTable) {
  struct TRow {
    int32_t Balance;
    float G[4];
  };
  const TRow rows[] = {
      {-128, {0.707107f, 0.0f, 0.707107f, 0.0f}},
      {-64, {0.844623f, 0.349854f, 0.494769f, 0.0f}},
      {0, {1.0f, 1.0f, 0.0f, 0.0f}},
      {64, {0.349854f, 0.844623f, 0.0f, 0.494769f}},
      {128, {0.0f, 0.707107f, 0.0f, 0.707107f}},
  };
  for (const TRow& row : rows) {
    Plug.Param(0, row.Balance, paSet);
    float g[4];
    Gains(g);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(g[i], row.G[i], 2e-6f) << "balance " << row.Balance << " gain " << i;
    if (row.Balance == 128) {
      EXPECT_EQ(g[0], 0.0f);  // exactly: digital silence on the far side
    }
  }
  Plug.Param(0, 0, paSet);
  float g[4];
  Gains(g);
  EXPECT_EQ(g[0], 1.0f) << std::hexfloat << g[0];  // exactly unity at the defaults
  EXPECT_EQ(g[1], 1.0f);
  Plug.Param(1, 320, paSet);
  Gains(g);
  EXPECT_NEAR(g[0], 1.903276f, 2e-6f);
  EXPECT_NEAR(g[1], 1.903276f, 2e-6f);
  Plug.Param(1, 0, paSet);
  Gains(g);
  for (float x : g) EXPECT_EQ(x, 0.0f);
}

TEST_F(Balance, FullLeftFoldsBothInputsIntoLeft) {
  Plug.Param(0, -128, paSet);
  Plug.Command(hcReset);
  const TStereoFrame f = Block(4, 0.5f, 0.25f)[3];
  EXPECT_NEAR(f.L, 0.530330f, 1e-6f);
  EXPECT_EQ(f.R, 0.0f);
}

TEST_F(Balance, FirstBlocksRampFromSilence) {
  const std::vector<TStereoFrame> out = Block(1000);
  for (int k = 0; k < 1000; ++k) {
    ASSERT_NEAR(out[k].L, static_cast<float>(k) / 1000.0f, 1e-6f) << k;
    ASSERT_EQ(out[k].L, out[k].R);
  }
  Plug.Destroy();
  Plug = TPlug(Create(&Host.View, Tag));
  const std::vector<TStereoFrame> a = Block(50);
  EXPECT_NEAR(a[1].L - a[0].L, 0.01f, 1e-6f);
  EXPECT_NEAR(a[49].L, 0.49f, 1e-6f);
  EXPECT_NEAR(Block(1)[0].L, 0.5f, 1e-6f);
}

// hcReset takes the targets as they are when it arrives; later parameter changes
// ramp from there, in the order the host made its calls.
TEST_F(Balance, ResetTakesTheTargetsOfItsMoment) {
  struct TStep {
    char Kind;  // 'v': set the volume to Value; 'r': hcReset; 'b': render Value frames of 1.0
    int32_t Value;
    float First, Last;  // for 'b': the first and the last frame's left output
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
  };
  const TCase cases[] = {
      {"reset, then 0 -> 256",
       {{'v', 0, 0, 0}, {'r', 0, 0, 0}, {'v', 256, 0, 0}, {'b', 50, 0.0f, 0.49f}, {'b', 1, 0.5f, 0.5f}}},
      {"plain reset", {{'v', 0, 0, 0}, {'v', 256, 0, 0}, {'r', 0, 0, 0}, {'b', 16, 1.0f, 1.0f}}},
      {"the later reset wins",
       {{'v', 0, 0, 0}, {'r', 0, 0, 0}, {'v', 256, 0, 0}, {'r', 0, 0, 0}, {'b', 8, 1.0f, 1.0f}}},
      {"a reset is taken once",
       {{'v', 256, 0, 0}, {'r', 0, 0, 0}, {'b', 4, 1.0f, 1.0f}, {'v', 0, 0, 0}, {'b', 50, 1.0f, 0.51f}}},
      {"reset at 0 after a ramp began",
       {{'b', 10, 0.0f, 0.09f}, {'v', 0, 0, 0}, {'r', 0, 0, 0}, {'v', 256, 0, 0}, {'b', 2, 0.0f, 0.01f}}},
  };
  for (const TCase& c : cases) {
    Plug.Destroy();
    Plug = TPlug(Create(&Host.View, Tag));
    for (const TStep& step : c.Steps) {
      if (step.Kind == 'v') Plug.Param(1, step.Value, paSet);
      if (step.Kind == 'r') Plug.Command(hcReset);
      if (step.Kind != 'b') continue;
      const std::vector<TStereoFrame> out = Block(step.Value);
      EXPECT_NEAR(out.front().L, step.First, 1e-6f) << c.Name;
      EXPECT_NEAR(out.back().L, step.Last, 1e-6f) << c.Name;
      EXPECT_EQ(out.back().L, out.back().R) << c.Name;
    }
  }
}

// NaN or infinity in one input channel reaches the other output channel only
// where the balance mixes that channel in, ramping or not.
TEST_F(Balance, GarbageInOneChannelStaysInItsOwn) {
  struct TCase {
    int32_t Balance;
    bool LeftReachesRight, RightReachesLeft;
  };
  const TCase cases[] = {
      {-128, false, true}, {-64, false, true}, {0, false, false}, {64, true, false}, {128, true, false}};
  const float garbage[] = {std::nanf(""), INFINITY, -INFINITY};
  for (const TCase& c : cases)
    for (bool ramping : {false, true})
      for (int channel = 0; channel < 2; ++channel)
        for (float bad : garbage) {
          Plug.Param(1, 256, paSet);
          Plug.Param(0, c.Balance, paSet);
          Plug.Command(hcReset);
          if (ramping) Plug.Param(1, 100, paSet);  // the next block ramps every gain that is not zero
          std::vector<TStereoFrame> in(64, {0.5f, 0.25f}), out(64);
          for (size_t k = 3; k < in.size(); k += 9) (channel == 0 ? in[k].L : in[k].R) = bad;
          Plug.Render(in.data(), out.data(), 64);
          const bool reaches = channel == 0 ? c.LeftReachesRight : c.RightReachesLeft;
          if (reaches) continue;
          for (const TStereoFrame& f : out)
            ASSERT_TRUE(std::isfinite(channel == 0 ? f.R : f.L))
                << "balance " << c.Balance << (ramping ? " ramping" : " at rest") << ", garbage in channel "
                << channel << ": " << bad;
        }
  // Full right: the left output is digital silence, whatever the left input holds.
  Plug.Param(1, 256, paSet);
  Plug.Param(0, 128, paSet);
  Plug.Command(hcReset);
  std::vector<TStereoFrame> in(16, {std::nanf(""), 0.5f}), out(16, {9.0f, 9.0f});
  Plug.Render(in.data(), out.data(), 16);
  for (const TStereoFrame& f : out) EXPECT_EQ(f.L, 0.0f);
}

TEST_F(Balance, ResetJumpsAndSampleRateSetsTheLargestStep) {
  Plug.Command(hcReset);
  for (const TStereoFrame& f : Block(16)) EXPECT_EQ(f.L, 1.0f);

  Plug.Destroy();
  Plug = TPlug(Create(&Host.View, Tag));
  EXPECT_EQ(Plug.Command(hcSampleRate, 0, 48000), 0);
  EXPECT_EQ(Plug.Command(hcSampleRate, 0, 0), 0);  // not a rate: ignored
  EXPECT_EQ(Plug.Command(hcSampleRate, 0, -5), 0);
  const std::vector<TStereoFrame> a = Block(50);
  EXPECT_NEAR(a[10].L, 10 * 0.0091875f, 1e-6f);
}

TEST_F(Balance, StateBytesRoundTripAndDamagedStreams) {
  TTestStream saved;
  Plug.State(saved.AsStream(), true);
  const std::vector<uint8_t> defaults = {0, 0, 0, 0, 0, 1, 0, 0};
  EXPECT_EQ(saved.Data, defaults);

  TTestStream in;
  in.Data = {0xC0, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0, 0};  // -64, 300
  Plug.State(in.AsStream(), false);
  EXPECT_EQ(Plug.Param(0, 0, paGet), -64);
  EXPECT_EQ(Plug.Param(1, 0, paGet), 300);

  TTestStream shortStream;  // 5 bytes: balance and the low byte of volume
  shortStream.Data = {0x10, 0, 0, 0, 0x20};
  Plug.State(shortStream.AsStream(), false);
  EXPECT_EQ(Plug.Param(0, 0, paGet), 16);
  EXPECT_EQ(Plug.Param(1, 0, paGet), 0x120);

  TTestStream failing;
  failing.Fail = true;
  failing.Data = {1, 0, 0, 0, 1, 0, 0, 0};
  Plug.State(failing.AsStream(), false);
  EXPECT_EQ(Plug.Param(0, 0, paGet), 16);  // nothing lost
  EXPECT_EQ(Plug.Param(1, 0, paGet), 0x120);

  TTestStream damaged;  // values beyond the ranges: clamped, never absurd gains
  damaged.Data = {0xFF, 0xFF, 0xFF, 0x7F, 0xF9, 0xFF, 0xFF, 0xFF};
  Plug.State(damaged.AsStream(), false);
  EXPECT_EQ(Plug.Param(0, 0, paGet), 128);
  EXPECT_EQ(Plug.Param(1, 0, paGet), 0);

  Plug.State(nullptr, false);  // no stream: nothing happens
  Plug.State(nullptr, true);
  EXPECT_EQ(Plug.Param(0, 0, paGet), 128);
}

TEST_F(Balance, NamesAndCommands) {
  char text[32];
  Plug.Name(0, 0, text);
  EXPECT_STREQ(text, "^b^aBalance");
  Plug.Name(0, 1, text);
  EXPECT_STREQ(text, "^b^aVolume");
  std::memset(text, 'x', sizeof text);
  Plug.Name(1, 0, text);
  Plug.Name(0, 2, text);
  Plug.Name(0, -1, text);
  for (char c : text) EXPECT_EQ(c, 'x');

  EXPECT_EQ(Plug.Command(hcProbe), 1);
  EXPECT_EQ(Plug.Command(12345), 0);
  EXPECT_EQ(Plug.Ops().HostEvent(Plug.P, 3, 4), 0);
  Plug.Ops().HostPoll(Plug.P);
  int32_t four[4] = {-1, -1, -1, -1}, two[2] = {-1, -1};
  EXPECT_EQ(Plug.Command(hcEditorSize, reinterpret_cast<intptr_t>(four), reinterpret_cast<intptr_t>(two)), 0);
  EXPECT_EQ(four[0], -1);  // no editor window: nothing written
  EXPECT_EQ(two[0], -1);
  const size_t before = Host.Requests.size();
  EXPECT_EQ(Plug.Command(hcSideIO, 0, 2), 0);  // no side inputs or outputs registered
  EXPECT_EQ(Host.Requests.size(), before);
  EXPECT_EQ(Plug.Command(hcEnable, 0, 1), 0);
  EXPECT_EQ(Plug.Command(hcNavigate, 10, 1), 0);  // no popup menu open
  TEditorSnapshot snap{nullptr, 100, 50, 0, 7, 9};
  EXPECT_EQ(Plug.Command(hcSnapshot, 0, reinterpret_cast<intptr_t>(&snap)), 0);
  EXPECT_EQ(snap.WidthWritten, 7);  // already written: ignored
  EXPECT_EQ(snap.HeightWritten, 9);
  snap.WidthWritten = 0;
  EXPECT_EQ(Plug.Command(hcSnapshot, 0, reinterpret_cast<intptr_t>(&snap)), 0);
  EXPECT_EQ(snap.WidthWritten, 0);  // no editor window: nothing drawn
  EXPECT_EQ(Plug.Command(hcEditorSize, 0, 0), 0);
}

TEST_F(Balance, HintTexts) {
  Plug.Param(0, 0, paHint);
  Plug.Param(0, 64, paSet | paUpdate | paHint);
  Plug.Param(0, -128, paUserEdit);
  Plug.Param(1, 0, paHint);
  Plug.Param(1, 320, paUserEdit);
  const std::vector<std::string> want = {"Balance: Centered", "Balance: 50% right", "Balance: 100% left",
                                         "Volume: 0.0dB  1.00", "Volume: 5.6dB  1.90"};
  EXPECT_EQ(Host.Hints, want);
}

TEST_F(Balance, OddBlocksAndBadSamples) {
  std::vector<TStereoFrame> in(8, {0.5f, 0.5f}), out(8, {-9.0f, -9.0f});
  Plug.Render(in.data(), out.data(), 0);
  Plug.Render(in.data(), out.data(), -8);
  Plug.Render(nullptr, out.data(), 8);
  Plug.Render(in.data(), nullptr, 8);
  for (const TStereoFrame& f : out) EXPECT_EQ(f.L, -9.0f);  // nothing written

  Plug.Command(hcReset);
  in[2] = {std::nanf(""), INFINITY};
  in[5] = {-INFINITY, 1e-40f};  // a denormal too
  Plug.Render(in.data(), out.data(), 8);
  EXPECT_EQ(out[0].L, 0.5f);
  // The next block is not affected: gains come from the parameters only.
  Plug.Param(1, 128, paSet);
  const std::vector<TStereoFrame> after = Block(2000, 1.0f, 1.0f);
  for (const TStereoFrame& f : after) ASSERT_TRUE(std::isfinite(f.L) && std::isfinite(f.R));
  EXPECT_NEAR(Block(4, 1.0f, 1.0f)[3].L, 0.231662f, 1e-6f);

  // In place.
  std::vector<TStereoFrame> buf(33, {0.25f, -0.5f});
  Plug.Param(1, 256, paSet);
  Plug.Command(hcReset);
  Plug.Render(buf.data(), buf.data(), 33);
  EXPECT_EQ(buf[32].L, 0.25f);
  EXPECT_EQ(buf[32].R, -0.5f);
}

TEST_F(Balance, UnimplementedSlotsReportAProgrammingErrorWithATrace) {
  const void* const* table = *reinterpret_cast<const void* const* const*>(Plug.P);
  for (int slot : {8, 19}) {
    auto op = reinterpret_cast<intptr_t (*)(TPlugObjectView*)>(const_cast<void*>(table[slot]));
    EXPECT_EQ(op(Plug.P), 0);
  }
  ASSERT_EQ(Host.ExceptionMessages.size(), 2u);
  const std::u16string& m = Host.ExceptionMessages[0];
  EXPECT_NE(m.find(u"operation 8"), std::u16string::npos);
  EXPECT_NE(Host.ExceptionMessages[1].find(u"operation 19"), std::u16string::npos);
  const std::u16string& trace = Host.ExceptionTraces[0];
  const size_t cr = trace.find(u'\r');
  ASSERT_NE(cr, std::u16string::npos);
  const std::u16string first = trace.substr(0, cr);
  // base:address: module, the module being the plug-in's own file
  ASSERT_GT(first.size(), 35u);
  EXPECT_EQ(first[16], u':');
  EXPECT_EQ(first.substr(33, 2), u": ");
  const std::string name(first.begin() + 35, first.end());
  EXPECT_EQ(name, PlugModuleName());
  EXPECT_EQ(trace.find(u'\n'), std::u16string::npos);
}

TEST_F(Balance, BadHostsAndHostObjects) {
  EXPECT_EQ(Create(nullptr, 1), nullptr);
  THostObjectView noOps{nullptr, 0, 0};
  EXPECT_EQ(Create(&noOps, 1), nullptr);
  // No path manager, a failing one, no translator: the plug-in works untranslated.
  for (bool fail : {false, true}) {
    TTestHost host;
    TTestPathManager failing;
    failing.Fail = true;
    host.PathManager = fail ? &failing : nullptr;
    TPlug p(Create(&host.View, 9));
    ASSERT_NE(p.P, nullptr);
    p.Param(0, 0, paHint);
    ASSERT_EQ(host.Hints.size(), 1u);
    EXPECT_EQ(host.Hints[0], "Balance: Centered");
    p.Destroy();
  }
}

TEST_F(Balance, HostTranslatorServesTheDefaultDomain) {
  TTestHost host;
  TTestTranslator translator;
  translator.Texts["Centered"] = "Mitte";
  translator.Texts["%d%% left"] = "%d%% links";
  host.Translator = &translator;
  TPlug p(Create(&host.View, 11));
  ASSERT_NE(p.P, nullptr);
  p.Param(0, 0, paHint);
  p.Param(0, -32, paUserEdit);
  p.Param(0, 32, paUserEdit);
  const std::vector<std::string> want = {"Balance: Mitte", "Balance: 25% links", "Balance: 25% right"};
  EXPECT_EQ(host.Hints, want);
  EXPECT_GE(translator.LastCapacity, 8);
  p.Destroy();
  // The newest instance's translator serves all: the first plug-in is translated too.
  Plug.Param(0, 0, paHint);
  EXPECT_EQ(Host.Hints.back(), "Balance: Mitte");
}

// One thread renders while another changes the parameters and reads what the
// plug-in reports: the output stays finite and within the largest gain.
TEST_F(Balance, RenderWhileParametersChange) {
  std::atomic<bool> stop{false};
  std::atomic<int64_t> blocks{0};
  std::atomic<bool> bad{false};
  std::thread audio([&] {
    std::vector<TStereoFrame> in(256, {1.0f, -1.0f}), out(256);
    while (!stop.load()) {
      Plug.Render(in.data(), out.data(), 256);
      for (const TStereoFrame& f : out)
        if (!(std::fabs(f.L) <= 2.7f && std::fabs(f.R) <= 2.7f)) bad = true;
      ++blocks;
    }
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int32_t i = 0;
  while (std::chrono::steady_clock::now() < until) {
    Plug.Param(0, (i * 37) % 257 - 128, paSet);
    Plug.Param(1, (i * 91) % 321, paScaled | paSet);
    if (i % 64 == 0) Plug.Command(hcReset);
    if (i % 512 == 0) Plug.Command(hcSampleRate, 0, 44100 + (i % 3) * 4000);
    ++i;
  }
  stop = true;
  audio.join();
  EXPECT_FALSE(bad.load());
  EXPECT_GT(blocks.load(), 10);
}

}  // namespace
}  // namespace vbtest
