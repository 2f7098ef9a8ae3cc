// Settling leaves onto the ground (the heights of fresh and restored levels, the tilt on a
// slope) and the leaf physics of moving leaves (drag, landing, resting, wall bounces).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "Scripts/LeafPhysics/LeafPlacement.h"
#include "platform/random.h"
#include "flow_fixture.h"
#include "frame_step.h"

namespace {

using namespace flowtest;
using ms::Particle;
using ms::Vec3;

// A world with ground on the "Ground" layer (its top at y = 0, optionally tilted about X) and
// one leaf system holding the given particles.
struct Field {
  std::unique_ptr<World> world;
  ms::ParticleSystem* ps = nullptr;
  ms::GameObject* ground = nullptr;

  explicit Field(float tiltDegrees = 0) {
    world = std::make_unique<World>();
    ms::RegisterGameLayers();
    ground = ms::CreateObject("Ground");
    ground->SetLayer(ms::GameLayer::Ground);
    ground->GetTransform().SetLocalRotation(ms::math::Euler(tiltDegrees, 0, 0));
    auto* box = ground->AddComponent<ms::BoxCollider>();
    box->size = Vec3(40, 1, 40);
    box->center = Vec3(0, -0.5f, 0);
    ps = ms::CreateObject("Leaves")->AddComponent<ms::ParticleSystem>();
    ps->maxParticles = 64;
    ps->playOnStart = false;
    world->RunFrame(1.f / 30.f);
  }
  void Put(std::vector<Particle> p) { ps->SetParticles(p, static_cast<int>(p.size())); }
  std::vector<Particle> Get() const {
    std::vector<Particle> out(static_cast<size_t>(ps->MaxParticles()));
    out.resize(static_cast<size_t>(ps->GetParticles(out)));
    return out;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->RunFrame(1.f / 30.f);
  }
};

Particle Leaf(Vec3 at, Vec3 velocity = Vec3(0)) {
  Particle p;
  p.position = at;
  p.velocity = velocity;
  p.remainingLifetime = 1e9f;
  p.rotation3D = Vec3(0, 40, 0);
  return p;
}

TEST(LeafDropper, SettlingHeightsOfFreshAndRestoredLevels) {
  struct Case {
    const char* name;
    float heightForDrop;
    bool fromData;
    float reach;  // the ray reaches this far above and below each leaf
  };
  const Case cases[] = {
      {"fresh level with HeightForDrop 3", 3, false, 3},
      {"fresh level with HeightForDrop 0 uses the base height", 0, false, 2},
      {"restored level: 0.2 whatever the drop height", 3, true, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    auto* dropper = ms::CreateObject("Dropper")->AddComponent<ms::LeafDropper>();
    dropper->groundLayer = ms::Layers::GetMask({"Ground"});
    // One leaf just within reach above the ground, one just beyond, one just within below.
    f.Put({Leaf(Vec3(0, c.reach * 0.95f, 0)), Leaf(Vec3(1, c.reach * 1.05f, 0)),
           Leaf(Vec3(2, -c.reach * 0.9f, 0))});
    dropper->SetLeafDropper({ms::Ref<ms::ParticleSystem>(f.ps)}, c.heightForDrop, c.fromData);
    EXPECT_FLOAT_EQ(dropper->raycastTemp, c.reach);
    f.Frames(14);
    EXPECT_FLOAT_EQ(f.Get()[0].position.y, c.reach * 0.95f) << "not before the end of the frame + 0.5 s";
    f.Frames(2);
    const auto got = f.Get();
    EXPECT_GE(got[0].position.y, 0.01f - 1e-5f);
    EXPECT_LE(got[0].position.y, 0.02f + 1e-5f);
    EXPECT_FLOAT_EQ(got[1].position.y, c.reach * 1.05f) << "no ground within reach: unchanged";
    EXPECT_GE(got[2].position.y, 0.01f - 1e-5f);  // below the surface: brought up onto it
    EXPECT_LE(got[2].position.y, 0.02f + 1e-5f);
  }
}

TEST(LeafDropper, LeavesOnASlopeLieOnItKeepingTheirSpin) {
  Field f(20);  // ground tilted 20 degrees about X
  auto* dropper = ms::CreateObject("Dropper")->AddComponent<ms::LeafDropper>();
  f.Put({Leaf(Vec3(0.5f, 1.f, 1.5f))});
  dropper->DropLeavesToGround(f.ps, 2);
  const Particle p = f.Get()[0];
  const Vec3 normal = ms::math::Euler(20, 0, 0) * ms::math::kUp;
  const ms::Quat rot = ms::math::Euler(p.rotation3D);
  EXPECT_NEAR(glm::dot(rot * ms::math::kUp, normal), 1.f, 1e-4f) << "the leaf's up is the surface normal";
  // Its spin about the normal is the one it had (40 degrees about up, then tilted).
  const ms::Quat expected = ms::math::FromToRotation(ms::math::kUp, normal) * ms::math::Euler(0, 40, 0);
  EXPECT_NEAR(std::abs(glm::dot(rot, expected)), 1.f, 1e-4f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(p.rotation3D[i], 0.f);
    EXPECT_LT(p.rotation3D[i], 360.f);
  }
  // On the surface, 0.01 to 0.02 along its normal.
  const float height = glm::dot(p.position, normal);
  EXPECT_GE(height, 0.01f - 1e-4f);
  EXPECT_LE(height, 0.02f + 1e-4f);
}

TEST(LeafDropper, UnsetAndEmptySystemsAreLeftAlone) {
  Field f;
  auto* dropper = ms::CreateObject("Dropper")->AddComponent<ms::LeafDropper>();
  dropper->DropLeavesToGround(nullptr, 2);
  dropper->DropLeavesToGround(f.ps, 0);
  EXPECT_FLOAT_EQ(dropper->raycastTemp, 2.f) << "a height of 0 is the base height";
  EXPECT_EQ(f.ps->ParticleCount(), 0);
}

// The system's own area for the cases that put leaves back: 4 x 4 around the origin, 0.1 up.
void GiveArea(Field& f) {
  f.ps->GetTransform().SetLocalPosition(Vec3(0, 0.1f, 0));
  f.ps->shape.boxSize = Vec3(4, 0, 4);
}
bool InArea(const Particle& p) {
  return std::fabs(p.position.x) <= 2.f + 1e-4f && std::fabs(p.position.z) <= 2.f + 1e-4f;
}
bool OnGround(const Particle& p) { return p.position.y >= 0.01f - 1e-5f && p.position.y <= 0.02f + 1e-5f; }

// A level's playable space: 40 x 40 from 3 below the ground to 40 above.
ms::LevelDescriptor* PlayableLevel() {
  auto* d = ms::CreateObject("Level")->AddComponent<ms::LevelDescriptor>();
  d->hasPlayableBounds = true;
  d->playableMin = Vec3(-20, -3, -20);
  d->playableMax = Vec3(20, 40, 20);
  return d;
}

TEST(LeafDropper, ALeafInsideOrUnderASolidGoesToFreeGroundOfItsOwnArea) {
  Field f;
  GiveArea(f);
  // A bench over the west part of the area, a roof over the east edge.
  auto* bench = ms::CreateObject("Bench");
  bench->SetLayer(ms::GameLayer::Props);
  bench->GetTransform().SetLocalPosition(Vec3(-1.25f, 0.45f, 0));
  bench->AddComponent<ms::BoxCollider>()->size = Vec3(1.5f, 0.9f, 4);
  auto* roof = ms::CreateObject("Roof");
  roof->SetLayer(ms::GameLayer::Wall);
  roof->GetTransform().SetLocalPosition(Vec3(1.75f, 3, 0));
  roof->AddComponent<ms::BoxCollider>()->size = Vec3(0.5f, 0.2f, 4);
  f.Frames(1);
  struct Case {
    const char* name;
    ms::LayerMask solids;
    bool moved;
  };
  const Case cases[] = {{"with the solid layers", ms::SolidLayers(), true},
                        {"without solid layers the spot under the ray stays", ms::LayerMask::None(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* dropper = ms::CreateObject("Dropper")->AddComponent<ms::LeafDropper>();
    dropper->groundLayer = ms::Layers::GetMask({"Ground"});
    dropper->solidLayer = c.solids;
    f.Put({Leaf(Vec3(-1, 0.1f, 1)), Leaf(Vec3(1.75f, 0.1f, -1)), Leaf(Vec3(0.5f, 0.1f, 0))});
    dropper->DropLeavesToGround(f.ps, 2);
    const auto got = f.Get();
    ASSERT_EQ(got.size(), 3u) << "no leaf is lost";
    for (const Particle& p : got) {
      EXPECT_TRUE(OnGround(p));
      EXPECT_TRUE(InArea(p));
    }
    EXPECT_EQ(ms::leaves::Covered(got[0].position, ms::SolidLayers()), !c.moved) << "the leaf in the bench";
    EXPECT_EQ(ms::leaves::Covered(got[1].position, ms::SolidLayers()), !c.moved) << "the leaf under the roof";
    EXPECT_NEAR(got[2].position.x, 0.5f, 1e-5f) << "a free leaf stays where it fell";
    ms::Destroy(&dropper->Object());
  }
}

TEST(LeafDropper, ARestoredLeafFarBelowTheLevelComesBackOntoItsArea) {
  Field f;
  GiveArea(f);
  PlayableLevel();
  auto* dropper = ms::CreateObject("Dropper")->AddComponent<ms::LeafDropper>();
  dropper->groundLayer = ms::Layers::GetMask({"Ground"});
  // A record kept while a leaf fell: far below the ground, at rest in the record.
  f.Put({Leaf(Vec3(30, -1400, 5)), Leaf(Vec3(0, 0.1f, 0))});
  dropper->DropLeavesToGround(f.ps, dropper->raycastFromData);
  const auto got = f.Get();
  for (const Particle& p : got) {
    EXPECT_TRUE(OnGround(p)) << p.position.y;
    EXPECT_TRUE(InArea(p));
  }
}

// The physics of one leaf for one step of 1/30 s.
struct PhysicsCase {
  Field field;
  ms::LeafCustomPhysics* physics = nullptr;
  explicit PhysicsCase(float tilt = 0) : field(tilt) {
    physics = ms::CreateObject("Physics")->AddComponent<ms::LeafCustomPhysics>();
    physics->leafSystem = field.ps;
    physics->OnStart();
  }
  Particle StepOne(Particle p) {
    field.Put({p});
    physics->Step(1.f / 30.f);
    return field.Get()[0];
  }
};

constexpr float kKeep = 1.f - 4.f * kStep;  // the horizontal share kept by the drag of 4

TEST(LeafPhysics, LeavesAtRestAndTakenLeavesAreNeverChanged) {
  PhysicsCase c;
  Particle rest = Leaf(Vec3(0, 3, 0), Vec3(0.0005f, 0, 0));  // squared speed below 1e-6
  Particle taken = Leaf(Vec3(1, 3, 0), Vec3(2, 1, 0));
  taken.startColor.a = 254;
  c.field.Put({rest, taken});
  c.physics->Step(kStep);
  const auto got = c.field.Get();
  EXPECT_EQ(std::memcmp(&got[0], &rest, sizeof(Particle)), 0);
  EXPECT_EQ(std::memcmp(&got[1], &taken, sizeof(Particle)), 0);
}

TEST(LeafPhysics, DragDampsOnlyTheHorizontalSpeed) {
  PhysicsCase c;
  const Particle p = c.StepOne(Leaf(Vec3(0, 5, 0), Vec3(3, 0, 0)));  // in the air, no ground near
  EXPECT_NEAR(p.velocity.x, 3.f * (1 - 4.f / 30.f), 1e-5f);  // 2.6
  EXPECT_NEAR(p.velocity.y, -15.f / 30.f, 1e-5f);
  EXPECT_EQ(p.position, Vec3(0, 5, 0)) << "the system moves it, not the physics";
}

TEST(LeafPhysics, LandingStopsASlowLeafAndLetsAFastOneSlide) {
  struct Case {
    float sqrSpeedAfterDrag;
    bool rests;
  };
  for (const Case& k : {Case{0.019f, true}, Case{0.021f, false}}) {
    SCOPED_TRACE(k.sqrSpeedAfterDrag);
    PhysicsCase c;
    const float vx = std::sqrt(k.sqrSpeedAfterDrag) / kKeep;
    const Particle p = c.StepOne(Leaf(Vec3(0, 0.03f, 0), Vec3(vx, -0.1f, 0)));
    EXPECT_GE(p.position.y, 0.01f - 1e-5f);
    EXPECT_LE(p.position.y, 0.08f + 1e-5f);
    EXPECT_EQ(p.velocity.y, 0.f);
    if (k.rests) {
      EXPECT_EQ(p.velocity, Vec3(0));
    } else {
      EXPECT_NEAR(p.velocity.x, vx * kKeep, 1e-6f);
    }
  }
}

TEST(LeafPhysics, AWallMirrorsTheLeafKeepingFortyPercentAndThirtyPercentOfARise) {
  struct Case {
    float vy;
    float expectVy;
  };
  const float afterGravityUp = 3.f - 15.f * kStep;
  const float afterGravityDown = -2.f - 15.f * kStep;
  for (const Case& k : {Case{3.f, afterGravityUp * 0.3f}, Case{-2.f, afterGravityDown}}) {
    SCOPED_TRACE(k.vy);
    PhysicsCase c;
    auto* wall = ms::CreateObject("Wall");
    wall->SetLayer(ms::GameLayer::Wall);
    wall->GetTransform().SetLocalPosition(Vec3(1.1f, 5, 0));
    wall->AddComponent<ms::BoxCollider>()->size = Vec3(0.2f, 10, 10);  // its face at x = 1.0
    const Particle p = c.StepOne(Leaf(Vec3(0.9f, 5, 0), Vec3(2, k.vy, 1)));
    EXPECT_NEAR(p.position.x, 1.0f - 0.05f, 1e-4f);
    EXPECT_FLOAT_EQ(p.position.y, 5.f);
    EXPECT_NEAR(p.velocity.x, -2.f * kKeep * 0.4f, 1e-5f);
    EXPECT_NEAR(p.velocity.z, 1.f * kKeep * 0.4f, 1e-5f);
    EXPECT_NEAR(p.velocity.y, k.expectVy, 1e-5f);
  }
}

TEST(LeafPhysics, ALeafBlownOffTheLevelIsPutBackOnTheGroundOfItsArea) {
  struct Case {
    const char* name;
    Particle leaf;
  };
  const Case cases[] = {
      {"past the edge of the playable space", Leaf(Vec3(21, 0.5f, 0), Vec3(6, 1, 0))},
      {"fallen below the floor", Leaf(Vec3(3, -3.5f, 25), Vec3(0, -40, 2))},
      {"blown high above it", Leaf(Vec3(0, 41, 0), Vec3(0, 5, 0))},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PhysicsCase c;
    GiveArea(c.field);
    ms::LevelDescriptor* level = PlayableLevel();
    const Particle p = c.StepOne(k.leaf);
    EXPECT_TRUE(InArea(p)) << p.position.x << ", " << p.position.z;
    EXPECT_TRUE(OnGround(p)) << p.position.y;
    EXPECT_EQ(p.velocity, Vec3(0)) << "at rest";
    EXPECT_EQ(p.startColor, k.leaf.startColor) << "still a lying leaf";
    ms::Destroy(&level->Object());
  }
}

TEST(LeafPhysics, AMovingLeafOverNoGroundKeepsFalling) {
  PhysicsCase c;
  Particle p = c.StepOne(Leaf(Vec3(100, 0.5f, 0), Vec3(0, -1, 0)));  // beyond the ground's edge
  EXPECT_NEAR(p.velocity.y, -1.f - 15.f * kStep, 1e-5f);
}

// A seed lays out the same leaves in every build: the desktop's compilers and the browser's
// choose the order of a call's arguments differently, so each coordinate is drawn on its own.
// The spots are those the levels were tuned with (one leaf laid out fresh, one put back on
// its area after being blown off the level).
TEST(LeafLayout, ASeedPlacesTheSameLeavesInEveryBuild) {
  Field f;
  f.ps->shape.boxCenter = Vec3(1, 0.5f, -2);
  f.ps->shape.boxSize = Vec3(8, 0, 6);
  f.ps->shape.minRotation = Vec3(-10, 0, -20);
  f.ps->shape.maxRotation = Vec3(10, 360, 20);
  ms::Random::Seed(7);
  f.ps->Emit(1);
  ms::Particle back = Leaf(Vec3(30, 0.5f, 0));
  ASSERT_TRUE(ms::leaves::PutBackOnGround(*f.ps, back, ms::Layers::GetMask({"Ground"}), ms::LayerMask::None()));
  const std::vector<Particle> laid = f.Get();
  ASSERT_EQ(laid.size(), 1u);
  const struct {
    const char* what;
    Vec3 got, want;
  } cases[] = {
      {"laid position", laid[0].position, Vec3(3.717020f, 0.5f, -0.796541f)},
      {"laid rotation", laid[0].rotation3D, Vec3(-8.784959f, 314.198608f, 19.634411f)},
      {"put back", back.position, Vec3(1.330941f, 0.017318f, -2.577761f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.got[k], c.want[k], 1e-4f) << "axis " << k;
  }
}

}  // namespace

namespace {
// A stored game on level 1 whose one leaf system holds `n` leaves lying 0.1 above its ground
// on a 0.3 grid, a bench among them.
std::unique_ptr<FlowScene> RestoredYard(const fs::path& dir, int n) {
  nlohmann::json positions = nlohmann::json::array();
  for (int i = 0; i < n; ++i)
    positions.push_back({{"x", -1.8 + 0.3 * (i % 13)}, {"y", 0.1}, {"z", -1.8 + 0.3 * (i / 13)}});
  const nlohmann::json record = {
      {"currentLevelIndex", 1}, {"highestReachedLevel", 1}, {"fixApplied_Level2", true},
      {"levelData", {{"levelIndex", 1}, {"sectors", {{{"particleSystems", {{{"positions", positions}}}}}}}}}};
  WriteStore(dir, record.dump());
  auto s = std::make_unique<FlowScene>(dir, 1);
  LevelSpec l;
  l.sectors[0].systems[0].count = n;
  RegisterTestLevel(1, l);
  s->Build();
  s->dropper->solidLayer = ms::SolidLayers();
  auto* bench = ms::CreateObject("Bench");
  bench->SetLayer(ms::GameLayer::Props);
  bench->GetTransform().SetLocalPosition(Vec3(-1, 0.45f, 0));
  bench->AddComponent<ms::BoxCollider>()->size = Vec3(1, 0.9f, 2);
  return s;
}
}  // namespace

TEST(LeafDropper, ARestoredLevelSettlesFromTheGroundLookedUpAheadAsItWouldAllAtOnce) {
  // The same stored game started twice: once as it is, once with a ground collider added far
  // away during the wait, so that nothing looked up ahead may be used and every leaf looks
  // for its ground in the settling frame. In both a leaf is moved during the wait.
  constexpr int kLeaves = 150;
  std::vector<Particle> settled[2];
  int fromLookAhead[2] = {0, 0};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "looked up ahead" : "all looked up in the settling frame");
    auto s = RestoredYard(FreshDir(run == 0 ? "ahead" : "atonce"), kLeaves);
    s->Frames(6);
    ms::ParticleSystem* ps = s->SectorAt(0)->GetParticles()[0].Get();
    ASSERT_EQ(ps->ParticleCount(), kLeaves);
    EXPECT_NEAR(ps->Live()[0].position.y, 0.1f, 1e-6f) << "not settled during the wait";
    Particle moved = ps->Live()[7];
    moved.position.x += 0.05f;
    ps->SetParticle(7, moved);
    if (run == 1) {
      auto* far = ms::CreateObject("FarGround");
      far->SetLayer(ms::GameLayer::Ground);
      far->GetTransform().SetLocalPosition(Vec3(500, -0.5f, 500));
      far->AddComponent<ms::BoxCollider>()->size = Vec3(2, 1, 2);
    }
    s->Frames(14);
    settled[run] = ps->Live();
    fromLookAhead[run] = s->dropper->SettledFromLookAhead();
    int covered = 0;
    for (const Particle& p : settled[run]) {
      EXPECT_GE(p.position.y, 0.01f - 1e-6f);
      EXPECT_LE(p.position.y, 0.02f + 1e-6f);
      covered += ms::leaves::Covered(p.position, ms::SolidLayers()) ? 1 : 0;
    }
    EXPECT_EQ(covered, 0) << "no leaf left in or under the bench";
  }
  EXPECT_EQ(fromLookAhead[0], kLeaves - 1) << "all but the moved leaf from the look ahead";
  EXPECT_EQ(fromLookAhead[1], 0);
  ASSERT_EQ(settled[0].size(), settled[1].size());
  for (size_t i = 0; i < settled[0].size(); ++i)
    EXPECT_EQ(std::memcmp(&settled[0][i], &settled[1][i], sizeof(Particle)), 0) << "leaf " << i;
}
