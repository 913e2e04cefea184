#include "engine/FramePresentation.h"

#include <atomic>

namespace {
// Filled in with the display's surface locks; until then nothing is ever locked.
std::atomic<uint32_t> surface_lock_held{0};
}  // namespace

uint32_t IsSurfaceLockHeld() { return surface_lock_held.load(); }
