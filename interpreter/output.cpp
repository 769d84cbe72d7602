#include "interpreter/output.h"

#include <algorithm>

#include "platform/dos/files.h"

namespace interp {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Beyond this the buffer is written at once, so a huge listing does not sit in memory: on DOS
// all of the interpreter's data shares one 64 KiB segment.
constexpr size_t kFlushThreshold = 4 * 1024;
// One DOS write moves at most 0FFFFh bytes; stay a round figure below it.
constexpr size_t kLargestWrite = 60 * 1024;

void FlushWhenFull(Output& output) {
  if (output.pending.size() >= kFlushThreshold) Flush(output);
}

}  // namespace

void EmitLine(Output& output, std::string_view text) {
  output.pending.append(text);
  output.pending.append(kLineEnd);
  FlushWhenFull(output);
}

void EmitText(Output& output, std::string_view text) {
  output.pending.append(text);
  FlushWhenFull(output);
}

void Flush(Output& output) {
  size_t done = 0;
  while (done < output.pending.size()) {
    uint16_t count = static_cast<uint16_t>(std::min(kLargestWrite, output.pending.size() - done));
    dos::DosResult<uint16_t> written =
        dos::Write(output.handle, output.pending.data() + done, count);
    if (!written || written.value() < count) {
      output.failed = true;
      break;
    }
    done += written.value();
  }
  output.pending.clear();
}

}  // namespace interp
