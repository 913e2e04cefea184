/*
 * Wraps a GL table so that calls are tallied by kind, then passed on to the saved originals. The
 * tallies share one global, with no lock, until a reader takes them and so starts the next
 * interval from zero.
 */
#include "render_counting.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace platform_internal {

RenderCounting render_counting;

namespace {

bool counting_for_testing = false;

// The entries the counting table forwards to.
GlApi forwarded;

void NoteGlCall(GlCallKind kind) {
    switch (kind) {
        case GlCallKind::Draw: ++render_counting.counts.draw_calls; break;
        case GlCallKind::State: ++render_counting.counts.state_changes; break;
        case GlCallKind::Texture: ++render_counting.counts.texture_changes; break;
        case GlCallKind::Other: break;
    }
}

template <auto Member, GlCallKind Kind, typename Entry>
struct Counted;

// Splitting the pointer type into result and arguments gives each entry its own plain static
// function with a matching signature, fit to be stored in the table.
template <auto Member, GlCallKind Kind, typename Result, typename... Args>
struct Counted<Member, Kind, Result (*)(Args...)> {
    static Result Call(Args... args) {
        NoteGlCall(Kind);
        return (forwarded.*Member)(args...);
    }
};

}  // namespace

bool RenderCountingWanted() {
    const char* file = getenv("KORVALE_RENDER_COUNTS");
    return counting_for_testing || (file && *file);
}

void CountGlCalls(GlApi* api) {
    // The copy must come before the loop overwrites the entries. A table already wrapped must not
    // be passed again: its wrappers would then forward to themselves without end.
    forwarded = *api;
#define KORVALE_GL_COUNTED(name) \
    api->name = &Counted<&GlApi::name, KindOfGlCall(#name), decltype(GlApi::name)>::Call;
    KORVALE_GL_FUNCTIONS(KORVALE_GL_COUNTED)
#undef KORVALE_GL_COUNTED
}

}  // namespace platform_internal

RenderCounters TakeRenderCounters() {
    const RenderCounters counts = platform_internal::render_counting.counts;
    // Only the counts are reset; the on flag stays as it was.
    platform_internal::render_counting.counts = RenderCounters{};
    return counts;
}

std::string FormatRenderCounters(const RenderCounters& c) {
    // Labels take 76 characters and six 20-digit values 120, so the longest line fits.
    char line[256];
    snprintf(line, sizeof(line),
             "draw_calls=%" PRIu64 " vertices=%" PRIu64 " indices=%" PRIu64 " state_changes=%" PRIu64
             " texture_changes=%" PRIu64 " copied_bytes=%" PRIu64,
             c.draw_calls, c.vertices, c.indices, c.state_changes, c.texture_changes, c.copied_bytes);
    return line;
}

void SetRenderCountingForTesting(bool on) { platform_internal::counting_for_testing = on; }
