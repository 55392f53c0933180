// framesheet OUT.png
//
// Draws every vector frame style in six corner and border combinations, released and
// pressed, at 96 and 192 pixels per inch, and writes the sheet as PNG.
#include <cstdio>
#include <exception>

#include "tools/framesheet/FrameSheet.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: framesheet OUT.png\n");
    return 2;
  }
  vb::TDIBmp sheet;
  const int n = vb::DrawFrameSheet(sheet);
  if (n == 0) {
    std::fprintf(stderr, "framesheet: no vector renderer\n");
    return 1;
  }
  try {
    sheet.SaveToFile(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "framesheet: %s\n", e.what());
    return 1;
  }
  std::printf("framesheet: %d frames in %s\n", n, argv[1]);
  return 0;
}
