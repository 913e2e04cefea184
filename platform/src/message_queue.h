// The window thread's message queue. Any thread may post; only the window
// thread takes. Besides messages it carries delivery markers: a marker is
// passed once every message ahead of it has been taken.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/windows_types.h"

namespace platform_internal {

struct QueuedMessage {
    MSG msg{};
    // Whether a Ctrl key was held when the input behind the message arrived;
    // TranslateMessage decides by it, not by the keys held when it runs.
    bool ctrl_held = false;
    uint64_t marker = 0;  // nonzero: a delivery marker, not a message
};

class MessageQueue {
public:
    void PostBack(const MSG& msg, bool ctrl_held = false);
    // Ahead of everything queued, markers included.
    void PostFront(const MSG& msg, bool ctrl_held = false);
    void PostMarker(uint64_t marker);

    // The oldest message for the window (any window when null), or WM_QUIT
    // whatever the filter. Markers met before it are removed and appended to
    // passed_markers. Returns false when no message qualifies.
    bool Take(HWND filter, bool remove, QueuedMessage* out, std::vector<uint64_t>* passed_markers);
    bool HasMessages();

private:
    std::mutex lock_;
    std::deque<QueuedMessage> entries_;
};

}  // namespace platform_internal
