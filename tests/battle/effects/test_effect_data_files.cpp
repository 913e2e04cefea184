// The project's own definition files, as the game folder holds them: they
// parse, define every system the program spawns and every "Sistema_*" system
// they name, bind all the types, and keep to the rules that the firing code
// and the owners of long-lived emitters rely on. Their textures load.
#include <filesystem>
#include <limits>
#include <map>
#include <fstream>
#include <set>

#include "SampleSounds.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "effects_test_support.h"
#include "engine/images/TextureCache.h"
#include "engine/shell/FileHelpers.h"
#include "engine/images/image_test_support.h"

namespace effects_tests {
namespace {

// The fixture makes kGameFolder the working folder, so the tests name its files by relative path;
// kSources is used as a path prefix.
const std::string kSources = KORVALE_DATA_SOURCE;
const std::string kGameFolder = KORVALE_GAME_FOLDER;

// A firstIndex of 0 marks a name without a number, and the index is then ignored. Otherwise
// "Canon_Disparo" with index 1 gives "Canon_Disparo_1".
std::string SystemName(const SpawnedEffectName& entry, int32_t index) {
    return entry.firstIndex == 0 ? entry.base : std::string(entry.base) + "_" + std::to_string(index);
}

// Every definition and every secondary of the list.
std::vector<const ParticleSystemDef*> AllSystems() {
    std::vector<const ParticleSystemDef*> all;
    for (const ParticleSystemDef* def = TheEffectDefinitions.particleSystems.head; def; def = def->next) {
        all.push_back(def);
        // The secondary's own secondary is not followed. One shared by clones is listed once per
        // definition that holds it. The pointers are borrowed and last as long as the loaded
        // definitions.
        if (def->secondary) all.push_back(def->secondary.get());
    }
    return all;
}

// The "Weather" values of the sample level files ("data/*.txt" that have a
// section "Terrain").
std::set<std::string> LevelWeather() {
    std::set<std::string> names;
    const std::filesystem::path levels = std::filesystem::path(kSources) / "data";
    // directory_iterator throws on a missing folder, so without this folder the set comes back
    // empty.
    if (!std::filesystem::is_directory(levels)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(levels)) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream file(entry.path());
        std::string line;
        bool terrain = false;
        while (std::getline(file, line)) {
            // getline leaves the '\r' of a CRLF ending, which would keep "[Terrain]" from matching
            // and would stick to the value.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Any line that opens with '[' decides the flag anew, so a "Weather" key in a later
            // section is not taken.
            if (!line.empty() && line[0] == '[') terrain = line == "[Terrain]";
            if (!terrain || line.rfind("Weather", 0) != 0) continue;
            const size_t equals = line.find('=');
            if (equals == std::string::npos) continue;
            const std::string value = line.substr(equals + 1);
            // "nada" names no system. Other text is taken exactly as it stands after the '=',
            // because the look-up is exact too.
            if (value != "nada") names.insert(value);
        }
    }
    return names;
}

// Each test starts with the game folder's definitions in TheEffectDefinitions and with that folder
// as the working folder.
class EffectDataFiles : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        start_ = std::filesystem::current_path();
        std::filesystem::current_path(kGameFolder);
        // The capture ends before the test body runs; what the loader printed is kept in messages_
        // for the parsing test.
        testing::internal::CaptureStderr();
        LoadEffectDefinitions("Textures/");
        messages_ = testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        // The working folder belongs to the whole process, so it must be put back for the tests
        // that run afterwards.
        std::filesystem::current_path(start_);
        EffectsTest::TearDown();
    }
    std::filesystem::path start_;
    std::string messages_;
};

TEST_F(EffectDataFiles, BothFilesParseAsTheyStandInTheSourcesAndTheGameFolder) {
    EXPECT_EQ(messages_, "");
    // The files are read into local lists, which leaves the definitions loaded by SetUp untouched.
    // Having more debris classes than types is allowed.
    for (const std::string& folder : {kSources, kGameFolder}) {
        LinkedList<ParticleSystemDef> systems;
        LinkedList<DebrisDef> debris;
        EXPECT_EQ(LoadParticleSystems(systems, (folder + "/miscelanea/gfx.kfg").c_str()), 0) << folder;
        EXPECT_EQ(LoadDebrisDefs(debris, (folder + "/miscelanea/gfx3d.kfg").c_str()), 0) << folder;
        EXPECT_GT(systems.count, 0u);
        EXPECT_GE(debris.count, kVehicleTypeCount + kMapObjectTypeCount);
        systems.DeleteAll();
        debris.DeleteAll();
    }
}

TEST_F(EffectDataFiles, EverySpawnedNameIsDefinedAtEachIndex) {
    for (const SpawnedEffectName& entry : kSpawnedEffectNames) {
        // lastIndex is included. An entry without a number, with both indices 0, goes round once.
        for (int32_t n = entry.firstIndex; n <= entry.lastIndex; ++n) {
            EXPECT_NE(System(SystemName(entry, n)), nullptr) << SystemName(entry, n);
        }
    }
}

TEST_F(EffectDataFiles, AllTypesBind) {
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(TheEffectDefinitions.unboundKeys.empty()) << TheEffectDefinitions.unboundKeys.front();
    for (const EffectBinding& binding : TheEffectDefinitions.vehicles) EXPECT_NE(binding.damage, nullptr);
    for (const EffectBinding& binding : TheEffectDefinitions.objects) EXPECT_NE(binding.damage, nullptr);
}

TEST_F(EffectDataFiles, EverySistemaBaseHasItsFiveSystems) {
    // The raw file is read here because a bound definition keeps pointers, not names: a base
    // without systems would show there as null, just like a key that was left out.
    ConfigClass root;
    ASSERT_EQ(root.LoadFile("miscelanea/gfx3d.kfg", 0), 0);
    std::set<std::string> bases;
    for (int i = 0; i < root.GetSubClassCount(); ++i) {
        const ConfigClass& config = *root.GetSubClass(i);
        for (int v = 0; v < config.GetVariableCount(); ++v) {
            const ConfigVariable& variable = *config.GetVariable(v);
            // The prefix must stand at the start of the key, and a key without a value is passed
            // over.
            if (variable.GetName().rfind("Sistema_", 0) == 0 && variable.GetValue(0)) {
                bases.insert(variable.GetValue(0)->text);
            }
        }
    }
    EXPECT_GE(bases.size(), 5u);
    for (const std::string& base : bases) {
        // Every value counts as a base, so "X" asks for "X_1" to "X_5". Even "Nada" would, so a
        // class without such an effect leaves the key out.
        for (int n = 1; n <= kSystemsPerGroup; ++n) {
            EXPECT_NE(System(base + "_" + std::to_string(n)), nullptr) << base << "_" << n;
        }
    }
    // And so every bound group is whole or empty.
    for (const EffectBinding& binding : TheEffectDefinitions.objects) {
        for (const auto* group : {binding.damage->sistemaImpactoMetralla, binding.damage->sistemaImpactoObusAP,
                                  binding.damage->sistemaImpactoObusHE, binding.damage->sistemaImpactoObusPH,
                                  binding.damage->sistemaExplosion}) {
            // Each slot is compared with slot 0: five pointers or five nulls pass, while two
            // pointers followed by three nulls fail.
            for (int n = 0; n < kSystemsPerGroup; ++n) EXPECT_EQ(group[n] != nullptr, group[0] != nullptr);
        }
    }
}

TEST_F(EffectDataFiles, TheLevelsWeatherIsDefined) {
    for (const std::string& name : LevelWeather()) EXPECT_NE(System(name), nullptr) << name;
    // The systems that the level files may choose from.
    for (const char* name : {"Lluvia", "Lluvia_fuerte"}) {
        ASSERT_NE(System(name), nullptr) << name;
        // A totalTime of 0 means that the emitter does not end by itself; the default of 100000
        // would fail here.
        EXPECT_EQ(System(name)->totalTime, 0) << name;
    }
}

TEST_F(EffectDataFiles, ShotCarriersCarryExactlyOneParticle) {
    std::map<std::string, float> gravities;
    for (const SpawnedEffectName& entry : kSpawnedEffectNames) {
        if (!entry.shotCarrier) continue;
        const std::string name = SystemName(entry, 1);
        const ParticleSystemDef* def = System(name);
        ASSERT_NE(def, nullptr) << name;
        // Most of these values differ from the defaults, so a carrier has to set them or clone
        // them: a class without keys has 400 particles, density 1, total time 100000, life
        // variation 100, radio 10 and energy lost 0.5.
        EXPECT_EQ(def->maxParticles, 1) << name;
        EXPECT_EQ(def->density, 1000.0f) << name;
        EXPECT_GE(def->totalTime, 0) << name;
        EXPECT_LE(def->totalTime, 20) << name;
        EXPECT_EQ(def->lifeVariation, 0) << name;
        EXPECT_EQ(def->radio, 0.0f) << name;
        EXPECT_EQ(def->expansive, 0.0f) << name;
        EXPECT_EQ(def->energyLost, 0.0f) << name;
        EXPECT_GE(def->lifeInitial, 2000) << name;
        gravities[name] = def->gravity;
        // The projectile is the first particle from the start.
        ParticleEmitter emitter;
        emitter.InitFromDef(def, "Textures/");
        // No update runs between Start and the checks, so the particle must exist, in slot 0, as
        // soon as Start returns.
        ASSERT_EQ(emitter.Start({0, 0, 0}, {0, 0, 1}), EmitterStarted) << name;
        EXPECT_EQ(emitter.liveCount, 1) << name;
        EXPECT_EQ(emitter.alive[0], 1) << name;
    }
    // The eight are the names looked up below: two with a gravity of their own, five direct shots
    // and the plane's. The count comes first because operator[] adds an entry for a name it does
    // not find.
    ASSERT_EQ(gravities.size(), 8u);
    EXPECT_EQ(gravities["Canon_Disparo_AR_1"], -3000.0f);
    EXPECT_EQ(gravities["Disparo_Granada_1"], -682.0f);
    EXPECT_EQ(System("Disparo_Granada_1")->energy, 1000.0f);
    for (const char* direct :
         {"Canon_Disparo_1", "Canon_Disparo_HE_1", "Canon_Disparo_PH_1", "Metralleta_Disparo_1", "Canon_Disparo_Soldado_1"}) {
        EXPECT_EQ(gravities[direct], 0.0f) << direct;
    }
    // Dropped at speed 0, it must reach the ground 3000 below within its life.
    const float g = gravities["Avion_Disparo_1"];
    // This also keeps -g positive for the square root below.
    ASSERT_LT(g, -1000.0f);
    // The fall takes sqrt(2h/g) seconds, times 1000 to compare with a life in milliseconds. At a
    // gravity of -1500 it is sqrt(6000/1500) = 2 s, so the life would have to exceed 2000.
    EXPECT_GT(System("Avion_Disparo_1")->lifeInitial, std::sqrt(2.0f * 3000.0f / -g) * 1000.0f);
}

TEST_F(EffectDataFiles, LongLivedEmittersNeverEndOnTheirOwn) {
    const std::vector<std::string> prefixes = {"Humo_chimenea", "Humo_fuego_casa", "Polvo_cadena", "Tubo_escape",
                                               "Vehiculo_danyo", "Personaje_danyo", "Lluvia"};
    int found = 0;
    for (const ParticleSystemDef* def = TheEffectDefinitions.particleSystems.head; def; def = def->next) {
        for (const std::string& prefix : prefixes) {
            if (def->name.rfind(prefix, 0) != 0) continue;
            ++found;
            EXPECT_EQ(def->totalTime, 0) << def->name;
        }
    }
    // The terms follow the order of the prefixes and add up to 32; "Lluvia" also matches
    // "Lluvia_fuerte", hence its 2. Without this count, a renamed family would drop out of the
    // loop unnoticed.
    EXPECT_GE(found, 1 + 3 + 5 + 1 + 10 + 10 + 2);
}

TEST_F(EffectDataFiles, EverySystemStarts) {
    for (const ParticleSystemDef* def : AllSystems()) {
        EXPECT_TRUE(def->loop == 0 || def->loop == 1) << def->name;
        ParticleEmitter emitter;
        emitter.InitFromDef(def, "Textures/");
        EXPECT_EQ(emitter.Start({0, 0, 0}, {0, 1, 0}), EmitterStarted) << def->name;
        // The emitter works on its own copy of the values, so a pool size cut down on the way in
        // shows as a difference from the definition.
        EXPECT_EQ(emitter.values.maxParticles, def->maxParticles) << def->name;  // no pool above 400
    }
}

TEST_F(EffectDataFiles, SoundsAreSilentOrInTheBank) {
    const int32_t samples = static_cast<int32_t>(BattleSounds().size());
    for (const DebrisDef* def = TheEffectDefinitions.debrisDefs.head; def; def = def->next) {
        for (int32_t sample : {def->damage.sampleImpactoMetralla, def->damage.sampleImpactoObus,
                               def->damage.sampleExplosion}) {
            // Valid indices run from 0 to samples - 1, and -1 means silence. The default for the
            // explosion is 0, a real index, so a silent class must say -1 itself.
            EXPECT_TRUE(sample == -1 || (sample >= 0 && sample < samples)) << def->name << ": " << sample;
        }
    }
}

TEST_F(EffectDataFiles, TheMapObjectsStandInTheWayAsTheyShould) {
    // The result of the look-up is used unchecked, so the names given here must be defined, and
    // written in lower case as the list stores them.
    const auto damage = [](const char* name) { return &FindDebrisDef(TheEffectDefinitions.debrisDefs, name)->damage; };
    EXPECT_EQ(damage("farmhouse_02")->veoObjeto, 3);
    EXPECT_EQ(damage("farmhouse_02")->sombra, 1);
    EXPECT_GT(damage("farmhouse_02")->puntuacion, 0);
    EXPECT_EQ(damage("woodfence")->veoObjeto, 1);
    EXPECT_GE(damage("woodfence")->resistenciaColision, 0.0f);
    EXPECT_EQ(damage("mina")->veoObjeto, 1);
    EXPECT_GT(damage("mina")->radioExpansiva, 0.0f);
    EXPECT_GT(damage("barril_rojo")->radioExpansiva, 0.0f);
    EXPECT_EQ(damage("objeto_referencia")->vida, -1.0f);
    EXPECT_EQ(damage("arbol01")->sombra, 1);
    EXPECT_EQ(damage("arbol01")->resistenciaColision, -1.0f);
    EXPECT_GT(damage("sherman")->radioExpansiva, 0.0f);
    // Points are for the enemy's losses, never for the player's own side.
    EXPECT_GT(damage("panzervpanther")->puntuacion, 0);
    EXPECT_EQ(damage("sherman")->puntuacion, 0);
    // Only the marker cannot be destroyed.
    for (uint32_t t = 0; t < kMapObjectTypeCount; ++t) {
        const DamageBlock& block = *TheEffectDefinitions.objects[t].damage;
        // Comparing two truths checks both directions: the marker must have -1, and no other type
        // may have it.
        EXPECT_EQ(block.vida == -1.0f, std::string(kMapObjectTypeNames[t]) == "objeto_referencia") << t;
    }
}

TEST_F(EffectDataFiles, WhatVehiclesMayCrushTheyCan) {
    // The lowest collision threshold of the sample physics sets.
    ConfigClass physics;
    ASSERT_EQ(physics.LoadFile("miscelanea/fisica.kfg", 0), 0);
    // If no set has the key, this stays infinite and the assertion below stops the test; otherwise
    // every upper limit would pass.
    float threshold = std::numeric_limits<float>::infinity();
    for (int i = 0; i < physics.GetSubClassCount(); ++i) {
        if (const ConfigVariable* value = physics.GetSubClass(i)->FindVariable("UmbralColision")) {
            threshold = std::min(threshold, value->GetValue(0)->floatValue);
        }
    }
    ASSERT_TRUE(std::isfinite(threshold));
    for (const char* name : {"woodfence", "whitefence", "tapiafusta", "wood_box", "stake1", "arbol01b", "seto01",
                             "macetabarro", "arbusto01"}) {
        const DamageBlock& block = FindDebrisDef(TheEffectDefinitions.debrisDefs, name)->damage;
        // The lower limit matters as much as the upper: -1 lies below any threshold but marks what
        // cannot be crushed. With sets of 50 and 70 the limit is 50, which suits both.
        EXPECT_GE(block.resistenciaColision, 0.0f) << name;
        EXPECT_LE(block.resistenciaColision, threshold) << name;
    }
    for (const char* name : {"farmhouse_02", "wallstone_1", "arbol01", "crossed_metal", "sherman"}) {
        // -1 is also the default, so a class that leaves the key out passes.
        EXPECT_EQ(FindDebrisDef(TheEffectDefinitions.debrisDefs, name)->damage.resistenciaColision, -1.0f) << name;
    }
}

class EffectDataTextures : public EffectDataFiles {
protected:
    void SetUp() override {
        EffectDataFiles::SetUp();
        // A temporary file takes the engine's log, so that Log() can add it to a failure message;
        // closing it deletes it.
        EngineLog = tmpfile();
        TheDisplay.texture_slots[TextureSlotPaletted] = image_tests::FormatPaletted();
        TheDisplay.texture_slots[TextureSlotOpaque16] = image_tests::Format565();
        TheDisplay.texture_slots[TextureSlotOpaque32] = image_tests::Format888();
        TheDisplay.texture_slots[TextureSlotAlpha16] = image_tests::Format4444();
        TheDisplay.texture_slots[TextureSlotAlpha32] = image_tests::Format8888();
    }
    void TearDown() override {
        // The textures go first, while the log, the slots and display_ are all still there;
        // display_ is a member and outlives TearDown.
        FreeTextureCache();
        memset(TheDisplay.texture_slots, 0, sizeof(TheDisplay.texture_slots));
        fclose(EngineLog);
        EngineLog = nullptr;
        EffectDataFiles::TearDown();
    }
    static std::string Log() {
        // A stream must be flushed or repositioned between writing and reading. Reading to the end
        // leaves the position there, so later log lines are appended.
        fflush(EngineLog);
        rewind(EngineLog);
        std::string text;
        for (int c = fgetc(EngineLog); c != EOF; c = fgetc(EngineLog)) text.push_back(static_cast<char>(c));
        return text;
    }
    image_tests::FakeDisplay display_;
};

TEST_F(EffectDataTextures, EveryTextureLoadsAsNamedOrAsNumberedFrames) {
    int animated = 0;
    for (const ParticleSystemDef* def : AllSystems()) {
        if (def->textura.empty()) continue;
        ParticleEmitter emitter;
        emitter.InitFromDef(def, "Textures/");
        EXPECT_GE(emitter.frameCount, 1) << def->name << ": " << def->textura << Log();
        if (emitter.frameCount > 1) {
            ++animated;
            EXPECT_EQ(emitter.frameCount, 8) << def->name;
            EXPECT_GT(def->texfps, 0) << def->name;
            // A surface that served for two frames would appear once in the set and make it
            // smaller than frameCount.
            std::set<IDirectDrawSurface7*> distinct(emitter.frames, emitter.frames + emitter.frameCount);
            EXPECT_EQ(distinct.size(), static_cast<size_t>(emitter.frameCount));
        }
    }
    // This makes sure that the checks on animated textures ran at least once.
    EXPECT_GT(animated, 0);
}

}  // namespace
}  // namespace effects_tests
