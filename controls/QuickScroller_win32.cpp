#include <windows.h>

#include "controls/QuickScroller.h"

namespace vb::scrollersys {

int32_t WheelScrollLines() {
  UINT lines = 3;
  if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) return 3;
  // WHEEL_PAGESCROLL asks for a page a notch; a line count that large stands for it.
  return lines > 1000 ? 1000 : int32_t(lines);
}

}  // namespace vb::scrollersys
