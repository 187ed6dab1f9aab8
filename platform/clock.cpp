// The tool's one time source. The virtual clock lets tests run long chains of time-outs and
// pauses in no real time; it is shared by every thread, hence the mutex.
#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace {

// Guards the virtual clock state below.
std::mutex gvClockMutex;
// True while the virtual clock is in use.
bool gvClockVirtual = false;
// Current reading of the virtual clock, in seconds.
double gvClockVirtualNow = 0.0;

// The real clock's zero: readings are seconds since it.
const std::chrono::steady_clock::time_point gvClockStart = std::chrono::steady_clock::now();

double real_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - gvClockStart).count();
}

}  // namespace

double ClockNow() {
    {
        std::lock_guard<std::mutex> lock(gvClockMutex);
        if (gvClockVirtual) return gvClockVirtualNow;
    }
    return real_now();
}

void ClockSleep(double seconds) {
    if (!(seconds > 0)) return;  // also rejects NaN
    {
        std::lock_guard<std::mutex> lock(gvClockMutex);
        if (gvClockVirtual) {
            gvClockVirtualNow += seconds;
            return;
        }
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void ClockSleepUntil(double when) {
    {
        std::lock_guard<std::mutex> lock(gvClockMutex);
        if (gvClockVirtual) {
            if (when > gvClockVirtualNow) gvClockVirtualNow = when;
            return;
        }
    }
    if (!std::isfinite(when)) return;
    // One absolute sleep on the steady clock's own time base (CLOCK_MONOTONIC): no reading of
    // the clock before it, and no drift from the time spent since the deadline was set.
    const auto at = gvClockStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(when));
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch());
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns.count() / 1000000000);
    ts.tv_nsec = static_cast<long>(ns.count() % 1000000000);
    if (ts.tv_sec < 0) return;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void ClockSetVirtual(bool on) {
    const double now = real_now();
    std::lock_guard<std::mutex> lock(gvClockMutex);
    if (on && !gvClockVirtual) gvClockVirtualNow = now;
    gvClockVirtual = on;
}

bool ClockIsVirtual() {
    std::lock_guard<std::mutex> lock(gvClockMutex);
    return gvClockVirtual;
}

void ClockAdvance(double seconds) {
    if (!(seconds > 0)) return;
    std::lock_guard<std::mutex> lock(gvClockMutex);
    if (gvClockVirtual) gvClockVirtualNow += seconds;
}
