// qdraw text FONTFILE HEIGHT TEXT OUT.png [--weight W] [--aspect A] [--italic I] [--flags N] [--rect L,T,R,B]
// qdraw path PATHDATA WIDTH HEIGHT OUT.png [--fill RRGGBBAA] [--stroke RRGGBBAA] [--line-width W] [--evenodd]
//
// text: draws TEXT (UTF-8) black on white through a font object of the font cache (the
// code of the font-cache library) and prints the measured rectangle ("rect L T R B", kerned)
// and the sum of the glyph advances as designed ("advance X", without kerning). Without --rect the image fits
// the text with a 4-pixel margin; the measuring mode is 1 unless --flags chooses one. path: fills and/or
// strokes SVG path data through the vector renderer's table of operations on a transparent surface. Colours
// are straight (not premultiplied) RRGGBBAA. Without --fill and --stroke the path is filled in opaque black.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/fonts/FontCache.h"
#include "graphics/fonts/TextJob.h"
#include "graphics/vector/AggRenderer.h"
#include "graphics/vector/SvgPath.h"
#include "tools/qdraw/PngWrite.h"
#include "util/Utf8.h"

namespace {

using namespace vb;

// Answers the exit status of a wrong call, so that a caller can return the result directly.
int Usage() {
  std::fprintf(
      stderr,
      "usage:\n"
      "  qdraw path PATHDATA WIDTH HEIGHT OUT.png [--fill RRGGBBAA] [--stroke RRGGBBAA] [--line-width W] "
      "[--evenodd]\n");
  return 2;
}

// Reads RRGGBBAA and reorders it to 0xAABBGGRR, multiplying each colour byte by alpha with
// rounding. FF000080 has alpha 128, red becomes (255 * 128 + 127) / 255 = 128, and the result is
// 0x80000080. On failure abgr keeps its old value.
bool ParseColour(const char* s, uint32_t& abgr) {
  if (std::strlen(s) != 8) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(s, &end, 16);
  if (*end) return false;
  // Straight colour on the command line; the renderer takes it premultiplied.
  const uint32_t a = v & 0xFF;
  const auto pre = [a](unsigned long c) { return (static_cast<uint32_t>(c & 0xFF) * a + 127) / 255; };
  abgr = a << 24 | pre(v >> 8) << 16 | pre(v >> 16) << 8 | pre(v >> 24);
  return true;
}

// The range is checked on the long, before narrowing, and out is written only on success. An empty
// string reads as 0, which passes only if lo..hi admits 0.
bool ParseInt(const char* s, int lo, int hi, int& out) {
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  if (*end || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

// An empty string, trailing text, infinity and NaN all fail. Unlike ParseInt, this overwrites v
// even when it answers false.
bool ParseDouble(const char* s, double& v) {
  char* end = nullptr;
  v = std::strtod(s, &end);
  return *s && !*end && std::isfinite(v);
}

// Works in a fixed order: read the options, measure if no rectangle was given, draw, print the two
// measurements, write the image. Measuring has to come before the pixels are allocated, since the
// image size is derived from the rectangle.
int TextCommand(int argc, char** argv) {
  if (argc < 6) return Usage();
  double height = 0;
  if (!ParseDouble(argv[3], height) || height <= 0 || height > 1000) {
    std::fprintf(stderr, "qdraw: HEIGHT must be above 0 and at most 1000\n");
    return 2;
  }
  font::TFontParamBlock pb{0, static_cast<float>(height), 1, 0, 0, 0, 1, 1, 1, 0};
  uint32_t flags = 0;
  bool haveRect = false;
  double rect[4] = {0, 0, 0, 0};
  for (int i = 6; i < argc; ++i) {
    const std::string a = argv[i];
    double v = 0;
    // Every option of this command takes a value, so this is tested before the name is looked at;
    // an unknown option in last place is therefore reported as lacking a value.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "qdraw: %s needs a value\n", a.c_str());
      return 2;
    }
    const char* val = argv[++i];
    if (a == "--rect") {
      // The rectangle must have positive width and height and lie within 0..16384, as it
      // determines the size of the image.
      if (std::sscanf(val, "%lf,%lf,%lf,%lf", &rect[0], &rect[1], &rect[2], &rect[3]) != 4 ||
          rect[2] <= rect[0] || rect[3] <= rect[1] || rect[2] > 16384 || rect[3] > 16384 || rect[0] < 0 ||
          rect[1] < 0)
        return std::fprintf(stderr, "qdraw: bad rectangle %s\n", val), 2;
      haveRect = true;
      continue;
    }
    if (a == "--flags") {
      char* end = nullptr;
      // Base 0 accepts decimal, hexadecimal with 0x and octal with a leading 0.
      flags = static_cast<uint32_t>(std::strtoul(val, &end, 0));
      if (*end) return std::fprintf(stderr, "qdraw: bad flags %s\n", val), 2;
      continue;
    }
    // The remaining options all take one finite number, so it is parsed once here. Options whose
    // value has another form must be handled above this line, or they would be refused as bad
    // numbers.
    if (!ParseDouble(val, v)) return std::fprintf(stderr, "qdraw: bad number %s\n", val), 2;
    if (a == "--weight")
      pb.Weight = static_cast<float>(v);
    else if (a == "--aspect")
      pb.Aspect = static_cast<float>(v);
    else if (a == "--italic")
      pb.Italic = static_cast<float>(v);
    else
      return std::fprintf(stderr, "qdraw: unknown option %s\n", a.c_str()), Usage();
  }
  const std::u16string text = Utf8ToUtf16(argv[4]);
  font::TFontObject* fo = font::FontCacheAcquire(argv[2], &pb);
  auto run = [fo](font::TTextJob& j) { fo->Operations->RunTextJob(fo, &j); };
  // Supplies the default measuring mode only when the mask's bits are all clear; the other bits
  // given with --flags are kept.
  if ((flags & font::kTfMeasureMask) == 0) flags |= 0x100000;
  if (!haveRect) {
    // A first run without a target, in a box large enough not to constrain ordinary text. The run
    // leaves the measured extents in the job's four edges, from which the rectangle is made.
    font::TTextJob m{};
    m.Text = text.c_str();
    m.Right = m.Bottom = 1048576;
    m.Flags = 0x300000 | 0x80000;
    m.YSpacing = 1;
    m.MaxXSpacing = 8;
    run(m);
    // Text reaching left of or above its origin is moved in so that it still begins 4 pixels from
    // the edge. With Left = -2.5 and Right = 50.2, the rectangle runs from 6.5 to 6.5 + ceil(52.7)
    // = 59.5, and the image becomes 60 + 4 = 64 wide. A positive Left is not pulled back.
    rect[0] = 4 - std::min(0.0, m.Left);
    rect[1] = 4 - std::min(0.0, m.Top);
    rect[2] = rect[0] + std::ceil(m.Right - std::min(0.0, m.Left));
    rect[3] = rect[1] + std::ceil(m.Bottom - std::min(0.0, m.Top));
  }
  // The right and bottom margins are added to a rectangle from --rect too, so one whose right or
  // bottom edge lies above 16380 passes the option check but is refused below.
  const int w = static_cast<int>(std::ceil(rect[2])) + 4, h = static_cast<int>(std::ceil(rect[3])) + 4;
  if (w > 16384 || h > 16384) return std::fprintf(stderr, "qdraw: text too large for an image\n"), 1;
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0xFFFFFFFF);
  font::TTextJob j{};
  j.Target = reinterpret_cast<uint8_t*>(px.data());
  j.Stride = w * 4;
  j.Width = w;
  j.Height = h;
  j.Left = rect[0], j.Top = rect[1], j.Right = rect[2], j.Bottom = rect[3];
  j.Text = text.c_str();
  j.Colour = 0xFF000000;
  j.Opacity = 256;
  j.Flags = flags;
  j.YSpacing = 1;
  j.MaxXSpacing = 8;
  run(j);
  // Read after the run, so these are the edges the job holds then, not necessarily the rectangle
  // passed in.
  std::printf("rect %g %g %g %g\n", j.Left, j.Top, j.Right, j.Bottom);
  {
    // The advance comes from a second face loaded directly from the font file, with height,
    // aspect, weight and italic copied so that it matches the face drawn above.
    font::TFontParams fp;
    fp.Height = pb.Height, fp.Aspect = pb.Aspect, fp.Weight = pb.Weight, fp.Italic = pb.Italic;
    auto f = std::make_shared<font::TTrueTypeFont>();
    f->LoadFile(argv[2]);
    font::TGlyphFace face(f, fp);
    std::printf("advance %g\n", font::TextAdvance(face, text.c_str()));
  }
  // Gives back what FontCacheAcquire handed out. The pixels belong to px, so the image can still
  // be written afterwards.
  fo->Operations->Release(fo);
  const std::string werr = tools::WritePng(argv[5], px.data(), w, h, w * 4);
  if (!werr.empty()) {
    std::fprintf(stderr, "qdraw: %s\n", werr.c_str());
    return 1;
  }
  return 0;
}

// Checks size and options before any pixel is allocated, then parses the path into the renderer,
// paints it and writes the image. Bad path data ends the command before a file is created.
int PathCommand(int argc, char** argv) {
  if (argc < 6) return Usage();
  int w = 0, h = 0;
  if (!ParseInt(argv[3], 1, 16384, w) || !ParseInt(argv[4], 1, 16384, h)) {
    std::fprintf(stderr, "qdraw: WIDTH and HEIGHT must be 1..16384\n");
    return 2;
  }
  const std::string out = argv[5];
  uint32_t fill = 0, stroke = 0;
  bool haveFill = false, haveStroke = false, evenOdd = false;
  double lineWidth = 1;
  for (int i = 6; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that lacks its value fails its branch and ends up in the last one, where it is
    // reported as unknown.
    const bool more = i + 1 < argc;
    if (a == "--fill" && more) {
      if (!ParseColour(argv[++i], fill)) return std::fprintf(stderr, "qdraw: bad colour %s\n", argv[i]), 2;
      haveFill = true;
    } else if (a == "--stroke" && more) {
      if (!ParseColour(argv[++i], stroke)) return std::fprintf(stderr, "qdraw: bad colour %s\n", argv[i]), 2;
      haveStroke = true;
    } else if (a == "--line-width" && more) {
      char* end = nullptr;
      lineWidth = std::strtod(argv[++i], &end);
      // The range is tested in negated form so that NaN, for which comparisons are false, is
      // refused as well.
      if (*end || !(lineWidth > 0 && lineWidth < 1e6))
        return std::fprintf(stderr, "qdraw: bad line width\n"), 2;
    } else if (a == "--evenodd") {
      evenOdd = true;
    } else {
      std::fprintf(stderr, "qdraw: unknown option %s\n", a.c_str());
      return Usage();
    }
  }
  if (!haveFill && !haveStroke) {
    fill = 0xFF000000;
    haveFill = true;
  }
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
  // The renderer draws straight into px, which is declared first and so outlives it.
  vec::TAggRenderer r(vec::AggCreateBuiltin());
  r.Attach(px.data(), w, h, w * 4);
  r.FillRule(evenOdd ? 1 : 0);
  r.NewPath();
  const std::string err = vec::ParseSvgPath(argv[2], r);
  if (!err.empty()) {
    std::fprintf(stderr, "qdraw: path data: %s\n", err.c_str());
    return 1;
  }
  // Fill and stroke share the one parsed path. The fill goes first, so the stroke lies on top of
  // it where the two overlap.
  if (haveFill) {
    r.FillColour(fill);
    r.Render(0);
  }
  if (haveStroke) {
    r.LineColour(stroke);
    r.LineWidth(lineWidth);
    r.Render(1);
  }
  const std::string werr = tools::WritePng(out, px.data(), w, h, w * 4);
  if (!werr.empty()) {
    std::fprintf(stderr, "qdraw: %s\n", werr.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Exit status 2 stands for a wrong call, 1 for work that failed and 0 for an image written.
int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string cmd = argv[1];
  if (cmd == "path") return PathCommand(argc, argv);
  if (cmd == "text") return TextCommand(argc, argv);
  return Usage();
}
