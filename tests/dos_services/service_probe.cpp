// The DOS services side by side: one program, built against the host DOS and against the real
// DOS, that calls each service on a small prepared tree and writes what it answered. Run in the
// same tree on Linux and under DOSBox (compare_services.sh), the two reports must be the same:
// the back-ends implement one set of headers, and this is where their answers are held together.
//
// The tree, in the current directory: EMPTY.TXT (0 bytes), HELLO.TXT ("hello"), SUB\ holding
// IN.TXT (0 bytes). Nothing absolute is printed: the tree is C:\ under DOSBox and a temporary
// directory on Linux.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/bulk_storage.h"
#include "platform/dos/devices.h"
#include "platform/dos/directory.h"
#include "platform/dos/exec.h"
#include "platform/dos/extended_error.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/dos/memory.h"
#include "platform/dos/process.h"
#include "platform/dos/search.h"
#include "tests/dos_services/probe_text.h"

namespace {

using probe::Hex;
using probe::Number;

std::string& Report() {
  static std::string report;
  return report;
}

void Line(const std::string& text) {
  Report() += text + "\r\n";
}

template <typename T>
std::string Answer(const dos::DosResult<T>& result) {
  return result ? std::string("ok") : "error " + Number(static_cast<uint16_t>(result.error()));
}

// Handles are numbered by each DOS its own way; only whether the call worked is compared.
dos::Handle OpenAndSay(const std::string& what, dos::DosResult<dos::Handle> opened) {
  Line(what + ": " + Answer(opened));
  return opened ? opened.value() : dos::Handle{0};
}

void FileServices() {
  dos::Handle hello =
      OpenAndSay("open HELLO.TXT read", dos::Open("HELLO.TXT", dos::OpenAccess::Read));
  char buffer[16] = {};
  dos::DosResult<uint16_t> read = dos::Read(hello, buffer, sizeof buffer);
  Line("read 16: " + Answer(read) + " " + Number(read ? read.value() : 0) + " \"" +
       std::string(buffer, read ? read.value() : 0) + "\"");
  dos::DosResult<uint32_t> end = dos::Seek(hello, 0, dos::SeekOrigin::End);
  Line("seek end: " + Answer(end) + " " + Number(end ? end.value() : 0));
  dos::DosResult<uint32_t> back = dos::Seek(hello, -2, dos::SeekOrigin::Current);
  Line("seek -2 from current: " + Answer(back) + " " + Number(back ? back.value() : 0));
  Line("close: " + Answer(dos::Close(hello)));
  Line("close again: " + Answer(dos::Close(hello)));

  OpenAndSay("open MISSING.TXT", dos::Open("MISSING.TXT", dos::OpenAccess::Read));
  OpenAndSay("open NODIR\\X.TXT", dos::Open("NODIR\\X.TXT", dos::OpenAccess::Read));

  dos::Handle made = OpenAndSay("create NEW.TXT", dos::Create("NEW.TXT", 0));
  dos::DosResult<uint16_t> wrote = dos::Write(made, "abc", 3);
  Line("write 3: " + Answer(wrote) + " " + Number(wrote ? wrote.value() : 0));
  Line("close: " + Answer(dos::Close(made)));
  OpenAndSay("create new NEW.TXT (taken)", dos::CreateNew("NEW.TXT", 0));
  dos::Handle fresh = OpenAndSay("create new FRESH.TXT", dos::CreateNew("FRESH.TXT", 0));
  Line("close: " + Answer(dos::Close(fresh)));
  dos::Handle truncated = OpenAndSay("create NEW.TXT (truncates)", dos::Create("NEW.TXT", 0));
  dos::DosResult<uint32_t> size = dos::Seek(truncated, 0, dos::SeekOrigin::End);
  Line("its size: " + Number(size ? size.value() : 99));
  Line("close: " + Answer(dos::Close(truncated)));
  OpenAndSay("create NODIR\\X.TXT", dos::Create("NODIR\\X.TXT", 0));

  Line("delete FRESH.TXT: " + Answer(dos::Delete("FRESH.TXT")));
  Line("delete FRESH.TXT again: " + Answer(dos::Delete("FRESH.TXT")));
  // DOS answers 3 here; DOSBox 0.74 answers 2, so only the failure is compared.
  Line("delete NODIR\\X.TXT fails: " + Number(!dos::Delete("NODIR\\X.TXT").ok()));
  Line("delete NEW.TXT: " + Answer(dos::Delete("NEW.TXT")));
}

void Attributes(const std::string& path) {
  dos::DosResult<uint8_t> attributes = dos::GetAttributes(path);
  // Read-only and archive are the file system's business; directory is the service's.
  Line("attributes " + path + ": " + Answer(attributes) +
       (attributes ? " directory " + Number((attributes.value() & dos::kAttrDirectory) != 0) : ""));
}

void Search(const std::string& pattern) {
  dos::DosResult<std::vector<dos::FindEntry>> found = dos::FindMatches(pattern);
  std::vector<std::string> shown;
  if (found) {
    for (const dos::FindEntry& entry : found.value()) {
      // A subdirectory's "." and ".." are real DOS's own entries.
      if (entry.name == "." || entry.name == "..") continue;
      bool directory = (entry.attributes & dos::kAttrDirectory) != 0;
      shown.push_back(entry.name + (directory ? " <DIR>" : " " + Number(entry.size)));
    }
  }
  // Real DOS answers in directory order, the host DOS in byte order.
  std::sort(shown.begin(), shown.end());
  std::string line = "find " + pattern + ": " + Answer(found);
  for (const std::string& entry : shown) line += ", " + entry;
  Line(line);
}

// What DEL deletes for a word: the names and whether each is a directory (a back-end may leave
// the size out).
void SearchForDelete(const std::string& pattern) {
  dos::DosResult<std::vector<dos::FindEntry>> found = dos::FindForDelete(pattern);
  std::vector<std::string> shown;
  if (found) {
    for (const dos::FindEntry& entry : found.value()) {
      bool directory = (entry.attributes & dos::kAttrDirectory) != 0;
      shown.push_back(entry.name + (directory ? " <DIR>" : ""));
    }
  }
  std::sort(shown.begin(), shown.end());
  std::string line = "find for delete " + pattern + ": " + Answer(found);
  for (const std::string& entry : shown) line += ", " + entry;
  Line(line);
}

void Directories() {
  Attributes("SUB");
  Attributes("EMPTY.TXT");
  Attributes("NOWHERE");
  Search("*.TXT");
  Search("SUB\\*.*");
  Search("E?PTY.*");
  Search("*.XYZ");
  Search("NODIR\\*.*");
  for (const char* word : {"EMPTY.TXT", "empty.txt", "SUB", "SUB\\IN.TXT", "SUB/IN.TXT",
                           "E?PTY.TXT", "NOWHERE.TXT", "NODIR\\A.TXT"}) {
    SearchForDelete(word);
  }
  dos::DosResult<dos::FileIdentity> here = dos::DirectoryIdentity(".");
  dos::DosResult<dos::FileIdentity> round = dos::DirectoryIdentity("SUB\\..");
  Line("identity . and SUB\\..: " + Answer(here) + " " + Answer(round) + " same " +
       Number(here && round && here.value() == round.value()));
  Line("identity EMPTY.TXT: " + Answer(dos::DirectoryIdentity("EMPTY.TXT")));
  Line("identity NOWHERE: " + Answer(dos::DirectoryIdentity("NOWHERE")));
  dos::DosResult<std::string> sub = dos::TrueName("sub");
  Line("true name of sub ends in \\SUB: " +
       Number(sub && sub.value().size() >= 4 && sub.value().ends_with("\\SUB")));
}

void Devices() {
  // The bits that say what a handle is; DOS sets more of the high byte than the host does.
  constexpr uint16_t kKindBits =
      dos::kInfoIsDevice | dos::kInfoNulDevice | dos::kInfoConsoleInput | dos::kInfoConsoleOutput;
  dos::Handle nul = OpenAndSay("open NUL", dos::Open("NUL", dos::OpenAccess::Write));
  dos::DosResult<uint16_t> info = dos::GetDeviceInfo(nul);
  Line("device info NUL: " + Answer(info) + " " + Hex(info ? info.value() & kKindBits : 0, 4));
  Line("close: " + Answer(dos::Close(nul)));
  dos::Handle file = OpenAndSay("open EMPTY.TXT", dos::Open("EMPTY.TXT", dos::OpenAccess::Read));
  info = dos::GetDeviceInfo(file);
  Line("device info EMPTY.TXT: " + Answer(info) + " " +
       Hex(info ? info.value() & kKindBits : 0, 4));
  Line("close: " + Answer(dos::Close(file)));
}

void Parser() {
  // A drive that exists (29h leaves the drive 0 for one that does not), blanks but no other
  // separators before the name, and no name longer than its field: there DOSBox 0.74 and the
  // host DOS part (DOSBox stops at a leading ";" and after the 8th character, the host DOS goes
  // on as DOS's documentation has it). The programs' own FCBs hold "DIR" and "DEL", which the
  // interpreters never read.
  const char* texts[] = {"  C:FOO.BAR rest", "NAME", "*.TXT x", "EIGHTCHR.EXT", ""};
  for (const char* text : texts) {
    dos::Fcb fcb;
    size_t used = dos::ParseFilename(text, fcb);
    Line("parse \"" + std::string(text) + "\": drive " + Number(fcb.drive) + " name \"" +
         std::string(fcb.name.data(), fcb.name.size()) + "\" used " + Number(used));
  }
}

void MachineAndMemory() {
  (void)dos::Open("MISSING.TXT", dos::OpenAccess::Read);
  Line("extended error after a missing open: " + Number(dos::GetExtendedError().code));

  // A spare vector, set and read back, then given back as it was.
  constexpr uint8_t kSpare = 0xF1;
  dos::Vector before = dos::GetVector(kSpare);
  dos::SetVector(kSpare, dos::Vector{0x12345678});
  Line("vector set and read back: " + Hex(dos::GetVector(kSpare).address, 8));
  dos::SetVector(kSpare, before);
  Line("vector given back: " + Number(dos::GetVector(kSpare) == before));

  bool breaking = dos::GetBreakChecking();
  dos::SetBreakChecking(!breaking);
  bool switched = dos::GetBreakChecking() == !breaking;
  dos::SetBreakChecking(breaking);
  Line("break checking switched and back: " +
       Number(switched && dos::GetBreakChecking() == breaking));

  // The whole megabyte is refused with the largest size there is, which is then granted.
  dos::MemoryAnswer all = dos::ResizeProgramBlock(0xFFFF);
  Line("resize to 0FFFFh: error " + Number(static_cast<uint16_t>(all.error)) + " largest given " +
       Number(all.paragraphs > dos::ProgramMinimumParagraphs()));
  dos::MemoryAnswer largest = dos::ResizeProgramBlock(all.paragraphs);
  Line("resize to the largest: error " + Number(static_cast<uint16_t>(largest.error)) +
       " size as asked " + Number(dos::ProgramBlockParagraphs() == all.paragraphs));

  // Bulk storage far beyond 64 KiB keeps what is written to it.
  constexpr uint32_t kFar = 200000;
  bool grown = dos::ResizeBulkStorage(kFar + 16);
  const char written[] = "0123456789ABCDE";
  char back[sizeof written] = {};
  if (grown) {
    dos::WriteBulkStorage(kFar, written, sizeof written);
    dos::WriteBulkStorage(0, "x", 1);
    dos::ReadBulkStorage(kFar, back, sizeof back);
  }
  Line("bulk storage at 200000: grown " + Number(grown) + " read back \"" + std::string(back) +
       "\"");
  (void)dos::ResizeBulkStorage(0);

  dos::ExecParameters parameters;
  parameters.command_tail = std::string_view("\0\r", 2);
  Line("exec NOSUCH.COM: " + Answer(dos::Exec("NOSUCH.COM", parameters)));
}

}  // namespace

int main(int argc, char** argv) {
  dos::StartProcess(argc, argv, "command.com");
  FileServices();
  Directories();
  Devices();
  Parser();
  MachineAndMemory();
  Line("version 2 or later: " + Number(dos::GetVersion().major >= 2));
  const std::string& report = Report();
  (void)dos::Write(dos::kStandardOutput, report.data(), static_cast<uint16_t>(report.size()));
  dos::Terminate(0);
}
