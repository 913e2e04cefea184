// The counters behind platform/render_counters.h. A DirectDraw object made
// while counting is wanted loads a GL table whose every entry counts its call
// before it forwards it, and switches the device's own counts on; any other
// object calls GL directly and the counts below cost one test of a flag.
#pragma once

#include <cstdint>
#include <string_view>

#include "gl_api.h"
#include "platform/render_counters.h"

namespace platform_internal {

struct RenderCounting {
    bool on = false;
    RenderCounters counts;
};

extern RenderCounting render_counting;

inline void CountVertices(uint64_t count) {
    if (render_counting.on) render_counting.counts.vertices += count;
}

inline void CountIndices(uint64_t count) {
    if (render_counting.on) render_counting.counts.indices += count;
}

inline void CountCopiedBytes(uint64_t bytes) {
    if (render_counting.on) render_counting.counts.copied_bytes += bytes;
}

// Set for testing, or KORVALE_RENDER_COUNTS names a file.
bool RenderCountingWanted();

// What a GL entry point counts as.
enum class GlCallKind { Other, State, Texture, Draw };

// Queries, object names, clears, blits and reads change no pipeline state.
constexpr GlCallKind KindOfGlCall(std::string_view name) {
    if (name.starts_with("glDraw")) return GlCallKind::Draw;
    if (name == "glBindTexture" || name == "glTexImage2D" || name == "glTexSubImage2D") return GlCallKind::Texture;
    constexpr std::string_view kOther[] = {"glGet",   "glGen",      "glDelete",         "glCheck",  "glFinish",
                                           "glFlush", "glReadPixels", "glClear",        "glBlitFramebuffer",
                                           "glBufferData", "glBufferSubData", "glMapBuffer", "glUnmapBuffer"};
    for (std::string_view prefix : kOther) {
        // glClearColor and its kin set the values a clear uses: state.
        if (prefix == "glClear" ? name == "glClear" : name.starts_with(prefix)) return GlCallKind::Other;
    }
    return GlCallKind::State;
}

// Replaces every entry of api by one that counts its call and forwards it
// to the entry it replaced. One table at a time: the process has one context.
void CountGlCalls(GlApi* api);

}  // namespace platform_internal
