// Shapes for ".3db" descriptions, wound the way the engine draws front faces:
// it culls what appears clockwise on the screen, so a front face appears
// counter-clockwise to its viewer and, for a triangle (a, b, c),
// (b - a) x (c - a) points away from the viewer, against the stored outward
// normal.
#pragma once

#include <cstdint>

#include "Model3dbWriter.h"

// Box faces, for the skip mask of MakeBoxNode.
enum Model3dbBoxFace : uint32_t {
    BoxFaceMinusX = 1,
    BoxFacePlusX = 2,
    BoxFaceMinusY = 4,
    BoxFacePlusY = 8,
    BoxFaceMinusZ = 16,
    BoxFacePlusZ = 32,
};

// A box from min to max: 8 positions, 4 corners per face with the face's
// outward normal and u, v over 0..1, two triangles per face, one group.
Model3dbNode MakeBoxNode(const std::string& name, Vector3 min, Vector3 max, uint32_t material = 0,
                         uint32_t skip_faces = 0);

// A closed cylinder along axis 0 (x), 1 (y) or 2 (z), centred on centre:
// side corners with radial normals, caps with the axis normals.
Model3dbNode MakeCylinderNode(const std::string& name, Vector3 centre, int axis, float radius, float length,
                              uint32_t segments, uint32_t material = 0);

// A flat quad of corners a, b, c, d in order around it, two triangles, its
// front face towards `normal`.
Model3dbNode MakeQuadNode(const std::string& name, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal,
                          uint32_t material = 0);

// Appends the mesh of `part` (positions, corners, groups) to `node`, with the
// group material indices kept.
void AppendMesh(Model3dbNode& node, const Model3dbNode& part);

// A model of about `triangles` triangles in `nodes` nodes (a root and a
// small tree below it), every node with a rigid but non-trivial local and
// mesh matrix, made of boxes at places chosen by a fixed-seed generator.
// One opaque material.
Model3dbDescription MakeMultiNodeModel(uint32_t triangles, uint32_t nodes, uint32_t seed = 1);

// A material of the given name and diffuse colour, no textures.
Model3dbMaterial MakePlainMaterial(const std::string& name, float r = 1.0f, float g = 1.0f, float b = 1.0f);
