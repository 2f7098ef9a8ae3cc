#include "engine/render/renderer.h"

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <array>
#include <initializer_list>
#include <optional>
#include <ostream>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/world.h"
#include "engine/render/gl.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "platform/input.h"
#include "platform/options.h"
#include "platform/outline.h"
#include "platform/particles.h"
#include "platform/render.h"

namespace ms::render {

Mat4 ViewMatrix(Vec3 position, Quat rotation) {
  Mat4 world = glm::translate(Mat4(1), position) * glm::mat4_cast(glm::normalize(rotation));
  return glm::inverse(world);
}

Mat4 ProjectionMatrix(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
  return glm::perspectiveLH_NO(glm::radians(fovYDegrees), aspect, nearPlane, farPlane);
}

namespace {

// ---------------------------------------------------------------------------------------------
// Shaders.

const char* kShapeVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aShade;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform int uUnlit;
out vec3 vWorld;
out vec3 vLit;
out float vMottle;
// Every face of a shape is flat (its three corners share its normal), so its light is worked
// out once per corner here rather than for each of its pixels; the pixels add the ground's
// mottling and the fog, which change across the face.
void main() {
  mat4 M = mat4(iM0, iM1, iM2, iM3);
  vec4 w = M * vec4(aPos, 1.0);
  vec3 s2 = vec3(dot(M[0].xyz, M[0].xyz), dot(M[1].xyz, M[1].xyz), dot(M[2].xyz, M[2].xyz));
  vec3 n = normalize(mat3(M) * (aNormal / max(s2, vec3(1e-8))));
  vWorld = w.xyz;
  if (uUnlit == 1) {
    vLit = iColor.rgb;
    vMottle = 0.0;
  } else {
    vLit = Light(iColor.rgb, n, w.xyz) * aShade;
    // Upward faces (lawns, paths) get a soft mottling so that large flat areas read as ground.
    vMottle = 0.18 * clamp(n.y, 0.0, 1.0);
  }
  gl_Position = uViewProj * w;
}
)";

// Shared lighting: sun and a sky/ground ambient, then fog toward the horizon colour.
const char* kLightingGlsl = R"(
uniform vec3 uLightDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uSkyTop;
uniform vec3 uFogColor;
uniform vec3 uCamPos;
uniform float uFogDensity;
// The sun wraps round the shapes: each side of a box takes its own share by how it faces the
// light, sides turned away from the sun included (they no longer all fall to the ambient).
vec3 Light(vec3 base, vec3 n, vec3 world) {
  float wrap = dot(n, uLightDir) * 0.5 + 0.5;
  float sun = wrap * wrap;
  vec3 hemi = mix(uAmbient * 0.7, uAmbient * 1.05 + uSkyTop * 0.1, n.y * 0.5 + 0.5);
  return base * (hemi + uSunColor * sun * 0.8);
}
vec3 Fog(vec3 c, vec3 world) {
  float d = length(world - uCamPos) * uFogDensity;
  return mix(c, uFogColor, clamp(1.0 - exp(-d * d), 0.0, 0.9));
}
)";

const char* kShapeFsMain = R"(
in vec3 vWorld;
in vec3 vLit;
in float vMottle;
uniform int uUnlit;
out vec4 oColor;
// A lattice point's value from integer multiplies and a shift: far cheaper per pixel than a
// sin() for each of the eight points the two octaves read.
float Hash(vec2 p) {
  uvec2 q = uvec2(ivec2(p)) * uvec2(1597334673u, 3812015801u);
  uint n = (q.x ^ q.y) * 1597334673u;
  return float(n >> 8) * (1.0 / 16777216.0);
}
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
void main() {
  if (uUnlit == 1) { oColor = vec4(vLit, 1.0); return; }
  float m = Noise(vWorld.xz * 0.45) * 0.6 + Noise(vWorld.xz * 1.9) * 0.4;
  oColor = vec4(Fog(vLit * (1.0 + (m - 0.5) * vMottle), vWorld), 1.0);
}
)";

// A leaf quad from its centre and its two edges (rotation and size already applied), and its
// colour already lit: a leaf is flat, so its light is the same over all of it, and the
// renderer works it out once per leaf (LeafLight) rather than once per corner here.
const char* kLeafVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 iPos;
layout(location = 2) in vec3 iLit;
layout(location = 3) in vec3 iEdgeX;
layout(location = 4) in vec3 iEdgeZ;
uniform mat4 uViewProj;
out vec2 vUv;
out vec3 vLit;
out float vFog;
// A leaf is small: its fog changes by far less than a shade of colour from one corner to the
// next, so it is worked out per corner.
void main() {
  vec3 w = iPos + iEdgeX * aCorner.x + iEdgeZ * aCorner.y + vec3(0.0, 0.012, 0.0);
  vUv = vec2(aCorner.x + 0.5, 0.5 - aCorner.y);
  vLit = iLit;
  float d = length(w - uCamPos) * uFogDensity;
  vFog = clamp(1.0 - exp(-d * d), 0.0, 0.9);
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

const char* kLeafFsMain = R"(
in vec2 vUv;
in vec3 vLit;
in float vFog;
uniform sampler2D uLeaf;
out vec4 oColor;
void main() {
  vec4 t = texture(uLeaf, vUv);
  if (t.a < 0.5) discard;
  oColor = vec4(mix(vLit * t.rgb, uFogColor, vFog), 1.0);
}
)";

// A contact shadow: a flat ellipse on the ground, black with a soft rim, faded by the fog.
const char* kShadowVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentre;
layout(location = 2) in vec2 iHalf;
uniform mat4 uViewProj;
out vec2 vLocal;
out float vStrength;
out vec3 vWorld;
void main() {
  vec3 w = iCentre.xyz + vec3(aCorner.x * iHalf.x, 0.0, aCorner.y * iHalf.y);
  vLocal = aCorner;
  vStrength = iCentre.w;
  vWorld = w;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

const char* kShadowFsMain = R"(
in vec2 vLocal;
in float vStrength;
in vec3 vWorld;
out vec4 oColor;
void main() {
  float r = length(vLocal);
  if (r >= 1.0) discard;
  float d = length(vWorld - uCamPos) * uFogDensity;
  float a = vStrength * (1.0 - smoothstep(0.45, 1.0, r)) * (1.0 - clamp(1.0 - exp(-d * d), 0.0, 0.9));
  oColor = vec4(0.0, 0.0, 0.0, a);
}
)";

const char* kTextVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kTextFsMain = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uFont;
out vec4 oColor;
void main() {
  float a = texture(uFont, vUv).r * vColor.a;
  if (a < 0.02) discard;
  oColor = vec4(Fog(vColor.rgb, vWorld), a);
}
)";

// The sky: the view direction of each pixel. A point of the far plane moves with the screen
// position in a straight line (its w is the same all over the plane), so the direction to it
// is worked out at the corners and only normalised per pixel.
const char* kSkyVs = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec3 vDir;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vec4 w = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = w.xyz / w.w - uCamPos;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uLightDir;
uniform vec3 uSunColor;
out vec4 oColor;
void main() {
  vec3 dir = normalize(vDir);
  float h = dir.y;
  vec3 c = h > 0.0 ? mix(uHorizon, uTop, pow(h, 0.55)) : mix(uHorizon, uHorizon * 0.8, clamp(-h * 4.0, 0.0, 1.0));
  // The sun's disc (s^400) and its glow (s^12) by squaring: two pow() a pixel cost more.
  float s = max(dot(dir, uLightDir), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16;
  float s64 = s32 * s32, s128 = s64 * s64, s256 = s128 * s128;
  c += uSunColor * (s256 * s128 * s16 * 0.8 + s8 * s4 * 0.18);
  oColor = vec4(c, 1.0);
}
)";

const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec4 aParams;
layout(location = 6) in vec4 aClip;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec2 vHalf;
flat out vec4 vParams;
flat out vec4 vClip;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vHalf = aHalf;
  vParams = aParams;
  vClip = aClip;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The interface's quads, of every kind (UI_GLYPH, UI_SPRITE, UI_SHAPE: rounded boxes and
// borders) or of one, by the kinds defined before it; UI_CLIP adds the test against the quad's
// clip rectangle. Each kind of quad gets a program of its own: a software rasteriser runs
// every branch of a shader for every pixel, texture reads included, so a panel drawn by the
// program that also draws glyphs and sprites pays for both atlases.
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vParams;  // radius, feather, mode, gradient or border width
flat in vec4 vClip;
uniform sampler2D uFont;
uniform sampler2D uSprites;
out vec4 oColor;
float RoundBox(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + vec2(r);
  return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
#ifdef UI_CLIP
  vec2 f = gl_FragCoord.xy;
  if (f.x < vClip.x || f.y < vClip.y || f.x > vClip.z || f.y > vClip.w) discard;
#endif
  int mode = int(vParams.z + 0.5);
  vec4 c = vColor;
#ifdef UI_GLYPH
  if (mode == 1) {
    float a = texture(uFont, vUv).r;
    a = clamp(a * 1.15, 0.0, 1.0);
    oColor = vec4(c.rgb * c.a * a, c.a * a);
    return;
  }
#endif
#ifdef UI_SPRITE
  if (mode == 2) {
    vec4 t = texture(uSprites, vUv);
    oColor = t * vec4(c.rgb * c.a, c.a);
    return;
  }
#endif
#ifdef UI_SHAPE
  float d = RoundBox(vLocal, vHalf, vParams.x);
  if (mode == 3) d = abs(d + vParams.w * 0.5) - vParams.w * 0.5;
  float feather = max(vParams.y, 1.0);
  float a = clamp(0.5 - d / feather, 0.0, 1.0);
  if (mode == 0 && vParams.w > 0.0) c.rgb *= 1.0 + vParams.w * clamp(vLocal.y / max(vHalf.y, 1.0), -1.0, 1.0);
  oColor = vec4(c.rgb * c.a * a, c.a * a);
#endif
}
)";

// The programs of the interface, by UiKind and clipping (kUiKinds of each), then the one
// that draws every kind.
constexpr int kUiPrograms = 2 * kUiKinds + 1;
std::string UiProgramSource(int program) {
  if (program == 2 * kUiKinds) return std::string("#define UI_SHAPE\n#define UI_GLYPH\n#define UI_SPRITE\n#define UI_CLIP\n") + kUiFs;
  static const char* kKind[kUiKinds] = {"#define UI_SHAPE\n", "#define UI_GLYPH\n", "#define UI_SPRITE\n"};
  return std::string(kKind[program % kUiKinds]) + (program >= kUiKinds ? "#define UI_CLIP\n" : "") + kUiFs;
}

// ---------------------------------------------------------------------------------------------

struct ShapeInstance {
  Mat4 model;
  Vec4 color;
};

// One leaf as drawn: its centre, the edges of its quad in world space (the particle's rotation
// applied to its size along the quad's X and Z axes) and its colour in the light it lies in.
struct LeafInstance {
  Vec3 position;
  Vec3 edgeX;
  Vec3 edgeZ;
  Vec3 lit;
};
static_assert(sizeof(LeafInstance) == 48, "leaf instances are packed for the vertex stream");

// What the renderer keeps of a leaf system between frames: the edges of each leaf with the
// rotation and size they were made from, so that a leaf that has not turned is not turned
// again (a resting leaf's rotation is computed once). Kept while the system exists, also
// while it is switched off: switched on again, its leaves are not turned again either.
struct LeafEdges {
  Vec3 rotation;
  float size;
  Vec3 edgeX, edgeZ;
  Vec3 normal;  // of unit length
};
struct LeafCache {
  const ParticleSystem* system = nullptr;
  std::shared_ptr<Liveness> life;
  std::vector<LeafEdges> edges;  // by particle index
};

// The edges of a leaf quad of edge length `size` turned by Euler degrees `r` (Y, then X, then
// Z, as math.h orders them).
void MakeLeafEdges(LeafEdges& e, Vec3 r, float size) {
  constexpr float kRad = math::kPi / 180.f;
  const float sx = std::sin(r.x * kRad), cx = std::cos(r.x * kRad);
  const float sy = std::sin(r.y * kRad), cy = std::cos(r.y * kRad);
  const float sz = std::sin(r.z * kRad), cz = std::cos(r.z * kRad);
  e.rotation = r;
  e.size = size;
  e.edgeX = Vec3(cy * cz + sy * sx * sz, cx * sz, cy * sx * sz - sy * cz) * size;
  e.edgeZ = Vec3(sy * cx, -sx, cy * cx) * size;
  // The face's normal, as the leaf shader makes it (edgeZ x edgeX), of unit length.
  e.normal = math::Normalized(glm::cross(Vec3(sy * cx, -sx, cy * cx), Vec3(cy * cz + sy * sx * sz, cx * sz, cy * sx * sz - sy * cz)));
}

// A leaf's colour in the sun and the sky's light, as the shaders' Light() gives it for a face.
struct LeafLight {
  Vec3 toSun, below, above, sun;
  explicit LeafLight(const Environment& env) : toSun(math::Normalized(-env.sunDirection)) {
    const Vec3 ambient(env.ambient.r, env.ambient.g, env.ambient.b);
    below = ambient * 0.7f;
    above = ambient * 1.05f + Vec3(env.skyTop.r, env.skyTop.g, env.skyTop.b) * 0.1f;
    sun = Vec3(env.sunColor.r, env.sunColor.g, env.sunColor.b) * 0.8f;
  }
  // `n`: the leaf's unit normal; a leaf is lit from the side that faces up.
  Vec3 operator()(Color32 c, Vec3 n) const {
    if (n.y < 0) n = -n;
    const float wrap = glm::dot(n, toSun) * 0.5f + 0.5f;
    const Vec3 hemi = glm::mix(below, above, n.y * 0.5f + 0.5f);
    return Vec3(c.r, c.g, c.b) * (1.f / 255.f) * (hemi + sun * (wrap * wrap));
  }
};

// Puts `leaves` in order of `depth` (each one's distance ahead of the camera), nearest first.
// They are counted into 4096 slices by the square root of their depth: 8 mm deep a metre
// ahead, 8 cm at 100 m, the last one from 256 m on; that is as good as an exact order here, a
// slice being far thinner than a leaf is wide there. Leaves in one slice keep their order, and
// the slices do not hang on which other leaves are drawn: leaving out one that cannot show
// changes the order of no others. The other vectors are working room, kept between frames.
void SortNearestFirst(std::vector<LeafInstance>& leaves, const std::vector<float>& depth, std::vector<LeafInstance>& sorted,
                      std::vector<std::uint16_t>& bucket, std::vector<std::uint32_t>& start) {
  constexpr int kSlices = 4096;
  const size_t n = leaves.size();
  if (n < 2) return;
  bucket.resize(n);
  start.assign(kSlices + 1, 0);
  for (size_t i = 0; i < n; ++i) {
    const float t = std::sqrt(depth[i]) * 256.f;
    const int b = t > 0 ? (t < kSlices - 1 ? static_cast<int>(t) : kSlices - 1) : 0;  // behind and NaN first
    bucket[i] = static_cast<std::uint16_t>(b);
    ++start[b + 1];
  }
  for (int b = 0; b < kSlices; ++b) start[b + 1] += start[b];
  sorted.resize(n);
  for (size_t i = 0; i < n; ++i) sorted[start[bucket[i]]++] = leaves[i];
  leaves.swap(sorted);
}

// A view volume as six planes (inside: dot(plane.xyz, p) + plane.w >= 0), from a
// view-projection matrix with depth from -1 to 1.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    const Vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
      const float len = glm::length(Vec3(raw[i]));
      planes[i] = len > 0 ? raw[i] / len : Vec4(0, 0, 0, 1);
    }
  }
  // Whether a sphere can reach into the volume.
  bool Sees(Vec3 c, float radius) const {
    for (const Vec4& p : planes)
      if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
    return true;
  }
  // Where the box from `lo` to `hi` lies: kOutside when every sphere of radius `radius` centred
  // in it lies outside the volume, kInside when every point of it lies inside, else kAcross.
  enum Place { kOutside, kAcross, kInside };
  Place Holds(Vec3 lo, Vec3 hi, float radius) const {
    Place place = kInside;
    for (const Vec4& p : planes) {
      const Vec3 n(p);
      const Vec3 out(n.x >= 0 ? hi.x : lo.x, n.y >= 0 ? hi.y : lo.y, n.z >= 0 ? hi.z : lo.z);
      const Vec3 in(n.x >= 0 ? lo.x : hi.x, n.y >= 0 ? lo.y : hi.y, n.z >= 0 ? lo.z : hi.z);
      if (glm::dot(n, out) + p.w < -radius) return kOutside;
      if (glm::dot(n, in) + p.w < 0) place = kAcross;
    }
    return place;
  }
};

// One contact shadow as drawn: the middle of its ellipse on the ground, its darkness, and its
// half sizes along the world's X and Z.
struct ShadowInstance {
  Vec3 centre;
  float strength;
  Vec2 half;
};
static_assert(sizeof(ShadowInstance) == 24, "shadow instances are packed for the vertex stream");

struct WorldTextVertex {
  Vec3 pos;
  Vec2 uv;
  std::uint8_t rgba[4];
};

// A GPU buffer that grows to the largest upload seen and is re-specified (orphaned) on each
// upload, so that a draw still reading the last frame's data never stalls the new one.
struct StreamBuffer {
  GLuint id = 0;
  size_t capacity = 0;
  void Upload(GLenum target, const void* data, size_t bytes) {
    gl::BindBuffer(target, id);
    if (bytes > capacity) capacity = bytes + bytes / 2;
    gl::BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (bytes) gl::BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  }
};

// Quads drawn once per record (leaves, contact shadows), or single triangles (leaves again).
// Instanced: a strip of four corners (or the triangle's three), one record per instance.
// Without instancing: each record once per corner in one stream, beside a fixed buffer of the
// corners (and, for quads, the quads' shared indices), grown to the most records seen.
struct QuadAttribute {
  GLuint location;
  GLint components;
  GLenum type;
  GLboolean normalized;
  size_t offset;  // in the record
};
struct QuadPath {
  std::vector<Vec2> corners2D;  // in strip order: four for a quad, three for a triangle
  size_t recordBytes = 0;
  GLuint vao = 0, corners = 0;
  StreamBuffer instances;
  GLuint flatVao = 0, flatCorners = 0;
  StreamBuffer flatVertices;
};

constexpr int kShapeKinds = 6;

// Without instancing (SetInstancing(false)): a shape's mesh vertex already placed in the world
// as the shape vertex shader would place it, with its instance's colour. The instance matrix
// attributes then hold the identity, so the same shaders draw it.
struct FlatShapeVertex {
  Vec3 position;
  Vec3 normal;
  float shade;
  Vec4 color;
};

// Appends the vertices of `mesh` placed by each instance of `list`.
void AppendPlaced(const std::vector<MeshVertex>& mesh, const std::vector<ShapeInstance>& list,
                  std::vector<FlatShapeVertex>& out) {
  for (const ShapeInstance& in : list) {
    const Mat4& m = in.model;
    const glm::mat3 m3(m);
    const Vec3 s2(glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])), glm::dot(Vec3(m[2]), Vec3(m[2])));
    const Vec3 inv = 1.f / glm::max(s2, Vec3(1e-8f));
    for (const MeshVertex& v : mesh)
      out.push_back(FlatShapeVertex{Vec3(m * Vec4(v.position, 1.f)), m3 * (v.normal * inv), v.shade, in.color});
  }
}

// The alpha of each mipmap level of a square RGBA texture `size` texels wide (a power of two),
// each level the box-filtered half of the one before, rows as stored, down to one texel.
std::vector<std::vector<int>> MipAlphas(const std::vector<std::uint8_t>& rgba, int size) {
  std::vector<std::vector<int>> levels(1, std::vector<int>(static_cast<size_t>(size) * static_cast<size_t>(size)));
  for (size_t i = 0; i < levels[0].size(); ++i) levels[0][i] = rgba[i * 4 + 3];
  for (int n = size; n > 1; n /= 2) {
    const std::vector<int>& alpha = levels.back();
    const int h = n / 2;
    std::vector<int> next(static_cast<size_t>(h) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < h; ++x) {
        auto at = [&](int xx, int yy) { return alpha[static_cast<size_t>(yy) * static_cast<size_t>(n) + static_cast<size_t>(xx)]; };
        next[static_cast<size_t>(y) * static_cast<size_t>(h) + static_cast<size_t>(x)] =
            (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4;
      }
    levels.push_back(std::move(next));
  }
  return levels;
}

// The leaf is alpha tested (texels with alpha below one half are cut). Returns the quad size
// in pixels below which every mipmap level the sampler can blend holds nothing but cut
// texels, with one level of margin (0 when even the smallest level keeps some).
float InvisibleBelowPixels(const std::vector<std::uint8_t>& rgba, int size) {
  constexpr int kCut = 120;  // a little under one half: rounding of the mipmap filter
  std::vector<int> maxAlpha;  // by level
  for (const std::vector<int>& level : MipAlphas(rgba, size)) maxAlpha.push_back(*std::max_element(level.begin(), level.end()));
  // The first level from which every smaller one is cut entirely.
  int first = static_cast<int>(maxAlpha.size());
  while (first > 0 && maxAlpha[static_cast<size_t>(first - 1)] < kCut) --first;
  if (first >= static_cast<int>(maxAlpha.size())) return 0;
  // A quad of p pixels samples level log2(size / p): at p = size / 2^(first + 1) and below,
  // the levels it blends are `first` and smaller, with one level to spare.
  return static_cast<float>(size) / static_cast<float>(1 << (first + 1));
}

// A leaf covers about a fifth of its quad, and most leaves on screen are a few pixels across,
// where a software rasteriser spends its time setting up triangles rather than shading them:
// one triangle round the leaf draws the same pixels as the quad's two, with fewer to set up
// and about 40 % less area to shade.
//
// Returns the corners (in quad space: -0.5 to 0.5 along each edge, the texture's first row at
// +0.5) of a small triangle that holds every point of the quad where the alpha-tested texture
// (`size` texels wide, a power of two) can leave a texel uncut, at any mipmap level and with
// the filter blending texels and levels, and that reaches outside the quad only where
// clamp-to-edge stretches cut texels. Nothing when the texture shows nothing or no triangle
// keeps clear of stretched uncut edge texels (the quad is then drawn).
std::optional<std::array<Vec2, 3>> LeafTriangle(const std::vector<std::uint8_t>& rgba, int size) {
  // A blend of two levels is at most the larger, so a point can show where some level's
  // bilinear blend reaches the cut; a little under one half, for filters that round a little
  // differently.
  constexpr float kMayShow = 120;
  std::vector<Vec2> inside;   // corners of the cells that may show
  std::vector<Vec2> outside;  // points just outside the quad where a stretched edge texel may show
  const auto levels = MipAlphas(rgba, size);
  for (size_t l = 0; l < levels.size(); ++l) {
    const std::vector<int>& a = levels[l];
    if (*std::max_element(a.begin(), a.end()) < kMayShow) continue;
    const int n = size >> l;
    // Cells a quarter of a texel wide, whose sides run along the lines through the texel
    // middles: within a cell the blend is bilinear, so its largest value is at a corner. A
    // level is read where its texel covers about a pixel, so the cells place its edge to
    // within a quarter of a pixel.
    const int steps = 4 * n;
    const float step = 1.f / static_cast<float>(steps);
    auto texel = [&](int x, int y) {
      return static_cast<float>(
          a[static_cast<size_t>(std::clamp(y, 0, n - 1)) * static_cast<size_t>(n) + static_cast<size_t>(std::clamp(x, 0, n - 1))]);
    };
    // The blend at the cell corners of row line `gy` (from -1, one line outside the quad, to
    // steps + 1): clamp-to-edge holds it outside.
    auto corners = [&](int gy, std::vector<float>& out) {
      out.resize(static_cast<size_t>(steps) + 3);
      const float ty = std::clamp(static_cast<float>(gy) * step, 0.f, 1.f) * static_cast<float>(n) - 0.5f;
      const int y = static_cast<int>(std::floor(ty));
      const float fy = ty - static_cast<float>(y);
      for (int gx = -1; gx <= steps + 1; ++gx) {
        const float tx = std::clamp(static_cast<float>(gx) * step, 0.f, 1.f) * static_cast<float>(n) - 0.5f;
        const int x = static_cast<int>(std::floor(tx));
        const float fx = tx - static_cast<float>(x);
        out[static_cast<size_t>(gx + 1)] = (texel(x, y) * (1 - fx) + texel(x + 1, y) * fx) * (1 - fy) +
                                           (texel(x, y + 1) * (1 - fx) + texel(x + 1, y + 1) * fx) * fy;
      }
    };
    // One ring of cells outside the quad stands for all that clamp-to-edge stretches there.
    std::vector<float> upper, lower;
    corners(-1, lower);
    for (int gy = -1; gy <= steps; ++gy) {
      upper.swap(lower);
      corners(gy + 1, lower);
      int first = steps, last = -1;  // of the cells inside that may show, on this row
      for (int gx = -1; gx <= steps; ++gx) {
        const size_t i = static_cast<size_t>(gx + 1);
        if (std::max({upper[i], upper[i + 1], lower[i], lower[i + 1]}) < kMayShow) continue;
        if (gx < 0 || gy < 0 || gx == steps || gy == steps) {
          outside.push_back(Vec2((static_cast<float>(gx) + 0.5f) * step - 0.5f, 0.5f - (static_cast<float>(gy) + 0.5f) * step));
          continue;
        }
        first = std::min(first, gx);
        last = std::max(last, gx);
      }
      // The hull needs only the row's outermost cells.
      if (last >= 0)
        for (int gx : {first, last})
          for (int c = 0; c < 4; ++c)
            inside.push_back(Vec2(static_cast<float>(gx + c % 2) * step - 0.5f, 0.5f - static_cast<float>(gy + c / 2) * step));
    }
  }
  if (inside.empty()) return std::nullopt;
  // The convex hull of the cells (monotone chain, counter-clockwise).
  std::sort(inside.begin(), inside.end(), [](Vec2 p, Vec2 q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
  inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
  auto turn = [](Vec2 o, Vec2 p, Vec2 q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
  std::vector<Vec2> hull(2 * inside.size());
  size_t k = 0;
  for (size_t i = 0; i < inside.size(); ++i) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], inside[i]) <= 0) --k;
    hull[k++] = inside[i];
  }
  for (size_t i = inside.size() - 1, lower = k + 1; i > 0; --i) {
    while (k >= lower && turn(hull[k - 2], hull[k - 1], inside[i - 1]) <= 0) --k;
    hull[k++] = inside[i - 1];
  }
  hull.resize(k > 1 ? k - 1 : k);
  // A triangle as three sides, each given by the direction of its outward normal and pushed
  // out until it touches the hull. Searched on a coarse grid of directions, then refined.
  struct Side {
    float angle = 0;
    Vec2 normal;
    float reach = -INFINITY;
  };
  auto side = [&](float angle) {
    Side s{angle, Vec2(std::cos(angle), std::sin(angle))};
    for (Vec2 p : hull) s.reach = std::max(s.reach, glm::dot(s.normal, p));
    return s;
  };
  struct Candidate {
    float area = INFINITY;
    Side sides[3];
    std::array<Vec2, 3> corners{};
  };
  auto consider = [&](const Side& s0, const Side& s1, const Side& s2, Candidate& out) {
    const Side* sides[3] = {&s0, &s1, &s2};
    std::array<Vec2, 3> c;
    for (size_t s = 0; s < 3; ++s) {
      const Side& a = *sides[s];
      const Side& b = *sides[(s + 1) % 3];
      const float det = a.normal.x * b.normal.y - a.normal.y * b.normal.x;
      if (std::fabs(det) < 1e-6f) return false;
      c[s] = Vec2(a.reach * b.normal.y - a.normal.y * b.reach, a.normal.x * b.reach - a.reach * b.normal.x) / det;
    }
    const float area = 0.5f * std::fabs(turn(c[0], c[1], c[2]));
    if (area >= out.area) return false;
    for (Vec2 p : outside) {
      bool within = true;
      for (int s = 0; s < 3 && within; ++s) within = glm::dot(sides[s]->normal, p) <= sides[s]->reach;
      if (within) return false;
    }
    out.area = area;
    for (int s = 0; s < 3; ++s) out.sides[s] = *sides[s];
    out.corners = c;
    return true;
  };
  constexpr float kDeg = math::kPi / 180.f;
  // Degrees. The quad's own sides are on the grid: where stretched edge texels may show, a
  // side must lie along that edge of the quad.
  constexpr int kGrid = 5;
  std::vector<Side> grid;
  for (int a = 0; a < 720; a += kGrid) grid.push_back(side(static_cast<float>(a) * kDeg));
  Candidate best;
  // Each turn between neighbouring normals under 180 degrees, or the sides do not close.
  for (int a = 0; a < 360 / kGrid; ++a)
    for (int g1 = 1; g1 < 180 / kGrid; ++g1)
      for (int g2 = 180 / kGrid + 1 - g1; g2 < 180 / kGrid; ++g2)
        consider(grid[static_cast<size_t>(a)], grid[static_cast<size_t>(a + g1)], grid[static_cast<size_t>(a + g1 + g2)], best);
  if (!std::isfinite(best.area)) return std::nullopt;
  for (float step = kGrid / 2.f; step > 0.02f; step *= 0.5f)
    for (bool better = true; better;) {
      better = false;
      for (int s = 0; s < 3; ++s)
        for (float dir : {-1.f, 1.f}) {
          Side turned[3] = {best.sides[0], best.sides[1], best.sides[2]};
          turned[s] = side(turned[s].angle + dir * step * kDeg);
          better |= consider(turned[0], turned[1], turned[2], best);
        }
    }
  // Counter-clockwise, as the quad's strip turns.
  if (turn(best.corners[0], best.corners[1], best.corners[2]) < 0) std::swap(best.corners[1], best.corners[2]);
  return best.corners;
}

GLuint MakeTexture(int w, int h, GLenum internal, GLenum format, const void* pixels, bool mipmaps) {
  GLuint t = 0;
  gl::GenTextures(1, &t);
  gl::BindTexture(GL_TEXTURE_2D, t);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (mipmaps) gl::GenerateMipmap(GL_TEXTURE_2D);
  return t;
}


}  // namespace

struct Renderer::Impl {
  ShaderProgram shape, leaf, shadow, text, sky;
  ShaderProgram ui[kUiPrograms];  // by UiRun::program, then the one for every kind
  struct Mesh {
    GLuint vbo = 0;
    int vertices = 0;
    GLuint vao[2] = {0, 0};     // shapes, outlines
    StreamBuffer instances[2];
  } meshes[kShapeKinds];
  float meshRadius[kShapeKinds] = {};  // of each unit mesh, round its origin
  QuadPath leafQuads, leafTriangles, shadowQuads;
  bool leafTrianglesMade = false;  // whether a triangle round the leaf was found
  // Without instancing: every instance's vertices in one stream, drawn with plain draws (a
  // software rasteriser may set up each instance of an instanced draw as a draw of its own).
  struct Flat {
    std::vector<MeshVertex> meshes[kShapeKinds];  // the unit meshes, for placing on the CPU
    GLuint shapeVao = 0;
    StreamBuffer shapeVertices;
    std::vector<FlatShapeVertex> placed;
    int first[kShapeKinds] = {}, count[kShapeKinds] = {};
    // Quads: the indices both quad paths share, how many quads they and the corners hold,
    // and this draw's records, four of each.
    GLuint quadIndices = 0;
    size_t quadCapacity = 0;  // records the corner buffers and the indices hold
    std::vector<std::byte> quadRecords;
  } flat;
  // Leaves whose quad spans fewer pixels than this are left out: at that size every texel the
  // leaf texture's mipmaps give them is below the alpha cut, so they would draw nothing.
  float leafMinPixels = 0;
  GLuint textVao = 0;
  StreamBuffer textVertices;
  GLuint skyVao = 0;
  GLuint uiVao = 0;
  StreamBuffer uiVertices;
  GLuint fontTex = 0, spriteTex = 0, leafTex = 0;
  bool texturesBlendMips = true;  // their minifying filter as set now

  // Per-frame lists, kept between frames.
  std::vector<ShapeRenderer*> shapeList;
  std::vector<ParticleSystem*> particleList;
  std::vector<Outline*> outlineList;
  std::vector<WorldText*> textList;
  std::vector<ContactShadow*> shadowList;
  std::vector<ShapeRenderer*> outlinedShapes;
  std::vector<ShapeRenderer*> castingShapes;
  std::vector<ShadowInstance> shadowDraw;
  std::vector<ShapeInstance> instances[2][kShapeKinds];
  std::vector<WorldTextVertex> textVerts;
  std::vector<GlyphQuad> glyphs;
  TextLayout layout;
  UiBatch uiBatch;
  std::vector<LeafCache> leafCaches;  // one per leaf system drawn lately
  std::vector<LeafInstance> leafDraw;  // the leaves of this frame, system by system
  // For drawing them nearest first: each one's depth ahead of the camera, and the sort's room.
  std::vector<float> leafDepth;
  std::vector<LeafInstance> leafSorted;
  std::vector<std::uint16_t> leafBucket;
  std::vector<std::uint32_t> bucketStart;

  ~Impl() {
    if (!gl::Loaded()) return;
    for (auto& m : meshes) {
      gl::DeleteBuffers(1, &m.vbo);
      gl::DeleteVertexArrays(2, m.vao);
      for (auto& s : m.instances) gl::DeleteBuffers(1, &s.id);
    }
    for (QuadPath* q : {&leafQuads, &leafTriangles, &shadowQuads}) {
      GLuint bufs[] = {q->corners, q->instances.id, q->flatCorners, q->flatVertices.id};
      gl::DeleteBuffers(4, bufs);
      GLuint vaos[] = {q->vao, q->flatVao};
      gl::DeleteVertexArrays(2, vaos);
    }
    GLuint bufs[] = {textVertices.id, uiVertices.id, flat.quadIndices, flat.shapeVertices.id};
    gl::DeleteBuffers(4, bufs);
    GLuint vaos[] = {textVao, skyVao, uiVao, flat.shapeVao};
    gl::DeleteVertexArrays(4, vaos);
    GLuint texs[] = {fontTex, spriteTex, leafTex};
    gl::DeleteTextures(3, texs);
  }

  // Makes room for `quads` quads in the fixed corner and index buffers (a VAO that draws them
  // bound: the index buffer is bound to it).
  void GrowFlatQuads(size_t quads) {
    if (quads <= flat.quadCapacity) return;
    const size_t n = std::max<size_t>(quads + quads / 2, 1024);
    std::vector<Vec2> corners;
    std::vector<std::uint32_t> indices(n * 6);
    static const std::uint32_t kQuad[6] = {0, 1, 2, 2, 1, 3};  // the strip's two triangles
    for (size_t i = 0; i < n; ++i)
      for (int k = 0; k < 6; ++k) indices[i * 6 + static_cast<size_t>(k)] = static_cast<std::uint32_t>(i * 4) + kQuad[k];
    for (QuadPath* q : {&leafQuads, &leafTriangles, &shadowQuads}) {
      if (!q->flatCorners) continue;
      corners.clear();
      for (size_t i = 0; i < n; ++i) corners.insert(corners.end(), q->corners2D.begin(), q->corners2D.end());
      gl::BindBuffer(GL_ARRAY_BUFFER, q->flatCorners);
      gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(Vec2)), corners.data(), GL_STATIC_DRAW);
    }
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, flat.quadIndices);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                   indices.data(), GL_STATIC_DRAW);
    flat.quadCapacity = n;
  }

  // Makes both ways of drawing quads (four `corners` in strip order) or triangles (three) of
  // records `recordBytes` long, whose attributes (from location 1; the corner is location 0)
  // are `attributes`, with room for `records` at first. flat.quadIndices must exist;
  // GrowFlatQuads fills the flat corners afterwards.
  void MakeQuadPath(QuadPath& q, std::vector<Vec2> corners, size_t recordBytes,
                    std::initializer_list<QuadAttribute> attributes, size_t records) {
    q.corners2D = std::move(corners);
    q.recordBytes = recordBytes;
    const GLsizei stride = static_cast<GLsizei>(recordBytes);
    auto attach = [&](GLuint divisor) {
      for (const QuadAttribute& a : attributes) {
        gl::EnableVertexAttribArray(a.location);
        gl::VertexAttribPointer(a.location, a.components, a.type, a.normalized, stride, reinterpret_cast<void*>(a.offset));
        if (divisor) gl::VertexAttribDivisor(a.location, divisor);
      }
    };
    gl::GenVertexArrays(1, &q.vao);
    gl::BindVertexArray(q.vao);
    gl::GenBuffers(1, &q.corners);
    gl::BindBuffer(GL_ARRAY_BUFFER, q.corners);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(q.corners2D.size() * sizeof(Vec2)), q.corners2D.data(),
                   GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl::GenBuffers(1, &q.instances.id);
    q.instances.Upload(GL_ARRAY_BUFFER, nullptr, recordBytes * records);
    attach(1);

    gl::GenVertexArrays(1, &q.flatVao);
    gl::BindVertexArray(q.flatVao);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, flat.quadIndices);
    gl::GenBuffers(1, &q.flatCorners);
    gl::BindBuffer(GL_ARRAY_BUFFER, q.flatCorners);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl::GenBuffers(1, &q.flatVertices.id);
    q.flatVertices.Upload(GL_ARRAY_BUFFER, nullptr, recordBytes * q.corners2D.size() * records);
    attach(0);
  }

  // Draws a quad (or a triangle) for each of `n` records, in one draw either way.
  void DrawQuads(QuadPath& q, const void* records, size_t n, bool instancing) {
    const size_t b = q.recordBytes;
    const size_t k = q.corners2D.size();
    if (instancing) {
      gl::BindVertexArray(q.vao);
      q.instances.Upload(GL_ARRAY_BUFFER, records, n * b);
      gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(k), static_cast<GLsizei>(n));
      return;
    }
    flat.quadRecords.resize(n * k * b);
    const auto* in = static_cast<const std::byte*>(records);
    std::byte* out = flat.quadRecords.data();
    for (size_t i = 0; i < n; ++i, in += b)
      for (size_t c = 0; c < k; ++c, out += b) std::memcpy(out, in, b);
    gl::BindVertexArray(q.flatVao);
    GrowFlatQuads(n);
    q.flatVertices.Upload(GL_ARRAY_BUFFER, flat.quadRecords.data(), n * k * b);
    if (k == 3)
      gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(n * 3));
    else
      gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_INT, nullptr);
  }

  void SetLighting(const ShaderProgram& p, const Environment& env, Vec3 camPos) {
    const Vec3 toSun = math::Normalized(-env.sunDirection);
    gl::Uniform3f(p.Uniform("uLightDir"), toSun.x, toSun.y, toSun.z);
    gl::Uniform3f(p.Uniform("uSunColor"), env.sunColor.r, env.sunColor.g, env.sunColor.b);
    gl::Uniform3f(p.Uniform("uAmbient"), env.ambient.r, env.ambient.g, env.ambient.b);
    gl::Uniform3f(p.Uniform("uSkyTop"), env.skyTop.r, env.skyTop.g, env.skyTop.b);
    gl::Uniform3f(p.Uniform("uFogColor"), env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b);
    gl::Uniform3f(p.Uniform("uCamPos"), camPos.x, camPos.y, camPos.z);
    gl::Uniform1f(p.Uniform("uFogDensity"), 0.0085f);
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(const RendererSettings& settings, std::string& why) {
  if (!gl::Loaded()) {
    why = "OpenGL is not loaded";
    return nullptr;
  }
  std::unique_ptr<Renderer> r(new Renderer());
  Impl& m = *r->impl_;
  const std::string lighting = kLightingGlsl;
  const std::string shapeVs = lighting + kShapeVs, leafVs = lighting + kLeafVs;
  const std::string shapeFs = lighting + kShapeFsMain, leafFs = lighting + kLeafFsMain,
                    textFs = lighting + kTextFsMain, shadowFs = lighting + kShadowFsMain;
  if (!m.shape.Build("shape", shapeVs.c_str(), shapeFs.c_str(), why) || !m.leaf.Build("leaf", leafVs.c_str(), leafFs.c_str(), why) ||
      !m.shadow.Build("contact shadow", kShadowVs, shadowFs.c_str(), why) ||
      !m.text.Build("world text", kTextVs, textFs.c_str(), why) || !m.sky.Build("sky", kSkyVs, kSkyFs, why))
    return nullptr;
  for (int p = 0; p < kUiPrograms; ++p)
    if (!m.ui[p].Build("interface", kUiVs, UiProgramSource(p).c_str(), why)) return nullptr;

  // Shape meshes, each with a VAO for shapes and one for outlines (own instance buffers).
  for (int k = 0; k < kShapeKinds; ++k) {
    MeshData data = BuildShapeMesh(static_cast<ShapeKind>(k));
    m.flat.meshes[k] = data.vertices;
    for (const MeshVertex& v : data.vertices) m.meshRadius[k] = std::max(m.meshRadius[k], glm::length(v.position));
    auto& mesh = m.meshes[k];
    mesh.vertices = static_cast<int>(data.vertices.size());
    gl::GenBuffers(1, &mesh.vbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
    gl::GenVertexArrays(2, mesh.vao);
    for (int set = 0; set < 2; ++set) {
      gl::GenBuffers(1, &mesh.instances[set].id);
      gl::BindVertexArray(mesh.vao[set]);
      gl::BindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
      const GLsizei vs = sizeof(MeshVertex);
      gl::EnableVertexAttribArray(0);
      gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, vs, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
      gl::EnableVertexAttribArray(1);
      gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, vs, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
      gl::EnableVertexAttribArray(2);
      gl::VertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, vs, reinterpret_cast<void*>(offsetof(MeshVertex, shade)));
      mesh.instances[set].Upload(GL_ARRAY_BUFFER, nullptr, sizeof(ShapeInstance) * 64);
      const GLsizei is = sizeof(ShapeInstance);
      for (int c = 0; c < 4; ++c) {
        gl::EnableVertexAttribArray(static_cast<GLuint>(3 + c));
        gl::VertexAttribPointer(static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, is,
                                reinterpret_cast<void*>(sizeof(Vec4) * static_cast<size_t>(c)));
        gl::VertexAttribDivisor(static_cast<GLuint>(3 + c), 1);
      }
      gl::EnableVertexAttribArray(7);
      gl::VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, is, reinterpret_cast<void*>(offsetof(ShapeInstance, color)));
      gl::VertexAttribDivisor(7, 1);
    }
  }

  // Without instancing: placed shape vertices.
  gl::GenVertexArrays(1, &m.flat.shapeVao);
  gl::BindVertexArray(m.flat.shapeVao);
  gl::GenBuffers(1, &m.flat.shapeVertices.id);
  m.flat.shapeVertices.Upload(GL_ARRAY_BUFFER, nullptr, sizeof(FlatShapeVertex) * 1024);
  {
    const GLsizei s = sizeof(FlatShapeVertex);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(FlatShapeVertex, position)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(FlatShapeVertex, normal)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(FlatShapeVertex, shade)));
    gl::EnableVertexAttribArray(7);
    gl::VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(FlatShapeVertex, color)));
    // Attributes 3 to 6 (the instance matrix) stay off: constant, the identity (set at the draw).
  }

  // Leaves (a unit quad, or the one triangle round the leaf drawn on it) and contact shadows
  // (a quad from -1 to 1), a record each.
  std::vector<std::uint8_t> leaf;
  DrawLeafTexture(leaf, 128);
  gl::GenBuffers(1, &m.flat.quadIndices);
  const auto leafAttributes = {QuadAttribute{1, 3, GL_FLOAT, GL_FALSE, offsetof(LeafInstance, position)},
                               QuadAttribute{2, 3, GL_FLOAT, GL_FALSE, offsetof(LeafInstance, lit)},
                               QuadAttribute{3, 3, GL_FLOAT, GL_FALSE, offsetof(LeafInstance, edgeX)},
                               QuadAttribute{4, 3, GL_FLOAT, GL_FALSE, offsetof(LeafInstance, edgeZ)}};
  m.MakeQuadPath(m.leafQuads, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}}, sizeof(LeafInstance),
                 leafAttributes, 1024);
  if (const auto tri = LeafTriangle(leaf, 128)) {
    m.MakeQuadPath(m.leafTriangles, {(*tri)[0], (*tri)[1], (*tri)[2]}, sizeof(LeafInstance), leafAttributes, 1024);
    m.leafTrianglesMade = true;
  }
  m.MakeQuadPath(m.shadowQuads, {{-1.f, -1.f}, {1.f, -1.f}, {-1.f, 1.f}, {1.f, 1.f}}, sizeof(ShadowInstance),
                 {{1, 4, GL_FLOAT, GL_FALSE, offsetof(ShadowInstance, centre)},  // and the strength
                  {2, 2, GL_FLOAT, GL_FALSE, offsetof(ShadowInstance, half)}},
                 256);
  m.GrowFlatQuads(1024);  // the shadows' flat VAO still bound

  // World text, sky, interface.
  gl::GenVertexArrays(1, &m.textVao);
  gl::BindVertexArray(m.textVao);
  gl::GenBuffers(1, &m.textVertices.id);
  m.textVertices.Upload(GL_ARRAY_BUFFER, nullptr, sizeof(WorldTextVertex) * 256);
  {
    const GLsizei s = sizeof(WorldTextVertex);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(WorldTextVertex, pos)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(WorldTextVertex, uv)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, reinterpret_cast<void*>(offsetof(WorldTextVertex, rgba)));
  }
  gl::GenVertexArrays(1, &m.skyVao);
  gl::GenVertexArrays(1, &m.uiVao);
  gl::BindVertexArray(m.uiVao);
  gl::GenBuffers(1, &m.uiVertices.id);
  m.uiVertices.Upload(GL_ARRAY_BUFFER, nullptr, sizeof(UiVertex) * 6 * 512);
  {
    const GLsizei s = sizeof(UiVertex);
    auto attr = [&](GLuint i, GLint n, GLenum type, bool norm, size_t off) {
      gl::EnableVertexAttribArray(i);
      gl::VertexAttribPointer(i, n, type, norm ? GL_TRUE : GL_FALSE, s, reinterpret_cast<void*>(off));
    };
    attr(0, 2, GL_FLOAT, false, offsetof(UiVertex, x));
    attr(1, 2, GL_FLOAT, false, offsetof(UiVertex, u));
    attr(2, 4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, r));
    attr(3, 2, GL_FLOAT, false, offsetof(UiVertex, lx));
    attr(4, 2, GL_FLOAT, false, offsetof(UiVertex, hx));
    attr(5, 4, GL_FLOAT, false, offsetof(UiVertex, radius));
    attr(6, 4, GL_FLOAT, false, offsetof(UiVertex, clip));
  }
  gl::BindVertexArray(0);

  // Textures: glyphs, sprites, the leaf.
  r->font_ = std::make_unique<FontAtlas>(settings.fonts, settings.warn);
  m.fontTex = MakeTexture(r->font_->Width(), r->font_->Height(), GL_R8, GL_RED, r->font_->Pixels().data(), true);
  r->font_->ReleasePixels();
  r->sprites_ = std::make_unique<SpriteAtlas>(settings.spritesDir, settings.warn);
  m.spriteTex = MakeTexture(SpriteAtlas::kWidth, SpriteAtlas::kHeight, GL_RGBA8, GL_RGBA,
                            r->sprites_->Pixels().data(), true);
  r->sprites_->ReleasePixels();
  m.leafTex = MakeTexture(128, 128, GL_RGBA8, GL_RGBA, leaf.data(), true);
  m.leafMinPixels = InvisibleBelowPixels(leaf, 128);
  r->painter_ = std::make_unique<WidgetPainter>(*r->font_, *r->sprites_);

  if (GLenum e = gl::GetError(); e != GL_NO_ERROR) {
    why = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
    return nullptr;
  }
  return r;
}

void Renderer::Render(engine::World& world, int width, int height, const UiDrawOptions& uiOptions) {
  const auto started = std::chrono::steady_clock::now();
  Impl& m = *impl_;
  stats_ = {};
  if (width <= 0 || height <= 0) return;
  if (mipBlending_ != m.texturesBlendMips) {
    m.texturesBlendMips = mipBlending_;
    for (GLuint t : {m.fontTex, m.spriteTex, m.leafTex}) {
      gl::BindTexture(GL_TEXTURE_2D, t);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipBlending_ ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    }
  }

  // Sort the world's drawable components into their lists.
  m.shapeList.clear();
  m.particleList.clear();
  m.outlineList.clear();
  m.textList.clear();
  m.shadowList.clear();
  const Environment* env = nullptr;
  for (Component* c : world.AllComponents()) {
    if (!c || !c->ActiveAndEnabled()) continue;
    if (auto* s = dynamic_cast<ShapeRenderer*>(c)) m.shapeList.push_back(s);
    else if (auto* p = dynamic_cast<ParticleSystem*>(c)) m.particleList.push_back(p);
    else if (auto* o = dynamic_cast<Outline*>(c)) m.outlineList.push_back(o);
    else if (auto* t = dynamic_cast<WorldText*>(c)) m.textList.push_back(t);
    else if (auto* cs = dynamic_cast<ContactShadow*>(c)) m.shadowList.push_back(cs);
    else if (auto* e = dynamic_cast<Environment*>(c); e && !env) env = e;
  }
  static const Environment kDefaultEnvironment;
  if (!env) env = &kDefaultEnvironment;

  // The camera.
  view_ = {};
  Camera* cam = Camera::Main();
  Vec3 camPos(0, 1.7f, 0);
  Quat camRot = math::Identity();
  float fov = 60, nearPlane = 0.05f, farPlane = 300;
  if (cam && cam->Object().ActiveInHierarchy()) {
    view_.hasCamera = true;
    camPos = cam->GetTransform().Position();
    camRot = cam->GetTransform().Rotation();
    fov = cam->fieldOfView;
    nearPlane = cam->nearPlane;
    farPlane = cam->farPlane;
    for (GameObject* o = &cam->Object(); o; o = o->ParentObject()) {
      const VirtualCamera* vc = o->GetComponent<VirtualCamera>();
      if (vc && vc->ActiveAndEnabled()) {
        fov = vc->fieldOfView;
        break;
      }
    }
    fov += Options::FieldOfView() - Options::kDefaultFieldOfView;
  }
  fov = math::Clamp(fov, 10.f, 150.f);
  view_.fieldOfView = fov;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const Mat4 viewProj = ProjectionMatrix(fov, aspect, std::max(nearPlane, 0.001f), std::max(farPlane, nearPlane + 1.f)) *
                        ViewMatrix(camPos, camRot);
  view_.viewProjection = viewProj;

  gl::Viewport(0, 0, width, height);
  gl::ClearColor(env->skyHorizon.r, env->skyHorizon.g, env->skyHorizon.b, 1);
  gl::DepthMask(GL_TRUE);  // depth clears to 1, GL's default
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LESS);
  gl::Disable(GL_BLEND);
  gl::Enable(GL_CULL_FACE);
  gl::FrontFace(GL_CW);
  gl::CullFace(GL_BACK);

  // Shapes, by kind.
  // A shape wholly outside the view is left out: it would colour no pixel, and a software
  // rasteriser pays for every triangle it is handed, seen or not.
  const bool nearestFirst = leavesNearestFirst_;
  for (auto& list : m.instances[0]) list.clear();
  const Frustum viewVolume(viewProj);
  for (ShapeRenderer* s : m.shapeList) {
    const Mat4 model = s->GetTransform().LocalToWorld() * glm::translate(Mat4(1), s->center) * glm::scale(Mat4(1), s->size);
    const int kind = static_cast<int>(s->shape);
    if (cullShapes_) {
      const float stretch = std::sqrt(std::max({glm::dot(Vec3(model[0]), Vec3(model[0])), glm::dot(Vec3(model[1]), Vec3(model[1])),
                                                glm::dot(Vec3(model[2]), Vec3(model[2]))}));
      if (!viewVolume.Sees(Vec3(model[3]), m.meshRadius[kind] * stretch)) continue;
    }
    m.instances[0][kind].push_back({model, Vec4(s->color.r, s->color.g, s->color.b, s->color.a)});
    ++stats_.shapesDrawn;
  }
  stats_.shapes = static_cast<int>(m.shapeList.size());
  m.shape.Use();
  gl::UniformMatrix4fv(m.shape.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  m.SetLighting(m.shape, *env, camPos);
  gl::Uniform1i(m.shape.Uniform("uUnlit"), 0);
  // Planes and leaf shapes are seen from both sides.
  auto twoSided = [](int k) { return k == static_cast<int>(ShapeKind::Plane) || k == static_cast<int>(ShapeKind::Leaf); };
  // Draws the shapes in `lists` (by kind) through the buffers of `set` (shapes or outlines).
  auto drawSet = [&](std::vector<ShapeInstance> (&lists)[kShapeKinds], int set) {
    if (!instancing_) {
      // Every shape of the set placed on the CPU into one stream, one plain draw per kind.
      m.flat.placed.clear();
      for (int k = 0; k < kShapeKinds; ++k) {
        m.flat.first[k] = static_cast<int>(m.flat.placed.size());
        AppendPlaced(m.flat.meshes[k], lists[k], m.flat.placed);
        m.flat.count[k] = static_cast<int>(m.flat.placed.size()) - m.flat.first[k];
      }
      if (m.flat.placed.empty()) return;
      gl::BindVertexArray(m.flat.shapeVao);
      m.flat.shapeVertices.Upload(GL_ARRAY_BUFFER, m.flat.placed.data(), m.flat.placed.size() * sizeof(FlatShapeVertex));
      for (GLuint c = 0; c < 4; ++c)
        gl::VertexAttrib4f(3 + c, c == 0 ? 1.f : 0.f, c == 1 ? 1.f : 0.f, c == 2 ? 1.f : 0.f, c == 3 ? 1.f : 0.f);
      for (int k = 0; k < kShapeKinds; ++k) {
        if (!m.flat.count[k]) continue;
        if (twoSided(k)) gl::Disable(GL_CULL_FACE);
        else gl::Enable(GL_CULL_FACE);
        gl::DrawArrays(GL_TRIANGLES, m.flat.first[k], m.flat.count[k]);
        ++stats_.drawCalls;
      }
      return;
    }
    for (int k = 0; k < kShapeKinds; ++k) {
      auto& list = lists[k];
      if (list.empty()) continue;
      auto& mesh = m.meshes[k];
      if (twoSided(k)) gl::Disable(GL_CULL_FACE);
      else gl::Enable(GL_CULL_FACE);
      gl::BindVertexArray(mesh.vao[set]);
      mesh.instances[set].Upload(GL_ARRAY_BUFFER, list.data(), list.size() * sizeof(ShapeInstance));
      gl::DrawArraysInstanced(GL_TRIANGLES, 0, mesh.vertices, static_cast<GLsizei>(list.size()));
      ++stats_.drawCalls;
    }
  };
  // The shapes come first, so that the leaves behind them and under them are passed over
  // where they cover them (the ground too: handed on with the shapes before the leaves are
  // looked over, see below, it is shaded meanwhile, which saves more than leaving out its
  // pixels under the leaves would).
  drawSet(m.instances[0], 0);

  // Outlines: the outlined meshes grown by the outline width, back faces only, unlit.
  for (auto& list : m.instances[1]) list.clear();
  for (Outline* o : m.outlineList) {
    m.outlinedShapes.clear();
    o->Object().GetComponentsInChildren<ShapeRenderer>(m.outlinedShapes);
    for (ShapeRenderer* s : m.outlinedShapes) {
      if (!s->ActiveAndEnabled() || s->shape == ShapeKind::Plane || s->shape == ShapeKind::Leaf) continue;
      const Transform& t = s->GetTransform();
      const Vec3 scale = glm::max(glm::abs(t.LossyScale()), Vec3(1e-4f));
      const Vec3 grown = s->size + Vec3(2.f * o->width) / scale;
      const Mat4 model = t.LocalToWorld() * glm::translate(Mat4(1), s->center) * glm::scale(Mat4(1), grown);
      m.instances[1][static_cast<int>(s->shape)].push_back({model, Vec4(o->color.r, o->color.g, o->color.b, 1)});
      ++stats_.outlined;
    }
  }
  if (stats_.outlined) {
    gl::Uniform1i(m.shape.Uniform("uUnlit"), 1);
    gl::CullFace(GL_FRONT);
    drawSet(m.instances[1], 1);
    gl::CullFace(GL_BACK);
  }

  // Leaves: those that can show, system by system, in one instanced draw. A leaf is left out
  // when it lies outside the view, or when it is so far, or seen so nearly edge-on, that its
  // quad spans fewer pixels than the leaf texture needs to leave a single texel uncut.
  // What is drawn so far goes to the driver now: a software rasteriser then shades it on its
  // threads while this one looks over the leaves and hands them on, instead of shading the
  // whole frame only once it is all handed on.
  if (flushBeforeLeaves_ && !m.particleList.empty()) gl::Flush();
  m.leafDraw.clear();
  m.leafDepth.clear();
  {
    const Frustum frustum(viewProj);
    // Pixels per world unit at view depth 1 (wide angles stretch a little more: 1.6 covers
    // the corners of a 150 degree view), and the view axis for depths.
    const float pixelsAtOne = ProjectionMatrix(fov, aspect, 1, 2)[1][1] * 0.5f * static_cast<float>(height) * 1.6f;
    const Vec3 axis = math::Normalized(camRot * math::kForward);
    const float minPixels = cullLeaves_ ? m.leafMinPixels : 0.f;
    const bool cull = cullLeaves_;
    const LeafLight light(*env);
    for (ParticleSystem* p : m.particleList) {
      const auto& live = p->Live();
      stats_.leaves += static_cast<int>(live.size());
      if (live.empty()) continue;
      // The box round the system's leaves first: a system wholly outside the view, or so far
      // that its biggest leaf is too small to show, is passed over without a look at each
      // leaf, and a system wholly inside needs no leaf tested against the sides of the view.
      Frustum::Place place = Frustum::kAcross;
      if (cull) {
        Vec3 lo(INFINITY), hi(-INFINITY);
        float biggest = 0;
        for (const Particle& q : live) {
          lo = glm::min(lo, q.position);  // a NaN is passed over
          hi = glm::max(hi, q.position);
          biggest = std::max(biggest, std::fabs(q.startSize));
        }
        // Each leaf's reach (as below), and a millimetre more so that rounding cannot drop a
        // leaf the test of its own would keep.
        const float reach = biggest * 0.7072f + 0.012f + 1e-3f;
        place = lo.x <= hi.x ? frustum.Holds(lo, hi, reach) : Frustum::kAcross;
        if (place == Frustum::kOutside) continue;
        const Vec3 nearest(axis.x >= 0 ? lo.x : hi.x, axis.y >= 0 ? lo.y : hi.y, axis.z >= 0 ? lo.z : hi.z);
        const float nearestDepth = glm::dot(nearest - camPos, axis) - reach;
        if (nearestDepth > 0 && biggest * pixelsAtOne < minPixels * nearestDepth) continue;
      }
      const bool testSides = place != Frustum::kInside;
      LeafCache* cache = nullptr;
      for (LeafCache& c : m.leafCaches)
        if (c.system == p && c.life && c.life->alive) cache = &c;
      if (!cache) {
        m.leafCaches.push_back(LeafCache{p, p->Life(), {}});
        cache = &m.leafCaches.back();
      }
      if (cache->edges.size() < live.size()) cache->edges.resize(live.size(), LeafEdges{Vec3(NAN), NAN, Vec3(0), Vec3(0), Vec3(0)});
      const size_t before = m.leafDraw.size();
      for (size_t i = 0; i < live.size(); ++i) {
        const Particle& q = live[i];
        const float size = std::fabs(q.startSize);
        const float radius = size * 0.7072f + 0.012f;  // half the diagonal, and the lift
        if (cull && testSides && !frustum.Sees(q.position, radius)) continue;
        const Vec3 toLeaf = q.position - camPos;
        const float depth = glm::dot(toLeaf, axis) - radius;
        if (depth > 0 && size * pixelsAtOne < minPixels * depth) continue;
        if (size == 0) continue;
        LeafEdges& e = cache->edges[i];
        if (e.rotation != q.rotation3D || e.size != q.startSize) MakeLeafEdges(e, q.rotation3D, q.startSize);
        if (cull && depth > 0) {
          // Seen edge-on, a leaf is a thin sliver: its thin side spans `size` times the cosine
          // between its face and the line of sight (widened by the angle its own width takes
          // up). The sampler picks the mipmap level by the thin side, and a sampler may
          // estimate that side at up to twice its length, so below half the alpha cut's pixels
          // every texel it reads is cut and the leaf draws nothing.
          const float distance = glm::length(toLeaf);
          const float facing = std::fabs(glm::dot(e.normal, toLeaf)) / distance + radius / distance;
          if (2.f * size * facing * pixelsAtOne < minPixels * depth) continue;
        }
        m.leafDraw.push_back(LeafInstance{q.position, e.edgeX, e.edgeZ, light(q.startColor, e.normal)});
        if (nearestFirst) m.leafDepth.push_back(depth + radius);
      }
      if (m.leafDraw.size() > before) ++stats_.leafSystems;
    }
    // Systems gone let go of what was kept for them.
    std::erase_if(m.leafCaches, [](const LeafCache& c) { return !c.life || !c.life->alive; });
    // Nearest first: where a nearer leaf already covers a pixel, a leaf under it is passed
    // over before its texture is read.
    if (nearestFirst) SortNearestFirst(m.leafDraw, m.leafDepth, m.leafSorted, m.leafBucket, m.bucketStart);
  }
  if (!m.leafDraw.empty()) {
    m.leaf.Use();
    gl::UniformMatrix4fv(m.leaf.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    m.SetLighting(m.leaf, *env, camPos);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, m.leafTex);
    gl::Uniform1i(m.leaf.Uniform("uLeaf"), 0);
    gl::Disable(GL_CULL_FACE);
    const bool oneEach = leafTriangles_ && m.leafTrianglesMade;
    m.DrawQuads(oneEach ? m.leafTriangles : m.leafQuads, m.leafDraw.data(), m.leafDraw.size(), instancing_);
    stats_.leafTriangles = static_cast<int>(m.leafDraw.size()) * (oneEach ? 1 : 2);
    ++stats_.drawCalls;
    stats_.leavesDrawn = static_cast<int>(m.leafDraw.size());
    gl::Enable(GL_CULL_FACE);
  }

  // Contact shadows over the ground and the leaves lying on it, under what stands there.
  if (shadows_) DrawShadows(viewProj, camPos, *env);

  // Sky behind everything drawn so far.
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_FALSE);
  m.sky.Use();
  const Mat4 inv = glm::inverse(viewProj);
  gl::UniformMatrix4fv(m.sky.Uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
  gl::Uniform3f(m.sky.Uniform("uCamPos"), camPos.x, camPos.y, camPos.z);
  gl::Uniform3f(m.sky.Uniform("uTop"), env->skyTop.r, env->skyTop.g, env->skyTop.b);
  gl::Uniform3f(m.sky.Uniform("uHorizon"), env->skyHorizon.r, env->skyHorizon.g, env->skyHorizon.b);
  const Vec3 toSun = math::Normalized(-env->sunDirection);
  gl::Uniform3f(m.sky.Uniform("uLightDir"), toSun.x, toSun.y, toSun.z);
  gl::Uniform3f(m.sky.Uniform("uSunColor"), env->sunColor.r, env->sunColor.g, env->sunColor.b);
  gl::BindVertexArray(m.skyVao);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;

  // World texts: readable from whichever side the camera is on, blended over the scene.
  m.textVerts.clear();
  for (WorldText* t : m.textList) {
    if (t->text.empty() || t->height <= 0) continue;
    const Transform& tr = t->GetTransform();
    const Vec3 origin = tr.Position();
    const Vec3 fwd = tr.Forward();
    Vec3 right = tr.Right();
    const Vec3 up = tr.Up();
    if (glm::dot(camPos - origin, fwd) > 0) right = -right;  // seen from the front
    m.glyphs.clear();
    TextLayoutOptions lo;
    lo.size = t->height / font_->LineHeight();
    lo.wrap = false;
    lo.shrinkToFit = false;
    m.layout.Layout(*font_, t->text, Rect{Vec2(0), Vec2(0)}, lo, m.glyphs);
    const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(math::Clamp01(t->color.r) * 255),
                                  static_cast<std::uint8_t>(math::Clamp01(t->color.g) * 255),
                                  static_cast<std::uint8_t>(math::Clamp01(t->color.b) * 255),
                                  static_cast<std::uint8_t>(math::Clamp01(t->color.a) * 255)};
    for (const GlyphQuad& q : m.glyphs) {
      auto vtx = [&](float x, float y, float u, float v) {
        WorldTextVertex w;
        w.pos = origin + right * x + up * y;
        w.uv = Vec2(u, v);
        std::copy_n(rgba, 4, w.rgba);
        m.textVerts.push_back(w);
      };
      vtx(q.min.x, q.min.y, q.uv0.x, q.uv1.y);
      vtx(q.max.x, q.min.y, q.uv1.x, q.uv1.y);
      vtx(q.max.x, q.max.y, q.uv1.x, q.uv0.y);
      vtx(q.min.x, q.min.y, q.uv0.x, q.uv1.y);
      vtx(q.max.x, q.max.y, q.uv1.x, q.uv0.y);
      vtx(q.min.x, q.max.y, q.uv0.x, q.uv0.y);
    }
    ++stats_.worldTexts;
  }
  if (!m.textVerts.empty()) {
    gl::DepthFunc(GL_LESS);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::Disable(GL_CULL_FACE);
    m.text.Use();
    gl::UniformMatrix4fv(m.text.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    m.SetLighting(m.text, *env, camPos);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, m.fontTex);
    gl::Uniform1i(m.text.Uniform("uFont"), 0);
    gl::BindVertexArray(m.textVao);
    m.textVertices.Upload(GL_ARRAY_BUFFER, m.textVerts.data(), m.textVerts.size() * sizeof(WorldTextVertex));
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m.textVerts.size()));
    ++stats_.drawCalls;
  }

  // The interface: its runs of quads, each with the program of its kind, in an order that
  // gives the painter's picture.
  m.uiBatch.SetMerging(uiByKind_ && uiMerged_);
  m.uiBatch.Begin(width, height);
  stats_.ui = painter_->Paint(world, m.uiBatch, uiOptions);
  const auto& verts = m.uiBatch.Vertices();
  if (!verts.empty()) {
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, m.fontTex);
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, m.spriteTex);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(m.uiVao);
    m.uiVertices.Upload(GL_ARRAY_BUFFER, verts.data(), verts.size() * sizeof(UiVertex));
    // A program's uniforms are set when it is first used in the frame; its later runs only
    // switch to it.
    unsigned set = 0;
    auto use = [&](int program) {
      const ShaderProgram& p = m.ui[program];
      p.Use();
      if (set & (1u << program)) return;
      set |= 1u << program;
      gl::Uniform2f(p.Uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
      gl::Uniform1i(p.Uniform("uFont"), 0);
      gl::Uniform1i(p.Uniform("uSprites"), 1);
    };
    if (!uiByKind_) {
      use(kUiPrograms - 1);
      gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
      ++stats_.drawCalls;
    } else {
      for (const UiRun& run : m.uiBatch.Runs()) {
        use(run.program);
        gl::DrawArrays(GL_TRIANGLES, run.first, run.count);
        ++stats_.drawCalls;
      }
    }
  }
  gl::BindVertexArray(0);
  gl::DepthMask(GL_TRUE);
  gl::Enable(GL_DEPTH_TEST);
  gl::Disable(GL_BLEND);
  stats_.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void Renderer::DrawShadows(const Mat4& viewProj, Vec3 camPos, const Environment& env) {
  Impl& m = *impl_;
  m.shadowDraw.clear();
  const Frustum frustum(viewProj);
  for (ContactShadow* cs : m.shadowList) {
    if (cs->strength <= 0) continue;
    // The footprint of the object's shapes: their boxes in the world, seen from above.
    m.castingShapes.clear();
    cs->Object().GetComponentsInChildren<ShapeRenderer>(m.castingShapes);
    Vec3 lo(INFINITY), hi(-INFINITY);
    for (const ShapeRenderer* sh : m.castingShapes) {
      if (!sh->ActiveAndEnabled()) continue;
      const Mat4 model = sh->GetTransform().LocalToWorld() * glm::translate(Mat4(1), sh->center) * glm::scale(Mat4(1), sh->size);
      const Vec3 mid(model[3]);
      const Vec3 half = ShapeWorldHalfExtent(model, sh->shape);
      lo = glm::min(lo, mid - half);
      hi = glm::max(hi, mid + half);
    }
    if (!(lo.x <= hi.x)) continue;  // nothing of it shows
    const float y = cs->ground ? cs->ground->Position().y : lo.y;
    // Reaching a little beyond even a thin post, so that a rim of it shows round the foot.
    const Vec2 half = Vec2(hi.x - lo.x, hi.z - lo.z) * (0.5f * std::max(cs->spread, 0.f)) + Vec2(0.15f);
    // Lifted clear of the paths and beds laid a few centimetres over the ground.
    const Vec3 centre((lo.x + hi.x) * 0.5f, y + 0.05f, (lo.z + hi.z) * 0.5f);
    if (!frustum.Sees(centre, std::max(half.x, half.y))) continue;
    m.shadowDraw.push_back(ShadowInstance{centre, std::min(cs->strength, 1.f), half});
  }
  stats_.shadows = static_cast<int>(m.shadowDraw.size());
  if (m.shadowDraw.empty()) return;
  m.shadow.Use();
  gl::UniformMatrix4fv(m.shadow.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  m.SetLighting(m.shadow, env, camPos);
  gl::DepthMask(GL_FALSE);
  gl::DepthFunc(GL_LESS);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl::Disable(GL_CULL_FACE);
  m.DrawQuads(m.shadowQuads, m.shadowDraw.data(), m.shadowDraw.size(), instancing_);
  ++stats_.drawCalls;
  gl::Disable(GL_BLEND);
  gl::Enable(GL_CULL_FACE);
  gl::DepthMask(GL_TRUE);
}

bool Renderer::ReadPixels(int width, int height, ImageRgba& out) {
  if (width <= 0 || height <= 0) return false;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadBuffer(GL_BACK);
  gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  if (gl::GetError() != GL_NO_ERROR) return false;
  // GL rows run bottom to top.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<std::uint8_t> tmp(row);
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = &out.pixels[static_cast<size_t>(y) * row];
    std::uint8_t* b = &out.pixels[static_cast<size_t>(height - 1 - y) * row];
    std::copy_n(a, row, tmp.data());
    std::copy_n(b, row, a);
    std::copy_n(tmp.data(), row, b);
  }
  for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
  return true;
}

}  // namespace ms::render
