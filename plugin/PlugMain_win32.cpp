// The DLL's entry point does nothing. It runs under the system's loader lock, where
// loading or freeing a library, reading the registry or creating a window can deadlock:
// the library starts up on the first CreatePlugInstance and shuts down when the last
// plug-in object is gone (PlugEntry.h).
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
