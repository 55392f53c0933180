// Golden pictures: the comparison, the failure pictures and the refresh.

#include "tests/support/Golden.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "graphics/PngCodec.h"

namespace vbtest {

namespace {

namespace fs = std::filesystem;

// 96 dots per inch, as the surface writes its pictures.
constexpr uint32_t kPixelsPerMetre = 3780;

// Tight rows of blue, green, red, alpha.
struct TPicture {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Bytes;

  // x and y must lie inside the picture, as nothing checks them. Widening to size_t before
  // multiplying keeps a large picture from overflowing 32 bits. In a picture 10 pixels wide, (3,
  // 2) starts at byte (2 * 10 + 3) * 4 = 92.
  [[nodiscard]] const uint8_t* At(int32_t x, int32_t y) const {
    return Bytes.data() + (size_t(y) * size_t(Width) + size_t(x)) * 4;
  }
  // Puts the first byte lowest, so the result reads as alpha, red, green, blue from the top on a
  // machine of either byte order: the bytes 0, 0, 255, 255 (opaque red) give 0xFFFF0000.
  [[nodiscard]] uint32_t Value(int32_t x, int32_t y) const {
    const uint8_t* p = At(x, y);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  // Starts at byte 3, the first alpha, and steps a whole pixel at a time. A picture without pixels
  // counts as opaque.
  [[nodiscard]] bool Opaque() const {
    for (size_t i = 3; i < Bytes.size(); i += 4)
      if (Bytes[i] != 0xFF) return false;
    return true;
  }
};

// An empty surface gives a picture without bytes, which MatchesGolden reports as a failure of its
// own.
TPicture FromSurface(const vb::TDIB& dib) {
  TPicture p;
  if (dib.Empty()) return p;
  // A second surface sharing the pixels: converting it or completing the system's queued
  // drawing leaves the caller's surface as it is.
  vb::TDIB view;
  view.Assign(&dib);
  // The row copy below takes four bytes for each pixel, so other depths have to be converted
  // first.
  if (view.BitCount() != 32) view.SetBitCount(32);
  (void)view.Bits();
  p.Width = view.Width();
  p.Height = view.Height();
  p.Bytes.resize(size_t(p.Width) * size_t(p.Height) * 4);
  // The surface's rows lie Stride() bytes apart, which need not be Width * 4, so they are packed
  // one by one. The signed offset also allows for a negative stride.
  for (int32_t y = 0; y < p.Height; ++y)
    std::memcpy(p.Bytes.data() + size_t(y) * size_t(p.Width) * 4,
                view.PixelBase() + ptrdiff_t(y) * view.Stride(), size_t(p.Width) * 4);
  return p;
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(v));
  return text;
}

// Throws std::exception with a message a person can act on.
TPicture ReadPng(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The messages leave out the path, because MatchesGolden puts it in front of whatever is thrown
  // here.
  if (!in) throw std::runtime_error("cannot be opened");
  const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error("cannot be read");
  const vb::png::TInfo info = vb::png::ReadInfo(data.data(), data.size());
  TPicture p;
  p.Width = int32_t(info.Width);
  p.Height = int32_t(info.Height);
  p.Bytes = vb::png::Decode(data.data(), data.size(), info, true);
  return p;
}

// Creates the folder. Answers an empty text, or what went wrong.
std::string WritePng(const fs::path& path, const TPicture& p) {
  // Failures come back as text, not as exceptions, so that MatchesGolden can add them to its own
  // message and still report the mismatch.
  try {
    const std::vector<uint8_t> data =
        vb::png::Encode(uint32_t(p.Width), uint32_t(p.Height), p.Bytes.data(), ptrdiff_t(p.Width) * 4, 4,
                        kPixelsPerMetre, false, !p.Opaque());
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return "cannot make the folder " + path.parent_path().string() + " (" + ec.message() + ")";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    // Closing flushes the buffered bytes, so the test after it also catches a write that fails
    // only at the end, as well as a file that could not be opened.
    out.close();
    if (!out) return "cannot write " + path.string();
    return {};
  } catch (const std::exception& e) {
    return std::string("cannot encode ") + path.string() + ": " + e.what();
  }
}

struct TDifference {
  int64_t Count = 0;
  int32_t FirstX = -1, FirstY = -1;
  int32_t Largest = 0;  // the largest difference of one channel
};

// Both of one size.
TDifference Compare(const TPicture& golden, const TPicture& actual) {
  TDifference d;
  for (int32_t y = 0; y < golden.Height; ++y)
    for (int32_t x = 0; x < golden.Width; ++x) {
      const uint8_t *g = golden.At(x, y), *a = actual.At(x, y);
      if (std::memcmp(g, a, 4) == 0) continue;
      // The count before the increment is 0 only at the first difference. Rows are scanned from
      // the top and from left to right, so this is the leftmost difference in the highest row that
      // has one.
      if (d.Count++ == 0) d.FirstX = x, d.FirstY = y;
      for (int c = 0; c < 4; ++c) d.Largest = std::max(d.Largest, std::abs(int32_t(g[c]) - int32_t(a[c])));
    }
  return d;
}

// Red where the pictures differ over a dimmed grey copy of the golden, each differing pixel
// ringed in light red so that a lone one shows on a whole sheet; magenta where only one of
// the pictures has pixels, dark grey where neither has (both sizes differ).
constexpr int32_t kRing = 3;

TPicture DifferencePicture(const TPicture& golden, const TPicture& actual) {
  TPicture d;
  // The canvas takes the larger of each dimension so that it shows both pictures whole. Pixels are
  // compared only in the w by h corner they share, since At would read outside the smaller one
  // elsewhere.
  d.Width = std::max(golden.Width, actual.Width);
  d.Height = std::max(golden.Height, actual.Height);
  const int32_t w = std::min(golden.Width, actual.Width), h = std::min(golden.Height, actual.Height);
  // 2: differs, 1: near a pixel that differs.
  std::vector<uint8_t> mark(size_t(d.Width) * size_t(d.Height), 0);
  const auto at = [&](int32_t x, int32_t y) -> uint8_t& {
    return mark[size_t(y) * size_t(d.Width) + size_t(x)];
  };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (std::memcmp(golden.At(x, y), actual.At(x, y), 4) == 0) continue;
      // Marks a square of up to 7 by 7 pixels, cut off at the edges of the shared area. Taking the
      // maximum keeps a 2 set by an earlier differing pixel from dropping to 1.
      for (int32_t ny = std::max(0, y - kRing); ny <= std::min(h - 1, y + kRing); ++ny)
        for (int32_t nx = std::max(0, x - kRing); nx <= std::min(w - 1, x + kRing); ++nx)
          at(nx, ny) = std::max<uint8_t>(at(nx, ny), 1);
      // Comes after the square, which includes this pixel and would leave an unmarked one at 1.
      at(x, y) = 2;
    }
  d.Bytes.resize(size_t(d.Width) * size_t(d.Height) * 4);
  for (int32_t y = 0; y < d.Height; ++y)
    for (int32_t x = 0; x < d.Width; ++x) {
      const bool inGolden = x < golden.Width && y < golden.Height,
                 inActual = x < actual.Width && y < actual.Height;
      // This grey stays only where one picture is wider and the other taller: for 10x20 against
      // 20x10, the corner from (10, 10) on.
      uint32_t c = 0xFF202020;
      if (inGolden && inActual) {
        const uint8_t* g = golden.At(x, y);
        // The weights add up to 8, so luma stays within 0 to 255 and v within 96 to 223. A white
        // golden pixel gives v = 223, and its ring colour is 0xFFFF6F6F, as 223 / 2 = 111.
        const uint32_t luma = (uint32_t(g[0]) + 5 * uint32_t(g[1]) + 2 * uint32_t(g[2])) / 8;
        const uint32_t v = 96 + luma / 2;
        c = at(x, y) == 2   ? 0xFFFF0000
            : at(x, y) == 1 ? 0xFFFF0000 | (v / 2) << 8 | v / 2
                            : 0xFF000000 | v << 16 | v << 8 | v;
      } else if (inGolden || inActual) {
        c = 0xFFFF00FF;
      }
      uint8_t* p = d.Bytes.data() + (size_t(y) * size_t(d.Width) + size_t(x)) * 4;
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = uint8_t(c >> 24);
    }
  return d;
}

// Where this golden's failure pictures go: its path inside the source tree, or its bare
// name for a golden elsewhere.
fs::path FailureName(const fs::path& golden, const TGoldenSettings& settings) {
  // Works on the text of the paths without looking at the disk. With the root /src,
  // /src/tests/a.png gives tests/a.png, while /other/a.png would give ../other/a.png; joined to
  // the failure folder that would lead out of it, so the bare name is used.
  const fs::path normal = golden.lexically_normal();
  if (!settings.SourceRoot.empty()) {
    fs::path relative = normal.lexically_relative(fs::path(settings.SourceRoot).lexically_normal());
    if (!relative.empty() && *relative.begin() != "..") return relative;
  }
  return normal.filename();
}

// Only the last extension is replaced: sheet.png becomes sheet.diff.png, next to the failed
// picture.
fs::path DiffName(fs::path name) { return name.replace_extension(".diff.png"); }

const char* const kRefreshHint =
    "\n  after an intended change: ./run goldens (VB_UPDATE_GOLDENS=1), then look at the picture before "
    "committing it";

}  // namespace

TGoldenSettings DefaultGoldenSettings() {
  TGoldenSettings s;
  s.FailureFolder = VB_GOLDEN_FAILURES;
  s.SourceRoot = VB_GOLDEN_SOURCE_ROOT;
  const char* refresh = std::getenv("VB_UPDATE_GOLDENS");
  // Unset, empty and exactly "0" mean no refresh; any other text, even "no", turns it on.
  s.Refresh = refresh && *refresh && std::strcmp(refresh, "0") != 0;
  return s;
}

::testing::AssertionResult MatchesGolden(const vb::TDIB& actual, const std::string& goldenPath) {
  return MatchesGolden(actual, goldenPath, DefaultGoldenSettings());
}

::testing::AssertionResult MatchesGolden(const vb::TDIB& actual, const std::string& goldenPath,
                                         const TGoldenSettings& settings) {
  const fs::path golden(goldenPath);
  const fs::path name = FailureName(golden, settings);
  const fs::path failed = fs::path(settings.FailureFolder) / name,
                 diff = fs::path(settings.FailureFolder) / DiffName(name);
  const TPicture picture = FromSurface(actual);
  // Tested before the refresh below, so an empty picture cannot replace a golden.
  if (picture.Bytes.empty())
    return ::testing::AssertionFailure() << "golden " << goldenPath << ": the picture to compare is empty";

  // The golden, or why there is none to compare with.
  TPicture expected;
  std::string problem;
  std::error_code ec;
  // With an error code exists does not throw; a path that cannot be examined counts as having no
  // golden.
  if (!fs::exists(golden, ec)) {
    problem = "there is no golden yet";
  } else {
    try {
      expected = ReadPng(golden);
    } catch (const std::exception& e) {
      // An unreadable golden does not end the call here, so a refresh can still replace it.
      problem = std::string("the golden cannot be read: ") + e.what();
    }
  }

  const bool sameSize =
      problem.empty() && expected.Width == picture.Width && expected.Height == picture.Height;
  // Compare relies on equal sizes. The default result also has a Count of 0, so a pass needs
  // sameSize as well.
  const TDifference d = sameSize ? Compare(expected, picture) : TDifference{};
  // Without a failure folder there are no failure pictures to write or to clear.
  const auto clearFailures = [&] {
    // With an empty folder, failed would be just the golden's path relative to the source root,
    // and removing it from there could delete the golden itself.
    if (settings.FailureFolder.empty()) return;
    // Removing a file that does not exist is no error, and other errors are ignored, so the
    // clearing cannot change the verdict.
    fs::remove(failed, ec);
    fs::remove(diff, ec);
  };
  if (sameSize && d.Count == 0) {
    clearFailures();
    return ::testing::AssertionSuccess();
  }

  // Matching pictures have already returned, so a refresh rewrites only goldens that are missing,
  // unreadable or different.
  if (settings.Refresh) {
    const std::string error = WritePng(golden, picture);
    if (!error.empty()) return ::testing::AssertionFailure() << "golden " << goldenPath << ": " << error;
    clearFailures();
    std::printf("[ golden   ] refreshed %s (%dx%d): look at it before committing it\n", goldenPath.c_str(),
                picture.Width, picture.Height);
    std::fflush(stdout);
    return ::testing::AssertionSuccess();
  }

  std::ostringstream why;
  why << "golden " << goldenPath << ": ";
  if (!problem.empty()) {
    why << problem;
  } else if (!sameSize) {
    why << "the golden is " << expected.Width << "x" << expected.Height << " pixels, the picture "
        << picture.Width << "x" << picture.Height;
  } else {
    // Widening one factor first makes the product 64 bits wide. Both values are printed as alpha,
    // red, green, blue.
    why << d.Count << " of " << int64_t(picture.Width) * picture.Height << " pixels differ, the first at ("
        << d.FirstX << ", " << d.FirstY << "): " << Hex(picture.Value(d.FirstX, d.FirstY))
        << " where the golden has " << Hex(expected.Value(d.FirstX, d.FirstY))
        << "; the largest channel difference is " << d.Largest;
  }
  if (settings.FailureFolder.empty()) return ::testing::AssertionFailure() << why.str() << kRefreshHint;
  const std::string written = WritePng(failed, picture);
  why << (written.empty() ? "\n  this run's picture: " + failed.string() : "\n  " + written);
  // A difference picture needs a golden that could be read, but not one of the same size.
  if (problem.empty()) {
    const std::string diffWritten = WritePng(diff, DifferencePicture(expected, picture));
    why << (diffWritten.empty()
                ? "\n  difference picture (red: differs, magenta: outside one of them): " + diff.string()
                : "\n  " + diffWritten);
  } else {
    fs::remove(diff, ec);  // from an earlier run
  }
  why << kRefreshHint;
  return ::testing::AssertionFailure() << why.str();
}

}  // namespace vbtest
