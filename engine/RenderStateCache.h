// The render state cache: the engine's one way to change the device's
// states. It remembers the last values where changes are frequent, so that
// a request for the value the device already has is skipped. Every setter
// returns 0 at once without a device. Game thread only.
#pragma once

#include <cstdint>

// Boolean render states; AllowHardwareTnL is the engine's own flag, read by
// HasHardwareTnL, and on at program start.
enum RenderSwitch : uint32_t {
    RenderSwitchDepthWrite = 0,
    RenderSwitchClipping = 1,
    RenderSwitchLighting = 2,
    RenderSwitchAlphaBlend = 3,
    RenderSwitchColorKey = 4,
    RenderSwitchDither = 5,
    RenderSwitchEdgeAntialias = 6,
    RenderSwitchLastPixel = 7,
    RenderSwitchFog = 8,
    RenderSwitchTexturePerspective = 9,
    RenderSwitchNormalizeNormals = 10,
    RenderSwitchAlphaTest = 11,
    RenderSwitchAllowHardwareTnL = 12,
};

// The device's comparison is the value + 1.
enum CompareFunc : uint32_t {
    CompareNever = 0,
    CompareLess = 1,
    CompareEqual = 2,
    CompareLessEqual = 3,
    CompareGreater = 4,
    CompareNotEqual = 5,
    CompareGreaterEqual = 6,
    CompareAlways = 7,
};

enum DepthMode : uint32_t {
    DepthModeZBuffer = 0,
    DepthModeOff = 1,
    DepthModeWBuffer = 2,
    DepthModeWBufferIfSupported = 3,
};

constexpr uint32_t kRenderStageCount = 8;

// -1 means "not known": the next request is sent.
struct RenderStateCache {
    intptr_t bound_texture;  // one handle for all stages
    int32_t color_op[kRenderStageCount];
    int32_t color_arg1[kRenderStageCount];
    int32_t color_arg2[kRenderStageCount];
    int32_t alpha_op[kRenderStageCount];
    int32_t alpha_arg1[kRenderStageCount];
    int32_t alpha_arg2[kRenderStageCount];
    int32_t tex_coord_source[kRenderStageCount];
    int32_t texture_transform_flags[kRenderStageCount];
    int32_t src_blend;
    int32_t dest_blend;
    int32_t cull_mode;
    uint32_t texture_factor;
    uint32_t switch_values;  // bit n: switch n is on
    uint32_t switch_known;   // bit n: the device has switch n's value
};

extern RenderStateCache RenderStates;

// Every cache back to its reset value; the switch values stay, only what
// is known of them is forgotten. Called after a device is made.
void ResetRenderStateCaches();

// The device's z-buffering. The w-buffer "if supported" mode falls back to
// the z-buffer and returns 0 on a device without one.
int SetDepthMode(DepthMode mode);
int SetDepthFunc(CompareFunc func);
