// cursorsheet OUT.png
//
// Draws every cursor of the cursor set at 32 and at 48 pixels, one cell each with its
// hot spot marked, and writes the sheet as PNG.
#include <cstdio>
#include <exception>

#include "tools/cursorsheet/CursorSheet.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cursorsheet OUT.png\n");
    return 2;
  }
  vb::TDIBmp sheet;
  const int n = vb::DrawCursorSheet(sheet);
  try {
    sheet.SaveToFile(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cursorsheet: %s\n", e.what());
    return 1;
  }
  std::printf("cursorsheet: %d cursors in %s\n", n, argv[1]);
  return 0;
}
