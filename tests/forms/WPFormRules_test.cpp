// The geometry rules of the editor panels and self-framed forms, without a
// window: the wallpaper's nine-part tiling (pieces and exact pixels), the
// painted frame's bevel, the border hit test, the sizing rule with its size
// limits, screen snapping and grid, keep-visible and the border change.
#include "forms/WPFormRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace vb {
namespace {

// --- the wallpaper ---------------------------------------------------------------------------

struct TColumn {
  int32_t At, Width, SourceX;
};

std::vector<TColumn> FirstRowColumns(const std::vector<TWallpaperPiece>& pieces) {
  std::vector<TColumn> out;
  for (const TWallpaperPiece& p : pieces)
    if (p.At.Y == 0) out.push_back({p.At.X, p.Source.Width(), p.Source.Left});
  return out;
}

TEST(Wallpaper, ColumnsOfA100x60BitmapWithBorder10OnA250PixelPanel) {
  const auto pieces = WallpaperPieces(100, 60, {10, 10, 10, 10}, {}, 250, 60, {0, 0, 250, 60}, true);
  const std::vector<TColumn> cols = FirstRowColumns(pieces);
  ASSERT_EQ(cols.size(), 4u);
  const TColumn want[] = {{0, 90, 0}, {90, 80, 10}, {170, 70, 10}, {240, 10, 90}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(cols[i].At, want[i].At) << i;
    EXPECT_EQ(cols[i].Width, want[i].Width) << i;
    EXPECT_EQ(cols[i].SourceX, want[i].SourceX) << i;
  }
  // Rows: the first carries the top part and one middle, the bottom row ends at the edge.
  std::vector<int32_t> rows;
  for (const TWallpaperPiece& p : pieces)
    if (p.At.X == 0) rows.push_back(p.At.Y);
  EXPECT_EQ(rows, (std::vector<int32_t>{0, 50}));
  EXPECT_EQ(pieces.back().Source, (TRect{90, 50, 100, 60}));
}

// Every pixel of the bitmap says where it came from: x in green, y in blue.
void PaintCoordinates(TDIBmp& b) {
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) b.SetPixel(x, y, 0xFF000000u | uint32_t(x) << 8 | uint32_t(y));
}

int32_t SourceX(const TDIB& s, int32_t x, int32_t y) { return int32_t((s.ReadPixel(x, y) >> 8) & 0xFF); }
int32_t SourceY(const TDIB& s, int32_t x, int32_t y) { return int32_t(s.ReadPixel(x, y) & 0xFF); }

TEST(Wallpaper, TilesEveryPixelFromTheFixedPartsAndTheRepeatedMiddle) {
  TDIBmp bmp(100, 60, 32);
  PaintCoordinates(bmp);
  TWallpaperRecord wp;
  wp.Bmp = &bmp;
  wp.SetBorder({10, 10, 10, 10});
  TDIB target(250, 130, 32);
  TileWallpaper(wp, target, 250, 130, 256);
  const auto expectX = [](int32_t x) {
    if (x < 90) return x;
    if (x >= 240) return 90 + (x - 240);
    return 10 + (x - 90) % 80;
  };
  const auto expectY = [](int32_t y) {
    if (y < 50) return y;
    if (y >= 120) return 50 + (y - 120);
    return 10 + (y - 50) % 40;
  };
  for (int32_t y = 0; y < 130; ++y)
    for (int32_t x = 0; x < 250; ++x) {
      ASSERT_EQ(SourceX(target, x, y), expectX(x)) << x << "," << y;
      ASSERT_EQ(SourceY(target, x, y), expectY(y)) << x << "," << y;
    }
}

TEST(Wallpaper, TheOffsetContinuesThePictureUnderAPaintedBorder) {
  TDIBmp bmp(100, 60, 32);
  PaintCoordinates(bmp);
  TWallpaperRecord wp;
  wp.Bmp = &bmp;
  wp.SetBorder({10, 10, 10, 10});
  wp.Offset = {-4, -4};  // a 4-pixel window border
  TDIB target(120, 60, 32);
  TileWallpaper(wp, target, 120, 60, 256);
  EXPECT_EQ(SourceX(target, 0, 0), 4);
  EXPECT_EQ(SourceY(target, 0, 0), 4);
  // The right column still ends exactly at the edge.
  EXPECT_EQ(SourceX(target, 119, 59), 99);
  EXPECT_EQ(SourceY(target, 119, 59), 59);
}

TEST(Wallpaper, ABorderWithNoMiddleEndsTheWalkInsteadOfLooping) {
  // Fixed parts as wide as the bitmap leave nothing to repeat.
  const auto pieces = WallpaperPieces(20, 20, {10, 10, 10, 10}, {}, 200, 200, {0, 0, 200, 200}, true);
  EXPECT_LE(pieces.size(), 4u);
  for (const TWallpaperPiece& p : pieces) EXPECT_GT(p.Source.Width(), 0);
}

TEST(Wallpaper, OnlyTheClipIsWalked) {
  const auto pieces = WallpaperPieces(100, 60, {10, 10, 10, 10}, {}, 250, 60, {0, 0, 100, 30}, true);
  // Columns until x 100 (two), rows until y 30 (one).
  EXPECT_EQ(pieces.size(), 2u);
}

// --- the painted frame ---------------------------------------------------------------------------

TEST(PaintedFrame, BevelIsLuminanceShadedAndRoundsHalvesToEven) {
  // Grey 0x80: d = 86 * 128 / 256 = 43.
  EXPECT_EQ(FrameBevel(0x808080).Light, 0xABABABu);
  EXPECT_EQ(FrameBevel(0x808080).Dark, 0x555555u);
  // Grey 0xC0: 86 * 192 / 256 = 64.5 rounds to 64 (saturating the light side).
  EXPECT_EQ(FrameBevel(0xC0C0C0).Light, 0xFFFFFFu);
  EXPECT_EQ(FrameBevel(0xC0C0C0).Dark, 0x808080u);
}

TEST(PaintedFrame, BlackFrameThenBevelThenBaseRing) {
  const auto fills = FrameFills(20, 10, {3, 3, 3, 3}, 0x808080, 1);
  ASSERT_GE(fills.size(), 8u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fills[size_t(i)].Color, 0u);
  EXPECT_EQ(fills[4].Rect, (TRect{1, 1, 18, 2}));  // light top
  EXPECT_EQ(fills[4].Color, 0xABABABu);
  EXPECT_EQ(fills[6].Rect, (TRect{1, 8, 19, 9}));  // dark bottom
  EXPECT_EQ(fills[6].Color, 0x555555u);
  // The base ring fills what is left up to the client area (2..18 x 2..8 minus 3..17 x 3..7).
  int64_t ring = 0;
  for (size_t i = 8; i < fills.size(); ++i) {
    EXPECT_EQ(fills[i].Color, 0x808080u);
    ring += int64_t(fills[i].Rect.Width()) * fills[i].Rect.Height();
  }
  EXPECT_EQ(ring, 16 * 6 - 14 * 4);
  // A one-pixel border is the black frame only.
  EXPECT_EQ(FrameFills(20, 10, {1, 1, 1, 1}, 0x808080, 1).size(), 4u);
}

// --- hit testing ------------------------------------------------------------------------------------

constexpr TRect kFree{0, 0, 8192, 8192};

TEST(BorderHitTest, CornersReachAThirdOfTheHeightAtMost13Pixels) {
  const TRect nc{4, 4, 4, 4};
  struct {
    TPoint P;
    int32_t Want;
  } cases[] = {
      {{1, 9}, htTopLeft},        // z = min(30 div 3, 13) = 10
      {{1, 10}, htLeft},          //
      {{1, 20}, htBottomLeft},    // 30 - 4 + 4 - 10
      {{98, 9}, htTopRight},      //
      {{98, 15}, htRight},        //
      {{50, 1}, htTop},           //
      {{12, 1}, htTopLeft},       // z = min(100 div 3, 13) = 13
      {{13, 1}, htTop},           //
      {{87, 28}, htBottomRight},  // 100 - 4 + 4 - 13
      {{50, 28}, htBottom},       //
      {{50, 15}, htClient},       //
  };
  for (const auto& c : cases)
    EXPECT_EQ(BorderHitTest(c.P, 100, 30, nc, kFree), c.Want) << c.P.X << "," << c.P.Y;
}

TEST(BorderHitTest, FixedSizesAnswerClientOnTheirBorders) {
  const TRect nc{4, 4, 4, 4};
  const TRect fixedHeight{0, 50, 8192, 50};
  EXPECT_EQ(BorderHitTest({50, 1}, 100, 58, nc, fixedHeight), htClient);
  EXPECT_EQ(BorderHitTest({50, 56}, 100, 58, nc, fixedHeight), htClient);
  EXPECT_EQ(BorderHitTest({1, 2}, 100, 58, nc, fixedHeight), htLeft);  // no corner either
  const TRect fixedWidth{50, 0, 50, 8192};
  EXPECT_EQ(BorderHitTest({1, 30}, 58, 100, nc, fixedWidth), htClient);
  EXPECT_EQ(BorderHitTest({1, 1}, 58, 100, nc, fixedWidth), htTop);
}

// --- the sizing rule ------------------------------------------------------------------------------------

TEST(SizingRule, GridCountsFromTheMinimumAndRoundsHalfUp) {
  TSizingFrame f;
  f.MinMax = {100, 50, 8192, 8192};
  f.CaptionSize = {100, 50};
  f.Grid = {10, 10};
  struct {
    int32_t Edge, ProposedWidth, Width;
  } cases[] = {{szRight, 104, 100}, {szRight, 105, 110}, {szRight, 114, 110},      {szRight, 60, 100},
               {szLeft, 104, 100},  {szLeft, 105, 110},  {szBottomRight, 126, 130}};
  for (const auto& c : cases) {
    const TRect r = ApplySizingRule(f, c.Edge, Bounds(200, 100, c.ProposedWidth, 80), false);
    EXPECT_EQ(r.Width(), c.Width) << c.Edge << " " << c.ProposedWidth;
    if (IsLeftEdge(c.Edge))
      EXPECT_EQ(r.Right, 200 + c.ProposedWidth);  // the left edge moves
    else
      EXPECT_EQ(r.Left, 200);
  }
  // The height follows the grid only for top and bottom drags.
  EXPECT_EQ(ApplySizingRule(f, szRight, Bounds(0, 0, 100, 84), false).Height(), 84);
  EXPECT_EQ(ApplySizingRule(f, szBottom, Bounds(0, 0, 100, 84), false).Height(), 80);
  EXPECT_EQ(ApplySizingRule(f, szTop, Bounds(0, 0, 100, 85), false).Top, -5);
}

TEST(SizingRule, LimitsIncludeTheBorder) {
  TSizingFrame f;
  f.NCBorder = {4, 4, 4, 4};
  f.MinMax = {100, 50, 300, 200};
  f.CaptionSize = {100, 20};
  EXPECT_EQ(ApplySizingRule(f, szRight, Bounds(0, 0, 500, 100), false).Width(), 308);
  EXPECT_EQ(ApplySizingRule(f, szLeft, Bounds(0, 0, 20, 100), false), (TRect{-88, 0, 20, 100}));
  // A drag never goes below the minimum (the grid counts from it), though the
  // limits alone would allow the collapsed height.
  EXPECT_EQ(ApplySizingRule(f, szTop, Bounds(0, 0, 200, 10), false), (TRect{0, -48, 200, 10}));
  int32_t w = 200, h = 10;
  ConstrainSize(f, w, h);
  EXPECT_EQ(h, 28);
  // Limits fixed both ways leave the size alone.
  f.MinMax = {100, 50, 100, 50};
  EXPECT_EQ(ApplySizingRule(f, szRight, Bounds(0, 0, 500, 100), false).Width(), 500);
}

TEST(SizingRule, ScreenSnappingToTheAreaAndToOtherForms) {
  TSizingFrame f;
  f.MinMax = kFree;
  f.ScreenSnap = true;
  f.Area = {0, 0, 1000, 700};
  // A move within 8 pixels of the area's left edge snaps to it; 8 away does not.
  EXPECT_EQ(ApplySizingRule(f, szMove, Bounds(7, 100, 200, 100), false), Bounds(0, 100, 200, 100));
  EXPECT_EQ(ApplySizingRule(f, szMove, Bounds(8, 100, 200, 100), false), Bounds(8, 100, 200, 100));
  EXPECT_EQ(ApplySizingRule(f, szMove, Bounds(795, 596, 200, 100), false), Bounds(800, 600, 200, 100));
  // Alt held: no snapping.
  EXPECT_EQ(ApplySizingRule(f, szMove, Bounds(7, 100, 200, 100), true), Bounds(7, 100, 200, 100));
  // Beside another form: the sides meet and the tops line up.
  f.Others = {Bounds(300, 300, 100, 100)};
  EXPECT_EQ(ApplySizingRule(f, szMove, Bounds(405, 297, 50, 50), false), Bounds(400, 300, 50, 50));
  // A drag moves only the dragged edge, and not with a grid.
  EXPECT_EQ(ApplySizingRule(f, szRight, Bounds(100, 100, 195, 50), false), (TRect{100, 100, 300, 150}));
  f.Grid = {5, 1};
  EXPECT_EQ(ApplySizingRule(f, szRight, Bounds(100, 100, 197, 50), false).Right, 295);
}

// --- keep visible and the border change
// ---------------------------------------------------------------------

TEST(KeepVisible, ThirtyTwoPixelsAndTheTopStripStay) {
  const TRect area{0, 0, 1024, 768};
  int32_t x = 1024 - 10, y = 100;
  KeepVisibleOnScreen(x, y, 200, area);
  EXPECT_EQ(x, 1024 - 32);
  x = -190;
  KeepVisibleOnScreen(x, y, 200, area);
  EXPECT_EQ(x, 32 - 200);
  y = 760;
  KeepVisibleOnScreen(x, y, 200, area);
  EXPECT_EQ(y, 768 - 16);
  y = -40;
  KeepVisibleOnScreen(x, y, 200, area);
  EXPECT_EQ(y, -16);
  int32_t cx = 390, cy = -30;
  KeepVisibleInParent(cx, cy, 100, 400, 300);
  EXPECT_EQ(cx, 368);
  EXPECT_EQ(cy, -16);
}

TEST(BorderChange, KeepsTheClientSizeAndItsCentre) {
  EXPECT_EQ(BoundsForBorderChange(Bounds(100, 100, 200, 100), {}, {4, 4, 4, 4}), Bounds(96, 96, 208, 108));
  EXPECT_EQ(BoundsForBorderChange(Bounds(96, 96, 208, 108), {4, 4, 4, 4}, {}), Bounds(100, 100, 200, 100));
  // Odd growth: halves truncated toward zero.
  EXPECT_EQ(BoundsForBorderChange(Bounds(10, 10, 50, 50), {}, {3, 0, 0, 0}), Bounds(9, 10, 53, 50));
}

}  // namespace
}  // namespace vb
