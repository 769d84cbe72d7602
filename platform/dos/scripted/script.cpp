/*
 * Keeps a list of scripted rules and, for a service call and its path, finds the answer the first
 * fitting rule gives. Rules come in through AddRule, or as text through LoadRules, which parses
 * the whole text before adding any. A caller passes each call to Intercept and, when an answer
 * comes back, may hand it to Apply, which raises the critical error, records the extended error
 * and yields the DOS error to return. All state sits in one Script object behind TheScript, shared
 * by the rules, the version, the terminate hook, the output sink and the handle information, until
 * Reset replaces it.
 */
#include "platform/dos/scripted/script.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <vector>

#include "platform/dos/ascii.h"
#include "platform/dos/extended_error.h"

namespace dos::script {
namespace {

// Tests script the DOS of a real program through its environment.
constexpr const char* kScriptVariable = "PELL_SCRIPTED_DOS";

struct ScriptedRule {
  // The counter is kept beside the rule so that Intercept can number the calls for each rule
  // separately.
  Rule rule;
  unsigned seen = 0;
};

struct Script {
  std::vector<ScriptedRule> rules;
  std::optional<DosVersion> version;
  TerminateHook terminate_hook = nullptr;
  std::string* captured_output = nullptr;
  std::array<std::optional<uint16_t>, 3> handle_info;
};

Script& TheScript() {
  static Script script;
  return script;
}

// The position in this table is the numeric value of the Service enumerator, so both lists must
// keep the same order and length: "read" at index 2 becomes Service::Read.
constexpr std::array<std::string_view, 24> kServiceNames = {
    "open",        "create",           "read",          "write",         "close",
    "seek",        "delete",           "getattributes", "getdeviceinfo", "setdeviceinfo",
    "findmatches", "currentdirectory", "truename",      "resetdisk",     "exec",
    "resize",      "allocate",         "free",          "createnew",     "directoryidentity",
    "bulkstorage", "lookatfile",       "childend",      "createunique"};

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  // Adding to start, rather than subtracting the sizes, keeps the unsigned arithmetic from
  // wrapping when part is longer than text; the loop then does not run at all.
  for (size_t start = 0; start + part.size() <= text.size(); ++start) {
    size_t i = 0;
    while (i < part.size() && ToLowerAscii(text[start + i]) == ToLowerAscii(part[i])) ++i;
    if (i == part.size()) return true;
  }
  return false;
}

// The whole text must be one number: "12x", an empty text and a value too large for unsigned all
// fail. After a failure out may still have changed, as "12x" leaves 12 in it.
bool ParseNumber(std::string_view text, int base, unsigned& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc() && end == text.data() + text.size();
}

std::optional<Service> ParseService(std::string_view name) {
  for (size_t i = 0; i < kServiceNames.size(); ++i) {
    if (kServiceNames[i] == name) return static_cast<Service>(i);
  }
  return std::nullopt;
}

bool ParseAnswerItem(std::string_view item, Answer& answer) {
  unsigned value = 0;
  // Creates the critical error on the first item that needs it, so crit=, attr=, notdisk and write
  // can come in any order and add to the same one.
  auto critical = [&]() -> CriticalError& {
    if (!answer.critical) answer.critical = CriticalError{};
    return *answer.critical;
  };
  if (item == "notdisk") { critical().type |= kCriticalNotDisk; return true; }
  if (item == "write") { critical().type |= 0x01; return true; }
  if (item.starts_with("x=") && ParseNumber(item.substr(2), 16, value)) {
    answer.extended = static_cast<uint16_t>(value);
    return true;
  }
  if (item.starts_with("crit=") && ParseNumber(item.substr(5), 16, value)) {
    critical().code = static_cast<uint8_t>(value);
    return true;
  }
  if (item.starts_with("attr=") && ParseNumber(item.substr(5), 16, value)) {
    critical().device_attributes = static_cast<uint16_t>(value);
    return true;
  }
  if (item.starts_with("para=") && ParseNumber(item.substr(5), 10, value)) {
    answer.paragraphs = static_cast<uint16_t>(value);
    return true;
  }
  // Tried last, as a bare number has no prefix. A prefixed item whose digits did not parse also
  // ends up here and is refused.
  if (ParseNumber(item, 10, value)) {
    answer.error = static_cast<DosError>(value);
    return true;
  }
  return false;
}

// SERVICE[@TEXT][#N[+]]=ITEMS
std::optional<Rule> ParseRule(std::string_view text) {
  // The first '=' ends the head, so items may hold their own, as in "open@foo#2+=5,x=20", but the
  // path text cannot contain one.
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view head = text.substr(0, equals);
  std::string_view items = text.substr(equals + 1);
  Rule rule;
  // The count is cut off before the path text is taken; otherwise "@foo#2" would look for "foo#2"
  // in paths.
  if (size_t hash = head.find('#'); hash != std::string_view::npos) {
    std::string_view count = head.substr(hash + 1);
    if (count.ends_with('+')) {
      rule.and_after = true;
      count.remove_suffix(1);
    }
    if (!ParseNumber(count, 10, rule.occurrence)) return std::nullopt;
    head = head.substr(0, hash);
  }
  if (size_t at = head.find('@'); at != std::string_view::npos) {
    rule.path_contains = std::string(head.substr(at + 1));
    head = head.substr(0, at);
  }
  std::optional<Service> service = ParseService(head);
  if (!service) return std::nullopt;
  rule.service = *service;
  // With no items the rule keeps the default answer, error None. A trailing comma is accepted, but
  // an empty item between two commas fails the rule.
  while (!items.empty()) {
    size_t comma = items.find(',');
    if (!ParseAnswerItem(items.substr(0, comma), rule.answer)) return std::nullopt;
    items = comma == std::string_view::npos ? std::string_view() : items.substr(comma + 1);
  }
  return rule;
}

// Both halves are plain decimal numbers, so "3.30" gives minor 30 while "3.3" gives minor 3.
std::optional<DosVersion> ParseVersion(std::string_view text) {
  size_t dot = text.find('.');
  unsigned major = 0, minor = 0;
  if (dot == std::string_view::npos || !ParseNumber(text.substr(0, dot), 10, major) ||
      !ParseNumber(text.substr(dot + 1), 10, minor) || major > 255 || minor > 255) {
    return std::nullopt;
  }
  return DosVersion{static_cast<uint8_t>(major), static_cast<uint8_t>(minor)};
}

}  // namespace

void Reset() { TheScript() = Script{}; }

void AddRule(Rule rule) { TheScript().rules.push_back({std::move(rule), 0}); }

bool LoadRules(std::string_view text) {
  // Gathered locally first, so that an error in a later part leaves the script as it was.
  std::vector<Rule> rules;
  std::optional<DosVersion> version;
  while (!text.empty()) {
    size_t semicolon = text.find(';');
    std::string_view part = text.substr(0, semicolon);
    text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    if (part.empty()) continue;
    if (part.starts_with("version=")) {
      version = ParseVersion(part.substr(8));
      if (!version) return false;
      continue;
    }
    std::optional<Rule> rule = ParseRule(part);
    if (!rule) return false;
    rules.push_back(std::move(*rule));
  }
  // New rules go behind those already present, which therefore keep precedence in Intercept.
  for (Rule& rule : rules) AddRule(std::move(rule));
  if (version) SetVersion(*version);
  return true;
}

void LoadRulesFromEnvironment() {
  // A text that does not parse scripts nothing: the program runs on the healthy host.
  if (const char* rules = std::getenv(kScriptVariable)) (void)LoadRules(rules);
}

std::optional<Answer> Intercept(Service service, std::string_view path) {
  std::optional<Answer> found;
  // The loop goes on after an answer is found because later rules must still count the call. With
  // "open#1=2;open#2=5" the first open raises both counters and answers 2; the second finds the
  // second rule at 2 and answers 5.
  for (ScriptedRule& scripted : TheScript().rules) {
    const Rule& rule = scripted.rule;
    // A call whose path does not match is not counted for that rule.
    if (rule.service != service || !ContainsIgnoringCase(path, rule.path_contains)) continue;
    unsigned call = ++scripted.seen;
    bool fits = rule.occurrence == 0 || call == rule.occurrence ||
                (rule.and_after && call > rule.occurrence);
    if (fits && !found) found = rule.answer;
  }
  return found;
}

DosError Apply(const Answer& answer) {
  DosError error = answer.error;
  if (answer.critical) {
    // The extended error is noted before the handler runs, as DOS does, so that the handler's
    // own 59h call sees it.
    uint16_t noted = static_cast<uint16_t>(DosError::WriteProtect) + answer.critical->code;
    RecordExtendedError(answer.extended != 0 ? answer.extended : noted);
    CriticalAction action = RaiseCriticalError(*answer.critical);
    if (action == CriticalAction::Ignore) return DosError::None;
    // An error number given in the rule wins over FailOnInt24.
    if (error == DosError::None) error = DosError::FailOnInt24;
  }
  // Recorded again after the handler, now with the error the call returns unless x= names another.
  RecordExtendedError(answer.extended != 0 ? answer.extended : static_cast<uint16_t>(error));
  return error;
}

void SetVersion(DosVersion version) { TheScript().version = version; }
std::optional<DosVersion> ScriptedVersion() { return TheScript().version; }

void SetTerminateHook(TerminateHook hook) { TheScript().terminate_hook = hook; }
TerminateHook CurrentTerminateHook() { return TheScript().terminate_hook; }
// Only the pointer is kept: the string must outlive its use here, until another sink or nullptr is
// set or Reset runs.
void CaptureStandardOutput(std::string* sink) { TheScript().captured_output = sink; }
std::string* CapturedStandardOutput() { return TheScript().captured_output; }

void SetStandardHandleInfo(Handle handle, std::optional<uint16_t> info) {
  // Handles beyond the three standard ones are ignored; nullopt takes a scripted value away again.
  if (handle < TheScript().handle_info.size()) TheScript().handle_info[handle] = info;
}
std::optional<uint16_t> StandardHandleInfo(Handle handle) {
  if (handle >= TheScript().handle_info.size()) return std::nullopt;
  return TheScript().handle_info[handle];
}

}  // namespace dos::script
