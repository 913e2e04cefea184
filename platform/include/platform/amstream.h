// Multimedia streaming: a movie file read as a primary video stream whose
// frames land in a DirectDraw surface, with its sound track played by a
// default renderer. Only reading is supported, and only what a movie texture
// needs: open, run, stop, seek to the start, and one sample per stream.
#pragma once

#include <cstdint>

#include "platform/com.h"
#include "platform/ddraw.h"

typedef int64_t STREAM_TIME;  // 100 ns units
typedef GUID MSPID;
typedef const MSPID& REFMSPID;

enum STREAM_TYPE : uint32_t { STREAMTYPE_READ = 0, STREAMTYPE_WRITE = 1, STREAMTYPE_TRANSFORM = 2 };
enum STREAM_STATE : uint32_t { STREAMSTATE_STOP = 0, STREAMSTATE_RUN = 1 };

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD AMMSF_ADDDEFAULTRENDERER = 0x1;
constexpr DWORD DDSFF_PROGRESSIVERENDER = 0x1;
// A sample's Update at the end of the stream.
constexpr HRESULT MS_S_ENDOFSTREAM = 0x00040003;
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = static_cast<HRESULT>(0x8004022Fu);

extern const GUID CLSID_AMMultiMediaStream;
extern const IID IID_IAMMultiMediaStream;
extern const IID IID_IMediaStream;
extern const IID IID_IDirectDrawMediaStream;
extern const MSPID MSPID_PrimaryVideo;
extern const MSPID MSPID_PrimaryAudio;

class IMediaStream : public IUnknown {};

class IStreamSample : public IUnknown {
public:
    // flags 0: synchronous. S_OK with a new frame, MS_S_ENDOFSTREAM at the end.
    virtual HRESULT Update(DWORD flags, HANDLE event, void* apc, uintptr_t context) = 0;
};

class IDirectDrawStreamSample : public IStreamSample {
public:
    // The sample's surface (a reference the caller releases) and rectangle.
    virtual HRESULT GetSurface(IDirectDrawSurface7** surface, RECT* rect) = 0;
};

class IDirectDrawMediaStream : public IMediaStream {
public:
    virtual HRESULT GetTimePerFrame(STREAM_TIME* time) = 0;
    // Only without a surface or rectangle of the caller's: the sample makes
    // a 32-bit X8R8G8B8 surface of the frame size.
    virtual HRESULT CreateSample(IDirectDrawSurface7* surface, const RECT* rect, DWORD flags,
                                 IDirectDrawStreamSample** sample) = 0;
};

class IAMMultiMediaStream : public IUnknown {
public:
    virtual HRESULT Initialize(STREAM_TYPE type, DWORD flags, void* graph) = 0;
    // MSPID_PrimaryVideo on a DirectDraw object; MSPID_PrimaryAudio with
    // AMMSF_ADDDEFAULTRENDERER. out may be null.
    virtual HRESULT AddMediaStream(IUnknown* stream_object, const MSPID* purpose, DWORD flags,
                                   IMediaStream** out) = 0;
    virtual HRESULT OpenFile(const WCHAR* name, DWORD flags) = 0;
    virtual HRESULT GetMediaStream(REFMSPID purpose, IMediaStream** out) = 0;
    virtual HRESULT SetState(STREAM_STATE state) = 0;
    // Only to time 0, the first frame.
    virtual HRESULT Seek(STREAM_TIME time) = 0;
};

// Only CLSID_AMMultiMediaStream for IID_IAMMultiMediaStream, in-process.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* out);
