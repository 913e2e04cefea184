// The effect definitions of the battle: the particle systems of
// "miscelanea/gfx.kfg", named by class, and the destruction definitions of
// "miscelanea/gfx3d.kfg", one per vehicle type and map-object type, with
// their debris physics and the damage block the damage model reads. Loaded
// once at start-up; everything else refers to them by pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/simulation/common/LinkedList.h"
#include "battle/simulation/common/TypeModels.h"

class ConfigClass;

// Every number of a particle system, with its default; the emitter keeps a
// copy of these.
struct ParticleSystemValues {
    int32_t billboardType = 6;  // "BillboardType": the billboard flags
    float density = 1.0f;       // "Density": particles per second
    float energy = 10.0f;       // "Energy": initial speed
    float energyLost = 0.5f;    // "Energy_lost": speed lost per second (factor)
    float expansive = 0.0f;     // "Expansive": random spread of the direction
    float gravity = 1.0f;       // "Gravity": vertical acceleration
    int32_t lifeInitial = 3000;   // "Life_Initial", ms
    int32_t lifeVariation = 100;  // "Life_variation", ms
    int32_t loop = 0;             // "loop": 0 or 1
    float rotationVelocity = 0.0f;  // "Rotation_velocity", radians
    float rotationIncrem = 0.0f;    // "Rotation_increm", radians
    float radio = 10.0f;            // "Radio": radius of the emission volume
    float initialSize[2] = {10.0f, 10.0f};  // "initial_size": width, height
    float finalSize[2] = {20.0f, 20.0f};    // "final_size"
    float initialAlpha = 1.0f;  // "initial_alpha"
    float finalAlpha = 0.0f;    // "final_alpha"
    int32_t totalTime = 100000;  // "Total_Time", ms: 0 without end, negative never
    int32_t maxParticles = 400;  // "Max_particles"
    float colorFinal[3] = {1.0f, 1.0f, 1.0f};    // "color_final"
    float colorInicial[3] = {1.0f, 1.0f, 1.0f};  // "color_inicial"
    int32_t texfps = 0;   // "texfps": texture frames per second
    int32_t texloop = 0;  // "texloop": 1 loops the texture animation
};

// One class of "miscelanea/gfx.kfg".
struct ParticleSystemDef : ParticleSystemValues {
    std::string textura;  // "textura"
    std::string name;     // the class name, compared case-sensitively
    ParticleSystemDef* next = nullptr;
    // From the class's first sub-class. Shared: "Clone" copies the
    // reference, and the secondary must still be freed once.
    std::shared_ptr<ParticleSystemDef> secondary;
};

// The debris physics of a destruction definition.
struct DebrisPhysics {
    float gravetat = -682.0f;            // "Gravetat"
    int32_t colisioObjectes = 0;         // "Colisio_Objectes": carried only
    int32_t colisioTerra = 0;            // "Colisio_Terra": carried only
    float coeficientRestitucio = 0.0f;   // "Coeficient_Restitucio": carried only
    float coeficientFriccio = 0.0f;      // "Coeficient_Friccio": speed lost per second (factor)
    float radiEnergia = 1000.0f;         // "Radi_Energia": distance at which a piece gets no speed
    float masaTotal = 100.0f;            // "Masa_Total": divides the energy
    float expansiva = 0.4f;              // "Expansiva": random spread of the direction
    // "Velocitat_RotacioX/Y/Z": largest spin per frame, radians (the
    // defaults are radians already; written values are degrees).
    float velocitatRotacio[3] = {0.01f, 0.05f, 0.02f};
    float iniciaDesaparicio = 0.0f;  // "Inicia_Desaparicio": carried only
    float alphaInicial = 1.0f;       // "Alpha_Inicial": carried only
    float tempsTotal = 3000.0f;      // "Temps_Total", ms: 0 until no piece is left
};

constexpr int kSystemsPerGroup = 5;

// The part of a destruction definition that the damage model, the shots,
// the vehicles and the map objects read.
struct DamageBlock {
    float vida = 100.0f;                // "Vida": health; -1 indestructible
    float afectaMetralleta = 1.0f;      // "AfectaMetralleta"
    float afectaAP = 1.0f;              // "AfectaAP": AP, HVAP and grenades
    float afectaHE = 1.0f;              // "AfectaHE"
    float afectaPH = 1.0f;              // "AfectaPH"
    float afectaExpansiva = 1.0f;       // "AfectaExpansiva": blasts
    float afectaAvion = 1.0f;           // "AfectaAvion": aircraft guns and artillery
    float resistenciaColision = -1.0f;  // "Resistencia_Colision"
    float danyoExpansiva = 0.0f;        // "Danyo_Expansiva": blast damage when it explodes
    float radioExpansiva = 0.0f;        // "Radio_Expansiva"
    float energiaExpansiva = 0.0f;      // "Energia_Expansiva"
    int32_t explotaConColision = 0;     // "Explota_Con_Colision"
    int32_t puntuacion = 0;             // "Puntuacion": score
    int32_t sombra = 0;                 // "Sombra": casts a shadow
    int32_t sampleImpactoMetralla = 0;  // "Sample_Impacto_Metralla" (-1 silent)
    int32_t sampleImpactoObus = 0;      // "Sample_Impacto_Obus"
    int32_t sampleExplosion = 0;        // "Sample_Explosion"
    int32_t veoObjeto = 0;              // "Veo_Objeto": obstacle level
    // "Sistema_*": the systems "<base>_1" to "<base>_5", null where missing.
    const ParticleSystemDef* sistemaImpactoMetralla[kSystemsPerGroup] = {};
    const ParticleSystemDef* sistemaImpactoObusAP[kSystemsPerGroup] = {};
    const ParticleSystemDef* sistemaImpactoObusHE[kSystemsPerGroup] = {};
    const ParticleSystemDef* sistemaImpactoObusPH[kSystemsPerGroup] = {};
    const ParticleSystemDef* sistemaExplosion[kSystemsPerGroup] = {};
};

// One class of "miscelanea/gfx3d.kfg".
struct DebrisDef {
    DebrisPhysics physics;
    std::string name;  // the class name, lower-cased
    DamageBlock damage;
    DebrisDef* next = nullptr;
};

// What a type is bound to: null for both when no class has its key.
struct EffectBinding {
    DebrisDef* debris = nullptr;
    DamageBlock* damage = nullptr;
};

struct EffectDefinitions {
    LinkedList<ParticleSystemDef> particleSystems;  // newest first
    LinkedList<DebrisDef> debrisDefs;               // newest first
    EffectBinding vehicles[kVehicleTypeCount];
    EffectBinding objects[kMapObjectTypeCount];
    // The keys of the types left unbound, vehicles first, each in type order.
    std::vector<std::string> unboundKeys;
    std::string textureFolder;  // of the particle textures
};

extern EffectDefinitions TheEffectDefinitions;

// Keeps the folder, loads "miscelanea/gfx.kfg" and then
// "miscelanea/gfx3d.kfg" (whose "Sistema_*" keys look up the particle
// systems), and binds every vehicle and map-object type.
void LoadEffectDefinitions(const char* textureFolder);
// Frees both lists and clears the bindings: the state of a program that has
// loaded nothing.
void FreeEffectDefinitions();

// Each loader frees what the list held, parses the file and adds one
// definition per top-level class. The parser's result: 0, or below 0 when
// the file cannot be opened or parsed, in which case the list stays empty
// (and a file that could not be parsed is reported on standard error).
int32_t LoadParticleSystems(LinkedList<ParticleSystemDef>& list, const char* path);
int32_t LoadDebrisDefs(LinkedList<DebrisDef>& list, const char* path);
// The same walks over a tree already parsed; the debris walk looks up the
// "Sistema_*" systems in `systems`.
void BuildParticleSystems(LinkedList<ParticleSystemDef>& list, const ConfigClass& root);
void BuildDebrisDefs(LinkedList<DebrisDef>& list, const ConfigClass& root,
                     const LinkedList<ParticleSystemDef>& systems);
// Binds the type names to the destruction definitions of the global state
// and lists the unbound keys.
void BindEffectDefinitions();

// The first definition of exactly that name (case-sensitive), or null.
ParticleSystemDef* FindParticleSystemDef(const LinkedList<ParticleSystemDef>& list, const std::string& name);
// The first definition of exactly that name, already lower-cased, or null.
DebrisDef* FindDebrisDef(const LinkedList<DebrisDef>& list, const std::string& name);
// The name lower-cased (ASCII only) with every blank turned into "_":
// "farmhouse 02" gives "farmhouse_02".
std::string MakeDefinitionKey(const std::string& typeName);

// Apply every key present in the class.
void ReadParticleSystemKeys(const ConfigClass& config, ParticleSystemDef& def);
void ReadDebrisKeys(const ConfigClass& config, DebrisDef& def, const LinkedList<ParticleSystemDef>& systems);

