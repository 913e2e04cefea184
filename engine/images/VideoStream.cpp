/*
 * Plays a movie file through DirectShow's multimedia streaming and copies its frames to a
 * DirectDraw surface. The constructor opens the file and builds a chain of interfaces down to one
 * sample with its surface; a failed step returns early and leaves the later ones null, which
 * Update checks for. Restart rewinds and starts the stream, and Update, called repeatedly, fetches
 * a frame when one is due and blits it.
 */
#include "engine/images/VideoStream.h"

#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "platform/clock.h"
#include "platform/kernel.h"

namespace {

template <typename T>
void ReleaseInterface(T** pointer) {
    if (*pointer) (*pointer)->Release();
    *pointer = nullptr;
}

}  // namespace

VideoStream::VideoStream(const char* name) {
    UnlockRenderTarget();
    if (CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER, IID_IAMMultiMediaStream,
                         reinterpret_cast<void**>(&multimedia_stream)) != S_OK) {
        multimedia_stream = nullptr;
        return;
    }
    if (multimedia_stream->Initialize(STREAMTYPE_READ, 0, nullptr) != S_OK) return;
    if (multimedia_stream->AddMediaStream(GetDirectDraw(), &MSPID_PrimaryVideo, 0, nullptr) != S_OK) return;
    // The default renderer plays the sound by itself, so the code here handles picture samples
    // only.
    if (multimedia_stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr) != S_OK) {
        return;
    }
    WCHAR wide_name[MAX_PATH];
    // The length of -1 converts the terminator too. The result is 0 when the name does not fit in
    // MAX_PATH characters.
    if (!MultiByteToWideChar(CP_ACP, 0, name, -1, wide_name, MAX_PATH)) return;
    if (multimedia_stream->OpenFile(wide_name, 0) != S_OK) return;
    if (multimedia_stream->GetMediaStream(MSPID_PrimaryVideo, &media_stream) != S_OK) {
        media_stream = nullptr;
        return;
    }
    if (media_stream->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&direct_draw_stream)) !=
        S_OK) {
        direct_draw_stream = nullptr;
        return;
    }
    STREAM_TIME time_per_frame = 0;
    if (direct_draw_stream->GetTimePerFrame(&time_per_frame) != S_OK) return;
    // Stream time counts units of 100 ns, so 10000 of them make a millisecond: at 30 frames per
    // second 333333 becomes 33.
    frame_interval = static_cast<uint32_t>(time_per_frame / 10000);
    if (direct_draw_stream->CreateSample(nullptr, nullptr, DDSFF_PROGRESSIVERENDER, &sample) != S_OK) {
        sample = nullptr;
        return;
    }
    IDirectDrawSurface7* plain = nullptr;
    if (sample->GetSurface(&plain, &sample_rect) != S_OK || !plain) return;
    if (plain->QueryInterface(IID_IDirectDrawSurface7, reinterpret_cast<void**>(&sample_surface)) != DD_OK) {
        sample_surface = nullptr;
    }
    // The queried interface holds its own reference, so this one is released whether or not the
    // query succeeded.
    plain->Release();
}

VideoStream::~VideoStream() { Release(); }

int VideoStream::GetFrameSize(uint32_t* width, uint32_t* height) {
    UnlockRenderTarget();
    return GetSurfaceSize(sample_surface, width, height);
}

void VideoStream::Restart(uint32_t loop_flag) {
    UnlockRenderTarget();
    loop = loop_flag & 1;
    if (multimedia_stream) {
        multimedia_stream->SetState(STREAMSTATE_STOP);
        multimedia_stream->Seek(0);
        multimedia_stream->SetState(STREAMSTATE_RUN);
    }
    // Makes a frame due at once: with an interval of 33 ms the next Update sees at least 66 ms
    // gone by.
    last_frame_time = timeGetTime() - 2 * frame_interval;
}

int VideoStream::Update(int32_t x, int32_t y, IDirectDrawSurface7* destination) {
    UnlockRenderTarget();
    // Without a sample there is nothing to show, due or not.
    if (!sample || !sample_surface) return 0;
    const uint32_t now = timeGetTime();
    // The unsigned difference stays right when the millisecond clock wraps around to 0.
    if (now - last_frame_time > frame_interval) {
        // The end of the movie also gives a result other than S_OK. A looping stream then seeks to
        // the start and fetches again; otherwise 0 is returned and nothing is drawn.
        if (sample->Update(0, nullptr, nullptr, 0) != S_OK) {
            if (!loop) return 0;
            multimedia_stream->Seek(0);
            sample->Update(0, nullptr, nullptr, 0);
        }
        // Counted from now and not from the due time, so a late call does not cause a burst of
        // frames to catch up.
        last_frame_time = now;
    }
    IDirectDrawSurface7* target = destination ? destination : GetRenderTargetSurface();
    if (!target) return 1;
    // Shifted but not scaled: a 320 x 240 frame at x 10, y 20 fills 10, 20 to 330, 260. The blit
    // is made even when no new frame was due.
    RECT moved{sample_rect.left + x, sample_rect.top + y, sample_rect.right + x, sample_rect.bottom + y};
    target->Blt(&moved, sample_surface, &sample_rect, DDBLT_WAIT, nullptr);
    return 1;
}

// Each pointer is nulled as it is released, so the destructor may run this again after an explicit
// call.
void VideoStream::Release() {
    UnlockRenderTarget();
    ReleaseInterface(&multimedia_stream);
    ReleaseInterface(&media_stream);
    ReleaseInterface(&direct_draw_stream);
    ReleaseInterface(&sample);
    ReleaseInterface(&sample_surface);
}
