/*
 * Paints the built-in icons and the leaf texture from signed-distance shapes, and packs the icons
 * with the PNG files of a folder into one atlas. The constructor does all the packing: built-ins
 * first, then the files, so a file whose normal name matches a built-in takes over that name.
 * Colours are premultiplied in the atlas but straight in the leaf texture. Find turns a requested
 * name into the same normal form the files were stored under and remembers the answer, hit or
 * miss.
 */
#include "engine/render/sprites.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <ostream>

#include <stb_image.h>

#include "engine/render/mesh.h"

namespace ms::render {
namespace {

// ---------------------------------------------------------------------------------------------
// A tiny signed-distance painter. Coordinates are in the unit square, (0, 0) bottom left,
// y up; a distance below 0 is inside. Layers are composited over each other.

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// Turns the sample point clockwise about c, which makes a shape measured at the result appear
// turned counter-clockwise by `deg`. At 90 degrees an offset of (1, 0) becomes (0, -1). The icons
// pass -35 to tilt a box clockwise.
Vec2 Rot(Vec2 p, Vec2 c, float deg) {
  float a = deg * math::kPi / 180.f, s = std::sin(a), co = std::cos(a);
  Vec2 d = p - c;
  return c + Vec2(co * d.x + s * d.y, -s * d.x + co * d.y);
}
float Circle(Vec2 p, Vec2 c, float r) { return Length(p - c) - r; }
// w is half the band's thickness: r 0.42 with w 0.06 covers radii 0.36 to 0.48.
float Ring(Vec2 p, Vec2 c, float r, float w) { return std::fabs(Length(p - c) - r) - w; }
// `half` includes the rounding, so r softens the corners without making the box larger. With
// half.x 0.3 and r 0.1, a point 0.3 to the right of the centre gives q.x = 0.1 and a distance of
// 0.1 - 0.1 = 0, on the edge.
float RoundBox(Vec2 p, Vec2 c, Vec2 half, float r) {
  Vec2 q = glm::abs(p - c) - half + Vec2(r);
  return Length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
// h is the nearest place along a to b, clamped to the ends, which gives round caps of radius r.
// The two ends must differ, or the division is 0 / 0.
float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  float h = math::Clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
  return Length(pa - ba * h) - r;
}
// Keeps the smallest squared distance to an edge and takes one root at the end. The sign flips at
// each edge that a horizontal ray from p crosses, so an odd count means inside, whichever way the
// outline winds. The list must not be empty, and neighbouring points must differ.
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    Vec2 b = w - e * math::Clamp01(glm::dot(w, e) / glm::dot(e, e));
    d = std::min(d, glm::dot(b, b));
    // One end is tested with >= and the other with <, so a corner level with p is not counted for
    // both of its edges.
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
// Gives 2 * points corners, alternating outer and inner radius, clockwise from straight up. Five
// points put a corner every 180 / 5 = 36 degrees.
std::vector<Vec2> Star(Vec2 c, float outer, float inner, int points, float rotDeg = 0) {
  std::vector<Vec2> v;
  for (int i = 0; i < points * 2; ++i) {
    float a = (rotDeg + 180.f * static_cast<float>(i) / static_cast<float>(points)) * math::kPi / 180.f;
    float r = (i % 2 == 0) ? outer : inner;
    v.push_back(c + Vec2(std::sin(a), std::cos(a)) * r);
  }
  return v;
}

// Straight colour with alpha from 0 to 1; Fill does the premultiplying.
struct Paint {
  float r, g, b, a;
};
constexpr Paint kInk{0.22f, 0.13f, 0.07f, 1};  // the dark outline of every icon
constexpr Paint kWhite{1, 1, 1, 1};

// Layers build up in floats, and the bytes are written by the destructor. The target vector must
// therefore outlive the painter, and holds just zeros until the painter is gone. Working in floats
// avoids rounding again at each layer.
class Painter {
 public:
  Painter(std::vector<std::uint8_t>& px, int size) : px_(px), size_(size) {
    px_.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
    acc_.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0.f);
  }
  ~Painter() {
    for (size_t i = 0; i < acc_.size(); ++i)
      px_[i] = static_cast<std::uint8_t>(std::lround(math::Clamp01(acc_[i]) * 255.f));
  }
  // Composites a shape over what is drawn (premultiplied).
  template <class F>
  void Fill(F&& sdf, Paint c) {
    const float px = 1.f / static_cast<float>(size_);
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x) {
        // Samples at the pixel's centre. Row 0 is the top of the image while shapes have y up,
        // hence the 1 - y.
        Vec2 p((static_cast<float>(x) + 0.5f) * px, 1.f - (static_cast<float>(y) + 0.5f) * px);
        float d = sdf(p) / px;
        // Distance is in pixels by now, so the edge is a ramp one pixel wide: -0.5 gives full
        // cover, 0 gives half and 0.5 gives none.
        float cov = math::Clamp01(0.5f - d) * c.a;
        if (cov <= 0) continue;
        float* o = &acc_[(static_cast<size_t>(y) * static_cast<size_t>(size_) + static_cast<size_t>(x)) * 4];
        // The usual "over" blend with premultiplied colour. Half-covered white on an empty pixel
        // stores 0.5 in all four channels.
        o[0] = c.r * cov + o[0] * (1 - cov);
        o[1] = c.g * cov + o[1] * (1 - cov);
        o[2] = c.b * cov + o[2] * (1 - cov);
        o[3] = cov + o[3] * (1 - cov);
      }
    }
  }
  // A shape with the dark outline around it.
  template <class F>
  void Outlined(F&& sdf, Paint c, float width = 0.035f) {
    // Subtracting a width from a distance grows the shape by that much, so the ink shows as a rim
    // once the shape itself is laid on top. The rim also covers earlier layers, which is why the
    // order of calls in an icon decides what lies in front.
    Fill([&](Vec2 p) { return sdf(p) - width; }, kInk);
    Fill(sdf, c);
  }

 private:
  std::vector<std::uint8_t>& px_;
  std::vector<float> acc_;
  int size_;
};


// ---------------------------------------------------------------------------------------------
// The icons.

void DrawHandVacuum(Painter& P) {
  const Paint body{0.98f, 0.58f, 0.16f, 1}, dark{0.78f, 0.36f, 0.1f, 1}, metal{0.82f, 0.86f, 0.9f, 1};
  auto nozzle = [](Vec2 p) { return Segment(p, {0.42f, 0.44f}, {0.14f, 0.16f}, 0.075f); };
  auto bodyS = [](Vec2 p) { return RoundBox(Rot(p, {0.6f, 0.54f}, -35), {0.6f, 0.54f}, {0.27f, 0.15f}, 0.12f); };
  // Here and in the other icons max intersects two shapes and min joins them. This keeps the part
  // of the ring above 0.7 in the tilted frame, and the body drawn later covers its cut ends.
  auto handle = [](Vec2 p) {
    Vec2 q = Rot(p, {0.66f, 0.62f}, -35);
    float ring = Ring(q, {0.7f, 0.72f}, 0.15f, 0.045f);
    return std::max(ring, -(q.y - 0.7f));
  };
  P.Outlined(handle, dark);
  P.Outlined(nozzle, metal);
  P.Outlined(bodyS, body);
  P.Fill([](Vec2 p) { return RoundBox(Rot(p, {0.6f, 0.54f}, -35), {0.55f, 0.6f}, {0.14f, 0.035f}, 0.03f); },
         Paint{1, 0.85f, 0.55f, 1});
  P.Fill([](Vec2 p) { return Circle(p, {0.72f, 0.42f}, 0.055f); }, dark);
}

void DrawRake(Painter& P) {
  const Paint wood{0.78f, 0.52f, 0.28f, 1}, head{0.36f, 0.7f, 0.34f, 1};
  const Vec2 a{0.86f, 0.9f}, b{0.36f, 0.36f};
  P.Outlined([&](Vec2 p) { return Segment(p, a, b, 0.04f); }, wood);
  // The head: a bar across the handle's end with tines pointing away from it.
  const Vec2 dir = glm::normalize(b - a), side(-dir.y, dir.x);
  const Vec2 c = b + dir * 0.04f;
  // Five tines at offsets of -0.15 to 0.15 along the bar, joined into one shape so that they share
  // one outline. The bar is drawn afterwards and hides their roots.
  auto tines = [=](Vec2 p) {
    float d = 1e9f;
    for (int i = -2; i <= 2; ++i) {
      Vec2 s = c + side * (0.075f * static_cast<float>(i));
      d = std::min(d, Segment(p, s, s + dir * 0.2f, 0.022f));
    }
    return d;
  };
  P.Outlined(tines, head);
  P.Outlined([=](Vec2 p) { return Segment(p, c - side * 0.2f, c + side * 0.2f, 0.045f); }, head);
}

void DrawBlower(Painter& P) {
  const Paint body{0.9f, 0.28f, 0.2f, 1}, tube{0.62f, 0.72f, 0.82f, 1}, air{0.85f, 0.95f, 1, 0.95f};
  // Three streaks of air, each further right, lower and shorter than the last: the length factors
  // are 1, 0.8 and 0.6. They come first so that the tube's mouth lies over them.
  for (int i = 0; i < 3; ++i) {
    const float t = static_cast<float>(i);
    const Vec2 a(0.05f + 0.03f * t, 0.3f - 0.1f * t);
    P.Fill([=](Vec2 p) { return Segment(p, a, a + Vec2(0.1f, 0.1f) * (1.f - 0.2f * t), 0.022f); }, air);
  }
  P.Outlined([](Vec2 p) { return Segment(p, {0.5f, 0.5f}, {0.2f, 0.2f}, 0.075f); }, tube);
  P.Outlined([](Vec2 p) { return Segment(p, {0.2f, 0.2f}, {0.15f, 0.15f}, 0.09f); }, Paint{0.45f, 0.52f, 0.6f, 1});
  P.Outlined([](Vec2 p) { return RoundBox(p, {0.62f, 0.56f}, {0.26f, 0.2f}, 0.1f); }, body);
  P.Outlined([](Vec2 p) { return Segment(p, {0.46f, 0.85f}, {0.78f, 0.85f}, 0.045f); }, Paint{0.3f, 0.3f, 0.34f, 1});
  P.Fill([](Vec2 p) { return Circle(p, {0.66f, 0.55f}, 0.11f); }, Paint{0.35f, 0.35f, 0.38f, 1});
  P.Fill([](Vec2 p) { return Circle(p, {0.66f, 0.55f}, 0.05f); }, Paint{0.75f, 0.75f, 0.78f, 1});
}

void DrawFinger(Painter& P) {
  const Paint skin{1.f, 0.84f, 0.68f, 1}, shade{0.93f, 0.7f, 0.55f, 1};
  P.Fill([](Vec2 p) { return Ring(p, {0.44f, 0.84f}, 0.11f, 0.018f); }, Paint{1, 1, 1, 0.9f});
  P.Fill([](Vec2 p) { return Ring(p, {0.44f, 0.84f}, 0.07f, 0.014f); }, Paint{1, 1, 1, 0.7f});
  // Finger, fist and thumb are joined before outlining; outlined one by one, they would show ink
  // lines where they meet.
  auto hand = [](Vec2 p) {
    float finger = Segment(p, {0.44f, 0.4f}, {0.44f, 0.8f}, 0.075f);
    float fist = RoundBox(p, {0.55f, 0.3f}, {0.19f, 0.17f}, 0.1f);
    float thumb = Segment(p, {0.34f, 0.36f}, {0.27f, 0.46f}, 0.06f);
    return std::min(std::min(finger, fist), thumb);
  };
  P.Outlined(hand, skin);
  for (int i = 0; i < 3; ++i) {
    float x = 0.55f + 0.07f * static_cast<float>(i);
    P.Fill([=](Vec2 p) { return Segment(p, {x, 0.38f}, {x, 0.46f}, 0.012f); }, shade);
  }
}

void DrawLock(Painter& P) {
  const Paint gold{0.98f, 0.76f, 0.22f, 1}, steel{0.75f, 0.78f, 0.82f, 1};
  // The upper part of a ring, cut at y = 0.55. The gold body reaches up to 0.38 + 0.24 = 0.62 and
  // is drawn second, so it hides the cut.
  auto shackle = [](Vec2 p) {
    float ring = Ring(p, {0.5f, 0.6f}, 0.19f, 0.055f);
    return std::max(ring, -(p.y - 0.55f));
  };
  P.Outlined(shackle, steel);
  P.Outlined([](Vec2 p) { return RoundBox(p, {0.5f, 0.38f}, {0.3f, 0.24f}, 0.08f); }, gold);
  P.Fill([](Vec2 p) { return std::min(Circle(p, {0.5f, 0.42f}, 0.06f), RoundBox(p, {0.5f, 0.32f}, {0.025f, 0.08f}, 0.02f)); },
         kInk);
}

void DrawMark(Painter& P) {
  P.Fill([](Vec2 p) { return Circle(p, {0.5f, 0.5f}, 0.46f); }, kWhite);
  // The red disc is 0.07 smaller in radius than the white one under it, which leaves a white rim
  // of that width.
  P.Fill([](Vec2 p) { return Circle(p, {0.5f, 0.5f}, 0.39f); }, Paint{0.93f, 0.2f, 0.18f, 1});
  P.Fill([](Vec2 p) { return std::min(Segment(p, {0.5f, 0.44f}, {0.5f, 0.7f}, 0.065f), Circle(p, {0.5f, 0.27f}, 0.07f)); },
         kWhite);
}

void DrawCoin(Painter& P) {
  const Paint rim{0.86f, 0.56f, 0.08f, 1}, face{1.f, 0.8f, 0.2f, 1}, light{1.f, 0.93f, 0.55f, 1};
  P.Outlined([](Vec2 p) { return Circle(p, {0.5f, 0.5f}, 0.42f); }, rim);
  P.Fill([](Vec2 p) { return Circle(p, {0.5f, 0.52f}, 0.34f); }, face);
  const auto star = Star({0.5f, 0.51f}, 0.2f, 0.09f, 5);
  P.Fill([&](Vec2 p) { return Polygon(p, star); }, rim);
  // The second term is negative where y > x + 0.22, which keeps the upper left arc of the ring as
  // a glint. It serves to cut and is not a true distance.
  P.Fill([](Vec2 p) { return std::max(Ring(p, {0.5f, 0.52f}, 0.28f, 0.025f), -(p.y - 0.62f) - (0.4f - p.x)); },
         light);
}

void DrawBag(Painter& P) {
  const Paint sack{0.36f, 0.62f, 0.3f, 1}, dark{0.24f, 0.46f, 0.2f, 1}, tie{0.95f, 0.75f, 0.25f, 1};
  auto body = [](Vec2 p) {
    float belly = RoundBox(p, {0.5f, 0.38f}, {0.33f, 0.3f}, 0.22f);
    float neck = RoundBox(p, {0.5f, 0.7f}, {0.12f, 0.08f}, 0.04f);
    return std::min(belly, neck);
  };
  // The two ends of the knot go down before the sack, so the neck overlaps them; the tie band then
  // goes over the neck.
  P.Outlined([](Vec2 p) { return std::min(Circle(p, {0.38f, 0.86f}, 0.08f), Circle(p, {0.62f, 0.86f}, 0.08f)); }, dark);
  P.Outlined(body, sack);
  P.Outlined([](Vec2 p) { return RoundBox(p, {0.5f, 0.73f}, {0.15f, 0.035f}, 0.03f); }, tie, 0.025f);
  // A leaf on the sack.
  std::vector<Vec2> leaf;
  // The outline's points are scaled by 0.34 about their origin, then moved onto the sack.
  for (Vec2 v : MapleLeafOutline()) leaf.push_back(Vec2(0.5f, 0.36f) + v * 0.34f);
  P.Fill([&](Vec2 p) { return Polygon(p, leaf); }, Paint{0.98f, 0.6f, 0.16f, 1});
}

void DrawLeaf(Painter& P) {
  std::vector<Vec2> leaf;
  for (Vec2 v : MapleLeafOutline()) leaf.push_back(Vec2(0.5f, 0.5f) + Rot(v, Vec2(0), 0) * 0.9f);
  P.Outlined([&](Vec2 p) { return Polygon(p, leaf); }, Paint{0.96f, 0.5f, 0.12f, 1}, 0.03f);
  const Paint vein{0.78f, 0.3f, 0.08f, 1};
  const Vec2 c(0.5f, 0.52f);
  // Angles are in degrees clockwise from straight up, and reach is the matching vein length in the
  // same order. The middle vein has angle 0 and ends at (0.5, 0.52 + 0.38) = (0.5, 0.9). The stalk
  // is drawn apart, downwards.
  const float angles[5] = {-115, -60, 0, 60, 115}, reach[5] = {0.22f, 0.32f, 0.38f, 0.32f, 0.22f};
  for (int i = 0; i < 5; ++i) {
    float a = angles[i] * math::kPi / 180.f;
    Vec2 tip = c + Vec2(std::sin(a), std::cos(a)) * reach[i];
    P.Fill([=](Vec2 p) { return Segment(p, c, tip, 0.012f); }, vein);
  }
  P.Fill([=](Vec2 p) { return Segment(p, c, {0.5f, 0.1f}, 0.016f); }, vein);
}

void DrawStar(Painter& P) {
  const auto star = Star({0.5f, 0.48f}, 0.44f, 0.2f, 5);
  P.Outlined([&](Vec2 p) { return Polygon(p, star); }, Paint{1.f, 0.8f, 0.18f, 1});
  // Same centre and number of points as the outer star, so the lighter star sits evenly inside it.
  const auto inner = Star({0.5f, 0.48f}, 0.26f, 0.12f, 5);
  P.Fill([&](Vec2 p) { return Polygon(p, inner); }, Paint{1.f, 0.9f, 0.5f, 1});
}

void DrawCircle(Painter& P) { P.Fill([](Vec2 p) { return Circle(p, {0.5f, 0.5f}, 0.48f); }, kWhite); }
void DrawRing(Painter& P) { P.Fill([](Vec2 p) { return Ring(p, {0.5f, 0.5f}, 0.42f, 0.06f); }, kWhite); }

void DrawCrosshair(Painter& P) {
  // A wider translucent black copy goes under the white one. The ring's dark rim is 0.1 - 0.055 =
  // 0.045 wide on each side, which keeps the white readable on a bright background.
  P.Fill([](Vec2 p) { return std::min(Ring(p, {0.5f, 0.5f}, 0.3f, 0.1f), Circle(p, {0.5f, 0.5f}, 0.13f)); },
         Paint{0, 0, 0, 0.55f});
  P.Fill([](Vec2 p) { return std::min(Ring(p, {0.5f, 0.5f}, 0.3f, 0.055f), Circle(p, {0.5f, 0.5f}, 0.08f)); }, kWhite);
}

void DrawCross(Painter& P) {
  auto x = [](Vec2 p) {
    return std::min(Segment(p, {0.24f, 0.24f}, {0.76f, 0.76f}, 0.085f), Segment(p, {0.24f, 0.76f}, {0.76f, 0.24f}, 0.085f));
  };
  // Growing the joined shape by 0.05 gives one even shadow. Two translucent strokes filled
  // separately would be darker where they cross.
  P.Fill([&](Vec2 p) { return x(p) - 0.05f; }, Paint{0, 0, 0, 0.55f});
  P.Fill(x, kWhite);
}

void DrawCheck(Painter& P) {
  auto v = [](Vec2 p) {
    return std::min(Segment(p, {0.2f, 0.52f}, {0.42f, 0.28f}, 0.085f), Segment(p, {0.42f, 0.28f}, {0.8f, 0.74f}, 0.085f));
  };
  P.Fill([&](Vec2 p) { return v(p) - 0.05f; }, Paint{0, 0, 0, 0.5f});
  P.Fill(v, kWhite);
}

void DrawArrow(Painter& P) {
  const std::vector<Vec2> a = {{0.16f, 0.4f}, {0.52f, 0.4f}, {0.52f, 0.22f}, {0.86f, 0.5f},
                               {0.52f, 0.78f}, {0.52f, 0.6f}, {0.16f, 0.6f}};
  // The same outline is grown by 0.04 for the shadow, then shrunk by 0.005 for the white, so the
  // dark rim is 0.045 wide. Growing a polygon also rounds its outer corners.
  P.Fill([&](Vec2 p) { return Polygon(p, a) - 0.04f; }, Paint{0, 0, 0, 0.45f});
  P.Fill([&](Vec2 p) { return Polygon(p, a) + 0.005f; }, kWhite);
}

void DrawUp(Painter& P) {
  const std::vector<Vec2> a = {{0.4f, 0.16f}, {0.6f, 0.16f}, {0.6f, 0.5f}, {0.8f, 0.5f},
                               {0.5f, 0.86f}, {0.2f, 0.5f}, {0.4f, 0.5f}};
  P.Fill([&](Vec2 p) { return Polygon(p, a) - 0.045f; }, kInk);
  P.Fill([&](Vec2 p) { return Polygon(p, a) + 0.005f; }, kWhite);
}

void DrawPlay(Painter& P) {
  P.Outlined([](Vec2 p) { return RoundBox(p, {0.5f, 0.5f}, {0.4f, 0.3f}, 0.1f); }, Paint{0.93f, 0.25f, 0.3f, 1});
  const std::vector<Vec2> tri = {{0.42f, 0.34f}, {0.66f, 0.5f}, {0.42f, 0.66f}};
  P.Fill([&](Vec2 p) { return Polygon(p, tri) - 0.02f; }, kWhite);
}

void DrawGear(Painter& P) {
  auto gear = [](Vec2 p) {
    Vec2 d = p - Vec2(0.5f);
    float a = std::atan2(d.y, d.x);
    // The outer radius swings with eight cosine waves a turn, giving eight teeth. The factor 3 and
    // the clamp flatten the wave, so tips sit at 0.36 + 0.06 = 0.42 and gaps at 0.30 with steep
    // flanks between them. The max on the next line cuts the hole of radius 0.13.
    float teeth = 0.36f + 0.06f * math::Clamp(std::cos(a * 8.f) * 3.f, -1.f, 1.f);
    return std::max(Length(d) - teeth, -(Length(d) - 0.13f));
  };
  P.Outlined(gear, Paint{0.92f, 0.92f, 0.95f, 1});
}

void DrawList(Painter& P) {
  // Rows at y = 0.3, 0.5 and 0.7, each a bar with a bullet to its left.
  for (int i = 0; i < 3; ++i) {
    float y = 0.3f + 0.2f * static_cast<float>(i);
    P.Outlined([=](Vec2 p) { return Segment(p, {0.4f, y}, {0.78f, y}, 0.05f); }, kWhite, 0.03f);
    P.Outlined([=](Vec2 p) { return Circle(p, {0.24f, y}, 0.06f); }, Paint{0.98f, 0.7f, 0.2f, 1}, 0.03f);
  }
}

void DrawPlus(Painter& P) {
  auto plus = [](Vec2 p) {
    return std::min(Segment(p, {0.5f, 0.22f}, {0.5f, 0.78f}, 0.09f), Segment(p, {0.22f, 0.5f}, {0.78f, 0.5f}, 0.09f));
  };
  P.Fill([&](Vec2 p) { return plus(p) - 0.05f; }, Paint{0, 0, 0, 0.45f});
  P.Fill(plus, kWhite);
}

void DrawTrash(Painter& P) {
  const Paint can{0.45f, 0.55f, 0.62f, 1}, lid{0.35f, 0.44f, 0.5f, 1};
  P.Outlined([](Vec2 p) { return RoundBox(p, {0.5f, 0.4f}, {0.26f, 0.3f}, 0.06f); }, can);
  // Drawn after the can, so the lid and its outline cover the can's top edge.
  P.Outlined([](Vec2 p) { return RoundBox(p, {0.5f, 0.76f}, {0.32f, 0.05f}, 0.04f); }, lid);
  for (int i = -1; i <= 1; ++i) {
    float x = 0.5f + 0.11f * static_cast<float>(i);
    P.Fill([=](Vec2 p) { return Segment(p, {x, 0.2f}, {x, 0.6f}, 0.018f); }, lid);
  }
}

void DrawVacuum(Painter& P) {  // the stationary vacuum
  const Paint body{0.3f, 0.6f, 0.85f, 1};
  P.Outlined([](Vec2 p) { return RoundBox(p, {0.5f, 0.42f}, {0.3f, 0.26f}, 0.12f); }, body);
  P.Outlined([](Vec2 p) { return Segment(p, {0.5f, 0.68f}, {0.5f, 0.86f}, 0.05f); }, Paint{0.6f, 0.62f, 0.66f, 1});
  P.Fill([](Vec2 p) { return Circle(p, {0.5f, 0.42f}, 0.12f); }, Paint{0.15f, 0.22f, 0.3f, 1});
  P.Fill([](Vec2 p) { return Ring(p, {0.5f, 0.42f}, 0.07f, 0.015f); }, Paint{0.7f, 0.85f, 1, 1});
}

struct BuiltIn {
  const char* name;
  void (*draw)(Painter&);
};
// The order here is the order of the atlas cells and of BuiltInNames. A name must already be in
// the form NormalName returns, since Find looks up nothing else, and the table must not have more
// rows than the atlas has cells.
constexpr BuiltIn kBuiltIns[] = {
    {"hand", DrawHandVacuum}, {"rake", DrawRake},   {"blower", DrawBlower},       {"finger", DrawFinger},
    {"lock", DrawLock},       {"mark", DrawMark},   {"coin", DrawCoin},           {"bag", DrawBag},
    {"leaf", DrawLeaf},       {"star", DrawStar},   {"circle", DrawCircle},       {"ring", DrawRing},
    {"crosshair", DrawCrosshair}, {"cross", DrawCross}, {"check", DrawCheck},     {"arrow", DrawArrow},
    {"up", DrawUp},           {"play", DrawPlay},       {"gear", DrawGear},   {"list", DrawList},           {"plus", DrawPlus},
    {"trash", DrawTrash},     {"vacuum", DrawVacuum},
};

}  // namespace

// Makes the near-white leaf that is tinted later, as straight (not premultiplied) RGBA of size x
// size, rows top to bottom.
void DrawLeafTexture(std::vector<std::uint8_t>& rgba, int size) {
  std::vector<std::uint8_t> premul;
  {
    // The inner block matters: the painter fills premul as it is destroyed, so the copy below has
    // to come after the brace.
    Painter P(premul, size);
    std::vector<Vec2> leaf;
    for (Vec2 v : MapleLeafOutline()) leaf.push_back(Vec2(0.5f) + v * 0.98f);
    P.Fill([&](Vec2 p) { return Polygon(p, leaf); }, Paint{1, 1, 1, 1});
    // Veins and a lighter middle give the leaf some depth under the tint.
    const Paint vein{0.7f, 0.62f, 0.55f, 1};
    const Vec2 c(0.5f, 0.52f);
    const float angles[5] = {-115, -60, 0, 60, 115}, reach[5] = {0.25f, 0.36f, 0.42f, 0.36f, 0.25f};
    for (int i = 0; i < 5; ++i) {
      const float a = angles[i] * math::kPi / 180.f;
      const Vec2 tip = c + Vec2(std::sin(a), std::cos(a)) * reach[i];
      // The max with the leaf's own shape clips each vein at the outline, so a long vein cannot
      // widen the leaf's silhouette.
      P.Fill([&](Vec2 p) { return std::max(Segment(p, c, tip, 0.008f), Polygon(p, leaf)); }, vein);
    }
    P.Fill([&](Vec2 p) { return Segment(p, c, {0.5f, 0.12f}, 0.012f); }, vein);
  }
  rgba = premul;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    // Divides the colour by alpha, rounding to nearest: 64 at alpha 128 gives (64 * 255 + 64) /
    // 128 = 128. Empty pixels get a light grey of 200 in place of black, so texture filtering
    // across the leaf's edge does not draw in a dark fringe.
    const unsigned a = premul[i + 3];
    for (int k = 0; k < 3; ++k)
      rgba[i + static_cast<size_t>(k)] =
          a ? static_cast<std::uint8_t>(std::min(255u, (premul[i + static_cast<size_t>(k)] * 255u + a / 2) / a)) : 200;
  }
}

const std::vector<std::string>& SpriteAtlas::BuiltInNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const BuiltIn& b : kBuiltIns) v.push_back(b.name);
    return v;
  }();
  return names;
}

// Leaves rgba untouched when the name is not a built-in. Otherwise rgba is resized to size x size
// premultiplied pixels and filled as the painter goes out of scope on return. The name has to
// match exactly; it is not normalised here.
bool SpriteAtlas::DrawBuiltIn(const std::string& name, std::vector<std::uint8_t>& rgba, int size) {
  for (const BuiltIn& b : kBuiltIns) {
    if (name == b.name) {
      Painter p(rgba, size);
      b.draw(p);
      return true;
    }
  }
  return false;
}

// Reduces a file name or a requested name to one key: folder and extension off, lower case, known
// prefixes and suffixes off, separators out, then aliases. "Sprites/Icon_Arrow-Up.png" goes
// through "icon_arrow-up", "arrow-up" and "arrowup" to "up".
std::string SpriteAtlas::NormalName(const std::string& name) {
  std::string s = name;
  if (auto slash = s.find_last_of("/\\"); slash != std::string::npos) s = s.substr(slash + 1);
  // A dot in first place is kept, so a name such as ".png" does not become empty.
  if (auto dot = s.rfind('.'); dot != std::string::npos && dot > 0) s = s.substr(0, dot);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // non-ASCII bytes can be where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto trim = [&] {
    while (!s.empty() && (s.back() == '_' || s.back() == '-' || s.back() == ' ')) s.pop_back();
    while (!s.empty() && (s.front() == '_' || s.front() == '-' || s.front() == ' ')) s.erase(0, 1);
  };
  trim();
  // Each prefix is tried once, in this order, so "icon_tool_rake" loses both. The separators must
  // still be in place at this point, as the underscore is part of the match.
  for (const char* prefix : {"icon", "sprite", "tool", "ui", "ic"}) {
    const std::string pre = std::string(prefix) + "_";
    if (s.size() > pre.size() && s.compare(0, pre.size(), pre) == 0) s.erase(0, pre.size());
  }
  for (const char* suffix : {"sprite", "icon"}) {
    const std::string suf(suffix);
    // The length test keeps a name that is nothing but the suffix, such as "icon", from becoming
    // empty.
    if (s.size() > suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0) s.resize(s.size() - suf.size());
  }
  // Taking off a suffix can leave a separator or a space at the end: "coin icon" is "coin " until
  // this trim.
  trim();
  s.erase(std::remove(s.begin(), s.end(), '_'), s.end());
  s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
  // Other words players' art is often named by.
  static const std::pair<const char*, const char*> kAliases[] = {
      {"arrowup", "up"},   {"upgrade", "up"},      {"close", "cross"},  {"x", "cross"},
      {"settings", "gear"}, {"menu", "gear"},      {"sectors", "list"}, {"video", "play"},
      {"ad", "play"},       {"coins", "coin"},      {"leaves", "leaf"},  {"stationaryvacuum", "vacuum"},
      {"tick", "check"},    {"next", "arrow"},      {"add", "plus"},     {"handvacuum", "hand"},
      {"leafblower", "blower"}, {"padlock", "lock"}, {"pointer", "finger"}, {"tap", "finger"}};
  // Aliases match the whole name, after the separators are gone, so new entries need lower case
  // and no '_' or '-'.
  for (const auto& [from, to] : kAliases)
    if (s == from) return to;
  return s;
}

// Lays out the atlas once. A file that replaces a built-in gets a cell of its own and the name's
// region is pointed at it; the built-in's pixels stay in place, unused.
SpriteAtlas::SpriteAtlas(const std::string& spritesDir, std::ostream* warn) : warn_(warn) {
  pixels_.assign(static_cast<size_t>(kWidth) * kHeight * 4, 0);
  std::vector<std::uint8_t> cell;
  for (const BuiltIn& b : kBuiltIns) {
    int c = AddCell();
    DrawBuiltIn(b.name, cell, kDraw);
    Blit(c, cell, kDraw);
    names_.push_back(b.name);
    // Cells run left to right, then down. The region covers the centred kDraw square and leaves
    // out the clear margin round it, which keeps neighbouring cells from bleeding in when the
    // texture is filtered. This arithmetic has to agree with Blit's.
    const int col = c % (kWidth / kCell), row = c / (kWidth / kCell);
    const float x0 = static_cast<float>(col * kCell + (kCell - kDraw) / 2);
    const float y0 = static_cast<float>(row * kCell + (kCell - kDraw) / 2);
    regions_[b.name] = {Vec2(x0 / kWidth, y0 / kHeight), Vec2((x0 + kDraw) / kWidth, (y0 + kDraw) / kHeight)};
  }
  if (spritesDir.empty() || !std::filesystem::is_directory(spritesDir)) return;
  std::vector<std::filesystem::path> files;
  // Looks at this folder alone, not at those below it, and the extension must be lower-case
  // ".png".
  for (const auto& e : std::filesystem::directory_iterator(spritesDir))
    if (e.is_regular_file() && e.path().extension() == ".png") files.push_back(e.path());
  // Directory order is unspecified, so sorting makes the layout repeatable. It also settles
  // clashes: "coin.png" and "icon_coin.png" both become "coin", and the later one wins.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds, which the pixel arithmetic below relies
    // on.
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    if (!data || w <= 0 || h <= 0) {
      if (warn_) *warn_ << "maplesweep: sprite " << path.string() << ": cannot be read ("
                        << (stbi_failure_reason() ? stbi_failure_reason() : "unknown") << "); skipped" << std::endl;
      if (data) stbi_image_free(data);
      continue;
    }
    // Scale into one cell (box filter), premultiplying as we go.
    cell.assign(static_cast<size_t>(kDraw) * kDraw * 4, 0);
    for (int y = 0; y < kDraw; ++y) {
      for (int x = 0; x < kDraw; ++x) {
        // The block of source pixels that falls on this cell pixel. For an image smaller than
        // kDraw the two bounds can coincide, so the end is raised to take in at least one pixel,
        // which also keeps count above 0. Width and height scale separately, so an image that is
        // not square is stretched to fill the cell.
        int sx0 = x * w / kDraw, sx1 = std::max(sx0 + 1, (x + 1) * w / kDraw);
        int sy0 = y * h / kDraw, sy1 = std::max(sy0 + 1, (y + 1) * h / kDraw);
        float acc[4] = {0, 0, 0, 0};
        int count = 0;
        for (int sy = sy0; sy < sy1; ++sy)
          for (int sx = sx0; sx < sx1; ++sx, ++count) {
            const unsigned char* s = data + (static_cast<size_t>(sy) * w + sx) * 4;
            float a = s[3] / 255.f;
            // Weighting by alpha before averaging keeps the hidden colour of transparent pixels
            // out of the edges: one opaque red and one clear green pixel average to half-strength
            // red with alpha 0.5.
            for (int k = 0; k < 3; ++k) acc[k] += s[k] / 255.f * a;
            acc[3] += a;
          }
        for (int k = 0; k < 4; ++k)
          cell[(static_cast<size_t>(y) * kDraw + x) * 4 + k] =
              static_cast<std::uint8_t>(std::lround(acc[k] / static_cast<float>(count) * 255.f));
      }
    }
    stbi_image_free(data);
    int c = AddCell();
    // With no cell left, the remaining files could not fit either, so loading stops here.
    if (c < 0) {
      if (warn_) *warn_ << "maplesweep: sprite " << path.string() << ": the sprite atlas is full; skipped" << std::endl;
      break;
    }
    Blit(c, cell, kDraw);
    const std::string name = NormalName(path.filename().string());
    // A file that replaces a name already listed adds no second entry.
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
    const int col = c % (kWidth / kCell), row = c / (kWidth / kCell);
    const float x0 = static_cast<float>(col * kCell + (kCell - kDraw) / 2);
    const float y0 = static_cast<float>(row * kCell + (kCell - kDraw) / 2);
    regions_[name] = {Vec2(x0 / kWidth, y0 / kHeight), Vec2((x0 + kDraw) / kWidth, (y0 + kDraw) / kHeight)};
  }
}

// Hands out cell numbers from 0 upwards, or -1 once the atlas is full.
int SpriteAtlas::AddCell() {
  const int total = (kWidth / kCell) * (kHeight / kCell);
  return cells_ < total ? cells_++ : -1;
}

// Copies a size x size image into the middle of its cell. The cell number must be valid and size
// no larger than kCell, or the rows would land in a neighbour or outside the atlas.
void SpriteAtlas::Blit(int cell, const std::vector<std::uint8_t>& rgba, int size) {
  const int col = cell % (kWidth / kCell), row = cell / (kWidth / kCell);
  const int x0 = col * kCell + (kCell - size) / 2, y0 = row * kCell + (kCell - size) / 2;
  for (int y = 0; y < size; ++y)
    std::copy_n(&rgba[static_cast<size_t>(y) * size * 4], size * 4,
                &pixels_[(static_cast<size_t>(y0 + y) * kWidth + x0) * 4]);
}

// Returns nullptr for an unknown name. Other results point into regions_, which is filled by the
// constructor.
const SpriteRegion* SpriteAtlas::Find(std::string_view name) const {
  // Keyed by the name exactly as asked for, so repeated requests skip the string work of
  // NormalName.
  if (auto it = lookups_.find(name); it != lookups_.end()) return it->second;
  const SpriteRegion* r = nullptr;
  if (auto it = regions_.find(NormalName(std::string(name))); it != regions_.end()) r = &it->second;
  else if (warn_)
    *warn_ << "maplesweep: sprite \"" << name << "\" is unknown; drawn as a plain shape" << std::endl;
  // Misses are stored as well, so an unknown name is reported once rather than at every request.
  lookups_.emplace(std::string(name), r);
  return r;
}

}  // namespace ms::render
