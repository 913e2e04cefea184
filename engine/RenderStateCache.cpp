/*
 * Holds the global record of the last device states and sends depth settings to the device.
 * ResetRenderStateCaches makes the record forget what the device has, which a new device needs
 * because its states no longer match the record. The two depth setters bypass the record and send
 * each valid request.
 */
#include "engine/RenderStateCache.h"

#include "engine/DisplayDevice.h"
#include "platform/d3d.h"

namespace {

RenderStateCache StartCaches() {
    RenderStateCache caches{};
    // Switch 12 is the one switch on at start, so the value is 0x1000.
    caches.switch_values = 1u << RenderSwitchAllowHardwareTnL;
    return caches;
}

void ResetStageCaches(int32_t (&cache)[kRenderStageCount]) {
    for (int32_t& entry : cache) entry = -1;
}

}  // namespace

RenderStateCache RenderStates = StartCaches();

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
    // This field is unsigned and resets to 0 instead of the -1 marker.
    RenderStates.texture_factor = 0;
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
            // Null asks for the caps of the current device.
            if (GetDepthBufferCaps(nullptr) & DepthCapsWBuffer) {
                value = D3DZB_USEW;
                break;
            }
            device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
            return 0;
        default: return 0;
    }
    return device->SetRenderState(D3DRENDERSTATE_ZENABLE, value) == D3D_OK ? 1 : 0;
}

int SetDepthFunc(CompareFunc func) {
    IDirect3DDevice7* device = TheDisplay.device;
    if (!device || func > CompareAlways) return 0;
    // Direct3D numbers its comparisons from 1: CompareLessEqual, 3 here, is sent as 4,
    // D3DCMP_LESSEQUAL.
    return device->SetRenderState(D3DRENDERSTATE_ZFUNC, static_cast<DWORD>(func) + 1) == D3D_OK ? 1 : 0;
}
