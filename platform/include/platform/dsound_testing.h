// Test support for the sound device: a manual device that opens nothing and
// plays only when a test pulls from it, so that the whole sound chain runs on
// a clock the test controls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dsound_testing {

// From now on DirectSoundCreate makes objects on a manual device (true) or on
// the SDL audio device (false, the default). Objects already made keep theirs.
void UseManualDevice(bool manual);

// Plays `bytes` bytes of the most recently made manual device into
// `destination`, exactly as the SDL device's callback would: silence while
// the device is paused or no streaming buffer plays, else the ring's bytes
// with its notifications. False (and silence) when no manual device exists.
bool Pull(void* destination, size_t bytes);

// The device chunk, in bytes, of the most recent device whose format was set.
uint32_t DeviceChunkBytes();

}  // namespace dsound_testing
