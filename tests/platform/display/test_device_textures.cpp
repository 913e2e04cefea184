// The device's texture stages headless: sampling at Direct3D's pixel
// centres and in perspective, the alpha test's 8-bit reference, the stage
// cascade, the texture factor, texel formats, mip levels, addressing,
// texture transforms and generated coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "device_pixels_support.h"

using platform_internal::PixelLayout;

namespace {

// Opaque colours packed as 0xAARRGGBB, used for texels, vertex colours and clears alike.
constexpr DWORD kRed = 0xFFFF0000u;
constexpr DWORD kGreen = 0xFF00FF00u;
constexpr DWORD kBlue = 0xFF0000FFu;
constexpr DWORD kWhite = 0xFFFFFFFFu;
constexpr DWORD kBlack = 0xFF000000u;

using DeviceTextures = DevicePixels;

// Two texels over two pixels show where sampling happens. Pixel 1 has its centre at x = 1, so u is
// 0.5, halfway between the black and the white texel centres, and the filter gives 128. Pixel 0
// reads u = 0, at the outer edge of the black texel.
TEST_F(DeviceTextures, LinearSamplingAtDirect3DPixelCentres) {
    const DWORD texels[2] = {kBlack, kWhite};
    IDirectDrawSurface7* texture = Texture(2, 1, texels);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    Stage(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    Stage(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    // Clamping keeps the filter at u = 0 from reaching round to the white texel at the other end.
    // With wrapping, pixel 0 would come out grey.
    Stage(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    ColorStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    Quad(0, 0, 2, 1, kWhite);
    ExpectPixel(0, 0, {0, 0, 0});
    ExpectPixel(1, 0, {128, 128, 128}, 3);  // GL's own centres would sample 255
    // Anisotropic filtering is linear filtering on a quad that faces the screen.
    Stage(0, D3DTSS_MINFILTER, D3DTFN_ANISOTROPIC);
    Stage(0, D3DTSS_MAGFILTER, D3DTFG_ANISOTROPIC);
    Stage(0, D3DTSS_MAXANISOTROPY, 4);
    ClearAll(kBlack);
    Quad(0, 0, 2, 1, kWhite);
    ExpectPixel(1, 0, {128, 128, 128}, 3);
    texture->Release();
}

TEST_F(DeviceTextures, CoordinatesInterpolateInPerspective) {
    DWORD ramp[256];
    // Texel i is the grey of value i, so the colour read back is nearly u * 256 and shows the
    // interpolated coordinate directly.
    for (DWORD i = 0; i < 256; ++i) ramp[i] = 0xFF000000u | i << 16 | i << 8 | i;
    IDirectDrawSurface7* texture = Texture(256, 1, ramp);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    Stage(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    ColorStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    // The right edge is three times as far away as the left. Perspective interpolates u * rhw and
    // rhw linearly and then divides. At the middle column these are 1/6 and 2/3, so u is 0.25 and
    // the texel grey 64.
    const float far_rhw = 1.0f / 3.0f;
    Tl v[4] = {{0, 8, 0.5f, 1, kWhite, 0, 0, 0.5f},
               {64, 8, 0.5f, far_rhw, kWhite, 0, 1, 0.5f},
               {0, 0, 0.5f, 1, kWhite, 0, 0, 0.5f},
               {64, 0, 0.5f, far_rhw, kWhite, 0, 1, 0.5f}};
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
    ExpectPixel(32, 4, {64, 64, 64}, 3);  // screen-linear would give 128
    texture->Release();
}

// Each texture holds two neighbouring alpha values, 127 and 128 or 0 and 1, and the references sit
// right on them. An alpha or reference off by a single step, as from rounding a fraction, would
// flip one of the results.
TEST_F(DeviceTextures, AlphaTestComparesWholeEightBitValues) {
    const DWORD around_half[2] = {0x7FFFFFFFu, 0x80FFFFFFu};
    const DWORD around_zero[2] = {0x00FFFFFFu, 0x01FFFFFFu};
    IDirectDrawSurface7* half = Texture(2, 1, around_half);
    IDirectDrawSurface7* zero = Texture(2, 1, around_zero);
    Set(D3DRENDERSTATE_ALPHATESTENABLE, TRUE);
    struct Case {
        IDirectDrawSurface7* texture;
        DWORD func, reference;
        bool left_kept, right_kept;
    };
    // As an example, greater-or-equal with 128 drops the left half, whose alpha is 127, and keeps
    // the right. Plain greater with 128 drops both, and lowering the reference to 127 brings the
    // right half back.
    const Case cases[] = {
        {half, D3DCMP_GREATEREQUAL, 128, false, true},
        {zero, D3DCMP_GREATEREQUAL, 1, false, true},
        {half, D3DCMP_GREATER, 128, false, false},
        {half, D3DCMP_GREATER, 127, false, true},
        {half, D3DCMP_LESS, 128, true, false},
        {half, D3DCMP_LESSEQUAL, 127, true, false},
        {half, D3DCMP_EQUAL, 128, false, true},
        {half, D3DCMP_NOTEQUAL, 128, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "function " << c.func << " reference " << c.reference);
        ClearAll(kBlack);
        ASSERT_EQ(device_->SetTexture(0, c.texture), D3D_OK);
        Set(D3DRENDERSTATE_ALPHAFUNC, c.func);
        Set(D3DRENDERSTATE_ALPHAREF, c.reference);
        // The two texels stretch over the screen, so column 16 shows the left one and column 48
        // the right. White on black makes a kept half plain to see.
        Quad(0, 0, 64, 64, kWhite);
        ExpectPixel(16, 32, c.left_kept ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
        ExpectPixel(48, 32, c.right_kept ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
    }
    // The reference has eight bits, so 255 is its largest value and 256 is refused rather than cut
    // down.
    EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATE_ALPHAREF, 256), DDERR_INVALIDPARAMS);
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    half->Release();
    zero->Release();
}

// The cascade starts from the vertex colour, and each live stage works on what the stage before it
// gave, for colour and alpha separately. The steps build on the state left by the ones before
// them, so their order matters.
TEST_F(DeviceTextures, AlphaStageAndTheCascade) {
    const DWORD texel = 0x80C86432u;  // (200, 100, 50), alpha 128
    IDirectDrawSurface7* texture = Texture(1, 1, &texel);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    Set(D3DRENDERSTATE_TEXTUREFACTOR, 0x40285078u);  // (40, 80, 120), alpha 64
    const DWORD diffuse = 0xFF64C8FAu;               // (100, 200, 250)
    // Alpha 128 x 64 / 255 = 32 over black.
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    ColorStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    AlphaStage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
    Quad(0, 0, 64, 64, diffuse);
    // The texel colour is scaled by 32 / 255, giving (25, 12, 6). Using the texel's alpha alone
    // would give about four times as much.
    ExpectPixel(32, 32, {200 * 32 / 255, 100 * 32 / 255, 50 * 32 / 255});
    // From here the quads must show the stage colour itself, so the fade is switched off.
    Set(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    // Stage 1 modulates what stage 0 gave; disabling it ends the cascade.
    ColorStage(1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TFACTOR);
    Quad(0, 0, 64, 64, diffuse);
    // The texel times the factor gives (31, 31, 23).
    ExpectPixel(32, 32, {200 * 40 / 255, 100 * 80 / 255, 50 * 120 / 255});
    Stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    Quad(0, 0, 64, 64, diffuse);
    ExpectPixel(32, 32, {200, 100, 50});
    // Stage 0 disabled passes the diffuse colour, whatever later stages say.
    ColorStage(1, D3DTOP_SELECTARG1, D3DTA_TFACTOR);
    // A disabled stage ends the cascade for those after it as well, so stage 1 has no effect
    // although it is set to show the factor.
    Stage(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    Quad(0, 0, 64, 64, diffuse);
    ExpectPixel(32, 32, {100, 200, 250});
    // An alpha operation DISABLE on a live stage passes the previous alpha.
    ColorStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE);
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // Stage 1 turns the alpha it receives into a colour, which makes the alpha passed on by stage
    // 0 visible. The vertex alpha 0x60 must arrive, where the bound texture's own alpha would show
    // as 0x80.
    ColorStage(1, D3DTOP_SELECTARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
    Stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    Quad(0, 0, 64, 64, 0x60FFFFFFu);
    ExpectPixel(32, 32, {0x60, 0x60, 0x60});
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

// Writing to a surface that is already bound must reach the next draw without another SetTexture.
// A device that uploads texels only when a texture is bound would draw red twice.
TEST_F(DeviceTextures, TexelsChangedWhileBoundAreDrawn) {
    DWORD texel = kRed;
    IDirectDrawSurface7* texture = Texture(1, 1, &texel);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    ColorStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    Quad(0, 0, 64, 64, kWhite);
    ExpectPixel(32, 32, {255, 0, 0});
    texel = kGreen;  // no device call between the two draws
    WriteTexels(texture, 1, 1, &texel);
    Quad(0, 0, 64, 64, kWhite);
    ExpectPixel(32, 32, {0, 255, 0});
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

// The factor is never set here, so colour and alpha both come from its starting value.
TEST_F(DeviceTextures, TextureFactorStartsAtZero) {
    // The blue background tells a black quad that was drawn from one that never reached the
    // screen.
    ClearAll(kBlue);
    ColorStage(0, D3DTOP_SELECTARG1, D3DTA_TFACTOR);
    AlphaStage(0, D3DTOP_SELECTARG1, D3DTA_TFACTOR);
    // Factors of one and zero replace the background with the source whatever its alpha, so an
    // alpha of zero cannot hide the quad.
    Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
    Quad(0, 0, 64, 64, kWhite);
    ExpectPixel(32, 32, {0, 0, 0});
}

TEST_F(DeviceTextures, UnboundStageReadsOpaqueWhite) {
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    // The dark vertex colour is there to be ignored: taking the texture argument alone must give
    // white and not (10, 20, 30).
    ColorStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    Quad(0, 0, 64, 64, 0xFF0A141Eu);
    ExpectPixel(32, 32, {255, 255, 255});
    ColorStage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    Quad(0, 0, 64, 64, 0xFF0A141Eu);
    ExpectPixel(32, 32, {10, 20, 30});
    // The faded ending of an untextured material: alpha from the factor.
    ClearAll(kBlack);
    ColorStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    // The second argument is chosen, so the alpha is the factor's 0x80 while the colour stays the
    // white of the empty stage. Over black that gives 255 * 128 / 255 = 128.
    AlphaStage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR);
    Set(D3DRENDERSTATE_TEXTUREFACTOR, 0x80000000u);
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    Quad(0, 0, 64, 64, 0xFF0A141Eu);
    ExpectPixel(32, 32, {128, 128, 128});
}

// Formats without alpha bits have to read as fully opaque. Were the unused byte of the 32-bit
// texel taken as alpha, its zero would make the blended quad invisible and leave the blue
// background.
TEST_F(DeviceTextures, OpaqueFormatsReadAlphaOne) {
    const DWORD x8[1] = {0x00C86432u};  // alpha byte 0
    // The six green bits are full and the rest are empty, so it must widen to exactly 255 and not
    // to a shifted 252.
    const uint16_t r5[1] = {0x07E0};    // green
    IDirectDrawSurface7* textures[2] = {Texture(1, 1, x8, PixelLayout::X8R8G8B8),
                                        Texture(1, 1, r5, PixelLayout::R5G6B5)};
    const Rgb expected[2] = {{200, 100, 50}, {0, 255, 0}};
    // Blended, texture alpha, no depth writes or alpha test.
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    ColorStage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    AlphaStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    Set(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ClearAll(kBlue);
        ASSERT_EQ(device_->SetTexture(0, textures[i]), D3D_OK);
        Quad(0, 0, 64, 64, kWhite);
        ExpectPixel(32, 32, expected[i]);
    }
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    for (IDirectDrawSurface7* t : textures) t->Release();
}

// Every layout is drawn twice, once for its colour and once with its alpha spread over the colour
// channels.
TEST_F(DeviceTextures, SixteenBitTexels) {
    struct Case {
        PixelLayout layout;
        uint16_t texel;
        bool drawn;
        Rgb colour;
        int alpha;
    };
    // Narrow channels widen so that a full one becomes 255. A 4-bit 8 becomes 8 * 17 = 136, for
    // alpha as well as for colour. The last texel has full blue but a clear alpha bit.
    const Case cases[] = {
        {PixelLayout::R5G6B5, 0xF800, true, {255, 0, 0}, 255},
        {PixelLayout::X1R5G5B5, 0x03E0, true, {0, 255, 0}, 255},
        {PixelLayout::A4R4G4B4, 0x8888, true, {136, 136, 136}, 136},
        {PixelLayout::A1R5G5B5, 0x001F, false, {0, 0, 0}, 0},
    };
    // Texels of alpha zero are rejected, so the last case leaves the black background in both
    // draws instead of showing its blue.
    Set(D3DRENDERSTATE_ALPHATESTENABLE, TRUE);
    Set(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER);
    Set(D3DRENDERSTATE_ALPHAREF, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layout));
        IDirectDrawSurface7* texture = Texture(1, 1, &c.texel, c.layout);
        ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
        ClearAll(kBlack);
        ColorStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
        Quad(0, 0, 64, 64, kWhite);
        ExpectPixel(32, 32, c.colour);
        // The alpha, shown as colour.
        ClearAll(kBlack);
        ColorStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
        Quad(0, 0, 64, 64, kWhite);
        ExpectPixel(32, 32, {c.alpha, c.alpha, c.alpha});
        // The stage lets go of the texture before the test gives up its own reference, so the next
        // case starts with nothing bound.
        ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
        texture->Release();
    }
}

// The quad shrinks 16 texels to 4 pixels, which asks for level 2 of a texture that has just one
// level. GL treats a texture with missing levels as incomplete under a mip filter and samples
// black, so the device has to limit the levels or the filter.
TEST_F(DeviceTextures, TextureWithoutMipsUnderMipFilters) {
    std::vector<DWORD> red(16 * 16, kRed);
    IDirectDrawSurface7* texture = Texture(16, 16, red.data());
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    ColorStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    for (DWORD mip : {D3DTFP_POINT, D3DTFP_LINEAR}) {
        SCOPED_TRACE(mip);
        ClearAll(kBlack);
        Stage(0, D3DTSS_MIPFILTER, mip);
        Quad(30, 30, 34, 34, kWhite);
        ExpectPixel(32, 32, {255, 0, 0});
    }
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

TEST_F(DeviceTextures, MipLevelChoiceAndLodBias) {
    // The complex mipmap caps ask for a whole chain. From 16 it halves to 8, 4, 2 and 1, which
    // makes the five levels filled below, a different colour in each.
    IDirectDrawSurface7* texture = Make(TextureDesc(16, 16, PixelLayout::A8R8G8B8, DDSCAPS_MIPMAP | DDSCAPS_COMPLEX));
    const DWORD colours[5] = {kRed, kGreen, kBlue, kWhite, kBlack};
    IDirectDrawSurface7* level = texture;
    // The loop releases each level once it is done with it. This extra reference pays for the
    // first release, so that the test keeps its own reference to the texture.
    level->AddRef();
    for (DWORD i = 0, side = 16; i < 5; ++i, side /= 2) {
        ASSERT_NE(level, nullptr);
        std::vector<DWORD> texels(side * side, colours[i]);
        WriteTexels(level, side, side, texels.data());
        DDSCAPS2 caps{};
        caps.dwCaps = DDSCAPS_MIPMAP;
        // GetAttachedSurface hands over a reference to the next level, dropped on the following
        // pass. After the last level nothing is found and the pointer stays null, which the check
        // after the loop relies on to show that the chain has exactly five levels.
        IDirectDrawSurface7* next = nullptr;
        level->GetAttachedSurface(&caps, &next);
        level->Release();
        level = next;
    }
    EXPECT_EQ(level, nullptr);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    ColorStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    // Point filtering within a level keeps the colour pure, so the pixel names the level it came
    // from.
    Stage(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    struct Case {
        DWORD mip;
        float bias;
        Rgb expected;
    };
    // 16 texels over 4 pixels: level 2.
    for (const Case& c : {Case{D3DTFP_POINT, 0.0f, {0, 0, 255}}, Case{D3DTFP_POINT, -1.0f, {0, 255, 0}},
                          Case{D3DTFP_NONE, -1.0f, {255, 0, 0}}}) {
        SCOPED_TRACE(c.bias);
        ClearAll(kBlack);
        Stage(0, D3DTSS_MIPFILTER, c.mip);
        // The bias is a float carried in a DWORD by its bits. Converting the number instead would
        // lose its meaning.
        Stage(0, D3DTSS_MIPMAPLODBIAS, std::bit_cast<DWORD>(c.bias));
        // Without bias the level is log2(16 / 4) = 2, which is blue. A bias of -1 moves it to
        // level 1, green. With mip filtering off the bias has no say and level 0, red, is used.
        Quad(30, 30, 34, 34, kWhite);
        ExpectPixel(32, 32, c.expected);
    }
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

// Binds a texture with red on the left and green on the right, so that a row of four probes spells
// out which half each part of a quad sampled.
class DeviceTextureCoordinates : public DevicePixels {
protected:
    // The base goes first because it makes the device that the texture and the stage calls need.
    void SetUp() override {
        DevicePixels::SetUp();
        const DWORD texels[2] = {kRed, kGreen};
        texture_ = Texture(2, 1, texels);
        ASSERT_EQ(device_->SetTexture(0, texture_), D3D_OK);
        ColorStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    }

    void TearDown() override {
        // gtest runs TearDown even after SetUp has failed, so the device or the texture may be
        // missing. The texture is unbound and released before the base takes the device down.
        if (device_) device_->SetTexture(0, nullptr);
        if (texture_) texture_->Release();
        DevicePixels::TearDown();
    }

    // Pixels 1, 5, 9 and 13 of a quad over x 0..16, as r and g.
    void ExpectRow(const char* expected) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // The string needs four characters, one for each probe. The probes are 4 pixels apart
            // and fall inside the quad's quarters, away from the borders between texels.
            ExpectPixel(1 + 4 * i, 4, expected[i] == 'r' ? Rgb{255, 0, 0} : Rgb{0, 255, 0});
        }
    }

    IDirectDrawSurface7* texture_ = nullptr;
};

// With u running 0 to 2 over 16 pixels, the probes read u = 0.125, 0.625, 1.125 and 1.625. Past 1,
// wrapping starts again at red, clamping stays on green, and mirroring runs back through green to
// red. Wrap comes round a second time to show that a mode can be changed back on the same bound
// texture.
TEST_F(DeviceTextureCoordinates, AddressingBelongsToTheStage) {
    struct Case {
        DWORD address;
        const char* expected;
    };
    for (const Case& c : {Case{D3DTADDRESS_WRAP, "rgrg"}, Case{D3DTADDRESS_CLAMP, "rggg"},
                          Case{D3DTADDRESS_MIRROR, "rggr"}, Case{D3DTADDRESS_WRAP, "rgrg"}}) {
        SCOPED_TRACE(c.address);
        ClearAll(kBlack);
        Stage(0, D3DTSS_ADDRESS, c.address);
        QuadUv(0, 0, 16, 8, 0, 0, 2, 1, kWhite);
        ExpectRow(c.expected);
    }
    // U and V apart: v runs 0..2 down, clamped; u wraps.
    ClearAll(kBlack);
    // Setting the two directions separately must override the mirror or wrap that D3DTSS_ADDRESS
    // gave to both.
    Stage(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    Stage(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    QuadUv(0, 0, 16, 8, 0, 0, 2, 2, kWhite);
    ExpectRow("rgrg");
}

TEST_F(DeviceTextureCoordinates, TextureTransformOfVertexCoordinates) {
    Stage(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
    Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    // The offset sits in row 2, where (u, v, 1, 0) picks it up.
    D3DMATRIX offset = kIdentityMatrix;
    // Untransformed, the probes read u of about 0.06, 0.31, 0.56 and 0.81, which is rrgg. Adding
    // 0.5 moves the first two into green and wraps the last two back into red.
    offset._31 = 0.5f;
    ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_TEXTURE0, &offset), D3D_OK);
    QuadUv(0, 0, 16, 8, 0, 0, 1, 1, kWhite);
    ExpectRow("ggrr");
    D3DMATRIX scale = kIdentityMatrix;
    // Doubling u makes the texture repeat twice across the quad, hence rgrg.
    scale._11 = 2.0f;
    ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_TEXTURE0, &scale), D3D_OK);
    QuadUv(0, 0, 16, 8, 0, 0, 1, 1, kWhite);
    ExpectRow("rgrg");
    // Row 3 is never reached by vertex coordinates.
    D3DMATRIX translation = kIdentityMatrix;
    // The fourth component of a vertex coordinate is 0, so an offset in this row is multiplied
    // away and the plain rrgg remains.
    translation._41 = 0.5f;
    ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_TEXTURE0, &translation), D3D_OK);
    QuadUv(0, 0, 16, 8, 0, 0, 1, 1, kWhite);
    ExpectRow("rrgg");
    // The working offset is put back first, so that the unshifted row that follows shows the flag
    // switching off a matrix that would have had an effect.
    ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_TEXTURE0, &offset), D3D_OK);
    Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    QuadUv(0, 0, 16, 8, 0, 0, 1, 1, kWhite);
    ExpectRow("rrgg");
    // Two coordinates without projection is the one transform the stage accepts besides none. The
    // other counts and the projected form are refused when set.
    for (DWORD refused : {DWORD{D3DTTFF_COUNT1}, DWORD{D3DTTFF_COUNT3}, DWORD{D3DTTFF_COUNT4},
                          DWORD{D3DTTFF_COUNT2 | D3DTTFF_PROJECTED}}) {
        EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, refused), DDERR_INVALIDPARAMS);
    }
}

// A 4x4 texture of sixteen colours: texel (s, t) has red 16 + 60 s and
// green 16 + 60 t.
class DeviceGeneratedCoordinates : public DevicePixels {
protected:
    void SetUp() override {
        DevicePixels::SetUp();
        DWORD texels[16];
        for (DWORD t = 0; t < 4; ++t) {
            // The steps of 60 between neighbouring texels are far wider than the comparison's
            // tolerance, so a colour read back identifies one texel.
            for (DWORD s = 0; s < 4; ++s) texels[t * 4 + s] = 0xFF000000u | (16 + 60 * s) << 16 | (16 + 60 * t) << 8;
        }
        texture_ = Texture(4, 4, texels);
        ASSERT_EQ(device_->SetTexture(0, texture_), D3D_OK);
        ColorStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
        // Generated coordinates can be negative, as normals and reflections point both ways.
        // Wrapping brings them back into the texture.
        Stage(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
        Set(D3DRENDERSTATE_LIGHTING, FALSE);
        // The reflection matrix of the materials: half scale, offset (0.5, 0.5) in row 2.
        D3DMATRIX reflection{};
        // For a generated (x, y, z, 1) this gives s = 0.5x + 0.5z and t = 0.5y + 0.5z, because the
        // offset in the third row is multiplied by z and is not a constant.
        reflection._11 = reflection._22 = 0.5f;
        reflection._31 = reflection._32 = 0.5f;
        ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_TEXTURE0, &reflection), D3D_OK);
        Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    }

    void TearDown() override {
        if (device_) device_->SetTexture(0, nullptr);
        if (texture_) texture_->Release();
        DevicePixels::TearDown();
    }

    // Reads the middle of the screen, which the quads of these tests cover, and expects the colour
    // of texel (s, t), both from 0 to 3.
    void ExpectTexel(int s, int t) { ExpectPixel(32, 32, {16 + 60 * s, 16 + 60 * t, 0}); }

    IDirectDrawSurface7* texture_ = nullptr;
};

TEST_F(DeviceGeneratedCoordinates, CameraSpaceNormal) {
    SetTransforms(kIdentityMatrix, kIdentityMatrix, Perspective(1, 1, 100));
    Stage(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
    // (0.6, 0, -0.8, 1): s = 0.3 - 0.4 wraps to 0.9, t = -0.4 to 0.6.
    UnlitQuad(-5, -5, 5, 5, 10, 0.6f, 0, -0.8f);
    // Four texels span 0 to 1, so 0.9 * 4 = 3.6 falls in column 3 and 0.6 * 4 = 2.4 in row 2.
    ExpectTexel(3, 2);
}

TEST_F(DeviceGeneratedCoordinates, CameraSpaceReflectionVector) {
    // The long scale of 50 lets a quad 1000 away still fill half the width of the screen. Its
    // corners are then only 0.01 off the axis, so the eye vector hardly changes across it.
    SetTransforms(kIdentityMatrix, kIdentityMatrix, Perspective(50, 1, 10000));
    Stage(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    // Far ahead, the eye vector is (0, 0, -1): R = (0.96, 0, -0.28), s 0.34, t 0.86.
    UnlitQuad(-10, -10, 10, 10, 1000, 0.6f, 0, -0.8f);
    // R is 2(N.E)N - E with N.E = 0.8. Then s = 0.48 - 0.14 = 0.34, in column 1, and t = -0.14
    // wraps to 0.86, in row 3.
    ExpectTexel(1, 3);
}

TEST_F(DeviceGeneratedCoordinates, CameraSpacePositionAfterTheView) {
    // The view moves the world 0.5 along x; the position is taken after it.
    D3DMATRIX view = kIdentityMatrix;
    view._41 = 0.5f;
    // The near plane is drawn in to 0.5 so that the quad at depth 1 lies clear of it.
    SetTransforms(kIdentityMatrix, view, Perspective(1, 0.5f, 100));
    Stage(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    // Generated (x, y, z, 1) reaches rows 2 and 3.
    D3DMATRIX matrix{};
    // This replaces the matrix from SetUp with s = 0.5x + 0.25z + 0.125 and t = 0.5y + 0.125.
    // Unlike vertex coordinates, the generated ones carry a 1 in the fourth place, so the last row
    // counts here.
    matrix._11 = matrix._22 = 0.5f;
    matrix._31 = 0.25f;
    matrix._41 = matrix._42 = 0.125f;
    ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_TEXTURE0, &matrix), D3D_OK);
    // The centre is (0, 0, 1) in camera space: s = 0.25 + 0.125, t = 0.125.
    // In world space (-0.5, 0, 1) it would give s = 0.125.
    UnlitQuad(-1.5f, -1, 0.5f, 1, 1, 0, 0, -1);
    // The values 0.375 and 0.125 are the exact centres of column 1 and row 0, half a texel from
    // any border. A position taken before the view would land in column 0.
    ExpectTexel(1, 0);
}

}  // namespace
