/*
 * Gives the millisecond clock in seconds and a stopwatch on the low 32 bits of a replaceable cycle
 * counter.
 */
#include "engine/shell/Clock.h"

#include "platform/clock.h"

namespace {
uint32_t cycle_timer_start = 0;
CycleCounterSource cycle_counter = ReadTimeStampCounter;

uint32_t CounterLow() { return static_cast<uint32_t>(cycle_counter()); }
}  // namespace

// timeGetTime wraps after about 49.7 days, and the seconds then start again from 0.
double GetTimeSeconds() { return static_cast<double>(timeGetTime()) * static_cast<double>(0.001f); }

void StartCycleTimer() { cycle_timer_start = CounterLow(); }

uint32_t GetCycleTimerElapsed() {
    uint32_t elapsed = CounterLow() - cycle_timer_start;
    cycle_timer_start = elapsed;
    return elapsed;
}

void SetCycleCounterSourceForTesting(CycleCounterSource source) {
    cycle_counter = source ? source : ReadTimeStampCounter;
}
