// Mounts that a test makes for itself: a bind mount, a small tmpfs, a bindfs (FUSE) view, an
// overlay, a FAT disk image through fusefat. Each is undone when its object goes, so declare it
// after the TempDir that holds its mount point. A machine that does not let the test mount says
// why ("cannot mount here: ..."), and the test skips with that reason.
#pragma once

#include <sys/mount.h>
#include <sys/vfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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
  // never reported to an inotify watch on `target`. `options` go to FUSE as -o options
  // ("attr_timeout=600": the kernel answers from its cache of attributes for that long).
  static Mounted Bindfs(const std::filesystem::path& source, const std::filesystem::path& target,
                        const std::string& options = "") {
    Mounted mounted(target);
    std::vector<std::string> args = {"--no-allow-other", source.string(), target.string()};
    if (!options.empty()) args.insert(args.end(), {"-o", options});
    mounted.RunFuse("/usr/bin/bindfs", "bindfs", std::move(args));
    return mounted;
  }

  // `lower` under `upper` at `merged`; `work` is empty and on the file system of `upper`.
  static Mounted Overlay(const std::filesystem::path& lower, const std::filesystem::path& upper,
                         const std::filesystem::path& work, const std::filesystem::path& merged) {
    Mounted mounted(merged);
    std::string options =
        "lowerdir=" + lower.string() + ",upperdir=" + upper.string() + ",workdir=" + work.string();
    if (mount("overlay", merged.c_str(), "overlay", 0, options.c_str()) != 0) {
      mounted.Refused("mount -t overlay", errno);
    } else {
      mounted.mounted_ = true;
    }
    return mounted;
  }

  // A fresh FAT disk of `kilobytes` made in the file `image` (mkfs.fat, Debian's dosfstools) and
  // mounted read-write at `target` by fusefat: a case-insensitive file system, as DOS disks are.
  static Mounted FatImage(const std::filesystem::path& image, const std::filesystem::path& target,
                          int kilobytes = 4096) {
    Mounted mounted(target);
    ProgramRun make;
    make.path = "/usr/sbin/mkfs.fat";
    if (!std::filesystem::exists(make.path)) {
      mounted.error_ = "cannot mount here: mkfs.fat is not installed (Debian package dosfstools)";
      return mounted;
    }
    make.args = {"-C", image.string(), std::to_string(kilobytes)};
    RunResult made = RunProgram(make);
    if (made.exit_code != 0) {
      mounted.error_ = "cannot mount here: mkfs.fat failed: " + made.error_output;
      return mounted;
    }
    mounted.RunFuse("/usr/bin/fusefat", "fusefat", {"-o", "rw+", image.string(), target.string()});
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
    error_ = "cannot mount here: " + what + " failed: " + std::strerror(error_number);
  }

  // Starts a FUSE file system that puts itself in the background once mounted.
  void RunFuse(const std::string& program, const std::string& package,
               std::vector<std::string> args) {
    if (!std::filesystem::exists("/dev/fuse")) {
      error_ = "cannot mount here: no /dev/fuse on this machine";
      return;
    }
    if (!std::filesystem::exists(program)) {
      error_ =
          "cannot mount here: " + package + " is not installed (Debian package " + package + ")";
      return;
    }
    ProgramRun run;
    run.path = program;
    run.args = std::move(args);
    run.timeout = std::chrono::seconds(20);
    RunResult result = RunProgram(run);
    struct statfs status;
    if (result.exit_code != 0 || statfs(target_.c_str(), &status) != 0 ||
        status.f_type != kFuseSuperMagic) {
      error_ = "cannot mount here: " + package + " could not mount: " + result.error_output;
      if (result.exit_code == 0) umount2(target_.c_str(), MNT_DETACH);
      return;
    }
    mounted_ = true;
  }

  std::filesystem::path target_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace testing_support
