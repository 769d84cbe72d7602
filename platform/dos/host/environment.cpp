// The environment block: the host environment in DOS's form, with a COMSPEC that names the
// interpreter shipped beside the program when the user set none.
#include "platform/dos/environment.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dos/environment_block.h"
#include "platform/dos/host/host.h"
#include "platform/dos/host/process_host.h"

namespace dos {
namespace {

constexpr std::string_view kDriveC = "C:";
constexpr char kEntryEnd = '\0';

std::string& TheEnvironmentBlock() {
  static std::string block(1, kEntryEnd);
  return block;
}

// Drive C: is the host root, so a host path is a DOS path once its separators are DOS's. The
// host's case is kept: the resolver matches exact bytes first.
std::string DosPathOfHostPath(std::string_view host_path) {
  std::string dos_path(kDriveC);
  for (char c : host_path) dos_path += c == '/' ? '\\' : c;
  return dos_path;
}

}  // namespace

namespace host {

bool HasComspecEntry(const char* const* entries) {
  for (const char* const* entry = entries; entry != nullptr && *entry != nullptr; ++entry) {
    // Byte for byte, as the programs look for it: "comspec=" is another variable. Compared
    // without measuring the entry: every interpreter start walks the whole environment here.
    if (std::strncmp(*entry, kComspecEntry.data(), kComspecEntry.size()) == 0) return true;
  }
  return false;
}

std::string BuildEnvironmentBlock(const char* const* entries, std::string_view executable_directory,
                                  std::string_view interpreter, ProgramDirectory reach) {
  // Made in one piece of the size it needs, in two walks of the entries: every interpreter
  // start makes one. An empty entry would end the block early and hide every entry after it.
  size_t size = 0;
  bool has_comspec = false;
  for (const char* const* entry = entries; entry != nullptr && *entry != nullptr; ++entry) {
    size_t length = std::strlen(*entry);
    if (length != 0) size += length + 1;
    has_comspec =
        has_comspec || std::strncmp(*entry, kComspecEntry.data(), kComspecEntry.size()) == 0;
  }
  std::string comspec;
  if (!has_comspec && !executable_directory.empty()) {
    comspec.append(kComspecEntry);
    // An empty value names no file: the run ends as for an interpreter that cannot be started,
    // where a missing entry would have it start \COMMAND.COM, which is not the one shipped.
    if (reach == ProgramDirectory::MapsBack) {
      std::string directory(executable_directory);
      if (!directory.ends_with('/')) directory += '/';
      comspec.append(DosPathOfHostPath(directory));
      comspec.append(interpreter);
    }
    size += comspec.size() + 1;
  }
  // Every entry ends in a NUL, and one more ends the block.
  std::string block(size + 1, kEntryEnd);
  char* out = block.data();
  for (const char* const* entry = entries; entry != nullptr && *entry != nullptr; ++entry) {
    size_t length = std::strlen(*entry);
    if (length == 0) continue;
    std::memcpy(out, *entry, length);
    out += length + 1;
  }
  std::memcpy(out, comspec.data(), comspec.size());
  return block;
}

std::vector<std::string> EnvironmentEntries(std::string_view block) {
  std::vector<std::string> entries;
  (void)FindEnvironmentEntry(block, [&](std::string_view entry) {
    entries.emplace_back(entry);
    return false;
  });
  return entries;
}

void SetEnvironmentBlock(std::string block) { TheEnvironmentBlock() = std::move(block); }

ProgramDirectory ReachOfDirectory(const std::string& host_directory) {
  struct stat status;
  if (stat(host_directory.c_str(), &status) != 0) return ProgramDirectory::Unreachable;
  return MapsBack(DosPathOfHostPath(host_directory), status) ? ProgramDirectory::MapsBack
                                                             : ProgramDirectory::Unreachable;
}

std::string RunningExecutableDirectory() {
  // The real path, so that a program started through a link in bin/ finds the interpreter in
  // the directory it is installed in.
  char resolved[PATH_MAX];
  if (realpath("/proc/self/exe", resolved) == nullptr) return {};
  std::string_view path = resolved;
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash + 1));
}

std::string DirectoryFromExecutable(std::string_view relative) {
  std::string executable_directory = RunningExecutableDirectory();
  if (executable_directory.empty()) return {};
  std::string path = executable_directory + std::string(relative);
  char resolved[PATH_MAX];
  struct stat status;
  if (realpath(path.c_str(), resolved) == nullptr || stat(resolved, &status) != 0 ||
      !S_ISDIR(status.st_mode)) {
    return {};
  }
  return resolved;
}

}  // namespace host

std::string_view EnvironmentBlock() { return TheEnvironmentBlock(); }

std::optional<std::string> EnvironmentEntry(std::string_view start) {
  std::optional<std::string_view> entry = FindEnvironmentEntry(
      TheEnvironmentBlock(), [start](std::string_view each) { return each.starts_with(start); });
  if (!entry) return std::nullopt;
  return std::string(*entry);
}

size_t EnvironmentLength() {
  return TheEnvironmentBlock().size();
}

}  // namespace dos
