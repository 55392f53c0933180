// knobsheet OUT.png
//
// Draws every style member of the vector knob, one family per row group, and writes the
// sheet as PNG (see KnobSheet.h for the layout).
#include <cstdio>
#include <exception>

#include "graphics/vector/DIBRenderer.h"
#include "tools/knobsheet/KnobSheet.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: knobsheet OUT.png\n");
    return 2;
  }
  vb::vec::InstallVectorRenderer();
  vb::TDIBmp sheet;
  const int n = vb::DrawKnobSheet(sheet);
  try {
    sheet.SaveToFile(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "knobsheet: %s\n", e.what());
    return 1;
  }
  std::printf("knobsheet: %d knobs in %s\n", n, argv[1]);
  return 0;
}
