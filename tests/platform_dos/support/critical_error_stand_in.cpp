// Until the machine services land: DOS's own critical-error handler, which answers Fail. Weak,
// so that the real one wins as soon as it is linked.
#include "platform/dos/machine.h"

namespace dos {

__attribute__((weak)) CriticalAction RaiseCriticalError(const CriticalError&) {
  return CriticalAction::Fail;
}

}  // namespace dos
