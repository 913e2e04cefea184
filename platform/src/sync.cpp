// Events, mutexes, WaitForSingleObject and critical sections.
#include <map>
#include <string>
#include <thread>

#include "handle_table.h"
#include "platform/kernel.h"
#include "thread_internal.h"

namespace platform_internal {

namespace {

// Keeps waitable events and mutexes under one process-wide kernel lock, and critical sections
// under a lock of their own each. WaitForSingleObject turns a handle into its object and calls
// that object's Wait, which gives KernelWait a lambda that tests and takes the object with the
// kernel lock held. A change that can let a waiter through ends in WakeWaiters, after which the
// waiters test their own objects again. A held mutex is recorded both in the object and in its
// owner's ThreadState, so that a thread's end can free it.
class EventObject : public KernelObject {
public:
    EventObject(bool manual_reset, bool signalled) : manual_reset(manual_reset), signalled(signalled) {}

    DWORD Wait(DWORD milliseconds) override {
        auto lock = LockKernel();
        // The test and the reset share one hold of the lock. With two waiters on an auto-reset
        // event, one SetEvent lets the first through, and the second finds signalled false and
        // sleeps again.
        return KernelWait(lock, milliseconds, [this]() -> std::optional<DWORD> {
            if (!signalled) return std::nullopt;
            if (!manual_reset) signalled = false;  // releases this waiter only
            return WAIT_OBJECT_0;
        });
    }

    const bool manual_reset;
    bool signalled;  // under the kernel lock
};

// Named events of this process. An entry outlives its event only as an
// expired pointer, replaced when the name is made again.
std::map<std::string, std::weak_ptr<EventObject>>& EventNames() {
    static auto* names = new std::map<std::string, std::weak_ptr<EventObject>>;  // guarded by the kernel lock
    return *names;
}

bool ChangeEvent(HANDLE handle, bool signalled) {
    auto event = LookupHandleAs<EventObject>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    auto lock = LockKernel();
    event->signalled = signalled;
    // A reset can satisfy no wait, so it wakes nobody. Signals are not counted: two SetEvent calls
    // before a wait release one waiter of an auto-reset event.
    if (signalled) WakeWaiters();
    return true;
}

}  // namespace

// TryTake puts a shared pointer to the mutex into its owner's list, so the object must already be
// held by a shared_ptr when it is taken. That entry also keeps a held mutex alive without its
// handle.
class MutexObject : public KernelObject, public std::enable_shared_from_this<MutexObject> {
public:
    DWORD Wait(DWORD milliseconds) override {
        ThreadState& self = CurrentThread();
        auto lock = LockKernel();
        return KernelWait(lock, milliseconds, [&]() { return TryTake(self); });
    }

    // Under the kernel lock.
    std::optional<DWORD> TryTake(ThreadState& self) {
        // A nested take only raises the count, so the owner's list holds the mutex once however
        // deep the nesting. Three takes need three releases.
        if (owner == self.id) {
            ++count;
            return WAIT_OBJECT_0;
        }
        if (owner != 0) return std::nullopt;
        owner = self.id;
        count = 1;
        self.owned_mutexes.push_back(shared_from_this());
        // The taker owns the mutex in this case too. The flag is cleared here, so one taker learns
        // of the abandonment and the next gets WAIT_OBJECT_0.
        if (abandoned) {
            abandoned = false;
            return WAIT_ABANDONED;
        }
        return WAIT_OBJECT_0;
    }

    // 0 can stand for free because thread ids are handed out from 1.
    DWORD owner = 0;  // thread id; 0 when free
    unsigned count = 0;
    bool abandoned = false;  // the last owner ended without releasing it
};

void AbandonMutexes(ThreadState& thread) {
    for (auto& mutex : thread.owned_mutexes) {
        if (mutex->owner != thread.id) continue;
        mutex->owner = 0;
        mutex->count = 0;
        mutex->abandoned = true;
    }
    // One wake after the loop is enough, since no waiter can test its mutex before the caller
    // gives up the kernel lock. The test must come before the list is cleared.
    if (!thread.owned_mutexes.empty()) WakeWaiters();
    thread.owned_mutexes.clear();
}

}  // namespace platform_internal

using platform_internal::EventObject;
using platform_internal::LockKernel;
using platform_internal::MutexObject;

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCSTR name) {
    if (!name) {
        SetLastError(ERROR_SUCCESS);
        return platform_internal::AddHandle(std::make_shared<EventObject>(manual_reset, initial_state));
    }
    std::shared_ptr<EventObject> event;
    bool existed;
    {
        auto lock = LockKernel();
        // A new name gets an empty entry, whose lock() gives null just as an expired one does.
        // Lookup and replacement share one hold of the lock, so two threads creating the same name
        // get the same event. For an existing event the two state arguments are ignored.
        std::weak_ptr<EventObject>& entry = platform_internal::EventNames()[name];
        event = entry.lock();
        existed = event != nullptr;
        if (!existed) {
            event = std::make_shared<EventObject>(manual_reset, initial_state);
            entry = event;
        }
    }
    HANDLE handle = platform_internal::AddHandle(event);
    // Set after AddHandle, so that this is the value the caller reads. The handle is returned in
    // both cases.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<EventObject> event;
    {
        auto lock = LockKernel();
        auto& names = platform_internal::EventNames();
        // Looked up with find, because operator[] would leave an entry behind for an unknown name.
        // An expired entry counts as not found.
        auto found = names.find(name);
        if (found != names.end()) event = found->second.lock();
    }
    if (!event) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return platform_internal::AddHandle(event);
}

BOOL SetEvent(HANDLE event) { return platform_internal::ChangeEvent(event, true) ? TRUE : FALSE; }
BOOL ResetEvent(HANDLE event) { return platform_internal::ChangeEvent(event, false) ? TRUE : FALSE; }

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCSTR name) {
    if (name) {
        // Only unnamed mutexes are used; a name would otherwise be ignored silently.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto mutex = std::make_shared<MutexObject>();
    if (initial_owner) {
        platform_internal::ThreadState& self = platform_internal::CurrentThread();
        auto lock = LockKernel();
        // The mutex is new and free, so this take succeeds and its result is not needed. The lock
        // is held for the thread's list as well as for the mutex.
        mutex->TryTake(self);
    }
    SetLastError(ERROR_SUCCESS);
    return platform_internal::AddHandle(mutex);
}

BOOL ReleaseMutex(HANDLE handle) {
    auto mutex = platform_internal::LookupHandleAs<MutexObject>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    platform_internal::ThreadState& self = platform_internal::CurrentThread();
    auto lock = LockKernel();
    // This also refuses a free mutex, since its owner of 0 matches no thread id.
    if (mutex->owner != self.id) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    // A mutex taken twice goes from 2 to 1 here and stays owned; others are woken only at 0.
    if (--mutex->count == 0) {
        mutex->owner = 0;
        std::erase(self.owned_mutexes, mutex);
        platform_internal::WakeWaiters();
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    // This reference keeps the object alive for the whole wait, even if the handle is closed
    // meanwhile.
    std::shared_ptr<platform_internal::KernelObject> object = platform_internal::LookupHandle(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    DWORD result = object->Wait(milliseconds);
    if (result == WAIT_FAILED) SetLastError(ERROR_INVALID_HANDLE);
    return result;
}

// --- Critical sections ---
// A recursive lock that knows its owner and depth, so that a section can be
// deleted by the thread that holds it.

namespace {

// The mutex guards owner and depth only for moments. The section itself is held by a depth above
// 0, not by a locked mutex.
struct CriticalSectionLock {
    std::mutex lock;
    std::condition_variable released;
    std::thread::id owner;
    unsigned depth = 0;
};

CriticalSectionLock* LockOf(CRITICAL_SECTION* section) {
    return section ? static_cast<CriticalSectionLock*>(section->impl) : nullptr;
}

}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* section) {
    if (section) section->impl = new CriticalSectionLock;
}

void EnterCriticalSection(CRITICAL_SECTION* section) {
    CriticalSectionLock* cs = LockOf(section);
    if (!cs) return;
    std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(cs->lock);
    // The owner passes at once and goes one level deeper; other threads sleep until the depth is
    // back at 0.
    cs->released.wait(guard, [&] { return cs->depth == 0 || cs->owner == self; });
    cs->owner = self;
    ++cs->depth;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
    CriticalSectionLock* cs = LockOf(section);
    if (!cs) return;
    std::unique_lock<std::mutex> guard(cs->lock);
    if (cs->depth == 0 || cs->owner != std::this_thread::get_id()) return;
    if (--cs->depth == 0) {
        cs->owner = std::thread::id();
        // Only one thread can enter next, so waking one is enough.
        cs->released.notify_one();
    }
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
    CriticalSectionLock* cs = LockOf(section);
    if (!cs) return;
    {
        // The guard's scope ends before the delete, because its unlock touches a mutex that lives
        // inside cs.
        std::unique_lock<std::mutex> guard(cs->lock);
        if (cs->owner == std::this_thread::get_id()) {
            cs->depth = 0;
            cs->owner = std::thread::id();
        }
    }
    delete cs;
    section->impl = nullptr;
}
