// dibgallery OUT.png
//
// Draws every primitive of the bitmap surface into its own 96 x 96 cell (the
// cell is the clip rectangle and the origin, as controls paint) on a light
// background and writes the sheet as PNG.
#include "tools/dibgallery/PrimitiveSheet.h"
#include "tools/support/SheetMain.h"

int main(int argc, char** argv) {
  return vb::SheetMain(argc, argv, {"dibgallery", "primitives", &vb::DrawPrimitiveSheet});
}
