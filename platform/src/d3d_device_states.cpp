// The device's state record: Direct3D 7's defaults, the checks every state,
// transform, light and texture passes before it is stored, and scenes. Each
// stored change marks the group of GL state it feeds; the next draw sends
// the marked groups (d3d_device_draw.cpp).
#include <cmath>
#include <cstring>

#include "d3d_device.h"
#include "ddraw_surface.h"

namespace platform_internal {

namespace {

// Bit for bit, so that a record that holds the value is left as it is.
template <typename T>
bool SameBytes(const T& a, const T& b) {
    // A byte comparison also settles the float cases: -0.0 against 0.0 counts as a change, and a
    // NaN matches itself, so storing the same NaN twice marks nothing the second time. T must be
    // plain data without pointers to follow, as the matrix, material and light structs are.
    return memcmp(&a, &b, sizeof(T)) == 0;
}

// Ones sit at places 0, 5, 10 and 15 of the sixteen values. The matrix is symmetric, so it reads
// the same by rows or by columns.
constexpr D3DMATRIX kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Stricter than C truth: 2 or -1 is refused, so a stored switch can be compared with TRUE
// directly.
bool IsBoolean(DWORD value) { return value == TRUE || value == FALSE; }

// The enumeration starts at 1, so a zero value is refused here. The same holds for the blend,
// stage operation and address ranges below.
bool IsComparison(DWORD value) { return value >= D3DCMP_NEVER && value <= D3DCMP_ALWAYS; }

bool IsBlend(DWORD value) { return value >= D3DBLEND_ZERO && value <= D3DBLEND_BOTHINVSRCALPHA; }

// No lower bound is needed: D3DFOG_NONE is 0 and DWORD is unsigned.
bool IsFogMode(DWORD value) { return value <= D3DFOG_LINEAR; }

// DIFFUSE, CURRENT, TEXTURE or TFACTOR with COMPLEMENT and ALPHAREPLICATE.
bool IsStageArgument(DWORD value) {
    // The first test refuses bits outside the selector and the two modifiers, the second a
    // selector past TFACTOR. For example 0x12, TEXTURE with COMPLEMENT, passes both; 0x40 fails
    // the first; 4, the specular colour, passes the first and fails the second.
    return (value & ~(D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) == 0 &&
           (value & D3DTA_SELECTMASK) <= D3DTA_TFACTOR;
}

// The range is DISABLE, SELECTARG1, SELECTARG2 and MODULATE, 1 to 4. Operations numbered above
// MODULATE, such as the adding and blending ones, are refused.
bool IsStageOperation(DWORD value) { return value >= D3DTOP_DISABLE && value <= D3DTOP_MODULATE; }

bool IsAddress(DWORD value) { return value >= D3DTADDRESS_WRAP && value <= D3DTADDRESS_BORDER; }

}  // namespace

// Writes the record directly, past the checks and without marking any group. Two rules follow: a
// default must be a value CheckRenderState accepts, or GetRenderState would refuse to report it,
// and GL learns of these values only if their groups are marked elsewhere.
void Direct3DDevice::SetDefaultStates() {
    DWORD* rs = state_.render_states;
    rs[D3DRENDERSTATE_ZWRITEENABLE] = TRUE;
    rs[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRENDERSTATE_ALPHATESTENABLE] = FALSE;
    rs[D3DRENDERSTATE_ALPHAREF] = 0;
    rs[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRENDERSTATE_ALPHABLENDENABLE] = FALSE;
    rs[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    rs[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRENDERSTATE_DITHERENABLE] = FALSE;
    rs[D3DRENDERSTATE_LIGHTING] = TRUE;
    rs[D3DRENDERSTATE_CLIPPING] = TRUE;
    rs[D3DRENDERSTATE_NORMALIZENORMALS] = FALSE;
    rs[D3DRENDERSTATE_SPECULARENABLE] = FALSE;
    rs[D3DRENDERSTATE_LOCALVIEWER] = TRUE;
    rs[D3DRENDERSTATE_COLORVERTEX] = TRUE;
    rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRENDERSTATE_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRENDERSTATE_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRENDERSTATE_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRENDERSTATE_AMBIENT] = 0;
    rs[D3DRENDERSTATE_FOGENABLE] = FALSE;
    rs[D3DRENDERSTATE_FOGCOLOR] = 0;
    rs[D3DRENDERSTATE_FOGTABLEMODE] = D3DFOG_NONE;
    rs[D3DRENDERSTATE_FOGVERTEXMODE] = D3DFOG_NONE;
    // Fog distances and density are floats kept as their bit pattern in a DWORD slot, so 1.0f is
    // stored as 0x3F800000. A plain conversion would store the integer 1, which reads back as a
    // tiny fraction.
    rs[D3DRENDERSTATE_FOGSTART] = std::bit_cast<DWORD>(0.0f);
    rs[D3DRENDERSTATE_FOGEND] = std::bit_cast<DWORD>(1.0f);
    rs[D3DRENDERSTATE_FOGDENSITY] = std::bit_cast<DWORD>(1.0f);
    rs[D3DRENDERSTATE_TEXTUREFACTOR] = 0;
    rs[D3DRENDERSTATE_COLORKEYENABLE] = FALSE;
    rs[D3DRENDERSTATE_EDGEANTIALIAS] = FALSE;
    rs[D3DRENDERSTATE_LASTPIXEL] = TRUE;
    rs[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = TRUE;
    for (size_t stage = 0; stage < kTextureStages; ++stage) {
        DWORD* ss = state_.stage_states[stage];
        // Only stage 0 starts active: its colour is texture times current and its alpha is the
        // texture's alone. The other stages start disabled, so a second texture has no effect
        // until its stage gets an operation.
        ss[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ss[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ss[D3DTSS_COLORARG1] = ss[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ss[D3DTSS_COLORARG2] = ss[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the coordinate set of its own number. The high word stays 0,
        // which means coordinates taken from the vertex rather than generated.
        ss[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(stage);
        ss[D3DTSS_ADDRESS] = ss[D3DTSS_ADDRESSU] = ss[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        ss[D3DTSS_BORDERCOLOR] = 0;
        ss[D3DTSS_MAGFILTER] = D3DTFG_POINT;
        ss[D3DTSS_MINFILTER] = D3DTFN_POINT;
        ss[D3DTSS_MIPFILTER] = D3DTFP_NONE;
        ss[D3DTSS_MIPMAPLODBIAS] = 0;
        ss[D3DTSS_MAXANISOTROPY] = 1;
        ss[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        state_.texture[stage] = kIdentity;
    }
    state_.world = state_.view = state_.projection = kIdentity;
}

// The single list of supported render states and values, used by both SetRenderState and
// GetRenderState. A state missing from the switch falls to the default and is refused, so a new
// state needs a case here before it can be stored or read.
HRESULT Direct3DDevice::CheckRenderState(D3DRENDERSTATETYPE state, DWORD value) const {
    bool valid = false;
    switch (state) {
        // The third depth mode, D3DZB_USEW, is refused.
        case D3DRENDERSTATE_ZENABLE: valid = value == D3DZB_TRUE || value == D3DZB_FALSE; break;
        case D3DRENDERSTATE_ZWRITEENABLE:
        case D3DRENDERSTATE_ALPHATESTENABLE:
        case D3DRENDERSTATE_ALPHABLENDENABLE:
        case D3DRENDERSTATE_DITHERENABLE:
        case D3DRENDERSTATE_LIGHTING:
        case D3DRENDERSTATE_CLIPPING:
        case D3DRENDERSTATE_NORMALIZENORMALS:
        case D3DRENDERSTATE_LOCALVIEWER:
        case D3DRENDERSTATE_FOGENABLE:
        case D3DRENDERSTATE_COLORKEYENABLE:
        case D3DRENDERSTATE_EDGEANTIALIAS:
        case D3DRENDERSTATE_LASTPIXEL:
        case D3DRENDERSTATE_TEXTUREPERSPECTIVE: valid = IsBoolean(value); break;
        case D3DRENDERSTATE_ZFUNC:
        case D3DRENDERSTATE_ALPHAFUNC: valid = IsComparison(value); break;
        // The reference is on the 0 to 255 scale of an 8-bit alpha, so 256 is refused rather than
        // wrapped to 0.
        case D3DRENDERSTATE_ALPHAREF: valid = value <= 255; break;
        case D3DRENDERSTATE_SRCBLEND:
        case D3DRENDERSTATE_DESTBLEND: valid = IsBlend(value); break;
        case D3DRENDERSTATE_CULLMODE: valid = value >= D3DCULL_NONE && value <= D3DCULL_CCW; break;
        case D3DRENDERSTATE_FILLMODE: valid = value >= D3DFILL_POINT && value <= D3DFILL_SOLID; break;
        // Flat shading is refused, so the caller gets an error instead of a setting that is stored
        // and ignored.
        case D3DRENDERSTATE_SHADEMODE: valid = value == D3DSHADE_GOURAUD; break;
        // Only the defaults of the colour sources and the specular switch.
        case D3DRENDERSTATE_COLORVERTEX: valid = value == TRUE; break;
        case D3DRENDERSTATE_SPECULARENABLE: valid = value == FALSE; break;
        case D3DRENDERSTATE_DIFFUSEMATERIALSOURCE: valid = value == D3DMCS_COLOR1; break;
        case D3DRENDERSTATE_SPECULARMATERIALSOURCE: valid = value == D3DMCS_COLOR2; break;
        case D3DRENDERSTATE_AMBIENTMATERIALSOURCE:
        case D3DRENDERSTATE_EMISSIVEMATERIALSOURCE: valid = value == D3DMCS_MATERIAL; break;
        // Packed colours: every 32-bit pattern is a colour, so there is nothing to check.
        case D3DRENDERSTATE_TEXTUREFACTOR:
        case D3DRENDERSTATE_AMBIENT:
        case D3DRENDERSTATE_FOGCOLOR: valid = true; break;
        case D3DRENDERSTATE_FOGTABLEMODE:
        case D3DRENDERSTATE_FOGVERTEXMODE: valid = IsFogMode(value); break;
        case D3DRENDERSTATE_FOGSTART:
        case D3DRENDERSTATE_FOGEND:
        // The bits are read back as a float and must be finite. 0x3F800000 is 1.0 and passes;
        // 0x7F800000 is infinity and fails, as does any NaN. Order is not checked, so start may
        // lie beyond end.
        case D3DRENDERSTATE_FOGDENSITY: valid = std::isfinite(std::bit_cast<float>(value)); break;
        default: break;
    }
    return valid ? D3D_OK : DDERR_INVALIDPARAMS;
}

// Maps a state to the group of GL state it feeds, and expects the new value to be in the record
// already. Marks are only added, so several changes before a draw cost one send per group. A state
// that begins to affect GL must be given a case here, or its changes would not be sent.
void Direct3DDevice::MarkRenderState(D3DRENDERSTATETYPE state) {
    switch (state) {
        case D3DRENDERSTATE_ZENABLE:
        case D3DRENDERSTATE_ZWRITEENABLE:
        case D3DRENDERSTATE_ZFUNC: dirty_ |= kDirtyDepth; break;
        case D3DRENDERSTATE_ALPHATESTENABLE:
        case D3DRENDERSTATE_ALPHAREF:
        case D3DRENDERSTATE_ALPHAFUNC: dirty_ |= kDirtyAlphaTest; break;
        case D3DRENDERSTATE_ALPHABLENDENABLE:
        case D3DRENDERSTATE_SRCBLEND:
        case D3DRENDERSTATE_DESTBLEND: dirty_ |= kDirtyBlend; break;
        case D3DRENDERSTATE_CULLMODE:
        case D3DRENDERSTATE_FILLMODE:
        case D3DRENDERSTATE_SHADEMODE:
        case D3DRENDERSTATE_DITHERENABLE: dirty_ |= kDirtyRaster; break;
        case D3DRENDERSTATE_LIGHTING:
        case D3DRENDERSTATE_NORMALIZENORMALS:
        case D3DRENDERSTATE_AMBIENT: dirty_ |= kDirtyLighting; break;
        case D3DRENDERSTATE_FOGENABLE:
        case D3DRENDERSTATE_FOGCOLOR:
        case D3DRENDERSTATE_FOGTABLEMODE:
        case D3DRENDERSTATE_FOGVERTEXMODE:
        case D3DRENDERSTATE_FOGSTART:
        case D3DRENDERSTATE_FOGEND:
        case D3DRENDERSTATE_FOGDENSITY: dirty_ |= kDirtyFog; break;
        case D3DRENDERSTATE_TEXTUREFACTOR: dirty_ |= kDirtyStages; break;
        default: break;  // stored only
    }
}

void Direct3DDevice::MarkStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state) {
    switch (state) {
        case D3DTSS_ADDRESS:
        case D3DTSS_ADDRESSU:
        case D3DTSS_ADDRESSV:
        case D3DTSS_BORDERCOLOR:
        case D3DTSS_MAGFILTER:
        case D3DTSS_MINFILTER:
        case D3DTSS_MIPFILTER:
        case D3DTSS_MIPMAPLODBIAS:
        // Sampler settings have one bit per stage, apart from the groups in dirty_: a new filter
        // on stage 1 sets 1u << 1, which is 2, and leaves the other stages' samplers alone. The
        // shift relies on the caller having checked the stage.
        case D3DTSS_MAXANISOTROPY: dirty_samplers_ |= 1u << stage; break;
        // Operations, arguments, coordinate index and transform flags share one group for all
        // stages.
        default: dirty_ |= kDirtyStages; break;
    }
}

// Checks, compares, stores, then marks. The check has to come first because it is also what keeps
// an unknown state from being used as an index into the record.
HRESULT Direct3DDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    const HRESULT result = CheckRenderState(state, value);
    if (result != D3D_OK) return result;
    // The record already holds it, and GL follows the record.
    if (state_.render_states[state] == value) return D3D_OK;
    state_.render_states[state] = value;
    MarkRenderState(state);
    return D3D_OK;
}

HRESULT Direct3DDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    // The bound is tested before the next line reads the slot; a negative state becomes a huge
    // size_t and fails here too.
    if (!value || static_cast<size_t>(state) >= kRenderStateSlots) return DDERR_INVALIDPARAMS;
    // Feeds the stored value back through the setter's check, which turns away states that are not
    // supported. On failure the caller's value is left untouched.
    if (CheckRenderState(state, state_.render_states[state]) != D3D_OK) return DDERR_INVALIDPARAMS;
    *value = state_.render_states[state];
    return D3D_OK;
}

HRESULT Direct3DDevice::CheckStageState(D3DTEXTURESTAGESTATETYPE state, DWORD value) const {
    bool valid = false;
    switch (state) {
        case D3DTSS_COLOROP:
        case D3DTSS_ALPHAOP: valid = IsStageOperation(value); break;
        case D3DTSS_COLORARG1:
        case D3DTSS_COLORARG2:
        case D3DTSS_ALPHAARG1:
        case D3DTSS_ALPHAARG2: valid = IsStageArgument(value); break;
        // The low word picks a coordinate set and the high word a generation mode from 0 to 3. For
        // example 0x00020001 splits into set 1 and mode 2, while 0x00040000 is refused for its
        // mode.
        case D3DTSS_TEXCOORDINDEX: valid = (value & 0xFFFF) < kTextureStages && (value >> 16) <= 3; break;
        case D3DTSS_ADDRESS:
        case D3DTSS_ADDRESSU:
        case D3DTSS_ADDRESSV: valid = IsAddress(value); break;
        case D3DTSS_BORDERCOLOR: valid = true; break;
        case D3DTSS_MAGFILTER:
            // Listed one by one because the magnification values are not contiguous: the cubic
            // filters lie between LINEAR and ANISOTROPIC and are refused.
            valid = value == D3DTFG_POINT || value == D3DTFG_LINEAR || value == D3DTFG_ANISOTROPIC;
            break;
        case D3DTSS_MINFILTER: valid = value >= D3DTFN_POINT && value <= D3DTFN_ANISOTROPIC; break;
        case D3DTSS_MIPFILTER: valid = value >= D3DTFP_NONE && value <= D3DTFP_LINEAR; break;
        case D3DTSS_MIPMAPLODBIAS: valid = std::isfinite(std::bit_cast<float>(value)); break;
        case D3DTSS_MAXANISOTROPY: valid = value >= 1 && value <= 16; break;
        // Only two-component texture transforms are accepted, so a count of 3 or the projected
        // flag is refused.
        case D3DTSS_TEXTURETRANSFORMFLAGS: valid = value == D3DTTFF_DISABLE || value == D3DTTFF_COUNT2; break;
        default: break;
    }
    return valid ? D3D_OK : DDERR_INVALIDPARAMS;
}

HRESULT Direct3DDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    if (stage >= kTextureStages) return DDERR_INVALIDPARAMS;
    const HRESULT result = CheckStageState(state, value);
    if (result != D3D_OK) return result;
    DWORD* ss = state_.stage_states[stage];
    // D3DTSS_ADDRESS stands for both axes, so its own slot is not enough to tell that nothing
    // changes. Set ADDRESS to WRAP, then ADDRESSU to CLAMP, then ADDRESS to WRAP again: the
    // ADDRESS slot still holds WRAP, yet U must go back from CLAMP.
    if (ss[state] == value && (state != D3DTSS_ADDRESS || (ss[D3DTSS_ADDRESSU] == value && ss[D3DTSS_ADDRESSV] == value))) {
        return D3D_OK;
    }
    ss[state] = value;
    // Copied to both axes. It does not work the other way: setting one axis leaves the ADDRESS
    // slot as it was.
    if (state == D3DTSS_ADDRESS) ss[D3DTSS_ADDRESSU] = ss[D3DTSS_ADDRESSV] = value;
    MarkStageState(stage, state);
    return D3D_OK;
}

// Matrices are stored as given, without a check of their contents. Resending an unchanged matrix
// leaves the groups unmarked.
HRESULT Direct3DDevice::SetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    if (!matrix) return DDERR_INVALIDPARAMS;
    switch (state) {
        case D3DTRANSFORMSTATE_WORLD:
            if (SameBytes(state_.world, *matrix)) return D3D_OK;
            state_.world = *matrix;
            dirty_ |= kDirtyWorld;
            return D3D_OK;
        case D3DTRANSFORMSTATE_VIEW:
            if (SameBytes(state_.view, *matrix)) return D3D_OK;
            state_.view = *matrix;
            dirty_ |= kDirtyView;
            return D3D_OK;
        // Projection shares the view's group, so a change to either marks both for sending.
        case D3DTRANSFORMSTATE_PROJECTION:
            if (SameBytes(state_.projection, *matrix)) return D3D_OK;
            state_.projection = *matrix;
            dirty_ |= kDirtyView;
            return D3D_OK;
        default: break;
    }
    // Unsigned subtraction, so a state below TEXTURE0 wraps to a huge number; the next line
    // refuses it before it can index the array. TEXTURE0 is 16, so state 17 gives stage 1.
    const DWORD stage = static_cast<DWORD>(state) - D3DTRANSFORMSTATE_TEXTURE0;
    if (static_cast<DWORD>(state) < D3DTRANSFORMSTATE_TEXTURE0 || stage >= kTextureStages) return DDERR_INVALIDPARAMS;
    if (SameBytes(state_.texture[stage], *matrix)) return D3D_OK;
    state_.texture[stage] = *matrix;
    dirty_ |= kDirtyStages;
    return D3D_OK;
}

HRESULT Direct3DDevice::SetMaterial(D3DMATERIAL7* material) {
    if (!material) return DDERR_INVALIDPARAMS;
    if (SameBytes(state_.material, *material)) return D3D_OK;
    state_.material = *material;
    dirty_ |= kDirtyLighting;
    return D3D_OK;
}

HRESULT Direct3DDevice::SetLight(DWORD index, D3DLIGHT7* light) {
    // Only directional lights are accepted; point and spot lights are refused and the slot keeps
    // its former light.
    if (!light || index >= kDeviceLights || light->dltType != D3DLIGHT_DIRECTIONAL) return DDERR_INVALIDPARAMS;
    // The bytes of a slot count only once light_set is true, so the first light set is always
    // stored. Setting a light does not enable it.
    if (state_.light_set[index] && SameBytes(state_.lights[index], *light)) return D3D_OK;
    state_.lights[index] = *light;
    state_.light_set[index] = true;
    dirty_ |= kDirtyLighting;
    return D3D_OK;
}

HRESULT Direct3DDevice::LightEnable(DWORD index, BOOL enable) {
    if (index >= kDeviceLights) return DDERR_INVALIDPARAMS;
    // This branch runs even when enable is FALSE: the light becomes defined and stays off. It
    // skips the early return below because the slot's contents have just changed.
    if (!state_.light_set[index]) {  // Direct3D gives a light enabled before it is set a default white sun
        state_.lights[index] = D3DLIGHT7{};
        state_.lights[index].dltType = D3DLIGHT_DIRECTIONAL;
        state_.lights[index].dcvDiffuse = {1, 1, 1, 0};
        state_.lights[index].dvDirection = {0, 0, 1};
        state_.light_set[index] = true;
    } else if (state_.light_enabled[index] == (enable != FALSE)) {
        return D3D_OK;
    }
    // Any nonzero BOOL counts as on, so 5 is stored as true, matching the comparison above.
    state_.light_enabled[index] = enable != FALSE;
    dirty_ |= kDirtyLighting;
    return D3D_OK;
}

// The stage owns one reference to its surface. A null texture empties the stage and gives that
// reference back.
HRESULT Direct3DDevice::SetTexture(DWORD stage, IDirectDrawSurface7* texture) {
    if (stage >= kTextureStages) return DDERR_INVALIDPARAMS;
    Surface* surface = nullptr;
    // Binding the surface the stage already holds takes no second reference, so the count stays at
    // one per stage.
    if (texture && state_.textures[stage] == Owner()->FindSurface(texture)) return D3D_OK;
    if (texture) {
        surface = Owner()->FindSurface(texture);
        // Refusal comes before anything is released, so a failed call leaves the stage with its
        // old texture.
        if (!surface || !surface->IsTextureTop()) return DDERR_INVALIDPARAMS;
        surface->AddRef();
    }
    // The old surface is released only after the new one has its reference, so the new one cannot
    // lose its last reference in between.
    if (state_.textures[stage]) state_.textures[stage]->Release();
    state_.textures[stage] = surface;
    // No group to mark: every draw binds what the live stages hold.
    return D3D_OK;
}

// Refused states never enter the record, so every state it holds draws in
// one pass.
HRESULT Direct3DDevice::ValidateDevice(DWORD* passes) {
    if (!passes) return DDERR_INVALIDPARAMS;
    *passes = 1;
    return D3D_OK;
}

HRESULT Direct3DDevice::BeginScene() {
    // Scenes do not nest: a second begin fails and the first scene stays open.
    if (state_.in_scene) return D3DERR_SCENE_IN_SCENE;
    state_.in_scene = true;
    return D3D_OK;
}

HRESULT Direct3DDevice::EndScene() {
    if (!state_.in_scene) return D3DERR_SCENE_NOT_IN_SCENE;
    state_.in_scene = false;
    // Done at the end of the scene, once its drawing calls have been made. A device without a
    // render target still closes its scene and succeeds.
    if (state_.render_target) state_.render_target->ShowIfSingleBuffered();
    return D3D_OK;
}

}  // namespace platform_internal
