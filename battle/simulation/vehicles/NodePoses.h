// Posing the turning nodes of a vehicle instance: turret, machine gun,
// wheels, steering wheel, wreck parts, the HUD's turret silhouette.
//
// The sense of a yaw. A vehicle's heading grows the way the engine's
// RotateMatrixY turns, and the game takes a turret's world heading as
// heading - turretAngle (the mouse, the HUD, the hull alignment and the AI
// all do). So a node yawed by angle a is turned by RotateMatrixY(-a); every
// yaw pose goes through PoseYawNode, so the drawn barrel points where the
// shot goes.
#pragma once

#include <cstdint>

class NodeTree;

// On a model instance (whose nodes keep their rest pose apart): restores the
// node's local matrix to its rest pose, then yaws it by angle
// about its own y axis. Nothing for a null tree or an index it lacks.
void PoseYawNode(NodeTree* tree, int32_t node, float angle);

// Restores the node's local matrix, then pitches it by angle about its own x
// axis: a positive angle raises a barrel that fires along -z.
void PosePitchNode(NodeTree* tree, int32_t node, float angle);
