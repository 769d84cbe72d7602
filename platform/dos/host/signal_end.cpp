// An end by SIGTERM or SIGHUP, which DOS does not know, removes what every other end of the
// program removes: the files it made for itself, each only while it is still the file made.
#include "platform/dos/signal_end.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>

#include "platform/dos/host/file_host.h"
#include "platform/dos/host/process_host.h"

namespace dos {
namespace {

// Plain data only: the handler reads it in signal context.
struct Removal {
  volatile sig_atomic_t in_use = 0;
  char host_path[PATH_MAX] = {};
  dev_t device = 0;
  ino_t inode = 0;
};
constexpr size_t kMostRemovals = 4;
std::array<Removal, kMostRemovals> g_removals;

constexpr std::array<int, 2> kEndSignals = {SIGTERM, SIGHUP};
// What each end signal did before this handler took it, handed on once the files are gone.
std::array<struct sigaction, kEndSignals.size()> g_previous{};
std::array<bool, kEndSignals.size()> g_caught{};

// Async-signal-safe only: stat(2), unlink(2), sigaction(2), raise(3).
void RemoveAndEnd(int signal_number) {
  for (Removal& removal : g_removals) {
    if (!removal.in_use) continue;
    struct stat status;
    if (stat(removal.host_path, &status) == 0 && status.st_dev == removal.device &&
        status.st_ino == removal.inode) {
      unlink(removal.host_path);
    }
  }
  for (size_t i = 0; i < kEndSignals.size(); ++i) {
    if (kEndSignals[i] != signal_number) continue;
    // The screen's end handler, when it had the signal first, gives the terminal back and ends
    // the process itself.
    if (g_previous[i].sa_handler != SIG_DFL && g_previous[i].sa_handler != SIG_IGN &&
        (g_previous[i].sa_flags & SA_SIGINFO) == 0) {
      g_previous[i].sa_handler(signal_number);
    }
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal_number, &standard, nullptr);
  raise(signal_number);
}

// Taken over the first time a file is noted, after whatever the screen put there; a signal
// ignored by whoever started the program (nohup) stays ignored.
void CatchEndSignals() {
  for (size_t i = 0; i < kEndSignals.size(); ++i) {
    if (g_caught[i]) continue;
    struct sigaction previous {};
    sigaction(kEndSignals[i], nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    sigfillset(&action.sa_mask);
    g_previous[i] = previous;
    g_caught[i] = sigaction(kEndSignals[i], &action, nullptr) == 0;
  }
}

}  // namespace

void RemoveWhenEndedBySignal(std::string_view path) {
  DosResult<host::ResolvedPath> resolved = host::Resolve(path);
  if (!resolved || !resolved->exists || resolved->host_path.size() >= PATH_MAX) return;
  for (Removal& removal : g_removals) {
    if (removal.in_use) continue;
    std::memcpy(removal.host_path, resolved->host_path.c_str(), resolved->host_path.size() + 1);
    removal.device = resolved->status.st_dev;
    removal.inode = resolved->status.st_ino;
    CatchEndSignals();
    removal.in_use = 1;
    return;
  }
}

void ForgetRemovalAtSignal(std::string_view path) {
  DosResult<host::ResolvedPath> resolved = host::Resolve(path);
  for (Removal& removal : g_removals) {
    if (!removal.in_use) continue;
    // A path that no longer resolves is forgotten by its entry's own name.
    if (!resolved || resolved->host_path == removal.host_path) removal.in_use = 0;
  }
}

namespace host {

bool CatchesEndSignal(int signal_number) {
  for (size_t i = 0; i < kEndSignals.size(); ++i) {
    if (kEndSignals[i] == signal_number) return g_caught[i];
  }
  return false;
}

}  // namespace host
}  // namespace dos
