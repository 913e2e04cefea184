// The Direct3D 7 device over OpenGL. Its whole state lives in DeviceState,
// which the device keeps in step with GL; states it does not handle yet
// answer DDERR_UNSUPPORTED.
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

// The vertices of one draw, as the device reads them.
struct DrawSource {
    DWORD fvf = 0;
    const uint8_t* vertices = nullptr;  // the first vertex the indices name
    uint32_t vertex_count = 0;
    const float* kept_positions = nullptr;  // clip-space (X, Y, Z, W) of processed vertices, or null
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
    // Lights a vertex of position-space normal (nx, ny, nz) (null: none)
    // and diffuse colour (null: the material's) as the device would.
    DWORD LightVertex(const float* normal, const DWORD* diffuse) const;
    // Binds the render target's framebuffer for drawing and reading.
    void BindRenderTarget();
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
    void ApplyRenderStates(bool transformed);
    void ApplyTransforms(const DrawSource& source, bool transformed);
    void ApplyLighting(const DrawSource& source, bool transformed);
    void ApplyFog(bool transformed);
    void ApplyStages(const DrawSource& source, bool transformed);
    void ApplyStage(size_t stage, const DrawSource& source, bool transformed);
    void ApplySampler(size_t stage, const Surface* texture);
    GLuint TextureOf(Surface* surface);
    GLuint WhiteTexture();
    void SetClientArrays(const DrawSource& source, bool transformed);

    ULONG refs_ = 1;
    DeviceType type_;
    DeviceState state_;
    GLuint samplers_[kTextureStages] = {};
    GLuint white_texture_ = 0;
    std::vector<float> positions_;  // the converted positions of a transformed draw
    std::vector<float> fog_coordinates_;
};


}  // namespace platform_internal
