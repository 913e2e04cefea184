// The input script's parser on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<platform_internal::ScriptedEvent> events;
    platform_internal::ScriptError error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (platform_internal::ParseInputScript(text, &events, &error)) {
        // Delivery relies on the events being in time order.
        for (size_t i = 1; i < events.size(); ++i) {
            if (events[i].due < events[i - 1].due) __builtin_trap();
        }
    } else if (error.line < 1 || !events.empty()) {
        __builtin_trap();
    }
    return 0;
}
