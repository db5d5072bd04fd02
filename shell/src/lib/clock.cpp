/*
 * Backs the shell's clock with the monotonic steady clock, so changes to the system time never
 * move it.
 */
#include <thread>

#include "shell/src/lib/platform.hpp"

namespace zenmora::shell {

Clock::Moment SteadyClock::now() {
    return std::chrono::duration_cast<Moment>(std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::sleepFor(std::chrono::nanoseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace zenmora::shell
