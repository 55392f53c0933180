// framesheet OUT.png
//
// Draws every vector frame style in six corner and border combinations, released and
// pressed, at 96 and 192 pixels per inch, and writes the sheet as PNG.
#include "tools/framesheet/FrameSheet.h"
#include "tools/support/SheetMain.h"

int main(int argc, char** argv) {
  return vb::SheetMain(argc, argv, {"framesheet", "frames", &vb::DrawFrameSheet, "no vector renderer"});
}
