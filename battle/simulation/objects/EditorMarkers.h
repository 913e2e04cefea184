// The mission editor's markers on the battlefield: the marker post ("pilon
// wallstone 4") at every waypoint of the route being edited and at a trigger
// zone's two ambush points, the one being edited boxed in green.
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

struct MapObject;
struct Route;

// Every waypoint of the route; the one of the index boxed.
void DrawRouteMarkers(const Route* route, uint32_t selectedIndex);
// The spawn object's selection box and the two ambush points; editedPoint
// 1 or 2 boxes that point (0 none).
void DrawBazookaPoints(const MapObject* spawnObject, const Vector2* points, uint32_t editedPoint);
