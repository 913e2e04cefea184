// The effect definitions of the battle: the particle systems of
// "miscelanea/gfx.kfg" and the destruction definitions of
// "miscelanea/gfx3d.kfg", bound to the vehicle and map-object types.
//
// Stand-in until the effect definitions land: nothing is loaded, every list
// stays empty, and no type is reported unbound.
#pragma once

#include <string>
#include <vector>

#include "battle/simulation/common/LinkedList.h"

// One class of "miscelanea/gfx.kfg": the stand-in keeps only its name.
struct ParticleSystemDef {
    std::string name;
    ParticleSystemDef* next = nullptr;
};

struct EffectDefinitions {
    LinkedList<ParticleSystemDef> particleSystems;
    // The keys of the types left unbound, vehicles first, each in type order.
    std::vector<std::string> unboundKeys;
    std::string textureFolder;  // of the particle textures
};

extern EffectDefinitions TheEffectDefinitions;

// Will keep the folder, load both files and bind every vehicle and
// map-object type; the stand-in keeps the folder only.
void LoadEffectDefinitions(const char* textureFolder);
// Frees both lists and clears the bindings.
void FreeEffectDefinitions();
