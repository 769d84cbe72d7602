// A fresh host directory as the current directory of a test, and its DOS spelling.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dos/scripted/script.h"
#include "support/dos_path.h"
#include "support/run_program.h"

namespace testing_support {

// The current directory while the object lives; the one before is current again afterwards.
class HostDirectory {
 public:
  HostDirectory() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory_.path());
  }
  ~HostDirectory() { std::filesystem::current_path(previous_); }
  HostDirectory(const HostDirectory&) = delete;
  HostDirectory& operator=(const HostDirectory&) = delete;

  std::filesystem::path Host(const std::string& relative = "") const {
    return relative.empty() ? directory_.path() : directory_.path() / relative;
  }
  // The directory the way a DOS user writes it: "C:\TMP\PELL-TEST-..." in upper case.
  std::string Dos(std::string_view relative = "") const {
    std::string dos = Upper(DosPathOf(directory_.path()));
    if (!relative.empty()) dos += "\\" + std::string(relative);
    return dos;
  }
  void Touch(const std::string& relative, const std::string& content = "") const {
    WriteFile(Host(relative), content);
  }

 private:
  TempDir directory_;
  std::filesystem::path previous_;
};

// A test in a fresh host directory, with the scripted DOS reset around it.
class InHostDirectory : public ::testing::Test, public HostDirectory {
 protected:
  void SetUp() override { dos::script::Reset(); }
  void TearDown() override { dos::script::Reset(); }
};

}  // namespace testing_support
