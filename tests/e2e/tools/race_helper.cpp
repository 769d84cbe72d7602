// A second process for the race tests: it watches a directory with inotify and changes the file
// system at the moment a run reaches a given point, the way a user or another program might.
//
//   pell_race_helper rename WATCH AFTER DELAY_US FROM TO [FROM TO ...]
//     DELAY_US microseconds after the AFTER-th file deleted from WATCH, renames each FROM to
//     its TO, in order.
//     Prints "renamed after N" or, when standard input closes first, "not renamed".
//   pell_race_helper link WATCH NAMES DATA MAX_DELAY_US SEED
//     NAMES is a file of the names a run creates in WATCH, one a line, in the order it creates
//     them. When the run creates one of them, the next name is slipped in as a hard link to
//     the file of that name in the directory DATA, after a random delay of 0 to MAX_DELAY_US
//     microseconds. Runs until standard input
//     closes, then prints "slipped S landed L late E": the links tried, those that stood before
//     the run created that name, and those that came too late (the name was there already).
//
//   pell_race_helper change WATCH NAME CHANGE [CHANGE ...]
//     When NAME is created in WATCH, makes each CHANGE: "write:PATH" appends data to
//     PATH, "touch:PATH" makes an empty file, "remove:PATH" removes a file, "dir:PATH" puts a
//     directory where the file PATH was. Prints "changed", or "not changed" when standard input
//     closes first.
//
//   pell_race_helper swap A B
//     Exchanges the directories A and B (one atomic rename) again and again, as fast as it can,
//     until standard input closes; then puts them back as they were and prints "swapped N".
//
// All print "ready" once the watch is in place; the test starts the run only then.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr size_t kEventBuffer = 64 * 1024;

int Fail(const char* what) {
  std::fprintf(stderr, "pell_race_helper: %s: %s\n", what, std::strerror(errno));
  return 2;
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The events of one read, or none when standard input closed: the test is done with us.
struct Events {
  bool stdin_closed = false;
  std::vector<std::pair<uint32_t, std::string>> items;  // mask, name
};

Events NextEvents(int notify) {
  Events events;
  pollfd fds[2] = {{notify, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  while (poll(fds, 2, -1) < 0) {
    if (errno != EINTR) {
      events.stdin_closed = true;
      return events;
    }
  }
  if (fds[0].revents & POLLIN) {
    alignas(inotify_event) static char buffer[kEventBuffer];
    ssize_t length = read(notify, buffer, sizeof buffer);
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      events.items.emplace_back(event->mask, event->len ? std::string(event->name) : "");
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    return events;
  }
  if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
    char byte;
    if (read(STDIN_FILENO, &byte, 1) <= 0) events.stdin_closed = true;
  }
  return events;
}

void WaitMicroseconds(long microseconds);

int RenameAfterDeletes(const std::string& watch, long after, long delay, char** pairs,
                       int pair_words) {
  int notify = inotify_init1(IN_CLOEXEC);
  if (notify < 0 || inotify_add_watch(notify, watch.c_str(), IN_DELETE) < 0) {
    return Fail("inotify");
  }
  Say("ready");
  long deleted = 0;
  while (true) {
    Events events = NextEvents(notify);
    if (events.stdin_closed) {
      Say("not renamed");
      return 0;
    }
    for (const auto& item : events.items) deleted += (item.first & IN_DELETE) != 0;
    if (deleted < after) continue;
    WaitMicroseconds(delay);
    for (int i = 0; i + 1 < pair_words; i += 2) {
      if (rename(pairs[i], pairs[i + 1]) != 0) return Fail("rename");
    }
    Say("renamed after " + std::to_string(deleted));
    return 0;
  }
}

// Spins rather than sleeps: a sleep of a few microseconds lasts fifty or more.
void WaitMicroseconds(long microseconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
  while (std::chrono::steady_clock::now() < until) {
  }
}

int SlipInLinks(const std::string& watch, const std::string& names_file, const std::string& data,
                long max_delay, unsigned seed) {
  std::vector<std::string> names;
  std::ifstream in(names_file);
  for (std::string line; std::getline(in, line);) names.push_back(line);
  std::map<std::string, size_t> position;
  for (size_t i = 0; i < names.size(); ++i) position[names[i]] = i;

  int notify = inotify_init1(IN_CLOEXEC);
  if (notify < 0 || inotify_add_watch(notify, watch.c_str(), IN_CREATE) < 0) {
    return Fail("inotify");
  }
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delay(0, max_delay);
  std::set<std::string> ours;
  long slipped = 0, landed = 0, late = 0;
  Say("ready");
  while (true) {
    Events events = NextEvents(notify);
    if (events.stdin_closed) break;
    for (const auto& [mask, name] : events.items) {
      auto found = position.find(name);
      if (!(mask & IN_CREATE) || found == position.end() || ours.contains(name)) continue;
      if (found->second + 1 >= names.size()) continue;
      const std::string& next = names[found->second + 1];
      WaitMicroseconds(delay(random));
      ours.insert(next);
      ++slipped;
      if (link((data + "/" + next).c_str(), (watch + "/" + next).c_str()) == 0) {
        ++landed;
      } else if (errno == EEXIST) {
        ++late;
      } else {
        return Fail("link");
      }
    }
  }
  Say("slipped " + std::to_string(slipped) + " landed " + std::to_string(landed) + " late " +
      std::to_string(late));
  return 0;
}

bool MakeChange(const std::string& change) {
  size_t colon = change.find(':');
  if (colon == std::string::npos) return false;
  std::string action = change.substr(0, colon);
  std::string path = change.substr(colon + 1);
  if (action == "write") {
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << "data written after the listing";
    return static_cast<bool>(out);
  }
  if (action == "touch") return static_cast<bool>(std::ofstream(path, std::ios::app));
  if (action == "remove") return unlink(path.c_str()) == 0;
  if (action == "dir") return unlink(path.c_str()) == 0 && mkdir(path.c_str(), 0755) == 0;
  return false;
}

int ChangeOnCreate(const std::string& watch, const std::string& name, char** changes, int count) {
  int notify = inotify_init1(IN_CLOEXEC);
  if (notify < 0 || inotify_add_watch(notify, watch.c_str(), IN_CREATE) < 0) {
    return Fail("inotify");
  }
  Say("ready");
  while (true) {
    Events events = NextEvents(notify);
    if (events.stdin_closed) {
      Say("not changed");
      return 0;
    }
    bool created = false;
    for (const auto& item : events.items) created = created || item.second == name;
    if (!created) continue;
    for (int i = 0; i < count; ++i) {
      if (!MakeChange(changes[i])) return Fail(changes[i]);
    }
    Say("changed");
    return 0;
  }
}

// RENAME_EXCHANGE: both names stay taken at every moment, each by one of the two directories.
constexpr unsigned kRenameExchange = 1 << 1;

bool Exchange(const char* a, const char* b) {
  return syscall(SYS_renameat2, AT_FDCWD, a, AT_FDCWD, b, kRenameExchange) == 0;
}

int SwapUntilDone(const char* a, const char* b) {
  Say("ready");
  long swaps = 0;
  pollfd done = {STDIN_FILENO, POLLIN, 0};
  while (true) {
    // The standard input is asked only now and then: each question costs as much as a swap.
    if (swaps % 64 == 0 && poll(&done, 1, 0) > 0) break;
    if (!Exchange(a, b)) return Fail("renameat2");
    ++swaps;
  }
  if (swaps % 2 == 1 && !Exchange(a, b)) return Fail("renameat2");
  Say("swapped " + std::to_string(swaps));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "rename" && argc >= 7 && argc % 2 == 1) {
    return RenameAfterDeletes(argv[2], std::atol(argv[3]), std::atol(argv[4]), argv + 5, argc - 5);
  }
  if (mode == "link" && argc == 7) {
    return SlipInLinks(argv[2], argv[3], argv[4], std::atol(argv[5]),
                       static_cast<unsigned>(std::strtoul(argv[6], nullptr, 10)));
  }
  if (mode == "change" && argc >= 5) return ChangeOnCreate(argv[2], argv[3], argv + 4, argc - 4);
  if (mode == "swap" && argc == 4) return SwapUntilDone(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: pell_race_helper rename WATCH AFTER DELAY_US FROM TO [FROM TO ...]\n"
               "       pell_race_helper link WATCH NAMES DATA MAX_DELAY_US SEED\n"
               "       pell_race_helper change WATCH NAME CHANGE [CHANGE ...]\n"
               "       pell_race_helper swap A B\n");
  return 2;
}
