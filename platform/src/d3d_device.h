// The Direct3D 7 device over OpenGL. Its whole state lives in DeviceState;
// every change marks the group of GL state it feeds, and the next draw sends
// the marked groups, so GL follows the record whatever the order of calls.
#pragma once

#include <cstddef>
#include <vector>

#include "ddraw_object.h"

namespace platform_internal {

enum class DeviceType { Rgb, Hal, TransformAndLightHal };

// The device type an IID names; false for an unknown one, and for the
// transform-and-light device when it is switched off.
bool DeviceTypeOf(REFCLSID iid, bool transform_and_light, DeviceType* type);
const IID& DeviceIid(DeviceType type);
// The three types differ only in D3DDEVCAPS_HWTRANSFORMANDLIGHT.
D3DDEVICEDESC7 DescribeDevice(DeviceType type);

constexpr size_t kRenderStateSlots = 256;
constexpr size_t kTextureStages = 8;
constexpr size_t kStageStateSlots = 32;

constexpr size_t kDeviceLights = 8;

// The transforms the device keeps, by kind.
enum class TransformSlot { World, View, Projection };

struct DeviceState {
    DWORD render_states[kRenderStateSlots] = {};
    DWORD stage_states[kTextureStages][kStageStateSlots] = {};
    D3DVIEWPORT7 viewport{};
    Surface* render_target = nullptr;  // holds a reference
    // Row-major with row vectors, as Direct3D takes them.
    D3DMATRIX world{}, view{}, projection{};
    D3DMATRIX texture[kTextureStages]{};
    Surface* textures[kTextureStages] = {};  // the top levels bound, each holding a reference
    D3DLIGHT7 lights[kDeviceLights]{};
    bool light_set[kDeviceLights] = {};
    bool light_enabled[kDeviceLights] = {};
    D3DMATERIAL7 material{};
    bool in_scene = false;
};

class VertexBuffer;

// The groups of GL state that follow the record.
enum DirtyGroup : uint32_t {
    kDirtyDepth = 1u << 0,      // depth test, writes, function and clamp
    kDirtyAlphaTest = 1u << 1,
    kDirtyBlend = 1u << 2,
    kDirtyRaster = 1u << 3,     // culling, fill, shading, dither, colour mask
    kDirtyWorld = 1u << 4,
    kDirtyView = 1u << 5,       // View, Projection and the viewport
    kDirtyLighting = 1u << 6,   // lights, material, ambient and their switches
    kDirtyFog = 1u << 7,
    kDirtyStages = 1u << 8,     // combiners, bound textures, factor, coordinates
    kDirtyAll = (1u << 9) - 1,
    // What a change between vertex kinds invalidates.
    kDirtyOnKindChange = kDirtyDepth | kDirtyWorld | kDirtyView | kDirtyLighting | kDirtyFog | kDirtyStages,
};

// What of a draw's vertices the GL state depends on.
struct DrawKind {
    bool transformed = false;
    bool kept = false;     // processed: clip positions kept by the buffer
    bool diffuse = false;  // the format has a diffuse colour
    bool operator==(const DrawKind&) const = default;
};

// The vertices of one draw, as the device reads them.
struct DrawSource {
    DWORD fvf = 0;
    const uint8_t* vertices = nullptr;  // the first vertex the indices name
    uint32_t vertex_count = 0;
    const float* kept_positions = nullptr;  // clip-space (X, Y, Z, W) of processed vertices, or null
    VertexBuffer* buffer = nullptr;         // the buffer the vertices are in, or null for the caller's memory
    uint32_t first = 0;                     // the buffer's vertex that vertices points at
};

// What a texture unit was last sent, so that only what differs is sent.
// The unit's binding survives its being switched off.
struct StageSent {
    bool known = false;    // the values below were sent
    bool enabled = false;  // texturing on, in combine mode
    GLuint texture = 0;
    float factor[4] = {};
    DWORD combiners[6] = {};  // colour op and arguments, alpha op and arguments
    DWORD generate = 0;
    float matrix[16] = {};
};

// What the vertex arrays were last set up from; a draw from the same
// source sets nothing.
struct ArraySetup {
    GLuint buffer = 0;  // the GL buffer object, 0 for memory
    const void* vertices = nullptr;
    const void* positions = nullptr;  // converted positions and fog coordinates, or null
    const void* fog = nullptr;
    DWORD fvf = 0;
    uint32_t coordinate_stages = 0;  // bit per stage that reads the coordinates
    bool operator==(const ArraySetup&) const = default;
};


// The device's lighting equation on the processor, for ProcessVertices,
// with what does not depend on the vertex worked out once from the state.
class VertexLighter {
public:
    explicit VertexLighter(const DeviceState& state);
    // The diffuse colour of a vertex with that position-space normal (null:
    // none) and diffuse colour (null: the material's), as bytes rounded.
    DWORD Colour(const float* normal, const DWORD* diffuse) const;

private:
    struct Light {
        float direction[3];  // towards the light, camera space, unit
        float diffuse[3];
    };
    float normal_matrix_[9] = {};
    bool normalize_ = false;
    float material_diffuse_[4] = {};
    float base_[3] = {};  // emissive + material ambient x all ambient light
    Light lights_[kDeviceLights] = {};
    size_t light_count_ = 0;
};

class Direct3DDevice final : public IDirect3DDevice7, public DisplayObject {
public:
    // The device draws into target, which must be a device target.
    Direct3DDevice(DirectDrawObject* owner, DeviceType type, Surface* target);

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetCaps(D3DDEVICEDESC7* desc) override;
    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT SetRenderTarget(IDirectDrawSurface7* surface, DWORD flags) override;
    HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(D3DVIEWPORT7* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT7* viewport) override;
    HRESULT SetMaterial(D3DMATERIAL7* material) override;
    HRESULT SetLight(DWORD index, D3DLIGHT7* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertex_format, LPVOID vertices, DWORD vertex_count,
                          DWORD flags) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertex_format, LPVOID vertices, DWORD vertex_count,
                                 WORD* indices, DWORD index_count, DWORD flags) override;
    HRESULT DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer, DWORD start_vertex,
                                   DWORD vertex_count, WORD* indices, DWORD index_count, DWORD flags) override;
    HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
    HRESULT ValidateDevice(DWORD* passes) override;
    void DropReferences() override;

    const DeviceState& State() const { return state_; }
    // Binds the render target's framebuffer for drawing and reading.
    void BindRenderTarget();
    // The same, unless it is the framebuffer bound last.
    void EnsureRenderTargetBound();
    // A z-buffer came onto or went off a surface.
    void OnDepthAttachmentChanged(const Surface* surface);

private:
    ~Direct3DDevice() override;
    void UseRenderTarget(Surface* target);
    void ApplyViewport();
    void ApplyDepthTest();
    void SetDefaultStates();
    HRESULT CheckRenderState(D3DRENDERSTATETYPE state, DWORD value) const;
    HRESULT CheckStageState(D3DTEXTURESTAGESTATETYPE state, DWORD value) const;
    // The draw: checks, brings GL up to date and draws.
    HRESULT Draw(D3DPRIMITIVETYPE type, const DrawSource& source, const WORD* indices, DWORD index_count);
    // Sends the marked groups of state for a draw of this kind.
    void BringGlUpToDate(const DrawKind& kind);
    void ApplyDepthStates(const DrawKind& kind);
    void ApplyAlphaTest();
    void ApplyBlend();
    void ApplyRaster();
    void ApplyTransforms(const DrawKind& kind, bool send_lights);
    void SendLightPositions();
    void ApplyLighting(const DrawKind& kind);
    void ApplyFog(bool transformed);
    void ApplyStages(bool transformed);
    void ApplyStage(size_t stage, bool transformed);
    void ApplySampler(size_t stage);
    void SetCoordinateGeneration(DWORD generate);
    // Uploads changed textures of the live stages and rebinds their GL names.
    void RefreshTextures();
    void MarkRenderState(D3DRENDERSTATETYPE state);
    void MarkStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state);
    GLuint TextureOf(Surface* surface);
    GLuint WhiteTexture();
    // Points GL's arrays at the draw's vertices: those of a buffer in its
    // GL copy, the rest in memory (pre-transformed positions converted).
    void SetVertexArrays(const DrawSource& source, bool transformed, bool from_buffer);
    void BindArrayBuffer(GLuint buffer);

public:
    // A vertex buffer's GL copy is going: the arrays may name it.
    void ForgetArraySetup();
    // A texture is going: GL unbinds it, and may give its name to the next.
    void ForgetTexture(GLuint texture);

private:

    ULONG refs_ = 1;
    DeviceType type_;
    DeviceState state_;
    GLuint samplers_[kTextureStages] = {};
    bool anisotropic_filtering_ = false;  // the context can take MAXANISOTROPY
    uint32_t dirty_ = kDirtyAll;
    uint32_t dirty_samplers_ = (1u << kTextureStages) - 1;  // bit per stage
    DrawKind last_kind_{};
    bool kind_known_ = false;
    size_t live_stages_ = 0;                  // the stages before the first DISABLE
    GLuint bound_textures_[kTextureStages] = {};  // the GL names on the live units
    bool unit_off_[kTextureStages] = {};          // texturing and generation sent off
    StageSent sent_stages_[kTextureStages];
    GLuint white_texture_ = 0;
    GLuint bound_framebuffer_ = 0;
    ArraySetup arrays_{};
    bool arrays_known_ = false;
    GLuint bound_array_buffer_ = 0;
    std::vector<float> positions_;  // the converted positions of a transformed draw
    std::vector<float> fog_coordinates_;
};


}  // namespace platform_internal
