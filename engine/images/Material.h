// Materials of the 3D models: the Direct3D colours, twelve texture slots,
// and from them a blend kind that decides the passes of a face group and the
// device states of each pass; texture scrolling, and animated textures that
// play numbered frame files. Game thread only.
#pragma once

#include <cstdint>

#include "platform/ddraw.h"

class ModelFileCursor;

// A numbered sequence of textures played at a frame rate.
class AnimatedTexture {
public:
    // name and the alpha name (or null) hold "0000", the frame-number field;
    // an alpha name without it serves every frame. Stopped at frame 0.
    AnimatedTexture(const char* name, const char* alpha_name, uint32_t flags);
    ~AnimatedTexture();
    AnimatedTexture(const AnimatedTexture&) = delete;
    AnimatedTexture& operator=(const AnimatedTexture&) = delete;

    // A copy with its own frame array (sharing the textures).
    static AnimatedTexture* CopyConstruct(const AnimatedTexture& source);
    // Milliseconds per frame 1000 / fps, also the time left of the current
    // frame; 0 or fewer frames per second stop it.
    void SetFrameRate(int32_t frames_per_second);
    // On by the last frame time, wrapping after the last frame.
    void Advance();
    IDirectDrawSurface7* GetTexture() const;

    IDirectDrawSurface7** frames = nullptr;
    uint32_t frame_count = 0;
    uint32_t current_frame = 0;
    int32_t time_left = 0;          // ms of the current frame
    uint32_t ms_per_frame = 0;      // 0: stopped

private:
    AnimatedTexture() = default;
};

enum MaterialFlags : uint32_t {
    MaterialTranslucent = 1,       // drawn through the draw queue
    MaterialTextureTransform = 2,
};

constexpr int kMaterialSlots = 12;
// The slots that have a use.
enum MaterialSlot : int {
    MaterialSlotAlphaTest = 0,  // its amount: the alpha-test setting of kind 2
    MaterialSlotBase = 1,
    MaterialSlotBaseAlpha = 6,
    MaterialSlotSecond = 9,  // its amount: the second pass's strength
};

class Material {
public:
    Material() = default;
    // Reads the material record of a model file from the model reader's
    // cursor. A record cut short, a name without its end within 259
    // characters or a slot bit above 11 fails the cursor, and so the file.
    explicit Material(ModelFileCursor& cursor);
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // A copy with its own names and animated textures (sharing the textures).
    static Material* CopyConstruct(const Material& source);
    // The blend kind and the textures of the slots, from folder + name.
    void LoadTextures(const char* folder, uint32_t flags);
    uint32_t GetPassCount() const;
    uint32_t IsTranslucent() const { return flags & MaterialTranslucent; }
    // The device material and the cull mode.
    void ApplyColors() const;
    // The states of one pass at an alpha of 0..255; 1.
    int ApplyPass(uint32_t pass, uint32_t alpha) const;
    void SetTextureOffset(float u, float v);
    void EnableTextureTransform(int32_t on);
    // Both animations on, and their current frames as the pass textures.
    void Animate();
    void SetAnimationRate(int32_t frames_per_second);

    float ambient[3] = {};
    float diffuse[3] = {};
    float specular[3] = {};
    float specular_power = 0;
    float specular_scale = 0;
    float emissive_scale = 0;
    float emissive[3] = {};
    uint32_t unused_words[2] = {};
    uint32_t two_sided = 0;
    float slot_amount[kMaterialSlots] = {};
    char* slot_name[kMaterialSlots] = {};
    IDirectDrawSurface7* pass0_texture = nullptr;
    IDirectDrawSurface7* pass1_texture = nullptr;
    AnimatedTexture* pass0_animation = nullptr;
    AnimatedTexture* pass1_animation = nullptr;
    uint32_t blend_kind = 0;
    uint32_t flags = 0;
    float texture_scale[2] = {1.0f, 1.0f};
    float texture_offset[2] = {};
    char* name = nullptr;

private:
    void ApplyTextureTransform() const;
    void ApplyOpaqueOrFaded(uint32_t alpha, bool cull) const;
    void ApplySecondPass(uint32_t alpha, bool factor_alpha_only) const;
};

// Each of the four channels of two ARGB colours added and clamped to 255.
uint32_t AddColorsSaturated(uint32_t a, uint32_t b);
