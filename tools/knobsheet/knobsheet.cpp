// knobsheet OUT.png
//
// Draws every style member of the vector knob, one family per row group, and writes the
// sheet as PNG (see KnobSheet.h for the layout).
#include "tools/knobsheet/KnobSheet.h"
#include "graphics/vector/DIBRenderer.h"
#include "tools/support/SheetMain.h"

int main(int argc, char** argv) {
  vb::vec::InstallVectorRenderer();
  return vb::SheetMain(argc, argv, {"knobsheet", "knobs", &vb::DrawKnobSheet});
}
