#include "mover/target_directory.h"

#include "platform/dos/process.h"

namespace pell {
namespace {

constexpr char kBlank = ' ';
constexpr char kCarriageReturn = '\r';
constexpr char kNul = '\0';
constexpr char kBackslash = '\\';
constexpr char kLowerCaseBit = 0x20;

bool IsLowerCaseLetter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

std::string TargetDirectoryFromTail(std::string_view command_tail) {
  size_t position = 0;
  // Only the blank is skipped; a tab is the first character of the directory like any other.
  while (position < command_tail.size() && command_tail[position] == kBlank) ++position;
  std::string target;
  for (; position < command_tail.size(); ++position) {
    char c = command_tail[position];
    if (c == kCarriageReturn || c == kNul) break;
    target.push_back(IsLowerCaseLetter(c) ? static_cast<char>(c & ~kLowerCaseBit) : c);
  }
  if (target.empty() || target.back() != kBackslash) target.push_back(kBackslash);
  return target;
}

std::string ReadTargetDirectory(size_t skipped) {
  return TargetDirectoryFromTail(dos::CommandTail().substr(skipped));
}

}  // namespace pell
