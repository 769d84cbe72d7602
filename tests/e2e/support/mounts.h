// Mounts that a test makes for itself: a bind mount, a small tmpfs, a bindfs (FUSE) view. Each
// is undone when its object goes, so declare it after the TempDir that holds its mount point.
// A machine that does not let the test mount says why, and the test skips with that reason.
#pragma once

#include <sys/mount.h>
#include <sys/vfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace testing_support {

inline constexpr long kFuseSuperMagic = 0x65735546;

class Mounted {
 public:
  static Mounted Bind(const std::filesystem::path& source, const std::filesystem::path& target) {
    Mounted mounted(target);
    if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      mounted.Refused("mount --bind", errno);
    } else {
      mounted.mounted_ = true;
    }
    return mounted;
  }

  static Mounted Tmpfs(const std::filesystem::path& target, const std::string& size) {
    Mounted mounted(target);
    std::string options = "size=" + size + ",mode=0755";
    if (mount("tmpfs", target.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      mounted.Refused("mount -t tmpfs", errno);
    } else {
      mounted.mounted_ = true;
    }
    return mounted;
  }

  // bindfs shows `source` at `target` through FUSE; changes made in `source` directly are
  // never reported to an inotify watch on `target`.
  static Mounted Bindfs(const std::filesystem::path& source, const std::filesystem::path& target) {
    Mounted mounted(target);
    if (!std::filesystem::exists("/dev/fuse")) {
      mounted.error_ = "no /dev/fuse on this machine";
      return mounted;
    }
    ProgramRun run;
    run.path = "/usr/bin/bindfs";
    if (!std::filesystem::exists(run.path)) {
      mounted.error_ = "bindfs is not installed (Debian package bindfs)";
      return mounted;
    }
    run.args = {"--no-allow-other", source.string(), target.string()};
    run.timeout = std::chrono::seconds(20);
    RunResult result = RunProgram(run);
    struct statfs status;
    if (result.exit_code != 0 || statfs(target.c_str(), &status) != 0 ||
        status.f_type != kFuseSuperMagic) {
      mounted.error_ = "bindfs could not mount: " + result.error_output;
      if (result.exit_code == 0) umount2(target.c_str(), MNT_DETACH);
      return mounted;
    }
    mounted.mounted_ = true;
    return mounted;
  }

  Mounted(Mounted&& other) noexcept
      : target_(std::move(other.target_)), mounted_(other.mounted_), error_(other.error_) {
    other.mounted_ = false;
  }
  Mounted(const Mounted&) = delete;
  Mounted& operator=(const Mounted&) = delete;
  ~Mounted() {
    if (mounted_) umount2(target_.c_str(), MNT_DETACH);
  }

  bool ok() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  explicit Mounted(std::filesystem::path target) : target_(std::move(target)) {}
  void Refused(const std::string& what, int error_number) {
    error_ = what + " is not permitted here: " + std::strerror(error_number);
  }

  std::filesystem::path target_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace testing_support
