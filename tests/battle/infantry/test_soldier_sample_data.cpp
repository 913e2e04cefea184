// The built game folder against what the infantry asks for: the two sprite
// sheets under their names (found through the resolver as the texture cache
// asks, upper-cased), each frame 64 x 64 with alpha, clear in the corners and
// with a figure down its middle; the battle's bank of 70 samples; and the
// effects that soldiers spawn, with the grenade's ballistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "engine/images/Image.h"
#include "engine/sound/SoundBank.h"
#include "platform/paths.h"

namespace {

// Works on the built data folder itself, not on made-up files. The fixture makes that folder the
// working directory, so the tests can use the same relative paths as the game, and goes back to
// the old directory afterwards. CheckSheet walks the numbered frames of one sheet and tests each
// twice: as a file under its exact name, then as an image loaded under the upper-cased name. The
// effects test uses the global effect definitions, so it empties them before loading and again at
// its end.
const std::string kGameFolder = KORVALE_GAME_FOLDER;

std::string Upper(std::string s) {
    // The lambda takes an unsigned char because toupper is undefined for negative values, which a
    // plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

class SoldierSampleData : public ::testing::Test {
protected:
    void SetUp() override {
        start_ = std::filesystem::current_path();
        std::filesystem::current_path(kGameFolder);
    }
    void TearDown() override { std::filesystem::current_path(start_); }
    std::filesystem::path start_;
};

// A failed ASSERT leaves only this helper, so the calling test still goes on to its next sheet.
void CheckSheet(const std::string& folder, const char* base, unsigned count) {
    for (unsigned frame = 0; frame < count; ++frame) {
        char name[80];
        // Frames count from 0 with four digits: a count of 142 asks for 0000 to 0141.
        std::snprintf(name, sizeof name, "%s%04u.tga", base, frame);
        const std::string path = folder + name;
        SCOPED_TRACE(path);
        ASSERT_TRUE(std::filesystem::exists(path));
        const ResolveResult resolved = ResolvePath(Upper(path), ResolvePurpose::Read);
        ASSERT_TRUE(resolved.ok);
        Image image;
        ASSERT_EQ(image.Load(Upper(path).c_str()), 1);
        uint32_t w = 0, h = 0;
        image.GetSize(&w, &h);
        ASSERT_EQ(w, 64u);
        ASSERT_EQ(h, 64u);
        ASSERT_EQ(image.GetBitsPerPixel(), 32);
        const uint8_t* pixels = image.GetPixels();
        // Four bytes a pixel with alpha last: x = 30, y = 1 reads byte (64 + 30) * 4 + 3 = 379.
        auto alpha = [pixels](uint32_t x, uint32_t y) { return pixels[(y * 64 + x) * 4 + 3]; };
        for (uint32_t x : {0u, 63u})
            for (uint32_t y : {0u, 63u}) EXPECT_EQ(alpha(x, y), 0);
        uint32_t opaque = 0;
        // Five columns of 64 rows make 320 pixels. Eight fully opaque ones are enough, so a thin
        // or lying figure passes and a blank frame fails.
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 30; x <= 34; ++x) opaque += alpha(x, y) == 255;
        EXPECT_GE(opaque, 8u);
    }
}

TEST_F(SoldierSampleData, TheTwoSheets) {
    CheckSheet("characters/soldado carnedecanyon 64x64/", "soldado64_", 142);
    CheckSheet("characters/soldado gran bazoka 64/", "soldadogranbazoka_", 14);
}

TEST_F(SoldierSampleData, TheBattleBankHoldsSeventySamples) {
    FILE* f = std::fopen("sfx/pack_sonidos.afx", "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes;
    // c is an int so that a byte of 255 is not taken for EOF, which would cut the bank short.
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    auto bank = SoundBank::FromBytes(bytes);
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->SampleCount(), 70u);
}

TEST_F(SoldierSampleData, TheSoldiersEffects) {
    RemoveAllActiveEffects();
    FreeEffectDefinitions();
    testing::internal::CaptureStderr();
    LoadEffectDefinitions("Textures/");
    testing::internal::GetCapturedStderr();
    const auto find = [](const char* name) {
        return FindParticleSystemDef(TheEffectDefinitions.particleSystems, name);
    };
    // EXPECT, not ASSERT, so that one run names each missing effect.
    for (const char* name : {"Soldado_sangre_1", "Soldado_sangre_2", "Soldado_sangre_3", "Soldado_sangre_4",
                             "Soldado_sangre_5", "Canon_Disparo_Soldado_1", "Disparo_Granada_1"})
        EXPECT_NE(find(name), nullptr) << name;
    const ParticleSystemDef* grenade = find("Disparo_Granada_1");
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(grenade->energy, 1000.0f);
    EXPECT_EQ(grenade->gravity, -682.0f);
    EXPECT_EQ(grenade->energyLost, 0.0f);
    EXPECT_GE(grenade->lifeInitial, 4000);
    const ParticleSystemDef* shell = find("Canon_Disparo_Soldado_1");
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->gravity, 0.0f);
    EXPECT_EQ(shell->energyLost, 0.0f);
    FreeEffectDefinitions();
}

}  // namespace
