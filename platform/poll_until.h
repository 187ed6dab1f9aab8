// Waiting on one descriptor until a deadline, on time.
#pragma once

#include <poll.h>

#include <chrono>

// ppoll() on p until it is ready or the deadline passes: what ppoll returns (> 0 ready, 0 timed
// out, < 0 failed with errno set); interrupted waits go on. The time-out ends within the
// kernel's usual 50 us slack, not the thousandth of the wait it allows a long poll.
int PollUntil(pollfd* p, std::chrono::steady_clock::time_point deadline);

// The deadline `seconds` from now (now for zero, a negative or NaN time; at most 1e6 s ahead).
std::chrono::steady_clock::time_point DeadlineAfter(double seconds);
