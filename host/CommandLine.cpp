/*
 * Sorts command-line words into positional arguments and named options, then hands out option
 * values as text or numbers. ParseArgs checks names, repeats and missing values against the specs;
 * the content of a value is checked only when Integer or Number asks for it. Both steps report
 * trouble by throwing EUsageError, while an option that was not given yields nullopt.
 */
#include "host/CommandLine.h"

#include <cmath>
#include <cstdlib>

#include "host/ParamNames.h"

namespace vb {

std::optional<std::string> TParsedArgs::Value(const std::string& name) const {
  const auto it = FValues.find(name);
  if (it == FValues.end() || it->second.empty()) return std::nullopt;
  // The last value counts when a repeatable option was given several times; Values returns them
  // all in order.
  return it->second.back();
}

std::vector<std::string> TParsedArgs::Values(const std::string& name) const {
  const auto it = FValues.find(name);
  return it == FValues.end() ? std::vector<std::string>{} : it->second;
}

std::optional<long long> TParsedArgs::Integer(const std::string& name, long long lo, long long hi) const {
  const auto v = Value(name);
  if (!v) return std::nullopt;
  const auto n = ParseInteger(*v, lo, hi);
  if (!n)
    throw EUsageError("--" + name + " needs a whole number from " + std::to_string(lo) + " to " +
                      std::to_string(hi) + ", got \"" + *v + "\"");
  return n;
}

std::optional<double> TParsedArgs::Number(const std::string& name) const {
  const auto v = Value(name);
  if (!v) return std::nullopt;
  char* end = nullptr;
  const double d = std::strtod(v->c_str(), &end);
  // The end pointer must reach the end of the text, so "3dB" is refused. Infinities pass, NaN does
  // not.
  if (v->empty() || end != v->c_str() + v->size() || std::isnan(d))
    throw EUsageError("--" + name + " needs a number, got \"" + *v + "\"");
  return d;
}

TParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<TOptionSpec>& specs) {
  TParsedArgs out;
  bool optionsDone = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Words under three characters cannot be a named option: "--" ends the options, "-" alone is
    // positional, and "-x" is refused.
    if (optionsDone || a.size() < 3 || a.rfind("--", 0) != 0) {
      if (a == "--") {
        optionsDone = true;
        continue;
      }
      if (!optionsDone && a.size() > 1 && a[0] == '-' && a != "-")
        throw EUsageError("unknown option " + a + " (options are written --name)");
      out.Positional.push_back(a);
      continue;
    }
    std::string name = a.substr(2);
    std::optional<std::string> inlineValue;
    // Cut at the first "=", so "--name=a=b" has the value "a=b", and "--name=" has an empty value
    // rather than a missing one.
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name.resize(eq);
    }
    const TOptionSpec* option = nullptr;
    for (const auto& s : specs)
      if (s.Name == name) option = &s;
    if (!option) throw EUsageError("unknown option --" + name);
    if (!option->Repeatable && out.Has(name)) throw EUsageError("--" + name + " given twice");
    if (!option->TakesValue) {
      if (inlineValue) throw EUsageError("--" + name + " takes no value");
      // A flag is stored with an empty value so that Has finds it and a second one counts as a
      // repeat.
      out.Add(name, "");
      continue;
    }
    if (inlineValue) {
      out.Add(name, *inlineValue);
    } else {
      if (i + 1 >= args.size()) throw EUsageError("--" + name + " needs a value");
      // The next word is taken whatever it looks like, so "--name -6" works; the increment keeps
      // the loop from reading it again.
      out.Add(name, args[++i]);
    }
  }
  return out;
}

}  // namespace vb
