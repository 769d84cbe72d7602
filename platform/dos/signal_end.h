// Ends by a signal, which only the host DOS has.
#pragma once

#include <string_view>

namespace dos {

// The host ends a program on SIGTERM and SIGHUP, which DOS does not know. The files that every
// other end of the program removes (`path`, a DOS path, while it is still the file it is now) go
// with such an end as well; Forget takes one off again. Nothing on real DOS.
void RemoveWhenEndedBySignal(std::string_view path);
void ForgetRemovalAtSignal(std::string_view path);

}  // namespace dos
