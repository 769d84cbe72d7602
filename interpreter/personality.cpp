#include "interpreter/personality.h"

#include "interpreter/text.h"

namespace interp {

Personality PersonalityForProgramName(std::string_view argv0) {
  // A host path or a DOS path: the base name follows the last separator or drive colon.
  size_t slash = argv0.find_last_of("/\\:");
  std::string_view base = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
  return StartsWithIgnoringCase(base, "ndos") ? Personality::Ndos : Personality::Plain;
}

}  // namespace interp
