// A program run twice with the same DOS path and the same files: as the DOS build under
// DOSBox and as this Linux build. The DOS results are judged against the Linux ones, never
// against a second expectation written by hand.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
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
  std::string dos_launcher;  // on DOS, what starts the executable ("D:\\ENVRUN "), or "": DOS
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

// A case of `program` on `files`, named "PELLAXO: label" in the messages, with every other
// field as PairedCase has it.
PairedCase CaseOf(const DosProgram& program, const std::string& label, std::vector<File> files);
// The case that `make` gives for each of the two programs, PELLAXO's first.
std::vector<PairedCase> ForBothPrograms(const std::function<PairedCase(const DosProgram&)>& make);
// The case with DOS batch lines run in DEST before the program and after it.
PairedCase Around(PairedCase c, std::vector<std::string> before, std::vector<std::string> after);

// Runs every case in one DOSBox start (drive C:, each case in C:\Cn\), then each on Linux, and
// puts a result for each case into `results`. Fails, saying what went wrong, when the DOSBox
// start did not run the batch to its end.
::testing::AssertionResult RunPaired(DosBox& dosbox, const std::vector<PairedCase>& cases,
                                     std::vector<PairedResult>* results,
                                     std::chrono::seconds limit = 120s);

// Runs the cases as RunPaired does, in a DOSBox start of their own or in `dosbox`, and then
// calls `check` with each case and its result, the case's label on every failure. When the
// DOSBox start failed the test fails with what went wrong, and no case is checked.
using CaseCheck = std::function<void(const PairedCase& c, const PairedResult& result)>;
void CheckEachCase(const std::vector<PairedCase>& cases, const CaseCheck& check,
                   std::chrono::seconds limit = 120s);
void CheckEachCase(DosBox& dosbox, const std::vector<PairedCase>& cases, const CaseCheck& check,
                   std::chrono::seconds limit = 120s);

// Writes a case's files under `root`.
void MakeFiles(const fs::path& root, const std::vector<File>& files);

// The case's tree: everything below `root` but the result files standing in `root` itself.
Tree CaseTree(const fs::path& root);

// The checks every paired run makes: the same report but for the error location, the same
// exit status as ERRORLEVEL, the same tree afterwards.
void ExpectSameAsLinux(const PairedResult& result, const std::string& label);
// A complete run: the same as Linux, ERRORLEVEL 0, and the report's "PELLAXO has moved".
void ExpectCompleteLikeLinux(const PairedCase& c, const PairedResult& result);
// An error that changed nothing: the same as Linux, ERRORLEVEL 1, and the tree as before.
void ExpectRefusedLikeLinux(const PairedCase& c, const PairedResult& result);
// A run that went to its end but left collected files in the source: the same report, tree and
// exit status as on Linux, ERRORLEVEL 2.
void ExpectFilesLeftLikeLinux(const PairedCase& c, const PairedResult& result);
// The file `name` arrived in DEST/ and left SRC/ on DOS.
void ExpectMoved(const PairedResult& result, const std::string& name);

}  // namespace dos_testing
