// DirectSound: the sound device as the game drives it. A primary buffer whose
// format opens the SDL audio device, and one looping streaming buffer that the
// device plays from, with position notifications that set events.
#pragma once

#include "platform/com.h"
#include "platform/windows_types.h"

// Only the notify interface is ever asked for; its identifier is a GUID like
// every interface's, so a program may use sound and display together.
extern const IID IID_IDirectSoundNotify;

// --- Results ---
constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DSERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);

inline bool DSoundSucceeded(HRESULT result) { return result >= 0; }

// --- Constants ---
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

constexpr DWORD DSCAPS_PRIMARYMONO = 0x1;
constexpr DWORD DSCAPS_PRIMARYSTEREO = 0x2;
constexpr DWORD DSCAPS_PRIMARY8BIT = 0x4;
constexpr DWORD DSCAPS_PRIMARY16BIT = 0x8;

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;

constexpr WORD WAVE_FORMAT_PCM = 1;

// --- Structures ---
// Packed to its 18 bytes, so that a caller asking for 18 bytes gets all of it.
#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX keeps its 18 bytes");

struct DSCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwMinSecondarySampleRate;
    DWORD dwMaxSecondarySampleRate;
    DWORD dwPrimaryBuffers;
};

struct DSBCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
};
static_assert(sizeof(DSBCAPS) == 20, "DSBCAPS keeps its 20 bytes");

// dwSize must be sizeof(DSBUFFERDESC): it holds a pointer, so it is wider
// than on a 32-bit system.
struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
    IID guid3DAlgorithm;
};

struct DSBPOSITIONNOTIFY {
    DWORD dwOffset;
    HANDLE hEventNotify;
};

// --- Interfaces ---
class IDirectSoundNotify {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Each offset below the buffer's size. The event is set whenever the
    // play position reaches or passes the offset; the buffer's end counts as
    // offset 0. Replaces any earlier positions.
    virtual HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) = 0;

protected:
    virtual ~IDirectSoundNotify() = default;
};
typedef IDirectSoundNotify* LPDIRECTSOUNDNOTIFY;

class IDirectSoundBuffer {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT QueryInterface(REFIID id, void** out) = 0;
    virtual HRESULT GetCaps(DSBCAPS* caps) = 0;
    // Primary buffer only: PCM, 1 or 2 channels, 8 or 16 bits, a rate above 0.
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    // Copies at most `size` bytes of the format; `written` may be null.
    virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) = 0;
    // Streaming buffer only: play = the position the device plays next,
    // write = one block further on.
    virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
    // Streaming buffer only: direct pointers into the buffer, two regions
    // when the range wraps past its end (the second region is null otherwise).
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* first_bytes, void** second,
                         DWORD* second_bytes, DWORD flags) = 0;
    virtual HRESULT Unlock(void* first, DWORD first_bytes, void* second, DWORD second_bytes) = 0;
    // Streaming buffer only, looping only.
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    // The primary buffer pauses the device; the streaming buffer falls silent.
    virtual HRESULT Stop() = 0;

protected:
    virtual ~IDirectSoundBuffer() = default;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

class IDirectSound {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT GetCaps(DSCAPS* caps) = 0;
    // One primary buffer (DSBCAPS_PRIMARYBUFFER, no size, no format) and one
    // streaming buffer (DSBCAPS_CTRLPOSITIONNOTIFY, in the primary's format).
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                                      void* outer) = 0;

protected:
    virtual ~IDirectSound() = default;
};
typedef IDirectSound* LPDIRECTSOUND;

// Only the default device (null). DSERR_NODRIVER when the audio system cannot
// start. The capabilities reported follow KORVALE_AUDIO_CAPS when it is set:
// "stereo16" (the default), "mono16", "stereo8" or "mono8".
HRESULT DirectSoundCreate(const IID* device, IDirectSound** out, void* outer);
