// The entry-at-a-time search of the host DOS: the DOS view is sorted, so its names are gathered
// whole, but each entry is looked at and handed out on its own (see view.cpp).
#include "platform/dos/files.h"
#include "platform/dos/host/file_host.h"

namespace dos {

DosResult<void> ForEachMatch(std::string_view pattern, FindVisitor visit, void* context) {
  return host::ForEachViewMatch(pattern, visit, context);
}

}  // namespace dos
