// The texture frames of an emitter on the recording display: the texture as
// named, numbered frames, the cap, and spawning by name.
#include <filesystem>

#include <unistd.h>

#include "battle/simulation/effects/SpawnEffects.h"
#include "effects_test_support.h"
#include "engine/images/TextureCache.h"
#include "engine/images/image_test_support.h"
#include "engine/shell/FileHelpers.h"

namespace effects_tests {
namespace {

// Gives each test a temporary folder as its current directory, because the textures are written
// and looked up by relative paths under Textures/. The fake display is a member, so it still
// exists while TearDown empties the texture cache.
class EmitterFrames : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // A temporary file that disappears by itself once TearDown closes it.
        EngineLog = tmpfile();
        TheDisplay.texture_slots[TextureSlotAlpha16] = image_tests::Format4444();
        TheDisplay.texture_slots[TextureSlotAlpha32] = image_tests::Format8888();
        start_ = std::filesystem::current_path();
        // The process id keeps test programs running at the same time out of each other's folders.
        folder_ = std::filesystem::temp_directory_path() / ("emitter_frames_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_ / "Textures");
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        FreeTextureCache();
        memset(TheDisplay.texture_slots, 0, sizeof(TheDisplay.texture_slots));
        fclose(EngineLog);
        EngineLog = nullptr;
        // Back to the old directory before the folder is removed, so that the process is not left
        // in a deleted one.
        std::filesystem::current_path(start_);
        std::filesystem::remove_all(folder_);
        EffectsTest::TearDown();
    }
    // Writes 4 by 4 pixels of 4 bytes, 64 bytes in all, each set to the shade, the alpha included.
    // The path is relative and needs the directory set in SetUp.
    static void WriteTexture(const std::string& name, uint8_t shade) {
        image_writers::RgbPicture picture;
        picture.width = picture.height = 4;
        picture.bits = 32;
        picture.pixels.assign(4 * 4 * 4, shade);
        ASSERT_TRUE(image_writers::WriteFile("Textures/" + name, image_writers::WriteTga(picture)));
    }
    // Loads through a definition with nothing but the texture name set and returns the count
    // InitFromDef leaves in a short-lived emitter.
    int32_t FramesOf(const std::string& textura) {
        ParticleSystemDef def;
        def.textura = textura;
        ParticleEmitter emitter;
        emitter.InitFromDef(&def, "Textures/");
        return emitter.frameCount;
    }

    image_tests::FakeDisplay display_;
    std::filesystem::path start_, folder_;
};

TEST_F(EmitterFrames, ATextureAsNamedIsOneFrameEvenBesideNumberedOnes) {
    // With both files present the count is one, not two: the named texture and the numbered frame
    // are not added up.
    WriteTexture("humo.tga", 10);
    WriteTexture("humo.tga0000.TGA", 20);
    EXPECT_EQ(FramesOf("humo.tga"), 1);
    EXPECT_EQ(FramesOf("HUMO.TGA"), 1);  // the cache upper-cases, the files resolve in any case
}

TEST_F(EmitterFrames, NumberedFramesLoadWhileTheyFollowEachOther) {
    for (unsigned i = 0; i < 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "fuego%04u.tga", i);
        WriteTexture(name, static_cast<uint8_t>(i * 40));
    }
    // Frames 0000 to 0004 exist and 0005 does not, so the search ends there with a count of 5.
    WriteTexture("fuego0006.tga", 250);  // after a gap: not reached
    ParticleSystemDef def;
    def.textura = "fuego";
    ParticleEmitter emitter;
    emitter.InitFromDef(&def, "Textures/");
    ASSERT_EQ(emitter.frameCount, 5);
    // Neighbouring frames must be different textures; equal pointers would mean that one file
    // filled two places.
    for (int i = 1; i < 5; ++i) EXPECT_NE(emitter.frames[i], emitter.frames[i - 1]);
    // Neither a name without a file nor an empty name is an error for the caller: the count is
    // simply 0.
    EXPECT_EQ(FramesOf("nada"), 0);
    EXPECT_EQ(FramesOf(""), 0);
}

TEST_F(EmitterFrames, MoreThanEightyFramesLoadEighty) {
    for (unsigned i = 0; i < 85; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "chispa%04u.tga", i);
        WriteTexture(name, static_cast<uint8_t>(i));
    }
    // Files 0080 to 0084 are there too, but the count stops at the cap.
    EXPECT_EQ(FramesOf("chispa"), kMaxTextureFrames);
}

TEST_F(EmitterFrames, SpawningByNameUsesTheLoadedFolder) {
    WriteTexture("humo.tga", 10);
    ASSERT_EQ(LoadSystemsText("clase Humo_2{textura=humo.tga;Energy=3;clase estela{textura=humo.tga;}}"), 0);
    // Spawning takes no folder argument, so the folder has to be set here before the first spawn.
    TheEffectDefinitions.textureFolder = "Textures/";
    // Name and index are joined to "Humo_2", and kKeepEnergy leaves the definition's energy of 3
    // in place.
    ParticleEmitter* emitter = SpawnEffect("Humo", 2, {0, 0, 500}, {0, 1, 0}, nullptr, nullptr, kKeepEnergy);
    EXPECT_EQ(emitter->definition, System("Humo_2"));
    EXPECT_EQ(emitter->frameCount, 1);
    EXPECT_EQ(emitter->values.energy, 3.0f);
    // Secondaries always load from "Textures/".
    ASSERT_NE(emitter->secondaries[0], nullptr);
    EXPECT_EQ(static_cast<ParticleEmitter*>(emitter->secondaries[0])->frameCount, 1);

    // An unknown name still gives a listed emitter with the constructor's
    // values and no texture; a null definition gives nothing.
    const uint32_t listed = TheActiveEffects.count;
    ParticleEmitter* unknown = SpawnEffect("Humo", 7, {0, 0, 500}, {0, 1, 0}, nullptr, nullptr, 55.0f);
    EXPECT_EQ(TheActiveEffects.count, listed + 1);
    EXPECT_EQ(unknown->definition, nullptr);
    EXPECT_EQ(unknown->frameCount, 0);
    EXPECT_EQ(unknown->values.texfps, 15);
    // An energy passed to the spawn is applied even without a definition.
    EXPECT_EQ(unknown->values.energy, 55.0f);
    EXPECT_EQ(unknown->billboardFlags, 6u);
    // Still one more than before the unknown name: the null definition adds nothing to the list.
    EXPECT_EQ(SpawnEffectFromDef(nullptr, {}, {0, 1, 0}, nullptr, nullptr, kKeepEnergy), nullptr);
    EXPECT_EQ(TheActiveEffects.count, listed + 1);

    ParticleEmitter by_name;
    EXPECT_EQ(InitEmitterByName(TheEffectDefinitions.particleSystems, &by_name, "Humo_3", "Textures/"), -1);
    EXPECT_EQ(by_name.definition, nullptr);
    // The same emitter is used again after the failed lookup, which reported -1 and left its
    // definition null.
    EXPECT_EQ(InitEmitterByName(TheEffectDefinitions.particleSystems, &by_name, "Humo_2", "Textures/"), 1);
    EXPECT_EQ(by_name.definition, System("Humo_2"));
    EXPECT_EQ(by_name.secondaryDefinition, System("Humo_2")->secondary.get());
}

}  // namespace
}  // namespace effects_tests
