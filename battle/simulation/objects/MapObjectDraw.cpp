// Drawing a map object: the choice of what to draw (a pure function of the
// object, the camera and the settings, which tests check without a device)
// and the draw that carries it out.
#include <cmath>

#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/WorldMatrixScope.h"
#include "engine/models/Model.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/terrain/GroundPieceList.h"

namespace {

// The shadow ranges of "ShadowVisibility2" 1, 2 and 3; 0 never, any other
// value always.
constexpr float kShadowRanges[] = {4500.0f, 8500.0f, 10000.0f};
constexpr uint32_t kSeeThroughOpacity = 50;
constexpr uint32_t kIntactWalk = NodeWalkChildren;
// The wreck's walk starts at an inner node instead of the root, so the ancestors have to be
// included.
constexpr uint32_t kDestroyedWalk = NodeWalkChildren | NodeWalkAncestors;

// The settings 0 and above 3 are dealt with first, which keeps the index within 0 to 2. Setting 2
// reads entry 1, so a shadow at 8500 is still drawn and one at 8600 is not.
bool ShadowAllowedAt(float distance) {
    const uint32_t setting = TheBattleSettings.shadowVisibility2;
    if (setting == 0) return false;
    if (setting > 3) return true;
    return distance <= kShadowRanges[setting - 1];
}

// The box is taken in the space of the current World matrix, so the caller sets that slot first. A
// box partly inside the view counts as visible.
bool InView(const AxisBox& box) {
    AxisBox view;
    TransformBoxToViewSpace(box, view);
    return ClassifyViewBox(view) != FrustumOutside;
}

D3DMATERIAL7 WhiteMaterial() {
    D3DMATERIAL7 material{};
    material.diffuse = material.ambient = material.specular = material.emissive = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    return material;
}

}  // namespace

// The shadow is decided before the model and stays in the plan through the early returns, so an
// object with no model to draw can still show its shadow.
MapObjectDrawPlan MapObject::PlanDraw(const Vector3& camera) const {
    MapObjectDrawPlan plan;
    const float dx = camera.x - position.x, dy = camera.y - position.y, dz = camera.z - position.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A destroyed prop loses its shadow at once; a destroyed object of another class keeps one as
    // long as shadow is set.
    const bool destroyedProp = IsDestroyed() && ObjectClass() == MapObjectClassProp;
    plan.drawShadow = shadow && !destroyedProp && ShadowAllowedAt(distance);
    if (!IsValidObjectId(objectId)) return plan;
    const TypeModelSet& models = TheTypeModels.objects[TypeIndex()];
    const bool alphaTested = IsAlphaTested(objectId) != 0;
    if (IsDestroyed()) {
        // Without "fijo" nothing of the wreck stands to be drawn.
        Model* wreck = models.destroyed;
        if (wreck && models.fijoNode >= 0 && static_cast<uint32_t>(models.fijoNode) < wreck->NodeCount()) {
            plan.model = wreck;
            plan.start = wreck->nodes[static_cast<size_t>(models.fijoNode)];
            plan.walkFlags = kDestroyedWalk;
        }
    } else {
        // The comparison is strict: with a limit of 3000, a distance of 2999 takes the detailed
        // model and 3000 the low one. If the chosen model or its root is missing, the other is not
        // tried and nothing is drawn.
        const float far = alphaTested ? TheLevel.treeDetail : TheLevel.otherDetail;
        Model* chosen = distance < far ? models.detailed : models.lowDetail;
        if (chosen && chosen->root) {
            plan.model = chosen;
            plan.start = chosen->root;
            plan.walkFlags = kIntactWalk;
        }
    }
    if (!plan.model) return plan;
    plan.opacity = translucent ? kSeeThroughOpacity : 255;
    plan.plantLight = alphaTested;
    return plan;
}

void MapObject::Draw() {
    Vector3 camera;
    GetCameraPosition(camera);
    const MapObjectDrawPlan plan = PlanDraw(camera);
    if (plan.drawShadow) {
        WorldMatrixScope scope;
        // The pieces lie in world coordinates.
        LoadIdentityMatrix(MatrixSlotWorld);
        if (InView(shadowBounds)) {
            SetWorldMatrix(matrix);
            SetTexture(TheTypeModels.treeShadow, 0);
            SetTranslucentTextureStates();
            SetMaterial(WhiteMaterial());
            shadow->Draw();
            // The scene material is put back so that what is drawn next is not lit by the white
            // one.
            SetMaterial(TheLevel.sceneMaterial);
        }
    }
    if (!plan.model) return;
    WorldMatrixScope scope(matrix);
    // localBounds is in the object's own coordinates, so this test is valid only after the scope
    // above has loaded the object's matrix.
    if (!InView(localBounds)) return;
    const uint32_t ambient = GetAmbientLight();
    if (plan.plantLight) SetAmbientLight(TheLevel.lightColorSum);
    // The model is shared by the objects of its type. Its opacity is set for this walk alone and
    // returned to 255, or the next object of the type would be drawn see-through too.
    plan.model->opacity = plan.opacity;
    plan.start->DrawTree(plan.walkFlags);
    plan.model->opacity = 255;
    if (plan.plantLight) SetAmbientLight(ambient);
}
