/*
 * Draws the marker model on the terrain at given ground points and boxes the one being edited.
 * Route waypoints and ambush points share one routine, which finds the ground height, sets a
 * temporary world matrix, draws the model and then its box.
 */
#include "battle/simulation/objects/EditorMarkers.h"

#include "battle/simulation/ai/Route.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/WorldMatrixScope.h"
#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/terrain/TerrainGrid.h"
#include "engine/text/FlatPrimitives.h"

namespace {

// Opaque green: a wire box drawn with alpha blending needs its alpha.
constexpr uint32_t kEditedMarkerColour = 0xFF00FF00u;

void DrawMarker(float x, float z, bool boxed) {
    Model* marker = TheTypeModels.objects[ObjectTypeIndex(kEditorMarkerObjectId)].detailed;
    const TerrainGrid* terrain = TheObjectWorld ? TheObjectWorld->terrain : nullptr;
    const float y = terrain ? static_cast<float>(terrain->GetHeight(x, z, nullptr)) : 0.0f;
    Matrix4 world;
    SetIdentityMatrix(world);
    TranslateMatrix(world, x, y, z);
    WorldMatrixScope scope(world);
    if (marker) marker->DrawTree(0);
    if (!boxed) return;
    AxisBox box{};
    if (marker) {
        // Taken while the scope's matrix is still in force, so the box lies around the marker in
        // world space.
        marker->GetBounds(box, NodeWalkWorldSpace);
    } else {
        // Without a model, a box 40 wide and 80 high still shows the point.
        box = AxisBox{x - 20.0f, y, z - 20.0f, x + 20.0f, y + 80.0f, z + 20.0f};
    }
    DrawBoxWireframe(box, kEditedMarkerColour);
}

}  // namespace

void DrawRouteMarkers(const Route* route, uint32_t selectedIndex) {
    if (!route) return;
    uint32_t index = 0;
    // The route's head is no waypoint, so index 0 is the node after it.
    for (const Route* node = route->next; node; node = node->next, ++index) {
        DrawMarker(node->x, node->z, index == selectedIndex);
    }
}

void DrawBazookaPoints(const MapObject* spawnObject, const Vector2* points, uint32_t editedPoint) {
    if (spawnObject) spawnObject->DrawSelectionBox();
    if (!points) return;
    // Counted from 1: a value of 2 boxes points[1]. Each point's y is the world's z.
    for (uint32_t i = 0; i < 2; ++i) DrawMarker(points[i].x, points[i].y, editedPoint == i + 1);
}
