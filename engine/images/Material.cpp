/*
 * Turns a material record from a model file into textures and then into the render states of one
 * or two drawing passes. The constructor reads colours, slot names and amounts; LoadTextures
 * derives blend_kind from the slots that are filled, and that one number later decides both the
 * pass count and what ApplyPass sets. ApplyColors comes before ApplyPass, because a faded pass may
 * replace the cull mode it sets. Animated textures step with the frame time, and Animate puts
 * their current frame where ApplyPass looks for it. Names and animations belong to the material,
 * while surfaces come from the texture cache and are never released here.
 */
#include "engine/images/Material.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/shell/FileHelpers.h"
#include "engine/display/FramePresentation.h"
#include "engine/models/ModelFileCursor.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/VertexBuffers.h"
#include "platform/crt.h"

namespace {

// Indexed by blend_kind: kinds 0 to 2 draw once, kinds 3 to 5 draw the second texture in a pass of
// its own.
constexpr uint32_t kPassCounts[] = {1, 1, 1, 2, 2, 2};
constexpr uint32_t kLastFrame = 9999;  // four digits

// The caller owns the copy and frees it with delete[]; the size includes the terminating zero.
char* HeapString(const std::string& text) {
    char* copy = new char[text.size() + 1];
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Null stays null, since a null slot name is what marks a slot as unused.
char* CopyString(const char* text) { return text ? HeapString(text) : nullptr; }

std::string Upper(std::string text) {
    // toupper is undefined for negative values, which a plain char above 127 can be, hence the
    // cast to unsigned char.
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

constexpr size_t kNameLimit = 259;  // material and texture names

// Only the low 8 bits of alpha count, and the colour part stays white: 128 gives 0x80FFFFFF.
uint32_t Factor(uint32_t alpha) { return ((alpha & 0xFF) << 24) | 0xFFFFFF; }

// A texture matrix: the scale on the diagonal, the offset in the third row,
// which acts as the translation of two-component coordinates.
Matrix4 TextureMatrix(float scale_u, float scale_v, float offset_u, float offset_v) {
    // With scale 2 and offset 0.1, a coordinate of 0.25 becomes 0.25 x 2 + 0.1 = 0.6.
    Matrix4 m{};
    m.m[0] = scale_u;
    m.m[5] = scale_v;
    m.m[8] = offset_u;
    m.m[9] = offset_v;
    m.m[10] = 1.0f;
    m.m[15] = 1.0f;
    return m;
}

// The file name of frame n: "%04u" over the first "0000" of the name.
std::string FrameName(const std::string& name, size_t field, uint32_t frame) {
    // A name without the field stands for the same file in every frame. Otherwise frame 12 of
    // "FLAG0000.TGA" is "FLAG0012.TGA".
    if (field == std::string::npos) return name;
    char digits[8];
    snprintf(digits, sizeof(digits), "%04u", frame);
    std::string framed = name;
    framed.replace(field, 4, digits);
    return framed;
}

bool FileExists(const std::string& name) {
    struct ::stat status {};
    return crt::stat(name.c_str(), &status) == 0;
}

}  // namespace

// Adds each 8-bit channel separately and stops it at 255, so nothing carries into the channel
// above: 0x80 + 0x90 = 0x110 becomes 0xFF.
uint32_t AddColorsSaturated(uint32_t a, uint32_t b) {
    uint32_t sum = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t channel = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
        sum |= std::min(channel, 255u) << shift;
    }
    return sum;
}

// --- Animated textures ---

AnimatedTexture::AnimatedTexture(const char* name, const char* alpha_name, uint32_t flags) {
    // Null names become empty patterns, which hold no number field. Whether there is an alpha
    // image at all is still decided by the original pointer, so a missing one reaches the cache as
    // null.
    const std::string pattern = name ? name : "";
    const std::string alpha_pattern = alpha_name ? alpha_name : "";
    const size_t field = pattern.find("0000");
    const size_t alpha_field = alpha_pattern.find("0000");
    const auto Frame = [&](uint32_t frame) { return FrameName(pattern, field, frame); };
    const auto AlphaFrame = [&](uint32_t frame) { return FrameName(alpha_pattern, alpha_field, frame); };
    const auto Load = [&](uint32_t frame) {
        const std::string frame_name = Frame(frame);
        const std::string frame_alpha = AlphaFrame(frame);
        return GetCachedTexture(frame_name.c_str(), alpha_name ? frame_alpha.c_str() : nullptr, flags);
    };
    // Frames from 0001 on, while each exists and becomes a texture; every
    // frame is cached with its own alpha image.
    frame_count = 1;
    // Frame 0 is counted without being checked. If 0001 to 0003 load and 0004 does not exist,
    // frame_count ends at 4, and any files after the gap are ignored.
    if (field != std::string::npos) {
        while (frame_count <= kLastFrame && FileExists(Frame(frame_count)) && Load(frame_count)) ++frame_count;
    }
    frames = new IDirectDrawSurface7*[frame_count];
    // Fetches the counted frames again, now that the array size is known. Frame 0 is requested
    // here for the first time and stored even when it is null.
    for (uint32_t frame = 0; frame < frame_count; ++frame) frames[frame] = Load(frame);
}

// Frees the array alone; the surfaces in it came from the cache.
AnimatedTexture::~AnimatedTexture() { delete[] frames; }

// Out of memory throws with nothing left allocated.
AnimatedTexture* AnimatedTexture::CopyConstruct(const AnimatedTexture& source) {
    std::unique_ptr<AnimatedTexture> copy(new AnimatedTexture);
    copy->frames = new IDirectDrawSurface7*[source.frame_count];
    copy->frame_count = source.frame_count;
    // Both copies point at the same surfaces, but each keeps its own position in the cycle.
    std::copy_n(source.frames, source.frame_count, copy->frames);
    copy->current_frame = source.current_frame;
    copy->time_left = source.time_left;
    copy->ms_per_frame = source.ms_per_frame;
    return copy.release();
}

void AnimatedTexture::SetFrameRate(int32_t frames_per_second) {
    // Whole milliseconds: 30 frames per second gives 33. A rate of 0 or less gives 0, which
    // Advance takes as standing still.
    ms_per_frame = frames_per_second > 0 ? 1000u / static_cast<uint32_t>(frames_per_second) : 0;
    time_left = static_cast<int32_t>(ms_per_frame);
}

void AnimatedTexture::Advance() {
    // The zero check also protects the loop below, which would never end if it added 0 each time.
    if (ms_per_frame == 0 || frame_count == 0) return;
    time_left -= static_cast<int32_t>(GetFrameTime());
    // A long frame may skip several pictures. With 33 ms per picture, 10 ms left and 50 ms gone,
    // the time goes from -40 to -7 to 26, two steps on. The remainder carries over, so the average
    // rate holds.
    while (time_left < 0) {
        current_frame = current_frame + 1 < frame_count ? current_frame + 1 : 0;
        time_left += static_cast<int32_t>(ms_per_frame);
    }
}

IDirectDrawSurface7* AnimatedTexture::GetTexture() const {
    return current_frame < frame_count ? frames[current_frame] : nullptr;
}

// --- Materials ---

Material::Material(ModelFileCursor& cursor) {
    // The reads follow the order of the fields in the record, so they cannot be rearranged; note
    // that the emissive scale precedes its colour.
    name = cursor.ReadString(kNameLimit, true);
    cursor.ReadFloats(ambient, 3);
    cursor.ReadFloats(diffuse, 3);
    cursor.ReadFloats(specular, 3);
    emissive_scale = cursor.ReadF32();
    cursor.ReadFloats(emissive, 3);
    specular_power = cursor.ReadF32();
    specular_scale = cursor.ReadF32();
    for (uint32_t& word : unused_words) word = cursor.ReadU32();
    two_sided = cursor.ReadU32();
    const uint32_t mask = cursor.ReadU32();
    // Only twelve slots exist: a higher bit is a damaged record.
    if (mask >> kMaterialSlots) cursor.Fail();
    for (int slot = 0; slot < kMaterialSlots && !cursor.Failed(); ++slot) {
        // An unused slot takes no space in the record. A mask of 5 is followed by amount and name
        // of slot 0, then directly by those of slot 2.
        if (!(mask & (1u << slot))) continue;
        slot_amount[slot] = cursor.ReadF32();
        slot_name[slot] = cursor.ReadString(kNameLimit, false);
    }
}

Material::~Material() {
    for (char*& slot : slot_name) delete[] slot;
    delete pass0_animation;
    delete pass1_animation;
    delete[] name;
}

// Out of memory throws with nothing left allocated: the partial copy's
// destructor frees what it holds.
Material* Material::CopyConstruct(const Material& source) {
    std::unique_ptr<Material> copy(new Material);
    std::copy_n(source.ambient, 3, copy->ambient);
    std::copy_n(source.diffuse, 3, copy->diffuse);
    std::copy_n(source.specular, 3, copy->specular);
    copy->specular_power = source.specular_power;
    copy->specular_scale = source.specular_scale;
    copy->emissive_scale = source.emissive_scale;
    std::copy_n(source.emissive, 3, copy->emissive);
    std::copy_n(source.unused_words, 2, copy->unused_words);
    copy->two_sided = source.two_sided;
    for (int slot = 0; slot < kMaterialSlots; ++slot) {
        copy->slot_amount[slot] = source.slot_amount[slot];
        copy->slot_name[slot] = CopyString(source.slot_name[slot]);
    }
    copy->pass0_texture = source.pass0_texture;
    copy->pass1_texture = source.pass1_texture;
    // Each material gets its own animation, so advancing one does not move the other. The texture
    // pointers above are shared.
    if (source.pass0_animation) copy->pass0_animation = AnimatedTexture::CopyConstruct(*source.pass0_animation);
    if (source.pass1_animation) copy->pass1_animation = AnimatedTexture::CopyConstruct(*source.pass1_animation);
    copy->blend_kind = source.blend_kind;
    copy->flags = source.flags;
    std::copy_n(source.texture_scale, 2, copy->texture_scale);
    std::copy_n(source.texture_offset, 2, copy->texture_offset);
    copy->name = CopyString(source.name);
    return copy.release();
}

// Chooses the kind: 0 without textures, 1 for a base, 2 for a base with alpha, 3 for that plus a
// second texture, 4 for base and second without alpha, 5 for the second alone. An alpha name
// without a base has no effect. Clearing the flags also switches off a texture transform set
// earlier.
void Material::LoadTextures(const char* folder, uint32_t texture_flags) {
    blend_kind = 0;
    flags = 0;
    texture_scale[0] = texture_scale[1] = 1.0f;
    const std::string prefix = folder ? folder : "";
    const auto SlotPath = [&](int slot) { return Upper(prefix + slot_name[slot]); };
    const auto LoadSecond = [&]() {
        pass1_texture = GetCachedTexture(SlotPath(MaterialSlotSecond).c_str(), nullptr, texture_flags);
    };
    if (slot_name[MaterialSlotBase]) {
        blend_kind = 1;
        const std::string base = SlotPath(MaterialSlotBase);
        const bool with_alpha = slot_name[MaterialSlotBaseAlpha] != nullptr;
        const std::string alpha = with_alpha ? SlotPath(MaterialSlotBaseAlpha) : std::string();
        const char* alpha_path = with_alpha ? alpha.c_str() : nullptr;
        if (with_alpha) {
            blend_kind = 2;
            // The same limit makes ApplyPass blend a kind 2 material instead of alpha testing it.
            if (slot_amount[MaterialSlotAlphaTest] >= 1.0f) flags |= MaterialTranslucent;
        }
        pass0_texture = GetCachedTexture(base.c_str(), alpha_path, texture_flags);
        if (base.find("0000") != std::string::npos) {
            // An earlier load may have left an animation here, and the material owns it.
            delete pass0_animation;
            pass0_animation = new AnimatedTexture(base.c_str(), alpha_path, 0);
        }
        if (slot_name[MaterialSlotSecond]) {
            blend_kind = with_alpha ? 3 : 4;
            LoadSecond();
        }
    } else if (slot_name[MaterialSlotSecond]) {
        blend_kind = 5;
        LoadSecond();
    }
}

// A kind outside the table draws no passes.
uint32_t Material::GetPassCount() const { return blend_kind < 6 ? kPassCounts[blend_kind] : 0; }

void Material::ApplyColors() const {
    D3DMATERIAL7 material{};
    // The scales below touch only the colours. Alpha stays 1, because fading goes through the
    // texture factor and not through the material.
    material.diffuse = {diffuse[0], diffuse[1], diffuse[2], 1.0f};
    material.ambient = {ambient[0], ambient[1], ambient[2], 1.0f};
    material.specular = {specular[0] * specular_scale, specular[1] * specular_scale, specular[2] * specular_scale,
                         1.0f};
    material.emissive = {emissive[0] * emissive_scale, emissive[1] * emissive_scale, emissive[2] * emissive_scale,
                         1.0f};
    material.power = specular_power;
    SetMaterial(material);
    SetCullMode(two_sided ? CullNone : CullClockwise);
}

void Material::ApplyTextureTransform() const {
    if (flags & MaterialTextureTransform) {
        SetTextureTransform(0, TextureMatrix(texture_scale[0], texture_scale[1], texture_offset[0], texture_offset[1]));
        SetTextureTransformFlags(0, D3DTTFF_COUNT2);
    } else {
        // The stage keeps its state between draws, and the second pass leaves a transform of its
        // own on it, so it has to be switched off explicitly.
        SetTextureTransformFlags(0, D3DTTFF_DISABLE);
    }
}

void Material::ApplyOpaqueOrFaded(uint32_t alpha, bool cull) const {
    if (alpha < 255) {
        SetTextureFactor(Factor(alpha));
        // Takes alpha from the factor alone, so the texture's own alpha plays no part in the fade.
        SetAlphaStage(0, TextureArgTexture, D3DTOP_SELECTARG2, TextureArgTextureFactor);
        SetSrcBlend(BlendSrcAlpha);
        SetDestBlend(BlendInvSrcAlpha);
        SetRenderSwitch(RenderSwitchAlphaBlend, 1);
        // A faded surface must not hide what is drawn behind it later.
        SetRenderSwitch(RenderSwitchDepthWrite, 0);
        // Lets the back faces show through. Kinds 4 and 5 pass false and keep the mode ApplyColors
        // chose.
        if (cull) SetCullMode(CullNone);
    } else {
        SetSrcBlend(BlendOne);
        SetDestBlend(BlendZero);
        SetRenderSwitch(RenderSwitchAlphaBlend, 0);
        SetRenderSwitch(RenderSwitchDepthWrite, 1);
    }
}

// The second texture over reflection coordinates, blended by the factor.
void Material::ApplySecondPass(uint32_t alpha, bool factor_alpha_only) const {
    // Uses stage 0 again, since this is a separate draw over the first pass and not a second
    // stage.
    SetTexture(pass1_texture, 0);
    SetTexCoordSource(0, TexCoordCameraReflection);
    SetTextureTransform(0, TextureMatrix(0.5f, 0.5f, 0.5f, 0.5f));
    SetTextureTransformFlags(0, D3DTTFF_COUNT2);
    // Alpha 255 with an amount of 0.5 gives 127.5, cut to 127. Factor keeps only the low byte, so
    // the product has to stay within 255.
    const float strength = static_cast<float>(alpha) * slot_amount[MaterialSlotSecond];
    SetTextureFactor(Factor(static_cast<uint32_t>(static_cast<int64_t>(strength))));
    SetColorStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgDiffuse);
    if (factor_alpha_only) {
        SetAlphaStage(0, TextureArgTextureFactor, D3DTOP_SELECTARG1, TextureArgTexture);
    } else {
        SetAlphaStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgTextureFactor);
    }
    SetSrcBlend(BlendSrcAlpha);
    SetDestBlend(BlendInvSrcAlpha);
    SetRenderSwitch(RenderSwitchAlphaBlend, 1);
    SetRenderSwitch(RenderSwitchAlphaTest, 0);
    SetRenderSwitch(RenderSwitchDepthWrite, 0);
}

// Whatever was drawn before leaves its states behind, so each case sets alpha test, blending and
// depth writing itself. A pass without a case changes nothing, and the result is 1 either way.
int Material::ApplyPass(uint32_t pass, uint32_t alpha) const {
    const auto Textured = [&]() {
        SetTexture(pass0_texture, 0);
        SetTexCoordSource(0, 0);
        ApplyTextureTransform();
        SetColorStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgDiffuse);
    };
    const auto AlphaFromTexture = [&]() {
        SetTextureFactor(Factor(alpha));
        // At full alpha the factor would multiply by 1, so the texture's alpha is taken as it is.
        if (alpha == 255) {
            SetAlphaStage(0, TextureArgTexture, D3DTOP_SELECTARG1, TextureArgTextureFactor);
        } else {
            SetAlphaStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgTextureFactor);
        }
    };
    // Kind 3, pass 1 gives 7. The pass must be 0 or 1, as a 2 would land on the next kind's first
    // case.
    const uint32_t kind_pass = blend_kind * 2 + pass;
    switch (kind_pass) {
        case 0:  // kind 0
            SetTexture(nullptr, 0);
            SetTexCoordSource(0, 0);
            SetColorStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgDiffuse);
            SetTextureTransformFlags(0, D3DTTFF_DISABLE);
            SetRenderSwitch(RenderSwitchAlphaTest, 0);
            ApplyOpaqueOrFaded(alpha, true);
            break;
        case 2:  // kind 1
            Textured();
            SetRenderSwitch(RenderSwitchAlphaTest, 0);
            ApplyOpaqueOrFaded(alpha, true);
            break;
        case 4: {  // kind 2: the texture's alpha, tested or blended
            Textured();
            AlphaFromTexture();
            SetRenderSwitch(RenderSwitchAlphaBlend, 1);
            const float amount = slot_amount[MaterialSlotAlphaTest];
            if (amount < 1.0f) {
                SetRenderSwitch(RenderSwitchAlphaTest, 1);
                // Scaling by alpha keeps the cut-out shape the same during a fade. With amount
                // 0.75 the limit is 63 at alpha 255 and 32 at alpha 128, where the texture's alpha
                // has been halved as well.
                const float reference = (1.0f - amount) * static_cast<float>(alpha);
                SetAlphaRef(static_cast<uint32_t>(static_cast<int64_t>(reference)) & 0xFF);
                SetAlphaFunc(CompareGreaterEqual);
                if (alpha == 255) {
                    // Pixels that pass the test are solid here: they replace the picture and write
                    // depth, although blending is switched on.
                    SetRenderSwitch(RenderSwitchDepthWrite, 1);
                    SetSrcBlend(BlendOne);
                    SetDestBlend(BlendZero);
                } else {
                    SetRenderSwitch(RenderSwitchDepthWrite, 0);
                    SetSrcBlend(BlendSrcAlpha);
                    SetDestBlend(BlendInvSrcAlpha);
                }
            } else {
                SetSrcBlend(BlendSrcAlpha);
                SetDestBlend(BlendInvSrcAlpha);
                SetRenderSwitch(RenderSwitchDepthWrite, 0);
                SetRenderSwitch(RenderSwitchAlphaTest, 0);
            }
            break;
        }
        case 6:  // kind 3, pass 0
            Textured();
            AlphaFromTexture();
            SetSrcBlend(BlendSrcAlpha);
            SetDestBlend(BlendInvSrcAlpha);
            SetRenderSwitch(RenderSwitchAlphaBlend, 1);
            SetRenderSwitch(RenderSwitchAlphaTest, 0);
            SetRenderSwitch(RenderSwitchDepthWrite, 0);
            break;
        case 7:  // kinds 3 and 4, pass 1
        case 9:
            ApplySecondPass(alpha, false);
            break;
        case 8:  // kind 4, pass 0
            Textured();
            SetRenderSwitch(RenderSwitchAlphaTest, 0);
            ApplyOpaqueOrFaded(alpha, false);
            break;
        case 10:  // kind 5, pass 0
            // Shows the lit colour alone, so a texture still bound from an earlier draw does not
            // matter.
            SetColorStage(0, TextureArgTexture, D3DTOP_SELECTARG2, TextureArgDiffuse);
            SetRenderSwitch(RenderSwitchAlphaTest, 0);
            ApplyOpaqueOrFaded(alpha, false);
            break;
        case 11:  // kind 5, pass 1
            // The strength comes from the factor only; the texture's own alpha is ignored.
            ApplySecondPass(alpha, true);
            break;
        default:
            break;
    }
    return 1;
}

// Call this after LoadTextures, which clears the flag that makes the offset count.
void Material::SetTextureOffset(float u, float v) {
    texture_offset[0] = u;
    texture_offset[1] = v;
    flags |= MaterialTextureTransform;
}

void Material::EnableTextureTransform(int32_t on) {
    if (on) {
        flags |= MaterialTextureTransform;
    } else {
        // Scale and offset are kept, so switching the transform on again resumes with them.
        flags &= ~uint32_t{MaterialTextureTransform};
    }
}

// Replaces the pointers ApplyPass binds, so it has to run before the material is drawn to show in
// that frame.
void Material::Animate() {
    if (pass0_animation) {
        pass0_animation->Advance();
        pass0_texture = pass0_animation->GetTexture();
    }
    if (pass1_animation) {
        pass1_animation->Advance();
        pass1_texture = pass1_animation->GetTexture();
    }
}

void Material::SetAnimationRate(int32_t frames_per_second) {
    if (pass0_animation) pass0_animation->SetFrameRate(frames_per_second);
}
