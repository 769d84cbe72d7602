// Ends by a signal on real DOS: there are none.
#include "platform/dos/signal_end.h"

namespace dos {

// DOS ends no program by a signal.
void RemoveWhenEndedBySignal(std::string_view) {}
void ForgetRemovalAtSignal(std::string_view) {}

}  // namespace dos
