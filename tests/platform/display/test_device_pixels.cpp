// The Direct3D device over GL, headless: frames drawn and read back by
// Lock of the back buffer, compared within a tolerance; and the platform's
// vertex buffers and ProcessVertices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "device_pixels_support.h"

using platform_internal::PixelLayout;

namespace {

// The pixel centre sits at the whole coordinate, so a quad covers the pixels whose integer
// position lies within its edges. From 10.25 to 20.25 that is columns 11 to 20, and from 5.25 to
// 9.25 rows 6 to 9. With centres at the half, as OpenGL has them, column 10 would be covered and
// column 20 lost.
TEST_F(DevicePixels, PixelCentresAndCoverage) {
    Set(D3DRENDERSTATE_LIGHTING, FALSE);
    Quad(10.25f, 5.25f, 20.25f, 9.25f, 0xFFFFFFFFu);
    for (int x = 11; x <= 20; ++x) {
        for (int y = 6; y <= 9; ++y) ExpectPixel(x, y, {255, 255, 255});
    }
    // One pixel past each side must still hold the cleared black, which catches a picture that is
    // shifted or grown by a pixel.
    ExpectPixel(10, 7, {0, 0, 0});
    ExpectPixel(21, 7, {0, 0, 0});
    ExpectPixel(15, 5, {0, 0, 0});
    ExpectPixel(15, 10, {0, 0, 0});
    // Edges through pixel centres: the top and left ones cover them.
    Quad(30, 20, 34, 24, 0xFFFF0000u);
    // Columns 30 to 33 belong to the quad and 34 does not, since the right and bottom edges leave
    // out the centres they pass through. Quads that share an edge therefore neither overlap nor
    // leave a gap.
    ExpectPixel(30, 20, {255, 0, 0});
    ExpectPixel(33, 23, {255, 0, 0});
    ExpectPixel(29, 22, {0, 0, 0});
    ExpectPixel(34, 22, {0, 0, 0});
    ExpectPixel(32, 19, {0, 0, 0});
    ExpectPixel(32, 24, {0, 0, 0});
}

// Colours are packed as 0xAARRGGBB, so 0xFF0000FF is blue and 0xFFFF0000 red. An exchange of red
// and blue on the way to the framebuffer or back would swap the two halves.
TEST_F(DevicePixels, ColourByteOrder) {
    Quad(0, 0, 32, 64, 0xFF0000FFu);
    Quad(32, 0, 64, 64, 0xFFFF0000u);
    ExpectPixel(10, 10, {0, 0, 255});
    ExpectPixel(50, 10, {255, 0, 0});
}

// With y running down the screen, (10,10), (30,10), (10,30) turn clockwise. A cull mode names the
// winding that is dropped, so D3DCULL_CW keeps the counter-clockwise triangle. An implementation
// over GL, where y runs up, can easily have this inverted.
TEST_F(DevicePixels, CullingDropsTheWindingAsked) {
    const Tl clockwise[3] = {{10, 10, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                             {30, 10, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                             {10, 30, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0}};
    // Exchanging the last two corners reverses the winding but keeps the same area, so both
    // triangles can be probed at one pixel.
    const Tl counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    struct Case {
        DWORD cull;
        bool clockwise_drawn, counter_drawn;
    };
    for (const Case& c : {Case{D3DCULL_NONE, true, true}, Case{D3DCULL_CW, false, true}, Case{D3DCULL_CCW, true, false}}) {
        SCOPED_TRACE(c.cull);
        Set(D3DRENDERSTATE_CULLMODE, c.cull);
        ClearAll(0xFF000000u);
        device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, const_cast<Tl*>(clockwise), 3, 0);
        // The point (14, 14) is inside both triangles, because 14 + 14 stays below the slanted
        // edge at x + y = 40. White over black makes the red channel enough to tell drawn from
        // dropped.
        EXPECT_EQ(Pixel(14, 14).r, c.clockwise_drawn ? 255 : 0);
        // Without this clear the clockwise triangle would still be on the screen and could pass
        // for the counter-clockwise one.
        ClearAll(0xFF000000u);
        device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, const_cast<Tl*>(counter), 3, 0);
        EXPECT_EQ(Pixel(14, 14).r, c.counter_drawn ? 255 : 0);
    }
}

// Red at depth 0.3 must win over green at 0.6 in either drawing order, which a plain
// last-drawn-wins device would fail in the first order and a first-drawn-wins one in the second.
TEST_F(DevicePixels, DepthTestAndWrites) {
    Quad(0, 0, 64, 64, 0xFFFF0000u, 0.3f);
    Quad(0, 0, 64, 64, 0xFF00FF00u, 0.6f);
    ExpectPixel(32, 32, {255, 0, 0});
    ClearAll(0xFF000000u);
    Quad(0, 0, 64, 64, 0xFF00FF00u, 0.6f);
    Quad(0, 0, 64, 64, 0xFFFF0000u, 0.3f);
    ExpectPixel(32, 32, {255, 0, 0});
    ClearAll(0xFF000000u);
    // Red is drawn at 0.3 but leaves no depth behind, so the later green at 0.6 still passes
    // against the cleared depth. The step needs ClearAll to have reset the depth buffer, or the
    // 0.3 left by the earlier quads would hide the green.
    Set(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    Quad(0, 0, 64, 64, 0xFFFF0000u, 0.3f);
    Set(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
    Quad(0, 0, 64, 64, 0xFF00FF00u, 0.6f);
    ExpectPixel(32, 32, {0, 255, 0});
    // With the depth test off, blue at 0.9 covers green at 0.6 although it lies behind it.
    Set(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    Quad(0, 0, 64, 64, 0xFF0000FFu, 0.9f);
    ExpectPixel(32, 32, {0, 0, 255});
}

TEST_F(DevicePixels, ClearStaysInTheViewport) {
    ClearAll(0xFF0000FFu);
    // The viewport spans pixels 16 to 47 in both directions, so (20, 20) and (46, 46) are inside
    // and (5, 5) is outside. Clear is given no rectangles, and must then fill this area instead of
    // the whole target.
    D3DVIEWPORT7 viewport{16, 16, 32, 32, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
    ExpectPixel(20, 20, {255, 0, 0});
    ExpectPixel(5, 5, {0, 0, 255});
    // This leaves a depth of 0.1 in the viewport, near enough to hide the white quad at 0.9 unless
    // the next clear really resets it.
    Quad(0, 0, 64, 64, 0xFF00FF00u, 0.1f);
    // A depth clear must work even while depth writes are off. In GL the depth mask also holds
    // back glClear, so the device has to lift the mask for the clear and then restore it.
    Set(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    Set(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
    Quad(0, 0, 64, 64, 0xFFFFFFFFu, 0.9f);
    ExpectPixel(20, 20, {255, 255, 255});
    ExpectPixel(46, 46, {255, 255, 255});
}

// Three blend equations are checked against known backgrounds: an alpha fade over black, a sum,
// and the mode that sets both factors at once.
TEST_F(DevicePixels, Blending) {
    Set(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    Set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    Set(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The blend factor is the alpha leaving the stages, so stage 0 is told to pass the vertex
    // alpha. Then 0x80 is 128, and white over black gives 255 * 128 / 255 = 128.
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Stage(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    Quad(0, 0, 64, 64, 0x80FFFFFFu);
    ExpectPixel(32, 32, {128, 128, 128});
    ClearAll(0xFF00FF00u);
    Set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    Set(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    Quad(0, 0, 64, 64, 0xFFFF0000u);
    ExpectPixel(32, 32, {255, 255, 0});
    ClearAll(0xFF0000FFu);
    // This source factor stands for a pair: the source is weighted by 1 - alpha and the
    // destination by alpha. With alpha 64, white gives 191 to each channel, and the blue
    // background adds 64 to blue, making 255.
    Set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_BOTHINVSRCALPHA);
    Quad(0, 0, 64, 64, 0x40FFFFFFu);
    ExpectPixel(32, 32, {191, 191, 255});
}

TEST_F(DevicePixels, StageOperationsAndArguments) {
    const DWORD texel = 0x80C86432u;  // (200, 100, 50), alpha 128
    IDirectDrawSurface7* texture = Texture(1, 1, &texel);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    Set(D3DRENDERSTATE_TEXTUREFACTOR, 0x40285078u);  // (40, 80, 120), alpha 64
    struct Case {
        DWORD op, arg1, arg2;
        Rgb expected;
    };
    // The vertex colour below is (100, 200, 250). Modulate multiplies as fractions, so red is 200
    // * 100 / 255 = 78 and blue 50 * 250 / 255 = 49. Complement gives 255 - 200 = 55, and alpha
    // replicate spreads the texel's alpha of 128 over the three channels. On stage 0 the current
    // colour is the vertex colour.
    const Case cases[] = {
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, {200, 100, 50}},
        {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, {100, 200, 250}},
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, {78, 78, 49}},
        {D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, {40, 80, 120}},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_CURRENT, {55, 155, 205}},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_CURRENT, {128, 128, 128}},
        {D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT, {100, 200, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.r);
        Stage(0, D3DTSS_COLOROP, c.op);
        Stage(0, D3DTSS_COLORARG1, c.arg1);
        Stage(0, D3DTSS_COLORARG2, c.arg2);
        // The cases draw over one another without a clear, so a quad at the same depth as the last
        // one has to pass the depth test.
        Quad(0, 0, 64, 64, 0xFF64C8FAu);
        ExpectPixel(32, 32, c.expected);
    }
    // Unsupported operations and arguments are refused at the time they are set, not at the draw.
    // The back buffer is likewise refused as a texture.
    EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, 5), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_SPECULAR), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device_->SetTexture(0, back_), DDERR_INVALIDPARAMS);
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    // Nothing bound reads opaque white.
    Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // With white as the texture argument, modulate returns the vertex colour unchanged: 0x0A141E
    // is (10, 20, 30).
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Quad(0, 0, 64, 64, 0xFF0A141Eu);
    ExpectPixel(32, 32, {10, 20, 30});
    texture->Release();
}

// The expected colour is emissive + material ambient * (global ambient + light ambient) + diffuse
// * N.L. The ambient part is 0.2 * (64/255 + 0.25), about 0.1. At N.L = 1 red is (0.1 + 0.5) * 255
// = 153, and blue, with 0.1 of emissive, is 179. At 0.5 they are 89 and 115.
TEST_F(DevicePixels, Lighting) {
    D3DMATRIX identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A simple perspective: x and y as they are, depth 0..1 over 1..100.
    D3DMATRIX projection = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 100.0f / 99.0f, 1, 0, 0, -100.0f / 99.0f, 0};
    ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity), D3D_OK);
    ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_VIEW, &identity), D3D_OK);
    ASSERT_EQ(device_->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection), D3D_OK);
    D3DMATERIAL7 material{};
    material.diffuse = {0.5f, 0.5f, 0.5f, 1};
    material.ambient = {0.2f, 0.2f, 0.2f, 1};
    material.emissive = {0, 0, 0.1f, 1};
    ASSERT_EQ(device_->SetMaterial(&material), D3D_OK);
    Set(D3DRENDERSTATE_AMBIENT, 0xFF404040u);
    // Stage 0 passes the lit vertex colour straight through, so the pixel shows the lighting
    // result and no texture takes part.
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    struct Case {
        float dot;
        Rgb expected;
    };
    for (const Case& c : {Case{1.0f, {153, 153, 179}}, Case{0.5f, {89, 89, 115}}, Case{-1.0f, {26, 26, 51}}}) {
        SCOPED_TRACE(c.dot);
        // The light shines along +z; the normal faces the camera, tilted.
        D3DLIGHT7 light{};
        light.dltType = D3DLIGHT_DIRECTIONAL;
        light.dcvDiffuse = {1, 1, 1, 1};
        light.dcvAmbient = {0.25f, 0.25f, 0.25f, 1};
        light.dvDirection = {0, 0, 1};
        ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
        ASSERT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
        // The vector towards the light is (0, 0, -1), so N.L equals -nz, and nz = -dot gives the
        // wanted product.
        const float nz = -c.dot;
        // The x part brings the normal to unit length: for a dot of 0.5, nz is -0.5 and nx about
        // 0.866. The max keeps rounding from handing sqrt a negative number.
        const float nx = std::sqrt(std::max(0.0f, 1.0f - nz * nz));
        // At z = 10 the projection divides x and y by 10, so the quad spans -0.1 to 0.1, about
        // three pixels either side of the middle. That is enough to cover (32, 32).
        const Unlit v[4] = {{-1, -1, 10, nx, 0, nz, 0, 0}, {1, -1, 10, nx, 0, nz, 0, 0},
                            {-1, 1, 10, nx, 0, nz, 0, 0},  {1, 1, 10, nx, 0, nz, 0, 0}};
        ClearAll(0xFF000000u);
        Set(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        // With a dot of -1 the light is behind the surface. The diffuse term must stop at zero
        // instead of darkening the ambient, which leaves (26, 26, 51).
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, const_cast<Unlit*>(v), 4, 0), D3D_OK);
        ExpectPixel(32, 32, c.expected);
    }
    EXPECT_EQ(device_->SetLight(8, nullptr), DDERR_INVALIDPARAMS);
    D3DLIGHT7 point{};
    point.dltType = D3DLIGHT_POINT;
    EXPECT_EQ(device_->SetLight(1, &point), DDERR_INVALIDPARAMS);
}

TEST_F(DevicePixels, RefusalsDrawNothing) {
    Tl v[4] = {};
    WORD indices[4] = {0, 1, 2, 4};
    // The fourth index lies beyond the list's whole triangles, so it is not read.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 4, indices, 4, 0), D3D_OK);
    // Here index 4 belongs to a whole triangle and points past the four vertices given, whose
    // valid indices are 0 to 3, so the call is refused.
    WORD bad[3] = {0, 1, 4};
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 4, bad, 3, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_LINELIST, D3DFVF_TLVERTEX, v, 4, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0x42, v, 4, 0), D3DERR_INVALIDVERTEXFORMAT);
    // A strip of n vertices holds n - 2 triangles. Two vertices make none, which counts as success
    // with nothing to draw, not as an error.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 2, 0), D3D_OK);
    EXPECT_EQ(device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(200), 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT), DDERR_INVALIDPARAMS);
    // Scenes do not nest, and an end needs a begin. That this first call succeeds also shows that
    // no scene was open during the draws above, so drawing does not demand one.
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    DWORD passes = 0;
    EXPECT_EQ(device_->ValidateDevice(&passes), D3D_OK);
    EXPECT_EQ(passes, 1u);
    // The value starts at 7 so that a getter which returns success without writing would be
    // noticed. The texture factor's starting value is zero.
    DWORD value = 7;
    ASSERT_EQ(device_->GetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, &value), D3D_OK);
    EXPECT_EQ(value, 0u);
}

class VertexBuffersOnGl : public DevicePixels {
protected:
    // Returns a buffer holding one reference, which the test must release. The check is an EXPECT
    // because gtest's ASSERT macros can stand only in functions returning void; after a failed
    // creation the test runs on with whatever pointer came back.
    IDirect3DVertexBuffer7* Buffer(DWORD fvf, DWORD count) {
        D3DVERTEXBUFFERDESC desc{sizeof(desc), D3DVBCAPS_WRITEONLY, fvf, count};
        IDirect3DVertexBuffer7* buffer = nullptr;
        EXPECT_EQ(direct3d_->CreateVertexBuffer(&desc, &buffer, 0), D3D_OK);
        return buffer;
    }
};

TEST_F(VertexBuffersOnGl, LocksOptimisationAndRanges) {
    D3DVERTEXBUFFERDESC bad{sizeof(bad), 0, 0x42, 4};
    IDirect3DVertexBuffer7* none = nullptr;
    EXPECT_EQ(direct3d_->CreateVertexBuffer(&bad, &none, 0), D3DERR_INVALIDVERTEXFORMAT);
    // The format is made valid first, so the zero vertex count alone accounts for the second
    // refusal.
    bad.dwFVF = D3DFVF_TLVERTEX;
    bad.dwNumVertices = 0;
    EXPECT_EQ(direct3d_->CreateVertexBuffer(&bad, &none, 0), DDERR_INVALIDPARAMS);
    IDirect3DVertexBuffer7* buffer = Buffer(D3DFVF_TLVERTEX, 8);
    void* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(buffer->Lock(DDLOCK_WAIT, &data, &size), D3D_OK);
    // One D3DFVF_TLVERTEX vertex takes 32 bytes, and 8 of them make 256.
    EXPECT_EQ(size, 256u);
    EXPECT_EQ(static_cast<uint8_t*>(data)[100], 0);  // zeroed
    // A lock is exclusive: until Unlock, a second Lock and a draw from the buffer are both
    // refused. An Unlock without a lock is an error too.
    EXPECT_EQ(buffer->Lock(DDLOCK_WAIT, &data, &size), D3DERR_VERTEXBUFFERLOCKED);
    WORD indices[4] = {0, 1, 2, 3};
    EXPECT_EQ(device_->DrawIndexedPrimitiveVB(D3DPT_TRIANGLESTRIP, buffer, 0, 4, indices, 4, 0),
              D3DERR_VERTEXBUFFERLOCKED);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(buffer->Unlock(), D3DERR_VERTEXBUFFERUNLOCKFAILED);
    // The limit is the range named in the call, not the buffer. The buffer holds 8 vertices, but
    // the draw names 4 starting at 0, so index 4 is outside.
    WORD past[4] = {0, 1, 2, 4};
    EXPECT_EQ(device_->DrawIndexedPrimitiveVB(D3DPT_TRIANGLESTRIP, buffer, 0, 4, past, 4, 0), DDERR_INVALIDPARAMS);
    // Here the range itself runs over the end: 6 + 4 = 10 is more than 8.
    EXPECT_EQ(device_->DrawIndexedPrimitiveVB(D3DPT_TRIANGLESTRIP, buffer, 6, 4, indices, 4, 0), DDERR_INVALIDPARAMS);
    IDirect3DVertexBuffer7* source = Buffer(D3DFVF_VERTEX, 4);
    // The destination range (6 + 4 of 8) and the source range (1 + 4 of 4) are checked separately.
    // The third call swaps the roles and is refused, as transformed vertices cannot be a source
    // written to an untransformed destination.
    EXPECT_EQ(buffer->ProcessVertices(D3DVOP_TRANSFORM, 6, 4, source, 0, device_, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(buffer->ProcessVertices(D3DVOP_TRANSFORM, 0, 4, source, 1, device_, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(source->ProcessVertices(D3DVOP_TRANSFORM, 0, 4, buffer, 0, device_, 0), DDERR_INVALIDPARAMS);
    // Optimising is final for access: the buffer can no longer be locked, but it still draws.
    ASSERT_EQ(buffer->Optimize(device_, 0), D3D_OK);
    EXPECT_EQ(buffer->Lock(DDLOCK_WAIT, &data, &size), D3DERR_VERTEXBUFFEROPTIMIZED);
    // The vertices are still the zeros of creation, so this accepted strip has no area and cannot
    // colour the pixel read next.
    EXPECT_EQ(device_->DrawIndexedPrimitiveVB(D3DPT_TRIANGLESTRIP, buffer, 0, 4, indices, 4, 0), D3D_OK);
    ExpectPixel(32, 32, {0, 0, 0});  // nothing of the refusals was drawn
    // A count of zero shows that neither the processing calls nor the draws kept a reference to
    // the buffers.
    EXPECT_EQ(source->Release(), 0u);
    EXPECT_EQ(buffer->Release(), 0u);
}

TEST_F(VertexBuffersOnGl, ProcessVerticesFollowsTheFormula) {
    // Matrices act on row vectors, so the translation sits in the last row and this world matrix
    // moves x by 2: (1, 3, 4) becomes (3, 3, 4).
    D3DMATRIX world = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    D3DMATRIX identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    D3DMATRIX projection = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.25f, 1, 0, 0, -1.25f, 0};
    device_->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    device_->SetTransform(D3DTRANSFORMSTATE_VIEW, &identity);
    device_->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
    // The offset, the unequal sides and the narrowed depth range make each term of the viewport
    // formula show in the result. Half the size is 24 by 20, and depth spans 0.5 from 0.25.
    D3DVIEWPORT7 viewport{8, 4, 48, 40, 0.25f, 0.75f};
    ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
    IDirect3DVertexBuffer7* source = Buffer(D3DFVF_VERTEX, 2);
    IDirect3DVertexBuffer7* dest = Buffer(D3DFVF_TLVERTEX, 3);
    void* data = nullptr;
    ASSERT_EQ(source->Lock(DDLOCK_WAIT, &data, nullptr), D3D_OK);
    // The second vertex is never processed. Its different position and coordinates would expose a
    // wrong source index.
    const Unlit in[2] = {{1, 3, 4, 0, 0, -1, 0.25f, 0.75f}, {0, 0, 5, 0, 0, -1, 0.5f, 0.5f}};
    memcpy(data, in, sizeof(in));
    source->Unlock();
    ASSERT_EQ(dest->Lock(DDLOCK_WAIT, &data, nullptr), D3D_OK);
    Tl* out = static_cast<Tl*>(data);
    // These values are planted before processing, so that the later checks can tell fields left
    // alone from fields written.
    out[1].u = 9.0f;
    out[1].v = 8.0f;
    out[1].diffuse = 0x12345678u;
    dest->Unlock();
    // The same source vertex goes to slots 1 and 2, first with do-not-copy and then without it,
    // which leaves the two behaviours side by side in one buffer.
    ASSERT_EQ(dest->ProcessVertices(D3DVOP_TRANSFORM, 1, 1, source, 0, device_, D3DPV_DONOTCOPYDATA), D3D_OK);
    ASSERT_EQ(dest->ProcessVertices(D3DVOP_TRANSFORM, 2, 1, source, 0, device_, 0), D3D_OK);
    ASSERT_EQ(dest->Lock(DDLOCK_WAIT | DDLOCK_READONLY, &data, nullptr), D3D_OK);
    out = static_cast<Tl*>(data);
    // (3, 3, 4, 1) * P = (6, 6, 3.75, 4)
    const float w = 4.0f;
    // The results are x = 68, y = -6, z = 0.71875 and 1/w = 0.25. The point lies outside the
    // viewport, and its position is still written as computed, with no clamping.
    EXPECT_FLOAT_EQ(out[1].x, 8.0f + (1.0f + 6.0f / w) * 24.0f);
    EXPECT_FLOAT_EQ(out[1].y, 4.0f + (1.0f - 6.0f / w) * 20.0f);
    EXPECT_FLOAT_EQ(out[1].z, 0.25f + (3.75f / w) * 0.5f);
    EXPECT_FLOAT_EQ(out[1].rhw, 0.25f);
    EXPECT_EQ(out[1].u, 9.0f);  // kept by do-not-copy
    EXPECT_EQ(out[1].v, 8.0f);
    EXPECT_EQ(out[1].diffuse, 0x12345678u);
    EXPECT_EQ(out[2].u, 0.25f);  // copied
    EXPECT_EQ(out[2].v, 0.75f);
    // The source format has no colours and lighting was not asked for, so the diffuse colour is
    // filled with opaque white and the specular with black of full alpha.
    EXPECT_EQ(out[2].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(out[2].specular, 0xFF000000u);
    dest->Unlock();
    EXPECT_EQ(source->Release(), 0u);
    EXPECT_EQ(dest->Release(), 0u);
}

TEST_F(VertexBuffersOnGl, ProcessVerticesLightsInCameraSpace) {
    // View rolled a quarter turn: normal and light turn together, N.L = 1.
    D3DMATRIX roll{};
    // As a row-vector matrix this turns (x, y, z) into (-y, x, z), so the light direction (0.6, 0,
    // 0.8) becomes (0, 0.6, 0.8).
    roll._12 = 1;
    roll._21 = -1;
    roll._33 = roll._44 = 1;
    SetTransforms(kIdentityMatrix, roll, Perspective(1, 1, 100));
    D3DMATERIAL7 material{};
    material.diffuse = {0.5f, 0.5f, 0.5f, 1};
    material.ambient = {0.2f, 0.2f, 0.2f, 1};
    material.emissive = {0, 0, 0.1f, 1};
    ASSERT_EQ(device_->SetMaterial(&material), D3D_OK);
    Set(D3DRENDERSTATE_AMBIENT, 0xFF404040u);
    D3DLIGHT7 light{};
    light.dltType = D3DLIGHT_DIRECTIONAL;
    light.dcvDiffuse = {1, 1, 1, 1};
    light.dcvAmbient = {0.25f, 0.25f, 0.25f, 1};
    // The direction has unit length and an x part that the roll moves. Were only the normal
    // turned, N.L would be 0.64 instead of 1, and the first vertex would come out near 107 in red
    // instead of 153.
    light.dvDirection = {0.6f, 0, 0.8f};
    ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
    ASSERT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
    IDirect3DVertexBuffer7* source = Buffer(D3DFVF_VERTEX, 2);
    IDirect3DVertexBuffer7* dest = Buffer(D3DFVF_TLVERTEX, 2);
    void* data = nullptr;
    ASSERT_EQ(source->Lock(DDLOCK_WAIT, &data, nullptr), D3D_OK);
    // Facing the light, and tilted away from it by a quarter turn about y.
    const Unlit in[2] = {{0, 0, 10, -0.6f, 0, -0.8f, 0, 0}, {0, 0, 10, 0.8f, 0, -0.6f, 0, 0}};
    memcpy(data, in, sizeof(in));
    source->Unlock();
    ASSERT_EQ(dest->ProcessVertices(D3DVOP_TRANSFORM | D3DVOP_LIGHT, 0, 2, source, 0, device_, 0), D3D_OK);
    ASSERT_EQ(dest->Lock(DDLOCK_WAIT | DDLOCK_READONLY, &data, nullptr), D3D_OK);
    const Tl* out = static_cast<const Tl*>(data);
    EXPECT_EQ(out[0].diffuse, 0xFF9999B3u);  // (153, 153, 179)
    // The second normal is at right angles to the light: 0.8 * 0.6 - 0.6 * 0.8 = 0, so the diffuse
    // term vanishes.
    EXPECT_EQ(out[1].diffuse, 0xFF1A1A33u);  // (26, 26, 51): emissive and ambient only
    EXPECT_EQ(out[0].specular, 0xFF000000u);
    dest->Unlock();
    EXPECT_EQ(source->Release(), 0u);
    EXPECT_EQ(dest->Release(), 0u);
}

TEST_F(VertexBuffersOnGl, ProcessedVerticesDrawFromKeptPositionsUntilLocked) {
    // Without lighting the vertices come out white, so the picture shows nothing but where the
    // quad lands.
    Set(D3DRENDERSTATE_LIGHTING, FALSE);
    SetTransforms(kIdentityMatrix, kIdentityMatrix, Perspective(1, 1, 100));
    IDirect3DVertexBuffer7* source = Buffer(D3DFVF_VERTEX, 4);
    IDirect3DVertexBuffer7* dest = Buffer(D3DFVF_TLVERTEX, 4);
    void* data = nullptr;
    ASSERT_EQ(source->Lock(DDLOCK_WAIT, &data, nullptr), D3D_OK);
    // The left half of the screen at depth 10: BL, BR, TL, TR.
    const Unlit quad[4] = {{-10, -10, 10, 0, 0, -1, 0, 0}, {0, -10, 10, 0, 0, -1, 0, 0},
                           {-10, 10, 10, 0, 0, -1, 0, 0},  {0, 10, 10, 0, 0, -1, 0, 0}};
    memcpy(data, quad, sizeof(quad));
    source->Unlock();
    ASSERT_EQ(dest->ProcessVertices(D3DVOP_TRANSFORM, 0, 4, source, 0, device_, 0), D3D_OK);
    WORD strip[4] = {0, 1, 2, 3};
    // At depth 10 the x range -10 to 0 projects to -1 to 0, which is columns 0 to 31: column 16 is
    // lit and column 48 is not.
    ASSERT_EQ(device_->DrawIndexedPrimitiveVB(D3DPT_TRIANGLESTRIP, dest, 0, 4, strip, 4, 0), D3D_OK);
    ExpectPixel(16, 32, {255, 255, 255});
    ExpectPixel(48, 32, {0, 0, 0});
    // After a lock the buffer draws from its screen positions, here moved right.
    ASSERT_EQ(dest->Lock(DDLOCK_WAIT, &data, nullptr), D3D_OK);
    Tl* out = static_cast<Tl*>(data);
    // Moving the written x by half the screen width takes columns 0 to 31 to 32 to 63. If the draw
    // still used positions remembered from the processing, the edit would have no effect and
    // column 16 would stay white.
    for (int i = 0; i < 4; ++i) out[i].x += 32.0f;
    dest->Unlock();
    // The first picture has to go, or column 16 would stay white whatever the second draw did.
    ClearAll(0xFF000000u);
    ASSERT_EQ(device_->DrawIndexedPrimitiveVB(D3DPT_TRIANGLESTRIP, dest, 0, 4, strip, 4, 0), D3D_OK);
    ExpectPixel(16, 32, {0, 0, 0});
    ExpectPixel(48, 32, {255, 255, 255});
    EXPECT_EQ(source->Release(), 0u);
    EXPECT_EQ(dest->Release(), 0u);
}

// Both transform paths draw the same picture: vertices processed on the
// processor are clipped at the near and far planes exactly where the
// device's own transform clips untransformed ones (a sky beyond the far
// plane was drawn whole by the one and cut away by the other).
TEST_F(VertexBuffersOnGl, ProcessedVerticesAreClippedAtTheNearAndFarPlanesAsUntransformedOnes) {
    Set(D3DRENDERSTATE_LIGHTING, FALSE);
    // Depth comparison always passes, so a missing quad can be blamed on clipping and not on the
    // depth test.
    Set(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    SetTransforms(kIdentityMatrix, kIdentityMatrix, Perspective(1, 1, 100));
    struct Case {
        const char* where;
        float depth;
        bool drawn;
    };
    // The planes lie at 1 and 100, and the cases take one depth between them and one on either
    // side.
    const Case cases[] = {{"inside", 50.0f, true}, {"beyond the far plane", 150.0f, false},
                          {"in front of the near plane", 0.5f, false}};
    IDirect3DVertexBuffer7* source = Buffer(D3DFVF_VERTEX, 4);
    IDirect3DVertexBuffer7* dest = Buffer(D3DFVF_TLVERTEX, 4);
    WORD strip[4] = {0, 1, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The left half of the screen at that depth: BL, BR, TL, TR.
        const float z = c.depth;
        // The corners grow with the depth, so after the perspective divide the quad covers the
        // same left half each time and one probe pixel serves every case.
        const Unlit quad[4] = {{-z, -z, z, 0, 0, -1, 0, 0}, {0, -z, z, 0, 0, -1, 0, 0},
                               {-z, z, z, 0, 0, -1, 0, 0},  {0, z, z, 0, 0, -1, 0, 0}};
        const Rgb expected = c.drawn ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
        ClearAll(0xFF000000u);
        // The device's own transform goes first and sets the reference. The processed vertices
        // must then give the same answer at the same pixel.
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, const_cast<Unlit*>(quad), 4, 0), D3D_OK);
        ExpectPixel(16, 32, expected);
        void* data = nullptr;
        ASSERT_EQ(source->Lock(DDLOCK_WAIT, &data, nullptr), D3D_OK);
        memcpy(data, quad, sizeof(quad));
        source->Unlock();
        ASSERT_EQ(dest->ProcessVertices(D3DVOP_TRANSFORM | D3DVOP_CLIP, 0, 4, source, 0, device_, 0), D3D_OK);
        // Without this the quad from the first path would still be there and could hide a failure
        // of the second.
        ClearAll(0xFF000000u);
        ASSERT_EQ(device_->DrawIndexedPrimitiveVB(D3DPT_TRIANGLESTRIP, dest, 0, 4, strip, 4, 0), D3D_OK);
        ExpectPixel(16, 32, expected);
        ExpectPixel(48, 32, {0, 0, 0});
    }
    EXPECT_EQ(source->Release(), 0u);
    EXPECT_EQ(dest->Release(), 0u);
}

}  // namespace
