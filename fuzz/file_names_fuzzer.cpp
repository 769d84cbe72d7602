// Any name -> the full path the create step gives DOS, always in the current directory, or the
// number of the rule that refuses it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "failure/error_numbers.h"
#include "fuzz/invariant.h"
#include "mover/file_names.h"

namespace {

// Every part of a finished path is at most eight characters, a full stop and three more.
bool PartsAreEightThree(std::string_view path) {
  size_t start = 2;  // after the drive and colon
  while (start < path.size()) {
    size_t end = path.find_first_of("\\/", start + 1);
    std::string_view part = path.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
    size_t dot = part.find('.');
    std::string_view stem = part.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? "" : part.substr(dot + 1);
    if (stem.size() > 8 || extension.size() > 3) return false;
    if (extension.find('.') != std::string_view::npos) return false;
    if (end == std::string_view::npos) break;
    start = end;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  auto directory_of = [](char drive) -> std::optional<std::string> {
    if (drive != 'C') return std::nullopt;
    return std::string("TMP\\DEST");
  };
  auto result = pell::CompleteFileName(name, 'C', directory_of);
  if (const std::string* path = std::get_if<std::string>(&result)) {
    Require(path->size() <= pell::kMaxFullPath);
    Require(path->size() >= 3 && (*path)[1] == ':');
    // The drive letter is taken as written; everything after it went through the rules.
    std::string after_drive = path->substr(2);
    Require(after_drive.find_first_of("*?\"+,;<=>[]|") == std::string::npos);
    for (char c : after_drive) {
      Require(static_cast<unsigned char>(c) >= 0x20 && !(c >= 'a' && c <= 'z'));
    }
    Require(PartsAreEightThree(*path));
    // One name of the current directory: never a path to another one.
    constexpr std::string_view kHere = "C:\\TMP\\DEST\\";
    Require(path->starts_with(kHere));
    Require(path->find_first_of("\\/:", kHere.size()) == std::string::npos);
    Require(name.find_first_of("\\/") == std::string_view::npos);
  } else {
    int number = static_cast<int>(std::get<pell::ErrorNumber>(result));
    Require(number == 52 || number == 64 || number == 68);
  }
  return 0;
}
