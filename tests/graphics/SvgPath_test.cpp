#include "graphics/vector/SvgPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vb::vec {
namespace {

// Records the calls as text so that whole sequences compare at once.
struct Log : TSvgSink {
  std::string s;
  void Put(const char* c, std::initializer_list<double> v) {
    s += c;
    for (double d : v) s += " " + std::to_string(static_cast<int>(d * 100));
    s += ";";
  }
  void MoveTo(double x, double y) override { Put("M", {x, y}); }
  void LineTo(double x, double y) override { Put("L", {x, y}); }
  void QuadTo(double a, double b, double x, double y) override { Put("Q", {a, b, x, y}); }
  void CubicTo(double a, double b, double c, double d, double x, double y) override {
    Put("C", {a, b, c, d, x, y});
  }
  void ArcTo(double rx, double ry, double an, bool l, bool sw, double x, double y) override {
    Put("A", {rx, ry, an, l ? 1.0 : 0.0, sw ? 1.0 : 0.0, x, y});
  }
  void Close() override { s += "Z;"; }
};

std::string Parse(const char* d, std::string* err = nullptr) {
  Log l;
  const std::string e = ParseSvgPath(d, l);
  if (err)
    *err = e;
  else
    EXPECT_EQ(e, "") << d;
  return l.s;
}

TEST(SvgPath, RelativeAndAbsoluteFormsAgree) {
  const std::string abs =
      Parse("M10 20 L30 20 H40 V50 C40 60 50 60 50 70 Q60 80 70 70 A5 5 0 1 0 80 70 Z L15 25");
  const std::string rel = Parse("m10,20 l20,0 h10 v30 c0,10 10,10 10,20 q10,10 20,0 a5,5 0 1,0 10,0 z l5,5");
  EXPECT_EQ(abs, rel);
  // After Z the current point is the figure's start.
  EXPECT_NE(abs.find("Z;L 1500 2500;"), std::string::npos);
}

TEST(SvgPath, GrammarShortcuts) {
  // Pairs after a move are lines; repeated commands need no letter; exponents and signs
  // separate numbers; arc flags may run together.
  EXPECT_EQ(Parse("M1 2 3 4 5 6"), "M 100 200;L 300 400;L 500 600;");
  EXPECT_EQ(Parse("m1 1 1 1"), "M 100 100;L 200 200;");
  EXPECT_EQ(Parse("M1e1-2.5.5.5"), "M 1000 -250;L 50 50;");
  EXPECT_EQ(Parse("M0 0a1 1 0 00 2 2"), "M 0 0;A 100 100 0 0 0 200 200;");
}

TEST(SvgPath, BadDataIsReportedAndKeepsWhatCameBefore) {
  struct Case {
    const char* data;
    const char* before;
  } cases[] = {
      {"M1 2 L3", "M 100 200;"},         {"M1 2 X4 5", "M 100 200;"}, {"5 5", ""},
      {"M0 0 A1 1 0 2 0 3 3", "M 0 0;"}, {"M0 0 Z 4", "M 0 0;Z;"},    {"M1 2 L1e999 0", "M 100 200;"}};
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(Parse(c.data, &err), c.before) << c.data;
    EXPECT_NE(err.find("at offset"), std::string::npos) << c.data;
  }
}

}  // namespace
}  // namespace vb::vec
