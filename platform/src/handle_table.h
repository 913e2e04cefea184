// The process-wide handle table: a HANDLE is a small number mapped to a
// reference-counted kernel object.
#pragma once

#include <memory>

#include "platform/windows_types.h"

namespace platform_internal {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Waits until the object is signalled; objects that cannot be waited on
    // answer WAIT_FAILED.
    virtual DWORD Wait(DWORD milliseconds);
};

HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
bool RemoveHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace platform_internal
