/*
 * Checks that a bitmap list's default cell size follows its glyph when the glyph is loaded, recut,
 * assigned from another list or rescaled. Assignment must also leave each list with pixels it can
 * change alone.
 */
#include "graphics/BmpLists.h"

#include <gtest/gtest.h>

namespace vb {
namespace {

TEST(DIBmpList, GlyphChangesSetTheDefaultCellSize) {
  TDIBmpList list(nullptr);
  // Set before there is an image and kept through the load: 64 / 4 gives 16-pixel cells.
  list.Glyph().SetOTCount(4);
  TDIB strip(64, 16, 32);
  TMemoryStream s;
  strip.SaveToStream(s);
  // Saving leaves the position at the end, so loading needs it rewound.
  s.SetPosition(0);
  list.Glyph().LoadFromStream(s);
  EXPECT_EQ(list.DefaultWidth(), 16);
  EXPECT_EQ(list.DefaultHeight(), 16);
  list.Glyph().SetOTCount(2);
  EXPECT_EQ(list.DefaultWidth(), 32);
  list.Glyph().Clear();
  EXPECT_EQ(list.DefaultWidth(), 32);  // last values stay
  EXPECT_EQ(list.DefaultHeight(), 16);
}

TEST(DIBmpList, SettingTheGlyphCopiesPixelsAndCellSettings) {
  TComponent owner(nullptr);
  auto* a = new TDIBmpList(&owner);
  auto* b = new TDIBmpList(&owner);
  a->Glyph().SetFormat(30, 10, 32);
  a->Glyph().FillRect({0, 0, 30, 10}, 0xFF00FF00);
  // A negative count gives the cell width itself: -10 means 10-pixel cells on the 30-pixel strip.
  a->Glyph().SetOTCount(-10);
  a->Glyph().SetDrawMode(dmAlphaBlend);
  TDIBmp* before = &b->Glyph();
  b->SetGlyph(&a->Glyph());
  EXPECT_EQ(&b->Glyph(), before);  // assigned into, never replaced
  EXPECT_EQ(b->Glyph().Image(), a->Glyph().Image());
  EXPECT_EQ(b->Glyph().OTCount(), -10);
  EXPECT_EQ(b->Glyph().DrawMode(), dmAlphaBlend);
  EXPECT_EQ(b->DefaultWidth(), 10);
  EXPECT_EQ(b->DefaultHeight(), 10);
  // Drawing through one list's device context leaves the other's pixels.
  a->Glyph().CanvasDC();
  a->Glyph().FillRect({0, 0, 30, 10}, 0xFF0000FF);
  EXPECT_EQ(b->Glyph().ReadPixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(owner.ComponentCount(), 2);
  delete a;  // leaves its owner
  EXPECT_EQ(owner.ComponentCount(), 1);
}

TEST(DIBmpList, DesignDPIRescalesTheSharedArtwork) {
  TDIBmpList list(nullptr);
  list.Glyph().SetFormat(40, 10, 32);
  list.Glyph().SetOTCount(4);
  // Doubles the artwork from 40x10 to 80x20; the count stays 4, so a cell becomes 80 / 4 = 20
  // wide.
  list.SetDesignDPI(192, 0);
  EXPECT_EQ(list.Glyph().Width(), 80);
  EXPECT_EQ(list.DefaultWidth(), 20);
  EXPECT_EQ(list.DefaultHeight(), 20);
}

}  // namespace
}  // namespace vb
