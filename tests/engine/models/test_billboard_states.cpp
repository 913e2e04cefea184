// A queued billboard's states on the device, read back from the device's
// render states: its blends, the Fog switch kept or restored, and the
// texture factor made of the material's diffuse colour.
#include <cmath>
#include <limits>

#include "headless_display.h"

namespace {

class DrawQueueBillboards : public HeadlessDisplay {
protected:
    // Draws a camera-facing billboard 10 in front with these flags.
    void DrawWithFlags(uint32_t flags, bool fog_on) {
        SetRenderSwitch(RenderSwitchFog, fog_on ? 1 : 0);
        Billboard billboard{};
        billboard.flags = flags;
        billboard.position = {0.0f, 0.0f, 10.0f};
        billboard.width = billboard.height = 2.0f;
        D3DMATERIAL7 material{};
        material.diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
        QueuedBillboard item(billboard, nullptr, material);
        ASSERT_TRUE(BeginScene());
        item.Draw();
        ASSERT_TRUE(EndScene());
    }
};

TEST_F(DrawQueueBillboards, BlendsByTheFlagsAndKeepsFogForBlendedOnes) {
    struct Case {
        uint32_t flags;
        DWORD dest;
    };
    for (const Case& c : {Case{2, D3DBLEND_INVSRCALPHA}, Case{2 | 4, D3DBLEND_ONE}}) {
        for (bool fog : {false, true}) {
            DrawWithFlags(c.flags, fog);
            EXPECT_EQ(DeviceState(D3DRENDERSTATE_SRCBLEND), DWORD{D3DBLEND_SRCALPHA}) << c.flags;
            EXPECT_EQ(DeviceState(D3DRENDERSTATE_DESTBLEND), c.dest) << c.flags;
            EXPECT_EQ(DeviceState(D3DRENDERSTATE_FOGENABLE), DWORD{fog}) << c.flags;
            EXPECT_EQ(DeviceState(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
            EXPECT_EQ(DeviceState(D3DRENDERSTATE_ZWRITEENABLE), 0u);
            EXPECT_EQ(DeviceState(D3DRENDERSTATE_CLIPPING), 1u);
        }
    }
}

TEST_F(DrawQueueBillboards, AdditiveOnesTurnFogBackOnOnlyWhenItWasOn) {
    DrawWithFlags(0, false);
    EXPECT_EQ(DeviceState(D3DRENDERSTATE_SRCBLEND), DWORD{D3DBLEND_ONE});
    EXPECT_EQ(DeviceState(D3DRENDERSTATE_DESTBLEND), DWORD{D3DBLEND_ONE});
    EXPECT_EQ(DeviceState(D3DRENDERSTATE_FOGENABLE), 0u);
    DrawWithFlags(0, true);
    EXPECT_EQ(DeviceState(D3DRENDERSTATE_FOGENABLE), 1u);
}

TEST_F(DrawQueueBillboards, TheTextureFactorIsTheDiffuseColour) {
    DrawWithFlags(2, false);
    EXPECT_EQ(DeviceState(D3DRENDERSTATE_TEXTUREFACTOR), 0xFFFF7F3Fu);
    // Each channel truncated to its low 8 bits; NaN and products beyond 32
    // bits give 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ColorValueToArgb({2.0f, -1.0f, nan, 1e10f}), 0x00FE0100u);
}

}  // namespace
