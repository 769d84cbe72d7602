// The clocks of <chrono>, read from the kernel.
#include <time.h>

#include <chrono>

namespace std::chrono {
namespace {

template <typename Clock>
typename Clock::time_point Read(clockid_t id) {
  timespec now{};
  clock_gettime(id, &now);
  return typename Clock::time_point(seconds(now.tv_sec) + nanoseconds(now.tv_nsec));
}

}  // namespace

steady_clock::time_point steady_clock::now() noexcept {
  return Read<steady_clock>(CLOCK_MONOTONIC);
}

system_clock::time_point system_clock::now() noexcept {
  return Read<system_clock>(CLOCK_REALTIME);
}

}  // namespace std::chrono
