// The device-drawing fixture: a 64x64 mode with one back buffer and a depth
// buffer, the transform-and-light device at its defaults (culling off), and
// pixels read back by Lock of the back buffer. The first failing pixel of a
// case writes the frame as "<suite>.<test>[-n].tga" in the working folder.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gl_display_support.h"
#include "tga_writer.h"

struct Tl {
    float x, y, z, rhw;
    DWORD diffuse, specular;
    float u, v;
};

struct Unlit {
    float x, y, z, nx, ny, nz, u, v;
};

struct Lit {
    float x, y, z;
    DWORD reserved, diffuse, specular;
    float u, v;
};

struct Rgb {
    int r, g, b;
};

inline const D3DMATRIX kIdentityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A perspective with x and y scaled by scale, depth 0..1 over near..far.
inline D3DMATRIX Perspective(float scale, float near_z, float far_z) {
    const float q = far_z / (far_z - near_z);
    return {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, q, 1, 0, 0, -q * near_z, 0};
}

class DevicePixels : public GlDisplayTest {
protected:
    virtual DWORD ModeBits() const { return 32; }

    void SetUp() override {
        GlDisplayTest::SetUp();
        primary_ = MakeFlipChain(64, 64, ModeBits(), &back_);
        const auto depth = ModeBits() == 16 ? platform_internal::PixelLayout::Depth16
                                            : platform_internal::PixelLayout::Depth24Stencil8;
        depth_ = Make(DepthDesc(64, 64, depth));
        ASSERT_EQ(back_->AddAttachedSurface(depth_), DD_OK);
        direct3d_ = Direct3D();
        ASSERT_EQ(direct3d_->CreateDevice(IID_IDirect3DTnLHalDevice, back_, &device_), D3D_OK);
        // The quads are counter-clockwise on screen, which the default culls.
        Set(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        ClearAll(0xFF000000u);
    }

    void TearDown() override {
        if (device_) {
            EXPECT_EQ(device_->Release(), 0u);
        }
        direct3d_->Release();
        depth_->Release();
        back_->Release();
        primary_->Release();
        GlDisplayTest::TearDown();
    }

    void ClearAll(DWORD colour) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0), D3D_OK);
        frame_saved_ = false;
    }

    // A strip BL, BR, TL, TR of pre-transformed vertices, u and v 0..1.
    void Quad(float x1, float y1, float x2, float y2, DWORD diffuse, float z = 0.5f) {
        QuadUv(x1, y1, x2, y2, 0, 0, 1, 1, diffuse, z);
    }

    void QuadUv(float x1, float y1, float x2, float y2, float u1, float v1, float u2, float v2, DWORD diffuse,
                float z = 0.5f) {
        Tl v[4] = {{x1, y2, z, 1, diffuse, 0, u1, v2}, {x2, y2, z, 1, diffuse, 0, u2, v2},
                   {x1, y1, z, 1, diffuse, 0, u1, v1}, {x2, y1, z, 1, diffuse, 0, u2, v1}};
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
    }

    // A strip BL, BR, TL, TR of untransformed vertices at depth z, facing
    // the camera, with one normal.
    void UnlitQuad(float x1, float y1, float x2, float y2, float z, float nx, float ny, float nz) {
        const Unlit v[4] = {{x1, y1, z, nx, ny, nz, 0, 1}, {x2, y1, z, nx, ny, nz, 1, 1},
                            {x1, y2, z, nx, ny, nz, 0, 0}, {x2, y2, z, nx, ny, nz, 1, 0}};
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, const_cast<Unlit*>(v), 4, 0), D3D_OK);
    }

    void SetTransforms(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection) {
        D3DMATRIX w = world, v = view, p = projection;
        ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_WORLD, &w), D3D_OK);
        ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_VIEW, &v), D3D_OK);
        ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &p), D3D_OK);
    }

    // Colour and alpha of a pixel; 16-bit targets are widened by repeating
    // their top bits.
    DWORD Argb(int x, int y) {
        DDSURFACEDESC2 desc = Locked(back_);
        const auto* row = static_cast<const uint8_t*>(desc.lpSurface) + static_cast<size_t>(y) * desc.lPitch;
        DWORD argb = 0;
        if (desc.ddpfPixelFormat.dwRGBBitCount == 16) {
            uint16_t word;
            memcpy(&word, row + x * 2, 2);
            const DWORD r = word >> 11, g = (word >> 5) & 0x3F, b = word & 0x1F;
            argb = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
        } else {
            memcpy(&argb, row + x * 4, 4);
        }
        back_->Unlock(nullptr);
        return argb;
    }

    Rgb Pixel(int x, int y) {
        const DWORD argb = Argb(x, y);
        return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                static_cast<int>(argb & 0xFF)};
    }

    void ExpectPixel(int x, int y, Rgb expected, int tolerance = 2) {
        const Rgb p = Pixel(x, y);
        EXPECT_NEAR(p.r, expected.r, tolerance) << "at " << x << ", " << y;
        EXPECT_NEAR(p.g, expected.g, tolerance) << "at " << x << ", " << y;
        EXPECT_NEAR(p.b, expected.b, tolerance) << "at " << x << ", " << y;
        const bool wrong = std::abs(p.r - expected.r) > tolerance || std::abs(p.g - expected.g) > tolerance ||
                           std::abs(p.b - expected.b) > tolerance;
        if (wrong) SaveFrame();
    }

    // The frame of a failing case, once per case.
    void SaveFrame() {
        if (frame_saved_) return;
        frame_saved_ = true;
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        if (++frames_written_ > 1) name += "-" + std::to_string(frames_written_);
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        const std::vector<uint8_t> bgr = ReadBgr(back_);
        std::string error;
        if (!platform_internal::WriteTgaFile(name + ".tga", 64, 64, bgr.data(), &error)) {
            ADD_FAILURE() << "the failing frame was not written: " << error;
        }
    }

    void Set(D3DRENDERSTATETYPE state, DWORD value) { ASSERT_EQ(device_->SetRenderState(state, value), D3D_OK); }

    void Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
        ASSERT_EQ(device_->SetTextureStageState(stage, state, value), D3D_OK);
    }

    void ColorStage(DWORD stage, DWORD op, DWORD arg1, DWORD arg2 = D3DTA_CURRENT) {
        Stage(stage, D3DTSS_COLOROP, op);
        Stage(stage, D3DTSS_COLORARG1, arg1);
        Stage(stage, D3DTSS_COLORARG2, arg2);
    }

    void AlphaStage(DWORD stage, DWORD op, DWORD arg1, DWORD arg2 = D3DTA_CURRENT) {
        Stage(stage, D3DTSS_ALPHAOP, op);
        Stage(stage, D3DTSS_ALPHAARG1, arg1);
        Stage(stage, D3DTSS_ALPHAARG2, arg2);
    }

    void Blend(DWORD source, DWORD dest) {
        Set(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        Set(D3DRENDERSTATE_SRCBLEND, source);
        Set(D3DRENDERSTATE_DESTBLEND, dest);
    }

    // Writes texels into one level of a texture, row by row.
    template <typename Texel>
    static void WriteTexels(IDirectDrawSurface7* level, DWORD width, DWORD height, const Texel* texels) {
        DDSURFACEDESC2 desc = Locked(level);
        for (DWORD y = 0; y < height; ++y) {
            memcpy(static_cast<uint8_t*>(desc.lpSurface) + static_cast<size_t>(y) * desc.lPitch, texels + y * width,
                   width * sizeof(Texel));
        }
        level->Unlock(nullptr);
    }

    // A texture of one level in the layout, its texels given as words of
    // that layout (DWORD for 32 bits, uint16_t for 16).
    template <typename Texel = DWORD>
    IDirectDrawSurface7* Texture(DWORD width, DWORD height, const Texel* texels,
                                 platform_internal::PixelLayout layout = platform_internal::PixelLayout::A8R8G8B8) {
        IDirectDrawSurface7* texture = Make(TextureDesc(width, height, layout));
        WriteTexels(texture, width, height, texels);
        return texture;
    }

    IDirectDrawSurface7* primary_ = nullptr;
    IDirectDrawSurface7* back_ = nullptr;
    IDirectDrawSurface7* depth_ = nullptr;
    IDirect3D7* direct3d_ = nullptr;
    IDirect3DDevice7* device_ = nullptr;

private:
    bool frame_saved_ = false;
    int frames_written_ = 0;
};
