// The DLL's life in one process: load, create, destroy, unload, and again. Loading starts
// nothing (DllMain does nothing); the first instance starts the library, which loads the
// primitives library; the last instance's end shuts it down and frees that library again.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/plugin/TestHost.h"

namespace vbtest {
namespace {

bool PrimitivesLoaded() { return GetModuleHandleW(L"dsp_primv2_x64.dll") != nullptr; }

TEST(LibraryLife, LoadCreateDestroyUnloadTwiceWithAnInstanceAcrossAnother) {
  ASSERT_FALSE(PrimitivesLoaded());
  DWORD handlesAfterFirstRound = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    HMODULE module = LoadLibraryW(L"VelkanBalance_x64.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(PrimitivesLoaded());  // nothing started while loading
    auto create = reinterpret_cast<TCreatePlugInstance>(
        reinterpret_cast<void*>(GetProcAddress(module, kCreatePlugInstanceName)));
    ASSERT_NE(create, nullptr);

    TTestHost first, second;
    TPlug a(create(&first.View, 1));
    ASSERT_NE(a.P, nullptr);
    EXPECT_TRUE(PrimitivesLoaded());  // started by the first instance

    TPlug b(create(&second.View, 2));
    ASSERT_NE(b.P, nullptr);
    b.Param(0, -128, paSet | paUpdate | paHint);  // the hint tells what the knob shows
    ASSERT_EQ(second.Hints.size(), 1u);
    EXPECT_EQ(second.Hints[0], "Balance: 100% left");
    b.Destroy();
    EXPECT_TRUE(PrimitivesLoaded());  // a keeps the library started

    std::vector<TStereoFrame> in(8, {0.5f, 0.25f}), out(8);
    a.Command(hcReset);
    a.Render(in.data(), out.data(), 8);
    EXPECT_EQ(out[7].L, 0.5f);
    EXPECT_EQ(out[7].R, 0.25f);
    a.Destroy();
    EXPECT_FALSE(PrimitivesLoaded());  // the last instance's end shut the library down
    EXPECT_TRUE(first.ExceptionMessages.empty());
    EXPECT_TRUE(second.ExceptionMessages.empty());

    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleW(L"VelkanBalance_x64.dll"), nullptr);  // really unloaded
    // Nor do the system libraries it bound optional functions from (the display's refresh).
    for (const wchar_t* system : {L"dwmapi.dll", L"avrt.dll", L"powrprof.dll", L"shcore.dll"})
      EXPECT_EQ(GetModuleHandleW(system), nullptr) << system;

    // Whatever the library opened it closed again: the second round ends where the first did.
    DWORD handles = 0;
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handles));
    if (round == 0)
      handlesAfterFirstRound = handles;
    else
      EXPECT_EQ(handles, handlesAfterFirstRound);
  }
}

}  // namespace
}  // namespace vbtest
