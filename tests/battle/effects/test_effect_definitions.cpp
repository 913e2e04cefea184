// The two definition records: keys, defaults and conversions, "Clone", the
// secondaries, the look-ups, the binding of the 229 types and the failures.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "effects_test_support.h"

namespace effects_tests {
namespace {

using EffectDefinitionsTest = EffectsTest;

// Every field of a particle system, for comparing two of them.
std::vector<double> Numbers(const ParticleSystemValues& v) {
    // The order is a contract: the expected lists below follow it, and the clone test blanks index
    // 2, the energy. A new field must be added here, or the comparisons will not see it. Widening
    // a float to double is exact, so == compares the stored values bit for bit, apart from zeros.
    return {double(v.billboardType), v.density, v.energy, v.energyLost, v.expansive, v.gravity,
            double(v.lifeInitial), double(v.lifeVariation), double(v.loop), v.rotationVelocity,
            v.rotationIncrem, v.radio, v.initialSize[0], v.initialSize[1], v.finalSize[0], v.finalSize[1],
            v.initialAlpha, v.finalAlpha, double(v.totalTime), double(v.maxParticles), v.colorFinal[0],
            v.colorFinal[1], v.colorFinal[2], v.colorInicial[0], v.colorInicial[1], v.colorInicial[2],
            double(v.texfps), double(v.texloop)};
}

TEST_F(EffectDefinitionsTest, AClassWithoutKeysHasTheDefaults) {
    ASSERT_EQ(LoadSystemsText("clase Humo{}"), 0);
    const ParticleSystemDef* def = System("Humo");
    ASSERT_NE(def, nullptr);
    // In the order of Numbers: the size grows from 10 by 10 to 20 by 20, the alpha falls from 1 to
    // 0, and both colours are white. Other tests lean on these values wherever a key is left out.
    const std::vector<double> defaults = {6, 1.0, 10.0, 0.5, 0, 1.0, 3000, 100, 0, 0, 0, 10, 10, 10, 20, 20,
                                          1.0, 0, 100000, 400, 1, 1, 1, 1, 1, 1, 0, 0};
    EXPECT_EQ(Numbers(*def), defaults);
    EXPECT_EQ(def->textura, "");
    EXPECT_EQ(def->secondary, nullptr);
}

TEST_F(EffectDefinitionsTest, EveryKeyReachesItsField) {
    ASSERT_EQ(LoadSystemsText("clase S{BillboardType=3;Density=2.5;Energy=11;Energy_lost=0.25;Expansive=4;"
                              "Gravity=-9;Life_Initial=1500;Life_variation=7;loop=1;Rotation_velocity=90;"
                              "Rotation_increm=45;Radio=12;initial_size=[1,2];final_size=[3,4];"
                              "initial_alpha=0.75;final_alpha=0.5;Total_Time=900;Max_particles=50;"
                              "color_final=[0.1,0.2,0.3];color_inicial=[0.4,0.5,0.6];textura=humo.tga;"
                              "texfps=12;texloop=1;}"),
              0);
    const ParticleSystemDef* def = System("S");
    ASSERT_NE(def, nullptr);
    // This repeats the loader's rounding step by step: the degrees as a float, the product in
    // double, the result as a float again. Leaving out a step could change the last bit, and the
    // comparison is exact.
    const auto radians = [](double degrees) { return double(float(double(float(degrees)) * 0.017453292519943278)); };
    // Values such as 0.1 have no exact binary form, so the expected number must pass through float
    // as the field does. 0.5 and 0.25 are exact and need no cast.
    const std::vector<double> expected = {3, 2.5, 11, 0.25, 4, -9, 1500, 7, 1, radians(90), radians(45), 12, 1, 2,
                                          3, 4, 0.75, 0.5, 900, 50, double(0.1f), double(0.2f), double(0.3f),
                                          double(0.4f), 0.5, double(0.6f), 12, 1};
    EXPECT_EQ(Numbers(*def), expected);
    EXPECT_EQ(def->textura, "humo.tga");

    ASSERT_EQ(LoadDebrisText("clase d{Gravetat=-10;Colisio_Objectes=1;Colisio_Terra=2;Coeficient_Restitucio=0.5;"
                             "Coeficient_Friccio=0.25;Radi_Energia=300;Masa_Total=40;Expansiva=0.75;"
                             "Velocitat_RotacioX=180;Velocitat_RotacioY=90;Velocitat_RotacioZ=45;"
                             "Inicia_Desaparicio=5;Alpha_Inicial=0.5;Temps_Total=800;Vida=250;AfectaMetralleta=0.1;"
                             "AfectaAP=0.2;AfectaHE=0.3;AfectaPH=0.4;AfectaExpansiva=0.5;AfectaAvion=0.6;"
                             "Resistencia_Colision=70;Danyo_Expansiva=80;Radio_Expansiva=90;Energia_Expansiva=100;"
                             "Explota_Con_Colision=1;Puntuacion=500;Sombra=1;Sample_Impacto_Metralla=3;"
                             "Sample_Impacto_Obus=4;Sample_Explosion=-1;Veo_Objeto=3;}"),
              0);
    const DebrisDef* debris = FindDebrisDef(TheEffectDefinitions.debrisDefs, "d");
    ASSERT_NE(debris, nullptr);
    const DebrisPhysics& p = debris->physics;
    // The three rotation speeds are given in degrees and kept in radians: 180 becomes pi in single
    // precision, 90 half of it and 45 a quarter. The other values are kept as written.
    EXPECT_EQ((std::vector<double>{p.gravetat, double(p.colisioObjectes), double(p.colisioTerra),
                                   p.coeficientRestitucio, p.coeficientFriccio, p.radiEnergia, p.masaTotal,
                                   p.expansiva, p.velocitatRotacio[0], p.velocitatRotacio[1],
                                   p.velocitatRotacio[2], p.iniciaDesaparicio, p.alphaInicial, p.tempsTotal}),
              (std::vector<double>{-10, 1, 2, 0.5, 0.25, 300, 40, 0.75, double(float(M_PI)), radians(90),
                                   radians(45), 5, 0.5, 800}));
    const DamageBlock& d = debris->damage;
    // A negative sample number has to survive the reading: the -1 of Sample_Explosion must arrive
    // as -1, not as the default 0.
    EXPECT_EQ((std::vector<double>{d.vida, d.afectaMetralleta, d.afectaAP, d.afectaHE, d.afectaPH,
                                   d.afectaExpansiva, d.afectaAvion, d.resistenciaColision, d.danyoExpansiva,
                                   d.radioExpansiva, d.energiaExpansiva, double(d.explotaConColision),
                                   double(d.puntuacion), double(d.sombra), double(d.sampleImpactoMetralla),
                                   double(d.sampleImpactoObus), double(d.sampleExplosion), double(d.veoObjeto)}),
              (std::vector<double>{250, double(0.1f), double(0.2f), double(0.3f), double(0.4f), 0.5,
                                   double(0.6f), 70, 80, 90, 100, 1, 500, 1, 3, 4, -1, 3}));
}

TEST_F(EffectDefinitionsTest, TheDebrisDefaults) {
    ASSERT_EQ(LoadDebrisText("clase Caja{}"), 0);
    // The class is written "Caja" but found as "caja", because debris names are stored in lower
    // case.
    const DebrisDef* def = FindDebrisDef(TheEffectDefinitions.debrisDefs, "caja");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->physics.gravetat, -682.0f);
    EXPECT_EQ(def->physics.radiEnergia, 1000.0f);
    EXPECT_EQ(def->physics.masaTotal, 100.0f);
    EXPECT_EQ(def->physics.expansiva, 0.4f);
    // Already radians: not converted again.
    EXPECT_EQ(def->physics.velocitatRotacio[0], 0.01f);
    EXPECT_EQ(def->physics.velocitatRotacio[1], 0.05f);
    EXPECT_EQ(def->physics.velocitatRotacio[2], 0.02f);
    EXPECT_EQ(def->physics.alphaInicial, 1.0f);
    EXPECT_EQ(def->physics.tempsTotal, 3000.0f);
    EXPECT_EQ(def->damage.vida, 100.0f);
    // The damage defaults matter to the data files: a class that says nothing has 100 of vida,
    // cannot be crushed (-1), and has explosion sample 0 rather than silence.
    EXPECT_EQ(def->damage.resistenciaColision, -1.0f);
    EXPECT_EQ(def->damage.afectaAvion, 1.0f);
    EXPECT_EQ(def->damage.sampleExplosion, 0);
    for (const ParticleSystemDef* system : def->damage.sistemaExplosion) EXPECT_EQ(system, nullptr);
}

TEST_F(EffectDefinitionsTest, MalformedValuesKeepToTheirRules) {
    struct Case {
        const char* source;
        std::vector<double> expected;  // density, life, initial size, colour final
    };
    const Case cases[] = {
        // A text where a number belongs gives 0, in floats and integers.
        {"clase S{Density=abc;Life_Initial=xyz;}", {0, 0, 10, 10, 1, 1, 1}},
        // Short lists keep the fields they do not reach; an empty list keeps
        // a scalar.
        {"clase S{initial_size=[5];color_final=[0.5,0.25];Density=[];}", {1, 3000, 5, 10, 0.5, 0.25, 1}},
        // A list for a scalar takes its first value; an integer key takes a
        // float's truncation.
        {"clase S{Density=[7,8];Life_Initial=2.9;}", {7, 2, 10, 10, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        // Every case defines its own "S"; emptying the list first means that the one found comes
        // from this case.
        FreeEffectDefinitions();
        ASSERT_EQ(LoadSystemsText(c.source), 0) << c.source;
        const ParticleSystemDef* def = System("S");
        ASSERT_NE(def, nullptr);
        // The second case shows the partial lists: initial_size=[5] gives 5 and keeps the default
        // 10, two colour values leave the third at 1, and the empty list leaves the density at 1.
        EXPECT_EQ((std::vector<double>{def->density, double(def->lifeInitial), def->initialSize[0], def->initialSize[1],
                                       def->colorFinal[0], def->colorFinal[1], def->colorFinal[2]}),
                  c.expected)
            << c.source;
    }
}

TEST_F(EffectDefinitionsTest, HalfATurnInDegreesIsPiInSinglePrecision) {
    ASSERT_EQ(LoadSystemsText("clase S{Rotation_velocity=180;Rotation_increm=-360;}"), 0);
    EXPECT_EQ(System("S")->rotationVelocity, static_cast<float>(M_PI));
    // The sign is kept and a full turn is not wrapped: -360 gives -2 pi, not 0.
    EXPECT_EQ(System("S")->rotationIncrem, static_cast<float>(-2 * M_PI));
}

TEST_F(EffectDefinitionsTest, CloneOfNothingKeepsTheDefaultsThenTheClassKeys) {
    // No class called "Nada" exists here, and the load still succeeds: a clone without a source is
    // not an error.
    ASSERT_EQ(LoadSystemsText("clase B{Clone=Nada;Energy=3;}"), 0);
    // A default-constructed record supplies the expected values, so this test need not change when
    // a default does.
    ParticleSystemValues expected;
    expected.energy = 3;
    EXPECT_EQ(Numbers(*System("B")), Numbers(expected));
}

TEST_F(EffectDefinitionsTest, ACloneDiffersOnlyInWhatItSets) {
    // B sets one key more than its source, and C also brings a sub-class, so the two show a shared
    // and a replaced secondary side by side.
    ASSERT_EQ(LoadSystemsText("clase A{Density=40;Gravity=-3;initial_size=[7,8];color_inicial=[0.5,0.6,0.7];"
                              "textura=humo.tga;texfps=9;clase estela{Density=5;}}"
                              "clase B{Clone=A;Energy=99;}"
                              "clase C{Clone=A;Energy=98;clase otra{Density=6;}}"),
              0);
    const ParticleSystemDef* a = System("A");
    const ParticleSystemDef* b = System("B");
    const ParticleSystemDef* c = System("C");
    ASSERT_TRUE(a && b && c);
    std::vector<double> aNumbers = Numbers(*a), bNumbers = Numbers(*b);
    EXPECT_EQ(a->energy, 10.0f);
    EXPECT_EQ(b->energy, 99.0f);
    // The energies differ on purpose, 10 by default in A and 99 in B. With both blanked, every
    // other number must be equal.
    aNumbers[2] = bNumbers[2] = 0;  // the energy
    EXPECT_EQ(aNumbers, bNumbers);
    EXPECT_EQ(b->textura, "humo.tga");
    // The clone takes the texture but keeps its own name; otherwise the look-up of "B" would fail.
    EXPECT_EQ(b->name, "B");
    // The secondary is shared by the copy; a sub-class replaces it.
    ASSERT_NE(a->secondary, nullptr);
    EXPECT_EQ(b->secondary, a->secondary);
    ASSERT_NE(c->secondary, nullptr);
    EXPECT_NE(c->secondary, a->secondary);
    EXPECT_EQ(c->secondary->density, 6.0f);
    // C's sub-class gets a new object instead of writing into the shared one, so A, and B with it,
    // still has 5.
    EXPECT_EQ(a->secondary->density, 5.0f);
    // Newest first.
    EXPECT_EQ(TheEffectDefinitions.particleSystems.head, c);
    EXPECT_EQ(TheEffectDefinitions.particleSystems.count, 3u);
}

TEST_F(EffectDefinitionsTest, CloningItsOwnNameFindsItself) {
    // The new class is linked before the look-up, so it copies nothing.
    ASSERT_EQ(LoadSystemsText("clase A{Energy=5;} clase A{Clone=A;Density=7;}"), 0);
    // The energy is the default 10 and not the 5 of the first "A": the search meets the new class
    // itself, which still holds its defaults.
    EXPECT_EQ(System("A")->energy, 10.0f);
    EXPECT_EQ(System("A")->density, 7.0f);
    // The later duplicate wins.
    EXPECT_EQ(TheEffectDefinitions.particleSystems.count, 2u);
}

TEST_F(EffectDefinitionsTest, DebrisCloneIsLowerCasedAndCopiesBeforeNaming) {
    // Both the class name "Base" and the value "BASE" become "base", so the clone finds its source
    // whatever the case. The two classes called "casa" try the case of a class cloning its own
    // name.
    ASSERT_EQ(LoadDebrisText("clase Base{Vida=500;Sample_Explosion=-1;}"
                             "clase Farmhouse_02{Clone=BASE;Puntuacion=10;}"
                             "clase Casa{Vida=7;} clase casa{Clone=Casa;Puntuacion=3;}"),
              0);
    const DebrisDef* farmhouse = FindDebrisDef(TheEffectDefinitions.debrisDefs, "farmhouse_02");
    ASSERT_NE(farmhouse, nullptr);
    EXPECT_EQ(farmhouse->damage.vida, 500.0f);
    EXPECT_EQ(farmhouse->damage.sampleExplosion, -1);
    EXPECT_EQ(farmhouse->damage.puntuacion, 10);
    // Cloning its own name copies the earlier class of that name.
    const DebrisDef* casa = FindDebrisDef(TheEffectDefinitions.debrisDefs, "casa");
    ASSERT_NE(casa, nullptr);
    // Particle systems behave the other way round. Here the copy is made before the new class has
    // its name, so the search still finds the earlier one: vida 7 comes from it and puntuacion 3
    // from the new class.
    EXPECT_EQ(casa->damage.vida, 7.0f);
    EXPECT_EQ(casa->damage.puntuacion, 3);
    // The look-up does not lower the case of what it is given, so a caller must pass a name that
    // is already a key.
    EXPECT_EQ(FindDebrisDef(TheEffectDefinitions.debrisDefs, "Casa"), nullptr);
}

TEST_F(EffectDefinitionsTest, SistemaKeysFindTheirFiveSystems) {
    // The systems are loaded first because the pointers are checked right after the debris is
    // read, with no call to BindEffectDefinitions in between.
    ASSERT_EQ(LoadSystemsText("clase Expl_1{} clase Expl_2{} clase expl_3{}"), 0);
    // The base "Expl" stands for "Expl_1" to "Expl_5", and slot n - 1 holds number n. "copia" has
    // no such key of its own, so its pointers can come only from the clone.
    ASSERT_EQ(LoadDebrisText("clase tanque{Sistema_Explosion=Expl;Sistema_Impacto_Obus_HE=Nada;}"
                             "clase copia{Clone=tanque;}"),
              0);
    for (const char* name : {"tanque", "copia"}) {
        const DebrisDef* def = FindDebrisDef(TheEffectDefinitions.debrisDefs, name);
        ASSERT_NE(def, nullptr);
        const auto& systems = def->damage.sistemaExplosion;
        EXPECT_EQ(systems[0], System("Expl_1"));
        EXPECT_EQ(systems[1], System("Expl_2"));
        // Without these two checks the equalities above would also pass if both sides were null.
        EXPECT_NE(systems[0], nullptr);
        EXPECT_NE(systems[1], nullptr);
        // The look-up is case-sensitive: "expl_3" is not "Expl_3".
        EXPECT_EQ(systems[2], nullptr);
        EXPECT_EQ(systems[3], nullptr);
        EXPECT_EQ(systems[4], nullptr);
        // "Nada" leaves all five slots null and does not fail the load.
        for (const ParticleSystemDef* system : def->damage.sistemaImpactoObusHE) EXPECT_EQ(system, nullptr);
    }
}

TEST_F(EffectDefinitionsTest, LookUpsAreExact) {
    ASSERT_EQ(LoadSystemsText("clase Humo{Energy=1;} clase Humo{Energy=2;}"), 0);
    EXPECT_EQ(System("humo"), nullptr);
    // Not even a trailing space is trimmed.
    EXPECT_EQ(System("Humo "), nullptr);
    ASSERT_NE(System("Humo"), nullptr);
    // Both classes stay in the list; the later one stands in front and is found.
    EXPECT_EQ(System("Humo")->energy, 2.0f);
}

TEST_F(EffectDefinitionsTest, DefinitionKeysLowerCaseInAsciiAndJoinWords) {
    // Spaces become underscores and ASCII capitals become small letters, which turns a type's
    // display name into the class name that the debris file must use.
    EXPECT_EQ(MakeDefinitionKey("farmhouse 02"), "farmhouse_02");
    EXPECT_EQ(MakeDefinitionKey("US Ambulance"), "us_ambulance");
    EXPECT_EQ(MakeDefinitionKey("hanomagSdkfz251x3 cannon75"), "hanomagsdkfz251x3_cannon75");
    EXPECT_EQ(MakeDefinitionKey("\xC9t\xC9"), "\xC9t\xC9");  // bytes above ASCII stay
    EXPECT_EQ(MakeDefinitionKey(""), "");
}

// A gfx3d source with a class for every type key but the ones left out.
std::string AllTypeClasses(const std::vector<std::string>& without = {}) {
    // The names to leave out must be given as keys, such as "pilon_wallstone_3", since they are
    // compared after the conversion. An empty list yields a source that binds every type.
    std::string source;
    auto add = [&](const std::string& key) {
        if (std::find(without.begin(), without.end(), key) == without.end()) source += "clase " + key + "{}\n";
    };
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t) add(MakeDefinitionKey(VehicleTypeName(t)));
    for (uint32_t t = 0; t < kMapObjectTypeCount; ++t) add(MakeDefinitionKey(kMapObjectTypeNames[t]));
    return source;
}

TEST_F(EffectDefinitionsTest, TypesBindToTheirKeysAndTheRestAreListed) {
    ASSERT_EQ(LoadDebrisText("clase Farmhouse_02{Vida=5;} clase us_ambulance{Vida=6;}"), 0);
    BindEffectDefinitions();
    // The index is the type number: object 12 is "farmhouse 02", and vehicle 6 below is "US
    // Ambulance".
    const EffectBinding& farmhouse = TheEffectDefinitions.objects[12];
    ASSERT_NE(farmhouse.debris, nullptr);
    // The binding points into the definition instead of copying it, so it is valid only as long as
    // the debris list is.
    EXPECT_EQ(farmhouse.damage, &farmhouse.debris->damage);
    EXPECT_EQ(farmhouse.damage->vida, 5.0f);
    const EffectBinding& ambulance = TheEffectDefinitions.vehicles[6];
    ASSERT_NE(ambulance.debris, nullptr);
    EXPECT_EQ(ambulance.damage->vida, 6.0f);
    EXPECT_EQ(TheEffectDefinitions.vehicles[0].debris, nullptr);
    EXPECT_EQ(TheEffectDefinitions.vehicles[0].damage, nullptr);
    const std::vector<std::string>& unbound = TheEffectDefinitions.unboundKeys;
    // Two of the 229 types are bound, which leaves 227.
    ASSERT_EQ(unbound.size(), kVehicleTypeCount + kMapObjectTypeCount - 2);
    EXPECT_EQ(unbound.front(), "sherman");
    // Type 6 is bound and missing from the list, so from here on each vehicle stands one place
    // before its type number: entry 6 is type 7.
    EXPECT_EQ(unbound[6], "us_truck");  // vehicles first, in type order, without the bound one
    EXPECT_EQ(unbound.back(), "arbusto09");
}

TEST_F(EffectDefinitionsTest, AllTypesBindButTheOneLeftOut) {
    ASSERT_EQ(LoadDebrisText(AllTypeClasses({"pilon_wallstone_3"})), 0);
    BindEffectDefinitions();
    EXPECT_EQ(TheEffectDefinitions.unboundKeys, std::vector<std::string>{"pilon_wallstone_3"});
    // Without this, the second load would add its classes to those of the first instead of
    // starting from nothing.
    FreeEffectDefinitions();
    ASSERT_EQ(LoadDebrisText(AllTypeClasses()), 0);
    BindEffectDefinitions();
    EXPECT_TRUE(TheEffectDefinitions.unboundKeys.empty());
    for (const EffectBinding& binding : TheEffectDefinitions.objects) EXPECT_NE(binding.damage, nullptr);
    for (const EffectBinding& binding : TheEffectDefinitions.vehicles) EXPECT_NE(binding.damage, nullptr);
}

TEST_F(EffectDefinitionsTest, ASharedSecondaryIsFreedOnce) {
    // Under the sanitizers a second free or a leak fails the run.
    ASSERT_EQ(LoadSystemsText("clase A{clase s{Energy=1;}} clase B{Clone=A;} clase C{Clone=B;}"), 0);
    // C is a clone of a clone and still points at A's secondary.
    EXPECT_EQ(System("C")->secondary.get(), System("A")->secondary.get());
    // The three owners are A, B and C; the get() calls above take no share. A copy of the pointer
    // kept anywhere else would raise the count.
    EXPECT_EQ(System("A")->secondary.use_count(), 3);
    FreeEffectDefinitions();
    EXPECT_EQ(TheEffectDefinitions.particleSystems.count, 0u);
    EXPECT_EQ(TheEffectDefinitions.particleSystems.head, nullptr);
}

// Files in a folder of their own, which is the working folder meanwhile.
class DefinitionFilesTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        start_ = std::filesystem::current_path();
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("effect_definitions_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_ / "miscelanea");
        // The loader looks for "miscelanea/..." from the working folder, so this is what makes it
        // read the test's files.
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        // The test must step out of the folder before deleting it, or the process would be left in
        // a working folder that no longer exists.
        std::filesystem::current_path(start_);
        std::filesystem::remove_all(folder_);
        EffectsTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before a test loads it.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    std::filesystem::path start_, folder_;
};

TEST_F(DefinitionFilesTest, AnUnparsableFileLeavesAnEmptyListAndSaysWhere) {
    Write("miscelanea/gfx.kfg", "clase A{Energy=1;}\nclase B{\nEnergy=#;\n}\n");
    testing::internal::CaptureStderr();
    const int32_t result = LoadParticleSystems(TheEffectDefinitions.particleSystems, "miscelanea/gfx.kfg");
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -3);
    // Class "A" on the first line is sound, yet it is not kept either: a file is taken whole or
    // not at all.
    EXPECT_EQ(TheEffectDefinitions.particleSystems.count, 0u);
    // The '#' stands on the third line of the text, counted from 1.
    EXPECT_NE(message.find("miscelanea/gfx.kfg:3:"), std::string::npos) << message;
}

TEST_F(DefinitionFilesTest, LoadingBothFilesBindsTheTypes) {
    Write("miscelanea/gfx.kfg", "clase Expl_1{Energy=4;}");
    // AllTypeClasses already holds a plain "church", so the one appended is a duplicate that
    // carries the explosion.
    Write("miscelanea/gfx3d.kfg", AllTypeClasses({"sherman"}) + "clase church{Sistema_Explosion=Expl;}");
    LoadEffectDefinitions("Textures/");
    EXPECT_EQ(TheEffectDefinitions.textureFolder, "Textures/");
    // LoadEffectDefinitions does the binding itself, so no separate call is needed before reading
    // the unbound keys.
    EXPECT_EQ(TheEffectDefinitions.unboundKeys, std::vector<std::string>{"sherman"});
    // The later "church" is found first.
    EXPECT_EQ(TheEffectDefinitions.objects[2].damage->sistemaExplosion[0], System("Expl_1"));
    FreeEffectDefinitions();
    EXPECT_EQ(TheEffectDefinitions.debrisDefs.count, 0u);
    // Freeing must clear the bindings as well as the lists; they would otherwise point at deleted
    // definitions.
    EXPECT_EQ(TheEffectDefinitions.objects[2].debris, nullptr);
    EXPECT_EQ(TheEffectDefinitions.textureFolder, "");
}

TEST_F(DefinitionFilesTest, MissingFilesLeaveEveryTypeUnbound) {
    testing::internal::CaptureStderr();
    LoadEffectDefinitions("Textures/");
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TheEffectDefinitions.particleSystems.count, 0u);
    EXPECT_EQ(TheEffectDefinitions.unboundKeys.size(), kVehicleTypeCount + kMapObjectTypeCount);
    EXPECT_NE(message.find("miscelanea/gfx.kfg"), std::string::npos);
    // Both paths appear, so a failure on the first file does not keep the second from being tried.
    EXPECT_NE(message.find("miscelanea/gfx3d.kfg"), std::string::npos);
}

}  // namespace
}  // namespace effects_tests
