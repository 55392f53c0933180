#include "plugin/VP_NativePlug.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <cstring>

#include "audio/SoundProcs.h"
#include "editor/SynthForm.h"
#include "plugin/PlugEntry.h"
#include "plugin/TestPlug.h"
#include "tests/plugin/TestHost.h"

namespace vb {
namespace {

using vbtest::TTestHost;
using vbtest::TTestPathManager;

TEST(AudioRenderer, ConstantsFollowTheSampleRate) {
  TAudioRenderer r;
  EXPECT_EQ(r.SampleRate(), 44100);
  EXPECT_FLOAT_EQ(r.LargestStep(), 0.01f);
  EXPECT_FLOAT_EQ(r.BandLimit(), 0.4999f * 44100);
  EXPECT_NEAR(r.Decay15ms(), std::exp(std::log(0.01) / (0.015 * 44100)), 1e-7);
  r.SetSampleRate(48000);
  EXPECT_FLOAT_EQ(r.LargestStep(), 0.0091875f);
  EXPECT_DOUBLE_EQ(r.RateRatio(), 44100.0 / 48000.0);
  EXPECT_DOUBLE_EQ(r.InverseRate(), 1.0 / 48000.0);
  EXPECT_DOUBLE_EQ(r.Milliseconds(10), 480.0);
  EXPECT_FLOAT_EQ(r.SampleRatio(), static_cast<float>(44100.0 / 48000.0 * 0.001) * 32768.0f);
  r.SetSampleRate(0);
  r.SetSampleRate(-44100);
  EXPECT_EQ(r.SampleRate(), 48000);  // ignored: never an infinite step
  TAudioRenderer copy(&r);
  EXPECT_EQ(copy.SampleRate(), 48000);
  EXPECT_EQ(copy.Entries().Count(), 0);
}

TEST(StripHintCodes, Cases) {
  const std::pair<const char*, const char*> cases[] = {
      {"^b^aBalance", "Balance"},
      {"^_abc^Volume", "Volume"},
      {"^`x^y", "y"},
      {"^^no caret left", "no caret left"},
      {"^", "^"},
      {"", ""},
      {"plain", "plain"},
      {"^_^b^aX", "b^aX"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(StripHintCodes(in), want) << in;
}

TEST(PathManagerWrapper, AnswersAndFailures) {
  EXPECT_EQ(TPathManagerWrapper(nullptr).GetPath(1039), "");
  TTestPathManager pm;
  pm.Answer = "C:\\Catalogues\\";
  const TPathManagerWrapper w(&pm.View);
  EXPECT_EQ(w.GetPath(1039), "C:\\Catalogues\\");
  EXPECT_EQ(w.GetPath(5, "sub", 1, 2), "C:\\Catalogues\\");
  EXPECT_FALSE(pm.LastSubNull);
  EXPECT_EQ(pm.LastA, 1);
  pm.Fail = true;
  EXPECT_EQ(w.GetPath(1039), "");
  pm.Fail = false;
  pm.Answer = std::string(2000, 'p');  // the host fills the whole buffer: the answer still ends
  EXPECT_EQ(w.GetPath(1039).size(), kLookupPathBufferSize - 1);
}

struct TSpy : TTestPlug {
  TSpy(intptr_t tag, THostObjectView* host) : TTestPlug(tag, host) {}
  void InstanceClosing(TNativeVelkanPlug* closing, bool first) override {
    Closings->push_back({InstanceTag, closing->InstanceTag, first});
  }
  struct TClosing {
    intptr_t Self, Closing;
    bool First;
  };
  std::vector<TClosing>* Closings = nullptr;
};

TEST(NativeVelkanPlug, LiveListClosingOrderAndSideIO) {
  PlugLibraryStartUp();
  TTestHost host;
  std::vector<TSpy::TClosing> closings;
  auto* a = new TSpy(1, &host.View);
  auto* b = new TSpy(2, &host.View);
  auto* c = new TSpy(3, &host.View);
  for (TSpy* s : {a, b, c}) s->Closings = &closings;
  EXPECT_EQ(PlugHelper()->Instances.Count(), 3);
  EXPECT_EQ(PlugHelper()->MainWindow, host.MainWindow);
  EXPECT_EQ(PlugHelper()->AppWindow, 0x7A11);
  EXPECT_EQ(a->PluginSubfolder(), "Velkan Balance\\");
  EXPECT_EQ(a->ControlParamIndex(nullptr), -1);

  host.Requests.clear();
  PlugHelper()->AppIdle();
  ASSERT_EQ(host.Requests.size(), 1u);
  EXPECT_EQ(host.Requests[0].Code, hrAppIdle);
  EXPECT_EQ(host.Requests[0].Tag, 1);

  // Side IO: announced in order, inputs first, entries kept.
  a->SideInputs().Add({40, {}});
  a->SideInputs().Add({41, {}});
  a->SideOutputs().Add({7, {}});
  host.Requests.clear();
  EXPECT_EQ(a->HostCommand(hcSideIO, 0, 1), 0);  // bit value 2 not set
  EXPECT_TRUE(host.Requests.empty());
  EXPECT_EQ(a->HostCommand(hcSideIO, 0, 2 | 1), 0);
  ASSERT_EQ(host.Requests.size(), 3u);
  EXPECT_EQ(host.Requests[0].Code, hrSideInput);
  EXPECT_EQ(host.Requests[0].Index, 40);
  EXPECT_EQ(host.Requests[0].Value, 1);
  EXPECT_EQ(host.Requests[1].Index, 41);
  EXPECT_EQ(host.Requests[2].Code, hrSideOutput);
  EXPECT_EQ(host.Requests[2].Index, 7);
  EXPECT_EQ(a->SideInputs().Count(), 2);

  // Destroying a: b and c are told, the head of the list (c moved into a's place) first.
  a->DestroyInstance();
  ASSERT_EQ(closings.size(), 2u);
  EXPECT_EQ(closings[0].Self, 3);
  EXPECT_TRUE(closings[0].First);
  EXPECT_EQ(closings[1].Self, 2);
  EXPECT_FALSE(closings[1].First);
  EXPECT_EQ(closings[1].Closing, 1);
  b->DestroyInstance();
  EXPECT_TRUE(PlugLibraryStarted());
  EXPECT_EQ(PlugHelper()->Instances.Count(), 1);
  c->DestroyInstance();
  // The last object's end shuts the library down: the helper and its lists are gone.
  EXPECT_FALSE(PlugLibraryStarted());
  EXPECT_EQ(PlugHelper(), nullptr);
}

// The library starts on the first CreatePlugInstance and shuts down when the last object
// is gone, also when one instance lives across another's whole life.
TEST(PlugLibrary, StartsWithTheFirstInstanceAndShutsDownAfterTheLast) {
  PlugLibraryShutDown();
  EXPECT_FALSE(PlugLibraryStarted());
  EXPECT_EQ(CreatePlugInstance(nullptr, 1), nullptr);  // an unusable host starts nothing
  EXPECT_FALSE(PlugLibraryStarted());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TTestHost first, second;
    vbtest::TPlug a(CreatePlugInstance(&first.View, 1));
    ASSERT_NE(a.P, nullptr);
    EXPECT_TRUE(PlugLibraryStarted());
    ASSERT_NE(PlugHelper(), nullptr);
    vbtest::TPlug b(CreatePlugInstance(&second.View, 2));
    ASSERT_NE(b.P, nullptr);
    EXPECT_EQ(PlugHelper()->Instances.Count(), 2);
    b.Param(1, 100, paSet);
    b.Destroy();
    EXPECT_TRUE(PlugLibraryStarted());  // a keeps it started
    EXPECT_EQ(a.Param(1, 0, paGet), 256);
    std::vector<TStereoFrame> in(8, {0.5f, 0.5f}), out(8);
    a.Command(hcReset);
    a.Render(in.data(), out.data(), 8);
    EXPECT_EQ(out[7].L, 0.5f);
    a.Destroy();
    EXPECT_FALSE(PlugLibraryStarted());
    EXPECT_EQ(PlugHelper(), nullptr);
  }
}

TEST(TestPlug, PeaksAreTakenOnceAndEnableGatesTheMeter) {
  PlugLibraryStartUp();
  TTestHost host;
  auto* p = new TTestPlug(5, &host.View);
  std::vector<TStereoFrame> in = {{0.5f, -0.75f}, {-1.0f, 0.25f}}, out(2);
  p->HostCommand(hcReset, 0, 0);
  p->RenderEffect(in.data(), out.data(), 2);
  EXPECT_EQ(p->Peak(0), 1.0f);
  EXPECT_EQ(p->Peak(1), 0.75f);
  float l, r;
  EXPECT_TRUE(p->TakePeaks(l, r));
  EXPECT_EQ(l, 1.0f);
  EXPECT_FALSE(p->TakePeaks(l, r));
  p->RenderEffect(in.data(), out.data(), 0);  // an empty block: both peaks 0
  EXPECT_EQ(p->Peak(0), 0.0f);
  EXPECT_EQ(p->Peak(1), 0.0f);
  p->RenderEffect(in.data(), out.data(), 2);
  EXPECT_FALSE(p->Enabled());
  p->EditorTick();  // disabled: the meter takes silence
  const TWAVVolumeter& meter = *p->Editor()->PeakMeter;
  EXPECT_EQ(p->Peak(0), -1.0f);  // taken
  EXPECT_EQ(meter.HoldLevel(0), 0.0f);
  p->HostCommand(hcEnable, 0, 1);
  p->RenderEffect(in.data(), out.data(), 2);
  p->EditorTick();
  EXPECT_EQ(p->Peak(0), -1.0f);
  EXPECT_GT(meter.HoldLevel(0), 0.0f);
  EXPECT_GT(meter.HoldLevel(1), 0.0f);
  p->DestroyInstance();
}

TEST(TestPlug, DenormalsAreFlushedInsideTheBlockOnly) {
  PlugLibraryStartUp();
  TTestHost host;
  auto* p = new TTestPlug(6, &host.View);
  p->HostCommand(hcReset, 0, 0);
  const unsigned before = _mm_getcsr();
  std::vector<TStereoFrame> in(16, {1e-40f, -1e-41f}), out(16, {5.0f, 5.0f});
  p->RenderEffect(in.data(), out.data(), 16);
  EXPECT_EQ(_mm_getcsr(), before);  // the host's mode is back
  for (const TStereoFrame& f : out) {
    EXPECT_EQ(f.L, 0.0f);  // denormal input counts as zero
    EXPECT_EQ(f.R, 0.0f);
  }
  p->DestroyInstance();
}

// Inside a block the vector unit runs in one fixed mode, so the output has the
// same bits whatever mode the host left, an exception the host unmasked cannot
// trap inside the block, and the host's mode comes back afterwards.
TEST(TestPlug, BlocksRunInOneModeWhateverTheHostsMode) {
  PlugLibraryStartUp();
  struct TMode {
    const char* Name;
    unsigned Csr;
  };
  const TMode modes[] = {
      {"default", 0x1F80u},
      {"rounding towards zero", 0x7F80u},
      {"inexact results unmasked", 0x0F80u},
      {"already flushing", 0x9FC0u},
      {"already flushing, inexact flag set", 0x9FE0u},
  };
  std::vector<TStereoFrame> in(37);
  for (size_t k = 0; k < in.size(); ++k)
    in[k] = {0.3f + 0.01f * static_cast<float>(k), -0.7f + 0.003f * static_cast<float>(k)};
  const auto render = [&](unsigned csr, unsigned& after) {
    TTestHost host;
    auto* p = new TTestPlug(7, &host.View);
    p->ParamAccess(0, -64, paSet);
    p->HostCommand(hcReset, 0, 0);
    p->ParamAccess(1, 100, paSet);  // the block ramps, with cross-feed
    std::vector<TStereoFrame> out(in.size());
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(csr);
    p->RenderEffect(in.data(), out.data(), static_cast<int32_t>(in.size()));
    after = _mm_getcsr();
    _mm_setcsr(saved);
    p->DestroyInstance();
    return out;
  };
  unsigned after = 0;
  const std::vector<TStereoFrame> want = render(0x1F80u, after);
  for (const TMode& mode : modes) {
    const std::vector<TStereoFrame> got = render(mode.Csr, after);
    EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * sizeof(TStereoFrame)), 0) << mode.Name;
    // A host already in the block's mode is left alone, so the block's flags stay.
    const unsigned mask = (mode.Csr & ~0x3Fu) == TDenormalGuard::kBlockMode ? ~0x3Fu : ~0u;
    EXPECT_EQ(after & mask, mode.Csr & mask) << mode.Name;
  }
}

}  // namespace
}  // namespace vb
