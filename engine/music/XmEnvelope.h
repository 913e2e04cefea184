// The instrument envelopes of an XM channel: start, one tick, and placement
// at a tick (Lxx).
#pragma once

#include <cstdint>

#include "engine/music/MusicModule.h"

// The state of a new note: before the first point, at `value`.
void ResetEnvelope(EnvelopeState& state, uint8_t value);
// One tick: towards the next point, holding at the sustain point while key
// off is clear, looping, and holding at the last point.
void StepEnvelope(EnvelopeState& state, const Envelope& envelope, bool key_off);
// Between the first point whose tick is above `tick` and the point before
// it, or holding at the last point when none is above.
void PlaceEnvelope(EnvelopeState& state, const Envelope& envelope, uint32_t tick);
