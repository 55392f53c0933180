// qdraw run as a user runs it, its picture read back and checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/DIBmp.h"
#include "tests/support/TempFolder.h"

namespace vb {
namespace {

int QDraw(const std::string& args) {
  const std::string command = std::string("\"") + VB_QDRAW + "\" " + args + " >/dev/null 2>&1";
  return std::system(command.c_str());
}

// A square 2..30 with a half disc below it (down to y = 44), filled red under a black
// outline two pixels wide, even-odd.
TEST(QDraw, PathIsFilledAndStrokedWhereTheDataSays) {
  test::TTempFolder dir("vb_qdraw");
  const std::string out = (dir.Path() / "path.png").string();
  ASSERT_EQ(QDraw("path \"M2 2 h28 v28 a14 14 0 0 1 -28 0 z\" 32 48 \"" + out +
                  "\" --fill ff0000ff --stroke 000000ff --line-width 2 --evenodd"),
            0);
  TDIBmp d;
  d.LoadFromFile(out);
  ASSERT_EQ(d.Width(), 32);
  ASSERT_EQ(d.Height(), 48);
  EXPECT_EQ(d.ReadPixel(16, 16), 0xFFFF0000u);  // inside the square
  EXPECT_EQ(d.ReadPixel(16, 38), 0xFFFF0000u);  // inside the half disc
  EXPECT_EQ(d.ReadPixel(1, 16), 0xFF000000u);   // the outline, centred on x = 2
  EXPECT_EQ(d.ReadPixel(2, 16), 0xFF000000u);
  EXPECT_EQ(d.ReadPixel(16, 1), 0xFF000000u);        // the top edge
  EXPECT_EQ(d.ReadPixel(29, 16), 0xFF000000u);       // the right edge
  EXPECT_EQ(d.ReadPixel(16, 44) & 0x00FFFFFFu, 0u);  // the bottom of the arc: black, nearly opaque
  EXPECT_GE(d.ReadPixel(16, 44) >> 24, 0xF0u);
  EXPECT_EQ(d.ReadPixel(0, 16), 0u);
  EXPECT_EQ(d.ReadPixel(16, 46), 0u);
  EXPECT_EQ(d.ReadPixel(2, 40), 0u);  // outside the half disc, beside it
}

// Colours are given as straight RRGGBBAA: half-transparent orange is stored as orange at half
// alpha, once premultiplied.
TEST(QDraw, TranslucentFillKeepsItsColour) {
  test::TTempFolder dir("vb_qdraw");
  const std::string out = (dir.Path() / "half.png").string();
  ASSERT_EQ(QDraw("path \"M0 0 h4 v4 h-4 z\" 4 4 \"" + out + "\" --fill ff800080"), 0);
  TDIBmp d;
  d.LoadFromFile(out);
  EXPECT_EQ(d.ReadPixel(1, 1), 0x80804000u);
}

TEST(QDraw, BadInputIsRefusedAndWritesNothing) {
  test::TTempFolder dir("vb_qdraw");
  const struct {
    const char* name;
    std::string args;
  } cases[] = {
      {"path cut short", "path \"M2 2 L\" 8 8"},
      {"zero width", "path \"M2 2 L4 4\" 0 8"},
      {"bad colour", "path \"M2 2 L4 4 z\" 8 8 --fill red"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path out = dir.Path() / "bad.png";
    std::string args = c.args;
    const size_t options = args.find(" --");
    args.insert(options == std::string::npos ? args.size() : options, " \"" + out.string() + "\"");
    EXPECT_NE(QDraw(args), 0) << c.name;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
  }
}

}  // namespace
}  // namespace vb
