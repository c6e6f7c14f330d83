#pragma once

#include <time.h>

// The clocks the benchmarks read, in milliseconds. A frame is timed on the wall clock, as the player
// waits for it. Beside it the processor time of every thread of the process tells the work done,
// which a shared machine disturbs less.
inline double clock_ms(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}
inline double wall_ms() { return clock_ms(CLOCK_MONOTONIC); }
inline double process_cpu_ms() { return clock_ms(CLOCK_PROCESS_CPUTIME_ID); }
