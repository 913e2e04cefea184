/*
 * Supplies millisecond time and sleeping from the system's monotonic clock or from a simulated
 * one. The simulated clock moves only through Advance, which Sleep, each presented frame and long
 * runs of unchanged reads call, and which then tells the listeners the new time. The choice is
 * made once, at the first use, from the environment or by the test setter.
 */
#include "platform/clock.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sched.h>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define KORVALE_X86 1
#endif

#include "thread_internal.h"

namespace {

constexpr DWORD kFixedClockStart = 65536;
// A busy wait that reads the clock this often without an advance moves it on
// by 1 ms, so that a scripted run never hangs on it.
constexpr int kReadsBeforeNudge = 10000;

struct FixedClock {
    std::once_flag configured;
    std::atomic<bool> enabled{false};
    std::atomic<DWORD> frame_ms{0};
    std::atomic<DWORD> now{kFixedClockStart};
    std::mutex listeners_lock;
    std::vector<FixedClockListener> listeners;
};

FixedClock& Fixed() {
    static FixedClock* clock = new FixedClock;  // never destroyed: threads may outlive statics
    return *clock;
}

void ConfigureFromEnvironment(FixedClock& clock) {
    const char* value = getenv("KORVALE_FIXED_FRAME_MS");
    if (!value) return;
    char* end = nullptr;
    // strtol reports overflow only through errno and never clears it, so an old error must be
    // wiped first.
    errno = 0;
    long frame = strtol(value, &end, 10);
    if (end == value || *end != '\0' || errno != 0 || frame < 1 || frame > 1000) {
        fprintf(stderr, "KORVALE_FIXED_FRAME_MS=\"%s\" is not an integer from 1 to 1000; using the real clock\n",
                value);
        return;
    }
    clock.frame_ms = static_cast<DWORD>(frame);
    clock.now = kFixedClockStart;
    // Set last, so that a thread that sees the clock enabled also sees its frame length and start.
    clock.enabled = true;
}

FixedClock& ConfiguredFixed() {
    FixedClock& clock = Fixed();
    std::call_once(clock.configured, ConfigureFromEnvironment, clock);
    return clock;
}

void Advance(FixedClock& clock, DWORD milliseconds) {
    // fetch_add returns the old value; adding the step again gives the time this call reached,
    // even if other threads advance meanwhile.
    DWORD now = clock.now.fetch_add(milliseconds) + milliseconds;
    std::vector<FixedClockListener> listeners;
    {
        std::lock_guard<std::mutex> guard(clock.listeners_lock);
        // Copied so that the listeners run without the lock; one that registers another listener
        // would otherwise deadlock.
        listeners = clock.listeners;
    }
    for (FixedClockListener listener : listeners) listener(now);
}

DWORD RealMilliseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // Cutting to 32 bits makes the time wrap after about 49.7 days; unsigned differences stay
    // right across the wrap.
    return static_cast<DWORD>(ms);
}

DWORD FixedMilliseconds(FixedClock& clock) {
    // Counted per thread, so one thread's reads do not push another towards the nudge. After a
    // first read of 65536, the next 9999 reads return 65536 and the one after moves the clock to
    // 65537.
    thread_local DWORD last_seen = 0;
    thread_local int reads = 0;
    DWORD now = clock.now.load();
    if (now != last_seen) {
        last_seen = now;
        reads = 0;
        return now;
    }
    if (++reads >= kReadsBeforeNudge) {
        reads = 0;
        Advance(clock, 1);
        now = clock.now.load();
        last_seen = now;
    }
    return now;
}

}  // namespace

DWORD timeGetTime() {
    FixedClock& clock = ConfiguredFixed();
    return clock.enabled ? FixedMilliseconds(clock) : RealMilliseconds();
}

void Sleep(DWORD milliseconds) {
    platform_internal::TerminationPoint();
    FixedClock& clock = ConfiguredFixed();
    if (clock.enabled) {
        // No real time passes: the simulated clock jumps and the thread only yields.
        if (milliseconds) Advance(clock, milliseconds);
        sched_yield();
    } else if (milliseconds == 0) {
        sched_yield();
    } else {
        timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
        // An interrupted nanosleep writes the time left into ts, so the loop sleeps just the
        // remainder. 2500 ms starts as 2 s and 500000000 ns.
        while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
        }
    }
    platform_internal::TerminationPoint();
}

void FixedClockOnPresent() {
    FixedClock& clock = ConfiguredFixed();
    if (clock.enabled) Advance(clock, clock.frame_ms);
}

bool FixedClockEnabled() { return ConfiguredFixed().enabled; }

void AddFixedClockListener(FixedClockListener listener) {
    // Uses Fixed, so registering a listener does not yet settle the clock from the environment.
    FixedClock& clock = Fixed();
    std::lock_guard<std::mutex> guard(clock.listeners_lock);
    clock.listeners.push_back(listener);
}

void SetFixedClockForTesting(DWORD frame_ms, DWORD start_ms) {
    FixedClock& clock = Fixed();
    // Uses up the once flag, so that a later first read does not overwrite these settings from the
    // environment. A frame_ms of 0 selects the real clock.
    std::call_once(clock.configured, [] {});
    clock.frame_ms = frame_ms;
    clock.now = start_ms;
    clock.enabled = frame_ms > 0;
}

uint64_t ReadTimeStampCounter() {
#ifdef KORVALE_X86
    return __rdtsc();
#else
    // Counts nanoseconds here, not processor cycles.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
#endif
}

void ReadCpuid(uint32_t function, uint32_t regs[4]) {
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
#ifdef KORVALE_X86
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Fails for a function the processor does not support; regs then stays all zero.
    if (__get_cpuid(function, &a, &b, &c, &d)) {
        regs[0] = a;
        regs[1] = b;
        regs[2] = c;
        regs[3] = d;
    }
#else
    (void)function;
#endif
}

BOOL TimeStampCounterAvailable() {
#ifdef KORVALE_X86
    return TRUE;
#else
    return FALSE;
#endif
}
