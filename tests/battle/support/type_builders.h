// The battle tests' type builders: models written by the .3db writer and
// read back, kept for as long as their owner lives, and put into the
// per-type model and definition tables the way the level loader fills
// them; and a type's damage block or destruction definition bound without
// a definitions file. Used by the test fixtures, the benchmarks and the
// fuzz targets, so it asserts nothing itself: a builder that fails returns
// null or false and its caller says what that means.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Model3dbShapes.h"
#include "Model3dbWriter.h"
#include "VehicleSet.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/vehicles/VehicleBindings.h"
#include "engine/models/Model.h"
#include "engine/models/model_fixtures.h"
#include "engine/pipeline/TransformPipeline.h"

namespace battle_support {

// A model read back from a description; null when the writer or the reader
// refuses it.
inline std::unique_ptr<Model> ReadModel(const Model3dbDescription& description) {
    int result = 0;
    std::unique_ptr<Model> model = ReadModelDescription(description, &result);
    return model && result ? std::move(model) : nullptr;
}

// One box node named `name` from min to max, of one plain material.
inline Model3dbDescription BoxDescription(Vector3 min, Vector3 max, const std::string& name = "root") {
    Model3dbDescription d;
    d.materials.push_back(MakePlainMaterial("plain"));
    d.root = MakeBoxNode(name, min, max);
    return d;
}

// The node's matrix in model space; World is the identity afterwards.
inline Matrix4 ModelSpace(Model& model, int32_t node) {
    LoadIdentityMatrix(MatrixSlotWorld);
    model.ApplyNodeTransform(node);
    Matrix4 m;
    GetWorldMatrix(m);
    LoadIdentityMatrix(MatrixSlotWorld);
    return m;
}

// Models and definitions kept until the owner goes, and the type tables
// filled with them. The tables are not cleared when it goes: whoever resets
// the battle does that.
class FixtureTypes {
public:
    // Keeps the model (a null one stays null).
    Model* Own(std::unique_ptr<Model> model) {
        if (!model) return nullptr;
        models_.push_back(std::move(model));
        return models_.back().get();
    }
    Model* Own(const Model3dbDescription& description) { return Own(ReadModel(description)); }

    // The vehicle type's three models in the model table, bound as the level
    // loader binds them; the low-detail model falls back on the detailed one.
    static void InstallVehicleModels(uint32_t type, Model* detailed, Model* lowDetail = nullptr,
                                     Model* wreck = nullptr) {
        const TypeModelSet& set = SetModels(TheTypeModels.vehicles[type], detailed, lowDetail, wreck);
        BindVehicleModelNodes(detailed, type);
        BindLowDetailModelNodes(set.lowDetail, type);
        BindWreckModelNodes(wreck, type);
    }

    // The sample set's three models of the vehicle type; false (and the
    // table left as it was) when one of them cannot be read.
    bool InstallGeneratedVehicle(uint32_t type) {
        Model* detailed = Own(vehicle_set::MakeDetailedModel(type));
        Model* low = Own(vehicle_set::MakeLowDetailModel(type));
        Model* wreck = Own(vehicle_set::MakeWreckModel(type));
        if (!detailed || !low || !wreck) return false;
        InstallVehicleModels(type, detailed, low, wreck);
        return true;
    }

    // The map-object type's models as the level loader keeps them: "cacho"
    // switched off, "fijo" found, the low-detail model the detailed one when
    // there is none.
    static void InstallObjectModels(ObjectId id, Model* detailed, Model* lowDetail = nullptr,
                                    Model* destroyed = nullptr) {
        InstallObjectTypeModels(ObjectTypeIndex(id), detailed, lowDetail, destroyed);
    }
    // The same by the type's index in the map-object tables.
    static void InstallObjectTypeModels(uint32_t type, Model* detailed, Model* lowDetail = nullptr,
                                        Model* destroyed = nullptr) {
        const TypeModelSet& set = SetModels(TheTypeModels.objects[type], detailed, lowDetail, destroyed);
        if (set.cachoNode >= 0) destroyed->nodes[static_cast<size_t>(set.cachoNode)]->enabled = 0;
    }

    // A box from min to max about its origin as the map-object type's
    // detailed and low-detail model, nothing else of the set touched.
    Model* InstallObjectBox(ObjectId id, Vector3 min, Vector3 max) {
        Model* box = Own(BoxDescription(min, max, "box"));
        TypeModelSet& set = TheTypeModels.objects[ObjectTypeIndex(id)];
        set.detailed = set.lowDetail = box;
        return box;
    }

    // A destruction definition of the defaults bound to the map-object type
    // (its debris and its damage block), but "Veo_Objeto" 3, so that what a
    // test places blocks the view.
    DamageBlock& DefineObject(ObjectId id) { return DefineObjectType(ObjectTypeIndex(id)); }
    // The same by the type's index in the map-object tables.
    DamageBlock& DefineObjectType(uint32_t type) {
        DebrisDef& def = NewDefinition();
        def.damage.veoObjeto = 3;
        Bind(TheEffectDefinitions.objects[type], def);
        return def.damage;
    }
    // A destruction definition of the defaults bound to the vehicle type.
    DamageBlock& DefineVehicle(uint32_t type) {
        DebrisDef& def = NewDefinition();
        Bind(TheEffectDefinitions.vehicles[type], def);
        return def.damage;
    }
    // A damage block alone bound to the map-object type, with the given
    // collision reserve and no explosion sample: the type has no
    // destruction definition, so its end spawns no debris.
    DamageBlock& DefineCollisionReserve(ObjectId id, float reserve) {
        blocks_.push_back(std::make_unique<DamageBlock>());
        DamageBlock& block = *blocks_.back();
        block.resistenciaColision = reserve;
        block.sampleExplosion = -1;
        TheEffectDefinitions.objects[ObjectTypeIndex(id)].damage = &block;
        return block;
    }

private:
    // The three models of the set, the low-detail one falling back on the
    // detailed one, and the destroyed one's "cacho" and "fijo" nodes.
    static TypeModelSet& SetModels(TypeModelSet& set, Model* detailed, Model* lowDetail, Model* destroyed) {
        set.detailed = detailed;
        set.lowDetail = lowDetail ? lowDetail : detailed;
        set.destroyed = destroyed;
        set.cachoNode = destroyed ? destroyed->FindNode("cacho") : -1;
        set.fijoNode = destroyed ? destroyed->FindNode("fijo") : -1;
        return set;
    }

    DebrisDef& NewDefinition() {
        definitions_.push_back(std::make_unique<DebrisDef>());
        return *definitions_.back();
    }
    static void Bind(EffectBinding& binding, DebrisDef& def) {
        binding.debris = &def;
        binding.damage = &def.damage;
    }

    std::vector<std::unique_ptr<Model>> models_;
    std::vector<std::unique_ptr<DebrisDef>> definitions_;
    std::vector<std::unique_ptr<DamageBlock>> blocks_;
};

}  // namespace battle_support
