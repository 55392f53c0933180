#pragma once
// The main of the contact-sheet tools (`NAME OUT.png`): draws the sheet, writes it as PNG
// and says how many items it holds.
//
//   int main(int argc, char** argv) { return vb::SheetMain(argc, argv, {"knobsheet", "knobs", &Draw}); }
//
// Exit status: 0 written, 1 nothing drawn (where the tool says so) or the file not written,
// 2 a wrong call.

#include <cstdio>
#include <exception>

#include "graphics/DIBmp.h"

namespace vb {

struct TSheetTool {
  const char* Name;                 // the command's name, which starts its messages
  const char* Items;                // what the count counts ("knobs")
  int (*Draw)(TDIBmp&);             // draws the sheet; answers the number of items drawn
  const char* NoneDrawn = nullptr;  // when set: the failure that no item drawn means
};

inline int SheetMain(int argc, char** argv, const TSheetTool& tool) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", tool.Name);
    return 2;
  }
  TDIBmp sheet;
  const int n = tool.Draw(sheet);
  if (n == 0 && tool.NoneDrawn) {
    std::fprintf(stderr, "%s: %s\n", tool.Name, tool.NoneDrawn);
    return 1;
  }
  try {
    sheet.SaveToFile(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", tool.Name, e.what());
    return 1;
  }
  std::printf("%s: %d %s in %s\n", tool.Name, n, tool.Items, argv[1]);
  return 0;
}

}  // namespace vb
