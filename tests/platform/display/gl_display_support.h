// The DirectDraw platform on a real OpenGL context (headless under the
// offscreen driver): one window per process on the test's first thread,
// and a fresh DirectDraw object, at the exclusive level, for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ddraw_formats.h"
#include "ddraw_surface.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/window.h"
#include "support/HeadlessWindow.h"

// Builds DirectDraw surface descriptions and gives display tests a fixture that turns them into
// surfaces, fills them, locks them and reads their pixels back. SetUp makes the object in dd, the
// helpers all work through it or on surfaces it made, and TearDown expects its last reference to
// go. Tests therefore release what they obtained before they end. Environment settings are put in
// place first with ScopedEnvironment, then Recreate makes an object that sees them.
constexpr DWORD kExclusiveLevel =
    DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT | DDSCL_ALLOWMODEX | DDSCL_MULTITHREADED;

// Width and height are stored whatever the flags say; they count only when the flags include
// DDSD_WIDTH and DDSD_HEIGHT.
inline DDSURFACEDESC2 Described(DWORD flags, DWORD caps, DWORD width = 0, DWORD height = 0) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = flags;
    desc.ddsCaps.dwCaps = caps;
    desc.dwWidth = width;
    desc.dwHeight = height;
    return desc;
}

inline DDSURFACEDESC2 TextureDesc(DWORD width, DWORD height, platform_internal::PixelLayout layout,
                                  DWORD extra_caps = 0) {
    DDSURFACEDESC2 desc = Described(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                                    DDSCAPS_TEXTURE | extra_caps, width, height);
    desc.ddpfPixelFormat = platform_internal::PixelFormatOf(layout);
    return desc;
}

inline DDSURFACEDESC2 PlainDesc(DWORD width, DWORD height, platform_internal::PixelLayout layout,
                                DWORD extra_caps = 0) {
    DDSURFACEDESC2 desc = TextureDesc(width, height, layout);
    // Assigned rather than or-ed, so the texture capability set by TextureDesc is dropped.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | extra_caps;
    return desc;
}

inline DDSURFACEDESC2 DepthDesc(DWORD width, DWORD height, platform_internal::PixelLayout layout) {
    DDSURFACEDESC2 desc = TextureDesc(width, height, layout);
    desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    return desc;
}

inline DDSURFACEDESC2 PrimaryDesc(DWORD back_buffers, bool device = true) {
    DDSURFACEDESC2 desc = Described(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY |
                                                   (device ? DDSCAPS_3DDEVICE : 0));
    // With no back buffers the description stays a lone primary that cannot flip. A count of 2
    // describes a chain of three surfaces, which needs the flip and complex capabilities as well
    // as the count.
    if (back_buffers) {
        desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        desc.dwBackBufferCount = back_buffers;
    }
    return desc;
}

class GlDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(test_support::HeadlessTestWindow(), nullptr);
        Create();
    }

    void TearDown() override {
        if (dd) {
            EXPECT_EQ(dd->Release(), 0u);
        }
        dd = nullptr;
    }

    void Create() {
        ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
        ASSERT_EQ(dd->SetCooperativeLevel(test_support::HeadlessTestWindow(), kExclusiveLevel), DD_OK);
    }

    // Releases the object and makes another, which reads the environment again.
    void Recreate() {
        if (dd) {
            EXPECT_EQ(dd->Release(), 0u);
        }
        // Cleared before Create, so a failed creation does not leave TearDown a pointer that was
        // already released.
        dd = nullptr;
        Create();
    }

    // The caller owns the returned reference. A failed creation is recorded but does not stop the
    // test.
    IDirectDrawSurface7* Make(DDSURFACEDESC2 desc) {
        IDirectDrawSurface7* surface = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return surface;
    }

    // For descriptions that may be refused: the result is handed back unchecked, and a surface
    // that was made after all is released at once.
    HRESULT TryMake(DDSURFACEDESC2 desc) {
        IDirectDrawSurface7* surface = nullptr;
        const HRESULT result = dd->CreateSurface(&desc, &surface, nullptr);
        if (surface) surface->Release();
        return result;
    }

    // The primary of a mode with its back buffer (a reference the caller releases).
    IDirectDrawSurface7* MakeFlipChain(DWORD width, DWORD height, DWORD bits, IDirectDrawSurface7** back) {
        // The mode comes first because the primary's description carries no size; it takes the
        // mode's.
        EXPECT_EQ(dd->SetDisplayMode(width, height, bits, 0, 0), DD_OK);
        IDirectDrawSurface7* primary = Make(PrimaryDesc(2));
        DDSCAPS2 caps{};
        caps.dwCaps = DDSCAPS_BACKBUFFER;
        EXPECT_EQ(primary->GetAttachedSurface(&caps, back), DD_OK);
        return primary;
    }

    // QueryInterface adds a reference, which the caller must release before TearDown counts them.
    IDirect3D7* Direct3D() {
        IDirect3D7* direct3d = nullptr;
        EXPECT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<LPVOID*>(&direct3d)), DD_OK);
        return direct3d;
    }

    // Locks the whole surface, and the caller must unlock it. Rows lie lPitch bytes apart, which
    // can be more than the pixels need.
    static DDSURFACEDESC2 Locked(IDirectDrawSurface7* surface, DWORD flags = DDLOCK_WAIT) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        EXPECT_EQ(surface->Lock(nullptr, &desc, flags, nullptr), DD_OK);
        return desc;
    }

    // A framebuffer's pixels as GL reads them: blue, green, red, top row first.
    static std::vector<uint8_t> ReadBgr(IDirectDrawSurface7* surface) {
        auto* ours = dynamic_cast<platform_internal::Surface*>(surface);
        std::vector<uint8_t> bgr(static_cast<size_t>(ours->Width()) * ours->Height() * 3);
        ours->ReadBgr(bgr.data());
        return bgr;
    }

    // The value is in the surface's own pixel format, so 0xF800 is red on a 16-bit surface. A null
    // rect fills everything.
    static HRESULT Fill(IDirectDrawSurface7* surface, DWORD value, RECT* rect = nullptr) {
        DDBLTFX fx{};
        fx.dwSize = sizeof(fx);
        fx.dwFillColor = value;
        return surface->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }

    IDirectDraw7* dd = nullptr;
};

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // The old value is copied before the variable changes, since setenv may invalidate what
        // getenv returned.
        const char* old = getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; a literal does.
    const char* name_;
    // Tells a variable that was unset from one that was set to nothing, so each is restored as it
    // was.
    bool had_ = false;
    std::string old_;
};
