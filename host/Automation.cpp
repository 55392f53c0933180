/*
 * Turns the text of an automation file into a list of events sorted by frame. ParseAutomation cuts
 * each line into words and hands the first to ParseTime, which converts it to a frame number at
 * the given sample rate. The first bad line throws EAutomationError, so a caller gets the whole
 * list or nothing. Parameter names pass through unchecked.
 */
#include "host/Automation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "host/ParamNames.h"

namespace vb {
namespace {

uint64_t ParseTime(const std::string& t, uint32_t rate, int line) {
  // Does not return; the declared result type only lets callers write "return fail(...)".
  auto fail = [&](const std::string& why) -> uint64_t {
    throw EAutomationError("automation line " + std::to_string(line) + ": " + why);
  };
  std::string num = t;
  double unit = static_cast<double>(rate);  // seconds
  bool frames = false;
  // Tested before the plain "s", which "250ms" ends with as well. At 44100 Hz the unit is 44.1
  // frames, so "250ms" becomes frame 11025.
  if (num.size() > 2 && num.ends_with("ms")) {
    num.resize(num.size() - 2);
    unit = rate / 1000.0;
  } else if (num.size() > 1 && num.back() == 's') {
    num.pop_back();
  } else if (num.size() > 1 && num.back() == 'f') {
    num.pop_back();
    frames = true;
  }
  if (frames) {
    // Frame counts are read as integers and never pass through a double, so large ones stay exact.
    const auto v = ParseInteger(num, 0, INT64_MAX);
    if (!v) return fail("\"" + t + "\" is not a frame count");
    return static_cast<uint64_t>(*v);
  }
  char* end = nullptr;
  const double v = std::strtod(num.c_str(), &end);
  if (num.empty() || end != num.c_str() + num.size() || !std::isfinite(v))
    return fail("\"" + t + "\" is not a time (seconds, \"ms\" or frames with \"f\")");
  if (v < 0) return fail("time " + t + " is negative");
  const double f = std::nearbyint(v * unit);
  // Below this limit, just under 2^53, a double holds each whole number exactly and the cast
  // cannot overflow. An infinite product is caught here too.
  if (f > 9.0e15) return fail("time " + t + " is too large");
  return static_cast<uint64_t>(f);
}

}  // namespace

std::vector<TAutomationEvent> ParseAutomation(const std::string& text, uint32_t sampleRate) {
  std::vector<TAutomationEvent> events;
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    // Counted before blank and comment lines are skipped, so the number matches the line in the
    // file.
    ++line;
    if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    if (w.size() < 3 || w.size() > 4)
      throw EAutomationError("automation line " + std::to_string(line) +
                             ": expected TIME PARAMETER VALUE [auto|edit]");
    TAutomationEvent e;
    e.Line = line;
    e.Frame = ParseTime(w[0], sampleRate, line);
    e.Param = w[1];
    // The range is that of int32_t, so the cast below loses nothing.
    const auto v = ParseInteger(w[2], INT32_MIN, INT32_MAX);
    if (!v)
      throw EAutomationError("automation line " + std::to_string(line) + ": \"" + w[2] +
                             "\" is not a whole number");
    e.Value = static_cast<int32_t>(*v);
    if (w.size() == 4) {
      if (w[3] == "edit")
        e.Mode = TAutomationMode::UserEdit;
      else if (w[3] != "auto")
        throw EAutomationError("automation line " + std::to_string(line) + ": mode \"" + w[3] +
                               "\" is neither \"auto\" nor \"edit\"");
    }
    events.push_back(e);
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const TAutomationEvent& a, const TAutomationEvent& b) { return a.Frame < b.Frame; });
  return events;
}

}  // namespace vb
