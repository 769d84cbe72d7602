// The host's signals as DOS's interrupts: a divide fault (SIGFPE) enters whatever the
// divide-error vector holds, and SIGINT follows the Ctrl-Break checking flag.
#include <csignal>

#include "platform/dos/host/process_host.h"
#include "platform/video/terminal.h"

namespace dos::host {
namespace {

// In signal context: only the program's handler and async-signal-safe calls.
void OnDivideError(int signal_number) {
  if (TrapHandler handler = TrapHandlerInVector(kVectorDivideError)) {
    // The program's handler ends the process; it does not come back here.
    handler();
  }
  // The vector holds the BIOS's handler, which does not exist: the host's default action.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

bool g_divide_fault_caught = false;

}  // namespace

void InstallSignalHandling() {
  if (g_divide_fault_caught) return;
  // Read once outside signal context, so that the handler never sets the vector table up.
  (void)TrapHandlerInVector(kVectorDivideError);
  struct sigaction action {};
  action.sa_handler = OnDivideError;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
  g_divide_fault_caught = true;
}

bool CatchesSignal(int signal_number) {
  if (signal_number == SIGFPE) return g_divide_fault_caught;
  return CatchesEndSignal(signal_number) || video::CatchesSignal(signal_number);
}

void ApplyBreakChecking(bool on) {
  // With checking off DOS gives Ctrl-Break to no one: the host's interrupt is ignored.
  std::signal(SIGINT, on ? SIG_DFL : SIG_IGN);
}

}  // namespace dos::host
