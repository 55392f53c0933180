// Imports dsp_primv2_x64.dll: the import check must flag this executable.
extern "C" __declspec(dllimport) const void* ippGetLibVersion();

int main() { return ippGetLibVersion() ? 0 : 1; }
