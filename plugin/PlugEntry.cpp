#include "plugin/PlugEntry.h"

#include <mutex>

#include "audio/Primitives.h"
#include "audio/SoundProcs.h"
#include "controls/QuickPopup.h"
#include "editor/SynthRes.h"
#include "forms/AnimationClock.h"
#include "forms/QuickMenuFace.h"
#include "forms/QuickTimers.h"
#include "graphics/DIBmp.h"
#include "graphics/vector/AggLoader.h"
#include "graphics/vector/DIBRenderer.h"
#include "plugin/FaultPoint.h"
#include "plugin/Language.h"
#include "plugin/PlugDisplay.h"
#include "plugin/PlugOS.h"
#include "plugin/SharedPaths.h"
#include "plugin/TestPlug.h"
#include "util/HostBarrier.h"
#include "util/ThreadContract.h"

namespace vb {

namespace {
// Guards the started state and the reference count. Never taken under the loader lock
// (DllMain does nothing), so loading a library while holding it cannot deadlock.
std::mutex GLifeLock;
bool GStarted = false;
int64_t GReferences = 0;
// The note-naming style ("Regional note names"), read into this process-wide
// setting at every instance creation; nothing in this plug-in consults it.
int32_t GNoteNames = 0;

void StartUpLocked() {
  if (GStarted) return;
  // The thread that starts the library is the user-interface thread of the contract.
  SetUiThread();
  // 1. audio constants and routine table
  InitSoundProcs();
  // 2. the stack capture for exceptions is the link-time throw hook (Diagnostics.h).
  // 3. framework: the plug-in helper with its two empty lists. Number texts are
  //    formatted without the process locale, so "." needs no global setting.
  CreatePlugHelper();
  //    The animation clock's frame period, from the display's refresh.
  SetInitialFramePeriod();
  // 4. the shared libraries, found through the shared-folder rules: the optimised
  //    primitives (their built-in set when dsp_primv2_x64.dll is absent); this
  //    also resets the floating-point state.
  InstallLibraryLocator();
  LoadPrimitives();
  // 5. the bitmap surface's picture formats, then the vector renderer: the primitives
  //    library's "AggCreateInstance" (else the built-in one) behind every surface.
  InitializeDIBmp();
  vec::LookUpAggCreateInstance(PlatformPrimitivesLibrary(), PrimitivesModule());
  vec::InstallVectorRenderer();
  // 6. the GUI scale from the screen and the shared settings, the fonts made for it, the
  //    touch input and cursors.
  DisplayServicesStartUp();
  // 7. the toolkit's application: idle, main-window and hint handlers bound to the helper.
  InstallApplicationHooks();
  GStarted = true;
}

void ShutDownLocked() noexcept {
  if (!GStarted) return;
  RemoveApplicationHooks();
  // The knob menu (its windows, its command window, its items' pictures) and the copies of
  // chosen items still fading, while the window side, the fonts and the surfaces they stand
  // on are all still there; then the menus' default look, which the module tinted.
  FreeSynthResModule();
  FreeFadingMenuCopies();
  FreeDefaultMenuProp();
  DisplayServicesShutDown();
  // Every surface's renderer may come from the primitives library: the surfaces go first
  // (the scratch pool with them), then the renderer's entry, then the library.
  FinalizeDIBmp();
  TDIB::SetRendererFactory(nullptr);
  vec::ForgetAggCreateInstance();
  UnloadPrimitives();
  // The folder state belongs to this start of the library: the next one finds the folders afresh.
  ClearPaths();
  // The shared repeat timer and the hidden timer window, while the compositor functions
  // that video timers call are still bound.
  FinalizeQuickTimers();
  // The clock goes with its routines (and the font-cache library that lent it).
  ReleaseAnimationClock();
  // The display's refresh was read through the optional system functions.
  os::ReleaseSystemFunctions();
  FreePlugHelper();
  Translations().Reset();
  ForgetUiThread();
  GStarted = false;
}
}  // namespace

void PlugLibraryStartUp() {
  const std::lock_guard lock(GLifeLock);
  StartUpLocked();
}

void PlugLibraryShutDown() noexcept {
  const std::lock_guard lock(GLifeLock);
  ShutDownLocked();
}

bool PlugLibraryStarted() noexcept {
  const std::lock_guard lock(GLifeLock);
  return GStarted;
}

TLibraryReference::TLibraryReference() {
  const std::lock_guard lock(GLifeLock);
  StartUpLocked();
  ++GReferences;
}

TLibraryReference::~TLibraryReference() {
  const std::lock_guard lock(GLifeLock);
  if (--GReferences == 0) ShutDownLocked();
}

void SetUpLanguage(THostObjectView* host, intptr_t tag) {
  auto request = [&](int32_t code) { return host->Operations->HostRequest(host, tag, code, 0, 0); };
  const TPathManagerWrapper paths(reinterpret_cast<TPathManagerView*>(request(hrPathManager)));
  const std::string folder = paths.GetPath(pkCatalogueFolder);
  const std::string code = os::LanguageString("Program Language").value_or("en");
  UseLanguage(folder, code);
  SetHostTranslator(reinterpret_cast<TTranslatorView*>(request(hrTranslator)));
  GNoteNames = os::LanguageInteger("Regional note names").value_or(0);
}

}  // namespace vb

extern "C" vb::TPlugObjectView* CreatePlugInstance(vb::THostObjectView* host, intptr_t tag) {
  using namespace vb;
  if (!host || !host->Operations || !host->Operations->HostRequest) return nullptr;
  TPlugObjectView* plug = HostBarrier(
      static_cast<TPlugObjectView*>(nullptr),
      [&] {
        // Held until the new object holds its own: a failing construction shuts down again.
        const TLibraryReference starting;
        FaultPoint("CreatePlugInstance");
        SetUpLanguage(host, tag);
        TVelkanPlug* created = new TTestPlug(tag, host);
        return reinterpret_cast<TPlugObjectView*>(created);
      },
      [&](const char* message) noexcept { ReportExceptionToHost(host, tag, message); });
  FaultPointEnd();
  return plug;
}
