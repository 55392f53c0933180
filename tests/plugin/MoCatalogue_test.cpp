#include "plugin/MoCatalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <type_traits>

namespace vb {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void PutWord(std::string& image, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>(v >> (8 * i));
}

TEST(MoCatalogue, ReadsMsgfmtOutput) {
  TMoCatalogue cat;
  ASSERT_TRUE(cat.Parse(ReadFile(std::string(VB_TEST_LOCALE_DIR) + "de/LC_MESSAGES/Default.mo")));
  EXPECT_EQ(cat.Charset(), "UTF-8");
  ASSERT_NE(cat.Find("Centered"), nullptr);
  EXPECT_EQ(*cat.Find("Centered"), "Mittig");
  EXPECT_EQ(cat.Find("Untranslated here"), nullptr);  // empty translations do not count
  std::string_view form;
  ASSERT_TRUE(cat.FindForm("%d knob", 1, form));
  EXPECT_EQ(form, "%d Knöpfe");
  EXPECT_FALSE(cat.FindForm("%d knob", 2, form));
  EXPECT_FALSE(cat.FindForm("%d knob", -1, form));
}

// The entries point into the catalogue's own image: a copy would share them with an
// original that may die first, so only moving is allowed, and a moved catalogue keeps
// answering after its source is gone (AddressSanitizer watches the reads).
TEST(MoCatalogue, MovesWithItsImageAndCannotBeCopied) {
  static_assert(!std::is_copy_constructible_v<TMoCatalogue> && !std::is_copy_assignable_v<TMoCatalogue>);
  static_assert(std::is_nothrow_move_constructible_v<TMoCatalogue>);
  TMoCatalogue kept;
  {
    auto source = std::make_unique<TMoCatalogue>();
    ASSERT_TRUE(source->Parse(ReadFile(std::string(VB_TEST_LOCALE_DIR) + "de/LC_MESSAGES/Default.mo")));
    TMoCatalogue moved(std::move(*source));
    source.reset();
    kept = std::move(moved);
  }
  ASSERT_NE(kept.Find("Centered"), nullptr);
  EXPECT_EQ(*kept.Find("Centered"), "Mittig");
  EXPECT_EQ(kept.Charset(), "UTF-8");
}

// Every truncation and a table of damaged headers: refused or read within the
// image, never beyond it (AddressSanitizer and the fuzz target watch the reads).
TEST(MoCatalogue, TruncatedAndDamagedImagesAreRefused) {
  const std::string good = ReadFile(std::string(VB_TEST_LOCALE_DIR) + "de/LC_MESSAGES/Default.mo");
  ASSERT_GT(good.size(), 100u);
  for (size_t n = 0; n < good.size(); ++n) {
    TMoCatalogue cat;
    const std::string cut = good.substr(0, n);
    if (cat.Parse(cut)) {
      const std::string_view* t = cat.Find("Centered");
      if (t) {
        EXPECT_EQ(*t, "Mittig");
      }
    } else {
      EXPECT_EQ(cat.Count(), 0u);
    }
  }
  struct TDamage {
    size_t At;
    uint32_t Value;
  };
  const TDamage damages[] = {
      {0, 0x12345678u},   // magic
      {4, 0x00020000u},   // unknown major revision
      {8, 0x7FFFFFFFu},   // count beyond the file
      {12, 0xFFFFFFF0u},  // originals table outside
      {16, 0xFFFFFFF0u},  // translations table outside
      {28, 0xFFFFFFFFu},  // first original's length: huge
      {32, 0xFFFFFFF0u},  // first original's offset: outside
  };
  for (const TDamage& d : damages) {
    std::string bad = good;
    const uint32_t originals = static_cast<uint8_t>(good[12]) | static_cast<uint8_t>(good[13]) << 8;
    const size_t at = d.At >= 28 ? originals + (d.At - 28) : d.At;
    PutWord(bad, at, d.Value);
    TMoCatalogue cat;
    EXPECT_FALSE(cat.Parse(bad)) << "damage at " << d.At;
    EXPECT_EQ(cat.Find("Centered"), nullptr);
  }
  TMoCatalogue cat;
  EXPECT_FALSE(cat.Parse(""));
  EXPECT_EQ(cat.Header(), "");
  EXPECT_EQ(cat.Charset(), "");
}

TEST(MoCatalogue, UnsortedHandMadeImage) {
  // Two entries in reverse order, no header: lookups still find both.
  std::string img(28, '\0');
  PutWord(img, 0, 0x950412deu);
  PutWord(img, 8, 2);
  PutWord(img, 12, 28);
  PutWord(img, 16, 44);
  img.resize(60, '\0');
  const std::string strings = std::string("zeta\0alpha\0Z\0A\0", 16);
  const size_t base = img.size();
  img += strings;
  PutWord(img, 28, 4), PutWord(img, 32, static_cast<uint32_t>(base));
  PutWord(img, 36, 5), PutWord(img, 40, static_cast<uint32_t>(base + 5));
  PutWord(img, 44, 1), PutWord(img, 48, static_cast<uint32_t>(base + 11));
  PutWord(img, 52, 1), PutWord(img, 56, static_cast<uint32_t>(base + 13));
  TMoCatalogue cat;
  ASSERT_TRUE(cat.Parse(img));
  EXPECT_EQ(*cat.Find("alpha"), "A");
  EXPECT_EQ(*cat.Find("zeta"), "Z");
  EXPECT_FALSE(cat.IsUtf8());  // no header, no charset
}

}  // namespace
}  // namespace vb
