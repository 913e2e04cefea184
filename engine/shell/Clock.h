// The wall clock in seconds and the cycle-counter stopwatch.
#pragma once

#include <cstdint>

double GetTimeSeconds();

void StartCycleTimer();
// Counter ticks since the stored start, modulo 2^32; the result also becomes
// the new start.
uint32_t GetCycleTimerElapsed();

// For tests: replace the time-stamp counter (null restores it).
typedef uint64_t (*CycleCounterSource)();
void SetCycleCounterSourceForTesting(CycleCounterSource source);
