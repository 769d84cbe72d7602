// A fresh host directory as the current directory of a test, with the scripted DOS reset
// around it, and its DOS spelling.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dos/script.h"
#include "support/run_program.h"

namespace testing_support {

class InHostDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_.path());
    dos::script::Reset();
  }
  void TearDown() override {
    dos::script::Reset();
    std::filesystem::current_path(previous_);
  }

  std::filesystem::path Host(const std::string& relative = "") const {
    return relative.empty() ? directory_.path() : directory_.path() / relative;
  }
  // The directory the way a DOS user writes it: "C:\TMP\PELL-TEST-..." in upper case.
  std::string Dos(std::string_view relative = "") const {
    std::string dos = "C:";
    for (char c : directory_.path().string()) {
      dos += c == '/' ? '\\' : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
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

}  // namespace testing_support
