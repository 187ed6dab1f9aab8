// The tool's one time source. The virtual clock lets tests run long chains of time-outs and
// pauses in no real time; it is shared by every thread, hence the mutex.
#include "platform/clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Guards the virtual clock state below.
std::mutex gvClockMutex;
// True while the virtual clock is in use.
bool gvClockVirtual = false;
// Current reading of the virtual clock, in seconds.
double gvClockVirtualNow = 0.0;

double real_now() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
