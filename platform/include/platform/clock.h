// The millisecond clock, Sleep, the time-stamp counter, CPUID and the fixed
// frame clock used by reproducible runs (KORVALE_FIXED_FRAME_MS).
#pragma once

#include "platform/windows_types.h"

// Milliseconds of the monotonic clock, wrapping at 2^32; virtual under the
// fixed frame clock.
DWORD timeGetTime();
// Sleep(0) yields. Also a point where a terminated thread ends.
void Sleep(DWORD milliseconds);

uint64_t ReadTimeStampCounter();
void ReadCpuid(uint32_t function, uint32_t regs[4]);
BOOL TimeStampCounterAvailable();

// Advances the virtual clock by the frame step when the fixed clock is on;
// the display's present calls it once per presented frame.
void FixedClockOnPresent();
bool FixedClockEnabled();
// Called on the advancing thread after each advance of the virtual clock,
// with the new time, before the advancing call returns.
typedef void (*FixedClockListener)(DWORD now);
void AddFixedClockListener(FixedClockListener listener);

// For tests: switch the fixed clock on (frame_ms > 0) with a start value, or
// back to the real clock (frame_ms == 0). Listeners are kept.
void SetFixedClockForTesting(DWORD frame_ms, DWORD start_ms);
