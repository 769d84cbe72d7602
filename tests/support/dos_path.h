// Host paths written the way a DOS program writes them on the host DOS, where drive C: is the
// host root.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

inline std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// "C:" and the host path with backslashes for slashes, its case kept: /tmp/x is C:\tmp\x.
inline std::string DosPathOf(const std::filesystem::path& host) {
  std::string dos = "C:" + host.string();
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

}  // namespace testing_support
