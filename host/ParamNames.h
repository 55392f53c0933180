#pragma once
// Parameter names as people type them.
//
// A plug-in reports names with formatting codes: a caret followed by one
// character ("^b^aBalance"). People write the bare name in any case
// ("balance") or the parameter's index ("0").

#include <optional>
#include <string>
#include <vector>

namespace vb {

// "^b^aBalance" -> "Balance"; a caret at the very end is dropped.
[[nodiscard]] std::string StripFormatting(const std::string& name);

// Resolves NAME or index against the bare names; nullopt when nothing matches.
[[nodiscard]] std::optional<int> FindParam(const std::vector<std::string>& bareNames, const std::string& ref);

struct TParamSetting {
  std::string Ref;  // name or index as written
  int Value = 0;
};
// "NAME=VALUE" with an integer value; throws std::invalid_argument with a clear message.
[[nodiscard]] TParamSetting ParseParamSetting(const std::string& text);

// Whole integer in 32 bits, optional sign; nullopt for anything else.
[[nodiscard]] std::optional<long long> ParseInteger(const std::string& text, long long lo, long long hi);

}  // namespace vb
