// Materials and animated textures on the recording fake: the blend kinds,
// the states each pass leaves on the device, the material record, texture
// scrolling and numbered frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include <unistd.h>

#include "engine/shell/FileHelpers.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/Material.h"
#include "engine/models/ModelFileCursor.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/pipeline_test_support.h"
#include "image_test_support.h"

namespace image_tests {
namespace {

// The device's states as the calls since Mark() left them.
struct DeviceStates {
    std::map<DWORD, DWORD> render;  // D3DRENDERSTATE_*
    std::map<DWORD, DWORD> stage0;  // D3DTSS_* of stage 0
    std::string texture = "unset";
    bool texture_matrix = false;
};

// Each test runs in a temporary folder, because textures are loaded by bare names from the current
// folder. The process id in the folder name keeps test programs running side by side apart.
// Applied turns the fake's call log into the states a material leaves behind.
class MaterialTest : public FakeDeviceTest {
protected:
    void SetUp() override {
        start_ = std::filesystem::current_path();
        folder_ = std::filesystem::temp_directory_path() / ("material_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        FakeDeviceTest::SetUp();
    }
    void TearDown() override {
        // Order matters: cached textures are surfaces of the fake device, so they go before the
        // base class takes it down. The current folder moves back before the temporary one is
        // deleted, so the process is not left standing in a folder that is gone.
        FreeTextureCache();
        FakeDeviceTest::TearDown();
        std::filesystem::current_path(start_);
        std::filesystem::remove_all(folder_);
    }

    DeviceStates Applied(const Material& material, uint32_t pass, uint32_t alpha) {
        // The caches are reset first so that states already sent by an earlier pass are sent
        // again; otherwise they could be missing from the log and a kAbsent check would prove
        // nothing. Mark then cuts the log, so what follows comes from this ApplyPass alone.
        ResetRenderStateCaches();
        Mark();
        EXPECT_EQ(material.ApplyPass(pass, alpha), 1);
        DeviceStates states;
        for (const std::string& call : Calls()) {
            std::istringstream words(call);
            std::string what;
            words >> what;
            DWORD a = 0, b = 0, c = 0;
            if (what == "Device.SetRenderState" && words >> a >> b) {
                states.render[a] = b;
            } else if (what == "Device.SetTextureStageState" && words >> a >> b >> c && a == 0) {
                states.stage0[b] = c;
            } else if (what == "Device.SetTexture") {
                // Read as text: the fake logs a surface's name, or null for no texture. The
                // initial unset therefore stays when SetTexture was not called, which is a
                // different result from binding null.
                words >> a >> states.texture;
            } else if (call == "Device.SetTransform " + std::to_string(D3DTRANSFORMSTATE_TEXTURE0)) {
                states.texture_matrix = true;
            }
        }
        return states;
    }

    Matrix4 TextureMatrix() {
        // The fake keeps the last matrix it was given, even from an earlier pass, so check
        // texture_matrix from Applied first. The byte copy works because both types hold 16 floats
        // in the same order.
        D3DMATRIX m = fake.Device()->transforms[D3DTRANSFORMSTATE_TEXTURE0];
        Matrix4 out;
        memcpy(out.m, &m, sizeof(out.m));
        return out;
    }

    static void Write(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(image_writers::WriteFile(name, bytes));
    }

    std::filesystem::path start_, folder_;
};

char* Name(const char* text) {
    char* copy = new char[strlen(text) + 1];
    strcpy(copy, text);
    return copy;
}

void SetSlot(Material& material, int slot, const char* name, float amount = 0) {
    material.slot_name[slot] = Name(name);
    material.slot_amount[slot] = amount;
}

TEST_F(MaterialTest, KindsFromTheSlots) {
    struct Case {
        std::vector<int> slots;
        float amount0;
        uint32_t kind, passes, translucent;
    };
    // Slot 1 is the base texture, 6 its alpha and 9 the reflection layer, and the mix of the three
    // picks the kind: 1 and 6 give 2, adding 9 gives 3, 1 and 9 give 4, and 9 alone gives 5. With
    // neither 1 nor 9 the kind is 0, so 6 alone counts for nothing. Slot 9 adds the second pass.
    // Translucency here needs slots 1 and 6 and an amount0 of 1.0; 0.99 is not enough.
    const Case cases[] = {
        {{}, 0, 0, 1, 0},         {{1}, 0, 1, 1, 0},        {{1, 6}, 0, 2, 1, 0},    {{1, 6}, 0.99f, 2, 1, 0},
        {{1, 6}, 1.0f, 2, 1, 1},  {{1, 6, 9}, 0, 3, 2, 0}, {{1, 6, 9}, 1.0f, 3, 2, 1}, {{1, 9}, 0, 4, 2, 0},
        {{9}, 0, 5, 2, 0},        {{6}, 0, 0, 1, 0},        {{0, 2, 3}, 0, 0, 1, 0},
    };
    for (const Case& test : cases) {
        Material material;
        for (int slot : test.slots) SetSlot(material, slot, "none.tga");
        material.slot_amount[0] = test.amount0;
        material.LoadTextures("data/", 0);
        SCOPED_TRACE(::testing::PrintToString(test.slots) + " amount " + std::to_string(test.amount0));
        EXPECT_EQ(material.blend_kind, test.kind);
        EXPECT_EQ(material.GetPassCount(), test.passes);
        EXPECT_EQ(material.IsTranslucent(), test.translucent);
        EXPECT_EQ(material.texture_scale[0], 1.0f);
        EXPECT_EQ(material.pass0_texture, nullptr);  // missing files give null handles
    }
    Material other;
    other.blend_kind = 6;
    EXPECT_EQ(other.GetPassCount(), 0u);
    // An unknown kind is not an error: ApplyPass still returns 1, which Applied expects, but no
    // state is sent.
    const DeviceStates nothing = Applied(other, 0, 255);
    EXPECT_TRUE(nothing.render.empty() && nothing.stage0.empty());
}

TEST_F(MaterialTest, TexturesComeFromTheFolderUpperCased) {
    Write("BASE.TGA", image_writers::WriteTga(RgbNoise(4, 4, 24, 1)));
    Write("BASE_A.PCX", image_writers::WritePcx(image_writers::GreyPicture(4, 4, Bytes(16, 0x80))));
    Write("CHROME.TGA", image_writers::WriteTga(RgbNoise(4, 4, 24, 2)));
    Material material;
    SetSlot(material, 1, "base.tga");
    SetSlot(material, 6, "Base_A.pcx");
    SetSlot(material, 9, "chrome.tga", 0.5f);
    // The files are written in capitals and the slots name them in small or mixed letters, so on a
    // case-sensitive disk this works only if names are upper-cased before opening. The lookups
    // below pass flags 0 where the load passed TextureMipMap and must still return the same
    // handles, so the names decide the match.
    material.LoadTextures(nullptr, TextureMipMap);
    EXPECT_EQ(material.blend_kind, 3u);
    ASSERT_NE(material.pass0_texture, nullptr);
    ASSERT_NE(material.pass1_texture, nullptr);
    EXPECT_EQ(material.pass0_texture, GetCachedTexture("BASE.TGA", "BASE_A.PCX", 0));
    EXPECT_EQ(material.pass1_texture, GetCachedTexture("CHROME.TGA", nullptr, 0));
    EXPECT_EQ(material.pass0_animation, nullptr);
}

// Render states of the stage and blending the device is left with.
constexpr DWORD kZWrite = D3DRENDERSTATE_ZWRITEENABLE, kBlend = D3DRENDERSTATE_ALPHABLENDENABLE,
                kTest = D3DRENDERSTATE_ALPHATESTENABLE, kSrc = D3DRENDERSTATE_SRCBLEND,
                kDest = D3DRENDERSTATE_DESTBLEND, kRef = D3DRENDERSTATE_ALPHAREF, kFunc = D3DRENDERSTATE_ALPHAFUNC,
                kCull = D3DRENDERSTATE_CULLMODE, kFactor = D3DRENDERSTATE_TEXTUREFACTOR;
constexpr DWORD kColorOp = D3DTSS_COLOROP, kColor1 = D3DTSS_COLORARG1, kColor2 = D3DTSS_COLORARG2,
                kAlphaOp = D3DTSS_ALPHAOP, kAlpha1 = D3DTSS_ALPHAARG1, kAlpha2 = D3DTSS_ALPHAARG2,
                kCoords = D3DTSS_TEXCOORDINDEX, kTransform = D3DTSS_TEXTURETRANSFORMFLAGS;
constexpr DWORD kAbsent = 0xDEAD;

struct PassCase {
    std::string name;
    uint32_t kind, pass, alpha;
    float amount0, amount9;
    std::string texture;  // bound on stage 0; "unset" when not bound
    std::map<DWORD, DWORD> render;  // kAbsent: not sent
    std::map<DWORD, DWORD> stage0;
};

std::vector<PassCase> PassCases() {
    const std::map<DWORD, DWORD> modulate_colour{
        {kColorOp, D3DTOP_MODULATE}, {kColor1, D3DTA_TEXTURE}, {kColor2, D3DTA_DIFFUSE}};
    // base comes in by value, so the shared maps stay as they are, and entries in more win over
    // equal keys in base. That is how a case adds or replaces one state of a common set.
    auto With = [](std::map<DWORD, DWORD> base, std::map<DWORD, DWORD> more) {
        for (const auto& [state, value] : more) base[state] = value;
        return base;
    };
    const std::map<DWORD, DWORD> opaque{{kSrc, D3DBLEND_ONE}, {kDest, D3DBLEND_ZERO}, {kBlend, 0}, {kZWrite, 1},
                                        {kTest, 0},          {kFactor, kAbsent}};
    // The fade travels in the top byte of the texture factor: alpha 128 is 0x80, giving
    // 0x80FFFFFF. Depth writes go off so that surfaces behind a faded one can still be drawn
    // later, and faded_alpha makes the stage take its alpha from the factor, not the texture.
    const std::map<DWORD, DWORD> faded{{kSrc, D3DBLEND_SRCALPHA}, {kDest, D3DBLEND_INVSRCALPHA}, {kBlend, 1},
                                       {kZWrite, 0},              {kTest, 0},                    {kFactor, 0x80FFFFFF}};
    const std::map<DWORD, DWORD> faded_alpha{
        {kAlphaOp, D3DTOP_SELECTARG2}, {kAlpha1, D3DTA_TEXTURE}, {kAlpha2, D3DTA_TFACTOR}};
    const std::map<DWORD, DWORD> vertex_coords{{kCoords, 0}, {kTransform, D3DTTFF_DISABLE}};
    const std::map<DWORD, DWORD> reflection{{kCoords, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR},
                                            {kTransform, D3DTTFF_COUNT2}};
    const std::map<DWORD, DWORD> second_blend{{kSrc, D3DBLEND_SRCALPHA}, {kDest, D3DBLEND_INVSRCALPHA},
                                              {kBlend, 1},
                                              {kTest, 0},
                                              {kZWrite, 0}};
    // Second-pass factors are the pass alpha times amount9, cut to a whole number: 128 * 0.5 = 64
    // = 0x40, and 255 * 0.25 = 63.75 gives 0x3F. The alpha-test reference fits alpha * (1 -
    // amount0): 255 * 1 = 255 and 128 * 0.5 = 64. At an amount0 of 1.0 kind 2 blends without a
    // test. Kind 0 binds null although a texture is loaded, and kind 5 pass 0 leaves the texture
    // alone and takes the vertex colour.
    return {
        {"kind 0 opaque", 0, 0, 255, 0, 0, "null", With(opaque, {{kCull, kAbsent}}),
         With(modulate_colour, vertex_coords)},
        {"kind 0 faded", 0, 0, 128, 0, 0, "null", With(faded, {{kCull, D3DCULL_NONE}}),
         With(With(modulate_colour, vertex_coords), faded_alpha)},
        {"kind 1 opaque", 1, 0, 255, 0, 0, "texture", opaque, With(modulate_colour, vertex_coords)},
        {"kind 1 faded", 1, 0, 128, 0, 0, "texture", With(faded, {{kCull, D3DCULL_NONE}}),
         With(With(modulate_colour, vertex_coords), faded_alpha)},
        {"kind 2 alpha-tested", 2, 0, 255, 0, 0, "texture",
         {{kBlend, 1}, {kTest, 1}, {kRef, 255}, {kFunc, D3DCMP_GREATEREQUAL}, {kZWrite, 1},
          {kSrc, D3DBLEND_ONE}, {kDest, D3DBLEND_ZERO}, {kFactor, 0xFFFFFFFF}},
         With(With(modulate_colour, vertex_coords),
              {{kAlphaOp, D3DTOP_SELECTARG1}, {kAlpha1, D3DTA_TEXTURE}, {kAlpha2, D3DTA_TFACTOR}})},
        {"kind 2 alpha-tested faded", 2, 0, 128, 0.5f, 0, "texture",
         {{kBlend, 1}, {kTest, 1}, {kRef, 64}, {kFunc, D3DCMP_GREATEREQUAL}, {kZWrite, 0},
          {kSrc, D3DBLEND_SRCALPHA}, {kDest, D3DBLEND_INVSRCALPHA}, {kFactor, 0x80FFFFFF}},
         {{kAlphaOp, D3DTOP_MODULATE}, {kAlpha1, D3DTA_TEXTURE}, {kAlpha2, D3DTA_TFACTOR}}},
        {"kind 2 blended", 2, 0, 255, 1.0f, 0, "texture",
         {{kBlend, 1}, {kTest, 0}, {kRef, kAbsent}, {kZWrite, 0}, {kSrc, D3DBLEND_SRCALPHA},
          {kDest, D3DBLEND_INVSRCALPHA}},
         {{kAlphaOp, D3DTOP_SELECTARG1}}},
        {"kind 3 pass 0", 3, 0, 128, 0, 0.5f, "texture",
         {{kBlend, 1}, {kTest, 0}, {kZWrite, 0}, {kSrc, D3DBLEND_SRCALPHA}, {kDest, D3DBLEND_INVSRCALPHA},
          {kFactor, 0x80FFFFFF}},
         With(modulate_colour, {{kAlphaOp, D3DTOP_MODULATE}, {kAlpha1, D3DTA_TEXTURE}, {kAlpha2, D3DTA_TFACTOR}})},
        {"kind 3 pass 1", 3, 1, 128, 0, 0.5f, "texture2", With(second_blend, {{kFactor, 0x40FFFFFF}}),
         With(With(modulate_colour, reflection),
              {{kAlphaOp, D3DTOP_MODULATE}, {kAlpha1, D3DTA_TEXTURE}, {kAlpha2, D3DTA_TFACTOR}})},
        {"kind 4 pass 0 faded keeps culling", 4, 0, 128, 0, 0.5f, "texture", With(faded, {{kCull, kAbsent}}),
         With(modulate_colour, faded_alpha)},
        {"kind 4 pass 1", 4, 1, 255, 0, 0.25f, "texture2", With(second_blend, {{kFactor, 0x3FFFFFFF}}),
         With(modulate_colour, reflection)},
        {"kind 5 pass 0", 5, 0, 255, 0, 1.0f, "unset", opaque,
         {{kColorOp, D3DTOP_SELECTARG2}, {kColor2, D3DTA_DIFFUSE}}},
        {"kind 5 pass 1", 5, 1, 200, 0, 1.0f, "texture2", With(second_blend, {{kFactor, 0xC8FFFFFF}}),
         With(reflection, {{kAlphaOp, D3DTOP_SELECTARG1}, {kAlpha1, D3DTA_TFACTOR}})},
    };
}

TEST_F(MaterialTest, EachPassLeavesItsStates) {
    Write("BASE.TGA", image_writers::WriteTga(RgbNoise(4, 4, 24, 1)));
    Write("SECOND.TGA", image_writers::WriteTga(RgbNoise(4, 4, 24, 2)));
    for (const PassCase& test : PassCases()) {
        SCOPED_TRACE(test.name);
        Material material;
        // The table expects the names texture and texture2 wherever one is bound. That holds
        // because the first case creates the two surfaces, in this order, and later loads get them
        // back from the cache.
        material.pass0_texture = LoadTexture(nullptr, "base.tga", nullptr, 0);
        material.pass1_texture = LoadTexture(nullptr, "second.tga", nullptr, 0);
        material.blend_kind = test.kind;
        material.slot_amount[0] = test.amount0;
        material.slot_amount[9] = test.amount9;
        const DeviceStates states = Applied(material, test.pass, test.alpha);
        EXPECT_EQ(states.texture, test.texture);
        for (const auto& [state, value] : test.render) {
            const auto found = states.render.find(state);
            if (value == kAbsent) {
                EXPECT_EQ(found, states.render.end()) << "render state " << state;
            } else {
                ASSERT_NE(found, states.render.end()) << "render state " << state;
                EXPECT_EQ(found->second, value) << "render state " << state;
            }
        }
        for (const auto& [state, value] : test.stage0) {
            const auto found = states.stage0.find(state);
            ASSERT_NE(found, states.stage0.end()) << "stage state " << state;
            EXPECT_EQ(found->second, value) << "stage state " << state;
        }
    }
}

TEST_F(MaterialTest, ReflectionAndScrollingMatrices) {
    Material material;
    material.blend_kind = 4;
    material.slot_amount[9] = 1.0f;
    DeviceStates states = Applied(material, 1, 255);
    ASSERT_TRUE(states.texture_matrix);
    Matrix4 reflection = Identity();
    reflection.m[0] = reflection.m[5] = reflection.m[8] = reflection.m[9] = 0.5f;
    ExpectMatrixNear(TextureMatrix(), reflection, 0);

    material.texture_scale[0] = 2.0f;
    // Setting an offset also switches the transform flag on. Coordinates reach the matrix as (u,
    // v, 1), so its third row, m[8] and m[9], is the shift: with scale 2 and offset 0.5, u = 0.25
    // becomes 0.25 * 2 + 0.5 = 1. texture_scale[0] acts on u; v keeps its scale of 1.
    material.SetTextureOffset(0.5f, 0.25f);
    EXPECT_EQ(material.flags & MaterialTextureTransform, uint32_t{MaterialTextureTransform});
    states = Applied(material, 0, 255);
    EXPECT_EQ(states.stage0[kTransform], D3DTTFF_COUNT2);
    Matrix4 scroll = Identity();
    scroll.m[0] = 2.0f;
    scroll.m[8] = 0.5f;
    scroll.m[9] = 0.25f;
    ExpectMatrixNear(TextureMatrix(), scroll, 0);

    // Switching the transform off has to reset the stage as well: a leftover D3DTTFF_COUNT2 would
    // go on applying the old matrix, which is still on the device. No new matrix is sent.
    material.EnableTextureTransform(0);
    states = Applied(material, 0, 255);
    EXPECT_EQ(states.stage0[kTransform], D3DTTFF_DISABLE);
    EXPECT_FALSE(states.texture_matrix);
}

TEST_F(MaterialTest, ColoursAndCulling) {
    Material material;
    Mark();
    // The whole call list is compared, so exactly two calls may go out, with culling last; the
    // two-sided check below relies on that order by reading back().
    material.ApplyColors();
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "Device.SetMaterial",
                           "Device.SetRenderState " + std::to_string(kCull) + " " + std::to_string(D3DCULL_CW)}));
    material.two_sided = 1;
    Mark();
    material.ApplyColors();
    EXPECT_EQ(Calls().back(), "Device.SetRenderState " + std::to_string(kCull) + " " + std::to_string(D3DCULL_NONE));
}

TEST(MaterialColours, AddColorsSaturated) {
    // Channels add separately and stop at 0xFF. Here 0x80 + 0x80 and 0xFF + 0x01 both reach 0x100
    // and become 0xFF, 0x80 + 0x40 is 0xC0, and 0 stays 0. No carry may leak into the next channel
    // up.
    EXPECT_EQ(AddColorsSaturated(0x80FF8000, 0x80014000), 0xFFFFC000u);
    EXPECT_EQ(AddColorsSaturated(0x01020304, 0x10203040), 0x11223344u);
    EXPECT_EQ(AddColorsSaturated(0xFFFFFFFF, 0xFFFFFFFF), 0xFFFFFFFFu);
}

// --- The material record ---

void PutWord(Bytes& out, uint32_t word) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
}
void PutFloat(Bytes& out, float value) {
    uint32_t word = 0;
    memcpy(&word, &value, 4);
    PutWord(out, word);
}
void PutString(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// The order here must match what Material's constructor reads: a zero-ended name, 15 floats, 3
// words, the slot mask at byte 82, then an amount and a name for each set bit from low to high. A
// slot without a bit takes no bytes, while the empty name of slot 0 still takes its zero. The
// total is 119 bytes.
Bytes Record() {
    Bytes out;
    PutString(out, "Hull_Camo");
    for (int i = 0; i < 3; ++i) PutFloat(out, 0.1f * (i + 1));  // ambient
    for (int i = 0; i < 3; ++i) PutFloat(out, 0.2f * (i + 1));  // diffuse
    for (int i = 0; i < 3; ++i) PutFloat(out, 0.3f * (i + 1));  // specular
    PutFloat(out, 0.5f);                                        // emissive scale
    for (int i = 0; i < 3; ++i) PutFloat(out, 0.05f * (i + 1)); // emissive
    PutFloat(out, 12.0f);                                       // power
    PutFloat(out, 0.75f);                                       // specular scale
    PutWord(out, 7);
    PutWord(out, 8);
    PutWord(out, 1);  // two-sided
    PutWord(out, (1u << 0) | (1u << 1) | (1u << 6));
    PutFloat(out, 1.0f);
    PutString(out, "");
    PutFloat(out, 0.0f);
    PutString(out, "camo.tga");
    PutFloat(out, 0.0f);
    PutString(out, "camo_a.pcx");
    return out;
}

TEST(MaterialRecord, ReadsEveryFieldInOrder) {
    const Bytes record = Record();
    ModelFileCursor cursor(record.data(), record.size());
    Material material(cursor);
    EXPECT_FALSE(cursor.Failed());
    EXPECT_STREQ(material.name, "hull_camo");
    EXPECT_FLOAT_EQ(material.ambient[2], 0.3f);
    EXPECT_FLOAT_EQ(material.diffuse[1], 0.4f);
    EXPECT_FLOAT_EQ(material.specular[0], 0.3f);
    EXPECT_FLOAT_EQ(material.emissive_scale, 0.5f);
    EXPECT_FLOAT_EQ(material.emissive[2], 0.15f);
    EXPECT_FLOAT_EQ(material.specular_power, 12.0f);
    EXPECT_FLOAT_EQ(material.specular_scale, 0.75f);
    EXPECT_EQ(material.unused_words[0], 7u);
    EXPECT_EQ(material.unused_words[1], 8u);
    EXPECT_EQ(material.two_sided, 1u);
    EXPECT_FLOAT_EQ(material.slot_amount[0], 1.0f);
    EXPECT_STREQ(material.slot_name[1], "camo.tga");
    EXPECT_STREQ(material.slot_name[6], "camo_a.pcx");
    EXPECT_EQ(material.slot_name[9], nullptr);
    EXPECT_EQ(cursor.Position(), record.size());

    // A copy needs name strings of its own: with a shared pointer, freeing one material's names
    // would leave the other pointing at freed memory.
    std::unique_ptr<Material> copy(Material::CopyConstruct(material));
    EXPECT_NE(copy->slot_name[1], material.slot_name[1]);
    EXPECT_STREQ(copy->slot_name[1], "camo.tga");
    EXPECT_STREQ(copy->name, "hull_camo");
    EXPECT_EQ(copy->two_sided, 1u);
}

TEST(MaterialRecord, EveryShortRecordFailsTheCursor) {
    const Bytes record = Record();
    // Lengths 0 to 118 cut the record inside each field in turn, up to the last case, which lacks
    // just the zero ending camo_a.pcx. A constructor has no return value, so the cursor carries
    // the failure, and the half-read material must still be destructible.
    for (size_t length = 0; length < record.size(); ++length) {
        ModelFileCursor cursor(record.data(), length);
        Material material(cursor);
        EXPECT_TRUE(cursor.Failed()) << length;
    }
}

TEST(MaterialRecord, ASlotBitAboveElevenOrAnOverlongNameFailsTheCursor) {
    Bytes record = Record();
    // 10 + 60 + 12 = 82 is the mask's first byte. The mask is stored low byte first, so byte 83
    // holds bits 8 to 15, and 0x10 there is bit 12. Valid slots end at 11.
    const size_t mask_at = 10 + 15 * 4 + 3 * 4;  // after "Hull_Camo\0", 15 floats and 3 words
    record[mask_at + 1] |= 0x10;                      // bit 12
    ModelFileCursor high_bit(record.data(), record.size());
    Material with_high_bit(high_bit);
    EXPECT_TRUE(high_bit.Failed());

    Bytes long_name;
    PutString(long_name, std::string(260, 'n'));
    const Bytes rest = Record();
    // Skipping 10 bytes drops Hull_Camo and its zero, so the long name is followed by fields that
    // are valid. The failure can then come from the name alone.
    long_name.insert(long_name.end(), rest.begin() + 10, rest.end());
    ModelFileCursor overlong(long_name.data(), long_name.size());
    Material with_long_name(overlong);
    EXPECT_TRUE(overlong.Failed());
}

// --- Animated textures ---

class AnimationTest : public MaterialTest {
protected:
    // pattern is a printf format whose number starts at 0. For alpha, the text before the percent
    // sign gets _a and a number: GHOST%04d.PCX leads to GHOST_a0000.pcx. Alpha values are 0x10,
    // 0x20, 0x30 and so on, nonzero for up to 15 frames; a sixteenth would reach 0x100 and no
    // longer fit a byte.
    void WriteFrames(const std::string& pattern, int count, bool alpha) {
        for (int i = 0; i < count; ++i) {
            char name[64];
            snprintf(name, sizeof(name), pattern.c_str(), i);
            Write(name, image_writers::WritePcx(IndexedNoise(4, 4, 8, static_cast<uint32_t>(i))));
            if (alpha) {
                snprintf(name, sizeof(name), (pattern.substr(0, pattern.find('%')) + "_a%04d.pcx").c_str(), i);
                Write(name, image_writers::WritePcx(image_writers::GreyPicture(4, 4, Bytes(16, 0x10 * (i + 1)))));
            }
        }
    }
};

TEST_F(AnimationTest, ThreeFramesPerSecondOverOneSecondAdvanceThree) {
    WriteFrames("SEA%04d.PCX", 5, false);
    AnimatedTexture animation("SEA0000.PCX", nullptr, 0);
    ASSERT_EQ(animation.frame_count, 5u);
    EXPECT_EQ(animation.ms_per_frame, 0u);  // stopped until a rate is set
    TheDisplay.frame_time = 100;
    animation.Advance();
    EXPECT_EQ(animation.current_frame, 0u);
    animation.SetFrameRate(3);
    EXPECT_EQ(animation.ms_per_frame, 333u);
    // 1000 / 3 is cut to 333. Counting down from 333 by 100, the fourth call falls to -67 and
    // steps, leaving 266; the seventh leaves 299 and the tenth 332, on frame 3. The next seven
    // calls step at the fourteenth and seventeenth, to frame 4 and back to 0.
    for (int i = 0; i < 10; ++i) animation.Advance();  // 1000 ms in frames of at most 100
    EXPECT_EQ(animation.current_frame, 3u);
    EXPECT_EQ(animation.GetTexture(), GetCachedTexture("SEA0003.PCX", nullptr, 0));
    for (int i = 0; i < 7; ++i) animation.Advance();
    EXPECT_EQ(animation.current_frame, 0u);  // wrapped after the fifth frame
    animation.SetFrameRate(0);
    for (int i = 0; i < 10; ++i) animation.Advance();
    EXPECT_EQ(animation.current_frame, 0u);
    TheDisplay.frame_time = 0;
}

TEST_F(AnimationTest, AFrameLongerThanTwoAnimationFramesStepsTwice) {
    WriteFrames("SURF%04d.PCX", 5, false);
    AnimatedTexture animation("SURF0000.PCX", nullptr, 0);
    ASSERT_EQ(animation.frame_count, 5u);
    animation.SetFrameRate(25);
    ASSERT_EQ(animation.ms_per_frame, 40u);
    TheDisplay.frame_time = 100;
    // 40 left - 100 = -60: two steps leave 20; then 20 - 100 = -80: two steps
    // leave 0, not yet the next; then -100: three steps, through the wrap.
    struct Step {
        uint32_t frame;
        int32_t time_left;
    };
    for (Step expected : {Step{2, 20}, Step{4, 0}, Step{2, 20}}) {
        animation.Advance();
        EXPECT_EQ(animation.current_frame, expected.frame);
        EXPECT_EQ(animation.time_left, expected.time_left);
        char name[16];
        snprintf(name, sizeof(name), "SURF%04u.PCX", expected.frame);
        EXPECT_EQ(animation.GetTexture(), GetCachedTexture(name, nullptr, 0)) << name;
    }
    TheDisplay.frame_time = 0;
}

TEST_F(AnimationTest, MissingFramesGiveOneFrame) {
    WriteFrames("SMOKE%04d.PCX", 1, false);
    AnimatedTexture one("SMOKE0000.PCX", nullptr, 0);
    EXPECT_EQ(one.frame_count, 1u);
    EXPECT_NE(one.GetTexture(), nullptr);
    // frame_count does not fall to 0 when even the first file is missing, so there is still a
    // frame 0 to ask for, but its texture is null.
    AnimatedTexture none("FIRE0000.PCX", nullptr, 0);
    EXPECT_EQ(none.frame_count, 1u);
    EXPECT_EQ(none.GetTexture(), nullptr);
}

TEST_F(AnimationTest, EveryFrameCarriesItsAlpha) {
    WriteFrames("GHOST%04d.PCX", 3, true);
    AnimatedTexture animation("GHOST0000.PCX", "GHOST_a0000.pcx", 0);
    ASSERT_EQ(animation.frame_count, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        FakeSurface* surface = fake.FindSurface(animation.frames[i]);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->Desc().ddpfPixelFormat.dwRGBAlphaBitMask != 0, true) << i;
        // The alpha image's index reaches the texel's alpha bits.
        const DWORD mask = surface->Desc().ddpfPixelFormat.dwRGBAlphaBitMask;
        EXPECT_NE(Texel(surface, 0, 0) & mask, 0u) << i;
    }
    std::unique_ptr<AnimatedTexture> copy(AnimatedTexture::CopyConstruct(animation));
    // The copy has a frame array of its own with the same surface handles in it, so the arrays are
    // separate while the textures stay shared.
    EXPECT_NE(copy->frames, animation.frames);
    EXPECT_EQ(copy->frames[2], animation.frames[2]);
}

TEST_F(AnimationTest, MaterialsAnimateTheirBaseTexture) {
    WriteFrames("WAVE%04d.PCX", 4, false);
    Material material;
    SetSlot(material, 1, "wave0000.pcx");
    material.LoadTextures(nullptr, 0);
    ASSERT_NE(material.pass0_animation, nullptr);
    EXPECT_EQ(material.pass0_animation->frame_count, 4u);
    EXPECT_EQ(material.pass1_animation, nullptr);
    material.SetAnimationRate(12);
    EXPECT_EQ(material.pass0_animation->ms_per_frame, 83u);
    TheDisplay.frame_time = 100;
    // Animate moves the animation on and puts its current frame into pass0_texture, the handle
    // that the first pass binds. At 1000 / 12 = 83 ms a frame, 83 - 100 = -17 gives one step and
    // leaves 66.
    material.Animate();
    EXPECT_EQ(material.pass0_texture, GetCachedTexture("WAVE0001.PCX", nullptr, 0));  // 100 ms: one frame of 83
    TheDisplay.frame_time = 0;
    std::unique_ptr<Material> copy(Material::CopyConstruct(material));
    EXPECT_NE(copy->pass0_animation, material.pass0_animation);
    EXPECT_EQ(copy->pass0_animation->current_frame, 1u);
}

}  // namespace
}  // namespace image_tests
