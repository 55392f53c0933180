// cursorsheet OUT.png
//
// Draws every cursor of the cursor set at 32 and at 48 pixels, one cell each with its
// hot spot marked, and writes the sheet as PNG.
#include "tools/cursorsheet/CursorSheet.h"
#include "tools/support/SheetMain.h"

int main(int argc, char** argv) {
  return vb::SheetMain(argc, argv, {"cursorsheet", "cursors", &vb::DrawCursorSheet});
}
