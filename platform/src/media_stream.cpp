// Multimedia streams over FFmpeg. The picture is decoded in order, one frame
// per sample update, into a 32-bit surface; the sound track is read by a
// second demuxer on the same file, so it never waits for the picture, and
// plays through its own SDL audio device.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/amstream.h"
#include "platform/amstream_testing.h"
#include "platform/paths.h"

// Identity is tested by comparing whole GUIDs. The second field runs from 1 to 6 here, so no two
// of these identifiers compare equal; a new one needs a number of its own.
const GUID CLSID_AMMultiMediaStream = {0x4B564D00u, 0x0001, 0x0000, {'A', 'M', 'M', 'S', 0, 0, 0, 0}};
const IID IID_IAMMultiMediaStream = {0x4B564D00u, 0x0002, 0x0000, {'A', 'M', 'M', 'S', 0, 0, 0, 0}};
const IID IID_IMediaStream = {0x4B564D00u, 0x0003, 0x0000, {'M', 'S', 0, 0, 0, 0, 0, 0}};
const IID IID_IDirectDrawMediaStream = {0x4B564D00u, 0x0004, 0x0000, {'D', 'D', 'M', 'S', 0, 0, 0, 0}};
const MSPID MSPID_PrimaryVideo = {0x4B564D00u, 0x0005, 0x0000, {'V', 'I', 'D', 'E', 'O', 0, 0, 0}};
const MSPID MSPID_PrimaryAudio = {0x4B564D00u, 0x0006, 0x0000, {'A', 'U', 'D', 'I', 'O', 0, 0, 0}};

namespace {

// Read once, when a sound track is opened: changing it later neither opens nor closes the device
// of an existing track. Atomic because it is a global without a lock.
std::atomic<bool> audio_devices_enabled{true};

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

// One stream of one kind of a file, decoded in order.
class Decoder {
public:
    // Stops at the first failure and leaves what was already made to the smart pointers. After
    // false the decoder must not be used, since the stream index or the codec may be unset.
    bool Open(const std::string& path, AVMediaType type) {
        path_ = path;
        type_ = type;
        AVFormatContext* context = nullptr;
        if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return false;
        // Ownership is taken before the next check, so the early returns below still close the
        // file.
        format_.reset(context);
        if (avformat_find_stream_info(context, nullptr) < 0) return false;
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(context, type, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) return false;
        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec_ || avcodec_parameters_to_context(codec_.get(), Stream()->codecpar) < 0) return false;
        if (avcodec_open2(codec_.get(), codec, nullptr) < 0) return false;
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        return frame_ && packet_;
    }

    AVStream* Stream() const { return format_->streams[stream_]; }
    AVCodecContext* Codec() const { return codec_.get(); }

    // The next decoded frame, or null at the end. A packet that fails to
    // decode is skipped, so a corrupt frame gives way to the next good one.
    AVFrame* Next() {
        // Asks the codec for a frame first and feeds it a packet when it has none ready, because
        // one packet may yield no frame or several. The returned frame belongs to the decoder and
        // is overwritten by the next call.
        for (;;) {
            const int received = avcodec_receive_frame(codec_.get(), frame_.get());
            if (received == 0) return frame_.get();
            // While packets remain, an error here just means reading on. Once draining, no more
            // input can come, so any error ends the stream.
            if (received == AVERROR_EOF || draining_) return nullptr;
            const int read = av_read_frame(format_.get(), packet_.get());
            if (read < 0) {
                // A read error counts as the end of the file. The null packet makes the codec hand
                // out the frames it still holds back, which would otherwise be lost; the flag
                // stops further reading.
                draining_ = true;
                avcodec_send_packet(codec_.get(), nullptr);
                continue;
            }
            // The demuxer returns packets of all the file's streams, and those of the others are
            // dropped. Each packet is released here whether it was sent or not, because the codec
            // keeps its own reference.
            if (packet_->stream_index == stream_) avcodec_send_packet(codec_.get(), packet_.get());
            av_packet_unref(packet_.get());
        }
    }

    // Back to the first frame; a file that cannot seek is opened again.
    bool Rewind() {
        // Must be cleared for both ways of rewinding, or the decoder would stop at the first
        // moment the codec asks for input.
        draining_ = false;
        const int64_t start = Stream()->start_time != AV_NOPTS_VALUE ? Stream()->start_time : 0;
        if (av_seek_frame(format_.get(), stream_, start, AVSEEK_FLAG_BACKWARD) >= 0) {
            // Drops frames from the old position and takes the codec out of its drained state.
            // Without this a movie that had reached its end would go on reporting the end after
            // the seek.
            avcodec_flush_buffers(codec_.get());
            return true;
        }
        // The replacement is opened completely before it is moved in, so a failure keeps the old
        // contexts. On success the old ones are freed, and pointers got earlier from Stream(),
        // Codec() or Next() become invalid.
        Decoder fresh;
        if (!fresh.Open(path_, type_)) return false;
        *this = std::move(fresh);
        return true;
    }

private:
    std::string path_;
    AVMediaType type_ = AVMEDIA_TYPE_UNKNOWN;
    FormatPtr format_;
    CodecPtr codec_;
    FramePtr frame_;
    PacketPtr packet_;
    int stream_ = -1;
    bool draining_ = false;
};

// The sound track converted to 16-bit stereo at the fixed rate, pulled by
// the device callback (or a test) while the game thread runs, stops and
// rewinds it.
class AudioTrack {
public:
    // The device goes first: closing it waits for a running callback, which may still be using the
    // resampler.
    ~AudioTrack() {
        CloseDevice();
        swr_free(&resampler_);
    }

    // The resampler takes its input format from the opened codec, so the decoder has to come
    // first. A file without a sound track fails here, and the caller then plays the movie
    // silently.
    bool Open(const std::string& path) {
        if (!decoder_.Open(path, AVMEDIA_TYPE_AUDIO)) return false;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVCodecContext* codec = decoder_.Codec();
        if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kMediaAudioRate, &codec->ch_layout,
                                codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler_) < 0) {
            return false;
        }
        // Comes last so that everything the callback touches exists. A device that fails to open
        // does not fail the track, which can still be read through Pull.
        if (audio_devices_enabled) OpenDevice();
        return true;
    }

    // The lock is released before SDL is called. SDL holds its device lock while it runs the
    // callback, and the callback takes mutex_; holding mutex_ here while waiting for the device
    // lock could deadlock the two threads.
    void SetRunning(bool running) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running_ = running;
        }
        if (device_) SDL_PauseAudioDevice(device_, running ? 0 : 1);
    }

    // Holds the lock throughout, so a callback sees the track either before or after the rewind.
    // Whether the track is running does not change.
    void Rewind() {
        std::lock_guard<std::mutex> lock(mutex_);
        decoder_.Rewind();
        pending_.clear();
        at_end_ = false;
        // Closing and initialising again discards samples buffered inside the resampler, which
        // would otherwise be heard at the start of the next pass.
        swr_close(resampler_);
        swr_init(resampler_);
    }

    // Fills the whole buffer, with silence after the real sound, and returns the number of real
    // frames. A frame is one sample per channel. For 512 frames with 600 stereo samples pending,
    // the first turn copies 300 frames, a refill follows, and the second turn copies up to 212. A
    // stopped track consumes nothing, so it resumes where it left off.
    size_t Pull(int16_t* out, size_t frames) {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t given = 0;
        while (running_ && given < frames) {
            // A refill can succeed without producing samples; the turn then copies nothing and the
            // loop tries the next frame.
            if (pending_.empty() && !Refill()) break;
            const size_t take = std::min(frames - given, pending_.size() / kMediaAudioChannels);
            std::copy_n(pending_.begin(), take * kMediaAudioChannels, out + given * kMediaAudioChannels);
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(take * kMediaAudioChannels));
            given += take;
        }
        std::fill(out + given * kMediaAudioChannels, out + frames * kMediaAudioChannels, int16_t{0});
        return given;
    }

private:
    // Called with mutex_ held and pending_ empty, since new samples replace the old contents.
    // False means the end of the track, which is remembered until Rewind.
    bool Refill() {
        if (at_end_) return false;
        AVFrame* frame = decoder_.Next();
        if (!frame) {
            at_end_ = true;
            return false;
        }
        // An upper bound that includes samples the resampler has buffered. The conversion may make
        // fewer, so just the part reported in made is kept below.
        const int capacity = swr_get_out_samples(resampler_, frame->nb_samples);
        if (capacity <= 0) return true;
        std::vector<int16_t> converted(static_cast<size_t>(capacity) * kMediaAudioChannels);
        uint8_t* out = reinterpret_cast<uint8_t*>(converted.data());
        const int made = swr_convert(resampler_, &out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                                     frame->nb_samples);
        if (made > 0) pending_.assign(converted.begin(), converted.begin() + made * kMediaAudioChannels);
        return true;
    }

    // Runs on SDL's audio thread. The length is in bytes, and a stereo frame of 16-bit samples
    // takes four: 8192 bytes are 2048 frames.
    static void Callback(void* user, Uint8* stream, int length) {
        auto* track = static_cast<AudioTrack*>(user);
        track->Pull(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / (2 * kMediaAudioChannels));
    }

    // On failure device_ stays 0, which the other methods take as having no device.
    void OpenDevice() {
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec wanted{};
        wanted.freq = kMediaAudioRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = kMediaAudioChannels;
        wanted.samples = 2048;
        wanted.callback = &AudioTrack::Callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // Passing 0 for the allowed changes makes SDL convert to the hardware's format itself, so
        // the callback can rely on the wanted one. The device opens paused and is started by
        // SetRunning.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    }

    void CloseDevice() {
        if (device_) SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

    // Guards the decoder, the resampler, the pending samples and both flags, which the audio
    // thread and the game thread share. The device handle is used outside it.
    std::mutex mutex_;
    Decoder decoder_;
    SwrContext* resampler_ = nullptr;
    std::vector<int16_t> pending_;
    bool running_ = false;
    bool at_end_ = false;
    SDL_AudioDeviceID device_ = 0;
};

// The picture: frames converted to B, G, R, X bytes (X8R8G8B8 in memory).
class VideoTrack {
public:
    ~VideoTrack() { sws_freeContext(scaler_); }

    // The size is fixed here for the life of the track; sample surfaces are created with it and
    // NextFrame depends on it.
    bool Open(const std::string& path) {
        if (!decoder_.Open(path, AVMEDIA_TYPE_VIDEO)) return false;
        width_ = static_cast<uint32_t>(std::max(0, decoder_.Codec()->width));
        height_ = static_cast<uint32_t>(std::max(0, decoder_.Codec()->height));
        return width_ > 0 && height_ > 0;
    }

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }

    // The average frame rate of the stream, else the codec's.
    bool TimePerFrame(STREAM_TIME* time) const {
        // The result is in units of 100 nanoseconds, rounded to the nearest: 25/1 frames per
        // second gives 400000, and 30000/1001 gives 333667. A rate that is not positive is
        // rejected before it can become a divisor.
        AVRational rate = decoder_.Stream()->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) rate = decoder_.Codec()->framerate;
        if (rate.num <= 0 || rate.den <= 0) return false;
        *time = av_rescale(10000000, rate.den, rate.num);
        return true;
    }

    // The next frame into the pixels; false at the end.
    bool NextFrame(uint8_t* pixels, int32_t pitch) {
        for (;;) {
            AVFrame* frame = decoder_.Next();
            if (!frame) return false;
            // The target surface has the size read at opening, so a frame of another size is
            // skipped.
            if (frame->width != static_cast<int>(width_) || frame->height != static_cast<int>(height_)) continue;
            // Reuses the context while the parameters stay the same and replaces it when the pixel
            // format changes, so the result must be stored back. Source and target sizes are
            // equal, so only the pixel format is converted.
            scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height,
                                           static_cast<AVPixelFormat>(frame->format), static_cast<int>(width_),
                                           static_cast<int>(height_), AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr,
                                           nullptr);
            if (!scaler_) continue;
            uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
            // The pitch is the surface's own row stride in bytes, which may be larger than four
            // times the width.
            int pitches[4] = {pitch, 0, 0, 0};
            sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, pitches);
            return true;
        }
    }

    bool Rewind() { return decoder_.Rewind(); }

private:
    Decoder decoder_;
    SwsContext* scaler_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};

// What the stream objects share: the file's tracks.
struct Movie {
    // Shared ownership lets the picture outlive the multimedia stream while a video stream or a
    // sample still holds the movie. The audio pointer is null when sound was not requested or
    // could not be opened.
    VideoTrack video;
    std::unique_ptr<AudioTrack> audio;
};

// The count starts at 1, the reference of whoever called new. Destructors are not public, so
// objects are meant to end through Release. The count is a plain integer without a lock.
template <typename Interface>
class Counted : public Interface {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~Counted() = default;

private:
    ULONG refs_ = 1;
};

class StreamSample final : public Counted<IDirectDrawStreamSample> {
public:
    // Takes over the caller's reference to the surface without adding one; the destructor releases
    // it.
    StreamSample(std::shared_ptr<Movie> movie, IDirectDrawSurface7* surface)
        : movie_(std::move(movie)), surface_(surface) {}

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (!IsEqualGUID(iid, IID_IUnknown)) return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IUnknown*>(this);
        return S_OK;
    }

    // Works synchronously: each successful call advances the movie by one frame, so the caller
    // sets the pace. Events, callbacks and flags are refused.
    HRESULT Update(DWORD flags, HANDLE event, void* apc, uintptr_t) override {
        if (flags != 0 || event || apc) return E_INVALIDARG;
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        // Locking comes before decoding, so a failed lock does not use up a frame.
        if (surface_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return E_FAIL;
        const bool decoded = movie_->video.NextFrame(static_cast<uint8_t*>(desc.lpSurface), desc.lPitch);
        surface_->Unlock(nullptr);
        return decoded ? S_OK : MS_S_ENDOFSTREAM;
    }

    // Both outputs are optional. The surface gets an extra reference, which the caller must
    // release.
    HRESULT GetSurface(IDirectDrawSurface7** surface, RECT* rect) override {
        if (surface) {
            surface_->AddRef();
            *surface = surface_;
        }
        if (rect) {
            *rect = RECT{0, 0, static_cast<LONG>(movie_->video.Width()), static_cast<LONG>(movie_->video.Height())};
        }
        return S_OK;
    }

private:
    ~StreamSample() override { surface_->Release(); }

    std::shared_ptr<Movie> movie_;
    IDirectDrawSurface7* surface_;
};

class VideoMediaStream final : public Counted<IDirectDrawMediaStream> {
public:
    VideoMediaStream(std::shared_ptr<Movie> movie, IDirectDraw7* direct_draw)
        : movie_(std::move(movie)), direct_draw_(direct_draw) {
        // This object can outlive the multimedia stream that made it, so it holds its own
        // reference for CreateSample.
        direct_draw_->AddRef();
    }

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (!IsEqualGUID(iid, IID_IDirectDrawMediaStream) && !IsEqualGUID(iid, IID_IMediaStream) &&
            !IsEqualGUID(iid, IID_IUnknown)) {
            return E_NOINTERFACE;
        }
        AddRef();
        *out = static_cast<IDirectDrawMediaStream*>(this);
        return S_OK;
    }

    HRESULT GetTimePerFrame(STREAM_TIME* time) override {
        if (!time) return E_INVALIDARG;
        return movie_->video.TimePerFrame(time) ? S_OK : VFW_E_INVALID_FILE_FORMAT;
    }

    HRESULT CreateSample(IDirectDrawSurface7* surface, const RECT* rect, DWORD flags,
                         IDirectDrawStreamSample** sample) override {
        if (!sample) return E_INVALIDARG;
        *sample = nullptr;
        // Samples cover the whole picture on a surface made here; a caller's surface or a partial
        // rectangle is not supported.
        if (surface || rect || (flags & ~DDSFF_PROGRESSIVERENDER)) return E_NOTIMPL;
        STREAM_TIME unused = 0;
        if (!movie_->video.TimePerFrame(&unused)) return VFW_E_INVALID_FILE_FORMAT;
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.dwWidth = movie_->video.Width();
        desc.dwHeight = movie_->video.Height();
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
        desc.ddpfPixelFormat.dwRGBBitCount = 32;
        // These masks match the bytes that NextFrame writes. Red 0x11, green 0x22 and blue 0x33
        // are stored as 33 22 11, which a little-endian 32-bit read gives as 0x112233 in the low
        // 24 bits.
        desc.ddpfPixelFormat.dwRBitMask = 0xFF0000;
        desc.ddpfPixelFormat.dwGBitMask = 0xFF00;
        desc.ddpfPixelFormat.dwBBitMask = 0xFF;
        IDirectDrawSurface7* made = nullptr;
        const HRESULT result = direct_draw_->CreateSurface(&desc, &made, nullptr);
        if (result != DD_OK) return result;
        *sample = new StreamSample(movie_, made);
        return S_OK;
    }

private:
    ~VideoMediaStream() override { direct_draw_->Release(); }

    std::shared_ptr<Movie> movie_;
    IDirectDraw7* direct_draw_;
};

// Calls must come in order: Initialize, AddMediaStream for the video and, if wanted, the audio,
// then OpenFile. SetState and Seek fail until a file is open, and GetMediaStream finds no stream.
// One object opens one file.
class MultiMediaStream final : public Counted<IAMMultiMediaStream> {
public:
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (!IsEqualGUID(iid, IID_IAMMultiMediaStream) && !IsEqualGUID(iid, IID_IUnknown)) return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IAMMultiMediaStream*>(this);
        return S_OK;
    }

    HRESULT Initialize(STREAM_TYPE type, DWORD flags, void* graph) override {
        if (type != STREAMTYPE_READ || flags != 0 || graph) return E_NOTIMPL;
        initialized_ = true;
        return S_OK;
    }

    HRESULT AddMediaStream(IUnknown* stream_object, const MSPID* purpose, DWORD flags, IMediaStream** out) override {
        if (out) *out = nullptr;
        if (!initialized_ || !purpose || movie_) return E_FAIL;
        if (IsEqualGUID(*purpose, MSPID_PrimaryVideo)) {
            auto* direct_draw = dynamic_cast<IDirectDraw7*>(stream_object);
            if (!direct_draw || flags != 0) return E_INVALIDARG;
            // The new reference is added before the old one is released, so passing the same
            // object twice cannot destroy it in between.
            direct_draw->AddRef();
            if (direct_draw_) direct_draw_->Release();
            direct_draw_ = direct_draw;
            return S_OK;
        }
        if (IsEqualGUID(*purpose, MSPID_PrimaryAudio) && !stream_object && flags == AMMSF_ADDDEFAULTRENDERER) {
            // Never fails: without a device or a sound track the movie is silent.
            wants_audio_ = true;
            return S_OK;
        }
        return E_INVALIDARG;
    }

    HRESULT OpenFile(const WCHAR* name, DWORD flags) override {
        if (!name || flags != 0 || !direct_draw_ || movie_) return E_INVALIDARG;
        std::string bytes;
        for (const WCHAR* at = name; *at; ++at) {
            // Each character becomes one byte of the same value: 0xE9 passes, while 0x20AC does
            // not fit and counts as a file not found.
            if (*at > 0xFF) return VFW_E_NOT_FOUND;
            bytes.push_back(static_cast<char>(*at));
        }
        const ResolveResult resolved = ResolvePath(bytes, ResolvePurpose::Read);
        if (!resolved.ok) return VFW_E_NOT_FOUND;
        // Built in a local and stored after the video has opened, so a failed call leaves the
        // object ready for another try.
        auto movie = std::make_shared<Movie>();
        if (!movie->video.Open(resolved.path)) return VFW_E_INVALID_FILE_FORMAT;
        if (wants_audio_) {
            movie->audio = std::make_unique<AudioTrack>();
            if (!movie->audio->Open(resolved.path)) movie->audio.reset();
        }
        movie_ = movie;
        video_stream_ = new VideoMediaStream(movie_, direct_draw_);
        return S_OK;
    }

    HRESULT GetMediaStream(REFMSPID purpose, IMediaStream** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (!IsEqualGUID(purpose, MSPID_PrimaryVideo) || !video_stream_) return MS_E_NOSTREAM();
        video_stream_->AddRef();
        *out = video_stream_;
        return S_OK;
    }

    // Starts and stops the sound alone; the picture advances through the sample's Update in either
    // state.
    HRESULT SetState(STREAM_STATE state) override {
        if (state != STREAMSTATE_STOP && state != STREAMSTATE_RUN) return E_INVALIDARG;
        if (!movie_) return E_FAIL;
        if (movie_->audio) movie_->audio->SetRunning(state == STREAMSTATE_RUN);
        return S_OK;
    }

    // Rewinding to the start is the one supported seek. The video goes first, and if it fails the
    // sound keeps its position.
    HRESULT Seek(STREAM_TIME time) override {
        if (time != 0) return E_NOTIMPL;
        if (!movie_) return E_FAIL;
        if (!movie_->video.Rewind()) return E_FAIL;
        if (movie_->audio) movie_->audio->Rewind();
        return S_OK;
    }

    // For tests: the sound track's source.
    size_t PullAudio(int16_t* frames, size_t count) {
        if (!movie_ || !movie_->audio) {
            std::fill(frames, frames + count * kMediaAudioChannels, int16_t{0});
            return 0;
        }
        return movie_->audio->Pull(frames, count);
    }

private:
    ~MultiMediaStream() override {
        // Releasing the stream closes its sound at once, whatever else
        // still holds the movie.
        if (movie_) movie_->audio.reset();
        // Drops just this object's reference. A caller still holding the video stream or a sample
        // can go on decoding pictures, without sound.
        if (video_stream_) video_stream_->Release();
        if (direct_draw_) direct_draw_->Release();
    }

    static HRESULT MS_E_NOSTREAM() { return static_cast<HRESULT>(0x80040419u); }

    bool initialized_ = false;
    bool wants_audio_ = false;
    IDirectDraw7* direct_draw_ = nullptr;
    std::shared_ptr<Movie> movie_;
    // Holds the reference from its creation; null until OpenFile succeeds.
    VideoMediaStream* video_stream_ = nullptr;
};

}  // namespace

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!IsEqualGUID(clsid, CLSID_AMMultiMediaStream)) return REGDB_E_CLASSNOTREG;
    if (outer || !(context & CLSCTX_INPROC_SERVER)) return E_INVALIDARG;
    // The count starts at 1. A successful query raises it to 2 and the Release leaves 1 for the
    // caller; after a failed query the same Release destroys the object.
    auto* stream = new MultiMediaStream;
    const HRESULT result = stream->QueryInterface(iid, out);
    stream->Release();
    return result;
}

void SetMediaAudioDevicesEnabled(bool enabled) { audio_devices_enabled = enabled; }

// For a stream of another class the buffer is left untouched, whereas a movie without sound fills
// it with silence. Real samples come only while the stream is in the run state.
size_t PullMediaAudio(IAMMultiMediaStream* stream, int16_t* frames, size_t count) {
    auto* ours = dynamic_cast<MultiMediaStream*>(stream);
    if (!ours) return 0;
    return ours->PullAudio(frames, count);
}
