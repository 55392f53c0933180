// dibgallery OUT.png
//
// Draws every primitive of the bitmap surface into its own 96 x 96 cell (the
// cell is the clip rectangle and the origin, as controls paint) on a light
// background and writes the sheet as PNG.
#include <cstdio>
#include <exception>

#include "tools/dibgallery/PrimitiveSheet.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dibgallery OUT.png\n");
    return 2;
  }
  vb::TDIBmp sheet;
  const int n = vb::DrawPrimitiveSheet(sheet);
  try {
    sheet.SaveToFile(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dibgallery: %s\n", e.what());
    return 1;
  }
  std::printf("dibgallery: %d primitives in %s\n", n, argv[1]);
  return 0;
}
