#include "engine/render/mesh.h"

#include <cmath>

namespace ms::render {
namespace {

constexpr float kTau = 2.f * math::kPi;

// A brightness variation in 0.94..1.06 fixed by the face index.
float FaceShade(int face) {
  unsigned h = static_cast<unsigned>(face) * 2654435761u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return 0.94f + 0.12f * static_cast<float>(h & 1023u) / 1023.f;
}

struct Builder {
  MeshData mesh;
  int faces = 0;
  // A triangle whose outward side is given by `outward` (the winding is fixed to match).
  void Tri(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, outward) < 0) std::swap(b, c), n = -n;
    float len = glm::length(n);
    if (len < 1e-9f) return;
    n /= len;
    float s = FaceShade(faces++);
    mesh.vertices.push_back({a, n, s});
    mesh.vertices.push_back({b, n, s});
    mesh.vertices.push_back({c, n, s});
  }
  // A planar quad a-b-c-d (in order around its edge), one shade for both halves.
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
    int f = faces;
    Tri(a, b, c, outward);
    faces = f;
    Tri(a, c, d, outward);
  }
};

void Box(Builder& b) {
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      Vec3 n(0);
      n[axis] = static_cast<float>(sign);
      Vec3 u(0), v(0);
      u[(axis + 1) % 3] = h;
      v[(axis + 2) % 3] = h;
      Vec3 c = n * h;
      b.Quad(c - u - v, c + u - v, c + u + v, c - u + v, n);
    }
  }
}

// A prism or pyramid around +Y: `topRadius` 0 makes a cone.
void Revolved(Builder& b, int segments, float topRadius) {
  const float r = 0.5f, y0 = -0.5f, y1 = 0.5f;
  for (int i = 0; i < segments; ++i) {
    float a0 = kTau * static_cast<float>(i) / static_cast<float>(segments);
    float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(segments);
    Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
    Vec3 mid = glm::normalize(d0 + d1);
    Vec3 p0 = d0 * r + Vec3(0, y0, 0), p1 = d1 * r + Vec3(0, y0, 0);
    if (topRadius > 0) {
      Vec3 q0 = d0 * topRadius + Vec3(0, y1, 0), q1 = d1 * topRadius + Vec3(0, y1, 0);
      b.Quad(p0, p1, q1, q0, mid);
      int f = b.faces;
      b.Tri(Vec3(0, y1, 0), q0, q1, Vec3(0, 1, 0));
      b.faces = f;  // the caps share one shade
    } else {
      Vec3 apex(0, y1, 0);
      Vec3 out = glm::normalize(mid + Vec3(0, 0.5f, 0));
      b.Tri(p0, p1, apex, out);
    }
    int f = b.faces;
    b.Tri(Vec3(0, y0, 0), p1, p0, Vec3(0, -1, 0));
    b.faces = f;
  }
  b.faces += 2;
}

void Sphere(Builder& b) {
  // An icosahedron split once and pushed onto the sphere: 80 faces.
  const float t = (1.f + std::sqrt(5.f)) / 2.f;
  std::vector<Vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                         {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  const int f[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                        {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                        {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                        {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  auto onSphere = [](Vec3 p) { return glm::normalize(p) * 0.5f; };
  for (auto& tri : f) {
    Vec3 a = onSphere(v[tri[0]]), c = onSphere(v[tri[1]]), e = onSphere(v[tri[2]]);
    Vec3 ab = onSphere(a + c), bc = onSphere(c + e), ca = onSphere(e + a);
    for (auto [p, q, r] : {std::tuple{a, ab, ca}, {ab, c, bc}, {ca, bc, e}, {ab, bc, ca}})
      b.Tri(p, q, r, p + q + r);
  }
}

void Plane(Builder& b) {
  const float h = 0.5f;
  b.Quad({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, {0, 1, 0});
}

void Leaf(Builder& b) {
  // Both sides of the flat leaf outline, fanned from a point near its middle.
  const auto& outline = MapleLeafOutline();
  const Vec3 centre(0, 0, 0.02f);
  for (int side = 0; side < 2; ++side) {
    Vec3 up = side == 0 ? Vec3(0, 1, 0) : Vec3(0, -1, 0);
    for (size_t i = 0; i < outline.size(); ++i) {
      Vec2 p = outline[i], q = outline[(i + 1) % outline.size()];
      int f = b.faces;
      b.Tri(centre, Vec3(p.x, 0, p.y), Vec3(q.x, 0, q.y), up);
      b.faces = f;
    }
    ++b.faces;
  }
}

}  // namespace

const std::vector<Vec2>& MapleLeafOutline() {
  // Five pointed lobes (the top one longest), a notch between each, and a short stem.
  static const std::vector<Vec2> outline = [] {
    std::vector<Vec2> pts;
    // Lobe tips: angle from +y (degrees, clockwise positive) and reach.
    const float tipAngle[5] = {-115, -60, 0, 60, 115};
    const float tipReach[5] = {0.30f, 0.44f, 0.5f, 0.44f, 0.30f};
    const Vec2 centre(0, 0.02f);
    auto at = [&](float deg, float reach) {
      float a = deg * math::kPi / 180.f;
      return centre + Vec2(std::sin(a), std::cos(a)) * reach;
    };
    pts.push_back({0.022f, -0.4f});  // stem, right edge
    pts.push_back({0.035f, -0.14f});
    for (int i = 4; i >= 0; --i) {   // right side first (counter-clockwise from the stem)
      // Going counter-clockwise means decreasing angle from +115 to -115.
      float a = tipAngle[i], r = tipReach[i];
      pts.push_back(at(a + 25, r * 0.52f));  // a tooth on each shoulder of the lobe
      pts.push_back(at(a + 20, r * 0.74f));
      pts.push_back(at(a + 10, r * 0.64f));
      pts.push_back(at(a, r));
      pts.push_back(at(a - 10, r * 0.64f));
      pts.push_back(at(a - 20, r * 0.74f));
      pts.push_back(at(a - 25, r * 0.52f));
      if (i > 0) pts.push_back(at((a + tipAngle[i - 1]) * 0.5f, r * 0.36f));  // notch
    }
    pts.push_back({-0.035f, -0.14f});
    pts.push_back({-0.022f, -0.4f});  // stem, left edge
    return pts;
  }();
  return outline;
}

MeshData BuildShapeMesh(ShapeKind kind) {
  Builder b;
  switch (kind) {
    case ShapeKind::Box: Box(b); break;
    case ShapeKind::Cylinder: Revolved(b, 14, 0.5f); break;
    case ShapeKind::Sphere: Sphere(b); break;
    case ShapeKind::Cone: Revolved(b, 14, 0.f); break;
    case ShapeKind::Plane: Plane(b); break;
    case ShapeKind::Leaf: Leaf(b); break;
  }
  return std::move(b.mesh);
}

}  // namespace ms::render
