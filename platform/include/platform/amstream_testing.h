// For tests of movie sound: the sound track's source without a device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/amstream.h"

// The rate and layout every sound track is converted to.
constexpr int kMediaAudioRate = 44100;
constexpr int kMediaAudioChannels = 2;

// Whether streams opened later open an audio device (they do at first).
void SetMediaAudioDevicesEnabled(bool enabled);
// Interleaved 16-bit stereo frames from the stream's sound track, exactly
// what the device callback plays; silence while stopped, at the end and for
// a stream without sound. Returns the frames of sound (not silence) given.
size_t PullMediaAudio(IAMMultiMediaStream* stream, int16_t* frames, size_t count);
