// The time every blocking wait of the tool goes by. Normally the steady clock; tests switch to a
// virtual clock so that long sequences of time-outs and pauses run in no real time.
#pragma once

// Seconds since an arbitrary start; monotonic.
double ClockNow();
// Blocks for the given seconds (no events are processed). On the virtual clock it only advances.
void ClockSleep(double seconds);
// Blocks until ClockNow() reaches `when` (returns at once when it has). On the virtual clock it
// only advances, to `when` if that is later.
void ClockSleepUntil(double when);
// Virtual clock on or off. Switching on starts it at the current real reading.
void ClockSetVirtual(bool on);
bool ClockIsVirtual();
// On the virtual clock: move time forward (no effect on the real clock).
void ClockAdvance(double seconds);
