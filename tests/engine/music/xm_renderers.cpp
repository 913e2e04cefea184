/*
 * Plays an XM module from memory and collects its sound in a Render, through the engine's Mixer or
 * through libxmp. Both paths load, start, pull blocks of sound in a loop, then stop and free in
 * reverse order. A failed load or start gives back an empty Render, after freeing what had been
 * loaded.
 */
#include "xm_renderers.h"

#include <xmp.h>

#include <algorithm>

#include "engine/sound/Mixer.h"

Render RenderOurs(const std::vector<uint8_t>& bytes, size_t frames) {
    constexpr uint32_t kHalfBytes = 11024;
    Render render;
    // 11024 bytes hold 5512 samples, so one Mix adds 2756 stereo frames. The mixer is given a
    // pointer into this vector, which is declared first so that it outlives the mixer.
    std::vector<int16_t> half(kHalfBytes / 2);
    Mixer mixer(kMixerOutput16Bit | kMixerOutputStereo, 44100, 64, half.data(), kHalfBytes);
    MusicModule module;
    if (!mixer.LoadModuleFromMemory(bytes.data(), bytes.size(), &module)) return render;
    if (mixer.StartModule(&module) < 0) {
        mixer.FreeModule(&module);
        return render;
    }
    render.samples.reserve(frames * 2 + half.size());
    while (render.samples.size() < frames * 2) {
        mixer.Mix();
        render.samples.insert(render.samples.end(), half.begin(), half.end());
    }
    // Mix delivers whole blocks, so the last one may overshoot; cut back to the exact length.
    render.samples.resize(frames * 2);
    mixer.StopModule(0);
    mixer.FreeModule(&module);
    return render;
}

namespace {

// The caller must release the module and free the context. After a failed load the context is
// already freed and null comes back.
xmp_context LoadedContext(const std::vector<uint8_t>& bytes) {
    xmp_context context = xmp_create_context();
    if (xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) != 0) {
        xmp_free_context(context);
        return nullptr;
    }
    return context;
}

}  // namespace

bool LibxmpLoads(const std::vector<uint8_t>& bytes) {
    xmp_context context = LoadedContext(bytes);
    if (!context) return false;
    xmp_release_module(context);
    xmp_free_context(context);
    return true;
}

Render RenderLibxmp(const std::vector<uint8_t>& bytes, size_t max_ticks) {
    Render render;
    xmp_context context = LoadedContext(bytes);
    if (!context) return render;
    xmp_set_player(context, XMP_PLAYER_MODE, XMP_MODE_FT2);
    if (xmp_start_player(context, 44100, 0) == 0) {
        // libxmp takes these settings while it is playing, so they follow xmp_start_player.
        xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
        xmp_set_player(context, XMP_PLAYER_MIX, 100);
        xmp_set_player(context, XMP_PLAYER_DSP, 0);
        xmp_set_player(context, XMP_PLAYER_MODE, XMP_MODE_FT2);
        for (size_t tick = 0; tick < max_ticks; ++tick) {
            if (xmp_play_frame(context) != 0) break;
            xmp_frame_info info;
            xmp_get_frame_info(context, &info);
            // Checked before the copy, so the tick that starts the repeat is left out.
            if (info.loop_count > 0) break;
            const int16_t* samples = static_cast<const int16_t*>(info.buffer);
            size_t count = static_cast<size_t>(info.buffer_size) / sizeof(int16_t);
            render.samples.insert(render.samples.end(), samples, samples + count);
            render.tick_frames.push_back(static_cast<uint32_t>(count / 2));
            render.tick_positions.push_back({info.pos, info.row});
        }
        xmp_end_player(context);
    }
    xmp_release_module(context);
    xmp_free_context(context);
    return render;
}
