/*
 * Serves input line by line from a buffer and reads another chunk from DOS only when no complete
 * line is waiting in it.
 */
#include "interpreter/input.h"

#include "platform/dos/files.h"

namespace interp {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = '\x1A';  // Ctrl-Z ends console input, as on DOS
constexpr uint16_t kReadChunk = 4096;

}  // namespace

std::optional<std::string> NextLine(Input& input) {
  while (true) {
    size_t end = input.pending.find(kLineFeed);
    if (end != std::string::npos) {
      std::string line = input.pending.substr(0, end);
      input.pending.erase(0, end + 1);
      if (!line.empty() && line.back() == kCarriageReturn) line.pop_back();
      return line;
    }
    if (input.at_end) break;
    char buffer[kReadChunk];
    dos::DosResult<uint16_t> count = dos::Read(input.handle, buffer, kReadChunk);
    // A failed read becomes an empty chunk and so ends the input, just as a read of zero bytes
    // does.
    std::string_view chunk(buffer, count ? count.value() : 0);
    size_t eof = chunk.find(kEndOfFile);
    if (eof != std::string_view::npos || chunk.empty()) input.at_end = true;
    // Without a Ctrl-Z, eof is npos and the whole chunk is kept.
    input.pending.append(chunk.substr(0, eof));
  }
  if (input.pending.empty()) return std::nullopt;
  std::string last = std::move(input.pending);
  input.pending.clear();
  if (last.back() == kCarriageReturn) last.pop_back();
  return last;
}

}  // namespace interp
