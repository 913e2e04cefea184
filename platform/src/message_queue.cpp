/*
 * Keeps messages and markers in one deque and takes the same lock for every operation, so a post
 * from another thread cannot disturb a scan. Posting adds at either end; taking scans from the
 * front.
 */
#include "message_queue.h"

#include "platform/window.h"

namespace platform_internal {

void MessageQueue::PostBack(const MSG& msg, bool ctrl_held) {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back(QueuedMessage{msg, ctrl_held, 0});
}

void MessageQueue::PostFront(const MSG& msg, bool ctrl_held) {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_front(QueuedMessage{msg, ctrl_held, 0});
}

void MessageQueue::PostMarker(uint64_t marker) {
    std::lock_guard<std::mutex> guard(lock_);
    QueuedMessage entry;
    entry.marker = marker;
    entries_.push_back(entry);
}

bool MessageQueue::Take(HWND filter, bool remove, QueuedMessage* out, std::vector<uint64_t>* passed_markers) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->marker) {
            // Markers leave the queue even when remove is false or no message qualifies, so the
            // caller must handle the list after either result. The list pointer must not be null.
            passed_markers->push_back(it->marker);
            it = entries_.erase(it);
            continue;
        }
        if (!filter || it->msg.hwnd == filter || it->msg.message == WM_QUIT) {
            *out = *it;
            if (remove) entries_.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

bool MessageQueue::HasMessages() {
    std::lock_guard<std::mutex> guard(lock_);
    for (const QueuedMessage& entry : entries_) {
        if (!entry.marker) return true;
    }
    return false;
}

}  // namespace platform_internal
