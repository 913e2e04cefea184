// The software transform path on the OpenGL platform, headless: a lit,
// fogged, textured height field drawn from its untransformed buffer, and
// again through ProcessVertexBuffer into a pre-transformed buffer, gives
// the same picture, with vertices behind the camera in both.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/shell/AppShell.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/pipeline/VertexBuffers.h"
#include "platform/window.h"
#include "tga_writer.h"
#include "support/HeadlessWindow.h"

namespace {

constexpr uint32_t kSide = 17;  // vertices along each side of the field
constexpr uint32_t kVertices = kSide * kSide;
constexpr float kSpacing = 100.0f;
constexpr uint32_t kScreen = 64;

// HeightField works out the slopes of this formula by hand, so a change to 6, 0.011 or 0.017 has
// to be made there too.
float Height(float x, float z) { return 6.0f * std::sin(x * 0.011f) * std::cos(z * 0.017f); }

// Rows along x from -800, columns along z from -750, so that the row pair
// at z -50 and 50 runs from behind the camera at the origin into the view.
std::vector<UnlitVertex> HeightField() {
    std::vector<UnlitVertex> field(kVertices);
    for (uint32_t j = 0; j < kSide; ++j) {
        for (uint32_t i = 0; i < kSide; ++i) {
            const float x = -800.0f + kSpacing * static_cast<float>(i);
            const float z = -750.0f + kSpacing * static_cast<float>(j);
            // The unit normal of the slopes, their tilt exaggerated twenty
            // times so that the light varies across the field.
            const float dx = 6.0f * 0.011f * std::cos(x * 0.011f) * std::cos(z * 0.017f) * 20.0f;
            const float dz = -6.0f * 0.017f * std::sin(x * 0.011f) * std::sin(z * 0.017f) * 20.0f;
            // A surface y = h(x, z) has the normal (-dx, 1, -dz); dividing by its length makes it
            // a unit vector. At a slope of 0 it points straight up.
            const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
            // Texture coordinates grow by 0.5 a vertex and reach 8 at the far edges, so the
            // texture repeats every two cells. This relies on the wrap addressing set in SetScene.
            field[j * kSide + i] = {x, Height(x, z), z, -dx / length, 1.0f / length, -dz / length,
                                    0.5f * static_cast<float>(i), 0.5f * static_cast<float>(j)};
        }
    }
    return field;
}

// Row r's strip: the vertices of rows r + 1 and r in turn.
std::vector<uint16_t> RowStrip(uint32_t row) {
    // Row 0 gives 17, 0, 18, 1 and so on, 34 indices in total. The highest usable row is 15,
    // because row + 1 must still be a row of the field.
    std::vector<uint16_t> strip;
    for (uint32_t i = 0; i < kSide; ++i) {
        strip.push_back(static_cast<uint16_t>((row + 1) * kSide + i));
        strip.push_back(static_cast<uint16_t>(row * kSide + i));
    }
    return strip;
}

// Makes a 16 x 16 texture with 8 bits a channel, alpha on top. The caller owns the surface and
// must release it before the display shuts down.
IDirectDrawSurface7* CheckerTexture() {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    desc.dwWidth = desc.dwHeight = 16;
    desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
    desc.ddpfPixelFormat.dwRGBBitCount = 32;
    desc.ddpfPixelFormat.dwRBitMask = 0x00FF0000u;
    desc.ddpfPixelFormat.dwGBitMask = 0x0000FF00u;
    desc.ddpfPixelFormat.dwBBitMask = 0x000000FFu;
    desc.ddpfPixelFormat.dwRGBAlphaBitMask = 0xFF000000u;
    IDirectDrawSurface7* texture = nullptr;
    EXPECT_EQ(TheDisplay.direct_draw->CreateSurface(&desc, &texture, nullptr), DD_OK);
    if (!texture) return nullptr;
    EXPECT_EQ(texture->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    for (uint32_t y = 0; y < 16; ++y) {
        // Lock has filled desc with the address and the pitch. The pitch is in bytes and may
        // exceed 16 * 4, so rows are stepped in bytes before the cast.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
        // Squares of four texels: x 5, y 2 gives 1 + 0, odd, the light colour; x 5, y 6 gives 1 +
        // 1, even, the dark one.
        for (uint32_t x = 0; x < 16; ++x) row[x] = ((x / 4 + y / 4) % 2) ? 0xFFE0C080u : 0xFF406020u;
    }
    texture->Unlock(nullptr);
    return texture;
}

// Sets the state that both drawings share. The device reads it while drawing the first, and
// ProcessVertexBuffer uses it for the second, so nothing here may change between them.
void SetScene() {
    SetViewport(0, 0, kScreen, kScreen, 0.0f, 1.0f);
    SetPerspective(0.785398185f, 16.0f, 16000.0f);
    const Vector3 eye{0, 30, 0};
    // tan of 30 degrees is about 0.577, so the target lies near y -27.7 at z 100.
    const Vector3 target{0, 30 - 100 * std::tan(0.5236f), 100};  // 30 degrees down
    const Vector3 up{0, 1, 0};
    ASSERT_EQ(SetLookAtView(&eye, &target, &up), 1);
    Matrix4 identity;
    SetIdentityMatrix(identity);
    SetWorldMatrix(identity);
    SetCullMode(CullNone);
    SetRenderSwitch(RenderSwitchLighting, 1);
    D3DLIGHT7 sun{};
    sun.dltType = D3DLIGHT_DIRECTIONAL;
    sun.dcvDiffuse = {1.0f, 0.95f, 0.9f, 1};
    sun.dcvAmbient = {0.2f, 0.2f, 0.2f, 1};
    sun.dvDirection = {0.6f, -0.7f, 0.6f};
    ASSERT_EQ(SetLight(0, sun), 1);
    ASSERT_EQ(EnableLight(0, 1), 1);
    D3DMATERIAL7 material{};
    material.diffuse = {0.8f, 0.8f, 0.8f, 1};
    material.ambient = {1, 1, 1, 1};
    ASSERT_EQ(SetMaterial(material), 1);
    ASSERT_EQ(SetAmbientLight(0xFF404040u), 1);
    SetTextureFilter(FilterMinMag, FilterLinear, 0);
    SetTextureAddress(0, D3DTADDRESS_WRAP);
    SetColorStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgDiffuse);
    SetRenderSwitch(RenderSwitchFog, 1);
    ASSERT_EQ(SetFogMode(FogLinear), 1);
    SetFogColor(0x8090A0u);
    // The range lies well inside the field's depth, so the picture holds clear, partly fogged and
    // fully fogged parts, and fog errors show as colour differences.
    ASSERT_EQ(SetFogRange(100.0f, 400.0f), 1);
    // Black marks pixels that no triangle covered; the test reports a pixel whose colour is still
    // 0.
    SetClearColor(0, 0, 0, 255);
    SetClearDepth(1.0f);
}

// Copies the back buffer row by row, since its pitch in bytes may be wider than 64 pixels. It
// expects 32-bit pixels, as set by the display mode, and gives an empty frame if the lock yields
// no memory.
std::vector<uint32_t> Frame() {
    std::vector<uint32_t> frame;
    void* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(LockSurface(TheDisplay.back_buffer, &pitch, &bits), 1);
    if (!bits) return frame;
    for (uint32_t y = 0; y < kScreen; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(bits) + y * pitch);
        frame.insert(frame.end(), row, row + kScreen);
    }
    UnlockSurface(TheDisplay.back_buffer);
    return frame;
}

// Draws the 16 strips in the same order for both buffers; draw_row decides which buffer they come
// from and returns 1 on success. The frame is read after EndScene, when the drawing is finished.
template <typename DrawRow>
std::vector<uint32_t> DrawField(DrawRow draw_row) {
    ClearTargets(ClearTarget | ClearDepth);
    BeginScene();
    for (uint32_t row = 0; row + 1 < kSide; ++row) {
        std::vector<uint16_t> strip = RowStrip(row);
        EXPECT_EQ(draw_row(strip), 1) << "row " << row;
    }
    EndScene();
    return Frame();
}

// Both frames of a failing comparison, beside the test's log.
void SaveFrames(const std::vector<uint32_t>& hardware, const std::vector<uint32_t>& software) {
    for (const auto& [name, frame] : {std::pair{"SoftwarePath.hardware.tga", &hardware},
                                      std::pair{"SoftwarePath.software.tga", &software}}) {
        std::vector<uint8_t> bgr;
        for (uint32_t argb : *frame) {
            // The lowest byte is blue, so 0xFFE0C080 is stored as 80, C0, E0 and the alpha is
            // dropped.
            bgr.push_back(static_cast<uint8_t>(argb));
            bgr.push_back(static_cast<uint8_t>(argb >> 8));
            bgr.push_back(static_cast<uint8_t>(argb >> 16));
        }
        std::string error;
        if (!platform_internal::WriteTgaFile(name, kScreen, kScreen, bgr.data(), &error)) ADD_FAILURE() << error;
    }
}

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

TEST(SoftwarePath, ProcessedStripsDrawAsTheDeviceTransformsThem) {
    ASSERT_NE(test_support::HeadlessTestWindow(), nullptr);
    MainWindow = test_support::HeadlessTestWindow();
    ASSERT_EQ(InitDisplayDevice(nullptr), 1);
    ASSERT_EQ(SetExclusiveMode(MainWindow), 1);
    ASSERT_EQ(SetDisplayMode(kScreen, kScreen, 32, 0), 1);
    ASSERT_EQ(CreateDisplaySurfaces(1 | DisplayDepth24 | DisplayDirect3D, nullptr, nullptr), 1);
    // Without this the first drawing would not go through the device's own transform, and there
    // would be nothing to compare with.
    ASSERT_EQ(HasHardwareTnL(nullptr), 1);
    IDirectDrawSurface7* texture = CheckerTexture();
    ASSERT_NE(texture, nullptr);
    SetScene();
    SetTexture(texture, 0);

    const std::vector<UnlitVertex> field = HeightField();
    IDirect3DVertexBuffer7* unlit = CreateVertexBuffer(kVertices, VertexBufferUnlit | VertexBufferWriteOnly);
    // Not write-only, unlike the other buffer, because the test reads rhw back from it later.
    IDirect3DVertexBuffer7* processed = CreateVertexBuffer(kVertices, VertexBufferTL);
    ASSERT_NE(unlit, nullptr);
    ASSERT_NE(processed, nullptr);
    void* data = LockVertexBuffer(unlit, VertexLockWriteOnly | VertexLockDiscard, nullptr);
    ASSERT_NE(data, nullptr);
    memcpy(data, field.data(), field.size() * sizeof(UnlitVertex));
    ASSERT_EQ(UnlockVertexBuffer(unlit), 1);
    // The processed buffer's texture coordinates are written once, beforehand.
    auto* tl = static_cast<TLVertex*>(LockVertexBuffer(processed, VertexLockWriteOnly, nullptr));
    ASSERT_NE(tl, nullptr);
    for (uint32_t i = 0; i < kVertices; ++i) {
        tl[i].u = field[i].u;
        tl[i].v = field[i].v;
    }
    ASSERT_EQ(UnlockVertexBuffer(processed), 1);

    const std::vector<uint32_t> hardware = DrawField([&](std::vector<uint16_t>& strip) {
        return DrawVertexBufferStrip(unlit, 0, kVertices, strip.data(), static_cast<uint32_t>(strip.size()));
    });
    // Transforms, lights and clips the 289 vertices into the second buffer. The texture
    // coordinates written above must survive this, or the two pictures would differ in texture.
    ASSERT_EQ(ProcessVertexBuffer(processed, 0, kVertices, unlit, 0,
                                  VertexProcessLight | VertexProcessClip | VertexProcessExtents, 1),
              1);
    const std::vector<uint32_t> software = DrawField([&](std::vector<uint16_t>& strip) {
        return DrawVertexBufferStrip(processed, 0, kVertices, strip.data(), static_cast<uint32_t>(strip.size()));
    });

    // Some vertices lie behind the camera.
    uint32_t behind = 0;
    tl = static_cast<TLVertex*>(LockVertexBuffer(processed, 0, nullptr));
    ASSERT_NE(tl, nullptr);
    // rhw is the reciprocal of w, so a negative value means that the vertex is behind the camera.
    // At least one is required, since strips that cross the camera's plane are the hard case for
    // transformed vertices.
    for (uint32_t i = 0; i < kVertices; ++i) behind += tl[i].rhw < 0.0f ? 1 : 0;
    UnlockVertexBuffer(processed);
    EXPECT_GT(behind, 0u);

    ASSERT_EQ(hardware.size(), software.size());
    ASSERT_EQ(hardware.size(), size_t{kScreen} * kScreen);
    int worst = 0;
    uint32_t distinct = 0;
    for (size_t p = 0; p < hardware.size(); ++p) {
        for (int shift : {16, 8, 0}) {
            // Keeps the largest difference in one colour channel over the whole picture; alpha is
            // not compared. Up to 3 steps of 255 are allowed for rounding.
            worst = std::max(worst, std::abs(Channel(hardware[p], shift) - Channel(software[p], shift)));
        }
        if ((hardware[p] & 0xFFFFFF) == 0) ADD_FAILURE() << "pixel " << p << " was not covered";
        // Counts changes between neighbouring pixels, not different colours. Of 4095 neighbours
        // more than 500 must differ, so two equally blank pictures cannot pass.
        if (p > 0 && hardware[p] != hardware[p - 1]) ++distinct;
    }
    EXPECT_LE(worst, 3);
    if (worst > 3) SaveFrames(hardware, software);
    EXPECT_GT(distinct, 500u);  // a picture with detail, not a flat fill

    ReleaseVertexBuffer(&processed);
    ReleaseVertexBuffer(&unlit);
    // The texture is unbound before it is released, and buffers and texture go before the device
    // that made them.
    SetTexture(nullptr, 0);
    texture->Release();
    ShutdownDisplayDevice();
    MainWindow = nullptr;
}

}  // namespace
