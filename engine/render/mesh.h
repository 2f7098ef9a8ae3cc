#pragma once
// Low-poly meshes of the renderer's shapes, built on the CPU (no GL here).
//
// Every mesh is a flat-shaded triangle list in the shape's unit space: it fits the box
// [-0.5, 0.5]^3 (the plane and the leaf lie in y = 0), each triangle carries its face normal,
// and a triangle (a, b, c) has its outward normal along cross(b - a, c - a). Under the game's
// left-handed view that winding appears clockwise on screen, so the renderer sets GL_CW as
// the front face. `shade` is a small per-face brightness variation that gives the low-poly
// look; it is fixed by the face's index, so the picture is the same on every run.
#include <vector>

#include "platform/math.h"
#include "platform/render.h"

namespace ms::render {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  float shade = 1.f;
};

struct MeshData {
  std::vector<MeshVertex> vertices;  // a triangle list
};

// The unit mesh of a shape kind.
MeshData BuildShapeMesh(ShapeKind kind);
// The outline of a maple leaf in the unit square (x, y in [-0.5, 0.5]), stem at -y, as a closed
// polygon (counter-clockwise in x right, y up). Shared by the leaf mesh and the leaf texture.
const std::vector<Vec2>& MapleLeafOutline();

}  // namespace ms::render
