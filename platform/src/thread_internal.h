// What the thread layer offers the rest of the platform.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/windows_types.h"

namespace platform_internal {

class MutexObject;

// Per-thread state. Threads that the platform starts get it before their
// routine runs; every other thread (the first one, std::thread, SDL's) gets
// it on first use. Fields other than the atomics are guarded by the kernel lock.
struct ThreadState {
    DWORD id = 0;
    bool platform_thread = false;  // started by CreateThread: only these can be terminated
    std::atomic<bool> terminate_requested{false};
    DWORD terminate_code = 0;
    bool ended = false;
    DWORD exit_code = STILL_ACTIVE;
    int priority = 0;
    int kernel_tid = 0;  // 0 until the thread runs
    int base_nice = 0;
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    std::vector<std::shared_ptr<MutexObject>> owned_mutexes;
};

ThreadState& CurrentThread();

// Every event, mutex and thread end changes state under this one lock and
// wakes every waiter, and each waiter re-checks its own object. The
// objects are few and rarely signalled, so one lock keeps termination
// simple: a terminated thread is woken wherever it waits.
std::unique_lock<std::mutex> LockKernel();
std::condition_variable& KernelSignal();
inline void WakeWaiters() { KernelSignal().notify_all(); }

// A point where a thread that TerminateThread has asked to end stops: it
// unwinds with the platform's private exception, which only the platform's
// thread start routine catches. Does nothing on other threads, or while the
// thread already unwinds (a destructor that waits must not end the process).
void TerminationPoint();
bool ShouldTerminate(const ThreadState& thread);

// Releases, as abandoned, every mutex that the thread still owns. Called
// with the kernel lock held when a thread ends.
void AbandonMutexes(ThreadState& thread);

// Waits with the kernel lock held until try_take gives a wait result, the
// time runs out (WAIT_TIMEOUT) or the calling thread is terminated.
// try_take runs under the lock and takes the object when it can.
template <typename TryTake>
DWORD KernelWait(std::unique_lock<std::mutex>& lock, DWORD milliseconds, TryTake try_take) {
    ThreadState& self = CurrentThread();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (ShouldTerminate(self)) {
            lock.unlock();
            TerminationPoint();  // unwinds
            lock.lock();
        }
        if (std::optional<DWORD> result = try_take()) return *result;
        if (milliseconds == INFINITE) {
            KernelSignal().wait(lock);
        } else {
            if (std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
            KernelSignal().wait_until(lock, deadline);
        }
    }
}

}  // namespace platform_internal
