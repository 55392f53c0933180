// Nothing gets out of the plug-in into the host: a fault inside a host operation (a throw,
// or every allocation failing) is reported to the host with hrException and a trace, the
// operation gives its neutral answer, and the plug-in keeps working. Run against the
// fault build of the plug-in: linked in natively, its own DLL under Wine.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/plugin/FaultLoader.h"
#include "tests/plugin/TestHost.h"

namespace vbtest {
namespace {

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The module named by the first line of a trace ("base:address: module\r").
std::string FirstModule(const std::u16string& trace) {
  const size_t cr = trace.find(u'\r');
  if (cr == std::u16string::npos || cr < 35) return "no trace";
  return Narrow(trace.substr(35, cr - 35));
}

class Boundary : public ::testing::Test {
 protected:
  void SetUp() override {
    Create = PlugCreateFunction();
    ASSERT_NE(Create, nullptr);
    Plug = TPlug(Create(&Host.View, 77));
    ASSERT_NE(Plug.P, nullptr);
    Host.Requests.clear();
  }
  void TearDown() override { Plug.Destroy(); }

  // The one report the fault gave: its message, and the module its trace starts in.
  void ExpectOneReport(const std::string& message) {
    ASSERT_EQ(Host.ExceptionMessages.size(), 1u);
    EXPECT_EQ(Narrow(Host.ExceptionMessages[0]), message);
    EXPECT_EQ(FirstModule(Host.ExceptionTraces[0]), PlugModuleName());
    ASSERT_FALSE(Host.Requests.empty());
    EXPECT_EQ(Host.Requests.back().Code, hrException);
    EXPECT_EQ(Host.Requests.back().Tag, 77);
  }

  TCreatePlugInstance Create = nullptr;
  TTestHost Host;
  TPlug Plug;
};

// Each operation, armed to throw: its neutral answer, nothing written, then it works again.
TEST_F(Boundary, AThrowInsideAnOperationIsReportedAndAnswersNeutrally) {
  struct TCase {
    const char* Operation;
    std::function<void(TPlug&)> FailingCall;  // checks the neutral answer
    std::function<void(TPlug&)> WorkingCall;  // checks the ordinary answer afterwards
  };
  const std::vector<TCase> cases = {
      {"ParamAccess",
       [](TPlug& p) {
         EXPECT_EQ(p.Param(1, 300, paSet), 300);  // the value, unchanged
       },
       [](TPlug& p) {
         EXPECT_EQ(p.Param(1, 0, paGet), 256);  // the failed call stored nothing
         EXPECT_EQ(p.Param(1, 300, paSet), 300);
         EXPECT_EQ(p.Param(1, 0, paGet), 300);
       }},
      {"HostCommand", [](TPlug& p) { EXPECT_EQ(p.Command(hcProbe), 0); },
       [](TPlug& p) { EXPECT_EQ(p.Command(hcProbe), 1); }},
      {"TransferState",
       [](TPlug& p) {
         TTestStream s;
         p.State(s.AsStream(), true);
         EXPECT_TRUE(s.Data.empty());
       },
       [](TPlug& p) {
         TTestStream s;
         p.State(s.AsStream(), true);
         EXPECT_EQ(s.Data.size(), 8u);
       }},
      {"QueryName",
       [](TPlug& p) {
         char text[32];
         std::memset(text, '#', sizeof text);
         p.Name(qnParamName, 0, text);
         EXPECT_EQ(std::string(text, 4), "####");
       },
       [](TPlug& p) {
         char text[32] = {};
         p.Name(qnParamName, 0, text);
         EXPECT_STREQ(text, "^b^aBalance");
       }},
      {"RenderEffect",
       [](TPlug& p) {
         std::vector<TStereoFrame> in(4, {0.5f, 0.5f}), out(4, {9.0f, 9.0f});
         p.Render(in.data(), out.data(), 4);
         EXPECT_EQ(out[0].L, 9.0f);
       },
       [](TPlug& p) {
         std::vector<TStereoFrame> in(4, {0.5f, 0.5f}), out(4, {9.0f, 9.0f});
         p.Render(in.data(), out.data(), 4);
         EXPECT_NE(out[0].L, 9.0f);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Operation);
    Host.ExceptionMessages.clear();
    Host.ExceptionTraces.clear();
    InjectFault(c.Operation, vb::TFault::Throw);
    c.FailingCall(Plug);
    ExpectOneReport(std::string("Injected fault in ") + c.Operation);
    c.WorkingCall(Plug);
    EXPECT_EQ(Host.ExceptionMessages.size(), 1u);  // no further report
  }
}

// Out of memory in the middle of a hint: the report itself allocates nothing, so it
// still arrives with its trace.
TEST_F(Boundary, AFailingAllocationInsideAHintIsReportedWithItsTrace) {
  if (HostSharesTheAllocator()) GTEST_SKIP() << "natively the test host would run out of memory too";
  InjectFault("ParamAccess", vb::TFault::OutOfMemory);
  EXPECT_EQ(Plug.Param(0, 64, paSet | paUpdate | paHint), 64);
  ExpectOneReport("std::bad_alloc");
  EXPECT_TRUE(Host.Hints.empty());
  // A user edit: the knob moves, the hint tells its value.
  Plug.Param(0, 64, paSet | paUpdate | paHint);
  ASSERT_EQ(Host.Hints.size(), 1u);
  EXPECT_EQ(Host.Hints[0], "Balance: 50% right");
  EXPECT_EQ(Host.ExceptionMessages.size(), 1u);
}

// A failing construction: no object, the failure reported with the creation's tag, and the
// next creation works.
TEST_F(Boundary, AFailingCreationAnswersNullAndIsReported) {
  TTestHost other;
  InjectFault("CreatePlugInstance", vb::TFault::Throw);
  EXPECT_EQ(Create(&other.View, 78), nullptr);
  ASSERT_EQ(other.ExceptionMessages.size(), 1u);
  EXPECT_EQ(Narrow(other.ExceptionMessages[0]), "Injected fault in CreatePlugInstance");
  EXPECT_EQ(FirstModule(other.ExceptionTraces[0]), PlugModuleName());
  EXPECT_EQ(other.Requests.back().Tag, 78);
  TPlug again(Create(&other.View, 79));
  ASSERT_NE(again.P, nullptr);
  EXPECT_EQ(again.Param(1, 0, paGet), 256);
  again.Destroy();
}

}  // namespace
}  // namespace vbtest
