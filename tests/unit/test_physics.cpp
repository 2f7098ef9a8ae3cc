// Physics: ray casts and layers, trigger reports, the character controller and rigid bodies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "platform/content.h"
#include "platform/json.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "frame_step.h"

using namespace ms;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr int kGround = 8;
constexpr int kBag = 9;

// Records the trigger reports an object gets, as "enter <other tag>" / "leave <other tag>".
struct TriggerLog : Component {
  std::vector<std::string>* out;
  explicit TriggerLog(std::vector<std::string>* o) : out(o) {}
  void OnTriggerEnter(Collider& other) override { out->push_back("enter " + other.Object().Tag()); }
  void OnTriggerLeave(Collider& other) override { out->push_back("leave " + other.Object().Tag()); }
};

void ExpectVec(Vec3 actual, Vec3 expected, float tol, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

class PhysicsTest : public ::testing::Test {
 protected:
  // Logs outlive the world (its teardown may still report).
  std::vector<std::string> zoneLog, otherLog;
  engine::World world;

  void SetUp() override {
    Layers::SetName(kGround, "Ground");
    Layers::SetName(kBag, "Bag");
  }

  GameObject* Box(const std::string& name, Vec3 pos, Vec3 size, int layer = 0,
                  bool trigger = false) {
    GameObject* o = CreateObject(name);
    o->SetLayer(layer);
    o->GetTransform().SetPosition(pos);
    auto* b = o->AddComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    return o;
  }
  // Flat ground whose top is at y = 0.
  GameObject* Ground(float half = 20) {
    return Box("Ground", {0, -0.5f, 0}, {2 * half, 1, 2 * half}, kGround);
  }
  GameObject* Zone(Vec3 pos, Vec3 size, const std::string& tag = "Zone") {
    GameObject* z = Box("Zone", pos, size, 0, true);
    z->SetTag(tag);
    z->AddComponent<TriggerLog>(&zoneLog);
    return z;
  }
  GameObject* Bag(Vec3 pos, bool kinematic) {
    GameObject* o = Box("Bag", pos, Vec3(0.5f), kBag);
    o->SetTag("Bag");
    auto* rb = o->AddComponent<RigidBody>();
    rb->SetKinematic(kinematic);
    o->AddComponent<TriggerLog>(&otherLog);
    return o;
  }
  CharacterController* Player(Vec3 feet) {
    GameObject* p = CreateObject("Player");
    p->SetTag("Player");
    p->GetTransform().SetPosition(feet);
    p->AddComponent<TriggerLog>(&otherLog);
    return p->AddComponent<CharacterController>();
  }
  // The player's frame as the first-person controller does it: walk, then gravity.
  void Walk(CharacterController* cc, Vec3 velocity, int frames, float& vy) {
    for (int i = 0; i < frames; ++i) {
      if (cc->IsGrounded() && vy < 0) vy = 0;
      cc->Move(velocity * kStep);
      vy += -9.81f * kStep;
      cc->Move(Vec3(0, vy * kStep, 0));
      world.RunFrame(kStep);
    }
  }
  // A frame of a player standing still, as the first-person controller does it: no walk,
  // only gravity.
  void Stand(CharacterController* cc, float& vy) {
    if (cc->IsGrounded() && vy < 0) vy = 0;
    vy += -9.81f * kStep;
    cc->Move(Vec3(0, vy * kStep, 0));
    world.RunFrame(kStep);
  }
  engine::PhysicsWorld& Phys() { return world.Get<engine::PhysicsWorld>(); }
};

// ---------------------------------------------------------------------------------------------
// Layers

TEST_F(PhysicsTest, LayersAreNamedPerWorld) {
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::LayerName(0), "Default");
  EXPECT_EQ(Layers::NameToLayer("Bag"), kBag);
  EXPECT_EQ(Layers::LayerName(kBag), "Bag");
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  EXPECT_EQ(Layers::NameToLayer(""), -1);  // unnamed layers are not found by an empty name
  EXPECT_EQ(Layers::LayerName(40), "");
  EXPECT_EQ(Layers::GetMask({"Bag", "Ground", "Nope"}).bits, (1u << kBag) | (1u << kGround));
  EXPECT_EQ(Layers::GetMask(std::vector<std::string>{"Nope"}).bits, 0u);
  {
    engine::World other;
    EXPECT_EQ(Layers::NameToLayer("Bag"), -1);
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  }
  EXPECT_EQ(Layers::NameToLayer("Bag"), kBag);  // the first world is current again
}

// ---------------------------------------------------------------------------------------------
// Ray casts

TEST_F(PhysicsTest, RaycastNearestHitOnTheMaskLayers) {
  GameObject* ground = Ground();
  GameObject* nearBox = Box("Near", {0, 0.5f, 5}, Vec3(1), kBag);  // faces the ray at z = 4.5
  GameObject* farBox = Box("Far", {0, 0.5f, 8}, Vec3(1), 0);      // faces the ray at z = 7.5
  const Vec3 fwd(0, 0, 1), level(0, 0.5f, 0);
  struct Case {
    const char* name;
    Vec3 origin, dir;
    float maxDistance;
    LayerMask mask;
    GameObject* object;  // nullptr: no hit
    float distance;
    Vec3 normal;
    int layer;
  };
  const Case cases[] = {
      {"nearer of two boxes", level, fwd, 100, LayerMask::All(), nearBox, 4.5f, {0, 0, -1}, kBag},
      {"mask skips the nearer", level, fwd, 100, LayerMask::Of(0), farBox, 7.5f, {0, 0, -1}, 0},
      {"mask misses both", level, fwd, 100, Layers::GetMask({"Ground"}), nullptr, 0, {}, 0},
      {"empty mask", level, fwd, 100, LayerMask::None(), nullptr, 0, {}, 0},
      {"too short", level, fwd, 4.4f, LayerMask::All(), nullptr, 0, {}, 0},
      {"unnormalised direction", level, fwd * 3.f, 100, LayerMask::All(), nearBox, 4.5f, {0, 0, -1}, kBag},
      {"zero direction", level, Vec3(0), 100, LayerMask::All(), nullptr, 0, {}, 0},
      {"down onto the ground", {2, 1, 2}, {0, -1, 0}, 2, Layers::GetMask({"Ground"}), ground, 1, {0, 1, 0}, kGround},
      {"backwards misses", level, -fwd, 100, Layers::GetMask({"Bag"}), nullptr, 0, {}, 0},
      {"from inside a box: the one beyond", {0, 0.5f, 5}, fwd, 100, LayerMask::All(), farBox, 2.5f, {0, 0, -1}, 0},
      {"at an angle onto a side", {-3, 0.5f, 2}, {2.5f, 0, 3}, 100, LayerMask::All(), nearBox, std::sqrt(2.5f * 2.5f + 9.f), {-1, 0, 0}, kBag},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    GameObject* want = c.object;
    bool got = Physics::Raycast(c.origin, c.dir, hit, c.maxDistance, c.mask);
    ASSERT_EQ(got, want != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.object, want);
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(&hit.collider->Object(), want);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    ExpectVec(hit.normal, c.normal, 1e-3f, "normal");
    ExpectVec(hit.point, c.origin + math::Normalized(c.dir) * c.distance, 1e-3f, "point");
    EXPECT_EQ(hit.layer, c.layer);
  }
}

TEST_F(PhysicsTest, RaycastSeesRotationScaleAndMeshes) {
  // A unit box scaled by 2 and turned 45 degrees shows its edge to the ray, sqrt(2) in front
  // of its centre.
  GameObject* turned = Box("Turned", {0, 0, 5}, Vec3(1));
  turned->GetTransform().SetLocalScale(Vec3(2));
  turned->GetTransform().SetRotation(math::Euler(0, 45, 0));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
  EXPECT_NEAR(hit.distance, 5 - std::sqrt(2.f), 2e-3f);

  // A scaled mesh: a quad at local height 1, on an object scaled 2 in y, lies at y = 2.
  GameObject* m = CreateObject("Mesh");
  m->GetTransform().SetPosition({20, 0, 0});
  m->GetTransform().SetLocalScale({1, 2, 1});
  auto* mesh = m->AddComponent<MeshCollider>();
  mesh->vertices = {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}};
  mesh->indices = {0, 2, 1, 0, 3, 2};
  ASSERT_TRUE(Physics::Raycast({20.5f, 5, 0.2f}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider, mesh);
  EXPECT_NEAR(hit.point.y, 2, 1e-3f);
  EXPECT_NEAR(std::fabs(hit.normal.y), 1, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({22.5f, 5, 0}, {0, -1, 0}, hit, 10));  // beside the quad
}

TEST_F(PhysicsTest, RaycastFollowsMovesAndIgnoresTriggers) {
  GameObject* box = Box("Box", {0, 0, 5}, Vec3(1));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  // Moved without a frame in between: the next ray sees the new place.
  box->GetTransform().SetPosition({0, 0, 9});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
  box->GetTransform().SetPosition({3, 0, 9});
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));

  // A size set right after AddComponent counts from the first query, even when nothing moved.
  GameObject* wide = CreateObject("Wide");
  wide->GetTransform().SetPosition({0, 0, 20});
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  wide->AddComponent<BoxCollider>()->size = {1, 1, 4};
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_NEAR(hit.distance, 18, 1e-3f);

  // Triggers never stop a ray; SetTrigger applies at once, a direct write at the next step.
  auto* col = wide->GetComponent<BoxCollider>();
  col->SetTrigger(true);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  col->isTrigger = false;
  world.RunFrame(kStep);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  Zone({0, 0, 10}, Vec3(2));
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.object, wide);

  // A disabled collider is gone; enabled again it is back.
  col->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  col->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
}

TEST_F(PhysicsTest, RaycastFollowsMovesOfParentsAndReparenting) {
  // A collider two levels down moves with whatever moves above it, and only then; each case
  // moves part of the tree between two rays, with no frame in between.
  struct Case {
    const char* what;
    std::function<void(GameObject* root, GameObject* mid, GameObject* spare)> change;
    float distance;  // along +Z from the origin; < 0: no hit
  };
  const std::vector<Case> cases = {
      {"nothing moved", [](auto*, auto*, auto*) {}, 4.5f},
      {"root moved", [](auto* r, auto*, auto*) { r->GetTransform().SetPosition({0, 0, 7}); }, 11.5f},
      {"mid moved", [](auto*, auto* m, auto*) { m->GetTransform().SetLocalPosition({0, 0, -2}); }, 2.5f},
      {"root turned", [](auto* r, auto*, auto*) { r->GetTransform().SetRotation(math::Euler(0, 90, 0)); }, -1},
      {"root scaled", [](auto* r, auto*, auto*) { r->GetTransform().SetLocalScale(Vec3(2)); }, 9.f},
      {"mid moved under a moved object",
       [](auto*, auto* m, auto* s) {
         s->GetTransform().SetPosition({0, 0, 3});
         m->GetTransform().SetParent(&s->GetTransform(), false);
       },
       7.5f},
      {"spare moved", [](auto*, auto*, auto* s) { s->GetTransform().SetPosition({0, 0, 2}); }, 4.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::World w;
    GameObject* root = CreateObject("root");
    GameObject* mid = CreateObject("mid", &root->GetTransform());
    GameObject* leaf = CreateObject("leaf", &mid->GetTransform());
    GameObject* spare = CreateObject("spare");
    spare->GetTransform().SetPosition({30, 0, 0});
    leaf->GetTransform().SetLocalPosition({0, 0, 5});
    leaf->AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    c.change(root, mid, spare);
    const bool hitNow = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100);
    ASSERT_EQ(hitNow, c.distance >= 0);
    if (hitNow) {
      EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    }
    // The physics step agrees with the ray.
    w.RunFrame(kStep);
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100), c.distance >= 0);
  }
}

TEST_F(PhysicsTest, RaycastNamesTheChildColliderOfABody) {
  // One body with two child colliders on different layers: the hit names the collider hit.
  GameObject* body = CreateObject("Body");
  body->GetTransform().SetPosition({0, 0, 5});
  auto* rb = body->AddComponent<RigidBody>();
  rb->SetKinematic(true);
  GameObject* a = CreateObject("A", &body->GetTransform());
  a->SetLayer(kBag);
  a->GetTransform().SetLocalPosition({-1, 0, 0});
  auto* ca = a->AddComponent<BoxCollider>();
  GameObject* b = CreateObject("B", &body->GetTransform());
  b->GetTransform().SetLocalPosition({1, 0, 1});
  auto* cb = b->AddComponent<SphereCollider>();
  EXPECT_EQ(ca->AttachedRigidBody(), rb);
  EXPECT_EQ(cb->AttachedRigidBody(), rb);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-1, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider, ca);
  EXPECT_EQ(hit.layer, kBag);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({1, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider, cb);
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  // A mask that leaves out A's layer: a ray through A goes on to hit nothing; through B it hits.
  EXPECT_FALSE(Physics::Raycast({-1, 0, 0}, {0, 0, 1}, hit, 100, LayerMask::Of(0)));
  EXPECT_TRUE(Physics::Raycast({1, 0, 0}, {0, 0, 1}, hit, 100, LayerMask::Of(0)));
  // Moving the body moves both.
  body->GetTransform().SetPosition({0, 0, 7});
  ASSERT_TRUE(Physics::Raycast({-1, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
}

TEST_F(PhysicsTest, CheckSphereFindsSolidCollidersOnTheMaskOnly) {
  Ground();                                                 // top at y = 0
  Box("Wall", {5, 1, 0}, {1, 2, 4}, kBag);                  // x 4.5..5.5
  GameObject* tilted = Box("Ramp", {-5, 0.5f, 0}, {2, 0.2f, 4});
  tilted->GetTransform().SetRotation(math::Euler(0, 0, 45));
  Zone({0, 1, 5}, {2, 2, 2});                               // a trigger
  Player({0, 0, -5});                                       // a controller
  GameObject* body = Bag({0, 3, 10}, true);                 // a body's child collider
  (void)body;
  GameObject* trunk = CreateObject("Trunk");
  trunk->GetTransform().SetPosition({8, 0, 8});
  auto* cap = trunk->AddComponent<CapsuleCollider>();
  cap->radius = 0.25f;
  cap->height = 3;
  cap->center = {0, 1.5f, 0};

  struct Case {
    const char* what;
    Vec3 at;
    float radius;
    LayerMask mask;
    bool expected;
  };
  const Case cases[] = {
      {"a point inside the ground", {0, -0.2f, 0}, 0, LayerMask::All(), true},
      {"a leaf resting 1 cm above the ground", {0, 0.01f, 0}, 0.005f, LayerMask::All(), false},
      {"a sphere reaching into the ground", {0, 0.01f, 0}, 0.02f, LayerMask::All(), true},
      {"inside the wall", {5, 1, 0}, 0, LayerMask::All(), true},
      {"the wall off the mask", {5, 1, 0}, 0, LayerMask::Of(kGround), false},
      {"beside the wall", {4.4f, 1, 0}, 0.05f, LayerMask::All(), false},
      {"inside a rotated box", {-5, 0.5f, 0}, 0, LayerMask::All(), true},
      {"where the box would be unrotated", {-5.9f, 0.55f, 0}, 0, LayerMask::All(), false},
      {"inside a capsule", {8, 0.1f, 8}, 0, LayerMask::All(), true},
      {"next to the capsule", {8.3f, 0.1f, 8}, 0, LayerMask::All(), false},
      {"inside a trigger volume", {0, 1, 5}, 0, LayerMask::All(), false},
      {"inside the controller's capsule", {0, 0.9f, -5}, 0, LayerMask::All(), false},
      {"inside a body's collider", {0, 3, 10}, 0, LayerMask::All(), true},
      {"the body's layer off the mask", {0, 3, 10}, 0, LayerMask::Of(kGround), false},
      {"an empty mask", {0, -0.2f, 0}, 0, LayerMask::None(), false},
      {"not a number", {NAN, 0, 0}, 0, LayerMask::All(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Physics::CheckSphere(c.at, c.radius, c.mask), c.expected) << c.what;
  // Moving a collider moves what the query finds.
  trunk->GetTransform().SetPosition({8.3f, 0, 8});
  EXPECT_TRUE(Physics::CheckSphere({8.3f, 0.1f, 8}, 0, LayerMask::All()));
}

namespace {
bool Inside(Vec3 p, const WorldBox& b) {
  for (int k = 0; k < 3; ++k)
    if (p[k] < b.min[k] || p[k] > b.max[k]) return false;
  return true;
}
// Whether the segment a -> b meets the box (slab test).
bool Crosses(Vec3 a, Vec3 b, const WorldBox& box) {
  const Vec3 d = b - a;
  float t0 = 0, t1 = 1;
  for (int k = 0; k < 3; ++k) {
    if (d[k] == 0) {
      if (a[k] < box.min[k] || a[k] > box.max[k]) return false;
      continue;
    }
    float ta = (box.min[k] - a[k]) / d[k], tb = (box.max[k] - a[k]) / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}
}  // namespace

TEST_F(PhysicsTest, ObstacleBoxesHoldEveryHitOfARayInTheirRegion) {
  // A yard of every kind of shape, plus what rays never hit (a trigger, the player) and a
  // box beyond the region.
  Ground();
  GameObject* turned = Box("Turned", {2, 1, 3}, Vec3(1));
  turned->GetTransform().SetLocalScale(Vec3(2, 1, 0.5f));
  turned->GetTransform().SetRotation(math::Euler(20, 45, 10));
  GameObject* bush = CreateObject("Bush");
  bush->GetTransform().SetPosition({-3, 0.6f, 2});
  bush->AddComponent<SphereCollider>()->radius = 0.7f;
  GameObject* tree = CreateObject("Tree");
  tree->GetTransform().SetPosition({1, 0, -4});
  auto* trunk = tree->AddComponent<CapsuleCollider>();
  trunk->radius = 0.3f;
  trunk->height = 3;
  trunk->center = {0, 1.5f, 0};
  GameObject* ramp = CreateObject("Ramp");
  ramp->GetTransform().SetPosition({-4, 0, -3});
  auto* mesh = ramp->AddComponent<MeshCollider>();
  mesh->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 2, 1}, {-1, 2, 1}};
  mesh->indices = {0, 2, 1, 0, 3, 2};
  Bag({4, 0.5f, -2}, true);
  Zone({0, 1, 0}, Vec3(3));
  Player({-1, 0, 4});
  Box("Far", {40, 1, 0}, Vec3(1));
  const WorldBox region{{-6, -1, -6}, {6, 4, 6}};

  std::vector<WorldBox> boxes;
  Physics::ObstacleBoxes(region, LayerMask::All(), boxes);
  EXPECT_EQ(boxes.size(), 6u);  // ground, turned box, bush, tree, ramp, bag: no trigger,
                                // no player, nothing beyond the region
  std::vector<WorldBox> bagOnly;
  Physics::ObstacleBoxes(region, LayerMask::Of(kBag), bagOnly);
  ASSERT_EQ(bagOnly.size(), 1u);
  EXPECT_TRUE(Inside({4, 0.5f, -2}, bagOnly[0]));
  Physics::ObstacleBoxes(region, LayerMask::None(), bagOnly);
  EXPECT_THAT(bagOnly, IsEmpty());

  // The promise: a segment inside the region that crosses none of the boxes hits nothing.
  // Checked on a spray of segments, before and after the colliders move (with no frame in
  // between).
  auto everyHitInABox = [&](const char* when) {
    Physics::ObstacleBoxes(region, LayerMask::All(), boxes);
    int hits = 0;
    unsigned seed = 12345;
    auto next = [&] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    auto point = [&] {
      return Vec3(region.min.x + 12 * next(), region.min.y + 5 * next(), region.min.z + 12 * next());
    };
    for (int i = 0; i < 3000; ++i) {
      const Vec3 a = point(), b = point();
      RaycastHit hit;
      if (!Physics::Raycast(a, b - a, hit, math::Magnitude(b - a))) continue;
      ++hits;
      bool crossed = false;
      for (const WorldBox& box : boxes) crossed = crossed || Crosses(a, b, box);
      EXPECT_TRUE(crossed) << when << ": a segment hits " << hit.object->Name()
                           << " and crosses no box";
    }
    EXPECT_GT(hits, 500) << when;  // the spray really meets the shapes
  };
  everyHitInABox("placed");
  bush->GetTransform().SetPosition({3, 2, 1});
  tree->GetTransform().SetPosition({-2, 0, -1});
  turned->GetTransform().SetRotation(math::Euler(0, 0, 60));
  everyHitInABox("moved");
}

// ---------------------------------------------------------------------------------------------
// Triggers

TEST_F(PhysicsTest, TriggerReportsEnterAndLeaveOnceToBothSides) {
  Zone({0, 0.5f, 0}, Vec3(2));
  GameObject* bag = Bag({5, 0.5f, 0}, /*kinematic=*/true);
  world.RunFrame(kStep);
  EXPECT_THAT(zoneLog, IsEmpty());

  bag->GetTransform().SetPosition({0.5f, 0.5f, 0});
  world.RunFrame(kStep);
  EXPECT_THAT(zoneLog, ElementsAre("enter Bag"));
  EXPECT_THAT(otherLog, ElementsAre("enter Zone"));
  EXPECT_EQ(Phys().OpenTriggerPairs(), 1);
  world.RunFrame(kStep);
  bag->GetTransform().SetPosition({0.8f, 0.5f, 0});  // still inside
  world.RunFrame(kStep);
  EXPECT_THAT(zoneLog, ElementsAre("enter Bag"));

  bag->GetTransform().SetPosition({5, 0.5f, 0});
  world.RunFrame(kStep);
  world.RunFrame(kStep);
  EXPECT_THAT(zoneLog, ElementsAre("enter Bag", "leave Bag"));
  EXPECT_THAT(otherLog, ElementsAre("enter Zone", "leave Zone"));
  EXPECT_EQ(Phys().OpenTriggerPairs(), 0);

  // In again: a fresh enter (the old pair left no trace).
  bag->GetTransform().SetPosition({0, 0.5f, 0});
  world.RunFrame(kStep);
  EXPECT_THAT(zoneLog, ElementsAre("enter Bag", "leave Bag", "enter Bag"));
}

TEST_F(PhysicsTest, TriggerIgnoresCollidersWithoutBodyOrController) {
  Zone({0, 0.5f, 0}, Vec3(2));
  GameObject* rock = Box("Rock", {0, 0.5f, 0}, Vec3(0.5f));
  rock->AddComponent<TriggerLog>(&otherLog);
  GameObject* other = Box("OtherZone", {0.5f, 0.5f, 0}, Vec3(1), 0, true);
  (void)other;
  Ground();
  for (int i = 0; i < 3; ++i) world.RunFrame(kStep);
  EXPECT_THAT(zoneLog, IsEmpty());
  EXPECT_THAT(otherLog, IsEmpty());
}

TEST_F(PhysicsTest, DestroyedBodyLeavesItsTriggerAtOnce) {
  Zone({0, 0.5f, 0}, Vec3(2));
  GameObject* bag = Bag({0, 0.5f, 0}, /*kinematic=*/false);
  bag->GetComponent<RigidBody>()->useGravity = false;
  world.RunFrame(kStep);
  ASSERT_THAT(zoneLog, ElementsAre("enter Bag"));

  Destroy(bag);
  world.RunFrame(kStep);  // the leave comes with the destruction at the end of this frame
  EXPECT_THAT(zoneLog, ElementsAre("enter Bag", "leave Bag"));
  EXPECT_THAT(otherLog, ElementsAre("enter Zone"));  // the dying bag hears nothing more
  EXPECT_EQ(Phys().OpenTriggerPairs(), 0);

  // A new body in the same place is a new enter, whatever memory it got.
  Bag({0, 0.5f, 0}, true);
  world.RunFrame(kStep);
  world.RunFrame(kStep);
  EXPECT_THAT(zoneLog, ElementsAre("enter Bag", "leave Bag", "enter Bag"));
}

TEST_F(PhysicsTest, DisabledColliderLeavesAtTheNextStep) {
  GameObject* zone = Zone({0, 0.5f, 0}, Vec3(2));
  GameObject* bag = Bag({0, 0.5f, 0}, true);
  world.RunFrame(kStep);
  ASSERT_THAT(zoneLog, ElementsAre("enter Bag"));

  bag->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_THAT(zoneLog, ElementsAre("enter Bag"));  // not from inside the call
  world.RunFrame(kStep);
  EXPECT_THAT(zoneLog, ElementsAre("enter Bag", "leave Bag"));
  bag->GetComponent<BoxCollider>()->SetEnabled(true);
  world.RunFrame(kStep);
  EXPECT_THAT(zoneLog, ElementsAre("enter Bag", "leave Bag", "enter Bag"));

  // The trigger's own object deactivated: the bag is told it left.
  zone->SetActive(false);
  world.RunFrame(kStep);
  EXPECT_THAT(otherLog, ElementsAre("enter Zone", "leave Zone", "enter Zone", "leave Zone"));
}

TEST_F(PhysicsTest, FallingBodyEntersTrigger) {
  Ground();
  Zone({0, 0.5f, 0}, {2, 1, 2});
  Bag({0, 4, 0}, false);
  for (int i = 0; i < 40 && zoneLog.empty(); ++i) world.RunFrame(kStep);  // reaches it in 0.75 s
  EXPECT_THAT(zoneLog, ElementsAre("enter Bag"));
}

TEST_F(PhysicsTest, CarriedBagTriggerEntersTriggerVolume) {
  // A bag carried as the game carries it: kinematic, its collider a trigger, under a hold
  // point that moves with the player.
  GameObject* holder = CreateObject("Holder");
  holder->GetTransform().SetPosition({-6, 1, 0});
  GameObject* hold = CreateObject("Hold", &holder->GetTransform());
  hold->GetTransform().SetLocalPosition({0, 0, 1});
  GameObject* bag = Bag({3, 0.25f, 3}, false);
  Zone({0, 1, 1}, Vec3(2), "Trash");
  world.RunFrame(kStep);

  auto* rb = bag->GetComponent<RigidBody>();
  rb->SetKinematic(true);
  bag->GetComponent<BoxCollider>()->SetTrigger(true);
  bag->GetTransform().SetParent(&hold->GetTransform());
  bag->GetTransform().SetLocalPosition(Vec3(0));
  bag->GetTransform().SetLocalRotation(math::Identity());

  for (int i = 0; i < 30 && zoneLog.empty(); ++i) {
    holder->GetTransform().SetPosition(holder->GetTransform().Position() + Vec3(0.25f, 0, 0));
    world.RunFrame(kStep);
    ExpectVec(bag->GetTransform().Position(), holder->GetTransform().Position() + Vec3(0, 0, 1),
              1e-4f, "bag stays at the hold point");
  }
  EXPECT_THAT(zoneLog, ElementsAre("enter Bag"));
  EXPECT_THAT(otherLog, ElementsAre("enter Trash"));
  EXPECT_LT(holder->GetTransform().Position().x, 0);  // it entered at the zone's edge

  // Let go: non-trigger, dynamic again, it drops straight down (it does not keep the speed
  // it was carried at) and falls out of the zone onto nothing.
  bag->GetTransform().SetParent(nullptr);
  rb->SetKinematic(false);
  bag->GetComponent<BoxCollider>()->SetTrigger(false);
  const Vec3 released = bag->GetTransform().Position();
  world.RunFrame(kStep);
  EXPECT_NEAR(rb->Velocity().x, 0, 1e-4f);
  EXPECT_LT(rb->Velocity().y, 0);
  EXPECT_NEAR(bag->GetTransform().Position().x, released.x, 1e-4f);
  for (int i = 0; i < 30; ++i) world.RunFrame(kStep);
  EXPECT_LT(bag->GetTransform().Position().y, -1);
  EXPECT_THAT(zoneLog, ElementsAre("enter Bag", "leave Bag"));
}

TEST_F(PhysicsTest, ControllerEntersVolumeWithItsTag) {
  Ground();
  Zone({0, 1, 2}, {4, 2, 4}, "Sector");  // z from 0 to 4
  CharacterController* cc = Player({0, 0, -3});
  float vy = 0;
  Walk(cc, {0, 0, 5}, 10, vy);  // walks to z = -1.33: the capsule is inside from z = -0.41
  EXPECT_THAT(zoneLog, IsEmpty());
  Walk(cc, {0, 0, 5}, 8, vy);
  EXPECT_THAT(zoneLog, ElementsAre("enter Player"));
  EXPECT_THAT(otherLog, ElementsAre("enter Sector"));
  // Placed elsewhere the way the level loader does it: disabled, moved, enabled.
  cc->SetEnabled(false);
  cc->GetTransform().SetPosition({0, 0, -10});
  cc->SetEnabled(true);
  world.RunFrame(kStep);
  EXPECT_THAT(zoneLog, ElementsAre("enter Player", "leave Player"));
}

TEST_F(PhysicsTest, TriggerSeesWhatChangesAfterStillFrames) {
  // Still frames first (nothing moves, nothing is told), then one change, then still again:
  // the change is reported once, at the step after it.
  struct Case {
    const char* what;
    std::function<void(GameObject* zone, GameObject* bag, GameObject* holder)> change;
    std::vector<std::string> log;  // the zone's reports after the change
  };
  const std::vector<Case> cases = {
      {"bag moved in", [](GameObject*, GameObject* b, GameObject*) { b->GetTransform().SetPosition({0.5f, 0.5f, 0}); },
       {"enter Bag"}},
      {"zone moved onto the bag", [](GameObject* z, GameObject*, GameObject*) { z->GetTransform().SetPosition({5, 0.5f, 0}); },
       {"enter Bag"}},
      {"the bag's parent moved", [](GameObject*, GameObject*, GameObject* h) { h->GetTransform().SetPosition({-5, 0, 0}); },
       {"enter Bag"}},
      {"zone grown to reach the bag", [](GameObject* z, GameObject*, GameObject*) { z->GetComponent<BoxCollider>()->size = Vec3(12); },
       {"enter Bag"}},
      {"bag handed to a parent at the zone",
       [](GameObject* z, GameObject* b, GameObject*) { b->GetTransform().SetParent(&z->GetTransform()); },
       {}},  // keeps its world place
      {"bag's box shifted into the zone by its centre",
       [](GameObject*, GameObject* b, GameObject*) { b->GetComponent<BoxCollider>()->center = {-4.5f, 0, 0}; },
       {"enter Bag"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zoneLog.clear();
    GameObject* zone = Zone({0, 0.5f, 0}, Vec3(2));
    GameObject* holder = CreateObject("Holder");
    holder->GetTransform().SetPosition({0, 0, 0});
    GameObject* bag = Bag({5, 0.5f, 0}, /*kinematic=*/true);
    bag->GetTransform().SetParent(&holder->GetTransform());
    for (int i = 0; i < 10; ++i) world.RunFrame(kStep);
    ASSERT_THAT(zoneLog, IsEmpty());
    c.change(zone, bag, holder);
    for (int i = 0; i < 10; ++i) world.RunFrame(kStep);
    EXPECT_EQ(zoneLog, c.log);
    // And out again after still frames: a leave.
    if (!c.log.empty()) {
      bag->GetTransform().SetPosition(bag->GetTransform().Position() + Vec3(0, 20, 0));
      world.RunFrame(kStep);
      EXPECT_EQ(zoneLog.back(), "leave Bag");
    }
    Destroy(zone);
    Destroy(holder);
    world.RunFrame(kStep);
  }
}

TEST_F(PhysicsTest, StandingControllerSeesItsZoneMoveAway) {
  // A player standing still in a volume for many frames; the volume leaves him, comes back.
  Ground();
  GameObject* zone = Zone({0, 1, 0}, {4, 2, 4}, "Sector");
  CharacterController* cc = Player({0, 0, 0});
  float vy = 0;
  for (int i = 0; i < 20; ++i) Stand(cc, vy);
  EXPECT_THAT(zoneLog, ElementsAre("enter Player"));
  zone->GetTransform().SetPosition({10, 1, 0});
  for (int i = 0; i < 5; ++i) Stand(cc, vy);
  EXPECT_THAT(zoneLog, ElementsAre("enter Player", "leave Player"));
  zone->GetTransform().SetPosition({0, 1, 0});
  for (int i = 0; i < 5; ++i) Stand(cc, vy);
  EXPECT_THAT(zoneLog, ElementsAre("enter Player", "leave Player", "enter Player"));
}

// ---------------------------------------------------------------------------------------------
// Character controller

// Ground whose top is at y = 0 made of a grid of triangles (the seams must not snag).
GameObject* MeshGround(int cells, float cell) {
  GameObject* g = CreateObject("MeshGround");
  auto* m = g->AddComponent<MeshCollider>();
  const float half = cells * cell / 2;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) m->vertices.push_back({x * cell - half, 0, z * cell - half});
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      int a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
      m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
    }
  return g;
}

TEST_F(PhysicsTest, ControllerStandsAndWalksOnGround) {
  struct Case {
    const char* name;
    bool mesh;
    Vec3 velocity;
  };
  const Case cases[] = {{"box, standing", false, Vec3(0)},
                        {"mesh, standing", true, Vec3(0)},
                        {"box, walking", false, {4, 0, 1}},
                        {"mesh, walking across seams", true, {4, 0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* ground = c.mesh ? MeshGround(20, 1) : Ground();
    CharacterController* cc = Player({-2, 0, 0});
    float vy = 0;
    float lowest = 1, highest = -1;
    int grounded = 0;
    for (int i = 0; i < 60; ++i) {
      Walk(cc, c.velocity, 1, vy);
      float y = cc->GetTransform().Position().y;
      lowest = std::min(lowest, y);
      highest = std::max(highest, y);
      grounded += cc->IsGrounded();
    }
    EXPECT_GE(lowest, -1e-3f);  // never sinks
    EXPECT_LE(highest, 0.03f);
    EXPECT_EQ(grounded, 60);
    EXPECT_GE(vy, -9.81f * kStep - 1e-4f);  // reset every frame: never accumulates
    ExpectVec(cc->GetTransform().Position(), Vec3(-2, 0, 0) + c.velocity * 2.f, 0.03f, "end");
    Destroy(ground);
    Destroy(&cc->Object());
    world.RunFrame(kStep);
  }
}

TEST_F(PhysicsTest, ControllerFallsAndLands) {
  Ground();
  CharacterController* cc = Player({0, 3, 0});
  float vy = 0;
  Walk(cc, Vec3(0), 1, vy);
  EXPECT_FALSE(cc->IsGrounded());
  Walk(cc, Vec3(0), 40, vy);
  EXPECT_TRUE(cc->IsGrounded());
  EXPECT_NEAR(cc->GetTransform().Position().y, 0, 0.03f);
}

TEST_F(PhysicsTest, ControllerIsBlockedAndSlidesAlongWalls) {
  Ground();
  Box("Wall", {0, 1.5f, 3}, {20, 3, 1});       // its face at z = 2.5
  Box("Side", {-8, 1.5f, 0}, {1, 3, 5});       // its face at x = -7.5: a corner with the wall
  struct Case {
    const char* name;
    Vec3 start, velocity;
    float x, z;  // where it ends
  };
  const Case cases[] = {
      {"straight into the wall", {0, 0, 0}, {0, 0, 5}, 0, 2.1f},
      {"diagonally: keeps the part along the wall", {0, 0, 0}, {3, 0, 3}, 3, 2.1f},
      {"into the corner", {-6, 0, 1}, {-3, 0, 3}, -7.1f, 2.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharacterController* cc = Player(c.start);
    float vy = 0;
    Walk(cc, c.velocity, 30, vy);  // one second
    Vec3 p = cc->GetTransform().Position();
    EXPECT_NEAR(p.z, c.z, 0.02f);
    EXPECT_LE(p.z, 2.1f);  // radius 0.4 away from the wall, never closer
    EXPECT_GE(p.x, -7.1f);
    EXPECT_NEAR(p.x, c.x, 0.02f);
    EXPECT_NEAR(p.y, 0, 0.03f);
    EXPECT_TRUE(cc->IsGrounded());
    Destroy(&cc->Object());
    world.RunFrame(kStep);
  }
}

TEST_F(PhysicsTest, ControllerStepsUpLowLedgesAndWalkableSlopes) {
  Ground();
  // Obstacles 3 apart along x, each crossed by walking +z from z = -2.
  Box("Low", {0, 0.1f, 1.5f}, {2, 0.2f, 1});    // 0.2 high: below stepOffset 0.3
  Box("High", {5, 0.25f, 1.5f}, {2, 0.5f, 1});  // 0.5 high: a wall
  GameObject* gentle = Box("Gentle", {10, 0, 2}, {2, 0.2f, 6});   // a 20 degree ramp
  gentle->GetTransform().SetRotation(math::Euler(-20, 0, 0));
  GameObject* steep = Box("Steep", {15, 0, 2}, {2, 0.2f, 6});     // a 60 degree face
  steep->GetTransform().SetRotation(math::Euler(-60, 0, 0));
  struct Case {
    const char* name;
    float x;
    float nearFace;  // where the obstacle starts along z
    bool passes;
  };
  const Case cases[] = {{"low ledge", 0, 1.f, true},
                        {"high ledge", 5, 1.f, false},
                        {"gentle ramp", 10, 1.71f, true},
                        {"steep face", 15, 1.88f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharacterController* cc = Player({c.x, 0, -2});
    float vy = 0;
    Walk(cc, {0, 0, 3}, 60, vy);  // 6 units: to z = 4 when nothing is in the way
    Vec3 p = cc->GetTransform().Position();
    if (c.passes) {
      EXPECT_GT(p.z, 3.9f);
    } else {
      EXPECT_LT(p.z, c.nearFace - 0.2f);
      EXPECT_LT(p.y, 0.05f);
    }
    EXPECT_NEAR(p.x, c.x, 0.02f);
    Destroy(&cc->Object());
    world.RunFrame(kStep);
  }
}

TEST_F(PhysicsTest, StandingControllerFallsWhenItsGroundChanges) {
  // The player stands still long enough for every frame to look alike; then the ground under
  // him changes without his moving. He must fall (or follow) as a fresh player would.
  struct Case {
    const char* what;
    std::function<void(GameObject* ground)> change;
    float below;  // he ends below this height
    float above;  // and above this one
  };
  const std::vector<Case> cases = {
      {"ground unchanged", [](GameObject*) {}, 0.03f, -0.001f},
      {"ground lowered", [](GameObject* g) { g->GetTransform().SetPosition({0, -1.5f, 0}); }, -0.97f, -1.001f},
      {"ground lifted", [](GameObject* g) { g->GetTransform().SetPosition({0, -0.3f, 0}); }, 0.23f, 0.199f},
      {"ground disabled", [](GameObject* g) { g->GetComponent<BoxCollider>()->SetEnabled(false); }, -2, -1e9f},
      {"ground destroyed", [](GameObject* g) { Destroy(g); }, -2, -1e9f},
      {"ground deactivated", [](GameObject* g) { g->SetActive(false); }, -2, -1e9f},
      {"ground made a trigger", [](GameObject* g) { g->GetComponent<BoxCollider>()->isTrigger = true; }, -2, -1e9f},
      {"ground's box shifted from under him by its centre",
       [](GameObject* g) { g->GetComponent<BoxCollider>()->center = {10, 0, 0}; }, -2, -1e9f},
      {"ground moved aside by its parent",
       [](GameObject* g) {
         GameObject* p = CreateObject("Mover");
         g->GetTransform().SetParent(&p->GetTransform());
         p->GetTransform().SetPosition({30, 0, 0});
       },
       -2, -1e9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {6, 1, 6}, kGround);
    const Ref<GameObject> groundRef(ground);
    CharacterController* cc = Player({0, 0, 0});
    float vy = 0;
    for (int i = 0; i < 20; ++i) Stand(cc, vy);
    ASSERT_TRUE(cc->IsGrounded());
    ASSERT_NEAR(cc->GetTransform().Position().y, 0, 0.03f);
    c.change(ground);
    for (int i = 0; i < 30; ++i) Stand(cc, vy);
    const float y = cc->GetTransform().Position().y;
    EXPECT_LT(y, c.below);
    EXPECT_GT(y, c.above);
    Destroy(&cc->Object());
    if (GameObject* g = groundRef.Get()) Destroy(g);
    world.RunFrame(kStep);
  }
}

TEST_F(PhysicsTest, StandingControllerFallsWhenAHoleOpensOrALedgeArrives) {
  // Something new under a standing player: a box placed at his feet lifts him out of it (the
  // push out of overlaps), and a box placed under a falling one stops him.
  Ground();
  CharacterController* cc = Player({0, 0, 0});
  float vy = 0;
  for (int i = 0; i < 20; ++i) Stand(cc, vy);
  Box("Step", {0, 0.1f, 0}, {2, 0.2f, 2});
  for (int i = 0; i < 10; ++i) Stand(cc, vy);
  EXPECT_NEAR(cc->GetTransform().Position().y, 0.2f, 0.03f);

  cc->GetTransform().SetPosition({10, 10, 0});
  Stand(cc, vy);
  EXPECT_FALSE(cc->IsGrounded());
  Box("Catch", {10, 4.5f, 0}, {2, 1, 2});
  for (int i = 0; i < 60; ++i) Stand(cc, vy);
  EXPECT_NEAR(cc->GetTransform().Position().y, 5, 0.03f);
  EXPECT_TRUE(cc->IsGrounded());
}

TEST_F(PhysicsTest, ColliderJoinsABodyThatComesAboveIt) {
  // Which body a collider belongs to is looked up again when bodies come and go and when
  // objects change parents, however long the scene stood still before.
  enum class Before { NoBody, FloatingBody, DisabledBody };
  struct Case {
    const char* what;
    Before before;
    bool boxUnderTop;  // from the start
    std::function<void(GameObject* top, GameObject* box)> change;
  };
  const std::vector<Case> cases = {
      {"a body added to its parent", Before::NoBody, true,
       [](GameObject* top, GameObject*) { top->AddComponent<RigidBody>(); }},
      {"its parent's disabled body enabled", Before::DisabledBody, true,
       [](GameObject* top, GameObject*) { top->GetComponent<RigidBody>()->SetEnabled(true); }},
      {"moved under a body", Before::FloatingBody, false,
       [](GameObject* top, GameObject* box) {
         box->GetTransform().SetParent(&top->GetTransform(), false);
         box->GetTransform().SetLocalPosition(Vec3(0));
         top->GetComponent<RigidBody>()->useGravity = true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::World w;
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, kGround);
    GameObject* top = CreateObject("Top");
    top->GetTransform().SetPosition({0, 3, 0});
    GameObject* box = Box("Box", {5, 3, 0}, Vec3(1));
    if (c.boxUnderTop) {
      box->GetTransform().SetParent(&top->GetTransform(), false);
      box->GetTransform().SetLocalPosition(Vec3(0));
    }
    if (c.before == Before::FloatingBody) top->AddComponent<RigidBody>()->useGravity = false;
    if (c.before == Before::DisabledBody) top->AddComponent<RigidBody>()->SetEnabled(false);
    for (int i = 0; i < 10; ++i) w.RunFrame(kStep);
    ASSERT_NEAR(top->GetTransform().Position().y, 3, 1e-4f);
    c.change(top, box);
    for (int i = 0; i < 90; ++i) w.RunFrame(kStep);
    // Carried by the body it lands on the ground; left out of it, the body would fall through.
    EXPECT_EQ(box->GetComponent<BoxCollider>()->AttachedRigidBody(), top->GetComponent<RigidBody>());
    EXPECT_NEAR(top->GetTransform().Position().y, 0.5f, 0.05f);
  }
}

TEST_F(PhysicsTest, ControllerDisabledDoesNotMoveAndRestartsWherePlaced) {
  Ground();
  CharacterController* cc = Player({0, 0, 0});
  float vy = 0;
  Walk(cc, Vec3(0), 2, vy);
  cc->SetEnabled(false);
  EXPECT_FALSE(cc->IsGrounded());
  cc->Move({1, 0, 0});
  EXPECT_EQ(cc->GetTransform().Position().x, 0);
  cc->GetTransform().SetPosition({5, 0, 5});
  cc->SetEnabled(true);
  Walk(cc, {1.5f, 0, 0}, 2, vy);
  Vec3 p = cc->GetTransform().Position();
  EXPECT_NEAR(p.x, 5.1f, 1e-3f);
  EXPECT_NEAR(p.z, 5, 1e-4f);
  EXPECT_TRUE(cc->IsGrounded());
}

TEST_F(PhysicsTest, ControllerIsPushedOutOfOverlaps) {
  Ground();
  CharacterController* cc = Player({0, -0.2f, 0});  // placed a little into the ground
  float vy = 0;
  Walk(cc, Vec3(0), 3, vy);
  EXPECT_NEAR(cc->GetTransform().Position().y, 0, 0.03f);
  EXPECT_TRUE(cc->IsGrounded());
}

// ---------------------------------------------------------------------------------------------
// Rigid bodies

TEST_F(PhysicsTest, BodyFallsAndComesToRest) {
  Ground();
  GameObject* bag = Bag({0, 3, 0}, false);
  auto* rb = bag->GetComponent<RigidBody>();
  world.RunFrame(kStep);
  EXPECT_LT(bag->GetTransform().Position().y, 3);
  EXPECT_LT(rb->Velocity().y, 0);
  for (int i = 0; i < 90; ++i) world.RunFrame(kStep);
  EXPECT_NEAR(bag->GetTransform().Position().y, 0.25f, 0.02f);
  EXPECT_NEAR(glm::length(rb->Velocity()), 0, 0.05f);
  float y = bag->GetTransform().Position().y;
  for (int i = 0; i < 30; ++i) world.RunFrame(kStep);
  EXPECT_NEAR(bag->GetTransform().Position().y, y, 1e-3f);  // rests: does not sink or creep
}

TEST_F(PhysicsTest, ImpulseChangesVelocityByImpulseOverMass) {
  struct Case {
    const char* name;
    float mass;
    bool kinematic;
    Vec3 impulse, velocity;
  };
  const Case cases[] = {
      {"mass 1", 1, false, {0, 0, 15}, {0, 0, 15}},
      {"mass 2", 2, false, {4, 2, 0}, {2, 1, 0}},
      {"mass 0.5", 0.5f, false, {0, 1, 0}, {0, 2, 0}},
      {"kinematic ignores impulses", 1, true, {5, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* bag = Bag({0, 10, 0}, c.kinematic);
    auto* rb = bag->GetComponent<RigidBody>();
    rb->mass = c.mass;  // set after the body is already in the world
    rb->AddImpulse(c.impulse);
    ExpectVec(rb->Velocity(), c.velocity, 1e-4f, "velocity");
    rb->AddImpulse(c.impulse);
    ExpectVec(rb->Velocity(), c.velocity * 2.f, 1e-4f, "twice");
    Destroy(bag);
    world.RunFrame(kStep);
  }
}

TEST_F(PhysicsTest, BodyFlagsAndCollidersAddedInAnyOrder) {
  // A collider added before its rigid body becomes part of it.
  GameObject* o = CreateObject("Late");
  o->GetTransform().SetPosition({0, 5, 0});
  auto* col = o->AddComponent<SphereCollider>();
  EXPECT_EQ(col->AttachedRigidBody(), nullptr);
  auto* rb = o->AddComponent<RigidBody>();
  EXPECT_EQ(col->AttachedRigidBody(), rb);
  rb->useGravity = false;
  rb->SetVelocity({1, 0, 0});
  for (int i = 0; i < 30; ++i) world.RunFrame(kStep);
  ExpectVec(o->GetTransform().Position(), {1, 5, 0}, 1e-3f, "floats at constant velocity");

  // Kinematic: follows its transform and pushes nothing away; dynamic again it falls.
  rb->SetKinematic(true);
  o->GetTransform().SetPosition({0, 2, 0});
  world.RunFrame(kStep);
  ExpectVec(o->GetTransform().Position(), {0, 2, 0}, 1e-5f, "kinematic stays put");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 20));
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
  rb->SetKinematic(false);
  rb->useGravity = true;
  world.RunFrame(kStep);
  world.RunFrame(kStep);
  EXPECT_LT(o->GetTransform().Position().y, 2);

  // Its collider removed: the body goes on without it.
  Destroy(col);
  world.RunFrame(kStep);
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 20));
  EXPECT_EQ(Phys().BodyCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Templates

GameObject* BuildJson(const std::string& text) {
  Json j = Json::parse(text);
  return BuildFromJson(JsonReader(j, "yard.json"), nullptr);
}

TEST_F(PhysicsTest, TemplatesDescribeColliderBodiesAndControllers) {
  GameObject* yard = BuildJson(R"({"name": "Yard", "children": [
    {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Zone", "position": [0, 1, 6], "tag": "Trash",
     "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}]},
    {"name": "Bag", "layer": "Bag", "position": [3, 2, 0],
     "components": [{"type": "SphereCollider", "radius": 0.3},
                    {"type": "RigidBody", "mass": 2, "useGravity": false, "isKinematic": true}]},
    {"name": "Off", "position": [0, 0, -5],
     "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 3, "enabled": false}]},
    {"name": "Ramp", "components": [{"type": "MeshCollider",
      "vertices": [[8, 0, 0], [10, 0, 0], [10, 1, 2]], "indices": [0, 2, 1]}]},
    {"name": "Player", "tag": "Player", "position": [0, 0, 3],
     "components": [{"type": "CharacterController", "radius": 0.3, "height": 1.6,
                     "center": [0, 0.8, 0], "stepOffset": 0.2, "slopeLimit": 40}]}]})");
  ASSERT_NE(yard, nullptr);
  world.RunFrame(kStep);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.object->Name(), "Bag");
  EXPECT_NEAR(hit.point.y, 2.3f, 1e-3f);
  auto* rb = hit.object->GetComponent<RigidBody>();
  EXPECT_TRUE(rb->IsKinematic());
  EXPECT_EQ(rb->mass, 2);
  ASSERT_TRUE(Physics::Raycast({1, 5, 1}, {0, -1, 0}, hit, 10, Layers::GetMask({"Ground"})));
  EXPECT_EQ(hit.object->Name(), "Ground");
  EXPECT_FALSE(Physics::Raycast({0, 1, 6}, {0, -1, 0}, hit, 0.9f));        // the zone is a trigger
  EXPECT_FALSE(Physics::Raycast({0, 1, -7}, {0, 0, 1}, hit, 3));           // the capsule is off
  ASSERT_TRUE(Physics::Raycast({9.5f, 5, 1.5f}, {0, -1, 0}, hit, 10));     // the ramp triangle
  EXPECT_EQ(hit.object->Name(), "Ramp");
  auto* cc = FindObjectByPath("Yard/Player")->GetComponent<CharacterController>();
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->radius, 0.3f);
  EXPECT_EQ(cc->slopeLimit, 40);
  EXPECT_EQ(Phys().ColliderCount(), 5);  // ground, zone, bag, ramp, controller

  struct Bad {
    const char* json;
    const char* path;
  };
  const Bad bad[] = {
      {R"({"components": [{"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]],
          "indices": [0, 1, 3]}]})", "/components/0/indices/2"},
      {R"({"components": [{"type": "MeshCollider", "vertices": [], "indices": [0, 1]}]})",
       "/components/0/indices"},
      {R"({"components": [{"type": "SphereCollider", "radius": 0}]})", "/components/0/radius"},
      {R"({"components": [{"type": "RigidBody", "mass": -1}]})", "/components/0/mass"},
      {R"({"components": [{"type": "CharacterController", "slopeLimit": 120}]})",
       "/components/0/slopeLimit"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.json);
    try {
      BuildJson(b.json);
      ADD_FAILURE() << "no ContentError";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.File(), "yard.json");
      EXPECT_EQ(e.JsonPath(), b.path);
    }
  }
}

}  // namespace
