// DirectSound over SDL2 audio. The primary buffer's format opens the SDL
// device; the streaming buffer is a ring that the device's callback plays
// from, setting the notification events as its play position passes them.
#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/dsound.h"
#include "platform/dsound_testing.h"
#include "platform/kernel.h"

const IID IID_IDirectSoundNotify = {0xB0210783, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};

namespace {

constexpr DWORD kMaxBufferBytes = 0x0FFFFFFF;

bool SameInterface(const IID& a, const IID& b) { return std::memcmp(&a, &b, sizeof(IID)) == 0; }

struct PcmFormat {
    DWORD channels = 0;
    DWORD bits = 0;
    DWORD rate = 0;

    DWORD BlockAlign() const { return channels * bits / 8; }
    bool operator==(const PcmFormat&) const = default;

    WAVEFORMATEX ToWaveFormat() const {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = static_cast<WORD>(channels);
        format.nSamplesPerSec = rate;
        format.nAvgBytesPerSec = BlockAlign() * rate;
        format.nBlockAlign = static_cast<WORD>(BlockAlign());
        format.wBitsPerSample = static_cast<WORD>(bits);
        format.cbSize = 0;
        return format;
    }
};

// The formats a sound card plays here: PCM, mono or stereo, 8 or 16 bits.
bool ReadPcmFormat(const WAVEFORMATEX* wave, PcmFormat* out) {
    if (!wave || wave->wFormatTag != WAVE_FORMAT_PCM) return false;
    PcmFormat format{wave->nChannels, wave->wBitsPerSample, wave->nSamplesPerSec};
    if (format.channels != 1 && format.channels != 2) return false;
    if (format.bits != 8 && format.bits != 16) return false;
    if (format.rate == 0 || format.rate > 192000) return false;
    if (wave->nBlockAlign != format.BlockAlign()) return false;
    if (wave->nAvgBytesPerSec != format.BlockAlign() * format.rate) return false;
    *out = format;
    return true;
}

// A device chunk well below 1/16 s of sound: the largest power of two of at
// most a quarter of the frames of 1/16 s.
DWORD ChunkFrames(const PcmFormat& format) {
    DWORD limit = std::max<DWORD>(format.rate / 16 / 4, 1);
    DWORD frames = 1;
    while (frames * 2 <= limit) frames *= 2;
    return frames;
}

DWORD CapsFromEnvironment() {
    const char* setting = std::getenv("KORVALE_AUDIO_CAPS");
    std::string caps = setting ? setting : "";
    if (caps == "mono16") return DSCAPS_PRIMARYMONO | DSCAPS_PRIMARY16BIT;
    if (caps == "stereo8") return DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT;
    if (caps == "mono8") return DSCAPS_PRIMARYMONO | DSCAPS_PRIMARY8BIT;
    return DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY16BIT;
}

// The streaming buffer's bytes and play position. The notifications and the
// playing flag change only under the device's callback lock.
struct StreamRing {
    StreamRing(uint8_t* bytes, DWORD size, DWORD block_align)
        : bytes(bytes), size(size), block_align(block_align) {}

    std::unique_ptr<uint8_t[]> bytes;
    const DWORD size;
    const DWORD block_align;
    std::atomic<DWORD> play_position{0};
    bool playing = false;
    std::vector<DSBPOSITIONNOTIFY> notifications;
};

std::atomic<uint32_t> last_chunk_bytes{0};

// What the DirectSound object and its buffers share: the SDL device (or the
// manual one) and the ring attached to it. Lives until the last of them is
// released, so that releasing in any order is safe.
class OutputDevice {
public:
    OutputDevice(bool manual, bool sdl_started) : manual_(manual), sdl_started_(sdl_started) {}
    ~OutputDevice() {
        Close();
        if (sdl_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Manual() const { return manual_; }

    // Every change from the game's side goes through this guard: it holds
    // off the callback, which only ever runs under the callback lock.
    class Guard {
    public:
        explicit Guard(OutputDevice& device) : device_(device), control_(device.control_) { device_.LockCallback(); }
        ~Guard() { device_.UnlockCallback(); }

    private:
        OutputDevice& device_;
        std::lock_guard<std::mutex> control_;
    };

    HRESULT Open(const PcmFormat& format) {
        std::lock_guard<std::mutex> control(control_);
        if (open_ && format == format_) return DS_OK;
        if (streams_ > 0) return DSERR_INVALIDCALL;  // the ring was made for the old format
        CloseLocked();
        DWORD chunk_frames = ChunkFrames(format);
        if (!manual_) {
            SDL_AudioSpec wanted{};
            wanted.freq = static_cast<int>(format.rate);
            wanted.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
            wanted.channels = static_cast<Uint8>(format.channels);
            wanted.samples = static_cast<Uint16>(chunk_frames);
            wanted.callback = Callback;
            wanted.userdata = this;
            SDL_AudioSpec obtained{};
            // No allowed changes: SDL converts to whatever the hardware wants.
            sdl_device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
            if (sdl_device_ == 0) return DSERR_GENERIC;
        }
        std::lock_guard<std::mutex> pulls(manual_lock_);
        silence_ = format.bits == 8 ? 0x80 : 0;
        format_ = format;
        open_ = true;
        paused_ = true;
        last_chunk_bytes = chunk_frames * format.BlockAlign();
        return DS_OK;
    }

    void Close() {
        std::lock_guard<std::mutex> control(control_);
        CloseLocked();
    }

    bool IsOpen() const { return open_; }
    const PcmFormat& Format() const { return format_; }
    DWORD ChunkBytes() const { return open_ ? ChunkFrames(format_) * format_.BlockAlign() : 0; }

    void Pause() {
        Guard guard(*this);
        paused_ = true;
        if (sdl_device_) SDL_PauseAudioDevice(sdl_device_, 1);
    }

    HRESULT Start(StreamRing* ring) {
        Guard guard(*this);
        if (!open_) return DSERR_INVALIDCALL;
        ring_ = ring;
        ring->playing = true;
        paused_ = false;
        if (sdl_device_) SDL_PauseAudioDevice(sdl_device_, 0);
        return DS_OK;
    }

    bool AddStream() {
        std::lock_guard<std::mutex> control(control_);
        if (streams_ > 0) return false;
        ++streams_;
        return true;
    }
    void RemoveStream(StreamRing* ring) {
        Guard guard(*this);
        if (ring_ == ring) ring_ = nullptr;
        --streams_;
    }

    // The callback's work, under the callback lock: copy from the ring at
    // the play position, in pieces that wrap at its end, and set the event
    // of every notification that a piece reaches or passes.
    void Fill(uint8_t* destination, size_t bytes) {
        StreamRing* ring = ring_;
        if (paused_ || !ring || !ring->playing) {
            std::memset(destination, silence_, bytes);
            return;
        }
        while (bytes > 0) {
            DWORD start = ring->play_position.load();
            DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes, ring->size - start));
            std::memcpy(destination, ring->bytes.get() + start, piece);
            DWORD end = start + piece;
            // The position moves first: a thread woken by the event reads the
            // cursors at once and must find them past the notification.
            ring->play_position.store(end == ring->size ? 0 : end);
            for (const DSBPOSITIONNOTIFY& notification : ring->notifications) {
                // The ring's end is where offset 0 is reached.
                DWORD target = notification.dwOffset == 0 ? ring->size : notification.dwOffset;
                if (start < target && target <= end) SetEvent(notification.hEventNotify);
            }
            destination += piece;
            bytes -= piece;
        }
    }

    void LockCallback() {
        if (manual_) {
            manual_lock_.lock();
        } else if (sdl_device_) {
            SDL_LockAudioDevice(sdl_device_);
        }
    }
    void UnlockCallback() {
        if (manual_) {
            manual_lock_.unlock();
        } else if (sdl_device_) {
            SDL_UnlockAudioDevice(sdl_device_);
        }
    }

private:
    static void SDLCALL Callback(void* device, Uint8* stream, int bytes) {
        // SDL holds the device lock around the callback.
        static_cast<OutputDevice*>(device)->Fill(stream, static_cast<size_t>(bytes));
    }

    // Closing the SDL device joins SDL's audio thread: no callback runs after.
    // The manual device's pulls are held off by its lock instead.
    void CloseLocked() {
        if (sdl_device_) SDL_CloseAudioDevice(sdl_device_);
        sdl_device_ = 0;
        std::lock_guard<std::mutex> pulls(manual_lock_);
        open_ = false;
        paused_ = true;
    }

    const bool manual_;
    const bool sdl_started_;
    std::mutex control_;      // serialises the game's side; taken before the callback lock
    std::mutex manual_lock_;  // the manual device's callback lock
    SDL_AudioDeviceID sdl_device_ = 0;
    bool open_ = false;
    PcmFormat format_;
    uint8_t silence_ = 0;
    // Read by the callback; written under the callback lock.
    bool paused_ = true;
    StreamRing* ring_ = nullptr;
    int streams_ = 0;
};

struct ManualDevices {
    std::mutex lock;
    bool use_manual = false;
    std::weak_ptr<OutputDevice> current;
};

ManualDevices& Manual() {
    static auto* manual = new ManualDevices;  // never destroyed: tests may pull late
    return *manual;
}

// Reference counting shared by the three interfaces.
template <typename Interface>
class Counted : public Interface {
public:
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> references_{1};
};

class Notify final : public Counted<IDirectSoundNotify> {
public:
    Notify(std::shared_ptr<OutputDevice> device, std::shared_ptr<StreamRing> ring)
        : device_(std::move(device)), ring_(std::move(ring)) {}

    HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) override {
        if (count > 0 && !positions) return DSERR_INVALIDPARAM;
        for (DWORD i = 0; i < count; ++i) {
            if (positions[i].dwOffset >= ring_->size) return DSERR_INVALIDPARAM;
        }
        OutputDevice::Guard guard(*device_);
        ring_->notifications.assign(positions, positions + count);
        return DS_OK;
    }

private:
    std::shared_ptr<OutputDevice> device_;
    std::shared_ptr<StreamRing> ring_;
};

// What neither buffer kind supports answers DSERR_INVALIDCALL.
class BufferBase : public Counted<IDirectSoundBuffer> {
public:
    BufferBase(std::shared_ptr<OutputDevice> device, DWORD flags) : device_(std::move(device)), flags_(flags) {}

    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return DSERR_NOINTERFACE;
    }
    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }
    HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return DSERR_INVALIDCALL; }
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DSERR_INVALIDCALL; }

    HRESULT GetCaps(DSBCAPS* caps) override {
        if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
        caps->dwFlags = flags_;
        caps->dwBufferBytes = BufferBytes();
        caps->dwUnlockTransferRate = 0;
        caps->dwPlayCpuOverhead = 0;
        return DS_OK;
    }

protected:
    virtual DWORD BufferBytes() const = 0;

    static HRESULT CopyFormat(const PcmFormat& format, WAVEFORMATEX* out, DWORD size, DWORD* written) {
        WAVEFORMATEX wave = format.ToWaveFormat();
        DWORD bytes = out ? std::min<DWORD>(size, sizeof(WAVEFORMATEX)) : static_cast<DWORD>(sizeof(WAVEFORMATEX));
        if (out) std::memcpy(out, &wave, bytes);
        if (written) *written = bytes;
        return DS_OK;
    }

    std::shared_ptr<OutputDevice> device_;
    const DWORD flags_;
};

class PrimaryBuffer final : public BufferBase {
public:
    using BufferBase::BufferBase;
    ~PrimaryBuffer() override { device_->Close(); }

    HRESULT SetFormat(const WAVEFORMATEX* wave) override {
        PcmFormat format;
        if (!ReadPcmFormat(wave, &format)) return DSERR_BADFORMAT;
        return device_->Open(format);
    }
    HRESULT GetFormat(WAVEFORMATEX* out, DWORD size, DWORD* written) override {
        if (!device_->IsOpen()) return DSERR_INVALIDCALL;
        return CopyFormat(device_->Format(), out, size, written);
    }
    HRESULT Stop() override {
        device_->Pause();
        return DS_OK;
    }

private:
    DWORD BufferBytes() const override { return device_->ChunkBytes(); }
};

class StreamingBuffer final : public BufferBase {
public:
    StreamingBuffer(std::shared_ptr<OutputDevice> device, DWORD flags, const PcmFormat& format,
                    std::shared_ptr<StreamRing> ring)
        : BufferBase(std::move(device), flags), format_(format), ring_(std::move(ring)) {}
    ~StreamingBuffer() override { device_->RemoveStream(ring_.get()); }

    HRESULT QueryInterface(REFIID id, void** out) override {
        if (!out) return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (!SameInterface(id, IID_IDirectSoundNotify) || !(flags_ & DSBCAPS_CTRLPOSITIONNOTIFY)) {
            return DSERR_NOINTERFACE;
        }
        *out = static_cast<IDirectSoundNotify*>(new Notify(device_, ring_));
        return DS_OK;
    }
    HRESULT GetFormat(WAVEFORMATEX* out, DWORD size, DWORD* written) override {
        return CopyFormat(format_, out, size, written);
    }

    // Read without a lock: the position is one atomic word.
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
        DWORD position = ring_->play_position.load();
        if (play) *play = position;
        if (write) *write = (position + ring_->block_align) % ring_->size;
        return DS_OK;
    }

    HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* first_bytes, void** second, DWORD* second_bytes,
                 DWORD flags) override {
        if (flags & DSBLOCK_ENTIREBUFFER) {
            offset = 0;
            bytes = ring_->size;
        }
        if (!first || !first_bytes || offset >= ring_->size || bytes == 0 || bytes > ring_->size) {
            return DSERR_INVALIDPARAM;
        }
        DWORD head = std::min(bytes, ring_->size - offset);
        DWORD tail = bytes - head;
        if (tail > 0 && (!second || !second_bytes)) return DSERR_INVALIDPARAM;
        *first = ring_->bytes.get() + offset;
        *first_bytes = head;
        if (second) *second = tail > 0 ? ring_->bytes.get() : nullptr;
        if (second_bytes) *second_bytes = tail;
        return DS_OK;
    }
    // The regions were the ring itself: nothing to copy.
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DS_OK; }

    HRESULT Play(DWORD, DWORD, DWORD flags) override {
        if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
        return device_->Start(ring_.get());
    }
    HRESULT Stop() override {
        OutputDevice::Guard guard(*device_);
        ring_->playing = false;
        return DS_OK;
    }

private:
    DWORD BufferBytes() const override { return ring_->size; }

    const PcmFormat format_;
    std::shared_ptr<StreamRing> ring_;
};

class DirectSound final : public Counted<IDirectSound> {
public:
    explicit DirectSound(std::shared_ptr<OutputDevice> device) : device_(std::move(device)) {}

    HRESULT SetCooperativeLevel(HWND, DWORD level) override {
        return level >= DSSCL_NORMAL && level <= DSSCL_WRITEPRIMARY ? DS_OK : DSERR_INVALIDPARAM;
    }

    HRESULT GetCaps(DSCAPS* caps) override {
        if (!caps || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
        caps->dwFlags = CapsFromEnvironment();
        caps->dwMinSecondarySampleRate = 100;
        caps->dwMaxSecondarySampleRate = 192000;
        caps->dwPrimaryBuffers = 1;
        return DS_OK;
    }

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** out, void* outer) override {
        if (out) *out = nullptr;
        if (!description || !out || outer || description->dwSize != sizeof(DSBUFFERDESC)) {
            return DSERR_INVALIDPARAM;
        }
        if (description->dwFlags & DSBCAPS_PRIMARYBUFFER) return CreatePrimary(*description, out);
        return CreateStreaming(*description, out);
    }

private:
    HRESULT CreatePrimary(const DSBUFFERDESC& description, IDirectSoundBuffer** out) {
        if (description.dwBufferBytes != 0 || description.lpwfxFormat) return DSERR_INVALIDPARAM;
        *out = new PrimaryBuffer(device_, description.dwFlags);
        return DS_OK;
    }

    HRESULT CreateStreaming(const DSBUFFERDESC& description, IDirectSoundBuffer** out) {
        if (!description.lpwfxFormat) return DSERR_INVALIDPARAM;
        PcmFormat format;
        if (!ReadPcmFormat(description.lpwfxFormat, &format) || !device_->IsOpen() || !(format == device_->Format())) {
            return DSERR_BADFORMAT;
        }
        DWORD size = description.dwBufferBytes;
        if (size == 0 || size > kMaxBufferBytes || size % format.BlockAlign() != 0) return DSERR_INVALIDPARAM;
        uint8_t* bytes = new (std::nothrow) uint8_t[size];
        if (!bytes) return DSERR_OUTOFMEMORY;
        std::memset(bytes, format.bits == 8 ? 0x80 : 0, size);
        auto ring = std::make_shared<StreamRing>(bytes, size, format.BlockAlign());
        if (!device_->AddStream()) return DSERR_ALLOCATED;  // one ring per device
        *out = new StreamingBuffer(device_, description.dwFlags, format, std::move(ring));
        return DS_OK;
    }

    std::shared_ptr<OutputDevice> device_;
};

}  // namespace

HRESULT DirectSoundCreate(const IID* device, IDirectSound** out, void* outer) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (device || outer) return DSERR_INVALIDPARAM;
    ManualDevices& manual = Manual();
    std::lock_guard<std::mutex> lock(manual.lock);
    if (manual.use_manual) {
        auto output = std::make_shared<OutputDevice>(true, false);
        manual.current = output;
        *out = new DirectSound(std::move(output));
        return DS_OK;
    }
    // Reference-counted by SDL, so that other users of the audio subsystem
    // (the video sound track) can share it.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
    *out = new DirectSound(std::make_shared<OutputDevice>(false, true));
    return DS_OK;
}

namespace dsound_testing {

void UseManualDevice(bool use_manual) {
    ManualDevices& manual = Manual();
    std::lock_guard<std::mutex> lock(manual.lock);
    manual.use_manual = use_manual;
}

bool Pull(void* destination, size_t bytes) {
    std::shared_ptr<OutputDevice> device;
    {
        ManualDevices& manual = Manual();
        std::lock_guard<std::mutex> lock(manual.lock);
        device = manual.current.lock();
    }
    if (!device) {
        std::memset(destination, 0, bytes);
        return false;
    }
    device->LockCallback();
    device->Fill(static_cast<uint8_t*>(destination), bytes);
    device->UnlockCallback();
    return true;
}

uint32_t DeviceChunkBytes() { return last_chunk_bytes; }

}  // namespace dsound_testing
