// The entry-at-a-time search of the host DOS: the DOS view is sorted, so it is gathered whole
// and then handed out.
#include "platform/dos/files.h"

namespace dos {

DosResult<void> ForEachMatch(std::string_view pattern, FindVisitor visit, void* context) {
  DosResult<std::vector<FindEntry>> found = FindMatches(pattern, EntryDates::Wanted);
  if (!found) return found.error();
  for (const FindEntry& entry : found.value()) visit(entry, context);
  return {};
}

}  // namespace dos
