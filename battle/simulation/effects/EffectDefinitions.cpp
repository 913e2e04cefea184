// Stand-in bodies until the effect definitions land.
#include "battle/simulation/effects/EffectDefinitions.h"

EffectDefinitions TheEffectDefinitions;

void LoadEffectDefinitions(const char* textureFolder) { TheEffectDefinitions.textureFolder = textureFolder; }

void FreeEffectDefinitions() {
    TheEffectDefinitions.particleSystems.DeleteAll();
    TheEffectDefinitions.unboundKeys.clear();
    TheEffectDefinitions.textureFolder.clear();
}
