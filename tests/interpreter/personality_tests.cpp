/*
 * Checks that the last part of the program's path, after either kind of slash and with or without
 * its extension, decides the personality: "ndos" in any case gives Ndos, and the other names
 * tried, even an empty one, give Plain.
 */
#include "interpreter/personality.h"

#include <gtest/gtest.h>

namespace interp {
namespace {

TEST(Personality, ChosenByTheNameTheProgramRunsUnder) {
  const std::pair<std::string_view, Personality> cases[] = {
      {"/usr/libexec/pellaxo/ndos.com", Personality::Ndos},
      {"NDOS.COM", Personality::Ndos},
      {"C:\\TOOLS\\NdOs", Personality::Ndos},
      {"/opt/ndos/command.com", Personality::Plain},  // the directory does not count
      {"/usr/libexec/pellaxo/command.com", Personality::Plain},
      {"4dos.com", Personality::Plain},
      {"", Personality::Plain},
  };
  for (const auto& [name, personality] : cases) {
    EXPECT_EQ(PersonalityForProgramName(name), personality) << name;
  }
}

}  // namespace
}  // namespace interp
