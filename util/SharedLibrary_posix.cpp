// Natively there are no shared libraries of the maker to load.

#include "util/SharedLibrary.h"

namespace vb {

void* LoadSharedLibrary(const std::string&, bool, const std::string&) { return nullptr; }

}  // namespace vb
