/*
 * Exercises Win32-style events, mutexes, threads, critical sections and handle errors. Tests
 * usually put a lambda in a Body, start it with StartThread, steer it through events or atomics
 * and end with Finish, which waits and closes the handle. The lambdas capture locals by reference,
 * so a test has to see its threads end before its frame goes away. Progress is awaited by polling
 * with Eventually, and a wait with timeout 0 reads an object's state, though a successful one also
 * takes an auto-reset event or a mutex.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/kernel.h"

namespace {

// Generous: waits for something that must happen never time out on a slow,
// loaded machine; tests never depend on how fast it happens.
constexpr DWORD kLongMs = 60000;

using Body = std::function<DWORD()>;

// Adapts CreateThread's plain function pointer to a std::function: the thread parameter is the
// address of the caller's Body, and the Body's result becomes the exit code.
DWORD RunBody(LPVOID body) { return (*static_cast<Body*>(body))(); }

// The body must outlive the thread.
HANDLE StartThread(Body& body, DWORD* thread_id = nullptr) {
    return CreateThread(nullptr, 0, RunBody, &body, 0, thread_id);
}

// Polls with 1 ms sleeps and gives up with false after kLongMs. The condition is tested before the
// deadline, so one that already holds succeeds at once. It runs on the calling thread, so what it
// reads from other threads has to be atomic.
bool Eventually(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Sleep(1);
    }
    return true;
}

// Waits before closing, since closing the handle would not wait for the thread. The checks are
// EXPECTs, so the handle is closed even after a failed wait.
void Finish(HANDLE thread) {
    EXPECT_EQ(WaitForSingleObject(thread, kLongMs), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(thread));
}

}  // namespace

TEST(Events, AutoResetReleasesExactlyOneWaiterPerSet) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    std::atomic<int> waiting{0}, released{0};
    Body waiter = [&]() -> DWORD {
        // Counted just before the wait, so waiting == 2 means that both threads have started, not
        // that both are blocked. The test holds either way: a set auto-reset event stays set until
        // a wait takes it.
        ++waiting;
        EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
        ++released;
        return 0;
    };
    HANDLE first = StartThread(waiter);
    HANDLE second = StartThread(waiter);
    ASSERT_TRUE(Eventually([&] { return waiting == 2; }));

    ASSERT_TRUE(SetEvent(event));
    ASSERT_TRUE(Eventually([&] { return released == 1; }));
    Sleep(50);  // room for a wrongly released second waiter to show
    EXPECT_EQ(released, 1);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);  // the release reset it

    // Set again only after the first release was seen, because two sets with no wait between them
    // would merge into one.
    ASSERT_TRUE(SetEvent(event));
    ASSERT_TRUE(Eventually([&] { return released == 2; }));
    Finish(first);
    Finish(second);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Events, ManualResetReleasesEveryWaiterAndStaysSet) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> released{0};
    Body waiter = [&]() -> DWORD {
        EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
        ++released;
        return 0;
    };
    HANDLE first = StartThread(waiter);
    HANDLE second = StartThread(waiter);
    // There is no need to know that the waiters are blocked yet: the event stays set, so a thread
    // that arrives late passes too.
    ASSERT_TRUE(SetEvent(event));
    Finish(first);
    Finish(second);
    EXPECT_EQ(released, 2);
    // Two waits in a row succeed, so a wait does not reset a manual-reset event.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);

    // Created already set, but auto-reset: the first wait takes the signal and the second times
    // out.
    HANDLE initially_set = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(initially_set, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(initially_set, 0), WAIT_TIMEOUT);
    CloseHandle(initially_set);
}

TEST(Events, WaitTimesOutNoEarlierThanAsked) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(event, 30), WAIT_TIMEOUT);
    // Only the lower bound is checked, as a loaded machine may return much later. The start was
    // taken before the wait, so the measured time covers all of it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    CloseHandle(event);
}

TEST(Events, OneNameIsOneEvent) {
    const char* name = "KESTRAVON_AFX_EVENT1";
    HANDLE first = CreateEventA(nullptr, TRUE, FALSE, name);
    ASSERT_NE(first, nullptr);
    // The last error is how a caller tells a new event from an existing one, since both calls
    // return a valid handle.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateEventA(nullptr, FALSE, TRUE, name);  // the existing event's kind and state stay
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(second, first);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);

    // Set through one handle, seen through another and reset through a third: all of them reach
    // the same event state.
    ASSERT_TRUE(SetEvent(second));
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    HANDLE opened = OpenEventA(EVENT_ALL_ACCESS, FALSE, name);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(ResetEvent(opened));
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);

    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "kestravon_afx_event1"), nullptr);  // names keep their case
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // The name lives as long as a handle to the event does.
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
    // All three handles are closed by now, so the name is gone and the create below makes a new
    // event instead of reporting ERROR_ALREADY_EXISTS.
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, name), nullptr);
    HANDLE again = CreateEventA(nullptr, TRUE, FALSE, name);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(again);
}

TEST(Events, SetFromAThreadThePlatformDidNotStart) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE reply = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> woken{false};
    Body waiter = [&]() -> DWORD {
        EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
        woken = true;
        return 0;
    };
    HANDLE thread = StartThread(waiter);
    // A plain DWORD is enough here, as it is read only after the join.
    DWORD foreign_wait = 0;
    std::thread foreign([&] {
        EXPECT_TRUE(SetEvent(event));
        foreign_wait = WaitForSingleObject(reply, kLongMs);  // waits work there as well
    });
    Finish(thread);
    EXPECT_TRUE(woken);
    // Sent only once the waiter has ended, so the foreign thread stays alive, blocked on reply,
    // until its SetEvent is known to have worked.
    SetEvent(reply);
    foreign.join();
    EXPECT_EQ(foreign_wait, WAIT_OBJECT_0);
    CloseHandle(event);
    CloseHandle(reply);
}

TEST(Mutexes, RecursiveForTheOwnerAndReleasedOnlyByIt) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    // The second wait by the same thread raises its hold to two. With INFINITE, a mutex that did
    // not recurse would hang here.
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);

    std::thread([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
        EXPECT_EQ(WaitForSingleObject(mutex, 20), WAIT_TIMEOUT);
        // A release by a thread that is not the owner fails and leaves the owner's count at two,
        // as the releases below show.
        EXPECT_FALSE(ReleaseMutex(mutex));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    }).join();

    EXPECT_TRUE(ReleaseMutex(mutex));
    std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT); }).join();  // still held once
    // Balances the second wait and frees the mutex, so one more release is refused.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));

    std::thread([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        // Released before the thread ends, so the mutex is not left abandoned.
        EXPECT_TRUE(ReleaseMutex(mutex));
    }).join();
    CloseHandle(mutex);
}

TEST(Mutexes, InitialOwnerHoldsIt) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
    std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT); }).join();
    EXPECT_TRUE(ReleaseMutex(mutex));
    // Initial ownership counts as one acquisition: a single release frees the mutex and the next
    // one fails.
    EXPECT_FALSE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST(Mutexes, OwnerThatEndsGivesWaitAbandonedToTheNextOwner) {
    // A platform thread ends while the next owner already waits for it.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> taken{false};
    Body owner = [&]() -> DWORD {
        EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
        // Set after the wait has succeeded, so once the main thread sees it, the mutex has an
        // owner and the main thread's own wait cannot get there first.
        taken = true;
        WaitForSingleObject(go, INFINITE);
        return 0;  // without ReleaseMutex
    };
    HANDLE thread = StartThread(owner);
    ASSERT_TRUE(Eventually([&] { return taken.load(); }));
    SetEvent(go);
    // The owner may end before or during this wait. Either way ownership passes on, with
    // WAIT_ABANDONED in place of WAIT_OBJECT_0.
    EXPECT_EQ(WaitForSingleObject(mutex, kLongMs), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));  // the abandoned wait made this thread the owner
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // abandoned once only
    EXPECT_TRUE(ReleaseMutex(mutex));
    Finish(thread);

    // A thread the platform did not start, ending while it owns the mutex twice.
    std::thread([&] {
        WaitForSingleObject(mutex, 0);
        WaitForSingleObject(mutex, 0);
    }).join();
    // One wait clears both holds of the ended thread. The new owner holds the mutex once, so the
    // first release succeeds and the second fails.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    CloseHandle(go);
    CloseHandle(mutex);
}

TEST(Threads, HandleIsSignalledAtTheEndWithTheRoutinesResult) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Not atomic, because it is read only after a wait on the thread handle has succeeded.
    DWORD id_inside = 0;
    Body body = [&]() -> DWORD {
        id_inside = GetCurrentThreadId();
        WaitForSingleObject(go, INFINITE);
        return 42;
    };
    DWORD id = 0;
    HANDLE thread = StartThread(body, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    // The body cannot get past go, which is not set yet, so the thread is sure to be unfinished
    // and its exit code reads STILL_ACTIVE.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(thread, kLongMs), WAIT_OBJECT_0);
    // An ended thread stays signalled, so waiting again succeeds too.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_EQ(id_inside, id);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(TerminateThread(thread, 5));  // already ended: the code stays
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    CloseHandle(thread);
    CloseHandle(go);
}

namespace {
// Statics: the thread outlives its handle and may outlive the test's frame.
HANDLE run_on_go = nullptr;
// Polled by the test, which has closed the thread's handle and so cannot wait on it.
std::atomic<bool> run_on_done{false};
DWORD RunOn(LPVOID) {
    WaitForSingleObject(run_on_go, INFINITE);
    run_on_done = true;
    return 0;
}
}  // namespace

TEST(Threads, ClosingTheHandleLetsTheThreadRunOn) {
    run_on_go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, RunOn, nullptr, 0, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    // Set only after the close, so RunOn cannot have finished while its handle was still open.
    SetEvent(run_on_go);
    EXPECT_TRUE(Eventually([] { return run_on_done.load(); }));
}

TEST(Threads, PriorityIsRecordedForValidValues) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Body body = [&]() -> DWORD { return WaitForSingleObject(go, INFINITE); };
    HANDLE thread = StartThread(body);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST));  // even where Linux refuses it
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_HIGHEST);
    // The refused value leaves the last accepted priority in place.
    EXPECT_FALSE(SetThreadPriority(thread, 7));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_HIGHEST);
    SetEvent(go);
    Finish(thread);
    CloseHandle(go);
}

TEST(Threads, TerminateEndsTheTargetAtItsWaitAndRunsNothingAfter) {
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE set = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE audio_mutex = CreateMutexA(nullptr, FALSE, nullptr);
    std::atomic<DWORD> unwound_wait{0};
    // One way for the target to block. With wait_until_started false, termination may arrive
    // before the body has begun or when it is already inside its call.
    struct Case {
        const char* name;
        std::function<void()> blocking_call;
        bool wait_until_started;
    };
    // The Sleep loop never ends by itself, so that case needs termination to take effect amid many
    // short sleeps rather than in one endless wait.
    const Case cases[] = {
        {"event", [&] { WaitForSingleObject(never, INFINITE); }, true},
        // The terminating thread holds the mutex, as StopAudio does.
        {"mutex held by the terminator", [&] { WaitForSingleObject(audio_mutex, INFINITE); }, true},
        {"Sleep", [&] { for (;;) Sleep(1); }, true},
        {"event, before the thread has run", [&] { WaitForSingleObject(never, INFINITE); }, false},
        // Objects on the target's stack are destroyed, and their own waits still work.
        {"event, with a waiting destructor",
         [&] {
             // Declared before the endless wait, so it is alive when termination arrives. It
             // writes through a reference to the test's frame, because the guard itself is gone
             // once the thread has unwound.
             struct WaitsWhenDestroyed {
                 HANDLE event;
                 std::atomic<DWORD>& result;
                 ~WaitsWhenDestroyed() { result = WaitForSingleObject(event, 0); }
             } guard{set, unwound_wait};
             WaitForSingleObject(never, INFINITE);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> started{false}, after_wait{false};
        Body body = [&]() -> DWORD {
            started = true;
            c.blocking_call();
            after_wait = true;
            return 1;
        };
        // Taken in each round, so that the mutex case has something to block on, and released at
        // the end of the round. WAIT_ABANDONED here would mean that a terminated target had come
        // to own it.
        ASSERT_EQ(WaitForSingleObject(audio_mutex, 0), WAIT_OBJECT_0);
        HANDLE thread = StartThread(body);
        if (c.wait_until_started) {
            ASSERT_TRUE(Eventually([&] { return started.load(); }));
        }
        EXPECT_TRUE(TerminateThread(thread, 77));
        EXPECT_FALSE(after_wait);
        // A zero timeout passes only if the target has ended by the time TerminateThread returns.
        // The Body and the atomics of this round depend on that too, as they go out of scope with
        // it.
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(thread, &code));
        // 77 is the code given to TerminateThread; a body that ran to its end would have given 1.
        EXPECT_EQ(code, 77u);
        EXPECT_TRUE(ReleaseMutex(audio_mutex));  // the terminator still owns it
        CloseHandle(thread);
    }
    EXPECT_EQ(unwound_wait, WAIT_OBJECT_0);
    CloseHandle(never);
    CloseHandle(set);
    CloseHandle(audio_mutex);
}

TEST(CriticalSections, RecursiveAndExclusive) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    long counter = 0;  // guarded by the section only
    Body body = [&]() -> DWORD {
        for (int i = 0; i < 20000; ++i) {
            // Entered twice, so it takes two leaves before the other thread can get in.
            EnterCriticalSection(&section);
            EnterCriticalSection(&section);
            ++counter;
            LeaveCriticalSection(&section);
            LeaveCriticalSection(&section);
        }
        return 0;
    };
    HANDLE first = StartThread(body);
    HANDLE second = StartThread(body);
    Finish(first);
    Finish(second);
    // Two threads of 20000 rounds each. If the section let both in at once, lost updates could
    // leave the total below 40000.
    EXPECT_EQ(counter, 40000);
    DeleteCriticalSection(&section);
}

TEST(CriticalSections, DeletedByTheThreadThatHoldsIt) {
    // The shell's teardown enters its input lock and then deletes it.
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    // Two enters are still outstanding; the delete needs no matching leaves and sets impl to null.
    DeleteCriticalSection(&section);
    EXPECT_EQ(section.impl, nullptr);

    // Zeroed by the braces only. Such a section can be entered, left and deleted without
    // InitializeCriticalSection, and deleting a null pointer is accepted.
    CRITICAL_SECTION never_initialised{};
    EnterCriticalSection(&never_initialised);
    LeaveCriticalSection(&never_initialised);
    DeleteCriticalSection(&never_initialised);
    DeleteCriticalSection(nullptr);
}

TEST(Handles, BadHandlesFailWithoutACrash) {
    HANDLE closed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    // The closed handle has to stay invalid although an event and a mutex were created after it,
    // so neither of them may be given its value.
    for (HANDLE bad : {HANDLE(nullptr), INVALID_HANDLE_VALUE, closed, reinterpret_cast<HANDLE>(0x7FFFFFF0)}) {
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
        // Must fail at once; a real wait without a timeout would hang the test.
        EXPECT_EQ(WaitForSingleObject(bad, INFINITE), WAIT_FAILED);
        EXPECT_FALSE(SetEvent(bad));
        EXPECT_FALSE(ResetEvent(bad));
        EXPECT_FALSE(ReleaseMutex(bad));
        EXPECT_FALSE(TerminateThread(bad, 0));
        // A marker value: the failed call must leave the output alone.
        DWORD code = 9;
        EXPECT_FALSE(GetExitCodeThread(bad, &code));
        EXPECT_EQ(code, 9u);
        EXPECT_FALSE(SetThreadPriority(bad, THREAD_PRIORITY_HIGHEST));
        EXPECT_EQ(GetThreadPriority(bad), THREAD_PRIORITY_ERROR_RETURN);
    }
    // Handles of the wrong kind.
    EXPECT_FALSE(SetEvent(mutex));
    // From here the handles are open, but of a kind that the call does not accept.
    EXPECT_FALSE(ReleaseMutex(event));
    EXPECT_FALSE(TerminateThread(event, 0));
    EXPECT_FALSE(GetExitCodeThread(mutex, nullptr));
    CloseHandle(event);
    CloseHandle(mutex);

    // A null routine and the creation flag 0x4 are both refused with a null handle, so there is no
    // thread to wait for.
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    Body body = []() -> DWORD { return 0; };
    EXPECT_EQ(CreateThread(nullptr, 0, RunBody, &body, 0x4 /* suspended */, nullptr), nullptr);
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, nullptr), nullptr);
    // Unlike CreateEventA, this call refuses a name.
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "named"), nullptr);
}

TEST(Handles, LastErrorIsPerThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    std::thread([] {
        // A new thread starts with 0, not its creator's value, and what it sets does not reach the
        // creator.
        EXPECT_EQ(GetLastError(), 0u);
        SetLastError(ERROR_FILE_NOT_FOUND);
    }).join();
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(Threads, StackSizeIsHonouredOrDefaulted) {
    Body body = []() -> DWORD {
        char scratch[4096] = {};
        scratch[sizeof scratch - 1] = 1;
        return scratch[sizeof scratch - 1];
    };
    // A size of 1 is less than the 4096 bytes that the body puts on its stack, so the exit code 1
    // shows that such a request still gets a usable stack.
    for (size_t size : {size_t(0), size_t(1), size_t(256 * 1024)}) {
        HANDLE thread = CreateThread(nullptr, size, RunBody, &body, 0, nullptr);
        ASSERT_NE(thread, nullptr) << size;
        EXPECT_EQ(WaitForSingleObject(thread, kLongMs), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeThread(thread, &code);
        EXPECT_EQ(code, 1u) << size;
        CloseHandle(thread);
    }
}
