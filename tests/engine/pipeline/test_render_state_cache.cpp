// The render state cache on the recording fake: what each setter sends, in
// which order, what it skips, what it sends again after a refusal, and the
// values it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "engine/models/DrawQueue.h"
#include "pipeline_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Builds the text the fake records for this call, numbers in decimal. The same text serves as an
// expected call and, put into failing_calls, as the call to be refused.
std::string RenderState(DWORD state, DWORD value) {
    return "Device.SetRenderState " + std::to_string(state) + " " + std::to_string(value);
}

// As RenderState, for a texture stage: the stage comes first, then the state, then the value.
std::string StageState(DWORD stage, DWORD state, DWORD value) {
    return "Device.SetTextureStageState " + std::to_string(stage) + " " + std::to_string(state) + " " +
           std::to_string(value);
}

// A queued item whose drawing shows among the device's calls.
class RecordedItem : public DrawItem {
public:
    explicit RecordedItem(FakeDirectDraw* fake) : fake_(fake) {}
    // Writes into the same list as the device's calls, so the line's place there shows when the
    // queue was drawn.
    void Draw() override { fake_->Record("queued item drawn"); }

private:
    FakeDirectDraw* fake_;
};

class RenderStateCache : public FakeDeviceTest {
protected:
    // Forgets the cached values, so that the next setter has to send, and marks afterwards, so
    // that nothing from before the setter under test is counted.
    void Fresh() {
        ResetRenderStateCaches();
        Mark();
    }
};

// A setter returns 1 both when the device accepts the value and when the cache already holds it,
// so the tests tell the two apart by the recorded calls.
TEST_F(RenderStateCache, SwitchesAreSentOnceUntilAReset) {
    EXPECT_EQ(SetRenderSwitch(RenderSwitchAlphaBlend, 1), 1);
    EXPECT_EQ(SetRenderSwitch(RenderSwitchAlphaBlend, 1), 1);
    EXPECT_THAT(Calls(), ElementsAre(RenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1)));
    Fresh();
    EXPECT_EQ(SetRenderSwitch(RenderSwitchAlphaBlend, 1), 1);
    EXPECT_THAT(Calls(), ElementsAre(RenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1)));

    // A refused call keeps the value asked for, so its repeat is skipped.
    fake.failing_calls = {RenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0)};
    Mark();
    EXPECT_EQ(SetRenderSwitch(RenderSwitchAlphaBlend, 0), 0);
    // The bit reads as clear although the device refused the change: the switch word holds what
    // was asked for, not what the device accepted.
    EXPECT_EQ(GetRenderSwitches() & (1u << RenderSwitchAlphaBlend), 0u);
    EXPECT_EQ(SetRenderSwitch(RenderSwitchAlphaBlend, 0), 1);
    EXPECT_THAT(Calls(), ElementsAre(RenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0)));
}

TEST_F(RenderStateCache, EverySwitchHasItsRenderState) {
    // Indexed by switch number: switch 0 must send state 14, switch 1 state 136, and so on to
    // switch 11 with state 15. The order of the switch codes is therefore fixed; renumbering them
    // breaks this table.
    const DWORD states[] = {14, 136, 137, 27, 41, 26, 40, 16, 28, 4, 143, 15};
    for (uint32_t s = 0; s < 12; ++s) {
        Fresh();
        EXPECT_EQ(SetRenderSwitch(s, 1), 1);
        EXPECT_THAT(Calls(), ElementsAre(RenderState(states[s], 1))) << s;
    }
}

// This switch sends nothing to the device. It decides what HasHardwareTnL answers: with the same
// device, the answer goes from 1 to 0 once the switch is off.
TEST_F(RenderStateCache, TheHardwareTransformSwitchIsTheEnginesOwn) {
    ASSERT_EQ(HasHardwareTnL(nullptr), 1);
    EXPECT_EQ(SetRenderSwitch(RenderSwitchAllowHardwareTnL, 0), 1);
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_EQ(HasHardwareTnL(nullptr), 0);
    // A number with no switch behind it gives 0 and leaves the word alone.
    EXPECT_EQ(SetRenderSwitch(13, 1), 0);
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_EQ(SetRenderSwitch(RenderSwitchFog, 1), 1);
    const uint32_t bits = GetRenderSwitches();
    // SetUp starts the word with the hardware transform bit alone, so clearing that bit and
    // setting fog leaves exactly the fog bit.
    EXPECT_EQ(bits, 1u << RenderSwitchFog);
    ShutdownDisplayDevice();
    EXPECT_EQ(GetRenderSwitches(), bits);  // without a device too
    // Without a device the setter gives 0 and keeps the old bit. That differs from a refusal by a
    // device, where the new value stays in the word.
    EXPECT_EQ(SetRenderSwitch(RenderSwitchFog, 0), 0);
    EXPECT_EQ(GetRenderSwitches(), bits);
}

// The cache remembers one texture, not one for each stage. After the surface is bound to stage 0,
// asking for it on stage 1 counts as done and sends nothing; null differs from the remembered
// texture and so goes out, to stage 1.
TEST_F(RenderStateCache, OneBoundTextureForAllStages) {
    IDirectDrawSurface7* texture = TheDisplay.back_buffer;
    EXPECT_EQ(SetTexture(texture, 0), 1);
    EXPECT_EQ(SetTexture(texture, 1), 1);
    EXPECT_EQ(SetTexture(nullptr, 1), 1);
    EXPECT_THAT(Calls(), ElementsAre("Device.SetTexture 0 backbuffer", "Device.SetTexture 1 null"));
}

TEST_F(RenderStateCache, StagesSendOperationThenArgumentsWhenTheyDiffer) {
    Fresh();
    EXPECT_EQ(SetColorStage(0, TextureArgTexture | TextureArgComplement, D3DTOP_MODULATE, TextureArgDiffuse), 1);
    EXPECT_THAT(Calls(), ElementsAre(StageState(0, D3DTSS_COLOROP, 4),
                                     StageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT),
                                     StageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE)));
    Mark();
    // The same request in plain numbers: 8 + 128 is texture with complement, 4 is modulate and 2
    // is diffuse. Operation and both arguments match the cache, so nothing is sent.
    EXPECT_EQ(SetColorStage(0, 8 + 128, 4, 2), 1);
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_EQ(SetColorStage(0, 8 + 128, 2, 2), 1);  // only the operation changed
    EXPECT_THAT(Calls(), ElementsAre(StageState(0, D3DTSS_COLOROP, 2)));

    // A refused operation is forgotten, so that it alone goes again.
    Fresh();
    fake.failing_calls = {StageState(1, D3DTSS_ALPHAOP, 4)};
    // The refused operation does not stop the two arguments from being sent and cached, but it
    // makes the result 0. That is why the retry below sends one call instead of three.
    EXPECT_EQ(SetAlphaStage(1, TextureArgTexture, D3DTOP_MODULATE, TextureArgTextureFactor), 0);
    EXPECT_THAT(Calls(), ElementsAre(StageState(1, D3DTSS_ALPHAOP, 4), StageState(1, D3DTSS_ALPHAARG1, 2),
                                     StageState(1, D3DTSS_ALPHAARG2, 3)));
    fake.failing_calls.clear();
    Mark();
    EXPECT_EQ(SetAlphaStage(1, TextureArgTexture, D3DTOP_MODULATE, TextureArgTextureFactor), 1);
    EXPECT_THAT(Calls(), ElementsAre(StageState(1, D3DTSS_ALPHAOP, 4)));
}

// The engine's argument codes are single bits, translated to the device's numbering. Bit 64 adds
// 0x20 and bit 128 adds 0x10, so 1 + 64 + 128 becomes 0x31. A base that is not one known bit
// becomes plain 0 and loses its flags: 3 + 128 gives 0, not 0x10.
TEST_F(RenderStateCache, ArgumentCodes) {
    const struct {
        uint32_t code;
        DWORD device;
    } cases[] = {{1, 1},   {2, 0},   {4, 0x0F},        {8, 2},           {16, 3},   {32, 4},
                 {8 + 64, 0x22}, {8 + 128, 0x12}, {1 + 64 + 128, 0x31}, {3, 0}, {3 + 128, 0}, {0, 0}};
    for (const auto& c : cases) {
        Fresh();
        SetColorStage(2, c.code, D3DTOP_SELECTARG1, TextureArgCurrent);
        // Stage 2, state 2 is the first colour argument. The prefix keeps the operation and the
        // second argument, sent by the same setter, out of the comparison.
        EXPECT_THAT(CallsStartingWith("Device.SetTextureStageState 2 2 "),
                    ElementsAre(StageState(2, D3DTSS_COLORARG1, c.device)))
            << c.code;
    }
}

TEST_F(RenderStateCache, BlendsAreCachedAsAsked) {
    // An invalid blend is stored before it is checked. The first call gives 0 and sends nothing,
    // yet the repeat gives 1 because the cache now matches, so a result of 1 does not prove that
    // the device has the value.
    EXPECT_EQ(SetSrcBlend(12), 0);
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_EQ(RenderStates.src_blend, 12);
    EXPECT_EQ(SetSrcBlend(12), 1);  // the cache holds it now
    EXPECT_EQ(SetSrcBlend(BlendBothInvSrcAlpha), 1);
    EXPECT_EQ(SetSrcBlend(BlendBothInvSrcAlpha), 1);
    EXPECT_EQ(SetDestBlend(BlendInvSrcAlpha), 1);
    EXPECT_EQ(SetBlendState(D3DRENDERSTATE_DESTBLEND, BlendZero), 1);  // not cached
    // Six setter calls after the invalid ones would be too many here: the repeated source blend is
    // skipped, which leaves one source call and two destination calls.
    EXPECT_THAT(Calls(), ElementsAre(RenderState(D3DRENDERSTATE_SRCBLEND, 13), RenderState(D3DRENDERSTATE_DESTBLEND, 6),
                                     RenderState(D3DRENDERSTATE_DESTBLEND, 1)));
    // A refused blend keeps its cache.
    Mark();
    fake.failing_calls = {RenderState(D3DRENDERSTATE_SRCBLEND, 2)};
    EXPECT_EQ(SetSrcBlend(BlendOne), 0);
    // The repeat gives 1 without a call, so asking again for a refused blend does not retry it;
    // the caches must be reset or another value set first.
    EXPECT_EQ(SetSrcBlend(BlendOne), 1);
    EXPECT_THAT(Calls(), ElementsAre(RenderState(D3DRENDERSTATE_SRCBLEND, 2)));
}

TEST_F(RenderStateCache, ComparisonsCullingAndFilling) {
    // Values outside the range are turned away before the device sees them, as the empty call list
    // shows.
    EXPECT_EQ(SetDepthFunc(static_cast<CompareFunc>(8)), 0);
    EXPECT_EQ(SetAlphaFunc(8), 0);
    EXPECT_EQ(SetFillMode(3), 0);
    EXPECT_EQ(SetCullMode(3), 0);
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_EQ(SetAlphaFunc(CompareGreaterEqual), 1);
    EXPECT_EQ(SetAlphaRef(128), 1);
    EXPECT_EQ(SetFillMode(FillWireframe), 1);
    EXPECT_EQ(SetCullMode(CullCounterClockwise), 1);
    EXPECT_EQ(SetCullMode(CullCounterClockwise), 1);
    // Five setter calls leave four device calls, since the second identical cull mode is skipped.
    EXPECT_THAT(Calls(), ElementsAre(RenderState(D3DRENDERSTATE_ALPHAFUNC, 7), RenderState(D3DRENDERSTATE_ALPHAREF, 128),
                                     RenderState(D3DRENDERSTATE_FILLMODE, 2), RenderState(D3DRENDERSTATE_CULLMODE, 3)));
    // A refused cull mode is forgotten and sent again.
    Mark();
    fake.failing_calls = {RenderState(D3DRENDERSTATE_CULLMODE, 2)};
    EXPECT_EQ(SetCullMode(CullClockwise), 0);
    // -1 means that the device's cull mode is unknown. No valid mode equals it, so the next
    // request is sent even if it repeats the refused one, unlike switches and blends, which keep a
    // refused value.
    EXPECT_EQ(RenderStates.cull_mode, -1);
    fake.failing_calls.clear();
    EXPECT_EQ(SetCullMode(CullClockwise), 1);
    EXPECT_THAT(Calls(), ElementsAre(RenderState(D3DRENDERSTATE_CULLMODE, 2), RenderState(D3DRENDERSTATE_CULLMODE, 2)));
}

TEST_F(RenderStateCache, WBufferIfSupported) {
    // The result 0 reports that the wish was not met, although a call is still made: state value 1
    // turns on ordinary z-buffering, and value 2, further down, is the w-buffer.
    EXPECT_EQ(SetDepthMode(DepthModeWBufferIfSupported), 0);  // no w-buffer: z-buffering stays on
    // The caps are changed on the running fake and the very next call must act on them, so the
    // setter cannot rely on a copy taken at start-up.
    fake.caps.dpcTriCaps.dwRasterCaps |= D3DPRASTERCAPS_WBUFFER;
    EXPECT_EQ(SetDepthMode(DepthModeWBufferIfSupported), 1);
    EXPECT_EQ(SetDepthMode(static_cast<DepthMode>(4)), 0);
    EXPECT_THAT(Calls(), ElementsAre(RenderState(D3DRENDERSTATE_ZENABLE, 1), RenderState(D3DRENDERSTATE_ZENABLE, 2)));
}

TEST_F(RenderStateCache, FilterTable) {
    struct Case {
        uint32_t target, mode;
        std::vector<std::string> expected;
    };
    // An empty list stands for a refused pair: result 0 and no call. States 17, 16 and 18 are the
    // minifying, magnifying and mip filters. Mode 3 goes out as 3 for minifying but as 5 for
    // magnifying, and mip modes are shifted by one, so mode 0 sends 1. The combined target sends
    // minifying first.
    const Case cases[] = {
        {FilterMin, 0, {}},
        {FilterMin, 1, {StageState(3, 17, 1)}},
        {FilterMin, 2, {StageState(3, 17, 2)}},
        {FilterMin, 3, {StageState(3, 17, 3)}},
        {FilterMag, 0, {}},
        {FilterMag, 1, {StageState(3, 16, 1)}},
        {FilterMag, 3, {StageState(3, 16, 5)}},
        {FilterMinMag, 2, {StageState(3, 17, 2), StageState(3, 16, 2)}},
        {FilterMinMag, 3, {StageState(3, 17, 3), StageState(3, 16, 5)}},
        {FilterMinMag, 4, {}},
        {FilterMip, 0, {StageState(3, 18, 1)}},
        {FilterMip, 1, {StageState(3, 18, 2)}},
        {FilterMip, 2, {StageState(3, 18, 3)}},
        {FilterMip, 3, {}},
        {4, 1, {}},
    };
    for (const Case& c : cases) {
        // The cases share one cache, with no reset between them. None repeats the value last sent
        // for its state, so the table holds whether or not filters are cached; keep that in mind
        // when adding or moving rows.
        Mark();
        EXPECT_EQ(SetTextureFilter(c.target, c.mode, 3), c.expected.empty() ? 0 : 1) << c.target << " " << c.mode;
        EXPECT_EQ(Calls(), c.expected) << c.target << " " << c.mode;
    }
}

TEST_F(RenderStateCache, CoordinateSourcesAndTextureTransforms) {
    // Bits 2 and 4 translate to 0x10000 and 0x20000, and together to 0x30000, which is also what 8
    // gives, with or without 4. The low half, where Direct3D keeps the coordinate set's index,
    // stays 0 although the stage is 1.
    const struct {
        uint32_t source;
        DWORD device;
    } cases[] = {{8, 0x30000}, {4 + 2, 0x30000}, {8 + 4, 0x30000}, {4, 0x20000}, {2, 0x10000}, {0, 0}, {1, 0}};
    for (const auto& c : cases) {
        Fresh();
        EXPECT_EQ(SetTexCoordSource(1, c.source), 1);
        // The repeat must be skipped: the list below allows one call for the two.
        EXPECT_EQ(SetTexCoordSource(1, c.source), 1);
        EXPECT_THAT(Calls(), ElementsAre(StageState(1, D3DTSS_TEXCOORDINDEX, c.device))) << c.source;
    }
    Fresh();
    fake.failing_calls = {StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 2)};
    EXPECT_EQ(SetTextureTransformFlags(0, D3DTTFF_COUNT2), 0);
    EXPECT_EQ(SetTextureTransformFlags(0, D3DTTFF_COUNT2), 1);  // kept after the refusal
    EXPECT_EQ(SetTextureAddress(0, 3), 1);
    EXPECT_EQ(SetTextureAddress(0, 3), 1);  // not cached
    // The device takes the bias as the bits of a float, not as a converted integer: -1.0f travels
    // as 0xBF800000.
    EXPECT_EQ(SetMipmapLodBias(-1.0f, 2), 1);
    EXPECT_THAT(Calls(), ElementsAre(StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 2), StageState(0, D3DTSS_ADDRESS, 3),
                                     StageState(0, D3DTSS_ADDRESS, 3),
                                     StageState(2, D3DTSS_MIPMAPLODBIAS, std::bit_cast<DWORD>(-1.0f))));
}

TEST_F(RenderStateCache, TextureFactorStartsAtZero) {
    Fresh();
    // After a reset the cache holds 0 for the factor, not an unknown value, so asking for 0 is
    // skipped while the first other value is sent.
    EXPECT_EQ(SetTextureFactor(0), 1);
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_EQ(SetTextureFactor(0x80FF0000u), 1);
    EXPECT_EQ(SetTextureFactor(0x80FF0000u), 1);
    EXPECT_THAT(Calls(), ElementsAre(RenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0x80FF0000u)));
}

TEST_F(RenderStateCache, FogRangeIsConvertedOnlyForTableFogWithoutWFog) {
    // The planes are 16000 apart. With table fog and no w-fog the distances become fractions of
    // that span: (1016 - 16) / 16000 is 0.0625 and (8016 - 16) / 16000 is 0.5. In the other two
    // cases they go out unchanged.
    Transforms.near_plane = 16.0f;
    Transforms.far_plane = 16016.0f;
    EXPECT_EQ(SetFogRange(1000.0f, 14000.0f), 1);  // table fog with w-fog
    EXPECT_THAT(Calls(), ElementsAre(RenderState(D3DRENDERSTATE_FOGSTART, std::bit_cast<DWORD>(1000.0f)),
                                     RenderState(D3DRENDERSTATE_FOGEND, std::bit_cast<DWORD>(14000.0f))));
    Mark();
    // Plain assignment, not |=, so that the w-fog bit goes away along with the others.
    fake.caps.dpcTriCaps.dwRasterCaps = D3DPRASTERCAPS_FOGTABLE;
    EXPECT_EQ(SetFogRange(1016.0f, 8016.0f), 1);
    EXPECT_THAT(Calls(), ElementsAre(RenderState(D3DRENDERSTATE_FOGSTART, std::bit_cast<DWORD>(1000.0f / 16000.0f)),
                                     RenderState(D3DRENDERSTATE_FOGEND, std::bit_cast<DWORD>(0.5f))));
    Mark();
    fake.caps.dpcTriCaps.dwRasterCaps = D3DPRASTERCAPS_FOGVERTEX;
    EXPECT_EQ(SetFogRange(1000.0f, 2000.0f), 1);
    EXPECT_EQ(Calls().front(), RenderState(D3DRENDERSTATE_FOGSTART, std::bit_cast<DWORD>(1000.0f)));
    // 0 when the start is refused.
    Mark();
    // The text stops after the state number, so it covers the fog start whatever its value.
    fake.failing_calls = {"Device.SetRenderState 36 "};
    EXPECT_EQ(SetFogRange(5.0f, 6.0f), 0);
}

TEST_F(RenderStateCache, FogModeFollowsTheCaps) {
    // FogLinear goes to the table fog state, 35, under the starting caps, and FogExp to the vertex
    // fog state, 140, once vertex fog is the sole cap.
    EXPECT_EQ(SetFogMode(FogLinear), 1);
    fake.caps.dpcTriCaps.dwRasterCaps = D3DPRASTERCAPS_FOGVERTEX;
    EXPECT_EQ(SetFogMode(FogExp), 1);
    SetRenderSwitch(RenderSwitchFog, 1);
    fake.caps.dpcTriCaps.dwRasterCaps = 0;
    Mark();
    // With neither kind of fog in the caps the mode is refused and the fog switch is turned off as
    // well; that is the FOGENABLE 0 in the list below.
    EXPECT_EQ(SetFogMode(FogExp2), 0);
    EXPECT_EQ(GetRenderSwitches() & (1u << RenderSwitchFog), 0u);
    EXPECT_EQ(SetFogMode(4), 0);
    EXPECT_EQ(SetVertexFogMode(4), 0);
    // The two direct setters do not look at the caps: both still send although the caps are 0.
    EXPECT_EQ(SetTableFogMode(FogExp2), 1);
    EXPECT_EQ(SetVertexFogMode(FogNone), 1);
    EXPECT_THAT(Calls(), ElementsAre(RenderState(D3DRENDERSTATE_FOGENABLE, 0), RenderState(D3DRENDERSTATE_FOGTABLEMODE, 2),
                                     RenderState(D3DRENDERSTATE_FOGVERTEXMODE, 0)));
    // These look through the fake's whole record, not from Mark, so they also see the calls made
    // by SetFogMode at the start.
    EXPECT_THAT(fake.CallsStartingWith("Device.SetRenderState 35 "), ElementsAre(RenderState(35, 3), RenderState(35, 2)));
    EXPECT_THAT(fake.CallsStartingWith("Device.SetRenderState 140 "), ElementsAre(RenderState(140, 1), RenderState(140, 0)));
}

TEST_F(RenderStateCache, TranslucentTextureStatesInOrder) {
    Fresh();
    // After the reset no state is known, so the states appear here even where their value is 0.
    // Without the reset, matching ones would be skipped and the list would be shorter.
    EXPECT_EQ(SetTranslucentTextureStates(), 1);
    EXPECT_THAT(Calls(),
                ElementsAre(StageState(0, D3DTSS_TEXCOORDINDEX, 0), StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0),
                            RenderState(D3DRENDERSTATE_SRCBLEND, 5), RenderState(D3DRENDERSTATE_DESTBLEND, 6),
                            StageState(0, D3DTSS_COLOROP, 4), StageState(0, D3DTSS_COLORARG1, 2),
                            StageState(0, D3DTSS_COLORARG2, 0), StageState(0, D3DTSS_ALPHAOP, 2),
                            StageState(0, D3DTSS_ALPHAARG1, 2), StageState(0, D3DTSS_ALPHAARG2, 0),
                            RenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), RenderState(D3DRENDERSTATE_ZWRITEENABLE, 0),
                            RenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0)));
    // The result is the last call's.
    Fresh();
    // The second reset is needed for this: with the state still cached the call would be skipped
    // and could not be refused.
    fake.failing_calls = {RenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0)};
    EXPECT_EQ(SetTranslucentTextureStates(), 0);
}

TEST_F(RenderStateCache, ClearScenesLightsAndValidation) {
    // The arguments come as red, green, blue, alpha, but the device gets alpha in the top byte:
    // 0x44112233.
    SetClearColor(0x11, 0x22, 0x33, 0x44);
    SetClearDepth(0.5f);
    EXPECT_EQ(ClearTargets(ClearTarget | ClearDepth), 1);
    EXPECT_EQ(ClearTargets(ClearStencil), 1);
    EXPECT_EQ(BeginScene(), 1);
    InitDrawQueue();
    EnqueueDrawItem(1.0f, new RecordedItem(&fake));  // flushed inside the scene
    // EndScene draws the queue before it ends the device's scene, so the item's line stands
    // between BeginScene and EndScene in the record.
    EXPECT_EQ(EndScene(), 1);
    EXPECT_EQ(SetAmbientLight(0xFF404040u), 1);
    EXPECT_EQ(GetAmbientLight(), 0xFF404040u);
    D3DMATERIAL7 material{};
    EXPECT_EQ(SetMaterial(material), 1);
    D3DLIGHT7 light{};
    light.dltType = D3DLIGHT_DIRECTIONAL;
    EXPECT_EQ(SetLight(0, light), 1);
    EXPECT_EQ(EnableLight(0, 1), 1);
    EXPECT_EQ(SetFogColor(0x0000FF), 1);
    EXPECT_EQ(ValidateDevice(), 1u);
    EXPECT_THAT(Calls(), ElementsAre("Device.Clear 0 null 0x3 0x44112233 0.5 0", "Device.Clear 0 null 0x4 0x44112233 0.5 0",
                                     "Device.BeginScene", "queued item drawn", "Device.EndScene",
                                     RenderState(D3DRENDERSTATE_AMBIENT, 0xFF404040u),
                                     "Device.SetMaterial", "Device.SetLight 0", "Device.LightEnable 0 1",
                                     RenderState(D3DRENDERSTATE_FOGCOLOR, 0xFF), "Device.ValidateDevice"));
    fake.failing_calls = {"Device.ValidateDevice", "Device.EndScene"};
    EXPECT_EQ(ValidateDevice(), 0u);
    EXPECT_EQ(EndScene(), 0);
}

TEST_F(RenderStateCache, StageGuardsAndNoDevice) {
    IDirectDrawSurface7* texture = TheDisplay.back_buffer;
    // Stages run from 0 to 7, so 8 is the first invalid one. Each setter must turn it down before
    // it touches its cache or the device.
    EXPECT_EQ(SetColorStage(8, 8, 4, 2), 0);
    EXPECT_EQ(SetAlphaStage(8, 8, 4, 2), 0);
    EXPECT_EQ(SetTexture(texture, 8), 0);
    EXPECT_EQ(SetTexCoordSource(8, 0), 0);
    EXPECT_EQ(SetTextureTransformFlags(8, 0), 0);
    EXPECT_EQ(SetTextureAddress(8, 1), 0);
    EXPECT_EQ(SetTextureFilter(FilterMin, FilterLinear, 8), 0);
    EXPECT_EQ(SetMipmapLodBias(0.0f, 8), 0);
    EXPECT_THAT(Calls(), IsEmpty());

    ShutdownDisplayDevice();
    // The caches are emptied after the device has gone, so a remembered value cannot answer 1 in
    // place of the missing device. TearDown shuts the display down once more, which must do no
    // harm.
    ResetRenderStateCaches();
    EXPECT_EQ(SetColorStage(0, 8, 4, 2), 0);
    EXPECT_EQ(SetTexture(nullptr, 0), 0);
    EXPECT_EQ(SetSrcBlend(BlendOne), 0);
    EXPECT_EQ(SetTextureFactor(1), 0);
    EXPECT_EQ(SetCullMode(CullNone), 0);
    EXPECT_EQ(SetFogMode(FogLinear), 0);
    EXPECT_EQ(SetFogRange(1.0f, 2.0f), 0);
    EXPECT_EQ(SetAmbientLight(0), 0);
    EXPECT_EQ(GetAmbientLight(), 0u);
    EXPECT_EQ(ClearTargets(ClearTarget), 0);
    EXPECT_EQ(BeginScene(), 0);
    EXPECT_EQ(EndScene(), 0);
    EXPECT_EQ(ValidateDevice(), 0u);
    EXPECT_EQ(SetDepthMode(DepthModeZBuffer), 0);
    // Compare the invalid blend 12 earlier, which was cached: without a device the setter leaves
    // before storing, and -1 remains as the unknown value.
    EXPECT_EQ(RenderStates.src_blend, -1);  // nothing was cached
}

}  // namespace
