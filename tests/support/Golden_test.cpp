// The golden comparison itself: what passes, what fails and what a failure leaves behind,
// the refresh, and pictures with alpha through both PNG codecs.

#include "tests/support/Golden.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/PngCodec.h"
#include "tests/support/TempFolder.h"
#include "toolkit/Streams.h"

namespace vbtest {
namespace {

namespace fs = std::filesystem;
using vb::TDIB;

// An opaque picture with a different colour at every pixel.
std::unique_ptr<TDIB> Pattern(int32_t w, int32_t h) {
  auto d = std::make_unique<TDIB>(w, h, 32);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      d->WritePixel(x, y, 0xFF000000u | uint32_t(x * 12) << 16 | uint32_t(y * 20) << 8 | 0x40);
  return d;
}

// Premultiplied pixels from transparent to opaque, and one transparent pixel that still holds
// colour (a drawing fault a golden must keep and show).
std::unique_ptr<TDIB> Translucent() {
  auto d = std::make_unique<TDIB>(16, 4, 32);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const uint32_t a = uint32_t(x * 17), c = a * uint32_t(y + 1) / 4;
      d->WritePixel(x, y, a << 24 | c << 16 | (a - c) << 8 | c / 2);
    }
  d->WritePixel(0, 3, 0x00102030);
  return d;
}

std::vector<uint8_t> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GoldenTest : public ::testing::Test {
 protected:
  vb::test::TTempFolder Temp{"vb_golden"};
  TGoldenSettings Settings{(Temp.Path() / "failures").string(), Temp.Path().string(), false};
  const fs::path Golden = Temp.Path() / "golden" / "picture.png";
  const fs::path FailedPicture = Temp.Path() / "failures" / "golden" / "picture.png";
  const fs::path DiffPicture = Temp.Path() / "failures" / "golden" / "picture.diff.png";

  // For reading back what a failure wrote (its own failures in a folder of their own).
  const TGoldenSettings Check{(Temp.Path() / "check").string(), "", false};

  [[nodiscard]] ::testing::AssertionResult Match(const TDIB& d) const {
    return MatchesGolden(d, Golden.string(), Settings);
  }
  void SaveGolden(const TDIB& d) const {
    fs::create_directories(Golden.parent_path());
    d.SaveToFile(Golden.string());
  }
};

TEST_F(GoldenTest, TheSamePicturePassesAndLeavesNothingBehind) {
  SaveGolden(*Pattern(20, 10));  // the surface's own writer: RGB
  EXPECT_TRUE(Match(*Pattern(20, 10)));
  // Another depth is compared as its opaque 32-bit conversion.
  TDIB copy(*Pattern(20, 10), true);
  copy.SetBitCount(24);
  EXPECT_TRUE(Match(copy));
  EXPECT_FALSE(fs::exists(Temp.Path() / "failures"));
}

struct TChangeCase {
  const char* Name;
  std::vector<std::pair<vb::TPoint, uint32_t>> Changes;  // pixel, value XORed in
  const char* Expected;                                  // in the failure's text
};

TEST_F(GoldenTest, ChangedPixelsFailNamingTheFirstTheCountAndTheLargestDifference) {
  const TChangeCase cases[] = {
      {"one pixel", {{{13, 7}, 0x00000300}}, "1 of 200 pixels differ, the first at (13, 7)"},
      {"rows first",
       {{{2, 9}, 0x00010000}, {{13, 7}, 0x00000300}},
       "2 of 200 pixels differ, the first at (13, 7)"},
      {"largest", {{{0, 0}, 0x00000001}, {{19, 9}, 0x00FF0000}}, "the largest channel difference is 201"},
      {"alpha only", {{{5, 5}, 0x01000000}}, "0xFE3C6440 where the golden has 0xFF3C6440"},
  };
  SaveGolden(*Pattern(20, 10));
  for (const TChangeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TDIB> pattern = Pattern(20, 10);
    TDIB& changed = *pattern;
    for (const auto& [p, bits] : c.Changes) changed.WritePixel(p.X, p.Y, changed.ReadPixel(p.X, p.Y) ^ bits);
    const ::testing::AssertionResult r = Match(changed);
    ASSERT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find(c.Expected), std::string::npos) << r.message();
    EXPECT_NE(std::string(r.message()).find(FailedPicture.string()), std::string::npos) << r.message();
    EXPECT_NE(std::string(r.message()).find(DiffPicture.string()), std::string::npos) << r.message();

    // This run's picture is the changed one, byte for byte (alpha too).
    EXPECT_TRUE(MatchesGolden(changed, FailedPicture.string(), Check));
    // The difference picture: red at each changed pixel, ringed in light red within three
    // pixels, grey elsewhere.
    TDIB diff;
    diff.LoadFromFile(DiffPicture.string());
    ASSERT_EQ(diff.Width(), 20);
    ASSERT_EQ(diff.Height(), 10);
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        bool hit = false, ringed = false;
        for (const auto& change : c.Changes) {
          hit |= change.first == vb::TPoint{x, y};
          ringed |= std::abs(change.first.X - x) <= 3 && std::abs(change.first.Y - y) <= 3;
        }
        const uint32_t v = diff.ReadPixel(x, y) & 0xFFFFFF, red = v >> 16, green = (v >> 8) & 0xFF,
                       blue = v & 0xFF;
        if (hit) {
          EXPECT_EQ(v, 0xFF0000u) << x << "," << y;
        } else {
          EXPECT_EQ(green, blue) << x << "," << y;
          EXPECT_GT(green, 0u) << x << "," << y;
          EXPECT_EQ(red, ringed ? 0xFFu : green) << x << "," << y;
        }
      }
  }
  // Once the picture matches again the failure pictures go.
  EXPECT_TRUE(Match(*Pattern(20, 10)));
  EXPECT_FALSE(fs::exists(FailedPicture));
  EXPECT_FALSE(fs::exists(DiffPicture));
}

TEST_F(GoldenTest, AnotherSizeFailsAndTheDifferenceShowsTheMissingPart) {
  SaveGolden(*Pattern(20, 10));
  const ::testing::AssertionResult r = Match(*Pattern(21, 10));
  ASSERT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("the golden is 20x10 pixels, the picture 21x10"), std::string::npos)
      << r.message();
  EXPECT_TRUE(MatchesGolden(*Pattern(21, 10), FailedPicture.string(), Check));
  TDIB diff;
  diff.LoadFromFile(DiffPicture.string());
  ASSERT_EQ(diff.Width(), 21);
  EXPECT_EQ(diff.ReadPixel(20, 4) & 0xFFFFFF, 0xFF00FFu);
  EXPECT_NE(diff.ReadPixel(19, 4) & 0xFFFFFF, 0xFF00FFu);
}

TEST_F(GoldenTest, AMissingOrDamagedGoldenFailsClearly) {
  const ::testing::AssertionResult missing = Match(*Pattern(20, 10));
  ASSERT_FALSE(missing);
  EXPECT_NE(std::string(missing.message()).find("there is no golden yet"), std::string::npos)
      << missing.message();
  EXPECT_NE(std::string(missing.message()).find("./run goldens"), std::string::npos) << missing.message();
  EXPECT_FALSE(fs::exists(Golden));
  EXPECT_TRUE(MatchesGolden(*Pattern(20, 10), FailedPicture.string(), Check));
  EXPECT_FALSE(fs::exists(DiffPicture));

  fs::create_directories(Golden.parent_path());
  std::ofstream(Golden, std::ios::binary) << "not a picture";
  const ::testing::AssertionResult damaged = Match(*Pattern(20, 10));
  ASSERT_FALSE(damaged);
  EXPECT_NE(std::string(damaged.message()).find("the golden cannot be read"), std::string::npos)
      << damaged.message();
  EXPECT_EQ(FileBytes(Golden).size(), 13u);  // left as it was

  EXPECT_FALSE(MatchesGolden(TDIB(), Golden.string(), Settings));
}

TEST_F(GoldenTest, RefreshingWritesWhatDiffersAndLeavesWhatMatches) {
  Settings.Refresh = true;
  // Missing: written, its folders made.
  EXPECT_TRUE(Match(*Pattern(20, 10)));
  Settings.Refresh = false;
  EXPECT_TRUE(Match(*Pattern(20, 10)));
  EXPECT_FALSE(Match(*Pattern(21, 10)));

  // Differing: rewritten, and the failure pictures of the last run go.
  Settings.Refresh = true;
  EXPECT_TRUE(Match(*Pattern(21, 10)));
  EXPECT_FALSE(fs::exists(FailedPicture));
  Settings.Refresh = false;
  EXPECT_TRUE(Match(*Pattern(21, 10)));

  // Matching: the file keeps its bytes, though another encoder wrote it.
  vb::TMemoryStream uncompressed;
  Pattern(20, 10)->SavePNG(uncompressed, 1);
  {
    std::ofstream out(Golden, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(uncompressed.Bytes().data()),
              std::streamsize(uncompressed.Bytes().size()));
  }
  Settings.Refresh = true;
  EXPECT_TRUE(Match(*Pattern(20, 10)));
  EXPECT_EQ(FileBytes(Golden), uncompressed.Bytes());
}

// Sets an environment variable for one scope (restored after, since under Wine every test
// of the executable shares one process).
class TEnvironment {
 public:
  TEnvironment(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    Set(value);
  }
  ~TEnvironment() { Set(FOld ? FOld->c_str() : nullptr); }
  TEnvironment(const TEnvironment&) = delete;
  TEnvironment& operator=(const TEnvironment&) = delete;

 private:
  void Set(const char* value) {
#ifdef _WIN32
    _putenv_s(FName.c_str(), value ? value : "");
#else
    if (value)
      setenv(FName.c_str(), value, 1);
    else
      unsetenv(FName.c_str());
#endif
  }
  std::string FName;
  std::optional<std::string> FOld;
};

TEST_F(GoldenTest, TheEnvironmentAsksForTheRefresh) {
  {
    const TEnvironment off("VB_UPDATE_GOLDENS", "0");
    EXPECT_FALSE(DefaultGoldenSettings().Refresh);
  }
  {
    const TEnvironment unset("VB_UPDATE_GOLDENS", nullptr);
    EXPECT_FALSE(DefaultGoldenSettings().Refresh);
  }
  const TEnvironment on("VB_UPDATE_GOLDENS", "1");
  EXPECT_TRUE(DefaultGoldenSettings().Refresh);
  EXPECT_TRUE(MatchesGolden(*Pattern(20, 10), Golden.string()));
  ASSERT_TRUE(fs::exists(Golden));
  EXPECT_TRUE(Match(*Pattern(20, 10)));
}

TEST_F(GoldenTest, TranslucentPicturesKeepEveryByte) {
  Settings.Refresh = true;
  EXPECT_TRUE(Match(*Translucent()));
  // The file holds the surface's bytes as its colour and alpha.
  const std::vector<uint8_t> file = FileBytes(Golden);
  const vb::png::TInfo info = vb::png::ReadInfo(file.data(), file.size());
  EXPECT_EQ(info.ColourType, 6);
  const std::vector<uint8_t> decoded = vb::png::Decode(file.data(), file.size(), info, true);
  const std::unique_ptr<TDIB> picture = Translucent();
  const TDIB& t = *picture;
  for (int32_t y = 0; y < 4; ++y)
    EXPECT_EQ(std::vector<uint8_t>(t.PixelBase() + y * t.Stride(), t.PixelBase() + y * t.Stride() + 64),
              std::vector<uint8_t>(decoded.begin() + y * 64, decoded.begin() + (y + 1) * 64));
  // Alpha needs its byte: a picture of three bytes per pixel is refused, not misread.
  const uint8_t rgb[3] = {1, 2, 3};
  EXPECT_THROW((void)vb::png::Encode(1, 1, rgb, 3, 3, 3780, false, true), vb::EInvalidGraphic);
  Settings.Refresh = false;
  EXPECT_TRUE(Match(*Translucent()));
  const std::unique_ptr<TDIB> opaque = Translucent();
  opaque->SetOpaque(opaque->BoundsRect());
  EXPECT_FALSE(Match(*opaque));
}

// The committed golden, written natively by libpng, read under Wine by the imaging
// component: both decode it to the same bytes.
TEST(GoldenFile, ATranslucentGoldenReadsTheSameInEveryBuild) {
  EXPECT_TRUE(MatchesGolden(*Translucent(), VB_GOLDEN_DIR "/translucent.png"));
  EXPECT_TRUE(MatchesGolden(*Pattern(20, 10), VB_GOLDEN_DIR "/pattern.png"));
}

}  // namespace
}  // namespace vbtest
