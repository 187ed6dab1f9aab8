#include "platform/poll_until.h"

#include <time.h>

#include <algorithm>
#include <cerrno>

namespace {

using Clock = std::chrono::steady_clock;

// Waits this short run to the deadline itself; the kernel's slack on them is its 50 us floor.
constexpr auto kShortWait = std::chrono::milliseconds(5);

}  // namespace

int PollUntil(pollfd* p, Clock::time_point deadline) {
    for (;;) {
        p->revents = 0;
        // A poll's time-out may run late by a thousandth of it (1 ms on a 1 s read): a long
        // wait stops a little short of the deadline, and the few ms left are waited again.
        auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
        const bool last = left <= kShortWait;
        if (!last) left -= left / 500;
        // ppoll: to the nanosecond, where poll's whole milliseconds would overshoot.
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        const int r = ::ppoll(p, 1, &ts, nullptr);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0 && !last) continue;
        return r;
    }
}

Clock::time_point DeadlineAfter(double seconds) {
    if (!(seconds > 0)) return Clock::now();
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(std::min(seconds, 1e6)));
}
