// The bot (see autoplay.h): a player made of a walk planner, an aim picker, a seller, a
// shopper and a panel closer, all of which act only through the input layer.
#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <queue>
#include <set>
#include <sstream>

#include "app/dump.h"
#include "app/session.h"
#include "engine/core/debug_service.h"
#include "engine/core/input_service.h"
#include "platform/input.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace ms::app {
namespace {

constexpr float kCell = 0.5f;          // walk grid
constexpr float kStepUp = 0.32f;       // a ledge the body steps onto
constexpr float kMaxPitch = 44.f;      // the view tilts 45 degrees down at most
constexpr float kHumanTurnPerSecond = 200.f;
constexpr double kHumanTapInterval = 0.25;
constexpr double kHumanPanelDelay = 0.5;
constexpr float kCanReach = 2.7f;      // horizontal distance to a can to empty the bag
constexpr float kVacuumReach = 2.5f;
constexpr float kZoneNear = 1.2f, kZoneFar = 2.2f;  // where to stand to step up to a zone
constexpr float kTieSeconds = 1.5f;
constexpr float kVacuumPull = 5.f;    // a stationary vacuum's pull
constexpr int kBlowWorth = 30;        // leaves beyond a vacuum's pull that are worth a blow
constexpr double kBlowSeconds = 2.0;
constexpr int kBlowTrials = 2;        // blows tried before their yield decides
constexpr float kBlowWalk = 15.f;
constexpr int kRakeTrials = 3;        // scrapes tried before their yield decides     // at most this far to the spot to blow from
constexpr float kCollectedAlpha = 254;

float Deg(float rad) { return rad * 180.f / math::kPi; }
float WrapDeg(float d) {
  while (d > 180.f) d -= 360.f;
  while (d < -180.f) d += 360.f;
  return d;
}
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// --- What the player sees -------------------------------------------------------------

struct WidgetView {
  bool exists = false, visible = false, interactable = false;
  std::string text;
};
WidgetView ReadWidget(const std::string& path) {
  WidgetView v;
  GameObject* o = UI::Find(path);
  if (!o) return v;
  v.exists = true;
  v.visible = o->ActiveInHierarchy();
  if (const Button* b = o->GetComponent<Button>()) v.interactable = b->interactable && b->Enabled();
  if (const Text* t = o->GetComponent<Text>()) v.text = t->text;
  return v;
}
bool Visible(const std::string& path) { return ReadWidget(path).visible; }

// The parts of the dump the bot reads (each mirrors something on screen).
struct Seen {
  std::string scene;
  int level = 0;
  bool levelCompleted = false;
  float coins = 0;
  int bagLeaves = 0, bagMax = 0, bagTier = 0;
  std::string tool;
  bool rakeOwned = false, blowerOwned = false, busy = false, holdingBag = false;
  bool tieUnlocked = false, carrying = false;
  float walkSpeed = 5;
  float blowRadius = 10;
  float rakeReach = 5;
  bool canRake = false, scraping = false;
  std::vector<Vec3> bags;   // tied bags lying in the yard
  std::vector<Vec3> zones;  // trash zones that take tied bags
  float range = 10, radius = 2, cooldown = 0.3f;
  int perClick = 5;
  bool autoClick = false;
  std::map<std::string, int> handLevels;
  std::vector<Vec3> cans;
  struct Vacuum {
    bool purchased = false, outline = false;
    Vec3 position{0};
  };
  std::vector<Vacuum> vacuums;
  struct Sector {
    std::string name;
    Vec3 min{0}, max{0};
  };
  std::vector<Sector> sectors;
};

Vec3 V3(const Json& j) {
  if (!j.is_array() || j.size() < 3) return Vec3(0);
  return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

Seen Look(engine::World& world) {
  Seen s;
  s.scene = world.SceneName();
  for (auto& [key, j] : world.Get<engine::DebugService>().Sections()) {
    if (key == "level" && j.is_number()) s.level = j.get<int>();
    else if (key == "levelCompleted" && j.is_boolean()) s.levelCompleted = j.get<bool>();
    else if (key == "coins" && j.is_number()) s.coins = j.get<float>();
    else if (key == "bag" && j.is_object()) {
      s.bagLeaves = j.value("leaves", 0);
      s.bagMax = j.value("max", 0);
      s.bagTier = j.value("tier", 0);
      s.tieUnlocked = j.value("tieUnlocked", false);
    } else if (key == "rake" && j.is_object()) {
      s.rakeReach = j.value("rakeMaxAimDistance", 5.f);
      s.canRake = j.value("canRake", false);
      s.scraping = j.value("isScraping", false);
    } else if (key == "blower" && j.is_object()) {
      s.blowRadius = j.value("blowRadius", 10.f);
    } else if (key == "carrying" && j.is_boolean()) {
      s.carrying = j.get<bool>();
    } else if (key == "player" && j.is_object()) {
      s.walkSpeed = j.value("movingSpeed", 5.f);
    } else if (key == "droppedBags" && j.is_array()) {
      for (const auto& b : j)
        if (b.contains("position")) s.bags.push_back(V3(b["position"]));
    } else if (key == "tools" && j.is_object()) {
      s.tool = j.value("current", std::string());
      s.rakeOwned = j.value("rakeUnlocked", false);
      s.blowerOwned = j.value("blowerUnlocked", false);
      s.busy = j.value("busy", false);
      s.holdingBag = j.value("holdingBag", false);
    } else if (key == "hand" && j.is_object()) {
      s.range = j.value("vacuumRange", 10.f);
      s.radius = j.value("suckRadius", 2.f);
      s.cooldown = j.value("pickupCooldown", 0.3f);
      s.perClick = j.value("leavesPerClick", 5);
      s.autoClick = j.value("isAutoClickUnlocked", false);
    } else if (key == "upgrades" && j.is_object() && j.contains("hand")) {
      for (auto it = j["hand"].begin(); it != j["hand"].end(); ++it)
        if (it.value().is_number()) s.handLevels[it.key()] = it.value().get<int>();
    } else if (key == "world" && j.is_object() && j.contains("trashCans")) {
      for (const auto& c : j["trashCans"]) s.cans.push_back(V3(c));
      if (j.contains("trashZones"))
        for (const auto& z : j["trashZones"]) s.zones.push_back(V3(z));
    } else if (key == "vacuums" && j.is_array()) {
      for (const auto& v : j) {
        Seen::Vacuum sv;
        sv.purchased = v.value("purchased", false);
        sv.outline = v.value("outline", false);
        if (v.contains("position")) sv.position = V3(v["position"]);
        s.vacuums.push_back(sv);
      }
    } else if (key == "sectors" && j.is_array()) {
      for (const auto& sec : j) {
        Seen::Sector ss;
        ss.name = sec.value("name", std::string());
        if (sec.contains("bounds")) {
          ss.min = V3(sec["bounds"]["min"]);
          ss.max = V3(sec["bounds"]["max"]);
        }
        s.sectors.push_back(ss);
      }
    }
  }
  return s;
}

// --- Prices, as the shop lists them (the authored data assets) --------------------------

struct Prices {
  int rake = 500, blower = 1500;
  std::vector<int> bag;                           // cost of tier i
  std::vector<float> bagEmpty;                    // seconds the can takes to drain tier i
  std::map<std::string, std::vector<int>> hand;   // dump key -> cost of level i
};

std::vector<int> TierCosts(const Json& tiers) {
  std::vector<int> out;
  if (tiers.is_array())
    for (const auto& t : tiers) out.push_back(t.value("cost", 0));
  return out;
}

Prices ReadPrices(const std::string& contentDir) {
  Prices p;
  auto read = [&](const std::string& rel) {
    std::ifstream f(contentDir + "/" + rel);
    Json j = Json::parse(f, nullptr, false);
    return j.is_discarded() ? Json::object() : j;
  };
  const Json rake = read("Data/Tools/Rake.json"), blower = read("Data/Tools/Blower.json");
  const Json hand = read("Data/Tools/Hand.json"), bag = read("Data/BagUpgrades.json");
  p.rake = rake.value("unlockCost", p.rake);
  p.blower = blower.value("unlockCost", p.blower);
  if (bag.contains("tiers")) {
    p.bag = TierCosts(bag["tiers"]);
    for (const auto& t : bag["tiers"]) p.bagEmpty.push_back(t.value("emptyTime", 2.f));
  }
  const std::pair<const char*, const char*> paths[] = {{"AutoClick", "autoClick"},
                                                       {"LeavesPerClick", "leavesPerClick"},
                                                       {"Cooldown", "cooldown"},
                                                       {"Radius", "radius"},
                                                       {"Range", "range"}};
  for (auto [key, field] : paths)
    if (hand.contains(field)) p.hand[key] = TierCosts(hand[field].value("tiers", Json::array()));
  return p;
}

// --- The walk grid --------------------------------------------------------------------

struct Blocker {
  enum class Kind { Box, Sphere, Capsule } kind = Kind::Box;
  const Transform* tr = nullptr;
  Vec3 center{0}, half{0.5f};
  float radius = 0;
  Vec3 a{0}, b{0};  // capsule segment (world)
  Vec3 scale{1};
  Vec3 lo{0}, hi{0};  // world bounds
};

struct Grid {
  float x0 = 0, z0 = 0;
  int nx = 0, nz = 0;
  std::vector<float> h;        // ground height (NaN: none)
  std::vector<float> up;       // ground normal's y
  std::vector<std::uint8_t> open;

  int Index(int i, int k) const { return k * nx + i; }
  bool Inside(int i, int k) const { return i >= 0 && k >= 0 && i < nx && k < nz; }
  int At(Vec3 p) const {
    const int i = static_cast<int>(std::floor((p.x - x0) / kCell));
    const int k = static_cast<int>(std::floor((p.z - z0) / kCell));
    return Inside(i, k) ? Index(i, k) : -1;
  }
  Vec3 Center(int idx) const {
    const int i = idx % nx, k = idx / nx;
    return Vec3(x0 + (i + 0.5f) * kCell, h[static_cast<size_t>(idx)], z0 + (k + 0.5f) * kCell);
  }
  bool Passable(int a, int b) const {
    if (!open[static_cast<size_t>(a)] || !open[static_cast<size_t>(b)]) return false;
    const float dh = std::fabs(h[static_cast<size_t>(a)] - h[static_cast<size_t>(b)]);
    if (dh <= kStepUp) return true;
    // A steep ramp: both cells on the slope, no steeper than the body climbs, the rise no
    // more than a run. A flat cell beside a sloped one is a ramp's side, a ledge: only the
    // step rule above lets the body onto it.
    const bool ramp = up[static_cast<size_t>(a)] >= 0.7f && up[static_cast<size_t>(b)] >= 0.7f &&
                      up[static_cast<size_t>(a)] < 0.999f && up[static_cast<size_t>(b)] < 0.999f;
    return ramp && dh <= kCell * 1.2f;
  }
};

Vec3 WorldCorner(const Transform& t, Vec3 c, Vec3 half, int n) {
  return t.TransformPoint(c + Vec3(n & 1 ? half.x : -half.x, n & 2 ? half.y : -half.y,
                                   n & 4 ? half.z : -half.z));
}

bool InsideBlocker(const Blocker& b, Vec3 p, float r) {
  switch (b.kind) {
    case Blocker::Kind::Box: {
      const Vec3 q = b.tr->InverseTransformPoint(p) - b.center;
      return std::fabs(q.x) <= b.half.x + r / b.scale.x && std::fabs(q.y) <= b.half.y + r / b.scale.y &&
             std::fabs(q.z) <= b.half.z + r / b.scale.z;
    }
    case Blocker::Kind::Sphere: return math::Magnitude(p - b.center) <= b.radius + r;
    case Blocker::Kind::Capsule: {
      const Vec3 ab = b.b - b.a;
      const float len2 = math::SqrMagnitude(ab);
      const float t = len2 > 0 ? math::Clamp01(glm::dot(p - b.a, ab) / len2) : 0.f;
      return math::Magnitude(p - (b.a + ab * t)) <= b.radius + r;
    }
  }
  return false;
}

// Everything the body can bump into (not ground, triggers, the player or loose bodies).
std::vector<Blocker> FindBlockers(int groundLayer, Vec3& groundLo, Vec3& groundHi) {
  std::vector<Collider*> all;
  FindObjectsOfType(all, false);
  std::vector<Blocker> out;
  groundLo = Vec3(1e9f);
  groundHi = Vec3(-1e9f);
  for (Collider* c : all) {
    if (!c->ActiveAndEnabled() || c->isTrigger || dynamic_cast<CharacterController*>(c)) continue;
    if (RigidBody* rb = c->AttachedRigidBody(); rb && !rb->IsKinematic()) continue;
    const Transform& t = c->GetTransform();
    Blocker b;
    b.tr = &t;
    b.scale = glm::max(glm::abs(t.LossyScale()), Vec3(1e-4f));
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
      b.center = box->center;
      b.half = box->size * 0.5f;
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
      if (mesh->vertices.empty()) continue;
      Vec3 lo(1e9f), hi(-1e9f);
      for (Vec3 v : mesh->vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
      }
      b.center = (lo + hi) * 0.5f;
      b.half = (hi - lo) * 0.5f;
    } else if (auto* sph = dynamic_cast<SphereCollider*>(c)) {
      b.kind = Blocker::Kind::Sphere;
      b.center = t.TransformPoint(sph->center);
      b.radius = sph->radius * std::max({b.scale.x, b.scale.y, b.scale.z});
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
      b.kind = Blocker::Kind::Capsule;
      b.radius = cap->radius * std::max(b.scale.x, b.scale.z);
      const float halfSeg = std::max(cap->height * 0.5f * b.scale.y - b.radius, 0.f);
      const Vec3 mid = t.TransformPoint(cap->center), axis = math::Normalized(t.Up());
      b.a = mid - axis * halfSeg;
      b.b = mid + axis * halfSeg;
    } else {
      continue;
    }
    if (b.kind == Blocker::Kind::Box) {
      b.lo = Vec3(1e9f);
      b.hi = Vec3(-1e9f);
      for (int n = 0; n < 8; ++n) {
        const Vec3 w = WorldCorner(t, b.center, b.half, n);
        b.lo = glm::min(b.lo, w);
        b.hi = glm::max(b.hi, w);
      }
    } else if (b.kind == Blocker::Kind::Sphere) {
      b.lo = b.center - Vec3(b.radius);
      b.hi = b.center + Vec3(b.radius);
    } else {
      b.lo = glm::min(b.a, b.b) - Vec3(b.radius);
      b.hi = glm::max(b.a, b.b) + Vec3(b.radius);
    }
    if (c->Object().Layer() == groundLayer) {
      groundLo = glm::min(groundLo, b.lo);
      groundHi = glm::max(groundHi, b.hi);
      continue;
    }
    out.push_back(b);
  }
  return out;
}

Grid BuildGrid(int groundLayer, float bodyRadius) {
  Vec3 lo, hi;
  const std::vector<Blocker> blockers = FindBlockers(groundLayer, lo, hi);
  Grid g;
  if (lo.x > hi.x) {
    lo = Vec3(-60, -5, -60);
    hi = Vec3(60, 5, 60);
  }
  g.x0 = lo.x;
  g.z0 = lo.z;
  g.nx = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / kCell)));
  g.nz = std::max(1, static_cast<int>(std::ceil((hi.z - lo.z) / kCell)));
  const size_t n = static_cast<size_t>(g.nx) * static_cast<size_t>(g.nz);
  g.h.assign(n, std::numeric_limits<float>::quiet_NaN());
  g.up.assign(n, 0.f);
  g.open.assign(n, 0);
  const LayerMask groundMask = LayerMask::Of(groundLayer);
  for (int k = 0; k < g.nz; ++k)
    for (int i = 0; i < g.nx; ++i) {
      const int idx = g.Index(i, k);
      const Vec3 top(g.x0 + (i + 0.5f) * kCell, hi.y + 5.f, g.z0 + (k + 0.5f) * kCell);
      RaycastHit hit;
      if (!Physics::Raycast(top, Vec3(0, -1, 0), hit, hi.y - lo.y + 10.f, groundMask)) continue;
      if (hit.normal.y < 0.7f) continue;
      g.h[static_cast<size_t>(idx)] = hit.point.y;
      g.up[static_cast<size_t>(idx)] = hit.normal.y;
      g.open[static_cast<size_t>(idx)] = 1;
    }
  // The body (a capsule of bodyRadius, from a step above its feet to its head) must not
  // overlap a blocker at the cell's centre.
  for (const Blocker& b : blockers) {
    const int i0 = std::max(0, static_cast<int>(std::floor((b.lo.x - bodyRadius - g.x0) / kCell)));
    const int i1 = std::min(g.nx - 1, static_cast<int>(std::floor((b.hi.x + bodyRadius - g.x0) / kCell)));
    const int k0 = std::max(0, static_cast<int>(std::floor((b.lo.z - bodyRadius - g.z0) / kCell)));
    const int k1 = std::min(g.nz - 1, static_cast<int>(std::floor((b.hi.z + bodyRadius - g.z0) / kCell)));
    for (int k = k0; k <= k1; ++k)
      for (int i = i0; i <= i1; ++i) {
        const int idx = g.Index(i, k);
        if (!g.open[static_cast<size_t>(idx)]) continue;
        const Vec3 c = g.Center(idx);
        if (b.hi.y < c.y + kStepUp || b.lo.y > c.y + 1.8f) continue;
        for (float y : {kStepUp + 0.05f, 0.9f, 1.6f}) {
          if (InsideBlocker(b, Vec3(c.x, c.y + y, c.z), bodyRadius)) {
            g.open[static_cast<size_t>(idx)] = 0;
            break;
          }
        }
      }
  }
  return g;
}

constexpr int kDi[8] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr int kDk[8] = {0, 0, 1, -1, 1, -1, 1, -1};

// Path lengths from a cell over the grid (8 neighbours, no cutting of blocked corners).
struct Field {
  std::vector<float> dist;
  std::vector<int> from;
  std::vector<int> order;  // reachable cells, nearest first
};
Field Dijkstra(const Grid& g, int start) {
  Field f;
  const size_t n = g.open.size();
  f.dist.assign(n, std::numeric_limits<float>::infinity());
  f.from.assign(n, -1);
  if (start < 0) return f;
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> q;
  f.dist[static_cast<size_t>(start)] = 0;
  q.push({0.f, start});
  while (!q.empty()) {
    auto [d, c] = q.top();
    q.pop();
    if (d > f.dist[static_cast<size_t>(c)]) continue;
    f.order.push_back(c);
    const int ci = c % g.nx, ck = c / g.nx;
    for (int m = 0; m < 8; ++m) {
      const int ni = ci + kDi[m], nk = ck + kDk[m];
      if (!g.Inside(ni, nk)) continue;
      const int nb = g.Index(ni, nk);
      if (!g.Passable(c, nb)) continue;
      if (m >= 4 && (!g.Passable(c, g.Index(ni, ck)) || !g.Passable(c, g.Index(ci, nk)))) continue;
      const float nd = d + (m >= 4 ? 1.4142f : 1.f) * kCell;
      if (nd < f.dist[static_cast<size_t>(nb)]) {
        f.dist[static_cast<size_t>(nb)] = nd;
        f.from[static_cast<size_t>(nb)] = c;
        q.push({nd, nb});
      }
    }
  }
  return f;
}

// Whether the body walks straight from a to b on open, passable cells.
bool StraightWalk(const Grid& g, Vec3 a, Vec3 b) {
  const float len = Flat(a, b);
  const int steps = std::max(1, static_cast<int>(len / (kCell * 0.4f)));
  int prev = g.At(a);
  for (int s = 1; s <= steps; ++s) {
    const Vec3 p = a + (b - a) * (static_cast<float>(s) / steps);
    const int c = g.At(p);
    if (c < 0) return false;
    if (c != prev) {
      if (prev < 0 || !g.Passable(prev, c)) return false;
      // A diagonal hop must also be open on both sides.
      const int pi = prev % g.nx, pk = prev / g.nx, ci = c % g.nx, ck = c / g.nx;
      if (pi != ci && pk != ck &&
          (!g.Passable(prev, g.Index(ci, pk)) || !g.Passable(prev, g.Index(pi, ck))))
        return false;
      prev = c;
    }
  }
  return true;
}

// --- The leaves -----------------------------------------------------------------------

struct LeafField {
  std::vector<Vec3> lying;
  // A 1 m bucket grid over the leaves' extent for neighbour queries (linked lists by index).
  float bx = 0, bz = 0;
  int bnx = 0, bnz = 0;
  std::vector<int> head, next;
  std::vector<ParticleSystem*> systems;
  void Gather() {
    lying.clear();
    systems.clear();
    FindObjectsOfType(systems, false);
    for (ParticleSystem* ps : systems)
      for (const Particle& p : ps->Live())
        if (p.startColor.a != kCollectedAlpha && p.remainingLifetime != 0) lying.push_back(p.position);
    Vec3 lo(1e9f), hi(-1e9f);
    for (Vec3 p : lying) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    if (lying.empty()) lo = hi = Vec3(0);
    bx = std::floor(lo.x);
    bz = std::floor(lo.z);
    bnx = static_cast<int>(hi.x - bx) + 1;
    bnz = static_cast<int>(hi.z - bz) + 1;
    head.assign(static_cast<size_t>(bnx) * static_cast<size_t>(bnz), -1);
    next.assign(lying.size(), -1);
    for (size_t i = 0; i < lying.size(); ++i) {
      const int b = Bucket(static_cast<int>(lying[i].x - bx), static_cast<int>(lying[i].z - bz));
      next[i] = head[static_cast<size_t>(b)];
      head[static_cast<size_t>(b)] = static_cast<int>(i);
    }
  }
  int Bucket(int i, int k) const {
    return std::clamp(k, 0, bnz - 1) * bnx + std::clamp(i, 0, bnx - 1);
  }
  template <class Fn>
  void Near(Vec3 p, float r, Fn&& fn) const {
    if (lying.empty()) return;
    const int i0 = std::max(0, static_cast<int>(std::floor(p.x - r - bx)));
    const int i1 = std::min(bnx - 1, static_cast<int>(std::floor(p.x + r - bx)));
    const int k0 = std::max(0, static_cast<int>(std::floor(p.z - r - bz)));
    const int k1 = std::min(bnz - 1, static_cast<int>(std::floor(p.z + r - bz)));
    for (int k = k0; k <= k1; ++k)
      for (int i = i0; i <= i1; ++i)
        for (int idx = head[static_cast<size_t>(k * bnx + i)]; idx >= 0; idx = next[static_cast<size_t>(idx)])
          if (math::SqrMagnitude(lying[static_cast<size_t>(idx)] - p) <= r * r) fn(idx);
  }
  int CountNear(Vec3 p, float r, int cap) const {
    int n = 0;
    Near(p, r, [&](int) { ++n; });
    return std::min(n, cap);
  }
};

// --- The bot --------------------------------------------------------------------------

class Bot {
 public:
  Bot(Session& s, const AutoplaySettings& st)
      : session_(s), world_(s.World()), input_(world_.Get<engine::InputService>()), st_(st),
        prices_(ReadPrices(st.contentDir)) {
    fast_ = st.pace == AutoplayPace::Fast;
  }

  AutoplayResult Play();

 private:
  enum class Mode { Collect, Sell, BuyVacuum, Carry, Blow, Rake };
  // Taking a full bag to a trash zone: tie it, pick it up, walk it into the zone.
  enum class CarryPhase { Tie, PickUp, Deliver };

  double Now() const { return world_.Time(); }
  void Log(const std::string& line) {
    if (st_.log) *st_.log << "autoplay " << line << std::endl;
  }
  void Frame() {
    session_.RunFrames(1);
  }
  // Input helpers.
  void Axes(float h, float v, float lx, float ly) {
    input_.SetAxis("Horizontal", h);
    input_.SetAxis("Vertical", v);
    input_.SetAxis("Look X", lx);
    input_.SetAxis("Look Y", ly);
  }
  void Press() {
    if (held_) return;
    input_.Queue({engine::InputEventKind::ActionDown});
    held_ = true;
  }
  void Release() {
    if (!held_) return;
    input_.Queue({engine::InputEventKind::ActionUp});
    held_ = false;
  }
  // A click of the action button: down now, up after one frame (so that a pick-up that
  // fires while the button is held, once auto-click is bought, sees it too).
  void Tap() {
    Press();
    releaseNext_ = true;
    lastTap_ = Now();
  }
  bool Click(const std::string& path) {
    std::string why;
    lastPanelClick_ = Now();
    return ClickWidget(path, why);
  }
  bool PanelBeat() const { return fast_ || Now() - lastPanelClick_ >= kHumanPanelDelay; }

  // The view: eye and where it looks (body yaw, pitch positive down).
  struct Eye {
    Vec3 pos{0}, fwd{0, 0, 1};
    float yaw = 0, pitch = 0;
    bool ok = false;
  };
  Eye ReadEye() const {
    Eye e;
    Camera* cam = Camera::Main();
    if (!cam) return e;
    e.pos = cam->GetTransform().Position();
    e.fwd = math::Normalized(cam->GetTransform().Forward());
    e.yaw = Deg(std::atan2(e.fwd.x, e.fwd.z));
    e.pitch = Deg(std::asin(math::Clamp(-e.fwd.y, -1.f, 1.f)));
    e.ok = true;
    return e;
  }
  Vec3 Feet() const {
    Camera* cam = Camera::Main();
    if (!cam) return Vec3(0);
    const Transform* body = cam->GetTransform().Parent();
    return body ? body->Position() : cam->GetTransform().Position();
  }
  // Turns toward a yaw/pitch at the pace's rate; returns the remaining error in degrees.
  float TurnToward(float yaw, float pitch, float& lx, float& ly) {
    const Eye e = ReadEye();
    const float dy = WrapDeg(yaw - e.yaw);
    const float dp = math::Clamp(pitch, -kMaxPitch, kMaxPitch) - e.pitch;
    const float cap = fast_ ? 360.f : kHumanTurnPerSecond * session_.Step();
    const float sy = math::Clamp(dy, -cap, cap), sp = math::Clamp(dp, -cap, cap);
    lx = sy / gainX_;
    ly = sp / gainY_;
    wantYaw_ = sy;
    wantPitch_ = sp;
    return std::max(std::fabs(dy), std::fabs(dp));
  }
  // After a frame: learn how far one unit of each look axis turns the view (the player's
  // look speed and inverted-look options change it).
  void LearnLook(const Eye& before) {
    const Eye e = ReadEye();
    const float gy = WrapDeg(e.yaw - before.yaw), gp = e.pitch - before.pitch;
    const bool freeTilt = std::fabs(e.pitch) < kMaxPitch - 1 && std::fabs(before.pitch) < kMaxPitch - 1;
    Learn(gainX_, flipX_, wantYaw_, gy, true);
    Learn(gainY_, flipY_, wantPitch_, gp, freeTilt);
    wantYaw_ = wantPitch_ = 0;
  }
  // One observation of a look axis: a turn of `got` degrees for `want` asked for. The gain
  // follows the ratio slowly; a turn the other way many frames in a row (inverted look) flips
  // it. Frames where the game turns the view itself (the tutorial) are outvoted.
  static void Learn(float& gain, int& against, float want, float got, bool usable) {
    if (!usable || std::fabs(want) < 1.f) return;
    const float ratio = got / want;
    if (ratio > 0.2f && ratio < 10.f) {
      gain = math::Clamp(gain * std::sqrt(ratio), -20.f, 20.f);
      against = 0;
    } else if (ratio < -0.3f && ++against >= 8) {
      gain = -gain;
      against = 0;
    }
    if (std::fabs(gain) < 0.1f) gain = gain < 0 ? -2.f : 2.f;
  }
  void AimAngles(Vec3 eye, Vec3 target, float& yaw, float& pitch) const {
    const Vec3 d = target - eye;
    yaw = Deg(std::atan2(d.x, d.z));
    pitch = Deg(std::atan2(-d.y, std::hypot(d.x, d.z)));
  }

  // Planning.
  void Replan();
  bool PlanWalkTo(const std::vector<int>& goals);
  bool StepWalk(float& h, float& v, float& lx, float& ly);
  bool CanAimFrom(Vec3 eye, Vec3 leaf, float range) const;
  int PickAim(const Eye& e, Vec3& aim);
  bool ChooseCollectSpot();
  bool ChooseCanSpot();
  std::vector<int> RingCells(Vec3 at, float lo, float hi) const;
  bool CarryPays();
  bool StepCarry(AutoplayLevelReport& r, const Eye& before, float& v, float& lx, float& ly);
  bool PlanBlow();
  bool StepRake(const Eye& before, float& lx, float& ly);
  bool StepBlow(AutoplayLevelReport& r, const Eye& before, float& lx, float& ly);
  bool ChooseVacuumSpot(int vacuum);
  void NoteUnreached(AutoplayLevelReport& r);

  // Shopping and panels: one click at most per beat; true when a click was made or a panel
  // is open.
  bool Panels(AutoplayLevelReport& r);
  bool Shop(AutoplayLevelReport& r);
  int NextGoalPrice() const;
  std::string CheapestHand(int limit, int& cost) const;

  bool PlayLevel(AutoplayLevelReport& r);

  Session& session_;
  engine::World& world_;
  engine::InputService& input_;
  AutoplaySettings st_;
  Prices prices_;
  bool fast_ = false;
  bool trace_ = std::getenv("MS_AUTOPLAY_TRACE") != nullptr;

  Seen seen_;
  Grid grid_;
  LeafField leaves_;
  int gridSignature_ = -1;
  int groundLayer_ = 0;
  float bodyRadius_ = 0.4f;

  bool held_ = false;
  bool releaseNext_ = false;
  double lastTap_ = -1e9, lastPanelClick_ = -1e9;
  float gainX_ = 2.f, gainY_ = -2.f, wantYaw_ = 0, wantPitch_ = 0;
  int flipX_ = 0, flipY_ = 0;

  // The walk in progress.
  std::vector<Vec3> path_;
  size_t pathAt_ = 0;
  bool walking_ = false;
  Vec3 goal_{0};
  Vec3 faceAt_{0};
  double stuckSince_ = 0;
  double walkStarted_ = 0, walkBudget_ = 0;
  Vec3 stuckFrom_{0};
  int stuckCount_ = 0;
  std::set<int> avoid_;  // cells found blocked by walking into them
  std::set<int> notFrom_;  // cells whose aims took nothing

  Mode mode_ = Mode::Collect;
  CarryPhase carryPhase_ = CarryPhase::Tie;
  double carryAt_ = 0;      // when the phase began
  double nearZoneAt_ = -1;  // when the body stood at the zone with the bag
  size_t bagsBefore_ = 0;
  Vec3 carryBag_{0};
  double throwUntil_ = -1;
  double releasedAt_ = -1;
  // Blowing leaves into a working stationary vacuum.
  int blowVacuum_ = -1;
  double blowPlannedAt_ = -1e9, blowFrom_ = -1;
  // What each way of taking leaves has yielded this run, in leaves a second: the hand (time
  // spent collecting) and blowing (from the walk to the blow to a few seconds after it, the
  // leaves the vacuums took meanwhile). Blowing goes on only while it yields more.
  double handSeconds_ = 0, handLeaves_ = 0, blowSeconds_ = 0, blowLeaves_ = 0;
  int blowTrials_ = 0;
  // Raking sparse leaves into a heap: what it adds to the next pick-up, against the hand's
  // leaves a second over the raking time.
  double rakeSeconds_ = 0, rakeLeaves_ = 0, rakeFrom_ = -1, rakeEndAt_ = -1, rakeTapAt_ = -1;
  int rakeTrials_ = 0, rakeStartCount_ = 0;
  Vec3 rakeAim_{0};
  bool RakingPays() const {
    if (rakeTrials_ < kRakeTrials || handSeconds_ <= 0) return true;
    return rakeLeaves_ / std::max(rakeSeconds_, 1e-3) > handLeaves_ / handSeconds_;
  }
  long long collectedNow_ = 0;  // the level's hand catch so far (for the blow's yield)
  double blowStartAt_ = -1, blowEndAt_ = -1;
  long long blowStartLying_ = 0, blowStartCollected_ = 0;
  bool BlowingPays() const {
    if (blowTrials_ < kBlowTrials || handSeconds_ <= 0) return true;
    return blowLeaves_ / std::max(blowSeconds_, 1e-3) > handLeaves_ / handSeconds_;
  }
  int vacuumTarget_ = -1;
  std::map<std::pair<int, int>, int> misses_;  // aim spots (0.5 m) that took nothing
  double levelStart_ = 0;
  long long progressSig_ = -1;
  double progressAt_ = 0;
  int lastBag_ = 0;
  float lastCoins_ = 0;
  double pendingTapAt_ = -1;
  int bagBeforeTap_ = 0;
  Vec3 lastAim_{0};
  std::string buying_;
  // The aim in progress: kept until tapped, gone, or given up on.
  Vec3 aim_{0};
  bool hasAim_ = false;
  double aimChosenAt_ = 0;
  bool Missed(Vec3 p) const {
    auto it = misses_.find({static_cast<int>(std::floor(p.x * 2)), static_cast<int>(std::floor(p.z * 2))});
    return it != misses_.end() && it->second >= 2;
  }
  bool StillLying(Vec3 p) const {
    bool found = false;
    leaves_.Near(p, 0.05f, [&](int) { found = true; });
    return found;
  }
};

int Bot::NextGoalPrice() const {
  if (!seen_.rakeOwned) return prices_.rake;
  if (!seen_.blowerOwned) return prices_.blower;
  return -1;
}

std::string Bot::CheapestHand(int limit, int& cost) const {
  std::string best;
  cost = std::numeric_limits<int>::max();
  for (const auto& [key, costs] : prices_.hand) {
    auto it = seen_.handLevels.find(key);
    const int lv = it == seen_.handLevels.end() ? 0 : it->second;
    if (lv + 1 >= static_cast<int>(costs.size())) continue;
    const int c = costs[static_cast<size_t>(lv + 1)];
    if (c <= limit && c < cost) {
      cost = c;
      best = key;
    }
  }
  return best;
}

// Closes what opened by itself and answers the level-complete panel.
bool Bot::Panels(AutoplayLevelReport& r) {
  static const char* const kClose[] = {"SectorComplete", "SectorList", "RespawnPanel", "Menu",
                                        "CoinsPanel",     "RakeUpgrades", "BlowerUpgrades",
                                        "Ad"};
  if (Visible("LevelComplete")) {
    if (!r.completed) {
      r.completed = true;
      r.seconds = Now() - levelStart_;
    }
    if (PanelBeat()) Click("LevelComplete/Next");
    return true;
  }
  for (const char* p : kClose) {
    if (!Visible(p)) continue;
    if (PanelBeat()) Click(std::string(p) + "/Close");
    return true;
  }
  return false;
}

bool Bot::Shop(AutoplayLevelReport& r) {
  const int goal = NextGoalPrice();
  const int limit = goal < 0 ? std::numeric_limits<int>::max() : goal / 4;
  const int coins = static_cast<int>(std::floor(seen_.coins + 1e-3f));
  auto record = [&](const std::string& item, float before) {
    const float now = Look(world_).coins;
    if (now < before - 1e-3f) {
      r.purchases.push_back({item, before - now, Now() - levelStart_});
      Log("level " + std::to_string(r.level) + " bought " + item + " for " +
          std::to_string(static_cast<int>(std::lround(before - now))) + " at " +
          std::to_string(static_cast<int>(Now() - levelStart_)) + " s");
    }
  };
  // The panels the shopper opens.
  if (Visible("ToolShop")) {
    if (!PanelBeat()) return true;
    const float before = seen_.coins;
    if (ReadWidget("ToolShop/Buy").interactable && Click("ToolShop/Buy")) {
      record(buying_, before);
      return true;
    }
    Click("ToolShop/Close");
    return true;
  }
  if (Visible("HandUpgrades")) {
    if (!PanelBeat()) return true;
    int cost = 0;
    const std::string key = CheapestHand(std::min(limit, coins), cost);
    const std::string buy = "HandUpgrades/Rows/" + key + "/Buy";
    if (!key.empty() && ReadWidget(buy).interactable) {
      const float before = seen_.coins;
      const int lv = seen_.handLevels[key];
      if (Click(buy)) record("Hand " + key + " " + std::to_string(lv + 1), before);
      return true;
    }
    Click("HandUpgrades/Close");
    return true;
  }
  if (Visible("BagUpgrade")) {
    if (!PanelBeat()) return true;
    if (ReadWidget("BagUpgrade/Buy").interactable && buying_ == "bag") {
      const float before = seen_.coins;
      if (Click("BagUpgrade/Buy")) record("Bag tier " + std::to_string(seen_.bagTier + 1), before);
      buying_.clear();
      return true;
    }
    Click("BagUpgrade/Close");
    return true;
  }
  if (Visible("VacuumPanel")) {
    if (!PanelBeat()) return true;
    if (ReadWidget("VacuumPanel/Buy").interactable) {
      const float before = seen_.coins;
      if (Click("VacuumPanel/Buy")) record("Vacuum " + std::to_string(vacuumTarget_), before);
      if (Visible("VacuumPanel")) Click("VacuumPanel/Close");
    } else {
      Click("VacuumPanel/Close");
    }
    vacuumTarget_ = -1;
    mode_ = Mode::Collect;
    return true;
  }
  if (seen_.busy || seen_.holdingBag) return false;
  // The hand back in hand after a tool was bought.
  if (seen_.tool != "Hand") {
    if (PanelBeat()) Click("HUD/Tools/Hand");
    return true;
  }
  if (!PanelBeat()) return false;
  // What to buy now.
  if (!seen_.rakeOwned && coins >= prices_.rake) {
    buying_ = "Rake";
    return Click("HUD/Tools/Rake");
  }
  if (seen_.rakeOwned && !seen_.blowerOwned && coins >= prices_.blower) {
    buying_ = "Blower";
    return Click("HUD/Tools/Blower");
  }
  int handCost = 0;
  const std::string hand = CheapestHand(std::min(limit, coins), handCost);
  int bagCost = std::numeric_limits<int>::max();
  if (seen_.bagTier + 1 < static_cast<int>(prices_.bag.size()))
    bagCost = prices_.bag[static_cast<size_t>(seen_.bagTier + 1)];
  if (bagCost <= std::min(limit, coins) && (hand.empty() || bagCost <= handCost)) {
    buying_ = "bag";
    return Click("HUD/Bag/Upgrade");
  }
  if (!hand.empty()) {
    buying_ = "hand";
    return Click("HUD/Tools/Hand");
  }
  return false;
}

void Bot::Replan() {
  walking_ = false;
  path_.clear();
  pathAt_ = 0;
}

bool Bot::PlanWalkTo(const std::vector<int>& goals) {
  if (goals.empty()) return false;
  const Field f = Dijkstra(grid_, grid_.At(Feet()));
  int best = -1;
  for (int gcell : goals)
    if (std::isfinite(f.dist[static_cast<size_t>(gcell)]) &&
        (best < 0 || f.dist[static_cast<size_t>(gcell)] < f.dist[static_cast<size_t>(best)]))
      best = gcell;
  if (best < 0) return false;
  std::vector<Vec3> cells;
  for (int c = best; c >= 0; c = f.from[static_cast<size_t>(c)]) cells.push_back(grid_.Center(c));
  std::reverse(cells.begin(), cells.end());
  path_ = cells;
  pathAt_ = 0;
  walking_ = true;
  goal_ = grid_.Center(best);
  walkStarted_ = Now();
  walkBudget_ = 3.0 + 2.0 * f.dist[static_cast<size_t>(best)] / 4.0;
  stuckSince_ = Now();
  stuckFrom_ = Feet();
  return true;
}

// One frame of the walk: walking axes toward the farthest waypoint in a straight line, the
// view turned the way of the walk. False once the goal is reached.
bool Bot::StepWalk(float& h, float& v, float& lx, float& ly) {
  const Vec3 feet = Feet();
  if (Flat(feet, goal_) < 0.45f) {
    walking_ = false;
    return false;
  }
  // A walk that takes far longer than its length needs ends here; its goal is avoided.
  if (Now() - walkStarted_ > walkBudget_) {
    if (const int g = grid_.At(goal_); g >= 0) {
      grid_.open[static_cast<size_t>(g)] = 0;
      avoid_.insert(g);
    }
    ++stuckCount_;
    walking_ = false;
    return false;
  }
  // Skip to the farthest waypoint the body walks to in a straight line.
  size_t far = pathAt_;
  for (size_t j = pathAt_ + 1; j < path_.size() && j < pathAt_ + 40; ++j)
    if (StraightWalk(grid_, feet, path_[j])) far = j;
  pathAt_ = far;
  Vec3 to = path_.empty() ? goal_ : path_[std::min(pathAt_, path_.size() - 1)];
  if (Flat(feet, to) < 0.2f && pathAt_ + 1 < path_.size()) to = path_[++pathAt_];
  const Vec3 d = to - feet;
  const float want = Deg(std::atan2(d.x, d.z));
  TurnToward(want, 10.f, lx, ly);
  // Walk in body space: forward and sideways parts of the way to go, at most full speed.
  const Eye e = ReadEye();
  const float rel = (want - e.yaw) * math::kPi / 180.f;
  const float dist = Flat(feet, to);
  const float speed = dist < 0.6f && pathAt_ + 1 >= path_.size() ? std::max(0.3f, dist / 0.6f) : 1.f;
  v = std::cos(rel) * speed;
  h = std::sin(rel) * speed;
  // Stuck: little progress in a second and a half: avoid the cell ahead and plan again.
  if (Now() - stuckSince_ > 1.5) {
    if (Flat(feet, stuckFrom_) < 0.4f) {
      const int ahead = grid_.At(feet + math::Normalized(Vec3(d.x, 0, d.z)) * kCell);
      if (ahead >= 0 && ahead != grid_.At(feet)) {
        grid_.open[static_cast<size_t>(ahead)] = 0;
        avoid_.insert(ahead);
      }
      ++stuckCount_;
      walking_ = false;
      return false;
    }
    stuckSince_ = Now();
    stuckFrom_ = feet;
  }
  return true;
}

// Whether a leaf can be aimed at from this eye: in reach, not below the view's tilt, and the
// first surface along the view is where the leaf lies.
bool Bot::CanAimFrom(Vec3 eye, Vec3 leaf, float range) const {
  const Vec3 d = leaf - eye;
  const float flat = std::hypot(d.x, d.z);
  const float dist = math::Magnitude(d);
  if (dist > range - 0.2f || flat < 0.5f) return false;
  if (Deg(std::atan2(-d.y, flat)) > kMaxPitch) return false;
  RaycastHit hit;
  if (!Physics::Raycast(eye, d, hit, range)) return false;
  return math::Magnitude(hit.point - leaf) < 0.6f;
}

// The best point to aim at from here: the most leaves within the pick-up radius (up to a
// pick-up's worth), then the least turning.
int Bot::PickAim(const Eye& e, Vec3& aim) {
  struct Cand {
    float score;
    int idx;
  };
  std::vector<Cand> cands;
  const float r = seen_.radius * 0.9f;
  const float range = seen_.range;
  leaves_.Near(e.pos, range, [&](int idx) {
    const Vec3 p = leaves_.lying[static_cast<size_t>(idx)];
    const Vec3 d = p - e.pos;
    const float flat = std::hypot(d.x, d.z);
    if (flat < 0.5f || math::Magnitude(d) > range - 0.2f || Deg(std::atan2(-d.y, flat)) > kMaxPitch) return;
    if (Missed(p)) return;
    const int n = leaves_.CountNear(p, r, seen_.perClick);
    float yaw, pitch;
    AimAngles(e.pos, p, yaw, pitch);
    const float turn = std::fabs(WrapDeg(yaw - e.yaw)) + std::fabs(pitch - e.pitch);
    cands.push_back({n * 100.f - turn * (fast_ ? 0.05f : 0.5f), idx});
  });
  std::sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) {
    return a.score != b.score ? a.score > b.score : a.idx < b.idx;
  });
  for (size_t i = 0; i < cands.size() && i < 400; ++i) {
    const Vec3 p = leaves_.lying[static_cast<size_t>(cands[i].idx)];
    if (CanAimFrom(e.pos, p, range)) {
      aim = p;
      return cands[i].idx;
    }
  }
  return -1;
}

// Walks to the nearest spot from which a lying leaf can be aimed at, at most half the reach
// from it (then anywhere in reach). When that spot is where the body stands, the leaf becomes
// the aim. False when no such spot can be walked to.
bool Bot::ChooseCollectSpot() {
  const Field f = Dijkstra(grid_, grid_.At(Feet()));
  const float eyeH = ReadEye().pos.y - Feet().y;
  for (float reach : {std::min(seen_.range * 0.5f, 5.f), seen_.range}) {
    int rays = 0;
    const size_t stride = reach > 5.5f ? 3 : 1;
    for (size_t oi = 0; oi < f.order.size() && rays < 6000; oi += stride) {
      if (notFrom_.count(f.order[oi])) continue;
      const Vec3 c = grid_.Center(f.order[oi]);
      const Vec3 eye(c.x, c.y + eyeH, c.z);
      int found = -1;
      leaves_.Near(c, reach, [&](int idx) {
        if (found >= 0 || rays >= 6000) return;
        const Vec3 p = leaves_.lying[static_cast<size_t>(idx)];
        if (Missed(p)) return;
        ++rays;
        if (CanAimFrom(eye, p, std::min(seen_.range, reach + 2.f))) found = idx;
      });
      if (found < 0) continue;
      if (Flat(c, Feet()) < 0.5f) {
        aim_ = leaves_.lying[static_cast<size_t>(found)];
        hasAim_ = true;
        aimChosenAt_ = Now();
        return true;
      }
      return PlanWalkTo({f.order[oi]});
    }
  }
  return false;
}

std::vector<int> Bot::RingCells(Vec3 at, float lo, float hi) const {
  std::vector<int> goals;
  for (size_t c = 0; c < grid_.open.size(); ++c) {
    if (!grid_.open[c]) continue;
    const float d = Flat(grid_.Center(static_cast<int>(c)), at);
    if (d >= lo && d <= hi) goals.push_back(static_cast<int>(c));
  }
  return goals;
}

bool Bot::ChooseCanSpot() {
  std::vector<int> goals;
  for (Vec3 can : seen_.cans)
    for (int c : RingCells(can, 1.0f, kCanReach)) goals.push_back(c);
  return PlanWalkTo(goals);
}

// A full bag goes to a trash zone instead of a can when that is quicker: the walk to the zone
// plus tying and picking the bag up (about a second and a half) against the walk to the
// nearest can plus the can's draining of this bag.
bool Bot::CarryPays() {
  if (!seen_.tieUnlocked || seen_.zones.empty() || !Visible("HUD/Bag/Tie")) return false;
  const Field f = Dijkstra(grid_, grid_.At(Feet()));
  auto nearest = [&](const std::vector<Vec3>& at, float lo, float hi) {
    float best = std::numeric_limits<float>::infinity();
    for (Vec3 a : at)
      for (int c : RingCells(a, lo, hi)) best = std::min(best, f.dist[static_cast<size_t>(c)]);
    return best;
  };
  const float zone = nearest(seen_.zones, kZoneNear, kZoneFar);
  if (!std::isfinite(zone)) return false;
  const float can = nearest(seen_.cans, 1.0f, kCanReach);
  const size_t tier = static_cast<size_t>(std::max(seen_.bagTier, 0));
  const float drain = tier < prices_.bagEmpty.size() ? prices_.bagEmpty[tier] : 2.f;
  const float speed = std::max(seen_.walkSpeed, 0.5f);
  return zone / speed + kTieSeconds < can / speed + drain;
}

// Blowing pays where a working stationary vacuum has many leaves lying just beyond its reach:
// from behind them, one long breath of the blower pushes the whole heap into its pull, where
// the hand would take a few leaves a click. Picks the vacuum and the side with the most such
// leaves (at least kBlowWorth) and walks to the spot behind them.
bool Bot::PlanBlow() {
  if (!seen_.blowerOwned || Now() - blowPlannedAt_ < 4.0 || blowEndAt_ >= 0 || !BlowingPays())
    return false;
  blowPlannedAt_ = Now();
  const float inner = kVacuumPull - 0.5f, outer = kVacuumPull + seen_.blowRadius * 0.55f;
  int bestCount = 0, bestVacuum = -1;
  Vec3 bestDir(0);
  for (size_t i = 0; i < seen_.vacuums.size(); ++i) {
    if (!seen_.vacuums[i].purchased) continue;
    const Vec3 at = seen_.vacuums[i].position;
    constexpr int kSides = 24;
    int counts[kSides] = {};
    leaves_.Near(at, outer, [&](int idx) {
      const Vec3 d = leaves_.lying[static_cast<size_t>(idx)] - at;
      const float flat = std::hypot(d.x, d.z);
      if (flat < inner || std::fabs(d.y) > 1.0f) return;
      const float a = std::atan2(d.x, d.z);
      const int side = static_cast<int>(std::lround((a + math::kPi) / (2 * math::kPi) * kSides)) % kSides;
      // A wedge of three sides (about 45 degrees) around each.
      for (int k = -1; k <= 1; ++k) ++counts[(side + k + kSides) % kSides];
    });
    for (int k = 0; k < kSides; ++k)
      if (counts[k] > bestCount) {
        bestCount = counts[k];
        bestVacuum = static_cast<int>(i);
        const float a = static_cast<float>(k) / kSides * 2 * math::kPi - math::kPi;
        bestDir = Vec3(std::sin(a), 0, std::cos(a));
      }
  }
  if (bestVacuum < 0 || bestCount < kBlowWorth) return false;
  const Vec3 stand = seen_.vacuums[static_cast<size_t>(bestVacuum)].position + bestDir * (outer + 1.5f);
  if (Flat(stand, Feet()) > kBlowWalk || !PlanWalkTo(RingCells(stand, 0.f, 1.5f))) return false;
  blowVacuum_ = bestVacuum;
  blowFrom_ = -1;
  blowStartAt_ = Now();
  blowStartLying_ = static_cast<long long>(leaves_.lying.size());
  blowStartCollected_ = collectedNow_;
  return true;
}

// One frame of a blow: walk there, take the blower, face the vacuum and hold the button for
// kBlowSeconds; false when done (the shopper takes the hand back).
bool Bot::StepBlow(AutoplayLevelReport& r, const Eye& before, float& lx, float& ly) {
  if (blowVacuum_ < 0 || static_cast<size_t>(blowVacuum_) >= seen_.vacuums.size()) return false;
  if (walking_) return true;
  if (seen_.tool != "Blower") {
    if (blowFrom_ >= 0) return false;  // something took the blower away
    if (PanelBeat()) Click("HUD/Tools/Blower");
    return true;
  }
  const Vec3 at = seen_.vacuums[static_cast<size_t>(blowVacuum_)].position;
  float yaw, pitch;
  AimAngles(before.pos, Vec3(at.x, before.pos.y, at.z), yaw, pitch);
  const float err = TurnToward(yaw, 0.f, lx, ly);
  if (blowFrom_ < 0) {
    if (err > 3.f) return true;
    blowFrom_ = Now();
    ++r.blows;
  }
  if (Now() - blowFrom_ < kBlowSeconds) {
    Press();
    return true;
  }
  Release();
  return false;
}

// One frame of a scrape: take the rake, aim at the sparse leaves, scrape once, let the leaves
// land; false when done (the shopper takes the hand back).
bool Bot::StepRake(const Eye& before, float& lx, float& ly) {
  if (Now() - rakeFrom_ > 6.0) return false;
  if (seen_.tool != "Rake") {
    if (rakeTapAt_ >= 0) return false;
    if (PanelBeat()) Click("HUD/Tools/Rake");
    return true;
  }
  if (rakeTapAt_ >= 0) return seen_.scraping || Now() - rakeTapAt_ < 1.5;  // the leaves land
  float yaw, pitch;
  AimAngles(before.pos, rakeAim_, yaw, pitch);
  const float err = TurnToward(yaw, pitch, lx, ly);
  if (err < 1.f && seen_.canRake && (fast_ || Now() - lastTap_ >= kHumanTapInterval)) {
    Tap();
    rakeTapAt_ = Now();
  }
  return true;
}

// One frame of taking a tied bag to a trash zone; false when the trip is over (sold, or given
// up: a bag left lying is sold with the rest when the level ends).
bool Bot::StepCarry(AutoplayLevelReport& r, const Eye& before, float& v, float& lx, float& ly) {
  const double since = Now() - carryAt_;
  auto phase = [&](CarryPhase p) {
    carryPhase_ = p;
    carryAt_ = Now();
    nearZoneAt_ = -1;
    throwUntil_ = -1;
    releasedAt_ = -1;
    Replan();
  };
  switch (carryPhase_) {
    case CarryPhase::Tie:
      if (seen_.bagLeaves == 0 && seen_.bags.size() > bagsBefore_) {
        // The new bag is the one nearest to the body.
        float best = 1e9f;
        for (Vec3 b : seen_.bags)
          if (Flat(b, Feet()) < best) {
            best = Flat(b, Feet());
            carryBag_ = b;
          }
        phase(CarryPhase::PickUp);
        return true;
      }
      if (since > 3.0) return false;
      if (Visible("HUD/Bag/Tie") && PanelBeat()) {
        bagsBefore_ = seen_.bags.size();
        Click("HUD/Bag/Tie");
      }
      return true;
    case CarryPhase::PickUp: {
      if (seen_.carrying) {
        Release();
        phase(CarryPhase::Deliver);
        return true;
      }
      if (since > 8.0) return false;
      // Follow the bag as it falls and rolls.
      float best = 1e9f;
      for (Vec3 b : seen_.bags)
        if (Flat(b, carryBag_) < best) {
          best = Flat(b, carryBag_);
          carryBag_ = b;
        }
      if (since < 0.4) return true;  // let it land
      if (!walking_ && Flat(Feet(), carryBag_) > 2.2f) {
        if (!PlanWalkTo(RingCells(carryBag_, 1.0f, 1.8f))) return false;
        return true;
      }
      if (walking_) return true;
      float yaw, pitch;
      AimAngles(before.pos, carryBag_, yaw, pitch);
      const float err = TurnToward(yaw, pitch, lx, ly);
      if (err < 2.f && (fast_ || Now() - lastTap_ >= kHumanTapInterval)) Tap();
      return true;
    }
    case CarryPhase::Deliver: {
      if (!seen_.carrying) {
        // The zone sucks the bag in (it is gone a moment later), or a throw fell short.
        Release();
        if (releasedAt_ < 0) releasedAt_ = Now();
        if (seen_.bags.size() <= bagsBefore_) {
          ++r.trips;
          ++r.zoneTrips;
          return false;
        }
        return Now() - releasedAt_ < 3.0;
      }
      if (throwUntil_ >= 0) {
        if (Now() >= throwUntil_) Release();
        // Still in the hands a second after the throw: try again.
        if (Now() > throwUntil_ + 1.0) {
          throwUntil_ = -1;
          nearZoneAt_ = Now();
        }
        return true;
      }
      Vec3 zone = seen_.zones.front();
      for (Vec3 z : seen_.zones)
        if (Flat(z, Feet()) < Flat(zone, Feet())) zone = z;
      // A walk ends within half a metre of its cell.
      const bool there = Flat(Feet(), zone) <= kZoneFar + 0.6f;
      if (since > 30.0) {
        // The walk there keeps failing: throw it the zone's way from here.
        throwUntil_ = Now() + 0.9;
        Press();
        return true;
      }
      if (!there && !walking_ && !PlanWalkTo(RingCells(zone, kZoneNear, kZoneFar))) {
        // No way to the zone: throw it toward the zone from here.
        throwUntil_ = Now() + 0.9;
        Press();
        return true;
      }
      if (!there || walking_) return true;
      if (nearZoneAt_ < 0) nearZoneAt_ = Now();
      float yaw, pitch;
      AimAngles(before.pos, zone + Vec3(0, 1.0f, 0), yaw, pitch);
      // Facing the zone, step up to its rim: the bag in front of the view goes in. If it is
      // still in the hands after a moment, throw it in with a short charge.
      if (TurnToward(yaw, pitch, lx, ly) < 10.f) v = 0.5f;
      if (Now() - nearZoneAt_ > 2.0) {
        throwUntil_ = Now() + 0.5;
        Press();
      }
      return true;
    }
  }
  return false;
}

bool Bot::ChooseVacuumSpot(int vacuum) {
  std::vector<int> goals;
  const Vec3 at = seen_.vacuums[static_cast<size_t>(vacuum)].position;
  for (size_t c = 0; c < grid_.open.size(); ++c) {
    if (!grid_.open[c]) continue;
    const float d = Flat(grid_.Center(static_cast<int>(c)), at);
    if (d >= 1.0f && d <= kVacuumReach) goals.push_back(static_cast<int>(c));
  }
  return PlanWalkTo(goals);
}

void Bot::NoteUnreached(AutoplayLevelReport& r) {
  r.unreached.clear();
  std::map<std::string, AutoplayUnreached> by;
  for (Vec3 p : leaves_.lying) {
    std::string name;
    for (const auto& s : seen_.sectors)
      if (p.x >= s.min.x && p.x <= s.max.x && p.z >= s.min.z && p.z <= s.max.z &&
          p.y >= s.min.y - 1 && p.y <= s.max.y + 1) {
        name = s.name;
        break;
      }
    auto& u = by[name];
    u.sector = name;
    u.positions.push_back({p.x, p.y, p.z});
  }
  for (auto& [k, u] : by) r.unreached.push_back(std::move(u));
}

// The aim point of a trash can or vacuum: the middle of its collider nearest to its origin.
Vec3 AimPointOf(Vec3 origin, int layer) {
  std::vector<Collider*> all;
  FindObjectsOfType(all, false);
  Vec3 best = origin + Vec3(0, 0.5f, 0);
  float bestD = 3.f;
  for (Collider* c : all) {
    if (c->Object().Layer() != layer || c->isTrigger) continue;
    const Transform& t = c->GetTransform();
    Vec3 center = t.Position();
    if (auto* b = dynamic_cast<BoxCollider*>(c)) center = t.TransformPoint(b->center);
    else if (auto* s = dynamic_cast<SphereCollider*>(c)) center = t.TransformPoint(s->center);
    else if (auto* k = dynamic_cast<CapsuleCollider*>(c)) center = t.TransformPoint(k->center);
    const float d = Flat(center, origin);
    if (d < bestD) {
      bestD = d;
      best = center;
    }
  }
  return best;
}

bool Bot::PlayLevel(AutoplayLevelReport& r) {
  r.level = seen_.level;
  // The level starts when its loading panel has gone.
  while (!session_.Ended() && (world_.SceneName() != "Main" || Visible("Loading"))) {
    Axes(0, 0, 0, 0);
    Frame();
  }
  seen_ = Look(world_);
  levelStart_ = Now();
  leaves_.Gather();
  r.leaves = static_cast<int>(leaves_.lying.size());
  lastBag_ = seen_.bagLeaves;
  lastCoins_ = seen_.coins;
  gridSignature_ = -1;
  misses_.clear();
  avoid_.clear();
  notFrom_.clear();
  progressSig_ = -1;
  progressAt_ = Now();
  mode_ = Mode::Collect;
  Replan();
  Log("level " + std::to_string(r.level) + " starts: " + std::to_string(r.leaves) + " leaves");
  const int trashLayer = Layers::NameToLayer("Trash");
  const int vacuumLayer = Layers::NameToLayer("VacuumCleaner");
  double nothingSince = -1;
  int frame = 0;
  while (!session_.Ended()) {
    ++frame;
    if (releaseNext_) {
      Release();
      releaseNext_ = false;
    }
    seen_ = Look(world_);
    // Money in and out, and what the balance covers.
    if (seen_.coins > lastCoins_ + 1e-4f) r.earned += seen_.coins - lastCoins_;
    else if (seen_.coins < lastCoins_ - 1e-4f) r.spent += lastCoins_ - seen_.coins;
    lastCoins_ = seen_.coins;
    const double t = Now() - levelStart_;
    if (r.rakeAffordable < 0 && (seen_.rakeOwned || seen_.coins >= prices_.rake)) r.rakeAffordable = t;
    if (r.blowerAffordable < 0 && (seen_.blowerOwned || seen_.coins >= prices_.blower))
      r.blowerAffordable = t;
    if (r.vacuumAffordable < 0)
      for (const auto& v : seen_.vacuums)
        if (v.outline || v.purchased) r.vacuumAffordable = t;
    if (seen_.bagLeaves > lastBag_ && mode_ != Mode::Sell) {
      r.collected += seen_.bagLeaves - lastBag_;
      if (mode_ == Mode::Collect) handLeaves_ += seen_.bagLeaves - lastBag_;
    }
    if (mode_ == Mode::Collect) handSeconds_ += session_.Step();
    collectedNow_ = r.collected;
    // A blow's yield: the leaves gone from the yard and not into the bag, counted until the
    // blown leaves have come to rest.
    if (blowEndAt_ >= 0 && Now() - blowEndAt_ > 3.0) {
      const long long gone = blowStartLying_ - static_cast<long long>(leaves_.lying.size());
      blowLeaves_ += static_cast<double>(std::max(0LL, gone - (r.collected - blowStartCollected_)));
      blowSeconds_ += blowEndAt_ - blowStartAt_ + 0.5;  // and taking the hand back
      ++blowTrials_;
      blowEndAt_ = -1;
      char line[160];
      std::snprintf(line, sizeof line,
                    "level %d blew %lld leaves into a vacuum in %.1f s (blowing so far %.1f leaves/s, the hand %.1f)",
                    r.level, std::max(0LL, gone - (r.collected - blowStartCollected_)),
                    Now() - 3.0 - blowStartAt_, blowLeaves_ / std::max(blowSeconds_, 1e-3),
                    handLeaves_ / std::max(handSeconds_, 1e-3));
      Log(line);
    }
    lastBag_ = seen_.bagLeaves;

    // Moving on: the next level (or the wrap) has loaded.
    if (seen_.scene == "Main" && seen_.level != r.level && r.completed) return true;
    if (seen_.scene != "Main" || Visible("Loading")) {
      Release();
      Axes(0, 0, 0, 0);
      Frame();
      continue;
    }
    if (!r.completed && t > st_.levelTimeCap) {
      leaves_.Gather();
      NoteUnreached(r);
      r.why = "gave up after " + std::to_string(static_cast<int>(st_.levelTimeCap)) +
              " s of game time";
      Release();
      return false;
    }

    float h = 0, v = 0, lx = 0, ly = 0;
    const Eye before = ReadEye();
    if (Panels(r) || (mode_ != Mode::Carry && mode_ != Mode::Blow && mode_ != Mode::Rake && !held_ &&
                      !walking_ && Shop(r))) {
      Release();
      Axes(0, 0, 0, 0);
      Frame();
      continue;
    }
    if (r.completed) {  // the panel closed itself: wait for the next level
      Axes(0, 0, 0, 0);
      Frame();
      continue;
    }
    // The walls change (the tutorial's wall goes): plan on the level as it stands.
    if (frame % 15 == 1) {
      std::vector<Collider*> cs;
      FindObjectsOfType(cs, false);
      int sig = 0;
      for (Collider* c : cs)
        if (c->ActiveAndEnabled() && !c->isTrigger) ++sig;
      if (sig != gridSignature_) {
        gridSignature_ = sig;
        if (Camera* cam = Camera::Main())
          if (Transform* body = cam->GetTransform().Parent())
            if (auto* cc = body->Object().GetComponent<CharacterController>())
              bodyRadius_ = cc->radius;
        groundLayer_ = Layers::NameToLayer("Ground");
        grid_ = BuildGrid(groundLayer_, bodyRadius_ + 0.05f);
        for (int c : avoid_) grid_.open[static_cast<size_t>(c)] = 0;
        // The cell the body stands in is walkable whatever the grid says.
        if (int c = grid_.At(Feet()); c >= 0 && std::isfinite(grid_.h[static_cast<size_t>(c)]))
          grid_.open[static_cast<size_t>(c)] = 1;
        Replan();
      }
    }
    if (frame % 3 == 1) leaves_.Gather();
    // Nothing changes for a minute (no leaf taken, nothing sold or bought): the bot is
    // caught somewhere; give the level up rather than spin.
    {
      const long long sig = static_cast<long long>(leaves_.lying.size()) * 1000003LL +
                            seen_.bagLeaves * 1009LL + static_cast<long long>(seen_.coins);
      if (sig != progressSig_) {
        progressSig_ = sig;
        progressAt_ = Now();
      } else if (Now() - progressAt_ > 60) {
        NoteUnreached(r);
        r.why = "no progress for 60 s (mode " + std::to_string(static_cast<int>(mode_)) + ")";
        Release();
        return false;
      }
    }

    // A tap from the last frame that took nothing: that spot is out of the vacuum's way.
    if (pendingTapAt_ >= 0 && Now() - pendingTapAt_ > 0.1) {
      if (seen_.bagLeaves <= bagBeforeTap_ && seen_.bagLeaves < seen_.bagMax)
        ++misses_[{static_cast<int>(std::floor(lastAim_.x * 2)), static_cast<int>(std::floor(lastAim_.z * 2))}];
      pendingTapAt_ = -1;
    }

    // What to do.
    if (mode_ == Mode::Collect && seen_.bagMax > 0 && seen_.bagLeaves >= seen_.bagMax &&
        !seen_.busy) {
      if (CarryPays()) {
        mode_ = Mode::Carry;
        carryPhase_ = CarryPhase::Tie;
        carryAt_ = Now();
        nearZoneAt_ = throwUntil_ = releasedAt_ = -1;
      } else {
        mode_ = Mode::Sell;
      }
      Replan();
    }
    if (mode_ == Mode::Collect && vacuumTarget_ < 0 && NextGoalPrice() < 0)
      for (size_t i = 0; i < seen_.vacuums.size(); ++i)
        if (seen_.vacuums[i].outline && !seen_.vacuums[i].purchased) {
          vacuumTarget_ = static_cast<int>(i);
          mode_ = Mode::BuyVacuum;
          Replan();
          break;
        }

    if (mode_ == Mode::Rake) {
      if (!StepRake(before, lx, ly)) {
        Release();
        mode_ = Mode::Collect;
        rakeEndAt_ = Now();
        rakeSeconds_ += Now() - rakeFrom_ + 0.5;  // and taking the hand back
        Replan();
      }
    } else if (mode_ == Mode::Blow) {
      if (!StepBlow(r, before, lx, ly)) {
        Release();
        mode_ = Mode::Collect;
        blowVacuum_ = -1;
        blowEndAt_ = Now();
        Replan();
      }
    } else if (mode_ == Mode::Carry) {
      if (!StepCarry(r, before, v, lx, ly)) {
        Release();
        mode_ = seen_.bagLeaves >= seen_.bagMax && seen_.bagMax > 0 ? Mode::Sell : Mode::Collect;
        Replan();
      }
    } else if (mode_ == Mode::Sell) {
      if (seen_.bagLeaves == 0) {
        Release();
        mode_ = Mode::Collect;
        ++r.trips;
        Replan();
      } else if (seen_.cans.empty()) {
        mode_ = Mode::Collect;
      } else {
        // Near a can: look at it and hold the button until the bag is empty.
        const Vec3 feet = Feet();
        int near = -1;
        for (size_t i = 0; i < seen_.cans.size(); ++i)
          if (Flat(feet, seen_.cans[i]) <= kCanReach + 0.6f) near = static_cast<int>(i);
        if (near >= 0 && !walking_) {
          const Vec3 at = AimPointOf(seen_.cans[static_cast<size_t>(near)], trashLayer);
          float yaw, pitch;
          AimAngles(before.pos, at, yaw, pitch);
          const float err = TurnToward(yaw, pitch, lx, ly);
          if (err < 3.f) Press();
        } else if (!walking_ && !ChooseCanSpot()) {
          r.why = "no trash can can be walked to";
          return false;
        }
      }
    } else if (mode_ == Mode::BuyVacuum) {
      if (vacuumTarget_ < 0 || seen_.vacuums[static_cast<size_t>(vacuumTarget_)].purchased ||
          !seen_.vacuums[static_cast<size_t>(vacuumTarget_)].outline) {
        mode_ = Mode::Collect;
        vacuumTarget_ = -1;
      } else if (!walking_ && Flat(Feet(), seen_.vacuums[static_cast<size_t>(vacuumTarget_)].position) <=
                                  kVacuumReach + 0.6f) {
        const Vec3 at = AimPointOf(seen_.vacuums[static_cast<size_t>(vacuumTarget_)].position, vacuumLayer);
        float yaw, pitch;
        AimAngles(before.pos, at, yaw, pitch);
        const float err = TurnToward(yaw, pitch, lx, ly);
        if (err < 2.f && (fast_ || Now() - lastTap_ > 1.0)) Tap();
      } else if (!walking_ && !ChooseVacuumSpot(vacuumTarget_)) {
        mode_ = Mode::Collect;
        vacuumTarget_ = -1;
      }
    } else if (!walking_ && !hasAim_ && seen_.bagLeaves < seen_.bagMax && PlanBlow()) {
      mode_ = Mode::Blow;
    } else if (!walking_) {
      if (hasAim_ && (!StillLying(aim_) || Now() - aimChosenAt_ > 3.0)) hasAim_ = false;
      if (!hasAim_) {
        Vec3 a;
        if (PickAim(before, a) >= 0) {
          const int n = leaves_.CountNear(a, seen_.radius * 0.9f, seen_.perClick);
          if (rakeEndAt_ >= 0 && seen_.tool == "Hand") {
            // The scrape's yield: what the pick-up after it takes beyond the one before.
            rakeLeaves_ += std::max(0, n - rakeStartCount_);
            ++rakeTrials_;
            rakeEndAt_ = -1;
            char line[120];
            std::snprintf(line, sizeof line, "level %d raked %d leaves into a heap (raking so far %.1f leaves/s, the hand %.1f)",
                          r.level, std::max(0, n - rakeStartCount_), rakeLeaves_ / std::max(rakeSeconds_, 1e-3),
                          handLeaves_ / std::max(handSeconds_, 1e-3));
            Log(line);
          }
          const float flat = Flat(before.pos, a);
          if (seen_.rakeOwned && rakeEndAt_ < 0 && n * 2 < seen_.perClick && flat > 2.5f &&
              flat < seen_.rakeReach - 0.5f && RakingPays()) {
            // Sparse leaves in the rake's reach: scrape them into a heap first.
            mode_ = Mode::Rake;
            rakeAim_ = a;
            rakeStartCount_ = n;
            rakeFrom_ = Now();
            rakeTapAt_ = -1;
          } else {
            aim_ = a;
            hasAim_ = true;
            aimChosenAt_ = Now();
          }
        }
      }
      const Vec3 aim = aim_;
      if (hasAim_) {
        nothingSince = -1;
        float yaw, pitch;
        AimAngles(before.pos, aim, yaw, pitch);
        const float err = TurnToward(yaw, pitch, lx, ly);
        const bool ready = Now() - lastTap_ >= std::max(static_cast<double>(seen_.cooldown),
                                                         fast_ ? 0.0 : kHumanTapInterval) +
                                                    0.5 * session_.Step();
        if (err < 1.0f && ready && pendingTapAt_ < 0) {
          bagBeforeTap_ = seen_.bagLeaves;
          lastAim_ = aim;
          pendingTapAt_ = Now();
          Tap();
          hasAim_ = false;
        }
      } else if (seen_.bagLeaves > 0 && leaves_.lying.empty()) {
        // The last leaves are in the bag: the level's end sells them.
      } else if (!ChooseCollectSpot()) {
        if (!misses_.empty()) {
          // The spots that took nothing get another try, from somewhere else.
          misses_.clear();
          const Vec3 feet = Feet();
          for (size_t c = 0; c < grid_.open.size(); ++c)
            if (grid_.open[c] && Flat(grid_.Center(static_cast<int>(c)), feet) < 3.f)
              notFrom_.insert(static_cast<int>(c));
        } else if (leaves_.lying.empty()) {
          // Nothing left lying: the level-completion test runs on its own.
        } else if (seen_.bagLeaves > 0 && !seen_.cans.empty()) {
          mode_ = Mode::Sell;
        } else {
          if (nothingSince < 0) nothingSince = Now();
          // Leaves may still be settling or flying; give them a few seconds.
          if (Now() - nothingSince > 5) {
            NoteUnreached(r);
            size_t n = 0;
            for (const auto& u : r.unreached) n += u.positions.size();
            r.why = std::to_string(n) + " leaves cannot be reached";
            r.outOfReach = true;
            return false;
          }
        }
      }
    }
    if (trace_ && frame % 30 == 0) {
      std::fprintf(stderr, "t=%.1f mode=%d walk=%d path=%zu/%zu feet=(%.1f,%.1f,%.1f) goal=(%.1f,%.1f) bag=%d/%d coins=%.0f tool=%s busy=%d held=%d lying=%zu stuck=%d yaw=%.0f pitch=%.0f\n",
                   t, static_cast<int>(mode_), walking_, pathAt_, path_.size(), Feet().x, Feet().y, Feet().z, goal_.x, goal_.z,
                   seen_.bagLeaves, seen_.bagMax, seen_.coins, seen_.tool.c_str(), seen_.busy, held_, leaves_.lying.size(), stuckCount_, before.yaw, before.pitch);
    }
    if (walking_ && !StepWalk(h, v, lx, ly)) {
      h = v = 0;
      if (stuckCount_ > 40) {
        r.why = "the walk keeps getting stuck";
        return false;
      }
    }
    Axes(h, v, lx, ly);
    Frame();
    LearnLook(before);
  }
  r.why = "the run ended";
  return false;
}

AutoplayResult Bot::Play() {
  AutoplayResult out;
  // The first scene: wait for the game scene.
  while (!session_.Ended() && (world_.SceneName() != "Main" || Visible("Loading") || Look(world_).level < 1))
    Frame();
  int startLevel = -1;
  for (int played = 0; !session_.Ended(); ++played) {
    seen_ = Look(world_);
    if (startLevel < 0) startLevel = seen_.level;
    if (st_.levels < 0 && played > 0 && seen_.level == startLevel) {
      out.wrapped = true;
      break;
    }
    if (st_.levels >= 0 && played >= st_.levels) break;
    AutoplayLevelReport r;
    const bool ok = PlayLevel(r);
    if (ok) Log("level " + std::to_string(r.level) + " done in " + std::to_string(static_cast<int>(r.seconds)) + " s");
    out.levels.push_back(r);
    if (!ok) {
      out.why = "level " + std::to_string(r.level) + ": " + r.why;
      out.ok = false;
      Axes(0, 0, 0, 0);
      return out;
    }
    // Done with the wrap check when all levels were asked for: a level-1 start after the
    // last level ends the loop at the top.
    if (st_.levels < 0 && seen_.level == startLevel && played > 0) {
      out.wrapped = true;
      break;
    }
  }
  Axes(0, 0, 0, 0);
  if (session_.Ended() && out.why.empty() &&
      (st_.levels < 0 ? !out.wrapped : static_cast<int>(out.levels.size()) < st_.levels))
    out.why = "the run ended before the levels were played";
  out.ok = out.why.empty();
  return out;
}

std::string Fixed(double v, int digits) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}
std::string Minutes(double s) { return s < 0 ? "-" : Fixed(s / 60.0, 1); }

}  // namespace

AutoplayResult RunAutoplay(Session& session, const AutoplaySettings& settings) {
  Bot bot(session, settings);
  return bot.Play();
}

void PrintAutoplayReport(const AutoplayResult& r, std::ostream& out) {
  out << "level | done | minutes | leaves | collected | trips | blows | coins earned | coins spent | "
         "rake affordable | blower affordable | vacuum affordable | purchases\n";
  for (const auto& l : r.levels) {
    std::string buys;
    for (const auto& p : l.purchases)
      buys += (buys.empty() ? "" : ", ") + p.item + " " + Fixed(p.cost, 0) + " @" + Fixed(p.time, 0) + "s";
    out << l.level << " | " << (l.completed ? "yes" : "no") << " | "
        << Minutes(l.completed ? l.seconds : -1) << " | " << l.leaves << " | " << l.collected
        << " | " << l.trips << " (" << l.zoneTrips << " tied) | " << l.blows << " | " << Fixed(l.earned, 0) << " | " << Fixed(l.spent, 0) << " | "
        << Minutes(l.rakeAffordable) << " | " << Minutes(l.blowerAffordable) << " | "
        << Minutes(l.vacuumAffordable) << " | " << (buys.empty() ? "-" : buys) << "\n";
  }
  if (!r.ok) {
    out << "autoplay failed: " << r.why << "\n";
    for (const auto& l : r.levels)
      for (const auto& u : l.unreached) {
        out << "  level " << l.level << " sector \"" << u.sector << "\": " << u.positions.size()
            << (l.outOfReach ? " leaves out of reach:" : " leaves still lying:");
        size_t shown = 0;
        for (const auto& p : u.positions) {
          if (++shown > 12) {
            out << " ...";
            break;
          }
          out << " (" << Fixed(p[0], 2) << ", " << Fixed(p[1], 2) << ", " << Fixed(p[2], 2) << ")";
        }
        out << "\n";
      }
  } else {
    out << "autoplay: " << r.levels.size() << " levels finished"
        << (r.wrapped ? ", and the last one led back to the first" : "") << "\n";
  }
  out.flush();
}

OJson AutoplayReportJson(const AutoplayResult& r) {
  OJson j = OJson::object();
  j["ok"] = r.ok;
  j["wrapped"] = r.wrapped;
  j["why"] = r.why;
  OJson levels = OJson::array();
  for (const auto& l : r.levels) {
    OJson o = OJson::object();
    o["level"] = l.level;
    o["completed"] = l.completed;
    o["seconds"] = l.seconds;
    o["leaves"] = l.leaves;
    o["collected"] = l.collected;
    o["trips"] = l.trips;
    o["zoneTrips"] = l.zoneTrips;
    o["blows"] = l.blows;
    o["earned"] = l.earned;
    o["spent"] = l.spent;
    o["rakeAffordable"] = l.rakeAffordable;
    o["blowerAffordable"] = l.blowerAffordable;
    o["vacuumAffordable"] = l.vacuumAffordable;
    OJson buys = OJson::array();
    for (const auto& p : l.purchases) buys.push_back({{"item", p.item}, {"cost", p.cost}, {"time", p.time}});
    o["purchases"] = buys;
    OJson un = OJson::array();
    for (const auto& u : l.unreached) {
      OJson pos = OJson::array();
      for (const auto& p : u.positions) pos.push_back({p[0], p[1], p[2]});
      un.push_back({{"sector", u.sector}, {"positions", pos}});
    }
    o["unreached"] = un;
    o["outOfReach"] = l.outOfReach;
    levels.push_back(o);
  }
  j["levels"] = levels;
  return j;
}

}  // namespace ms::app
