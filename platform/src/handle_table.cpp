/*
 * Keeps shared kernel objects under numeric handles, with one mutex guarding both the map and the
 * counter that supplies new numbers. A lookup returns its own shared reference, so an object in
 * use survives removal of its handle by another thread. CloseHandle goes through the same table
 * and reports an unknown handle in the calling thread's last error.
 */
#include "handle_table.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

#include "platform/kernel.h"

namespace platform_internal {

DWORD KernelObject::Wait(DWORD) { return WAIT_FAILED; }

namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> entries;
    uintptr_t next = 4;  // multiples of 4, as handles are; never 0 or -1
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable;  // never destroyed: threads may outlive statics
    return *table;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // Numbers run 4, 8, 12 and so on; a removed one is not handed out again, so a stale handle
    // does not find a newer object.
    uintptr_t value = table.next;
    table.next += 4;
    table.entries[value] = std::move(object);
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.entries.find(reinterpret_cast<uintptr_t>(handle));
    return found == table.entries.end() ? nullptr : found->second;
}

bool RemoveHandle(HANDLE handle) {
    // Locals are destroyed in reverse order, so the guard, declared later, unlocks before this
    // reference is dropped and the object's destructor may use the table.
    std::shared_ptr<KernelObject> released;  // destroyed outside the lock
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.entries.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.entries.end()) return false;
    released = std::move(found->second);
    table.entries.erase(found);
    return true;
}

}  // namespace platform_internal

namespace {
thread_local DWORD last_error = 0;
}

BOOL CloseHandle(HANDLE handle) {
    if (!platform_internal::RemoveHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD error) { last_error = error; }

void ExitProcess(UINT code) {
    fflush(nullptr);
    // _exit skips stdio's own flushing, hence the fflush first. The low byte is kept: 256 exits as
    // 0.
    _exit(static_cast<int>(code & 0xFF));
}
