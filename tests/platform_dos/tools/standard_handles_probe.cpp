// The child of the standard-handle tests: started by a shell with its handles redirected, it
// writes to the file named by its first argument what the host DOS says about them.
//   standard_handles_probe REPORT-FILE info    "input output" device information
//   standard_handles_probe REPORT-FILE write   what a 3-byte write to standard output answered
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/dos/devices.h"
#include "platform/dos/files.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string mode = argv[2];
  std::string report;
  if (mode == "info") {
    dos::DosResult<uint16_t> input = dos::GetDeviceInfo(dos::kStandardInput);
    dos::DosResult<uint16_t> output = dos::GetDeviceInfo(dos::kStandardOutput);
    report = std::to_string(input.value()) + " " + std::to_string(output.value());
  } else if (mode == "write") {
    dos::DosResult<uint16_t> written = dos::Write(dos::kStandardOutput, "abc", 3);
    report = written ? "wrote " + std::to_string(written.value())
                     : "error " + std::to_string(int(written.error()));
  } else {
    return 2;
  }
  std::ofstream(argv[1], std::ios::binary) << report;
  return 0;
}
