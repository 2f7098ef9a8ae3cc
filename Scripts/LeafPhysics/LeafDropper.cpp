#include "Scripts/LeafPhysics/LeafDropper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Scripts/LeafPhysics/LeafPlacement.h"
#include "Scripts/Levels/LevelDescriptor.h"
#include "platform/random.h"

namespace ms {

LeafDropper* LeafDropper::Instance = nullptr;

void LeafDropper::OnCreate() { Instance = this; }
void LeafDropper::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void LeafDropper::SetLeafDropper(const std::vector<Ref<ParticleSystem>>& particleSystems,
                                 float height, bool isFromData) {
  const float h = isFromData ? raycastFromData : (height == 0 ? raycastBase : height);
  raycastTemp = h;
  leafsSystem = particleSystems;
  ++_generation;
  _ahead.clear();
  StartRoutine(Drop(h));
  StartRoutine(LookAhead(_generation, h));
}

namespace {
constexpr double kSettleDelay = 0.5;
// Every collider of a layer, for the check that the ground did not move while it was looked up.
const WorldBox kEverywhere{Vec3(-1e30f), Vec3(1e30f)};

bool Same(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }
// The boxes in an order of their own (the physics world lists them in any order).
void Order(std::vector<WorldBox>& boxes) {
  std::sort(boxes.begin(), boxes.end(),
            [](const WorldBox& a, const WorldBox& b) { return std::memcmp(&a, &b, sizeof(WorldBox)) < 0; });
}
bool SameBoxes(const std::vector<WorldBox>& a, const std::vector<WorldBox>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(WorldBox)) == 0);
}

// The ground under a leaf, and its rotation tilted to it, as the settle finds them.
bool GroundUnder(Vec3 position, float h, LayerMask ground, RaycastHit& hit) {
  return Physics::Raycast(position + math::kUp * h, -math::kUp, hit, 2 * h, ground);
}
Vec3 TiltedTo(Vec3 normal, Vec3 rotation) {
  const Quat surface = math::FromToRotation(math::kUp, normal);
  return math::EulerAngles(surface * math::Euler(rotation));
}

// Whether the cover test's ray (straight down from kCoverHeight above the spot to the spot)
// can meet one of the boxes of the solids around: when it meets none it hits nothing, and the
// spot is not covered. The pad also takes in a solid within the cover test's clearance.
constexpr float kPad = 0.01f;
static_assert(kPad > leaves::kClearance);
bool MayBeCovered(Vec3 spot, const std::vector<WorldBox>& solids) {
  for (const WorldBox& b : solids)
    if (spot.x >= b.min.x - kPad && spot.x <= b.max.x + kPad && spot.z >= b.min.z - kPad &&
        spot.z <= b.max.z + kPad && spot.y <= b.max.y + kPad && spot.y + leaves::kCoverHeight >= b.min.y - kPad)
      return true;
  return false;
}
}  // namespace

Routine LeafDropper::Drop(float hight) {
  co_await EndOfFrame();
  co_await WaitSeconds(kSettleDelay);
  // The systems held now (a later SetLeafDropper may have replaced them).
  const std::vector<Ref<ParticleSystem>> systems = leafsSystem;
  const bool useLooks = _lookHeight == (hight == 0 ? raycastBase : hight) && GroundUnchanged();
  _fromLookAhead = 0;
  for (const Ref<ParticleSystem>& s : systems) {
    const std::vector<Look>* looks = nullptr;
    if (useLooks)
      for (const SystemLooks& a : _ahead)
        if (a.system.Get() == s.Get() && s.Get()) looks = &a.looks;
    DropLeavesToGround(s.Get(), hight, looks);
  }
  ++_generation;  // the look ahead is spent
  _ahead.clear();
}

bool LeafDropper::GroundUnchanged() {
  Physics::ObstacleBoxes(kEverywhere, groundLayer, _groundNow);
  Order(_groundNow);
  return SameBoxes(_groundNow, _groundThen);
}

Routine LeafDropper::LookAhead(int generation, float hight) {
  co_await EndOfFrame();  // the level in place, as the settle begins its wait
  const double due = Time::TimeSinceStart() + kSettleDelay;
  if (hight == 0) hight = raycastBase;  // as the settle has it
  _lookHeight = hight;
  _ahead.clear();
  long long total = 0;
  for (const Ref<ParticleSystem>& s : leafsSystem) {
    _ahead.push_back({s, {}});
    if (const ParticleSystem* ps = s.Get()) {
      total += ps->ParticleCount();
      _ahead.back().looks.reserve(static_cast<size_t>(ps->ParticleCount()));
    }
  }
  Physics::ObstacleBoxes(kEverywhere, groundLayer, _groundThen);
  Order(_groundThen);
  size_t system = 0;
  long long done = 0;
  while (done < total) {
    co_await NextFrame();
    if (generation != _generation) co_return;
    // An even share of what is left over the frames left before the settle (all of it in the
    // settling frame itself, should this routine run before the settle there).
    const double dt = std::max(static_cast<double>(Time::DeltaTime()), 1e-3);
    const double framesLeft = std::max(1.0, std::floor((due - Time::TimeSinceStart()) / dt + 1e-6));
    long long share = static_cast<long long>(std::ceil(static_cast<double>(total - done) / framesLeft));
    for (; share > 0 && system < _ahead.size(); ++system) {
      SystemLooks& a = _ahead[system];
      const ParticleSystem* ps = a.system.Get();
      const int n = ps ? ps->ParticleCount() : 0;
      while (share > 0 && static_cast<int>(a.looks.size()) < n) {
        const Particle& p = ps->Live()[a.looks.size()];
        Look l;
        l.from = p.position;
        l.rotationFrom = p.rotation3D;
        RaycastHit hit;
        if (!GroundUnder(p.position, hight, groundLayer, hit)) {
          l.state = Look::NoGround;
        } else if (Same(Vec3(hit.point.x, p.position.y, hit.point.z), p.position)) {
          l.state = Look::Ground;
          l.groundY = hit.point.y;
          l.normal = hit.normal;
          l.rotation = TiltedTo(hit.normal, p.rotation3D);
        }  // else (a hit off the leaf's own vertical) the settle looks again
        a.looks.push_back(l);
        --share;
        ++done;
      }
      if (static_cast<int>(a.looks.size()) < n) break;  // this system goes on next frame
    }
    if (system >= _ahead.size()) break;
  }
}

void LeafDropper::DropLeavesToGround(ParticleSystem* leafSystem, float hight) {
  DropLeavesToGround(leafSystem, hight, nullptr);
}

void LeafDropper::DropLeavesToGround(ParticleSystem* leafSystem, float hight, const std::vector<Look>* looks) {
  if (!leafSystem) return;
  if (hight == 0) hight = raycastBase;
  raycastTemp = hight;
  // Each leaf is settled in a copy and written back alone: no copy of the whole system.
  const int n = leafSystem->ParticleCount();
  const LevelDescriptor* level = LevelDescriptor::Current;
  // The solids a settled leaf of this system could lie in or under: those whose boxes meet
  // the columns above the leaves' rays (a spot lies within 0.02 of its ray's end).
  _solids.clear();
  if (solidLayer.bits != 0 && n > 0) {
    WorldBox around{Vec3(math::kMaxFloat), Vec3(-math::kMaxFloat)};
    for (const Particle& p : leafSystem->Live()) {
      around.min = glm::min(around.min, p.position);
      around.max = glm::max(around.max, p.position);
    }
    const Vec3 grow(0.05f, hight + 0.05f, 0.05f);
    Physics::ObstacleBoxes(WorldBox{around.min - grow, around.max + grow + Vec3(0, leaves::kCoverHeight, 0)},
                           solidLayer, _solids);
  }
  for (int i = 0; i < n; ++i) {
    Particle p = leafSystem->Live()[static_cast<size_t>(i)];
    const Look* look = looks && static_cast<size_t>(i) < looks->size() ? &(*looks)[static_cast<size_t>(i)] : nullptr;
    if (look && (look->state == Look::LookAgain || !Same(look->from, p.position) ||
                 !Same(look->rotationFrom, p.rotation3D)))
      look = nullptr;
    bool onGround;
    Vec3 point, normal, rotation;
    if (look) {
      ++_fromLookAhead;
      onGround = look->state == Look::Ground;
      point = Vec3(p.position.x, look->groundY, p.position.z);
      normal = look->normal;
      rotation = look->rotation;
    } else {
      RaycastHit hit;
      onGround = GroundUnder(p.position, raycastTemp, groundLayer, hit);
      point = hit.point;
      normal = hit.normal;
      if (onGround) rotation = TiltedTo(hit.normal, p.rotation3D);
    }
    if (!onGround) {
      // A leaf restored from off the level (a record kept while it fell) comes back.
      if (level && !level->InPlayableBounds(p.position) &&
          leaves::PutBackOnGround(*leafSystem, p, groundLayer, solidLayer))
        leafSystem->SetParticle(i, p);
      continue;
    }
    const float r = Random::Range(0.01f, 0.02f);
    p.position = point + normal * r;
    p.rotation3D = rotation;
    // A leaf that came down inside or under a solid (a tree, a bench, a building) could never
    // be reached: it goes to a free spot of its own area instead.
    if (solidLayer.bits != 0 && MayBeCovered(p.position, _solids) && leaves::Covered(p.position, solidLayer))
      leaves::PutBackOnGround(*leafSystem, p, groundLayer, solidLayer);
    leafSystem->SetParticle(i, p);
  }
}

}  // namespace ms
