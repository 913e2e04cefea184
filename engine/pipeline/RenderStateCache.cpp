/*
 * Turns the engine's render requests into Direct3D 7 device calls and drops many that would repeat
 * a value the device was already given. A setter checks the device and the range of its input,
 * compares with the shared RenderStates record where the state is cached, translates the engine
 * code to the device's number, then sends it through SendRenderState, SendStageState or a direct
 * device call. ResetRenderStateCaches has to run once a new device exists, because the record
 * otherwise describes values that device never received. Clear values live in TheDisplay, and
 * EndScene empties the draw queue before closing the scene.
 */
#include "engine/pipeline/RenderStateCache.h"

#include <bit>

#include "engine/display/DisplayDevice.h"
#include "engine/models/DrawQueue.h"
#include "engine/pipeline/TransformPipeline.h"
#include "platform/d3d.h"

namespace {

// Only bit 12 (0x1000) is set at start, so hardware TnL is allowed. switch_known stays 0, so the
// first request for a device switch is sent whatever its value.
RenderStateCache StartCaches() {
    RenderStateCache caches{};
    caches.switch_values = 1u << RenderSwitchAllowHardwareTnL;
    return caches;
}

// Taking the array by reference keeps its length in the type, so an array of another size will not
// compile and the loop reaches all eight entries.
void ResetStageCaches(int32_t (&cache)[kRenderStageCount]) {
    for (int32_t& entry : cache) entry = -1;
}

}  // namespace

RenderStateCache RenderStates = StartCaches();

// Sends nothing to the device itself; it only makes later requests go through.
void ResetRenderStateCaches() {
    RenderStates.bound_texture = -1;
    ResetStageCaches(RenderStates.color_op);
    ResetStageCaches(RenderStates.color_arg1);
    ResetStageCaches(RenderStates.color_arg2);
    ResetStageCaches(RenderStates.alpha_op);
    ResetStageCaches(RenderStates.alpha_arg1);
    ResetStageCaches(RenderStates.alpha_arg2);
    ResetStageCaches(RenderStates.tex_coord_source);
    ResetStageCaches(RenderStates.texture_transform_flags);
    RenderStates.src_blend = -1;
    RenderStates.dest_blend = -1;
    RenderStates.cull_mode = -1;
    RenderStates.texture_factor = 0;
    // switch_values is left alone, so GetRenderSwitches still reports what was asked, while the
    // next SetRenderSwitch for a switch reaches the device even if its value is unchanged.
    RenderStates.switch_known = 0;
}

int SetDepthMode(DepthMode mode) {
    IDirect3DDevice7* device = TheDisplay.device;
    if (!device) return 0;
    DWORD value;
    switch (mode) {
        case DepthModeZBuffer: value = D3DZB_TRUE; break;
        case DepthModeOff: value = D3DZB_FALSE; break;
        case DepthModeWBuffer: value = D3DZB_USEW; break;
        case DepthModeWBufferIfSupported:
            if (GetDepthBufferCaps(nullptr) & DepthCapsWBuffer) {
                value = D3DZB_USEW;
                break;
            }
            // The 0 returned here tells the caller that there is no w-buffer, not that setting the
            // z-buffer failed.
            device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
            return 0;
        default: return 0;
    }
    return device->SetRenderState(D3DRENDERSTATE_ZENABLE, value) == D3D_OK ? 1 : 0;
}

int SetDepthFunc(CompareFunc func) {
    IDirect3DDevice7* device = TheDisplay.device;
    if (!device || func > CompareAlways) return 0;
    // Device comparisons start at 1: CompareLessEqual, 3, is sent as 4, D3DCMP_LESSEQUAL.
    return device->SetRenderState(D3DRENDERSTATE_ZFUNC, static_cast<DWORD>(func) + 1) == D3D_OK ? 1 : 0;
}

// --- Switches ---

namespace {

// Indexed by RenderSwitch 0 to 11, so the order must match that enumeration. Switch 12 has no
// entry, and SetRenderSwitch returns before it would look one up.
constexpr D3DRENDERSTATETYPE kSwitchStates[] = {
    D3DRENDERSTATE_ZWRITEENABLE,  D3DRENDERSTATE_CLIPPING,         D3DRENDERSTATE_LIGHTING,
    D3DRENDERSTATE_ALPHABLENDENABLE, D3DRENDERSTATE_COLORKEYENABLE, D3DRENDERSTATE_DITHERENABLE,
    D3DRENDERSTATE_EDGEANTIALIAS, D3DRENDERSTATE_LASTPIXEL,        D3DRENDERSTATE_FOGENABLE,
    D3DRENDERSTATE_TEXTUREPERSPECTIVE, D3DRENDERSTATE_NORMALIZENORMALS, D3DRENDERSTATE_ALPHATESTENABLE,
};

// Reads the pointer afresh at each call, so a replaced device is picked up without any copy to
// update here.
IDirect3DDevice7* Device() { return TheDisplay.device; }

// Only D3D_OK itself counts; another success code would also give 0. Results are exactly 0 or 1,
// which lets callers combine them with &.
int Succeeded(HRESULT result) { return result == D3D_OK ? 1 : 0; }

// Dereferences the device without a test, so callers check Device() first; the same holds for
// SendStageState.
int SendRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    return Succeeded(Device()->SetRenderState(state, value));
}

int SendStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    return Succeeded(Device()->SetTextureStageState(stage, state, value));
}

// Sends value unless the cache holds it; a refusal forgets the cache entry.
int SendCachedStageState(int32_t& cache, uint32_t stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    // A hit returns 1 without a device call, so 1 means the state is in place, not that something
    // was sent.
    if (cache == static_cast<int32_t>(value)) return 1;
    cache = static_cast<int32_t>(value);
    const int result = SendStageState(stage, state, value);
    // Without this, a repeat of the refused request would match the cache and be reported as a
    // success.
    if (!result) cache = -1;
    return result;
}

// Must be tested before a stage indexes the cache arrays, which have kRenderStageCount entries.
bool StageOutOfRange(uint32_t stage) { return stage >= kRenderStageCount; }

}  // namespace

int SetRenderSwitch(uint32_t render_switch, int32_t on) {
    if (!Device() || render_switch > RenderSwitchAllowHardwareTnL) return 0;
    const uint32_t bit = 1u << render_switch;
    const bool value = on != 0;
    // Both tests are needed: the stored value alone may date from before a reset, when the device
    // has not been told. For switch 3 the bit is 8, looked up in both masks.
    if ((RenderStates.switch_known & bit) && ((RenderStates.switch_values & bit) != 0) == value) return 1;
    RenderStates.switch_known |= bit;
    if (value) {
        RenderStates.switch_values |= bit;
    } else {
        RenderStates.switch_values &= ~bit;
    }
    // This flag has no device state, and index 12 would run past the end of kSwitchStates.
    if (render_switch == RenderSwitchAllowHardwareTnL) return 1;
    return SendRenderState(kSwitchStates[render_switch], value ? TRUE : FALSE);
}

uint32_t GetRenderSwitches() { return RenderStates.switch_values; }

// --- Texture stages ---

namespace {

// The engine's argument code as the device's: one source, two modifiers.
DWORD TranslateTextureArg(uint32_t code) {
    DWORD argument;
    // The low six bits must equal one source exactly. Code 136 is 8 + 128: the mask leaves 8,
    // texture, and the complement modifier is added below.
    switch (code & 0x3F) {
        case TextureArgCurrent: argument = D3DTA_CURRENT; break;
        case TextureArgDiffuse: argument = D3DTA_DIFFUSE; break;
        case 4: argument = D3DTA_SELECTMASK; break;
        case TextureArgTexture: argument = D3DTA_TEXTURE; break;
        case TextureArgTextureFactor: argument = D3DTA_TFACTOR; break;
        case TextureArgSpecular: argument = D3DTA_SPECULAR; break;
        // An unlisted source, or two combined such as 3, drops its modifiers as well; 0 is the
        // device's plain diffuse argument.
        default: return 0;
    }
    if (code & TextureArgAlphaReplicate) argument |= D3DTA_ALPHAREPLICATE;
    if (code & TextureArgComplement) argument |= D3DTA_COMPLEMENT;
    return argument;
}

// Pairs three cache arrays with the device states they mirror, so that SetStage serves both colour
// and alpha. The pointers refer to the arrays inside RenderStates, so writes through them update
// the shared record.
struct StageCaches {
    int32_t* op;
    int32_t* arg1;
    int32_t* arg2;
    D3DTEXTURESTAGESTATETYPE op_state;
    D3DTEXTURESTAGESTATETYPE arg1_state;
    D3DTEXTURESTAGESTATETYPE arg2_state;
};

int SetStage(const StageCaches& caches, uint32_t stage, uint32_t arg1, uint32_t operation, uint32_t arg2) {
    if (!Device() || StageOutOfRange(stage)) return 0;
    int result = SendCachedStageState(caches.op[stage], stage, caches.op_state, operation);
    // & rather than && keeps going after a refusal, so all three states are tried and the result
    // is 1 only when all succeeded.
    result &= SendCachedStageState(caches.arg1[stage], stage, caches.arg1_state, TranslateTextureArg(arg1));
    result &= SendCachedStageState(caches.arg2[stage], stage, caches.arg2_state, TranslateTextureArg(arg2));
    return result;
}

DWORD TranslateTexCoordSource(uint32_t source) {
    // Position and normal together also mean reflection, so source 6 (4 + 2) gives the same as
    // source 8. This has to be decided before the single-bit tests, which would otherwise return
    // position for 6.
    const bool reflection = (source & TexCoordCameraReflection) ||
                            ((source & TexCoordCameraPosition) && (source & TexCoordCameraNormal));
    if (reflection) return D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR;
    if (source & TexCoordCameraPosition) return D3DTSS_TCI_CAMERASPACEPOSITION;
    if (source & TexCoordCameraNormal) return D3DTSS_TCI_CAMERASPACENORMAL;
    return 0;
}

// The device filter for a target and mode; false when refused.
bool TranslateFilter(uint32_t target, uint32_t mode, DWORD* value) {
    // Mip filtering is the one target where mode 0 is valid, so it is handled before FilterNone is
    // refused. The three targets need separate tables because the device numbers their filters
    // differently.
    if (target == FilterMip) {
        constexpr DWORD kMip[] = {D3DTFP_NONE, D3DTFP_POINT, D3DTFP_LINEAR};
        if (mode > FilterLinear) return false;
        *value = kMip[mode];
        return true;
    }
    if (mode == FilterNone || mode > FilterAnisotropic) return false;
    if (target == FilterMag) {
        constexpr DWORD kMag[] = {0, D3DTFG_POINT, D3DTFG_LINEAR, D3DTFG_ANISOTROPIC};
        *value = kMag[mode];
    } else {
        // FilterMinMag lands here too and gets its minification value; SetTextureFilter looks up
        // the magnification half itself. Entry 0 is a placeholder, since mode 0 was refused above.
        constexpr DWORD kMin[] = {0, D3DTFN_POINT, D3DTFN_LINEAR, D3DTFN_ANISOTROPIC};
        *value = kMin[mode];
    }
    return true;
}

}  // namespace

int SetTexture(IDirectDrawSurface7* texture, uint32_t stage) {
    if (!Device() || StageOutOfRange(stage)) return 0;
    // Holding the pointer as an integer leaves -1 free for "not known", while a null texture is
    // handle 0, a request of its own. The cache takes no reference to the surface.
    const auto handle = reinterpret_cast<intptr_t>(texture);
    if (RenderStates.bound_texture == handle) return 1;
    RenderStates.bound_texture = handle;
    return Succeeded(Device()->SetTexture(stage, texture));
}

int SetColorStage(uint32_t stage, uint32_t arg1, uint32_t operation, uint32_t arg2) {
    const StageCaches caches = {RenderStates.color_op,  RenderStates.color_arg1, RenderStates.color_arg2,
                                D3DTSS_COLOROP,          D3DTSS_COLORARG1,        D3DTSS_COLORARG2};
    return SetStage(caches, stage, arg1, operation, arg2);
}

int SetAlphaStage(uint32_t stage, uint32_t arg1, uint32_t operation, uint32_t arg2) {
    const StageCaches caches = {RenderStates.alpha_op,  RenderStates.alpha_arg1, RenderStates.alpha_arg2,
                                D3DTSS_ALPHAOP,          D3DTSS_ALPHAARG1,        D3DTSS_ALPHAARG2};
    return SetStage(caches, stage, arg1, operation, arg2);
}

int SetTexCoordSource(uint32_t stage, uint32_t source) {
    if (!Device() || StageOutOfRange(stage)) return 0;
    // The cache holds the translated device value, not the engine code, so asking for source 6
    // after source 8 is skipped.
    return SendCachedStageState(RenderStates.tex_coord_source[stage], stage, D3DTSS_TEXCOORDINDEX,
                                TranslateTexCoordSource(source));
}

int SetTextureTransformFlags(uint32_t stage, uint32_t flags) {
    if (!Device() || StageOutOfRange(stage)) return 0;
    int32_t& cache = RenderStates.texture_transform_flags[stage];
    if (cache == static_cast<int32_t>(flags)) return 1;
    cache = static_cast<int32_t>(flags);  // kept even when refused
    return SendStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, flags);
}

int SetTextureAddress(uint32_t stage, uint32_t mode) {
    if (!Device() || StageOutOfRange(stage)) return 0;
    return SendStageState(stage, D3DTSS_ADDRESS, mode);
}

int SetTextureFilter(uint32_t target, uint32_t mode, uint32_t stage) {
    DWORD value = 0;
    if (!Device() || StageOutOfRange(stage) || target > FilterMip || !TranslateFilter(target, mode, &value)) return 0;
    switch (target) {
        case FilterMin: return SendStageState(stage, D3DTSS_MINFILTER, value);
        case FilterMag: return SendStageState(stage, D3DTSS_MAGFILTER, value);
        case FilterMip: return SendStageState(stage, D3DTSS_MIPFILTER, value);
        default: break;
    }
    // Only FilterMinMag gets this far. The second lookup cannot fail, because magnification
    // accepts the same modes, 1 to 3, as the minification lookup that already passed.
    DWORD magnification = 0;
    TranslateFilter(FilterMag, mode, &magnification);
    int result = SendStageState(stage, D3DTSS_MINFILTER, value);
    result &= SendStageState(stage, D3DTSS_MAGFILTER, magnification);
    return result;
}

int SetMipmapLodBias(float bias, uint32_t stage) {
    if (!Device() || StageOutOfRange(stage)) return 0;
    // The device takes the float's bit pattern in a DWORD: a bias of 1.0 travels as 0x3F800000,
    // not as the integer 1.
    return SendStageState(stage, D3DTSS_MIPMAPLODBIAS, std::bit_cast<DWORD>(bias));
}

// --- Blending, alpha, culling and filling ---

int SetBlendState(D3DRENDERSTATETYPE state, uint32_t factor) {
    if (!Device() || factor > BlendBothInvSrcAlpha) return 0;
    // BlendSrcAlpha, 4, becomes 5, but factor 11 cannot use the + 1 rule, because the device's 12
    // is a different blend. This function neither reads nor updates the blend caches.
    const DWORD value = factor == BlendBothInvSrcAlpha ? D3DBLEND_BOTHINVSRCALPHA : factor + 1;
    return SendRenderState(state, value);
}

namespace {

int SetCachedBlend(int32_t& cache, D3DRENDERSTATETYPE state, uint32_t factor) {
    // Tested before the cache is written, so a request made without a device is not recorded as
    // known.
    if (!Device()) return 0;
    if (cache == static_cast<int32_t>(factor)) return 1;
    cache = static_cast<int32_t>(factor);  // kept even when refused
    return SetBlendState(state, factor);
}

}  // namespace

int SetSrcBlend(uint32_t factor) { return SetCachedBlend(RenderStates.src_blend, D3DRENDERSTATE_SRCBLEND, factor); }

int SetDestBlend(uint32_t factor) {
    return SetCachedBlend(RenderStates.dest_blend, D3DRENDERSTATE_DESTBLEND, factor);
}

int SetTextureFactor(uint32_t argb) {
    if (!Device()) return 0;
    if (RenderStates.texture_factor == argb) return 1;
    RenderStates.texture_factor = argb;
    return SendRenderState(D3DRENDERSTATE_TEXTUREFACTOR, argb);
}

int SetAlphaRef(uint32_t reference) {
    if (!Device()) return 0;
    return SendRenderState(D3DRENDERSTATE_ALPHAREF, reference);
}

int SetAlphaFunc(uint32_t func) {
    if (!Device() || func > CompareAlways) return 0;
    return SendRenderState(D3DRENDERSTATE_ALPHAFUNC, func + 1);
}

int SetCullMode(uint32_t mode) {
    // Indexed by CullMode, so the order must follow that enumeration.
    constexpr DWORD kCull[] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
    if (!Device() || mode > CullCounterClockwise) return 0;
    if (RenderStates.cull_mode == static_cast<int32_t>(mode)) return 1;
    RenderStates.cull_mode = static_cast<int32_t>(mode);
    const int result = SendRenderState(D3DRENDERSTATE_CULLMODE, kCull[mode]);
    // A refused cull mode is forgotten, so the same request is tried again next time, unlike the
    // blend factors.
    if (!result) RenderStates.cull_mode = -1;
    return result;
}

int SetFillMode(uint32_t mode) {
    if (!Device() || mode > FillSolid) return 0;
    return SendRenderState(D3DRENDERSTATE_FILLMODE, mode + 1);
}

// Colour becomes texture times diffuse, while alpha comes from the texture alone, since SELECTARG1
// ignores the second argument. Pixels blend as source * alpha + destination * (1 - alpha). Nothing
// is restored afterwards, so these states last until other setters change them.
int SetTranslucentTextureStates() {
    SetTexCoordSource(0, 0);
    SetTextureTransformFlags(0, D3DTTFF_DISABLE);
    SetSrcBlend(BlendSrcAlpha);
    SetDestBlend(BlendInvSrcAlpha);
    SetColorStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgDiffuse);
    SetAlphaStage(0, TextureArgTexture, D3DTOP_SELECTARG1, TextureArgDiffuse);
    SetRenderSwitch(RenderSwitchAlphaBlend, 1);
    // Depth writes go off so that a translucent surface does not hide what is drawn behind it
    // later; the depth test itself is not changed.
    SetRenderSwitch(RenderSwitchDepthWrite, 0);
    return SetRenderSwitch(RenderSwitchAlphaTest, 0);
}

uint32_t ValidateDevice() {
    if (!Device()) return 0;
    DWORD passes = 0;
    if (Device()->ValidateDevice(&passes) != D3D_OK) return 0;
    return passes;
}

// --- Fog ---

namespace {

// Needs a device, which its callers check. A failed query gives 0, which reads as no fog support:
// SetFogRange then sends its distances unconverted and SetFogMode turns fog off.
DWORD RasterCaps() {
    D3DDEVICEDESC7 desc{};
    if (Device()->GetCaps(&desc) != D3D_OK) return 0;
    return desc.dpcTriCaps.dwRasterCaps;
}

constexpr DWORD kFogModes[] = {D3DFOG_NONE, D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2};

int SendFogMode(D3DRENDERSTATETYPE state, uint32_t mode) {
    if (!Device() || mode > FogExp2) return 0;
    return SendRenderState(state, kFogModes[mode]);
}

}  // namespace

int SetFogColor(uint32_t rgb) {
    if (!Device()) return 0;
    return SendRenderState(D3DRENDERSTATE_FOGCOLOR, rgb);
}

int SetFogRange(float start, float end) {
    if (!Device()) return 0;
    const DWORD caps = RasterCaps();
    // Table fog without w-fog works on depth-buffer values rather than view distances, so both
    // ends are converted before sending.
    if ((caps & D3DPRASTERCAPS_FOGTABLE) && !(caps & D3DPRASTERCAPS_WFOG)) {
        start = GetNormalizedDepth(start);
        end = GetNormalizedDepth(end);
    }
    if (!SendRenderState(D3DRENDERSTATE_FOGSTART, std::bit_cast<DWORD>(start))) return 0;
    return SendRenderState(D3DRENDERSTATE_FOGEND, std::bit_cast<DWORD>(end));
}

int SetFogMode(uint32_t mode) {
    // Checked before the capabilities, so an invalid mode returns without touching the Fog switch.
    // Choosing a valid mode does not turn that switch on either.
    if (!Device() || mode > FogExp2) return 0;
    const DWORD caps = RasterCaps();
    if (caps & D3DPRASTERCAPS_FOGTABLE) return SetTableFogMode(mode);
    if (caps & D3DPRASTERCAPS_FOGVERTEX) return SetVertexFogMode(mode);
    SetRenderSwitch(RenderSwitchFog, 0);
    return 0;
}

int SetVertexFogMode(uint32_t mode) { return SendFogMode(D3DRENDERSTATE_FOGVERTEXMODE, mode); }

int SetTableFogMode(uint32_t mode) { return SendFogMode(D3DRENDERSTATE_FOGTABLEMODE, mode); }

// --- Lights and material ---

int SetAmbientLight(uint32_t argb) {
    if (!Device()) return 0;
    return SendRenderState(D3DRENDERSTATE_AMBIENT, argb);
}

// Asks the device, as ambient light is not cached. A result of 0 can mean a black ambient colour
// as well as a missing device or a failed query.
uint32_t GetAmbientLight() {
    if (!Device()) return 0;
    DWORD value = 0;
    if (Device()->GetRenderState(D3DRENDERSTATE_AMBIENT, &value) != D3D_OK) return 0;
    return value;
}

int SetMaterial(const D3DMATERIAL7& material) {
    if (!Device()) return 0;
    // The device call takes a non-const pointer, so it is given a local copy and the caller's
    // material stays const; SetLight does the same.
    D3DMATERIAL7 copy = material;
    return Succeeded(Device()->SetMaterial(&copy));
}

int SetLight(uint32_t index, const D3DLIGHT7& light) {
    if (!Device()) return 0;
    D3DLIGHT7 copy = light;
    return Succeeded(Device()->SetLight(index, &copy));
}

int EnableLight(uint32_t index, int32_t on) {
    if (!Device()) return 0;
    return Succeeded(Device()->LightEnable(index, on ? TRUE : FALSE));
}

// --- Clearing and scenes ---

void SetClearColor(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    // Packs the channels as ARGB: red 255, green 128, blue 0, alpha 255 gives 0xFFFF8000. The
    // masks keep only the low eight bits, so 256 becomes 0 instead of spilling into the next
    // channel.
    TheDisplay.clear_color = (alpha & 0xFF) << 24 | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
}

void SetClearDepth(float depth) { TheDisplay.clear_depth = depth; }

int ClearTargets(uint32_t flags) {
    if (!Device()) return 0;
    // Flags are translated bit by bit, so unknown bits are dropped: 3 clears colour and depth and
    // leaves the stencil alone.
    DWORD clear = 0;
    if (flags & ClearTarget) clear |= D3DCLEAR_TARGET;
    if (flags & ClearDepth) clear |= D3DCLEAR_ZBUFFER;
    if (flags & ClearStencil) clear |= D3DCLEAR_STENCIL;
    return Succeeded(
        Device()->Clear(0, nullptr, clear, TheDisplay.clear_color, TheDisplay.clear_depth, TheDisplay.clear_stencil));
}

int BeginScene() {
    if (!Device()) return 0;
    return Succeeded(Device()->BeginScene());
}

int EndScene() {
    if (!Device()) return 0;
    // Queued draws must reach the device before its EndScene call. Without a device the function
    // has already returned, and the queue is left as it was.
    FlushDrawQueue();
    return Succeeded(Device()->EndScene());
}
