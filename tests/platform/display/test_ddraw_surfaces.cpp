// DirectDraw surfaces, palettes, z-buffers, the device's creation and the
// enumerations on the OpenGL platform.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gl_display_support.h"
#include "window_internal.h"

using platform_internal::PixelLayout;

namespace {

// These tests drive the DirectDraw 7 and Direct3D 7 interfaces and check return codes, reference
// counts, pixel values and enumeration results. The fixture's helpers build descriptors and
// surfaces around one shared `dd` object, and some tests reach past the interface with a cast to
// the internal surface class. Just one DirectDraw object may live at a time, so a test that needs
// different settings changes the environment first and then recreates the object. Reference counts
// are part of what is tested: the value returned by a Release shows who still holds the object, so
// the order of the releases matters.
class DDrawSurfaces : public GlDisplayTest {};

// Each bad descriptor starts from one that would be accepted and is changed in a single respect,
// so that the error code can be tied to that one change. The cases that share a return code are
// told apart by the name printed on failure.
TEST_F(DDrawSurfaces, CreationTable) {
    ASSERT_EQ(dd->SetDisplayMode(64, 48, 16, 0, 0), DD_OK);
    DDSURFACEDESC2 wrong_size = TextureDesc(8, 8, PixelLayout::R5G6B5);
    wrong_size.dwSize = sizeof(wrong_size) - 4;
    DDSURFACEDESC2 no_caps = TextureDesc(8, 8, PixelLayout::R5G6B5);
    no_caps.dwFlags &= ~DDSD_CAPS;
    DDSURFACEDESC2 unknown_flag = TextureDesc(8, 8, PixelLayout::R5G6B5);
    // The pitch is something a surface reports, not something a caller may ask for here, so the
    // flag makes creation fail although the rest of the descriptor is valid.
    unknown_flag.dwFlags |= DDSD_PITCH;
    DDSURFACEDESC2 bad_format_size = TextureDesc(8, 8, PixelLayout::R5G6B5);
    bad_format_size.ddpfPixelFormat.dwSize = 8;
    DDSURFACEDESC2 rgb24 = TextureDesc(8, 8, PixelLayout::X8R8G8B8);
    // Only the bit count changes; the colour masks are still those of the 32-bit layout. The
    // format must therefore be matched on its size as well as its masks, or this would pass as
    // X8R8G8B8.
    rgb24.ddpfPixelFormat.dwRGBBitCount = 24;
    DDSURFACEDESC2 managed = TextureDesc(8, 8, PixelLayout::A4R4G4B4);
    managed.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE | DDSCAPS2_HINTSTATIC;
    DDSURFACEDESC2 managed_plain = PlainDesc(8, 8, PixelLayout::R5G6B5);
    managed_plain.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
    DDSURFACEDESC2 no_depth_format = DepthDesc(64, 48, PixelLayout::Depth16);
    no_depth_format.dwFlags &= ~DDSD_PIXELFORMAT;
    DDSURFACEDESC2 primary_sized = PrimaryDesc(0);
    primary_sized.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
    struct CreateCase {
        const char* name;
        DDSURFACEDESC2 desc;
        HRESULT expected;
    };
    // The size limits are tested on both sides: a texture side of 4096 is accepted and 4097 is
    // refused. For plain surfaces there are two separate refusals: 8193x1 exceeds the side limit
    // with very few pixels, while 8192x8192 at four bytes a pixel comes to 268,435,456 bytes with
    // neither side above 8192.
    const CreateCase cases[] = {
        {"16-bit texture", TextureDesc(64, 32, PixelLayout::R5G6B5), DD_OK},
        {"each 32-bit texture", TextureDesc(1, 4096, PixelLayout::A8R8G8B8), DD_OK},
        {"managed texture", managed, DD_OK},
        {"texture in system memory", TextureDesc(8, 8, PixelLayout::X1R5G5B5, DDSCAPS_SYSTEMMEMORY), DD_OK},
        {"palettised plain surface", PlainDesc(16, 16, PixelLayout::Palette8), DD_OK},
        {"plain 1555 surface", PlainDesc(16, 16, PixelLayout::A1R5G5B5, DDSCAPS_SYSTEMMEMORY), DD_OK},
        {"3D plain surface", PlainDesc(64, 48, PixelLayout::R5G6B5, DDSCAPS_3DDEVICE), DD_OK},
        {"24/8 z-buffer", DepthDesc(64, 48, PixelLayout::Depth24Stencil8), DD_OK},
        {"wrong size", wrong_size, DDERR_INVALIDPARAMS},
        {"no caps flag", no_caps, DDERR_INVALIDPARAMS},
        {"unknown flag", unknown_flag, DDERR_INVALIDPARAMS},
        {"wrong format size", bad_format_size, DDERR_INVALIDPARAMS},
        {"texture too wide", TextureDesc(4097, 8, PixelLayout::R5G6B5), DDERR_INVALIDPARAMS},
        {"empty texture", TextureDesc(0, 8, PixelLayout::R5G6B5), DDERR_INVALIDPARAMS},
        {"plain surface too large", PlainDesc(8192, 8192, PixelLayout::X8R8G8B8), DDERR_INVALIDPARAMS},
        {"plain surface too wide", PlainDesc(8193, 1, PixelLayout::R5G6B5), DDERR_INVALIDPARAMS},
        {"palettised texture", TextureDesc(8, 8, PixelLayout::Palette8), DDERR_INVALIDPIXELFORMAT},
        {"24-bit texture", rgb24, DDERR_INVALIDPIXELFORMAT},
        {"3D plain surface in 1555", PlainDesc(8, 8, PixelLayout::A1R5G5B5, DDSCAPS_3DDEVICE),
         DDERR_INVALIDPIXELFORMAT},
        {"z-buffer without a format", no_depth_format, DDERR_INVALIDPIXELFORMAT},
        {"z-buffer in an RGB format", DepthDesc(64, 48, PixelLayout::R5G6B5), DDERR_INVALIDPIXELFORMAT},
        {"overlay", Described(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 0x80, 8, 8), DDERR_INVALIDCAPS},
        {"both memories", TextureDesc(8, 8, PixelLayout::R5G6B5, DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY),
         DDERR_INVALIDCAPS},
        {"mipmap without complex", TextureDesc(8, 8, PixelLayout::R5G6B5, DDSCAPS_MIPMAP), DDERR_INVALIDCAPS},
        {"3D texture", TextureDesc(8, 8, PixelLayout::R5G6B5, DDSCAPS_3DDEVICE), DDERR_INVALIDCAPS},
        {"managed plain surface", managed_plain, DDERR_INVALIDCAPS},
        {"sized primary", primary_sized, DDERR_INVALIDPARAMS},
        {"four back buffers", PrimaryDesc(4), DDERR_INVALIDPARAMS},
        {"flip without complex", Described(DDSD_CAPS | DDSD_BACKBUFFERCOUNT, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP),
         DDERR_INVALIDCAPS},
    };
    for (const CreateCase& c : cases) EXPECT_EQ(TryMake(c.desc), c.expected) << c.name;
    IDirectDrawSurface7* out = nullptr;
    DDSURFACEDESC2 desc = TextureDesc(8, 8, PixelLayout::R5G6B5);
    // Both pointers are required. A null descriptor and a null place for the result give the same
    // error, each tested with the other argument valid.
    EXPECT_EQ(dd->CreateSurface(nullptr, &out, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->CreateSurface(&desc, nullptr, nullptr), DDERR_INVALIDPARAMS);
}

// The descriptor returned by a surface has to report the real pitch, and code that walks rows must
// use it in place of width times pixel size.
TEST_F(DDrawSurfaces, PitchIsLargerThanTheRow) {
    IDirectDrawSurface7* texture = Make(TextureDesc(64, 32, PixelLayout::R5G6B5));
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(texture->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 64u);
    EXPECT_EQ(desc.dwHeight, 32u);
    // A row of 64 pixels at two bytes is 128 bytes, and the surface reports 16 more. A caller that
    // steps by 128 would drift further from the true row start on each line, so the padding
    // exposes such mistakes.
    EXPECT_EQ(desc.lPitch, 144);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, 0xF800u);
    EXPECT_TRUE(desc.dwFlags & DDSD_PITCH);
    // The size field is an input even for a query. The structure still holds valid data from the
    // call above, so the changed size is the only reason for this failure.
    desc.dwSize = 4;
    EXPECT_EQ(texture->GetSurfaceDesc(&desc), DDERR_INVALIDPARAMS);
    // Zeroing the format leaves its size at 0, which is refused; the same structure is accepted
    // once the size is filled in.
    DDPIXELFORMAT format{};
    EXPECT_EQ(texture->GetPixelFormat(&format), DDERR_INVALIDPARAMS);
    format.dwSize = sizeof(format);
    ASSERT_EQ(texture->GetPixelFormat(&format), DD_OK);
    EXPECT_EQ(format.dwRGBBitCount, 16u);
    EXPECT_EQ(texture->Release(), 0u);
}

// The chain is walked from the top through GetAttachedSurface, recording each size. From 256x64
// both sides halve until the short one reaches 1 and then stays there: 8x2 is followed by 4x1, 2x1
// and 1x1, which makes nine levels.
TEST_F(DDrawSurfaces, MipChainsHalveEachSideDownToOne) {
    IDirectDrawSurface7* top = Make(TextureDesc(256, 64, PixelLayout::A8R8G8B8, DDSCAPS_MIPMAP | DDSCAPS_COMPLEX));
    std::vector<std::pair<DWORD, DWORD>> sizes;
    IDirectDrawSurface7* level = top;
    // The loop releases whichever level it holds on each pass. The extra reference lets the top
    // level be treated like the others while `top` keeps its own reference for the final check.
    level->AddRef();
    for (;;) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        ASSERT_EQ(level->GetSurfaceDesc(&desc), DD_OK);
        sizes.emplace_back(desc.dwWidth, desc.dwHeight);
        DDSCAPS2 caps{};
        caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
        IDirectDrawSurface7* next = nullptr;
        const HRESULT result = level->GetAttachedSurface(&caps, &next);
        // The level is released only after the next one has been fetched from it. The lower levels
        // outlive this because the chain itself holds them.
        level->Release();
        // The smallest level has nothing attached below it, and this code is the one normal way
        // out of the loop. Any other failure stops the test at the next line, before a null `next`
        // could be used.
        if (result == DDERR_NOTFOUND) break;
        ASSERT_EQ(result, DD_OK);
        level = next;
    }
    ASSERT_EQ(sizes.size(), 9u);
    EXPECT_EQ(sizes[1], std::make_pair(DWORD{128}, DWORD{32}));
    EXPECT_EQ(sizes[6], std::make_pair(DWORD{4}, DWORD{1}));
    EXPECT_EQ(sizes[7], std::make_pair(DWORD{2}, DWORD{1}));
    EXPECT_EQ(sizes[8], std::make_pair(DWORD{1}, DWORD{1}));
    // Releasing the top level takes the whole chain.
    EXPECT_EQ(top->Release(), 0u);

    // An explicit count cuts the chain short. For 256x64 the longest possible chain is nine
    // levels, so 10 asks for one too many, and 0 is refused as well, not read as a request for the
    // full chain.
    DDSURFACEDESC2 counted = TextureDesc(256, 64, PixelLayout::R5G6B5, DDSCAPS_MIPMAP | DDSCAPS_COMPLEX);
    counted.dwFlags |= DDSD_MIPMAPCOUNT;
    counted.dwMipMapCount = 3;
    IDirectDrawSurface7* three = Make(counted);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(three->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwMipMapCount, 3u);
    three->Release();
    counted.dwMipMapCount = 0;
    EXPECT_EQ(TryMake(counted), DDERR_INVALIDPARAMS);
    counted.dwMipMapCount = 10;
    EXPECT_EQ(TryMake(counted), DDERR_INVALIDPARAMS);
}

// A 16-bit texture with odd sides and a 32-bit back buffer go through the same steps: write a
// pattern, unlock, lock again for reading, compare. Between them they cover both pixel sizes and
// both an ordinary surface and a render target.
TEST_F(DDrawSurfaces, LockAndUnlockRoundTrip) {
    ASSERT_EQ(dd->SetDisplayMode(32, 16, 32, 0, 0), DD_OK);
    IDirectDrawSurface7* back = nullptr;
    IDirectDrawSurface7* primary = MakeFlipChain(32, 16, 32, &back);
    IDirectDrawSurface7* texture = Make(TextureDesc(31, 7, PixelLayout::A4R4G4B4));
    for (IDirectDrawSurface7* surface : {texture, back}) {
        // The layout and the change counter are not part of the DirectDraw interface, so the test
        // casts to the platform's own class to read them.
        auto* ours = dynamic_cast<platform_internal::Surface*>(surface);
        const uint32_t bytes = platform_internal::BytesPerPixel(ours->Layout());
        DDSURFACEDESC2 desc = Locked(surface);
        ASSERT_NE(desc.lpSurface, nullptr);
        // The comparison is strict: a pitch equal to the packed row length would fail, so the
        // padding is required of both kinds of surface.
        EXPECT_GT(static_cast<uint32_t>(desc.lPitch), desc.dwWidth * bytes);
        auto* rows = static_cast<uint8_t*>(desc.lpSurface);
        for (uint32_t y = 0; y < desc.dwHeight; ++y) {
            for (uint32_t x = 0; x < desc.dwWidth; ++x) {
                // X8R8G8B8 keeps no alpha; the pattern leaves its top byte alone.
                const uint32_t pixel = (x * 7 + y * 131) & (bytes == 4 ? 0xFFFFFFu : 0xFFFFu);
                // The pattern gives every pixel of a surface its own value: 7 and 131 share no
                // factor, so two pixels could match only if they were at least 131 columns apart.
                // Pixel (2,1), for example, holds 14 + 131 = 145. A wrong pitch or a shifted row
                // therefore shows up in the comparison.
                platform_internal::StorePixel(rows + y * desc.lPitch + x * bytes, bytes, pixel);
            }
        }
        // The counter is read while the lock is still held, so the increase checked below must
        // come from Unlock. The refused second Lock in between must not add to it.
        const uint64_t changes = ours->ChangeCount();
        // A surface takes one lock at a time, and DDLOCK_WAIT does not make the call wait for the
        // holder. The first lock stays valid after the refusal, which is why the Unlock that
        // follows succeeds and the one after it does not.
        EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
        ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
        EXPECT_EQ(ours->ChangeCount(), changes + 1);
        EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
        DDSURFACEDESC2 again = Locked(surface, DDLOCK_WAIT | DDLOCK_READONLY);
        // The pointer and the pitch are taken from the new lock, not kept from the first one,
        // whose pointer is no longer valid after Unlock.
        rows = static_cast<uint8_t*>(again.lpSurface);
        for (uint32_t y = 0; y < again.dwHeight; ++y) {
            for (uint32_t x = 0; x < again.dwWidth; ++x) {
                const uint32_t pixel = platform_internal::LoadPixel(rows + y * again.lPitch + x * bytes, bytes);
                const uint32_t expected = (x * 7 + y * 131) & (bytes == 4 ? 0xFFFFFFu : 0xFFFFu);
                // For 32-bit pixels the top byte is masked out, because the back buffer does not
                // give back the zero that the pattern stored there.
                ASSERT_EQ(pixel & (bytes == 4 ? 0xFFFFFFu : 0xFFFFu), expected) << x << "," << y;
            }
        }
        ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
        EXPECT_EQ(ours->ChangeCount(), changes + 1);  // a read-only lock changes nothing
    }
    // X8R8G8B8 render targets read destination alpha as 1.
    DDSURFACEDESC2 desc = Locked(back, DDLOCK_WAIT | DDLOCK_READONLY);
    // The pattern stored zero in this byte, so the 0xFF comes from the surface and not from the
    // data written by the test.
    EXPECT_EQ(static_cast<uint32_t*>(desc.lpSurface)[0] >> 24, 0xFFu);
    back->Unlock(nullptr);

    // Only whole surfaces can be locked: even a rectangle that lies inside the surface is refused
    // as unsupported.
    RECT part{0, 0, 4, 4};
    EXPECT_EQ(texture->Lock(&part, &desc, DDLOCK_WAIT, nullptr), DDERR_UNSUPPORTED);
    EXPECT_EQ(texture->Lock(nullptr, nullptr, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    // Read-only and write-only contradict each other and are refused together; the next call shows
    // that an unknown flag bit gets the same answer.
    EXPECT_EQ(texture->Lock(nullptr, &desc, DDLOCK_READONLY | DDLOCK_WRITEONLY, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(texture->Lock(nullptr, &desc, 0x80000, nullptr), DDERR_INVALIDPARAMS);
    desc.dwSize = 0;
    EXPECT_EQ(texture->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    // The size is put right again so that the two refusals below are caused by the kind of
    // surface, the front of a chain and a z-buffer, and not by the descriptor.
    desc.dwSize = sizeof(desc);
    EXPECT_EQ(primary->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_UNSUPPORTED);  // the front of a chain
    IDirectDrawSurface7* depth = Make(DepthDesc(32, 16, PixelLayout::Depth16));
    EXPECT_EQ(depth->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_UNSUPPORTED);
    depth->Release();
    texture->Release();
    back->Release();
    primary->Release();
}

// The first part checks exact pixel values after a copy from 32 bits to each narrower layout. The
// second checks a trip through a render target, and the rest covers refused rectangles, flags and
// locked surfaces.
TEST_F(DDrawSurfaces, FillsAndCopiesConvertThroughTheMasks) {
    IDirectDrawSurface7* source = Make(PlainDesc(8, 4, PixelLayout::A8R8G8B8));
    ASSERT_EQ(Fill(source, 0x80FF8040u), DD_OK);
    // The right and bottom edges are exclusive, so this covers columns 6 and 7 of rows 2 and 3.
    // The last pixel of the surface, (7,3), lies inside it and the first pixel lies outside, which
    // is why those two are the ones sampled.
    RECT corner{6, 2, 8, 4};
    ASSERT_EQ(Fill(source, 0x12345678u, &corner), DD_OK);
    struct CopyCase {
        PixelLayout layout;
        uint32_t body;
        uint32_t corner;
    };
    // Channels are cut down by dropping low bits, without rounding. For 565, 0x80FF8040 has red
    // 0xFF, green 0x80 and blue 0x40, which become 31, 32 and 8 and pack to 0xF800 + 0x400 + 8 =
    // 0xFC08. In 1555 the alpha is the top bit of the source's alpha: 0x80 gives 1 and 0x12 gives
    // 0.
    const CopyCase cases[] = {
        {PixelLayout::R5G6B5, 0xFC08, 0x32AF},
        {PixelLayout::A1R5G5B5, 0xFE08, 0x194F},
        {PixelLayout::A4R4G4B4, 0x8F84, 0x1357},
        {PixelLayout::X8R8G8B8, 0x00FF8040u, 0x00345678u},
    };
    for (const CopyCase& c : cases) {
        IDirectDrawSurface7* dest = Make(TextureDesc(8, 4, c.layout));
        ASSERT_EQ(dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        const uint32_t bytes = platform_internal::BytesPerPixel(c.layout);
        DDSURFACEDESC2 desc = Locked(dest, DDLOCK_WAIT | DDLOCK_READONLY);
        const auto* rows = static_cast<const uint8_t*>(desc.lpSurface);
        EXPECT_EQ(platform_internal::LoadPixel(rows, bytes), c.body) << static_cast<int>(c.layout);
        // Three rows down and seven pixels across is the bottom right pixel. The row step uses the
        // pitch that came with this lock.
        EXPECT_EQ(platform_internal::LoadPixel(rows + 3 * desc.lPitch + 7 * bytes, bytes), c.corner);
        dest->Unlock(nullptr);
        dest->Release();
    }

    // Through a framebuffer and back: 8888 into a 565 target, then out to 8888.
    ASSERT_EQ(dd->SetDisplayMode(8, 4, 16, 0, 0), DD_OK);
    IDirectDrawSurface7* target = Make(PlainDesc(8, 4, PixelLayout::R5G6B5, DDSCAPS_3DDEVICE));
    IDirectDrawSurface7* back_out = Make(PlainDesc(8, 4, PixelLayout::A8R8G8B8));
    ASSERT_EQ(target->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    ASSERT_EQ(back_out->Blt(nullptr, target, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    DDSURFACEDESC2 desc = Locked(back_out, DDLOCK_WAIT | DDLOCK_READONLY);
    const auto* rows = static_cast<const uint8_t*>(desc.lpSurface);
    // Widening repeats a channel's top bits in its empty low bits. Green 32 becomes 32*4 + 2 =
    // 0x82 and blue 8 becomes 8*8 + 2 = 0x42, so neither returns to its original 0x80 or 0x40. The
    // 565 target has no alpha, and it comes back as 0xFF.
    EXPECT_EQ(platform_internal::LoadPixel(rows, 4), 0xFFFF8242u);
    // The byte offset 28 is column 7 at four bytes a pixel. The 565 value 0x32AF holds 6, 21 and
    // 15, which widen to 0x31, 0x55 and 0x7B.
    EXPECT_EQ(platform_internal::LoadPixel(rows + 3 * desc.lPitch + 28, 4), 0xFF31557Bu);
    back_out->Unlock(nullptr);

    // Rectangles inside both surfaces and of one size; nothing stretches.
    RECT outside{0, 0, 9, 4};
    // The left and right edges are equal, so the rectangle has no width. It is passed for both
    // sides to keep the sizes equal, leaving emptiness as the fault.
    RECT empty{2, 2, 2, 3};
    RECT small{0, 0, 4, 4};
    EXPECT_EQ(back_out->Blt(&outside, source, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    EXPECT_EQ(back_out->Blt(&empty, source, &empty, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    // A null source rectangle means the whole 8x4 surface, which does not match the 4x4
    // destination.
    EXPECT_EQ(back_out->Blt(&small, source, nullptr, DDBLT_WAIT, nullptr), DDERR_UNSUPPORTED);
    EXPECT_EQ(Fill(back_out, 0, &outside), DDERR_INVALIDRECT);
    EXPECT_EQ(back_out->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(back_out->Blt(nullptr, source, nullptr, DDBLT_WAIT | 0x8000, nullptr), DDERR_INVALIDPARAMS);
    // A colour fill reads its colour from this structure, and a zeroed one has a size field of 0,
    // so the fill is refused.
    DDBLTFX fx{};
    EXPECT_EQ(back_out->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDPARAMS);
    IDirectDrawSurface7* palettised = Make(PlainDesc(8, 4, PixelLayout::Palette8));
    EXPECT_EQ(palettised->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DDERR_UNSUPPORTED);
    // A locked surface can be neither read by a copy nor written by a fill, even though the
    // destination of the copy is free. The lock must be dropped before the last copy below, which
    // reads the same source.
    Locked(source);
    EXPECT_EQ(back_out->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(Fill(source, 0), DDERR_SURFACEBUSY);
    source->Unlock(nullptr);
    auto* ours = dynamic_cast<platform_internal::Surface*>(target);
    const uint64_t changes = ours->ChangeCount();
    EXPECT_EQ(Fill(target, 0xF800), DD_OK);
    EXPECT_EQ(target->Blt(nullptr, source, nullptr, DDBLT_WAIT | DDBLT_ASYNC, nullptr), DD_OK);
    // One step for the fill and one for the copy: every successful write to the target adds one to
    // its counter, just as a writable lock does.
    EXPECT_EQ(ours->ChangeCount(), changes + 2);
    palettised->Release();
    target->Release();
    back_out->Release();
    source->Release();
}

// The reference counts returned by Release show when a surface takes hold of a palette and when it
// lets go.
TEST_F(DDrawSurfaces, PalettesAttachOnlyToPalettisedSurfaces) {
    PALETTEENTRY entries[256] = {};
    entries[3] = PALETTEENTRY{10, 20, 30, 0};
    IDirectDrawPalette* palette = nullptr;
    EXPECT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, nullptr, &palette, nullptr), DDERR_INVALIDPARAMS);
    // This caps value does not include the 8-bit flag, and palettes of other depths are refused.
    EXPECT_EQ(dd->CreatePalette(0x1, entries, &palette, nullptr), DDERR_INVALIDPARAMS);
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
    PALETTEENTRY read[4];
    ASSERT_EQ(palette->GetEntries(0, 0, 4, read), DD_OK);
    EXPECT_EQ(read[3].peGreen, 20);
    // Starting at 250, ten entries would end at 260, past the 256 of the palette. The refusal has
    // to come before anything is copied, as `read` has room for only four.
    EXPECT_EQ(palette->GetEntries(0, 250, 10, read), DDERR_INVALIDPARAMS);

    IDirectDrawSurface7* indexed = Make(PlainDesc(8, 8, PixelLayout::Palette8));
    IDirectDrawSurface7* rgb = Make(TextureDesc(8, 8, PixelLayout::R5G6B5));
    // The refused call must not keep a reference. If it did, the Release further down would return
    // 2 instead of 1.
    EXPECT_EQ(rgb->SetPalette(palette), DDERR_INVALIDPIXELFORMAT);
    ASSERT_EQ(indexed->SetPalette(palette), DD_OK);
    // The surface keeps the palette alive after its maker lets go.
    EXPECT_EQ(palette->Release(), 1u);
    IDirectDrawPalette* other = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, entries, &other, nullptr), DD_OK);
    ASSERT_EQ(indexed->SetPalette(other), DD_OK);  // drops the old one
    // Passing null detaches the palette and drops the surface's reference, so the Release that
    // follows is the last one and returns 0.
    EXPECT_EQ(indexed->SetPalette(nullptr), DD_OK);
    EXPECT_EQ(other->Release(), 0u);
    indexed->Release();
    rgb->Release();
}

// Attaching needs a render target and a z-buffer of the same size. Each of the three refusals
// breaks one part of that: a width of 32 against 64, a plain texture as the target, and a texture
// in place of the z-buffer.
TEST_F(DDrawSurfaces, ZBuffersAttachToRenderTargetsOfTheirSize) {
    IDirectDrawSurface7* back = nullptr;
    IDirectDrawSurface7* primary = MakeFlipChain(64, 48, 16, &back);
    IDirectDrawSurface7* depth = Make(DepthDesc(64, 48, PixelLayout::Depth24Stencil8));
    IDirectDrawSurface7* wrong = Make(DepthDesc(32, 48, PixelLayout::Depth16));
    IDirectDrawSurface7* texture = Make(TextureDesc(64, 48, PixelLayout::R5G6B5));
    EXPECT_EQ(back->AddAttachedSurface(wrong), DDERR_INVALIDPARAMS);
    EXPECT_EQ(texture->AddAttachedSurface(depth), DDERR_INVALIDPARAMS);
    EXPECT_EQ(back->AddAttachedSurface(texture), DDERR_INVALIDPARAMS);
    ASSERT_EQ(back->AddAttachedSurface(depth), DD_OK);
    EXPECT_EQ(back->AddAttachedSurface(depth), DDERR_SURFACEALREADYATTACHED);
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_ZBUFFER;
    IDirectDrawSurface7* found = nullptr;
    ASSERT_EQ(back->GetAttachedSurface(&caps, &found), DD_OK);
    EXPECT_EQ(found, depth);
    // GetAttachedSurface hands out a new reference even though the pointer equals one the test
    // already has. Without this release the count checked next would be 2.
    found->Release();
    // The target keeps a reference.
    EXPECT_EQ(depth->Release(), 1u);
    EXPECT_EQ(back->DeleteAttachedSurface(0, wrong), DDERR_SURFACENOTATTACHED);
    EXPECT_EQ(back->DeleteAttachedSurface(1, depth), DDERR_INVALIDPARAMS);
    // The test gave up its own reference above, so the target holds the only one. Taking one back
    // keeps the z-buffer alive through the detach, and lets the repeated detach below pass a valid
    // pointer.
    depth->AddRef();
    ASSERT_EQ(back->DeleteAttachedSurface(0, depth), DD_OK);
    EXPECT_EQ(back->DeleteAttachedSurface(0, depth), DDERR_SURFACENOTATTACHED);
    EXPECT_EQ(depth->Release(), 0u);
    wrong->Release();
    texture->Release();
    back->Release();
    primary->Release();
}

// The first device is made on a target without a z-buffer and the second after one has been
// attached, which lets the test compare the starting depth state in both cases.
TEST_F(DDrawSurfaces, DevicesNeedA3DTargetAndStartWithItsZBuffer) {
    IDirectDrawSurface7* back = nullptr;
    IDirectDrawSurface7* primary = MakeFlipChain(64, 48, 16, &back);
    IDirectDrawSurface7* plain_primary_target = Make(PlainDesc(64, 48, PixelLayout::R5G6B5));
    IDirect3D7* direct3d = Direct3D();
    IDirect3DDevice7* device = nullptr;
    EXPECT_EQ(direct3d->CreateDevice(IID_IDirect3DHALDevice, plain_primary_target, &device), DDERR_INVALIDCAPS);
    EXPECT_EQ(direct3d->CreateDevice(IID_IDirect3DHALDevice, nullptr, &device), DDERR_INVALIDCAPS);
    EXPECT_EQ(direct3d->CreateDevice(IID_IDirectDraw7, back, &device), DDERR_INVALIDPARAMS);
    ASSERT_EQ(direct3d->CreateDevice(IID_IDirect3DHALDevice, back, &device), D3D_OK);
    IDirect3DDevice7* second = nullptr;
    // A second device is refused while the first one lives. For that reason the first is fully
    // released, down to a count of 0, before the TnL device is created on the same target.
    EXPECT_EQ(direct3d->CreateDevice(IID_IDirect3DHALDevice, back, &second), DDERR_INVALIDPARAMS);
    // The starting value is one that no expected state has, so the checks can pass only if
    // GetRenderState really writes its result.
    DWORD value = 99;
    ASSERT_EQ(device->GetRenderState(D3DRENDERSTATE_ZENABLE, &value), D3D_OK);
    EXPECT_EQ(value, DWORD{D3DZB_FALSE});
    ASSERT_EQ(device->GetRenderState(D3DRENDERSTATE_ZFUNC, &value), D3D_OK);
    EXPECT_EQ(value, DWORD{D3DCMP_LESSEQUAL});
    // W-buffering is refused, in line with the device capabilities, which do not list it.
    EXPECT_EQ(device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_USEW), DDERR_INVALIDPARAMS);
    // The compare functions run from 1 to 8, with D3DCMP_ALWAYS as the last. The calls test one
    // step beyond each end and then the upper end itself.
    EXPECT_EQ(device->SetRenderState(D3DRENDERSTATE_ZFUNC, 9), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device->SetRenderState(D3DRENDERSTATE_ZFUNC, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS), D3D_OK);
    // A boolean state takes 0 or 1 and nothing else. The read that follows shows that a refused
    // value leaves the default, TRUE, in place.
    EXPECT_EQ(device->SetRenderState(D3DRENDERSTATE_LIGHTING, 2), DDERR_INVALIDPARAMS);
    ASSERT_EQ(device->GetRenderState(D3DRENDERSTATE_LIGHTING, &value), D3D_OK);
    EXPECT_EQ(value, DWORD{TRUE});
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->Release(), 0u);

    IDirectDrawSurface7* depth = Make(DepthDesc(64, 48, PixelLayout::Depth16));
    ASSERT_EQ(back->AddAttachedSurface(depth), DD_OK);
    ASSERT_EQ(direct3d->CreateDevice(IID_IDirect3DTnLHalDevice, back, &device), D3D_OK);
    ASSERT_EQ(device->GetRenderState(D3DRENDERSTATE_ZENABLE, &value), D3D_OK);
    // The same state was D3DZB_FALSE on the first device; the attached z-buffer is what turns
    // depth testing on at creation.
    EXPECT_EQ(value, DWORD{D3DZB_TRUE});
    EXPECT_EQ(device->SetRenderTarget(plain_primary_target, 0), DDERR_INVALIDCAPS);
    EXPECT_EQ(device->SetRenderTarget(back, 1), DDERR_INVALIDPARAMS);
    // The device keeps its target: releasing ours leaves it working.
    EXPECT_EQ(back->Release(), 1u);
    // The test no longer owns a reference to `back` here, so the pointer is valid only because the
    // device holds the surface. Setting the current target again must not let the count fall to
    // zero on the way.
    EXPECT_EQ(device->SetRenderTarget(back, 0), D3D_OK);
    EXPECT_EQ(device->Release(), 0u);
    depth->Release();
    plain_primary_target->Release();
    direct3d->Release();
    primary->Release();
}

// KORVALE_CLEAR_COLOR puts its colour in place of every target clear's, so
// that a test can see where a frame leaves its clear colour showing; a
// value that is not six hexadecimal digits leaves the program's colour.
TEST_F(DDrawSurfaces, KorvaleClearColorReplacesTheColourOfEveryTargetClear) {
    struct Case {
        const char* setting;
        uint8_t red, green, blue;
    };
    // White is what the program asks for, so it is the expected result wherever the setting is
    // refused. "magenta" fails on its letters and its length, "ff00ff0" only by being one digit
    // too long, and upper and lower case digits are both accepted.
    const Case cases[] = {{nullptr, 255, 255, 255}, {"ff00ff", 255, 0, 255}, {"20A040", 0x20, 0xA0, 0x40},
                          {"magenta", 255, 255, 255}, {"ff00ff0", 255, 255, 255}, {"", 255, 255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "unset");
        ScopedEnvironment setting("KORVALE_CLEAR_COLOR", c.setting);
        // The object is recreated after the environment has been changed, so that everything in
        // this pass is built with the setting already in place.
        Recreate();
        IDirectDrawSurface7* back = nullptr;
        IDirectDrawSurface7* primary = MakeFlipChain(16, 16, 32, &back);
        IDirect3D7* direct3d = Direct3D();
        IDirect3DDevice7* device = nullptr;
        ASSERT_EQ(direct3d->CreateDevice(IID_IDirect3DTnLHalDevice, back, &device), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
        const std::vector<uint8_t> bgr = ReadBgr(back);
        // The pixel comes back as blue, green, red. For "20A040" the three bytes are therefore
        // 0x40, 0xA0 and 0x20, the reverse of the order in the setting.
        EXPECT_EQ(bgr[0], c.blue);
        EXPECT_EQ(bgr[1], c.green);
        EXPECT_EQ(bgr[2], c.red);
        EXPECT_EQ(device->Release(), 0u);
        direct3d->Release();
        back->Release();
        primary->Release();
    }
}

// A viewport must have an area, fit the 64x48 target and keep its depth range ordered within 0 to
// 1.
TEST_F(DDrawSurfaces, ViewportsStayInsideTheTarget) {
    IDirectDrawSurface7* back = nullptr;
    IDirectDrawSurface7* primary = MakeFlipChain(64, 48, 32, &back);
    IDirectDrawSurface7* small = Make(PlainDesc(16, 8, PixelLayout::X8R8G8B8, DDSCAPS_3DDEVICE));
    IDirect3D7* direct3d = Direct3D();
    IDirect3DDevice7* device = nullptr;
    ASSERT_EQ(direct3d->CreateDevice(IID_IDirect3DHALDevice, back, &device), D3D_OK);
    D3DVIEWPORT7 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.dwWidth, 64u);
    EXPECT_EQ(viewport.dvMaxZ, 1.0f);
    struct ViewportCase {
        D3DVIEWPORT7 viewport;
        HRESULT expected;
    };
    // The second case fits exactly, with 10 + 54 = 64 and 8 + 40 = 48; the next two go over by one
    // pixel. In the case that starts at 0xFFFFFFFF, adding the width of 2 in 32 bits wraps round
    // to 1, so a check that simply adds the two would let it through.
    const ViewportCase cases[] = {
        {{0, 0, 64, 48, 0.0f, 1.0f}, D3D_OK},
        {{10, 8, 54, 40, 0.25f, 0.5f}, D3D_OK},
        {{10, 0, 55, 48, 0.0f, 1.0f}, DDERR_INVALIDPARAMS},
        {{0, 1, 64, 48, 0.0f, 1.0f}, DDERR_INVALIDPARAMS},
        {{0, 0, 0, 48, 0.0f, 1.0f}, DDERR_INVALIDPARAMS},
        {{0xFFFFFFFFu, 0, 2, 48, 0.0f, 1.0f}, DDERR_INVALIDPARAMS},
        {{0, 0, 64, 48, 0.6f, 0.5f}, DDERR_INVALIDPARAMS},
        {{0, 0, 64, 48, -0.1f, 0.5f}, DDERR_INVALIDPARAMS},
        {{0, 0, 64, 48, 0.0f, 1.5f}, DDERR_INVALIDPARAMS},
    };
    // Each case is copied because SetViewport takes a pointer to a viewport that is not const,
    // while the table is.
    for (ViewportCase c : cases) {
        EXPECT_EQ(device->SetViewport(&c.viewport), c.expected) << c.viewport.dwX << " " << c.viewport.dwWidth;
    }
    // Seven refused calls came after the last accepted one, and the viewport still holds the
    // values of that accepted case: a refusal changes nothing.
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.dwX, 10u);
    EXPECT_EQ(viewport.dvMinZ, 0.25f);
    // A new target resets the viewport to all of it.
    ASSERT_EQ(device->SetRenderTarget(small, 0), D3D_OK);
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.dwX, 0u);
    EXPECT_EQ(viewport.dwWidth, 16u);
    EXPECT_EQ(viewport.dwHeight, 8u);
    // The depth range is reset along with the rectangle, from 0.25 back to 0.
    EXPECT_EQ(viewport.dvMinZ, 0.0f);
    device->Release();
    direct3d->Release();
    small->Release();
    back->Release();
    primary->Release();
}

// The enumeration callbacks receive this through their context pointer. It stores copies, so the
// entries can be examined after the enumeration has returned.
struct Enumerated {
    std::vector<std::string> names;
    std::vector<D3DDEVICEDESC7> descs;
    std::vector<DDPIXELFORMAT> formats;
};

HRESULT CollectDevice(LPSTR, LPSTR name, D3DDEVICEDESC7* desc, LPVOID context) {
    auto* seen = static_cast<Enumerated*>(context);
    seen->names.emplace_back(name);
    seen->descs.push_back(*desc);
    return D3DENUMRET_OK;
}

HRESULT CollectFormat(DDPIXELFORMAT* format, LPVOID context) {
    static_cast<Enumerated*>(context)->formats.push_back(*format);
    return D3DENUMRET_OK;
}

// Asks to stop after the first entry, so that a test can check that the enumeration obeys.
HRESULT CollectFirstFormat(DDPIXELFORMAT* format, LPVOID context) {
    static_cast<Enumerated*>(context)->formats.push_back(*format);
    return D3DENUMRET_CANCEL;
}

// The whole listing runs twice, with hardware transform and lighting on and then switched off
// through the environment. The setting must change the device list, the z-buffer query, device
// creation and the reported capabilities together.
TEST_F(DDrawSurfaces, DevicesDepthAndTextureFormatsAreListed) {
    for (const char* no_tnl : {"0", "1"}) {
        SCOPED_TRACE(no_tnl);
        ScopedEnvironment setting("KORVALE_NO_TNL", no_tnl);
        Recreate();
        const bool tnl = no_tnl[0] == '0';
        IDirect3D7* direct3d = Direct3D();
        Enumerated devices;
        ASSERT_EQ(direct3d->EnumDevices(CollectDevice, &devices), D3D_OK);
        ASSERT_EQ(devices.names.size(), tnl ? 3u : 2u);
        for (size_t i = 0; i < devices.descs.size(); ++i) {
            const D3DDEVICEDESC7& desc = devices.descs[i];
            // The transform and lighting device is the third entry when it is listed, so the flag
            // is expected at index 2 alone. With the setting at "1" there are two entries and none
            // may have it.
            EXPECT_EQ((desc.dwDevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0, i == 2);
            // The mask includes the w-buffer bit but the expected value does not, so this proves
            // the bit is absent as well as that the other four are present.
            EXPECT_EQ(desc.dpcTriCaps.dwRasterCaps & (D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGVERTEX |
                                                       D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_WBUFFER),
                      D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZTEST);
            EXPECT_EQ(desc.dwDeviceRenderBitDepth, DDBD_16 | DDBD_32);
            EXPECT_EQ(desc.dwDeviceZBufferBitDepth, DDBD_16 | DDBD_24 | DDBD_32);
            EXPECT_EQ(desc.dwMaxActiveLights, 8u);
            EXPECT_EQ(desc.wMaxTextureBlendStages, 8);
            EXPECT_EQ(desc.wMaxSimultaneousTextures, 8);
            EXPECT_EQ(desc.dwMaxTextureWidth, 4096u);
        }
        EXPECT_TRUE(IsEqualGUID(devices.descs[0].deviceGUID, IID_IDirect3DRGBDevice));
        EXPECT_TRUE(IsEqualGUID(devices.descs[1].deviceGUID, IID_IDirect3DHALDevice));

        Enumerated depths;
        ASSERT_EQ(direct3d->EnumZBufferFormats(IID_IDirect3DHALDevice, CollectFormat, &depths), D3D_OK);
        ASSERT_EQ(depths.formats.size(), 3u);
        EXPECT_EQ(depths.formats[0].dwFlags, DDPF_ZBUFFER);
        EXPECT_EQ(depths.formats[0].dwZBufferBitDepth, 16u);
        EXPECT_EQ(depths.formats[0].dwZBitMask, 0xFFFFu);
        EXPECT_EQ(depths.formats[1].dwFlags, DDPF_ZBUFFER | DDPF_STENCILBUFFER);
        // The bit depth counts the stencil bits too: 24 bits of depth in the upper part and 8 of
        // stencil in the lowest byte make 32. The third format also reports 32, but all of it is
        // depth.
        EXPECT_EQ(depths.formats[1].dwZBufferBitDepth, 32u);
        EXPECT_EQ(depths.formats[1].dwStencilBitDepth, 8u);
        EXPECT_EQ(depths.formats[1].dwZBitMask, 0xFFFFFF00u);
        EXPECT_EQ(depths.formats[1].dwStencilBitMask, 0xFFu);
        EXPECT_EQ(depths.formats[2].dwZBufferBitDepth, 32u);
        EXPECT_EQ(depths.formats[2].dwStencilBitDepth, 0u);
        Enumerated tnl_depths;
        EXPECT_EQ(direct3d->EnumZBufferFormats(IID_IDirect3DTnLHalDevice, CollectFormat, &tnl_depths),
                  tnl ? D3D_OK : DDERR_INVALIDPARAMS);
        EXPECT_EQ(direct3d->EnumZBufferFormats(IID_IDirectDraw7, CollectFormat, &tnl_depths), DDERR_INVALIDPARAMS);

        IDirectDrawSurface7* back = nullptr;
        IDirectDrawSurface7* primary = MakeFlipChain(64, 48, 16, &back);
        IDirect3DDevice7* device = nullptr;
        EXPECT_EQ(direct3d->CreateDevice(IID_IDirect3DTnLHalDevice, back, &device), tnl ? D3D_OK : DDERR_INVALIDPARAMS);
        // The pointer was set to null before the attempt and stays null if the TnL device is
        // refused. The HAL device then takes its place, so the texture formats are checked in both
        // passes.
        if (!device) {
            ASSERT_EQ(direct3d->CreateDevice(IID_IDirect3DHALDevice, back, &device), D3D_OK);
        }
        Enumerated textures;
        ASSERT_EQ(device->EnumTextureFormats(CollectFormat, &textures), D3D_OK);
        ASSERT_EQ(textures.formats.size(), 6u);
        const PixelLayout order[] = {PixelLayout::R5G6B5,   PixelLayout::X1R5G5B5, PixelLayout::A1R5G5B5,
                                     PixelLayout::A4R4G4B4, PixelLayout::X8R8G8B8, PixelLayout::A8R8G8B8};
        // Each listed format is turned back into a layout, which checks the order of the list and
        // also that the platform recognises the formats it offers.
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(platform_internal::IdentifyPixelFormat(textures.formats[i]), order[i]);
        Enumerated first;
        // Stopping early still counts as success: the call returns D3D_OK with one format
        // collected.
        ASSERT_EQ(device->EnumTextureFormats(CollectFirstFormat, &first), D3D_OK);
        EXPECT_EQ(first.formats.size(), 1u);
        D3DDEVICEDESC7 caps{};
        ASSERT_EQ(device->GetCaps(&caps), D3D_OK);
        EXPECT_EQ((caps.dwDevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0, tnl);
        device->Release();
        back->Release();
        primary->Release();
        direct3d->Release();
    }
}

HRESULT CollectMode(DDSURFACEDESC2* mode, LPVOID context) {
    static_cast<std::vector<DDSURFACEDESC2>*>(context)->push_back(*mode);
    return DDENUMRET_OK;
}

// Stops the enumeration at the third mode. A list that ignored the answer would go on to deliver
// more, since the full one has at least 14.
HRESULT CollectThreeModes(DDSURFACEDESC2* mode, LPVOID context) {
    auto* modes = static_cast<std::vector<DDSURFACEDESC2>*>(context);
    modes->push_back(*mode);
    return modes->size() == 3 ? DDENUMRET_CANCEL : DDENUMRET_OK;
}

TEST_F(DDrawSurfaces, ModesAreListedAndSetWithinTheLimits) {
    std::vector<DDSURFACEDESC2> modes;
    ASSERT_EQ(dd->EnumDisplayModes(DDEDM_REFRESHRATES, nullptr, &modes, CollectMode), DD_OK);
    ASSERT_GE(modes.size(), 14u);
    EXPECT_EQ(modes[0].dwWidth, 640u);
    EXPECT_EQ(modes[0].ddpfPixelFormat.dwRBitMask, 0xF800u);
    EXPECT_EQ(modes[1].ddpfPixelFormat.dwRGBBitCount, 32u);
    EXPECT_EQ(modes[1].ddpfPixelFormat.dwRBitMask, 0xFF0000u);
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    // SDL gives a rate of 0 when it does not know the desktop's, and the listed modes then fall
    // back to 60.
    EXPECT_EQ(modes[0].dwRefreshRate, desktop.refresh_rate > 0 ? static_cast<DWORD>(desktop.refresh_rate) : 60u);
    std::vector<DDSURFACEDESC2> three;
    ASSERT_EQ(dd->EnumDisplayModes(0, nullptr, &three, CollectThreeModes), DD_OK);
    EXPECT_EQ(three.size(), 3u);
    EXPECT_EQ(dd->EnumDisplayModes(0, nullptr, &three, nullptr), DDERR_INVALIDPARAMS);

    // A request may name no rate, as 0, or the rate that was listed; one hertz above it is
    // refused.
    const DWORD refresh = modes[0].dwRefreshRate;
    struct ModeCase {
        DWORD width, height, bits, refresh;
        HRESULT expected;
    };
    const ModeCase cases[] = {
        {640, 480, 16, 0, DD_OK},     {1, 1, 32, 0, DD_OK},           {1150, 864, 16, refresh, DD_OK},
        {640, 480, 24, 0, DDERR_INVALIDMODE},  {640, 480, 8, 0, DDERR_INVALIDMODE},
        {0, 480, 16, 0, DDERR_INVALIDMODE},    {8193, 480, 16, 0, DDERR_INVALIDMODE},
        {640, 480, 16, refresh + 1, DDERR_INVALIDMODE},
    };
    for (const ModeCase& c : cases) {
        EXPECT_EQ(dd->SetDisplayMode(c.width, c.height, c.bits, c.refresh, 0), c.expected)
            << c.width << "x" << c.height << "x" << c.bits;
    }
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 1), DDERR_INVALIDPARAMS);
    ASSERT_EQ(dd->SetDisplayMode(800, 600, 32, 0, 0), DD_OK);
    // The screen is the mode's size, as the game's pointer code expects.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    IDirectDrawSurface7* primary = Make(PrimaryDesc(1));
    // An existing primary fixes the mode and excludes a second primary. The request itself is one
    // that succeeded above, so the surface is the only reason for the refusal.
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DDERR_PRIMARYSURFACEALREADYEXISTS);
    EXPECT_EQ(TryMake(PrimaryDesc(0)), DDERR_PRIMARYSURFACEALREADYEXISTS);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 800u);
    EXPECT_EQ(desc.dwBackBufferCount, 1u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 32u);
    // With the primary gone, the next mode change can fail only because of the cooperative level.
    primary->Release();

    ASSERT_EQ(dd->SetCooperativeLevel(test_support::HeadlessTestWindow(), DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
    // Exclusive access is granted only together with full screen. The last call of the test passes
    // exactly those two flags and is accepted.
    EXPECT_EQ(dd->SetCooperativeLevel(test_support::HeadlessTestWindow(), DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->SetCooperativeLevel(test_support::HeadlessTestWindow(), kExclusiveLevel | 0x80), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->SetCooperativeLevel(nullptr, kExclusiveLevel), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->SetCooperativeLevel(test_support::HeadlessTestWindow(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
}

// No display mode is set here, so the primary has to take its size from the SDL window, and 32
// bits is the depth it gets.
TEST_F(DDrawSurfaces, APrimaryBeforeAnyModeTakesTheWindowIn32Bits) {
    IDirectDrawSurface7* primary = Make(PrimaryDesc(0));
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
    int width = 0;
    int height = 0;
    SDL_Window* window = nullptr;
    platform_internal::MainWindowHandle(&window);
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(desc.dwWidth, static_cast<DWORD>(width));
    EXPECT_EQ(desc.dwHeight, static_cast<DWORD>(height));
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 32u);
    primary->Release();
}

TEST_F(DDrawSurfaces, OnlyThePrimaryChainIsLostWhileMinimised) {
    IDirectDrawSurface7* back = nullptr;
    IDirectDrawSurface7* primary = MakeFlipChain(64, 48, 16, &back);
    IDirectDrawSurface7* texture = Make(TextureDesc(8, 8, PixelLayout::R5G6B5));
    SDL_Window* window = nullptr;
    platform_internal::MainWindowHandle(&window);
    // Stands in for the window system: it queues a window event and then pumps the message queue
    // until it is empty. The pumping matters, because the platform must have processed the event
    // before the checks that follow.
    auto send = [&](Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        event.window.windowID = SDL_GetWindowID(window);
        SDL_PushEvent(&event);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    };
    send(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(IsIconic(test_support::HeadlessTestWindow()));
    EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(back->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(texture->IsLost(), DD_OK);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    // Restoring succeeds even while the window is minimised. No further restore call is made after
    // the window comes back, and the primary is usable again at that point.
    EXPECT_EQ(dd->RestoreAllSurfaces(), DD_OK);
    send(SDL_WINDOWEVENT_RESTORED);
    ASSERT_FALSE(IsIconic(test_support::HeadlessTestWindow()));
    EXPECT_EQ(primary->IsLost(), DD_OK);
    texture->Release();
    back->Release();
    primary->Release();
}

TEST_F(DDrawSurfaces, OnlyThePrimaryOfAChainFlips) {
    IDirectDrawSurface7* back = nullptr;
    IDirectDrawSurface7* primary = MakeFlipChain(64, 48, 16, &back);
    EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
    // The buffer to flip to cannot be chosen, even when it is the chain's own back buffer; null is
    // the accepted form.
    EXPECT_EQ(primary->Flip(back, DDFLIP_WAIT), DDERR_INVALIDPARAMS);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT | 0x20), DDERR_INVALIDPARAMS);
    // A lock on the back buffer blocks the flip although the call is made on the primary. After
    // the unlock the same chain flips.
    Locked(back);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
    back->Unlock(nullptr);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT | DDFLIP_NOVSYNC), DD_OK);
    EXPECT_EQ(dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
    EXPECT_EQ(dd->WaitForVerticalBlank(2, nullptr), DDERR_INVALIDPARAMS);
    back->Release();
    primary->Release();
    IDirectDrawSurface7* single = Make(PrimaryDesc(0));
    EXPECT_EQ(single->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
    single->Release();
}

// Surfaces, a palette and a device are left unreleased on purpose, linked to one another and with
// one surface still locked. Releasing the DirectDraw object has to clean all of it up in a
// workable order.
TEST_F(DDrawSurfaces, ReleasingDirectDrawFreesWhatTheTestKept) {
    IDirectDrawSurface7* back = nullptr;
    MakeFlipChain(64, 48, 16, &back);
    IDirectDrawSurface7* depth = Make(DepthDesc(64, 48, PixelLayout::Depth32));
    ASSERT_EQ(back->AddAttachedSurface(depth), DD_OK);
    Make(TextureDesc(128, 128, PixelLayout::A8R8G8B8, DDSCAPS_MIPMAP | DDSCAPS_COMPLEX));
    IDirectDrawSurface7* indexed = Make(PlainDesc(8, 8, PixelLayout::Palette8));
    PALETTEENTRY entries[256] = {};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
    ASSERT_EQ(indexed->SetPalette(palette), DD_OK);
    IDirect3D7* direct3d = Direct3D();
    IDirect3DDevice7* device = nullptr;
    ASSERT_EQ(direct3d->CreateDevice(IID_IDirect3DHALDevice, back, &device), D3D_OK);
    Locked(indexed);
    // The Direct3D interface holds the object too; its release is the last.
    EXPECT_EQ(dd->Release(), 1u);
    EXPECT_EQ(direct3d->Release(), 0u);
    // The last release has destroyed the object, so the old pointer must not be used again. It is
    // cleared before a new object takes its place.
    dd = nullptr;
    // Only one object lives at a time, and this one is gone.
    Create();
}

// This test does not use the fixture, since it needs a process in which no main window has been
// made.
TEST(DDrawSurfacesWithoutWindow, CreationFailsCleanly) {
    SDL_Window* window = nullptr;
    // The window lasts beyond a single test, so the condition depends on what ran earlier in the
    // same process. If there is a window already, the failure under test cannot occur and the test
    // is skipped.
    if (platform_internal::MainWindowHandle(&window)) GTEST_SKIP() << "this process has made its window already";
    IDirectDraw7* dd = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&dd), IID_IDirectDraw7, nullptr),
              DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(dd, nullptr);
    // Nothing was left behind: the next try fails the same way.
    EXPECT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&dd), IID_IDirectDraw7, nullptr),
              DDERR_NODIRECTDRAWHW);
    // The capture covers both attempts, so it is enough that the message appears in one of them.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no main window"), std::string::npos);
    // The remaining calls fail with errors about their arguments although there is still no
    // window, so the arguments are checked before the window is looked for.
    GUID driver = IID_IDirectDraw7;
    EXPECT_EQ(DirectDrawCreateEx(&driver, reinterpret_cast<LPVOID*>(&dd), IID_IDirectDraw7, nullptr),
              DDERR_INVALIDDIRECTDRAWGUID);
    EXPECT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&dd), IID_IDirect3D7, nullptr),
              DDERR_INVALIDPARAMS);
    EXPECT_EQ(DirectDrawCreateEx(nullptr, nullptr, IID_IDirectDraw7, nullptr), DDERR_INVALIDPARAMS);
}

// The fixture's object already exists, which is enough for another creation to be refused. The
// Direct3D interface belongs to that same object, and asking it for DirectDraw returns the very
// pointer the fixture holds.
TEST_F(DDrawSurfaces, OneObjectAtATime) {
    IDirectDraw7* second = nullptr;
    EXPECT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&second), IID_IDirectDraw7, nullptr),
              DDERR_INVALIDPARAMS);
    IDirect3D7* direct3d = Direct3D();
    IDirectDraw7* back_again = nullptr;
    ASSERT_EQ(direct3d->QueryInterface(IID_IDirectDraw7, reinterpret_cast<LPVOID*>(&back_again)), DD_OK);
    EXPECT_EQ(back_again, dd);
    // QueryInterface added a reference, which must be given back even though the pointer is the
    // same as `dd`.
    back_again->Release();
    void* none = nullptr;
    EXPECT_EQ(dd->QueryInterface(IID_IDirectDrawSurface7, &none), E_NOINTERFACE);
    IDirect3DVertexBuffer7* buffer = nullptr;
    D3DVERTEXBUFFERDESC desc{sizeof(D3DVERTEXBUFFERDESC), 0, D3DFVF_VERTEX, 16};
    ASSERT_EQ(direct3d->CreateVertexBuffer(&desc, &buffer, 0), D3D_OK);
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(direct3d->EvictManagedTextures(), D3D_OK);
    direct3d->Release();
}

}  // namespace
