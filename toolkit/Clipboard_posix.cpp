// Without a system clipboard: the headless store.

#include "toolkit/Clipboard.h"
#include "toolkit/HeadlessClipboard.h"

namespace vb {

std::unique_ptr<TClipboardSystem> NewSystemClipboard() { return std::make_unique<THeadlessClipboard>(); }

}  // namespace vb
