// The DLL's load and unload steps.
#include <windows.h>

#include "plugin/PlugEntry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      try {
        vb::PlugLibraryLoad();
      } catch (...) {
        return FALSE;
      }
      break;
    case DLL_PROCESS_DETACH:
      // At process exit (reserved != null) the system frees everything anyway.
      if (!reserved) vb::PlugLibraryUnload();
      break;
    default:
      break;
  }
  return TRUE;
}
