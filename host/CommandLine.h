#pragma once
// Command-line parsing for plughost: positional words and "--name value"
// (or "--name=value") options, checked against what each command accepts.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vb {

class EUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TOptionSpec {
  std::string Name;         // without the dashes
  bool TakesValue = false;  // otherwise a flag
  bool Repeatable = false;
};

class TParsedArgs {
 public:
  std::vector<std::string> Positional;

  [[nodiscard]] bool Has(const std::string& name) const { return FValues.count(name) != 0; }
  [[nodiscard]] std::optional<std::string> Value(const std::string& name) const;
  [[nodiscard]] std::vector<std::string> Values(const std::string& name) const;
  // Whole number within [lo, hi]; throws EUsageError naming the option.
  [[nodiscard]] std::optional<long long> Integer(const std::string& name, long long lo, long long hi) const;
  [[nodiscard]] std::optional<double> Number(const std::string& name) const;

  void Add(const std::string& name, const std::string& value) { FValues[name].push_back(value); }

 private:
  std::map<std::string, std::vector<std::string>> FValues;
};

// Throws EUsageError for unknown options, missing values and repeats.
[[nodiscard]] TParsedArgs ParseArgs(const std::vector<std::string>& args,
                                    const std::vector<TOptionSpec>& specs);

}  // namespace vb
