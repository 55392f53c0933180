// The peak meter on the headless window side, composed by its paint root:
// pixels from peaks (scale, snapping, non-positive and non-numeric input), the
// hold marker's wait and accelerating fall, the decay, invalidation only on a
// visible change, the clip rule, what the meter covers opaquely, and its strip
// drawing as exact pixels (the soft bar top and hold line, both orientations)
// and as goldens of every layout at 96 and 192 pixels per inch.
#include "editor/WAVScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/Golden.h"
#include "tests/support/TestScreen.h"
#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"

namespace vb {
namespace {

constexpr uint32_t kRootColour = 0xFF4060A0;

// The paint root: one colour.
class TPane : public TQuickCustomControl {
 public:
  explicit TPane(TComponent* owner) : TQuickCustomControl(owner) { SetPaintRoot(true); }
  void Paint() override {
    if (TDIB* s = QuickCanvas()->Surface()) s->FillRect(s->GetClipRect(), kRootColour);
  }
};

// Counts the meter's paints.
struct TPaintCounter {
  void Painted(TObject*) { ++Count; }
  TNotifyEvent Event() { return TNotifyEvent::Bind<TPaintCounter, &TPaintCounter::Painted>(this); }
  int Count = 0;
};

// A three-cell strip (background, lit, clipping) for a meter of the given
// orientation: cells `length` long along the meter and `across` wide. colour
// (cell, q, a) gives the pixel q pixels from the meter's base, a across it.
template <class F>
std::unique_ptr<TDIBmpList> MakeStrip(TTrackBarOrientation o, int32_t length, int32_t across, F colour) {
  const bool vertical = o == trVertical;
  const int32_t cell = vertical ? across : length;
  TDIBmp strip(3 * cell, vertical ? length : across, 32);
  for (int32_t k = 0; k < 3; ++k)
    for (int32_t q = 0; q < length; ++q)
      for (int32_t a = 0; a < across; ++a) {
        if (vertical)
          strip.SetPixel(k * cell + a, length - 1 - q, colour(k, q, a));
        else
          strip.SetPixel(k * cell + q, a, colour(k, q, a));
      }
  strip.SetOTCount(3);
  auto list = std::make_unique<TDIBmpList>(nullptr);
  list->SetGlyph(&strip);
  return list;
}

// Black background, white lit cell, red clipping cell: blends read off directly.
uint32_t Plain(int32_t cell, int32_t, int32_t) {
  static constexpr uint32_t colours[3] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000};
  return colours[cell];
}

class MeterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto ws = std::make_unique<THeadlessWindowSystem>();
    Sys = ws.get();
    Application().SetWindowSystem(std::move(ws));
    Host = Sys->CreateForeignWindow(Bounds(100, 100, 400, 300));
    Root = new TPane(nullptr);
    Root->SetBounds(0, 0, 160, 130);
    Root->SetParentWindow(Host);
    Pump();
  }
  void TearDown() override {
    Free(Root);
    Lists.clear();
    Sys->DestroyForeignWindow(Host);
    Pump();
  }
  TWAVVolumeter* Meter(TRect bounds, TTrackBarOrientation o = trVertical) {
    auto* m = new TWAVVolumeter(Root);
    m->SetOrientation(o);
    m->SetBoundsRect(bounds);
    m->SetParent(Root);
    return m;
  }
  TDIBmpList* Keep(std::unique_ptr<TDIBmpList> list) {
    Lists.push_back(std::move(list));
    return Lists.back().get();
  }
  std::unique_ptr<TDIB> Compose() {
    auto s = std::make_unique<TDIB>(Root->Width(), Root->Height(), 32);
    PaintControlTo(*Root, *s, 0, 0);
    return s;
  }
  int64_t InvalidArea() { return Sys->InvalidRegion(Root->Handle()).Area(); }
  void Pump() { Application().ProcessMessages(); }
  // One tick as the editor gives it: both peaks, then the decay.
  static void Tick(TWAVVolumeter& m, float left, float right) {
    m.SetPeak(0, left);
    m.SetPeak(1, right);
    m.DecayPeaks();
  }

  THeadlessWindowSystem* Sys = nullptr;
  void* Host = nullptr;
  TPane* Root = nullptr;
  std::vector<std::unique_ptr<TDIBmpList>> Lists;
};

// --- pixels from peaks -------------------------------------------------------------------

TEST_F(MeterTest, PeaksBecomePixelsOfTheMetersExtent) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    const char* name;
    TTrackBarOrientation orientation;
    TRect bounds;
    int32_t max;
    TSnap snap;
    float value, pixels;
  } cases[] = {
      {"half of 65536 on 118 px", trVertical, Bounds(0, 0, 46, 118), 65536, 1, 32768, 59},
      {"horizontal: the width counts", trHorizontal, Bounds(0, 0, 118, 46), 65536, 1, 32768, 59},
      {"no snapping below 2", trVertical, Bounds(0, 0, 10, 118), 118, 0, 10.4f, 10.4f},
      {"snap 3: 10.4 shows as 9", trVertical, Bounds(0, 0, 10, 118), 118, 3, 10.4f, 9},
      {"snap 3: 10.6 shows as 12", trVertical, Bounds(0, 0, 10, 118), 118, 3, 10.6f, 12},
      {"snap 3 swallows a small level", trVertical, Bounds(0, 0, 10, 118), 118, 3, 1.4f, 0},
      {"beyond Max grows on", trVertical, Bounds(0, 0, 10, 100), 50, 1, 75, 150},
      {"Max 0 counts as 1", trVertical, Bounds(0, 0, 10, 100), 0, 1, 0.25f, 25},
      {"zero", trVertical, Bounds(0, 0, 10, 118), 118, 1, 0, 0},
      {"negative", trVertical, Bounds(0, 0, 10, 118), 118, 1, -40, 0},
      {"not a number", trVertical, Bounds(0, 0, 10, 118), 118, 1, nan, 0},
      {"infinity stays finite", trVertical, Bounds(0, 0, 10, 118), 118, 1, inf, TWAVVolumeter::kMaxLevel},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWAVVolumeter* m = Meter(c.bounds, c.orientation);
    m->SetMax(c.max);
    m->SetSnap(c.snap);
    m->SetDecaySpeed(0);
    EXPECT_FLOAT_EQ(m->ToPixels(c.value), c.pixels);
    m->SetPeak(0, c.value);
    m->DecayPeaks();
    EXPECT_FLOAT_EQ(m->DisplayedLevel(0), c.pixels);
    Free(m);
  }
}

TEST_F(MeterTest, ScaleFollowsMaxSizeAndOrientation) {
  TWAVVolumeter* m = Meter(Bounds(0, 0, 20, 100));
  m->SetMax(200);
  EXPECT_EQ(m->PixelExtent(), 100);
  EXPECT_DOUBLE_EQ(m->PixelScale(), 0.5);
  m->SetHeight(50);
  EXPECT_DOUBLE_EQ(m->PixelScale(), 0.25);
  m->SetOrientation(trHorizontal);
  EXPECT_EQ(m->PixelExtent(), 20);
  EXPECT_DOUBLE_EQ(m->PixelScale(), 0.1);
  m->SetMax(10);
  EXPECT_DOUBLE_EQ(m->PixelScale(), 2);
}

TEST_F(MeterTest, NonPositivePeaksNeverRaiseTheHold) {
  TWAVVolumeter* m = Meter(Bounds(0, 0, 10, 100));
  m->SetMax(100);
  m->SetSnap(1);
  m->SetHoldDuration(5);
  for (const float v : {0.0f, -1.0f, -1e30f, std::numeric_limits<float>::quiet_NaN()}) {
    m->SetPeak(0, v);
    EXPECT_EQ(m->HoldLevel(0), 0);
    EXPECT_EQ(m->HoldCounter(0), 0);
    m->DecayPeaks();
    EXPECT_EQ(m->DisplayedLevel(0), 0);
  }
  // Over a held marker they only count down its wait.
  m->SetPeak(0, 40);
  m->SetPeak(0, -5);
  m->SetPeak(0, 0);
  EXPECT_FLOAT_EQ(m->HoldLevel(0), 40);
  EXPECT_EQ(m->HoldCounter(0), 3);
}

TEST_F(MeterTest, HoldWaitsItsDurationThenFallsFasterEachTick) {
  TWAVVolumeter* m = Meter(Bounds(0, 0, 46, 118));
  m->SetMax(65536);
  m->SetSnap(1);
  m->SetDecaySpeed(65536);
  m->SetHoldDuration(120);
  Tick(*m, 32768, 0);
  ASSERT_FLOAT_EQ(m->HoldLevel(0), 59);
  for (int tick = 1; tick < 120; ++tick) {
    Tick(*m, 0, 0);
    ASSERT_FLOAT_EQ(m->HoldLevel(0), 59) << "tick " << tick;
  }
  // Tick 120 on: 0.03, 0.0309, 0.0318 ... pixels per tick.
  double expected = 59, step = 0.03;
  for (int tick = 120; tick < 130; ++tick) {
    Tick(*m, 0, 0);
    expected -= step;
    EXPECT_NEAR(m->HoldLevel(0), expected, 2e-5) << "tick " << tick;
    step *= 1.03;
    EXPECT_NEAR(m->HoldFallStep(0), step, 1e-7) << "tick " << tick;
  }
  EXPECT_FLOAT_EQ(m->HoldFallStep(0), 0.03f * std::pow(1.03f, 10.0f));
  // A lower peak leaves the falling marker alone; a higher one takes it and waits again.
  const float falling = m->HoldLevel(0);
  Tick(*m, 16384, 0);
  EXPECT_LT(m->HoldLevel(0), falling);
  Tick(*m, 65536, 0);
  EXPECT_FLOAT_EQ(m->HoldLevel(0), 118);
  EXPECT_EQ(m->HoldCounter(0), 120);
  EXPECT_FLOAT_EQ(m->HoldFallStep(0), 0.03f);
  // The channels hold apart.
  EXPECT_EQ(m->HoldLevel(1), 0);
}

TEST_F(MeterTest, MarkerFallsBackFromAnInfinitePeak) {
  TWAVVolumeter* m = Meter(Bounds(0, 0, 10, 100));
  m->SetMax(100);
  m->SetSnap(1);
  m->SetHoldDuration(1);
  Tick(*m, std::numeric_limits<float>::infinity(), 0);
  EXPECT_FLOAT_EQ(m->HoldLevel(0), TWAVVolumeter::kMaxLevel);
  int ticks = 0;
  while (m->HoldLevel(0) > 0 && ticks < 2000) {
    Tick(*m, 0, 0);
    ++ticks;
  }
  EXPECT_LT(ticks, 2000);
  Tick(*m, 50, 0);
  EXPECT_FLOAT_EQ(m->HoldLevel(0), 50);
}

TEST_F(MeterTest, StoredPeakFallsByDecaySpeedAfterEachRefresh) {
  TWAVVolumeter* m = Meter(Bounds(0, 0, 10, 100));
  m->SetMax(1000);
  m->SetSnap(1);
  EXPECT_EQ(m->DecaySpeed(), 3276);  // as made
  m->SetDecaySpeed(300);
  m->SetPeak(0, 900);
  const float shown[] = {90, 60, 30, 0, 0};
  for (const float level : shown) {
    m->DecayPeaks();
    EXPECT_FLOAT_EQ(m->DisplayedLevel(0), level);
  }
  // A push below the falling peak changes nothing; the peak is max(peak, value).
  m->SetPeak(0, 800);
  m->SetPeak(0, 500);
  EXPECT_FLOAT_EQ(m->Peak(0), 800);
}

TEST_F(MeterTest, OnlyChannelsZeroAndOneExist) {
  TWAVVolumeter* m = Meter(Bounds(0, 0, 10, 100));
  for (const int32_t bad : {-1, 2}) {
    EXPECT_THROW(m->SetPeak(bad, 10), std::out_of_range);
    EXPECT_THROW((void)m->HoldLevel(bad), std::out_of_range);
  }
  EXPECT_EQ(m->Peak(0), 0);
  EXPECT_EQ(m->Peak(1), 0);
}

// --- invalidation --------------------------------------------------------------------------

// Each tick either invalidates the meter's whole area once in its root's window
// or nothing at all; a repaint follows only what was invalidated.
TEST_F(MeterTest, InvalidatesOnlyWhenSomethingShownChanges) {
  TWAVVolumeter* m = Meter(Bounds(10, 6, 46, 118));
  m->SetBmpList(Keep(MakeStrip(trVertical, 118, 23, Plain)));
  m->SetMax(65536);
  m->SetSnap(1);
  m->SetDecaySpeed(65536);
  m->SetHoldDuration(3);
  TPaintCounter paints;
  m->SetOnPaint(paints.Event());
  Pump();
  struct TStep {
    const char* name;
    float left, right;
    bool invalidates;
  } steps[] = {
      {"first peaks", 32768, 16384, true},
      {"the same again", 32768, 16384, false},
      {"and again", 32768, 16384, false},
      {"left falls silent", 0, 16384, true},
      {"left's marker waits a second tick", 0, 16384, false},
      {"left's marker falls", 0, 16384, true},
      {"and falls on", 0, 16384, true},
      {"a little more on the right (no snapping)", 0, 16384.25f, true},
      {"left back up: its marker is taken", 32768, 16384.25f, true},
      {"the same once more", 32768, 16384.25f, false},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(InvalidArea(), 0);
    paints.Count = 0;
    Tick(*m, s.left, s.right);
    EXPECT_EQ(InvalidArea(), s.invalidates ? 46 * 118 : 0);
    Pump();
    EXPECT_EQ(paints.Count, s.invalidates ? 1 : 0);
  }
}

TEST_F(MeterTest, SnappingAndHiddenChannelsSpareRepaints) {
  TWAVVolumeter* m = Meter(Bounds(10, 6, 10, 118));
  m->SetMax(118);  // one pixel per unit
  m->SetDecaySpeed(118);
  m->SetHoldDuration(100);
  m->SetStereo(false);
  Tick(*m, 10.4f, 0);
  Pump();
  ASSERT_EQ(InvalidArea(), 0);
  Tick(*m, 10.0f, 0);  // 9 pixels either way at Snap 3
  EXPECT_EQ(InvalidArea(), 0);
  Tick(*m, 10.0f, 90);  // the right channel is not shown
  EXPECT_EQ(InvalidArea(), 0);
  Tick(*m, 11.0f, 0);  // 12 pixels
  EXPECT_EQ(InvalidArea(), 10 * 118);
}

// --- the clip rule ---------------------------------------------------------------------------

TEST_F(MeterTest, PeakAtMaxLightsTheClipCellForClipDurationPushes) {
  TWAVVolumeter* m = Meter(Bounds(10, 6, 4, 20));
  m->SetBmpList(Keep(MakeStrip(trVertical, 20, 4, Plain)));
  m->SetStereo(false);
  m->SetMax(20);
  m->SetSnap(1);
  m->SetDecaySpeed(20);
  m->SetClipDuration(3);
  m->SetHoldDuration(100);  // a still marker: only the clip state moves
  Pump();
  const auto base = [&] { return Compose()->ReadPixel(11, 25); };
  struct TStep {
    float value;
    int32_t counter;
    uint32_t baseColour;
    bool invalidates;
  } steps[] = {
      {10, 0, 0xFFFFFFFF, true},     // lit, no clip
      {19.9f, 0, 0xFFFFFFFF, true},  // below Max
      {20, 3, 0xFFFF0000, true},     // reaches Max: clipping
      {10, 2, 0xFFFF0000, true},     // still clipping, the bar drops
      {10, 1, 0xFFFF0000, false},    // nothing new shown
      {10, 0, 0xFFFFFFFF, true},     // over: lit again
      {25, 3, 0xFFFF0000, true},     // beyond Max too
      {20, 3, 0xFFFF0000, true},     // at Max: the level changes, the clip is renewed
      {20, 3, 0xFFFF0000, false},    // the same again: nothing changes
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.value);
    ASSERT_EQ(InvalidArea(), 0);
    Tick(*m, s.value, 0);
    EXPECT_EQ(m->ClipCounter(0), s.counter);
    EXPECT_EQ(InvalidArea() != 0, s.invalidates);
    EXPECT_EQ(base(), s.baseColour);
    Pump();
  }
  // ClipDuration 0: never.
  m->SetClipDuration(0);
  for (int i = 0; i < 4; ++i) Tick(*m, 20, 0);
  EXPECT_EQ(m->ClipCounter(0), 0);
  EXPECT_EQ(base(), 0xFFFFFFFFu);
}

// --- drawing ----------------------------------------------------------------------------------

// What a meter without a handler covers: only what its strip paints.
TEST_F(MeterTest, HidesOnlyWhatItPaints) {
  struct TCase {
    const char* name;
    bool strip, handler;
    TRect opaque;
  } cases[] = {
      {"nothing to paint", false, false, {}},
      {"a strip 4 wide", true, false, {0, 0, 4, 20}},
      {"a handler paints it all", false, true, {0, 0, 10, 20}},
  };
  TPaintCounter paints;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWAVVolumeter* m = Meter(Bounds(10, 6, 10, 20));
    m->SetStereo(false);
    if (c.strip) m->SetBmpList(Keep(MakeStrip(trVertical, 20, 4, Plain)));
    if (c.handler) m->SetOnPaint(paints.Event());
    EXPECT_EQ(m->GetRect_Opacity(), c.opaque);
    if (!c.handler) {
      const auto s = Compose();
      // Right of the strip (or everywhere without one) the root shows.
      EXPECT_EQ(s->ReadPixel(15, 10), kRootColour);
      EXPECT_EQ(s->ReadPixel(11, 10), c.strip ? 0xFF000000u : kRootColour);
    }
    Free(m);
  }
}

TEST_F(MeterTest, FreedStripLeavesTheMeterDrawingNothing) {
  TWAVVolumeter* m = Meter(Bounds(10, 6, 4, 20));
  auto list = MakeStrip(trVertical, 20, 4, Plain);
  m->SetBmpList(list.get());
  m->SetStereo(false);
  ASSERT_EQ(Compose()->ReadPixel(11, 10), 0xFF000000u);
  list.reset();
  EXPECT_EQ(m->BmpList(), nullptr);
  EXPECT_EQ(Compose()->ReadPixel(11, 10), kRootColour);
}

// The bar at 5.25 pixels and the hold at 10.25 on a 20-pixel strip, black under
// white: rows (from the far end) 15..19 lit, row 14 lit a quarter (64 / 256 of
// white over black is 63); the hold line from 9.75 to 11.75, rows 9, 10, 11 at
// 48, 192, 144 (47, 191, 143).
TEST_F(MeterTest, SoftBarTopAndHoldLineInBothOrientations) {
  const auto expected = [](int32_t p) -> uint32_t {
    if (p >= 15) return 0xFFFFFFFF;
    switch (p) {
      case 14:
        return 0xFF3F3F3F;
      case 9:
        return 0xFF2F2F2F;
      case 11:
        return 0xFF8F8F8F;
      case 10:
        return 0xFFBFBFBF;
      default:
        return 0xFF000000;
    }
  };
  for (const TTrackBarOrientation o : {trVertical, trHorizontal}) {
    SCOPED_TRACE(o == trVertical ? "vertical" : "horizontal");
    const bool vertical = o == trVertical;
    TWAVVolumeter* m = Meter(vertical ? Bounds(10, 6, 4, 20) : Bounds(10, 6, 20, 4), o);
    m->SetBmpList(Keep(MakeStrip(o, 20, 4, Plain)));
    m->SetStereo(false);
    m->SetMax(20);
    m->SetSnap(1);
    m->SetDecaySpeed(20);
    m->SetHoldDuration(10);
    Tick(*m, 10.25f, 0);
    Tick(*m, 5.25f, 0);
    ASSERT_FLOAT_EQ(m->DisplayedLevel(0), 5.25f);
    ASSERT_FLOAT_EQ(m->HoldLevel(0), 10.25f);
    const auto s = Compose();
    for (int32_t p = 0; p < 20; ++p)
      for (int32_t a = 0; a < 4; ++a) {
        const uint32_t pixel = vertical ? s->ReadPixel(10 + a, 6 + p) : s->ReadPixel(10 + 19 - p, 6 + a);
        ASSERT_EQ(pixel, expected(p)) << "at " << p << " from the far end, " << a << " across";
      }
    Free(m);
  }
}

// --- goldens ------------------------------------------------------------------------------------

uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
  return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Meter artwork: a dark background with a tick every 6 pixels, a lit bar from
// green to amber, a red clipping bar; each a little darker towards its edges.
uint32_t Artwork(int32_t cell, int32_t q, int32_t a, int32_t length, int32_t across) {
  const int32_t edge = (a == 0 || a == across - 1) ? 30 : 0;
  switch (cell) {
    case 0:
      return q % 6 == 5 ? Rgb(70, 78, 90) : Rgb(28 + q % 6, 32, 40);
    case 1:
      return Rgb(60 + 180 * q / length - edge, 200 - 40 * q / length - edge, 60);
    default:
      return Rgb(240 - edge, 40 + 60 * q / length, 40);
  }
}

// Every layout on one sheet, fed the same ticks; at 192 pixels per inch the
// tree and the strips are scaled by 2.
TEST_F(MeterTest, LayoutsComposeTheSameAtEveryDensity) {
  for (const int ppi : {96, 192}) {
    SCOPED_TRACE(ppi);
    test::DispMetricsStartUpAt(ppi);
    auto* root = new TPane(nullptr);
    root->SetBounds(0, 0, 128, 56);
    const auto art = [](int32_t length, int32_t across) {
      return [=](int32_t k, int32_t q, int32_t a) { return Artwork(k, q, a, length, across); };
    };
    // Vertical strips: 12 across (halves of 6 with wvFullImage), and 6 across.
    auto wide = MakeStrip(trVertical, 48, 12, art(48, 12));
    auto narrow = MakeStrip(trVertical, 48, 6, art(48, 6));
    auto flat = MakeStrip(trHorizontal, 60, 8, art(60, 8));
    struct TLayout {
      TRect bounds;
      TTrackBarOrientation orientation;
      TDIBmpList* list;
      bool fullImage, stereo;
      float left, right;  // the second tick's peaks; the first is 900, 700
    } layouts[] = {
        {Bounds(4, 4, 12, 48), trVertical, wide.get(), true, true, 610.5f, 333.3f},
        {Bounds(20, 4, 12, 48), trVertical, narrow.get(), false, true, 480.2f, 950},
        {Bounds(36, 4, 12, 48), trVertical, wide.get(), false, false, 777.7f, 0},
        {Bounds(52, 4, 6, 48), trVertical, wide.get(), true, false, 250, 0},
        {Bounds(62, 4, 60, 8), trHorizontal, flat.get(), true, true, 610.5f, 333.3f},
        {Bounds(62, 16, 60, 8), trHorizontal, flat.get(), false, false, 1000, 0},
        {Bounds(62, 28, 60, 4), trHorizontal, flat.get(), true, false, 123.4f, 0},
    };
    std::vector<TWAVVolumeter*> meters;
    for (const TLayout& l : layouts) {
      auto* m = new TWAVVolumeter(root);
      m->SetOrientation(l.orientation);
      m->SetBoundsRect(l.bounds);
      m->SetBmpList(l.list);
      m->SetOptions(l.fullImage ? wvFullImage : 0);
      m->SetStereo(l.stereo);
      m->SetMax(1000);
      m->SetSnap(1);
      m->SetDecaySpeed(1000);
      m->SetHoldDuration(50);
      m->SetClipDuration(5);
      m->SetParent(root);
      meters.push_back(m);
    }
    root->SetParentWindow(Host);
    ApplyDispMetrics(root);
    ASSERT_EQ(root->Width(), 128 * ppi / 96);
    ASSERT_EQ(wide->DefaultHeight(), 48 * ppi / 96);
    for (size_t i = 0; i < meters.size(); ++i) {
      Tick(*meters[i], 900, 700);
      Tick(*meters[i], layouts[i].left, layouts[i].right);
    }
    Application().ProcessMessages();
    TDIB surface(root->Width(), root->Height(), 32);
    PaintControlTo(*root, surface, 0, 0);
    EXPECT_TRUE(vbtest::MatchesGolden(surface, VB_GOLDEN_DIR "/meters-" + std::to_string(ppi) + ".png"));
    Free(root);
    DispMetricsShutDown();
  }
}

// A strip given to a meter that is already scaled is fitted at once, as scaling
// would have fitted it; a second meter on the same list leaves it as it is.
TEST_F(MeterTest, StripGivenAfterScalingIsFittedOnce) {
  test::DispMetricsStartUpAt(192);
  auto* root = new TPane(nullptr);
  root->SetBounds(0, 0, 40, 40);
  auto* a = new TWAVVolumeter(root);
  a->SetBoundsRect(Bounds(0, 0, 4, 20));
  a->SetParent(root);
  auto* b = new TWAVVolumeter(root);
  b->SetBoundsRect(Bounds(10, 0, 4, 20));
  b->SetParent(root);
  root->SetParentWindow(Host);
  ApplyDispMetrics(root);
  ASSERT_EQ(a->Height(), 40);
  auto list = MakeStrip(trVertical, 20, 4, Plain);
  a->SetBmpList(list.get());
  EXPECT_EQ(list->DefaultWidth(), 8);
  EXPECT_EQ(list->DefaultHeight(), 40);
  b->SetBmpList(list.get());
  EXPECT_EQ(list->DefaultHeight(), 40);
  Free(root);
  DispMetricsShutDown();
}

}  // namespace
}  // namespace vb
