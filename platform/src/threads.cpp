// Threads: CreateThread, priorities, cooperative termination and the
// per-thread state that every wait uses.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <exception>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "handle_table.h"
#include "platform/kernel.h"
#include "thread_internal.h"

namespace platform_internal {

namespace {

// Runs threads as detached pthreads and keeps the per-thread state that waits and mutexes rely on.
// CreateThread hands a ThreadState to ThreadMain and returns a handle to a ThreadObject that
// shares it; ThreadMain runs the routine, and EndThread then publishes the exit code and wakes the
// waiters. Termination is cooperative: TerminateThread records a request and wakes every waiter,
// and the target throws at its next TerminationPoint and unwinds to ThreadMain. The lock and
// signal here also serve events and mutexes.
struct Kernel {
    std::mutex lock;
    std::condition_variable signal;
};

Kernel& TheKernel() {
    static Kernel* kernel = new Kernel;  // never destroyed: threads may outlive statics
    return *kernel;
}

// Atomic because ids are drawn without the kernel lock.
std::atomic<DWORD> next_thread_id{1};

// Thrown at a termination point; only ThreadMain catches it. Not derived
// from std::exception, so that handlers for those let it pass.
struct ThreadTermination {};

// The calling thread's state. Its destructor runs when the thread ends,
// also for threads that the platform did not start, so that their mutexes
// are abandoned rather than held for ever.
struct CurrentThreadHolder {
    std::shared_ptr<ThreadState> state;
    ~CurrentThreadHolder() {
        if (!state) return;
        auto lock = LockKernel();
        // For a thread that went through EndThread the list is already empty, and this does
        // nothing.
        AbandonMutexes(*state);
    }
};

thread_local CurrentThreadHolder current_thread;

class ThreadObject : public KernelObject {
public:
    explicit ThreadObject(std::shared_ptr<ThreadState> state) : state(std::move(state)) {}

    DWORD Wait(DWORD milliseconds) override {
        auto lock = LockKernel();
        return KernelWait(lock, milliseconds, [this]() -> std::optional<DWORD> {
            // Never set back to false, so every later wait on an ended thread succeeds at once.
            if (state->ended) return WAIT_OBJECT_0;
            return std::nullopt;
        });
    }

    std::shared_ptr<ThreadState> state;
};

// Linux gives each thread its own nice value; a higher Windows priority is
// a lower nice value. Raising it needs privilege, so failures are ignored.
void ApplyPriority(const ThreadState& thread) {
    // Before the thread runs there is no id to apply the priority to; ThreadMain applies the
    // stored one later. After it has ended, the system may have given the id to another thread.
    if (thread.kernel_tid == 0 || thread.ended) return;
    // With a base of 5, priority 2 gives nice 3. With a base of 10, priority -15 would give 25 and
    // is held at 19.
    int nice = std::clamp(thread.base_nice - thread.priority, -20, 19);
    setpriority(PRIO_PROCESS, static_cast<id_t>(thread.kernel_tid), nice);
}

bool ValidPriority(int priority) {
    return (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST) ||
           priority == THREAD_PRIORITY_TIME_CRITICAL || priority == THREAD_PRIORITY_IDLE;
}

// The mutexes, the exit code and the ended flag change in one hold of the lock, so a thread that
// sees the end also finds the exit code set and the mutexes free.
void EndThread(ThreadState& state, DWORD exit_code) {
    auto lock = LockKernel();
    AbandonMutexes(state);
    state.exit_code = exit_code;
    state.ended = true;
    WakeWaiters();
}

void* ThreadMain(void* argument) {
    std::unique_ptr<std::shared_ptr<ThreadState>> handed_over(static_cast<std::shared_ptr<ThreadState>*>(argument));
    std::shared_ptr<ThreadState> state = *handed_over;
    // Set before anything calls CurrentThread, which would otherwise make a second state with
    // another id.
    current_thread.state = state;
    {
        auto lock = LockKernel();
        state->kernel_tid = static_cast<int>(gettid());
        // A nice value of -1 is valid and looks like getpriority's error return, so only errno,
        // cleared first, tells them apart.
        errno = 0;
        int nice = getpriority(PRIO_PROCESS, 0);
        state->base_nice = errno == 0 ? nice : 0;
        // SetThreadPriority may have run before this thread had a kernel id, and then it could
        // only store the value.
        if (state->priority != THREAD_PRIORITY_NORMAL) ApplyPriority(*state);
    }
    DWORD exit_code;
    // The first termination point is inside the try as well, because an exception leaving this
    // function would end the process.
    try {
        TerminationPoint();  // terminated before it ever ran
        exit_code = state->start(state->parameter);
    } catch (const ThreadTermination&) {
        auto lock = LockKernel();
        exit_code = state->terminate_code;
    }
    EndThread(*state, exit_code);
    return nullptr;
}

std::shared_ptr<ThreadState> LookupThread(HANDLE handle) {
    auto thread = LookupHandleAs<ThreadObject>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return thread->state;
}

}  // namespace

std::unique_lock<std::mutex> LockKernel() { return std::unique_lock<std::mutex>(TheKernel().lock); }
std::condition_variable& KernelSignal() { return TheKernel().signal; }

// Touches only the calling thread's own holder and takes no lock, so it can be called with the
// kernel lock held, as KernelWait does.
ThreadState& CurrentThread() {
    if (!current_thread.state) {
        current_thread.state = std::make_shared<ThreadState>();
        current_thread.state->id = next_thread_id++;
    }
    return *current_thread.state;
}

// The exception count is that of the calling thread, so the state passed in must be the caller's
// own.
bool ShouldTerminate(const ThreadState& thread) {
    return thread.terminate_requested.load() && std::uncaught_exceptions() == 0;
}

void TerminationPoint() {
    // Read directly, so that a thread without a state does not get one made here.
    ThreadState* self = current_thread.state.get();
    if (self && self->platform_thread && ShouldTerminate(*self)) throw ThreadTermination{};
}

}  // namespace platform_internal

using platform_internal::LockKernel;
using platform_internal::ThreadState;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t stack_size, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, DWORD* thread_id) {
    if (!start || flags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto state = std::make_shared<ThreadState>();
    state->id = platform_internal::next_thread_id++;
    state->platform_thread = true;
    state->start = start;
    state->parameter = parameter;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // No thread joins these; their end is seen through the ended flag in the shared state.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stack_size != 0) {
        // Windows never gives less than 64 KiB either.
        long page = sysconf(_SC_PAGESIZE);
        size_t size = std::max<size_t>({stack_size, static_cast<size_t>(PTHREAD_STACK_MIN), size_t{64 * 1024}});
        // Rounds up to whole pages: with 4096-byte pages, 70000 becomes 18 pages, or 73728 bytes.
        size = (size + page - 1) / page * page;
        pthread_attr_setstacksize(&attributes, size);  // on failure the default stays
    }
    // The new thread gets a reference of its own, since this call may return before ThreadMain has
    // run.
    auto* handed_over = new std::shared_ptr<ThreadState>(state);
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, platform_internal::ThreadMain, handed_over);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        // ThreadMain did not start, so nothing else frees this.
        delete handed_over;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The thread may already have ended by now; the local reference keeps its state readable.
    if (thread_id) *thread_id = state->id;
    return platform_internal::AddHandle(std::make_shared<platform_internal::ThreadObject>(state));
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
    std::shared_ptr<ThreadState> thread = platform_internal::LookupThread(handle);
    if (!thread) return FALSE;
    if (!platform_internal::ValidPriority(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto lock = LockKernel();
    thread->priority = priority;
    platform_internal::ApplyPriority(*thread);
    return TRUE;
}

int GetThreadPriority(HANDLE handle) {
    std::shared_ptr<ThreadState> thread = platform_internal::LookupThread(handle);
    if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
    auto lock = LockKernel();
    return thread->priority;
}

BOOL TerminateThread(HANDLE handle, DWORD exit_code) {
    std::shared_ptr<ThreadState> target = platform_internal::LookupThread(handle);
    if (!target) return FALSE;
    auto lock = LockKernel();
    // The first request decides the exit code. A later call leaves it alone and waits for the same
    // end; for an ended thread nothing changes and the wait below returns at once.
    if (!target->ended && !target->terminate_requested) {
        target->terminate_code = exit_code;
        target->terminate_requested = true;
        platform_internal::WakeWaiters();
    }
    if (target.get() == &platform_internal::CurrentThread()) {
        // A thread that terminates itself ends here.
        lock.unlock();
        platform_internal::TerminationPoint();
        return FALSE;  // only while already unwinding
    }
    // Success means that the target has unwound and ended, so a busy target holds the caller here
    // until it reaches a termination point. The wait releases the kernel lock, which the target
    // needs to end.
    platform_internal::KernelWait(lock, INFINITE, [&]() -> std::optional<DWORD> {
        if (target->ended) return WAIT_OBJECT_0;
        return std::nullopt;
    });
    return TRUE;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exit_code) {
    std::shared_ptr<ThreadState> thread = platform_internal::LookupThread(handle);
    if (!thread || !exit_code) {
        // For a bad handle LookupThread has already set the error.
        if (thread) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto lock = LockKernel();
    *exit_code = thread->ended ? thread->exit_code : STILL_ACTIVE;
    return TRUE;
}

DWORD GetCurrentThreadId() { return platform_internal::CurrentThread().id; }
