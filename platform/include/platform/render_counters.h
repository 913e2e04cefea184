// What the display device hands to OpenGL, counted only when asked, so that
// a change to the draw path can be measured by more than its time. A program
// run with KORVALE_RENDER_COUNTS=FILE appends one line per presented frame to
// FILE ("frame=N draw_calls=... copied_bytes=..."); tests switch counting on
// in-process before they make the DirectDraw object. Without either, the
// device calls OpenGL directly and nothing is counted.
#pragma once

#include <cstdint>
#include <string>

struct RenderCounters {
    uint64_t draw_calls = 0;       // glDraw* calls
    uint64_t vertices = 0;         // vertices read from memory by draws, or uploaded into buffer objects
    uint64_t indices = 0;          // indices of indexed draws
    uint64_t state_changes = 0;    // calls that change pipeline state (neither draws nor textures)
    uint64_t texture_changes = 0;  // texture binds and texture uploads
    // Bytes copied on the way: vertices converted on the processor, vertex
    // and index data read from memory at a draw or uploaded, the presentation
    // of the frame, and pixels read back (capture, locks).
    uint64_t copied_bytes = 0;
};

// The counts since the last take; they start again from 0.
RenderCounters TakeRenderCounters();
// "draw_calls=... vertices=... indices=... state_changes=... texture_changes=... copied_bytes=...".
std::string FormatRenderCounters(const RenderCounters& counters);

// For tests: DirectDraw objects made from now on count (true) or not.
void SetRenderCountingForTesting(bool on);
