#include "interpreter/question.h"

#include <optional>
#include <string>

#include "platform/dos/devices.h"

namespace interp {
namespace {

// The terminal echoes what is typed on it, the line end included; nothing else does.
bool IsKeyboard(dos::Handle handle) {
  dos::DosResult<uint16_t> info = dos::GetDeviceInfo(handle);
  return info && (info.value() & dos::kInfoIsDevice) != 0 &&
         (info.value() & dos::kInfoConsoleInput) != 0;
}

}  // namespace

bool AskYesNo(User& user, std::string_view question) {
  EmitText(user.console, question);
  Flush(user.console);
  std::optional<std::string> answer = NextLine(user.input);
  if (!IsKeyboard(user.input.handle)) EmitLine(user.console, answer.value_or(""));
  return answer == "Y" || answer == "y";
}

}  // namespace interp
