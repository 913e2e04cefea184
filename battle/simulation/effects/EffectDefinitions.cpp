/*
 * Turns the parsed classes of the two effect files into linked lists of definitions and ties
 * vehicle and map-object types to them by name. A definition starts from its defaults, then takes
 * the values of the one it clones, and last the keys written in its own class. Particle systems
 * have to be loaded first, because the debris definitions resolve system names to raw pointers
 * into that list. The bindings in turn point into the debris list, so whoever frees or reloads a
 * list must also rebuild what points into it.
 */
#include "battle/simulation/effects/EffectDefinitions.h"

#include <cstdio>

#include "battle/simulation/config/ConfigLanguage.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"

// LoadDebrisDefs and BindType reach for this object directly, so definitions built into another
// list are not seen by the binding.
EffectDefinitions TheEffectDefinitions;

namespace {

constexpr const char* kParticleSystemsPath = "miscelanea/gfx.kfg";
constexpr const char* kDebrisDefsPath = "miscelanea/gfx3d.kfg";
constexpr double kDegreesToRadians = 0.017453292519943278;

// Compares ranges by hand instead of calling tolower, so the result does not depend on the locale
// and bytes outside A to Z pass through unchanged.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Takes over an element made with new, which the list's DeleteAll later frees. Since lookups start
// at the head, a name defined twice resolves to the class that came last in the file.
template <class T>
void PushFront(LinkedList<T>& list, T* element) {
    element->next = list.head;
    list.head = element;
    ++list.count;
}

// Value `index` of the key, or null when the key is absent or shorter: the
// field then keeps what it has.
const ConfigValue* KeyValue(const ConfigClass& config, const char* key, int index = 0) {
    const ConfigVariable* variable = config.FindVariable(key);
    return variable ? variable->GetValue(index) : nullptr;
}

// Scalars take the number whatever the value's kind (a text gives 0).
void ReadFloat(const ConfigClass& config, const char* key, float& field) {
    if (const ConfigValue* value = KeyValue(config, key)) field = value->floatValue;
}

void ReadInt(const ConfigClass& config, const char* key, int32_t& field) {
    if (const ConfigValue* value = KeyValue(config, key)) field = value->intValue;
}

// Written in degrees, kept in radians: 180 gives f32(pi).
void ReadDegrees(const ConfigClass& config, const char* key, float& field) {
    if (const ConfigValue* value = KeyValue(config, key)) {
        field = static_cast<float>(static_cast<double>(value->floatValue) * kDegreesToRadians);
    }
}

// The elements are independent: an "initial_size" with one value sets the width and leaves the
// height at its default or cloned value.
void ReadFloats(const ConfigClass& config, const char* key, float* fields, int count) {
    for (int i = 0; i < count; ++i) {
        if (const ConfigValue* value = KeyValue(config, key, i)) fields[i] = value->floatValue;
    }
}

void ReadText(const ConfigClass& config, const char* key, std::string& field) {
    if (const ConfigValue* value = KeyValue(config, key)) field = value->text;
}

// The systems "<base>_1" to "<base>_5" of a "Sistema_*" key.
void ReadSystems(const ConfigClass& config, const char* key, const LinkedList<ParticleSystemDef>& systems,
                 const ParticleSystemDef* (&fields)[kSystemsPerGroup]) {
    // Without the key the five fields stay as they are, cloned pointers included. With it all five
    // are overwritten, and a number that has no system becomes null even where the clone had one.
    const ConfigValue* value = KeyValue(config, key);
    if (!value) return;
    for (int n = 1; n <= kSystemsPerGroup; ++n) {
        fields[n - 1] = FindParticleSystemDef(systems, value->text + "_" + std::to_string(n));
    }
}

// A negative result other than -1 is a negated line number: -12 prints as "path:12:". Results of 0
// and above print nothing.
void ReportLoad(const char* path, int32_t result) {
    if (result == -1) {
        std::fprintf(stderr, "%s: can't open the file; no definitions are loaded from it\n", path);
    } else if (result < 0) {
        std::fprintf(stderr, "%s:%d: can't parse the file; no definitions are loaded from it\n", path, -result);
    }
}

// Both pointers lead into the same list element, the damage block being a member of the
// definition, so they become invalid together when the debris list is emptied.
void BindType(const char* typeName, EffectBinding& binding) {
    const std::string key = MakeDefinitionKey(typeName);
    DebrisDef* def = FindDebrisDef(TheEffectDefinitions.debrisDefs, key);
    binding.debris = def;
    binding.damage = def ? &def->damage : nullptr;
    if (!def) TheEffectDefinitions.unboundKeys.push_back(key);
}

}  // namespace

ParticleSystemDef* FindParticleSystemDef(const LinkedList<ParticleSystemDef>& list, const std::string& name) {
    for (ParticleSystemDef* def = list.head; def; def = def->next) {
        if (def->name == name) return def;
    }
    return nullptr;
}

DebrisDef* FindDebrisDef(const LinkedList<DebrisDef>& list, const std::string& name) {
    for (DebrisDef* def = list.head; def; def = def->next) {
        if (def->name == name) return def;
    }
    return nullptr;
}

std::string MakeDefinitionKey(const std::string& typeName) {
    std::string key = LowerAscii(typeName);
    for (char& c : key) {
        if (c == ' ') c = '_';
    }
    return key;
}

// Works as an overlay: an absent key leaves the field alone, which is what lets cloned values
// survive. Numbers are stored as written; their ranges are checked later, when
// ParticleEmitter::Start runs.
void ReadParticleSystemKeys(const ConfigClass& config, ParticleSystemDef& def) {
    ReadInt(config, "BillboardType", def.billboardType);
    ReadFloat(config, "Density", def.density);
    ReadFloat(config, "Energy", def.energy);
    ReadFloat(config, "Energy_lost", def.energyLost);
    ReadFloat(config, "Expansive", def.expansive);
    ReadFloat(config, "Gravity", def.gravity);
    ReadInt(config, "Life_Initial", def.lifeInitial);
    ReadInt(config, "Life_variation", def.lifeVariation);
    ReadInt(config, "loop", def.loop);
    ReadDegrees(config, "Rotation_velocity", def.rotationVelocity);
    ReadDegrees(config, "Rotation_increm", def.rotationIncrem);
    ReadFloat(config, "Radio", def.radio);
    ReadFloats(config, "initial_size", def.initialSize, 2);
    ReadFloats(config, "final_size", def.finalSize, 2);
    ReadFloat(config, "initial_alpha", def.initialAlpha);
    ReadFloat(config, "final_alpha", def.finalAlpha);
    ReadInt(config, "Total_Time", def.totalTime);
    ReadInt(config, "Max_particles", def.maxParticles);
    ReadFloats(config, "color_final", def.colorFinal, 3);
    ReadFloats(config, "color_inicial", def.colorInicial, 3);
    ReadText(config, "textura", def.textura);
    ReadInt(config, "texfps", def.texfps);
    ReadInt(config, "texloop", def.texloop);
}

// Fills both halves of the definition from one flat class. The system pointers it stores refer to
// elements of `systems`, which must therefore outlive the definition's use.
void ReadDebrisKeys(const ConfigClass& config, DebrisDef& def, const LinkedList<ParticleSystemDef>& systems) {
    DebrisPhysics& physics = def.physics;
    ReadFloat(config, "Gravetat", physics.gravetat);
    ReadInt(config, "Colisio_Objectes", physics.colisioObjectes);
    ReadInt(config, "Colisio_Terra", physics.colisioTerra);
    ReadFloat(config, "Coeficient_Restitucio", physics.coeficientRestitucio);
    ReadFloat(config, "Coeficient_Friccio", physics.coeficientFriccio);
    ReadFloat(config, "Radi_Energia", physics.radiEnergia);
    ReadFloat(config, "Masa_Total", physics.masaTotal);
    ReadFloat(config, "Expansiva", physics.expansiva);
    ReadDegrees(config, "Velocitat_RotacioX", physics.velocitatRotacio[0]);
    ReadDegrees(config, "Velocitat_RotacioY", physics.velocitatRotacio[1]);
    ReadDegrees(config, "Velocitat_RotacioZ", physics.velocitatRotacio[2]);
    ReadFloat(config, "Inicia_Desaparicio", physics.iniciaDesaparicio);
    ReadFloat(config, "Alpha_Inicial", physics.alphaInicial);
    ReadFloat(config, "Temps_Total", physics.tempsTotal);

    DamageBlock& damage = def.damage;
    ReadFloat(config, "Vida", damage.vida);
    ReadFloat(config, "AfectaMetralleta", damage.afectaMetralleta);
    ReadFloat(config, "AfectaAP", damage.afectaAP);
    ReadFloat(config, "AfectaHE", damage.afectaHE);
    ReadFloat(config, "AfectaPH", damage.afectaPH);
    ReadFloat(config, "AfectaExpansiva", damage.afectaExpansiva);
    ReadFloat(config, "AfectaAvion", damage.afectaAvion);
    ReadFloat(config, "Resistencia_Colision", damage.resistenciaColision);
    ReadFloat(config, "Danyo_Expansiva", damage.danyoExpansiva);
    ReadFloat(config, "Radio_Expansiva", damage.radioExpansiva);
    ReadFloat(config, "Energia_Expansiva", damage.energiaExpansiva);
    ReadInt(config, "Explota_Con_Colision", damage.explotaConColision);
    ReadInt(config, "Puntuacion", damage.puntuacion);
    ReadInt(config, "Sombra", damage.sombra);
    ReadInt(config, "Sample_Impacto_Metralla", damage.sampleImpactoMetralla);
    ReadInt(config, "Sample_Impacto_Obus", damage.sampleImpactoObus);
    ReadInt(config, "Sample_Explosion", damage.sampleExplosion);
    ReadInt(config, "Veo_Objeto", damage.veoObjeto);
    ReadSystems(config, "Sistema_Impacto_Metralla", systems, damage.sistemaImpactoMetralla);
    ReadSystems(config, "Sistema_Impacto_Obus_AP", systems, damage.sistemaImpactoObusAP);
    ReadSystems(config, "Sistema_Impacto_Obus_HE", systems, damage.sistemaImpactoObusHE);
    ReadSystems(config, "Sistema_Impacto_Obus_PH", systems, damage.sistemaImpactoObusPH);
    ReadSystems(config, "Sistema_Explosion", systems, damage.sistemaExplosion);
}

// Classes are handled in file order, so "Clone" can refer only to a definition that is already in
// the list; a name that first appears further down is not found and the defaults remain.
void BuildParticleSystems(LinkedList<ParticleSystemDef>& list, const ConfigClass& root) {
    for (int i = 0; i < root.GetSubClassCount(); ++i) {
        const ConfigClass& config = *root.GetSubClass(i);
        ParticleSystemDef* def = new ParticleSystemDef;
        def->name = config.GetName();
        PushFront(list, def);
        // The copy keeps the new definition's own name and place; cloning its
        // own name finds itself and copies nothing.
        if (const ConfigValue* clone = KeyValue(config, "Clone")) {
            if (const ParticleSystemDef* source = FindParticleSystemDef(list, clone->text); source && source != def) {
                std::string name = std::move(def->name);
                // The assignment below copies the link too. With the list C, B, A and C cloning A,
                // C would take A's null link and cut B and A off the list, so the link is saved
                // here and put back.
                ParticleSystemDef* next = def->next;
                *def = *source;
                def->name = std::move(name);
                def->next = next;
            }
        }
        // Has to follow the copy, or the cloned values would overwrite the ones written in this
        // class.
        ReadParticleSystemKeys(config, *def);
        // Only the first sub-class counts. A class without one keeps the secondary it shares with
        // its clone source.
        if (const ConfigClass* sub = config.GetSubClass(0)) {
            // A new object replaces the shared one instead of being written into it, so the clone
            // source keeps its own secondary unchanged. It starts from the defaults, its own
            // "Clone" is not looked at, and as it is not linked into the list it cannot be found
            // by name.
            auto secondary = std::make_shared<ParticleSystemDef>();
            secondary->name = sub->GetName();
            ReadParticleSystemKeys(*sub, *secondary);
            def->secondary = std::move(secondary);
        }
    }
}

void BuildDebrisDefs(LinkedList<DebrisDef>& list, const ConfigClass& root,
                     const LinkedList<ParticleSystemDef>& systems) {
    for (int i = 0; i < root.GetSubClassCount(); ++i) {
        const ConfigClass& config = *root.GetSubClass(i);
        DebrisDef* def = new DebrisDef;
        // Copied before the new one is named and linked: a class that clones
        // its own name copies an earlier class of that name.
        if (const ConfigValue* clone = KeyValue(config, "Clone")) {
            // The stored names are lower-cased, so the clone name has to be as well; particle
            // systems, by contrast, match with their case.
            if (const DebrisDef* source = FindDebrisDef(list, LowerAscii(clone->text))) *def = *source;
        }
        def->name = LowerAscii(config.GetName());
        // Also replaces the link that the copy above brought over from the source, which is why it
        // need not be saved here.
        PushFront(list, def);
        ReadDebrisKeys(config, *def, systems);
    }
}

int32_t LoadParticleSystems(LinkedList<ParticleSystemDef>& list, const char* path) {
    // Pointers to the old systems, such as those in debris definitions loaded earlier, are invalid
    // from here on, even if the new file fails to load.
    list.DeleteAll();
    ConfigClass root;
    const int32_t result = root.LoadFile(path, 0);
    ReportLoad(path, result);
    if (result < 0) return result;
    BuildParticleSystems(list, root);
    return result;
}

// The systems come from the global list and not from the caller, so that list must be filled by
// now; while it is empty, a "Sistema_*" key yields five nulls.
int32_t LoadDebrisDefs(LinkedList<DebrisDef>& list, const char* path) {
    list.DeleteAll();
    ConfigClass root;
    const int32_t result = root.LoadFile(path, 0);
    ReportLoad(path, result);
    if (result < 0) return result;
    BuildDebrisDefs(list, root, TheEffectDefinitions.particleSystems);
    return result;
}

// Can be run again after a reload: the unbound keys are cleared first so they do not pile up, and
// each binding is overwritten, with nulls where no definition matches.
void BindEffectDefinitions() {
    EffectDefinitions& state = TheEffectDefinitions;
    state.unboundKeys.clear();
    for (uint32_t t = 0; t < kVehicleTypeCount; ++t) BindType(VehicleTypeName(t), state.vehicles[t]);
    for (uint32_t t = 0; t < kMapObjectTypeCount; ++t) BindType(kMapObjectTypeNames[t], state.objects[t]);
}

// The loaders' results are not passed on. If the debris file fails, the list is empty, so each
// type ends up unbound with its key in unboundKeys. The folder is stored after the freeing, which
// clears it.
void LoadEffectDefinitions(const char* textureFolder) {
    FreeEffectDefinitions();
    TheEffectDefinitions.textureFolder = textureFolder ? textureFolder : "";
    LoadParticleSystems(TheEffectDefinitions.particleSystems, kParticleSystemsPath);
    LoadDebrisDefs(TheEffectDefinitions.debrisDefs, kDebrisDefsPath);
    BindEffectDefinitions();
}

void FreeEffectDefinitions() {
    EffectDefinitions& state = TheEffectDefinitions;
    state.particleSystems.DeleteAll();
    state.debrisDefs.DeleteAll();
    // The bindings hold addresses inside the debris list just deleted, so they must go back to
    // null with it.
    for (EffectBinding& binding : state.vehicles) binding = {};
    for (EffectBinding& binding : state.objects) binding = {};
    state.unboundKeys.clear();
    state.textureFolder.clear();
}
