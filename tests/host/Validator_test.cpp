/*
 * Runs the validator on a well-behaved plug-in and on builds with one kind of fault each, and
 * compares the names of the failed checks with an exact set. Validation loads a plug-in and runs
 * the checks from a given seed; Failed reduces the report to that set, and Details supplies the
 * text shown when an expectation breaks. An exact set catches a fault that goes unnoticed as well
 * as one that trips an unrelated check.
 */
#include "host/Validator.h"

#include <gtest/gtest.h>

#include <set>

#include "host/PlugLibrary.h"
#include "tests/host/HostTestSupport.h"

namespace vb {
namespace {

std::set<std::string> Failed(const TValidateReport& r) {
  std::set<std::string> out;
  for (const auto& c : r.Checks)
    if (!c.Passed) out.insert(c.Name);
  return out;
}

std::string Details(const TValidateReport& r) {
  std::string s;
  for (const auto& c : r.Checks)
    if (!c.Passed) s += c.Name + ": " + c.Detail + "\n";
  return s;
}

// An empty list runs the full set of checks. Named checks run after the descriptor check, which is
// added without being asked for, so a report holds one entry more than the list.
TValidateReport Validation(const std::string& plug, uint64_t seed, std::vector<std::string> only = {}) {
  auto lib = TPlugLibrary::Load(test::PlugPath(plug));
  TValidateOptions o;
  o.Seed = seed;
  o.Only = std::move(only);
  o.Host.CreateWindows = false;
  return Validate(*lib, o);
}

TEST(Validator, AWellBehavedPlugInPassesEveryCheck) {
  const auto r = Validation("gain_plug", 11);
  EXPECT_TRUE(r.AllPassed()) << Details(r);
  // Without this count a report that left checks out could still say that all passed.
  EXPECT_EQ(r.Checks.size(), ValidatorChecks().size());
  EXPECT_EQ(r.Seed, 11u);
  const std::string json = r.Json();
  EXPECT_NE(json.find("\"seed\": 11"), std::string::npos);
  EXPECT_NE(json.find("\"render_ns_per_frame\""), std::string::npos);
  EXPECT_NE(json.find("\"passed\": true"), std::string::npos);
}

TEST(Validator, EachDeliberateFaultFailsTheCheckThatNamesIt) {
  struct Case {
    const char* plug;
    std::set<std::string> failed;
  };
  // One fault may rightly fail several checks: clicks also show up in threaded_params, and ignored
  // state in all three state checks.
  const Case cases[] = {
      {"gain_plug_allocates", {"render_no_system_calls"}},
      {"gain_plug_clicks", {"no_clicks", "threaded_params"}},
      {"gain_plug_ignores_state", {"state_roundtrip", "state_bad_streams", "state_audio"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plug);
    const auto r = Validation(c.plug, 5);
    EXPECT_FALSE(r.AllPassed());
    EXPECT_EQ(Failed(r), c.failed) << Details(r);
  }
}

const std::vector<std::string> kEditorChecks = {"editor_lifecycle", "editor_snapshot",  "editor_hints",
                                                "editor_enable",    "editor_exception", "editor_idle_cpu"};

TEST(Validator, EditorChecksPassAWellBehavedEditorAndNameTheFaultsOfAnother) {
  const auto good = Validation("gain_plug_editor", 3, kEditorChecks);
  EXPECT_TRUE(good.AllPassed()) << Details(good);
  // Six named checks plus the descriptor.
  ASSERT_EQ(good.Checks.size(), 7u);
  EXPECT_NE(good.Json().find("\"idle_cpu_percent\""), std::string::npos);
  const auto bad =
      Validation("gain_plug_editor_faults", 3, {"editor_lifecycle", "editor_snapshot", "editor_enable"});
  EXPECT_EQ(Failed(bad), (std::set<std::string>{"editor_lifecycle", "editor_snapshot", "editor_enable"}))
      << Details(bad);
  for (const auto& c : bad.Checks)
    if (c.Name == "editor_snapshot") {
      EXPECT_NE(c.Detail.find("past its"), std::string::npos) << c.Detail;
    }
}

const std::vector<std::string> kMenuChecks = {"menu_no_entries", "menu_entries", "menu_navigate",
                                              "menu_reset"};

TEST(Validator, MenuChecksPassAWellBehavedKnobMenuAndEachFaultFailsItsCheck) {
  const auto good = Validation("gain_plug_editor", 3, kMenuChecks);
  EXPECT_TRUE(good.AllPassed()) << Details(good);
  ASSERT_EQ(good.Checks.size(), 5u);
  // A check that finds no menu to work on could pass without testing anything, so the wording of
  // each detail is examined too.
  for (const auto& c : good.Checks)
    EXPECT_EQ(c.Detail.find("nothing to check"), std::string::npos) << c.Name << ": " << c.Detail;
  // Each faulty build against the check that must catch it (all four would take a minute).
  struct Case {
    const char* plug;
    std::set<std::string> failed;  // run and failing
    const char* words;             // in the first failing check's detail
  };
  const Case cases[] = {
      {"gain_plug_menu_needs_entries", {"menu_no_entries"}, "opened no menu"},
      // The popup that found the menu left its entries, and so does every later one.
      {"gain_plug_menu_keeps_entries", {"menu_no_entries", "menu_entries"}, "left from an earlier popup"},
      {"gain_plug_menu_navigates_closed", {"menu_navigate"}, "no menu open"},
      {"gain_plug_menu_silent_reset", {"menu_reset"}, "without telling the host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plug);
    // Only the checks expected to fail are run here, so these cases do not show that the other
    // menu checks pass on the faulty builds.
    const auto r = Validation(c.plug, 3, {c.failed.begin(), c.failed.end()});
    EXPECT_EQ(r.Checks.size(), c.failed.size() + 1);  // and the descriptor
    EXPECT_EQ(Failed(r), c.failed) << Details(r);
    EXPECT_NE(Details(r).find(c.words), std::string::npos) << Details(r);
  }
}

TEST(Validator, TheSameSeedReplaysTheSameChecks) {
  const std::vector<std::string> only = {"state_roundtrip", "block_invariance"};
  // A plug-in that fails is used on purpose: its failure detail gives the two runs some text to
  // differ in, where two passes would compare little.
  const auto a = Validation("gain_plug_ignores_state", 99, only);
  const auto b = Validation("gain_plug_ignores_state", 99, only);
  ASSERT_EQ(a.Checks.size(), 3u);  // the descriptor always runs first
  for (size_t i = 0; i < a.Checks.size(); ++i) {
    EXPECT_EQ(a.Checks[i].Passed, b.Checks[i].Passed);
    EXPECT_EQ(a.Checks[i].Detail, b.Checks[i].Detail);
  }
  // Index 0 is the descriptor, so index 1 is the state_roundtrip result.
  EXPECT_NE(a.Checks[1].Detail.find("loading a saved state gave"), std::string::npos) << a.Checks[1].Detail;
}

}  // namespace
}  // namespace vb
