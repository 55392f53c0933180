/*
 * Reads path data with a small cursor and calls a sink for each segment, with relative coordinates
 * already turned absolute. TSvgReader handles separators, numbers and arc flags; the main
 * ParseSvgPath loop keeps the current command, the current point and the figure's start between
 * passes. Each pass consumes input or returns, so the loop ends. The other two overloads wrap a
 * path or a renderer in a local sink and run the same loop.
 */
#include "graphics/vector/SvgPath.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

#include "graphics/vector/AggRenderer.h"

namespace vb::vec {

namespace {
struct TSvgReader {
  std::string_view Text;
  size_t Pos = 0;
  void Skip() {
    // isspace is undefined for negative values other than EOF, so each byte is passed as unsigned
    // char.
    while (Pos < Text.size() && (std::isspace(static_cast<unsigned char>(Text[Pos])) || Text[Pos] == ','))
      ++Pos;
  }
  // Accepts a sign or a dot as a start without looking for digits; Number makes the full check.
  bool AtNumber() {
    Skip();
    if (Pos >= Text.size()) return false;
    const char c = Text[Pos];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
  }
  // Reads one number and moves Pos past it only on success, so a failure message gives the offset
  // where the bad number starts. A second dot or a sign ends the number: "1.5.5" reads as 1.5 and
  // .5, "10-5" as 10 and -5.
  bool Number(double& v) {
    Skip();
    size_t j = Pos;
    if (j < Text.size() && (Text[j] == '+' || Text[j] == '-')) ++j;
    bool digits = false, dot = false;
    while (j < Text.size() && ((Text[j] >= '0' && Text[j] <= '9') || (Text[j] == '.' && !dot))) {
      if (Text[j] == '.')
        dot = true;
      else
        digits = true;
      ++j;
    }
    if (!digits) return false;
    if (j < Text.size() && (Text[j] == 'e' || Text[j] == 'E')) {
      size_t k = j + 1;
      if (k < Text.size() && (Text[k] == '+' || Text[k] == '-')) ++k;
      // An e counts as an exponent only with a digit after it or after its sign; otherwise it
      // stays unread, outside the number.
      if (k < Text.size() && Text[k] >= '0' && Text[k] <= '9') {
        while (k < Text.size() && Text[k] >= '0' && Text[k] <= '9') ++k;
        j = k;
      }
    }
    std::string tmp(Text.substr(Pos, j - Pos));
    if (!tmp.empty() && tmp[0] == '+') tmp.erase(0, 1);
    char* end = nullptr;
    v = std::strtod(tmp.c_str(), &end);
    // A value too large for a double, such as 1e999, comes back as infinity and is refused here
    // before it can reach the sink.
    if (!std::isfinite(v)) return false;
    Pos = j;
    return true;
  }
  // Arc flags are single digits that need no separator ("a1 1 0 00 1 1").
  bool Flag(bool& f) {
    Skip();
    if (Pos < Text.size() && (Text[Pos] == '0' || Text[Pos] == '1')) {
      // Exactly one character is taken, so "01" gives false and then true, where Number would read
      // a single 1.
      f = Text[Pos++] == '1';
      return true;
    }
    return false;
  }
};
}  // namespace

std::string ParseSvgPath(std::string_view data, TSvgSink& path) {
  TSvgReader r{data};
  char cmd = 0;
  TPointF cur{}, start{};
  auto fail = [&](const char* what) { return std::string(what) + " at offset " + std::to_string(r.Pos); };
  while (true) {
    r.Skip();
    if (r.Pos >= data.size()) break;
    const char c = data[r.Pos];
    if (std::isalpha(static_cast<unsigned char>(c))) {
      cmd = c;
      ++r.Pos;
    } else if (!cmd || !r.AtNumber()) {
      return fail("unexpected character");
    } else if (cmd == 'Z' || cmd == 'z') {
      return fail("number after Z");
    }
    const bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
    // Taken once before the switch, so all points of a relative curve are measured from the
    // segment's start: with the current point at (10, 10), "c0 5 5 5 5 0" ends at (15, 10).
    const double ox = rel ? cur.X : 0, oy = rel ? cur.Y : 0;
    double v[7];
    auto nums = [&](int n) {
      for (int k = 0; k < n; ++k)
        if (!r.Number(v[k])) return false;
      return true;
    };
    switch (cmd) {
      case 'M':
      case 'm':
        if (!nums(2)) return fail("bad move");
        cur = start = {ox + v[0], oy + v[1]};
        path.MoveTo(cur.X, cur.Y);
        cmd = rel ? 'l' : 'L';  // further pairs are lines
        break;
      case 'L':
      case 'l':
        if (!nums(2)) return fail("bad line");
        cur = {ox + v[0], oy + v[1]};
        path.LineTo(cur.X, cur.Y);
        break;
      case 'H':
      case 'h':
        if (!nums(1)) return fail("bad horizontal line");
        cur.X = ox + v[0];
        path.LineTo(cur.X, cur.Y);
        break;
      case 'V':
      case 'v':
        if (!nums(1)) return fail("bad vertical line");
        cur.Y = oy + v[0];
        path.LineTo(cur.X, cur.Y);
        break;
      case 'C':
      case 'c':
        if (!nums(6)) return fail("bad cubic");
        path.CubicTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]);
        cur = {ox + v[4], oy + v[5]};
        break;
      case 'Q':
      case 'q':
        if (!nums(4)) return fail("bad quadratic");
        path.QuadTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
        cur = {ox + v[2], oy + v[3]};
        break;
      case 'A':
      case 'a': {
        bool large = false, sweep = false;
        if (!r.Number(v[0]) || !r.Number(v[1]) || !r.Number(v[2]) || !r.Flag(large) || !r.Flag(sweep) ||
            !r.Number(v[3]) || !r.Number(v[4]))
          return fail("bad arc");
        path.ArcTo(v[0], v[1], v[2] * std::numbers::pi / 180, large, sweep, ox + v[3], oy + v[4]);
        cur = {ox + v[3], oy + v[4]};
        break;
      }
      case 'Z':
      case 'z':
        path.Close();
        // Closing returns to the figure's start, so a relative command after Z counts from there
        // and not from the last point drawn.
        cur = start;
        break;
      default:
        return fail("unknown command");
    }
  }
  return {};
}

std::string ParseSvgPath(std::string_view data, TVecPath& path) {
  struct ToPath : TSvgSink {
    TVecPath& p;
    explicit ToPath(TVecPath& q) : p(q) {}
    void MoveTo(double x, double y) override { p.MoveTo(x, y); }
    void LineTo(double x, double y) override { p.LineTo(x, y); }
    void QuadTo(double a, double b, double x, double y) override { p.QuadTo(a, b, x, y); }
    void CubicTo(double a, double b, double c, double d, double x, double y) override {
      p.CubicTo(a, b, c, d, x, y);
    }
    void ArcTo(double rx, double ry, double an, bool l, bool s, double x, double y) override {
      p.ArcTo(rx, ry, an, l, s, x, y);
    }
    void Close() override { p.Close(); }
  } sink(path);
  return ParseSvgPath(data, sink);
}

std::string ParseSvgPath(std::string_view data, TAggRenderer& renderer) {
  struct ToRenderer : TSvgSink {
    TAggRenderer& r;
    explicit ToRenderer(TAggRenderer& q) : r(q) {}
    void MoveTo(double x, double y) override { r.MoveTo(x, y); }
    void LineTo(double x, double y) override { r.LineTo(x, y); }
    void QuadTo(double a, double b, double x, double y) override { r.QuadTo(a, b, x, y); }
    void CubicTo(double a, double b, double c, double d, double x, double y) override {
      r.CubicTo(a, b, c, d, x, y);
    }
    void ArcTo(double rx, double ry, double an, bool l, bool s, double x, double y) override {
      // The operation table takes the arc flags as 32-bit integers, hence 1 and 0.
      r.ArcTo(rx, ry, an, l ? 1 : 0, s ? 1 : 0, x, y);
    }
    void Close() override { r.ClosePath(); }
  } sink(renderer);
  return ParseSvgPath(data, sink);
}

}  // namespace vb::vec
