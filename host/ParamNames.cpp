/*
 * Turns what people type into parameter indexes and values. ParseParamSetting splits NAME=VALUE
 * and leaves the name unresolved, FindParam resolves such a reference against the bare names, and
 * both read numbers through the strict ParseInteger.
 */
#include "host/ParamNames.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace vb {

std::string StripFormatting(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '^') {
      ++i;  // skip the code character too
      continue;
    }
    out += name[i];
  }
  return out;
}

namespace {
std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

std::optional<long long> ParseInteger(const std::string& text, long long lo, long long hi) {
  if (text.empty()) return std::nullopt;
  size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  for (size_t k = i; k < text.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return std::nullopt;
  // strtoll sets errno on overflow but does not clear it, so an ERANGE left by an earlier call
  // would reject a good number.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<int> FindParam(const std::vector<std::string>& bareNames, const std::string& ref) {
  // An index wins over a name: with three parameters "2" is the third one even if another is named
  // "2", while "7" falls through to the name search. An empty list gives the range 0 to -1, which
  // nothing fits.
  if (auto index = ParseInteger(ref, 0, static_cast<long long>(bareNames.size()) - 1))
    return static_cast<int>(*index);
  const std::string want = Lower(ref);
  for (size_t i = 0; i < bareNames.size(); ++i)
    if (Lower(bareNames[i]) == want) return static_cast<int>(i);
  return std::nullopt;
}

TParamSetting ParseParamSetting(const std::string& text) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0)
    throw std::invalid_argument("expected NAME=VALUE, got \"" + text + "\"");
  TParamSetting s;
  s.Ref = text.substr(0, eq);
  const auto v = ParseInteger(text.substr(eq + 1), INT32_MIN, INT32_MAX);
  if (!v) throw std::invalid_argument("the value in \"" + text + "\" is not a whole number");
  s.Value = static_cast<int>(*v);
  return s;
}

}  // namespace vb
