// Whether a canonical name as DOS's truename service (60h) gives it names a root: a drive's
// "X:\", or a network share's "\\SERVER\SHARE" (a redirector may end it with a backslash). Pure
// text, so that the host's tests hold it too.
#pragma once

#include <string_view>

namespace dos::real {

inline bool IsCanonicalRoot(std::string_view name) {
  if (name.size() == 3 && name[1] == ':' && name[2] == '\\') return true;
  if (!name.starts_with("\\\\")) return false;
  std::string_view rest = name.substr(2);
  const size_t server_end = rest.find('\\');
  if (server_end == 0 || server_end == std::string_view::npos) return false;
  std::string_view share = rest.substr(server_end + 1);
  if (share.ends_with('\\')) share.remove_suffix(1);
  return !share.empty() && share.find('\\') == std::string_view::npos;
}

}  // namespace dos::real
