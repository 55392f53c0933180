#include "plugin/PlugEntry.h"

#include <new>

#include "audio/Primitives.h"
#include "audio/SoundProcs.h"
#include "graphics/DIBmp.h"
#include "plugin/Language.h"
#include "plugin/PlugOS.h"
#include "plugin/SharedPaths.h"
#include "plugin/TestPlug.h"

namespace vb {

namespace {
bool GLoaded = false;
// The note-naming style ("Regional note names"), read into this process-wide
// setting at every instance creation; nothing in this plug-in consults it.
int32_t GNoteNames = 0;
}  // namespace

void PlugLibraryLoad() {
  if (GLoaded) return;
  // 1. audio constants and routine table
  InitSoundProcs();
  // 2. the stack capture for exceptions is the link-time throw hook (Diagnostics.h).
  // 3. framework: the plug-in helper with its two empty lists. Number texts are
  //    formatted without the process locale, so "." needs no global setting.
  CreatePlugHelper();
  // 4. the shared libraries, found through the shared-folder rules: the optimised
  //    primitives (their built-in set when dsp_primv2_x64.dll is absent); this
  //    also resets the floating-point state.
  InstallLibraryLocator();
  LoadPrimitives();
  // 5. the bitmap surface's picture formats.
  InitializeDIBmp();
  GLoaded = true;
}

void PlugLibraryUnload() {
  if (!GLoaded) return;
  FinalizeDIBmp();
  UnloadPrimitives();
  // The folder state belongs to this load of the library: a later load finds the folders afresh.
  ClearPaths();
  FreePlugHelper();
  Translations().Reset();
  GLoaded = false;
}

bool PlugLibraryLoaded() noexcept { return GLoaded; }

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
  try {
    PlugLibraryLoad();
    SetUpLanguage(host, tag);
    TVelkanPlug* plug = new TTestPlug(tag, host);
    return reinterpret_cast<TPlugObjectView*>(plug);
  } catch (...) {
    return nullptr;
  }
}
