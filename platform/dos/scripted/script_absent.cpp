// The shipped programs' scripted DOS: there is none. No rule is ever loaded, nothing is
// intercepted, and PELL_SCRIPTED_DOS means nothing to them; every answer is the host's.
#include "platform/dos/scripted/script.h"

namespace dos::script {

void LoadRulesFromEnvironment() {}

std::optional<Answer> Intercept(Service, std::string_view) {
  return std::nullopt;
}

// Reached only with an answer that Intercept gave, and it gives none.
DosError Apply(const Answer& answer) {
  return answer.error;
}

std::optional<DosVersion> ScriptedVersion() {
  return std::nullopt;
}
TerminateHook CurrentTerminateHook() {
  return nullptr;
}
std::string* CapturedStandardOutput() {
  return nullptr;
}
std::optional<uint16_t> StandardHandleInfo(Handle) {
  return std::nullopt;
}

}  // namespace dos::script
