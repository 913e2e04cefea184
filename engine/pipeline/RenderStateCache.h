// The render state cache: the engine's one way to change the device's
// states. It remembers the last values where changes are frequent, so that
// a request for the value the device already has is skipped. Every setter
// returns 0 at once without a device. Game thread only.
#pragma once

#include <cstdint>

#include "platform/d3d.h"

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

// 0 to 10 are the device's blend factors 1 to 11; 11 is both-inverse-source-alpha.
enum BlendFactor : uint32_t {
    BlendZero = 0,
    BlendOne = 1,
    BlendSrcColor = 2,
    BlendInvSrcColor = 3,
    BlendSrcAlpha = 4,
    BlendInvSrcAlpha = 5,
    BlendDestAlpha = 6,
    BlendInvDestAlpha = 7,
    BlendDestColor = 8,
    BlendInvDestColor = 9,
    BlendSrcAlphaSat = 10,
    BlendBothInvSrcAlpha = 11,
};

enum CullMode : uint32_t { CullNone = 0, CullClockwise = 1, CullCounterClockwise = 2 };

enum FillMode : uint32_t { FillPoint = 0, FillWireframe = 1, FillSolid = 2 };

enum FilterTarget : uint32_t { FilterMin = 0, FilterMag = 1, FilterMinMag = 2, FilterMip = 3 };

// For Min and Mag: 1 point, 2 linear, 3 anisotropic (0 refused); for Mip:
// 0 none, 1 point, 2 linear (3 refused).
enum FilterMode : uint32_t { FilterNone = 0, FilterPoint = 1, FilterLinear = 2, FilterAnisotropic = 3 };

// A stage argument: one source in the low six bits, and two modifiers.
enum TextureArg : uint32_t {
    TextureArgCurrent = 1,
    TextureArgDiffuse = 2,
    TextureArgTexture = 8,
    TextureArgTextureFactor = 16,
    TextureArgSpecular = 32,
    TextureArgAlphaReplicate = 64,
    TextureArgComplement = 128,
};

// Bits of a stage's coordinate source; none of them is the vertex's set 0.
enum TexCoordSource : uint32_t {
    TexCoordCameraNormal = 2,
    TexCoordCameraPosition = 4,
    TexCoordCameraReflection = 8,
};

enum FogMode : uint32_t { FogNone = 0, FogLinear = 1, FogExp = 2, FogExp2 = 3 };

enum ClearFlags : uint32_t { ClearTarget = 1, ClearDepth = 2, ClearStencil = 4 };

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

// Unless said otherwise, 1 when the device call succeeded, 0 otherwise, and
// 0 for a value outside its enumeration, a stage of 8 or more, or a switch
// above 12, which send nothing.

// Skipped (1) when the switch is known with that value. The value stays as
// asked even when the device refuses it. Switch 12 only records the flag.
int SetRenderSwitch(uint32_t render_switch, int32_t on);
// Bit n: switch n is on; also without a device.
uint32_t GetRenderSwitches();

// Skipped (1) when the texture is the one bound last, whatever the stage.
int SetTexture(IDirectDrawSurface7* texture, uint32_t stage);
// The operation (a device texture operation), then argument 1, then
// argument 2 (TextureArg codes), each only when it differs from the cache.
int SetColorStage(uint32_t stage, uint32_t arg1, uint32_t operation, uint32_t arg2);
int SetAlphaStage(uint32_t stage, uint32_t arg1, uint32_t operation, uint32_t arg2);
int SetTexCoordSource(uint32_t stage, uint32_t source);
// The device's texture-transform flags.
int SetTextureTransformFlags(uint32_t stage, uint32_t flags);
// The device's address mode (1 wrap, 2 mirror, 3 clamp, 4 border).
int SetTextureAddress(uint32_t stage, uint32_t mode);
// MinMag sends the minification filter first; 1 when every call succeeded.
int SetTextureFilter(uint32_t target, uint32_t mode, uint32_t stage);
int SetMipmapLodBias(float bias, uint32_t stage);

int SetSrcBlend(uint32_t factor);
int SetDestBlend(uint32_t factor);
int SetBlendState(D3DRENDERSTATETYPE state, uint32_t factor);
int SetTextureFactor(uint32_t argb);
int SetAlphaRef(uint32_t reference);
int SetAlphaFunc(uint32_t func);
int SetCullMode(uint32_t mode);
int SetFillMode(uint32_t mode);
// The states of blended textured drawing; the last call's result.
int SetTranslucentTextureStates();
// The passes the device needs for its current states; 0 on failure.
uint32_t ValidateDevice();

int SetFogColor(uint32_t rgb);
// View distances; converted to fractions of the frustum on a device with
// table fog but no w-fog. 0 when the start cannot be set.
int SetFogRange(float start, float end);
// Table fog when the device has it, else vertex fog; with neither the Fog
// switch goes off and the result is 0.
int SetFogMode(uint32_t mode);
int SetVertexFogMode(uint32_t mode);
int SetTableFogMode(uint32_t mode);

int SetAmbientLight(uint32_t argb);
// 0 without a device.
uint32_t GetAmbientLight();
int SetMaterial(const D3DMATERIAL7& material);
int SetLight(uint32_t index, const D3DLIGHT7& light);
int EnableLight(uint32_t index, int32_t on);

// The values ClearTargets uses; kept with or without a device.
void SetClearColor(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
void SetClearDepth(float depth);
// The whole viewport's target, depth and stencil as flagged (ClearFlags).
int ClearTargets(uint32_t flags);
int BeginScene();
// Draws the queued work first, so that it falls inside the scene.
int EndScene();
