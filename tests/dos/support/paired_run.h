// A program run twice with the same DOS path and the same files: as the DOS build under
// DOSBox and as this Linux build. The DOS results are judged against the Linux ones, never
// against a second expectation written by hand.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/support/dosbox.h"

namespace dos_testing {

// An entry of a case's tree, relative to the case's directory; a path ending in '/' is a
// directory. Names are DOS names in upper case, so that DOSBox and the host DOS agree.
struct File {
  std::string path;
  std::string content;
};

struct PairedCase {
  std::string label;
  DosProgram program = kPellaxo;
  std::vector<File> files;       // usually under SRC/ and DEST/
  std::string tail = "..\\SRC";  // the command tail; the program starts in DEST
  std::string comspec;           // "" names the stand-in on DOS and leaves COMSPEC unset on Linux
  std::string dos_program_dir = "D:\\";  // where the DOS executable and its interpreter stand
  // On DOS only, after the tail: "" runs the program on the screen. Linux output is always
  // a pipe, the redirected report.
  std::string dos_redirections = "> ..\\OUT.TXT";
  std::vector<std::string> dos_before;  // DOS batch lines run in DEST before the program
  std::vector<std::string> dos_after;   // and after it (its ERRORLEVEL is saved first)
};

struct PairedResult {
  std::string dos_report;    // ..\OUT.TXT
  std::string linux_report;  // standard output
  int dos_level = -1;        // ERRORLEVEL after the DOS run
  int linux_exit = -1;
  Tree before;  // the case's tree before the runs, result files left out
  Tree dos_after;
  Tree linux_after;
  fs::path dos_dir;  // the case's directory on drive C:, for files of dos_after lines
};

// Runs every case in one DOSBox start (drive C:, each case in C:\Cn\), then each on Linux.
// `failure` says what went wrong with the DOSBox start, "" when the batch ran to its end.
std::vector<PairedResult> RunPaired(DosBox& dosbox, const std::vector<PairedCase>& cases,
                                    std::string* failure, std::chrono::seconds limit = 120s);

// Writes a case's files under `root`.
void MakeFiles(const fs::path& root, const std::vector<File>& files);

// The case's tree: everything below `root` but the result files standing in `root` itself.
Tree CaseTree(const fs::path& root);

// The checks every paired run makes: the same report but for the error location, the same
// exit status as ERRORLEVEL, the same tree afterwards.
void ExpectSameAsLinux(const PairedResult& result, const std::string& label);

}  // namespace dos_testing
