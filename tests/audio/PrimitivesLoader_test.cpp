// How the table is filled from a library: names, the "legacy90" second
// look-up, the message for missing names, the fall-back, the floating-point
// state, and (Windows) the real dsp_primv2_x64.dll.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/Primitives.h"
#include "audio/PrimitivesLoader.h"
#include "tests/audio/PrimitivesVariants.h"
#include "util/CpuCaps.h"

namespace vb {
namespace {

uint32_t Mxcsr() {
  uint32_t v;
  __asm__ volatile("stmxcsr %0" : "=m"(v));
  return v;
}
void SetMxcsr(uint32_t v) { __asm__ volatile("ldmxcsr %0" : : "m"(v)); }
uint16_t X87Control() {
  uint16_t v;
  __asm__ volatile("fnstcw %0" : "=m"(v));
  return v;
}
void SetX87Control(uint16_t v) { __asm__ volatile("fldcw %0" : : "m"(v)); }
// The state LoadPrimitives leaves: x87 exceptions masked, 64-bit precision,
// nearest; MXCSR masked, flush-to-zero (and denormals-are-zero where supported).
void ExpectResetState() {
  // Bit 0x40 of the control word is reserved, so it is ignored. 0x033F is the six exception masks
  // (0x3F) plus precision control 11 (0x300), with the rounding bits at 00.
  EXPECT_EQ(X87Control() & ~0x40u, 0x033Fu);
  // 0x9F80 is flush-to-zero (0x8000) plus the six masks (0x1F80). Exact equality also requires the
  // sticky exception flags to be clear.
  EXPECT_EQ(Mxcsr(), 0x9F80u | (CpuInfo().DenormalsAreZero ? 0x40u : 0u));
}

// The two odd return values show which function a table entry really calls.
IppStatus FakeCopy(const Ipp8u*, int, Ipp8u*, int, IppiSize) { return 12345; }
IppStatus FakeZero(Ipp8u*, int) { return 54321; }

std::vector<std::string> gDebug;
int gOpens = 0, gCloses = 0;
// An arbitrary non-null handle: it is compared, not dereferenced.
void* const kModule = reinterpret_cast<void*>(uintptr_t{0x1234});

const TPrimitivesLibrary kFake = {
    [] {
      ++gOpens;
      return kModule;
    },
    [](void* m, const char* name) -> TPrimitiveProc {
      EXPECT_EQ(m, kModule);
      const std::string n = name;
      // This name fails both look-ups, so it is the one entry expected in the debug message and in
      // the fall-back check.
      if (n == "ippsExp_32f_A11" || n == "legacy90ippsExp_32f_A11") return nullptr;  // missing under both
      if (n == "ippiCopy_8u_C4R") return nullptr;                                    // only the legacy name
      if (n == "legacy90ippiCopy_8u_C4R") return reinterpret_cast<TPrimitiveProc>(&FakeCopy);
      if (n == "ippsZero_8u") return reinterpret_cast<TPrimitiveProc>(&FakeZero);
      // The two prefixed names the loader may ask for are answered above. Arriving here means it
      // tried the prefix although the plain name had been found.
      if (n.rfind("legacy90", 0) == 0) {
        ADD_FAILURE() << "second look-up for a name that was found: " << n;
        return nullptr;
      }
      // Everything else: the reference's own function under that name.
      for (int i = 0; i < kPrimitiveCount; ++i)
        if (n == PrimitiveName(i)) {
          // The table is read as an array of procedure pointers, which works while it holds
          // nothing but pointers in PrimitiveName order; the static_assert guards the size.
          TPrimitiveTable t = ReferencePrimitives();
          TPrimitiveProc procs[kPrimitiveCount];
          static_assert(sizeof(t) == sizeof(procs));
          std::memcpy(procs, &t, sizeof t);
          return procs[i];
        }
      return nullptr;
    },
    [](const char* message) { gDebug.push_back(message); },
    [](void* m) {
      EXPECT_EQ(m, kModule);
      ++gCloses;
    },
};

TEST(PrimitivesLoader, BindsByNameThenLegacyNameAndReportsWhatIsMissing) {
  // A load while a library is loaded does nothing, so the fake could not bind without this.
  UnloadPrimitives();  // the real library, where one was loaded
  const uint32_t saved = Mxcsr();
  const uint16_t savedX87 = X87Control();
  // Both control registers start in a state that differs from the expected one; otherwise
  // ExpectResetState could pass without any reset.
  SetMxcsr(0x1F80);       // exceptions masked, no flush-to-zero
  SetX87Control(0x027F);  // 53-bit precision
  gDebug.clear();
  gOpens = gCloses = 0;

  // False although a library was opened and most names bound: one missing entry is enough to fail
  // the result.
  EXPECT_FALSE(LoadPrimitivesWith(kFake));
  EXPECT_EQ(PrimitivesModule(), kModule);
  // One message per missing entry, with the plain name and not the prefixed one.
  EXPECT_EQ(gDebug, std::vector<std::string>{"IPP function not found: ippsExp_32f_A11"});
  EXPECT_EQ(ippiCopy_8u_C4R, &FakeCopy);
  EXPECT_EQ(ippsZero_8u, &FakeZero);
  EXPECT_EQ(ippsExp_32f_A11, BuiltinPrimitives().ippsExp_32f_A11)
      << "a missing entry keeps its built-in function";
  EXPECT_EQ(ippsCopy_32f, ReferencePrimitives().ippsCopy_32f);
  EXPECT_EQ(ippiCopy_8u_C4R(nullptr, 0, nullptr, 0, IppiSize{1, 1}), 12345);
  ExpectResetState();

  // Loading again while loaded does nothing.
  EXPECT_FALSE(LoadPrimitivesWith(kFake));
  // The second call still answers false, but the open count stays at 1.
  EXPECT_EQ(gOpens, 1);

  UnloadPrimitivesWith(kFake);
  EXPECT_EQ(gCloses, 1);
  EXPECT_EQ(PrimitivesModule(), nullptr);
  EXPECT_EQ(ippiCopy_8u_C4R, BuiltinPrimitives().ippiCopy_8u_C4R)
      << "no entry may point into a freed library";
  EXPECT_EQ(ippsZero_8u, BuiltinPrimitives().ippsZero_8u);

  SetMxcsr(saved);
  SetX87Control(savedX87);
  // The table is global, so it is filled again for the tests that follow.
  LoadPrimitives();
}

TEST(PrimitivesLoader, WithoutTheLibraryEveryEntryIsBuiltIn) {
  UnloadPrimitives();
  // The other callbacks are null, so a loader that looked up a name, reported or closed after a
  // failed open would crash here.
  const TPrimitivesLibrary none = {[] { return static_cast<void*>(nullptr); }, nullptr, nullptr, nullptr};
  const uint32_t saved = Mxcsr();
  SetMxcsr(0x1F80);
  EXPECT_FALSE(LoadPrimitivesWith(none));
  EXPECT_EQ(PrimitivesModule(), nullptr);
  EXPECT_EQ(Mxcsr(), 0x1F80u) << "the floating-point state is only reset after a library was loaded";
  const TPrimitiveTable now = CurrentPrimitives(), builtin = BuiltinPrimitives();
  // Equal bytes mean that each pointer is the built-in one; the loop below then rules out null
  // entries.
  EXPECT_EQ(std::memcmp(&now, &builtin, sizeof now), 0);
  for (int i = 0; i < kPrimitiveCount; ++i) {
    TPrimitiveProc procs[kPrimitiveCount];
    std::memcpy(procs, &now, sizeof now);
    EXPECT_NE(procs[i], nullptr) << PrimitiveName(i);
  }
  // Nothing is loaded, so the null close callback must not be called.
  UnloadPrimitivesWith(none);
  SetMxcsr(saved);
  LoadPrimitives();
}

TEST(PrimitivesLoader, NamesAreTheTableOrder) {
  EXPECT_STREQ(PrimitiveName(0), "ippsCopy_32f");
  // First, middle and last index together catch an entry inserted or dropped in the name list; one
  // past the end answers null.
  EXPECT_STREQ(PrimitiveName(27), "ippsOrC_32u_I");
  EXPECT_STREQ(PrimitiveName(kPrimitiveCount - 1), "ippiCopyReplicateBorder_8u_C4R");
  EXPECT_EQ(PrimitiveName(kPrimitiveCount), nullptr);
}

#ifdef _WIN32
using TMalloc = void* (*)(int);
using TFree = void (*)(void*);
using TFtz = IppStatus (*)(int, unsigned*);
using TDaz = IppStatus (*)(int);
using TSetThreads = IppStatus (*)(int);
using TGetThreads = IppStatus (*)(int*);
using TVersion = const IppLibraryVersion* (*)();

template <class F>
F Export(const char* name) {
  // A missing export comes back as null, which the caller has to check before using the pointer.
  TPrimitiveProc p = PlatformPrimitivesLibrary().Find(DllPrimitivesModule(), name);
  return reinterpret_cast<F>(p);
}

TEST(PrimitivesDll, TheTableComesFromTheLibraryBesideTheHost) {
  UnloadPrimitives();
  const uint32_t saved = Mxcsr();
  SetMxcsr(0x1F80);
  ASSERT_TRUE(LoadPrimitives()) << "dsp_primv2_x64.dll with every entry";
  ExpectResetState();
  // Loading changes MXCSR on purpose, so the caller's value is put back before the rest of the
  // test.
  SetMxcsr(saved);
  ASSERT_NE(PrimitivesModule(), nullptr);
  const TPrimitiveTable t = CurrentPrimitives();
  TPrimitiveProc procs[kPrimitiveCount];
  std::memcpy(procs, &t, sizeof t);
  // A built-in fall-back would lie in the test's own image and fail here.
  for (int i = 0; i < kPrimitiveCount; ++i)
    EXPECT_TRUE(AddressInModule(reinterpret_cast<const void*>(procs[i]), PrimitivesModule()))
        << PrimitiveName(i);
}

TEST(PrimitivesDll, ManagementFunctions) {
  ASSERT_NE(DllPrimitivesModule(), nullptr);
  ASSERT_NE(DllPrimitives(), nullptr) << "every entry exported";
  auto m = Export<TMalloc>("ippMalloc");
  auto f = Export<TFree>("ippFree");
  auto ftz = Export<TFtz>("ippSetFlushToZero");
  auto daz = Export<TDaz>("ippSetDenormAreZeros");
  auto setT = Export<TSetThreads>("ippSetNumThreads");
  auto getT = Export<TGetThreads>("ippGetNumThreads");
  auto ver = Export<TVersion>("ippGetLibVersion");
  ASSERT_TRUE(m && f && ftz && daz && setT && getT && ver);
  void* p = m(1000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
  // Touches all 1000 bytes, so the block must really be that large.
  std::memset(p, 1, 1000);
  f(p);
  EXPECT_EQ(m(0), nullptr);
  ASSERT_NE(ver(), nullptr);
  EXPECT_STREQ(ver()->Name, "dsp_primv2");
  int n = 0;
  // The count set is the count read back; zero threads is refused.
  EXPECT_EQ(setT(3), ippStsNoErr);
  EXPECT_EQ(getT(&n), ippStsNoErr);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(setT(0), ippStsNumThreadsErr);
  EXPECT_EQ(getT(nullptr), ippStsNullPtrErr);

  const uint32_t saved = Mxcsr();
  // 0x1F80 without 0x0800 is 0x1780. Starting with both tested bits clear shows that the call sets
  // them itself.
  SetMxcsr(0x1F80 & ~0x0800u);  // underflow unmasked, no flush-to-zero
  unsigned um = 7;
  EXPECT_EQ(ftz(1, &um), ippStsNoErr);
  EXPECT_EQ(um, 0u);
  // 0x8800 is flush-to-zero (0x8000) plus the underflow mask (0x0800): switching the mode on must
  // also mask underflow. Called with 0 while um is 0, it must clear both again.
  EXPECT_EQ(Mxcsr() & 0x8800u, 0x8800u);
  EXPECT_EQ(ftz(0, &um), ippStsNoErr);
  EXPECT_EQ(Mxcsr() & 0x8800u, 0u);
  // Setting the denormals-are-zero bit on a processor without it raises a fault.
  if (CpuInfo().DenormalsAreZero) {
    EXPECT_EQ(daz(1), ippStsNoErr);
    EXPECT_EQ(Mxcsr() & 0x40u, 0x40u);
    EXPECT_EQ(daz(0), ippStsNoErr);
    EXPECT_EQ(Mxcsr() & 0x40u, 0u);
  }
  SetMxcsr(saved);
}
#endif

}  // namespace
}  // namespace vb
