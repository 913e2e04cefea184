// A movie played into a texture through the platform's multimedia streams:
// the frame advances when a frame interval has passed, and the current frame
// is copied to a surface on every update. Its sound track plays by itself.
#pragma once

#include <cstdint>

#include "platform/amstream.h"
#include "platform/ddraw.h"

class VideoStream {
public:
    // Opens the movie; a step that fails leaves the later parts null.
    explicit VideoStream(const char* name);
    ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    // The sample surface's size; 1 on success, else 0 and 0 by 0.
    int GetFrameSize(uint32_t* width, uint32_t* height);
    // From the first frame, with a frame due at once.
    void Restart(uint32_t loop);
    // A new frame when one is due, then the blit to the destination (null:
    // the render target) at x, y. 0 without a sample or at the end of a
    // movie that does not loop.
    int Update(int32_t x, int32_t y, IDirectDrawSurface7* destination);
    void Release();

    IAMMultiMediaStream* multimedia_stream = nullptr;
    IMediaStream* media_stream = nullptr;
    IDirectDrawMediaStream* direct_draw_stream = nullptr;
    IDirectDrawStreamSample* sample = nullptr;
    IDirectDrawSurface7* sample_surface = nullptr;
    RECT sample_rect{};
    uint32_t frame_interval = 0;  // ms
    uint32_t last_frame_time = 0;
    uint32_t loop = 0;
};
