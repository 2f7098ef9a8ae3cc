// Particle systems: copying out and back, capacity, the frame step, emission by spawn shape,
// finding the particles within a reach.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/event.h"
#include "engine/core/world.h"
#include "platform/particles.h"
#include "platform/particle_scan.h"
#include "platform/random.h"
#include "frame_step.h"

namespace ms {
namespace {

// An infinite lifetime stays infinite however many steps are subtracted from it, so such a
// particle does not expire.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The x coordinate doubles as a label: the tests tell the leaves apart by it and read their order
// back through Xs. Unless told otherwise, a leaf lies still and does not expire.
Particle Leaf(float x, float life = kInf, Vec3 vel = Vec3(0)) {
  Particle p;
  p.position = Vec3(x, 0, 0);
  p.velocity = vel;
  p.remainingLifetime = life;
  return p;
}

// Every field of two records bit for bit (a -0 against a 0 differs too).
bool SameBits(const Particle& a, const Particle& b) {
  // The bytes are compared field by field and not over the whole record, where padding between
  // fields could differ without meaning anything.
  auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  return same(a.position, b.position) && same(a.velocity, b.velocity) && a.startColor == b.startColor &&
         same(a.remainingLifetime, b.remainingLifetime) && same(a.rotation3D, b.rotation3D) &&
         same(a.startSize, b.startSize);
}

class ParticlesTest : public ::testing::Test {
 protected:
  // Playing on start is switched off, so the first frame emits nothing and the system holds only
  // what the test puts in.
  ParticleSystem* MakeSystem(int maxParticles = 100) {
    GameObject* o = CreateObject("Leaves");
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->maxParticles = maxParticles;
    ps->playOnStart = false;
    return ps;
  }
  std::vector<float> Xs(const ParticleSystem& ps) {
    std::vector<float> xs;
    for (const Particle& p : ps.Live()) xs.push_back(p.position.x);
    return xs;
  }
  // The fixture builds the world before the body of a test runs, so MakeSystem has a world to
  // create its objects in.
  engine::World world;
};

TEST_F(ParticlesTest, CopyOutAndBackKeepsOrderAndCount) {
  ParticleSystem* ps = MakeSystem(8);
  std::vector<Particle> in{Leaf(0), Leaf(1), Leaf(2), Leaf(3), Leaf(4)};
  ps->SetParticles(in, 5);

  // The buffer is as large as the capacity, so it can take all the live particles however many
  // there are.
  std::vector<Particle> buf(static_cast<size_t>(ps->MaxParticles()));
  ASSERT_EQ(ps->GetParticles(buf), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(buf[static_cast<size_t>(i)].position.x, float(i));

  // Change in place, write back fewer: the first records win, in order.
  buf[1].startColor.a = 254;
  buf[2].velocity = Vec3(0, 1, 0);
  // The count decides, not the size of the buffer: of the five live leaves, 3 and 4 are dropped
  // because only three records are written back.
  ps->SetParticles(buf, 3);
  ASSERT_EQ(ps->ParticleCount(), 3);
  EXPECT_EQ(Xs(*ps), (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(ps->Live()[1].startColor.a, 254);
  EXPECT_EQ(ps->Live()[2].velocity, Vec3(0, 1, 0));

  // A smaller buffer takes the first records only.
  Particle two[2];
  EXPECT_EQ(ps->GetParticles(two, 2), 2);
  EXPECT_EQ(two[1].position.x, 1.f);
  // A count of zero or less copies nothing and returns 0, not the negative number.
  EXPECT_EQ(ps->GetParticles(two, 0), 0);
  EXPECT_EQ(ps->GetParticles(two, -3), 0);
}

TEST_F(ParticlesTest, CountsAreClampedToCapacity) {
  ParticleSystem* ps = MakeSystem(4);
  std::vector<Particle> in;
  for (int i = 0; i < 10; ++i) in.push_back(Leaf(float(i)));

  // Ten are offered to a system of four; the first four are kept in order.
  ps->SetParticles(in, 10);
  EXPECT_EQ(Xs(*ps), (std::vector<float>{0, 1, 2, 3}));
  // A negative count is treated as zero, which empties the system.
  ps->SetParticles(in, -1);
  EXPECT_EQ(ps->ParticleCount(), 0);

  ps->SetParticles(in, 2);
  // Two places are left, so two of the ten are emitted. They are added after the existing leaves,
  // which keep places 0 and 1.
  ps->Emit(10);  // only the room left
  EXPECT_EQ(ps->ParticleCount(), 4);
  EXPECT_EQ(Xs(*ps)[0], 0.f);
  EXPECT_EQ(Xs(*ps)[1], 1.f);
  ps->Emit(1);  // full: nothing
  EXPECT_EQ(ps->ParticleCount(), 4);
  ps->Clear();
  EXPECT_EQ(ps->ParticleCount(), 0);
  ps->Emit(-5);
  EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticlesTest, StepRemovesExpiredKeepingOrderAndMovesTheRest) {
  ParticleSystem* ps = MakeSystem();
  struct Case {
    float life;
    bool survives;
  };
  // A leaf survives if something is left of its lifetime after the step: two steps leave one, half
  // a step leaves nothing. The not-a-number case has to go as well, so the test for keeping must
  // be one that such a value fails. Removed and kept leaves alternate to show any mix-up in the
  // order.
  const Case cases[] = {
      {kInf, true},       {-1.f, false},       // the game's "remove now"
      {kStep * 0.5f, false}, {kStep * 2.f, true},
      {0.f, false},       {kInf, true},
      {std::nanf(""), false}, {1.f, true},
  };
  std::vector<Particle> in;
  for (size_t i = 0; i < std::size(cases); ++i)
    in.push_back(Leaf(float(i), cases[i].life, Vec3(0, 0, 3)));
  ps->SetParticles(in, static_cast<int>(in.size()));

  // Steps this one system directly, without the other phases of a frame.
  ps->Step(kStep);

  std::vector<float> expect;
  for (size_t i = 0; i < std::size(cases); ++i)
    if (cases[i].survives) expect.push_back(float(i));
  ASSERT_EQ(Xs(*ps), expect);
  for (const Particle& p : ps->Live()) {
    EXPECT_FLOAT_EQ(p.position.z, 3 * kStep);
    // The x coordinate is the index into the table and the leaves move only along z, so it still
    // leads a survivor back to its starting lifetime.
    const float before = cases[static_cast<size_t>(p.position.x)].life;
    if (std::isinf(before)) EXPECT_TRUE(std::isinf(p.remainingLifetime));
    else EXPECT_FLOAT_EQ(p.remainingLifetime, before - kStep);
  }
}

TEST_F(ParticlesTest, FrameStepRemovesThenIntegrates) {
  ParticleSystem* ps = MakeSystem();
  std::vector<Particle> in{Leaf(0, kInf, Vec3(3, 0, 0)), Leaf(10, -1, Vec3(1, 0, 0)),
                           Leaf(20, kStep * 1.5f, Vec3(0, -6, 0))};
  ps->SetParticles(in, 3);

  world.RunFrame(kStep);
  ASSERT_EQ(ps->ParticleCount(), 2);
  EXPECT_FLOAT_EQ(ps->Live()[0].position.x, 3 * kStep);
  // This leaf had one and a half steps to live. It survives the first frame with half a step left
  // and moves once, by -6 * kStep.
  EXPECT_FLOAT_EQ(ps->Live()[1].position.x, 20);
  EXPECT_FLOAT_EQ(ps->Live()[1].position.y, -6 * kStep);

  world.RunFrame(kStep);  // the third leaf's lifetime runs out before it would move again
  ASSERT_EQ(ps->ParticleCount(), 1);
  EXPECT_FLOAT_EQ(ps->Live()[0].position.x, 6 * kStep);
}

TEST_F(ParticlesTest, OnlyActiveEnabledSystemsStep) {
  ParticleSystem* on = MakeSystem();
  ParticleSystem* disabled = MakeSystem();
  ParticleSystem* hidden = MakeSystem();
  ParticleSystem* gone = MakeSystem();
  for (ParticleSystem* ps : {on, disabled, hidden, gone}) {
    std::vector<Particle> in{Leaf(0, 1.f, Vec3(1, 0, 0))};
    ps->SetParticles(in, 1);
  }
  disabled->SetEnabled(false);
  hidden->Object().SetActive(false);
  // The pointer to this system is not used after the frames below, since the object is freed by
  // then.
  Destroy(&gone->Object());

  world.RunFrame(kStep);
  world.RunFrame(kStep);  // the destroyed system is freed after the first frame
  // Two frames moved only the active system. The other two still stand at zero, and their
  // lifetimes are not checked here.
  EXPECT_FLOAT_EQ(on->Live()[0].position.x, 2 * kStep);
  EXPECT_EQ(disabled->Live()[0].position.x, 0.f);
  EXPECT_EQ(hidden->Live()[0].position.x, 0.f);

  disabled->SetEnabled(true);
  hidden->Object().SetActive(true);
  world.RunFrame(kStep);
  // One step of movement and not three: a system that was switched off does not catch up on the
  // frames it missed.
  EXPECT_FLOAT_EQ(disabled->Live()[0].position.x, kStep);
  EXPECT_FLOAT_EQ(hidden->Live()[0].position.x, kStep);
}

TEST_F(ParticlesTest, EmitPlacesLeavesInTheBoxInWorldSpace) {
  ParticleSystem* ps = MakeSystem(2000);
  Transform& tr = ps->GetTransform();
  tr.SetPosition(Vec3(10, 2, -5));
  // The turn and the uneven scale make world and local positions clearly different, so an emission
  // that left out the transform would fall outside the box checked below.
  tr.SetLocalEulerAngles(Vec3(0, 90, 0));
  tr.SetLocalScale(Vec3(2, 1, 1));
  ps->shape.boxCenter = Vec3(1, 0.5f, 0);
  ps->shape.boxSize = Vec3(4, 0, 6);
  ps->shape.palette = {Color32{200, 100, 0, 255}, Color32{180, 40, 10, 255}};
  ps->shape.minSize = 0.1f;
  ps->shape.maxSize = 0.4f;
  ps->shape.minRotation = Vec3(-10, 0, 5);
  ps->shape.maxRotation = Vec3(10, 360, 5);
  ps->shape.lifetime = 7;

  ps->Emit(1000);
  ASSERT_EQ(ps->ParticleCount(), 1000);
  // The bounds start out reversed, so the first leaf sets both of them.
  Vec3 lo(1e9f), hi(-1e9f);
  int firstColour = 0;
  for (const Particle& p : ps->Live()) {
    // Positions are stored in world space. Taking them back into the space of the system lets the
    // plain box be compared, whatever the transform.
    const Vec3 local = tr.InverseTransformPoint(p.position);
    lo = glm::min(lo, local);
    hi = glm::max(hi, local);
    EXPECT_EQ(p.velocity, Vec3(0));
    EXPECT_EQ(p.remainingLifetime, 7.f);
    EXPECT_TRUE(p.startColor == ps->shape.palette[0] || p.startColor == ps->shape.palette[1]);
    firstColour += p.startColor == ps->shape.palette[0];
    EXPECT_GE(p.startSize, 0.1f);
    EXPECT_LE(p.startSize, 0.4f);
    EXPECT_GE(p.rotation3D.x, -10.f);
    EXPECT_LE(p.rotation3D.x, 10.f);
    // The smallest and largest turn about z are both 5, so the draw has to give exactly that.
    EXPECT_EQ(p.rotation3D.z, 5.f);
  }
  const float e = 1e-3f;
  // The box reaches half its size to each side of its centre: x from 1 - 2 to 1 + 2, z from -3 to
  // 3, and y is flat at 0.5. The small tolerance covers the rounding of the way through the
  // transform and back.
  EXPECT_GE(lo.x, -1 - e);
  EXPECT_LE(hi.x, 3 + e);
  EXPECT_NEAR(lo.y, 0.5f, e);
  EXPECT_NEAR(hi.y, 0.5f, e);
  EXPECT_GE(lo.z, -3 - e);
  EXPECT_LE(hi.z, 3 + e);
  // Spread over the whole box, not bunched in a corner.
  EXPECT_LT(lo.x, -0.8f);
  // The outer 0.2 of a width of 4 is a twentieth of it, so about 50 of 1000 even draws should fall
  // there. The 0.3 of 6 along z is the same share.
  EXPECT_GT(hi.x, 2.8f);
  EXPECT_LT(lo.z, -2.7f);
  EXPECT_GT(hi.z, 2.7f);
  // An even choice between two colours gives about 500 of 1000, with a usual spread of some 16, so
  // these limits leave a wide margin for chance and still show a one-sided draw.
  EXPECT_GT(firstColour, 300);
  EXPECT_LT(firstColour, 700);

  // Negative lifetime: infinite.
  ps->Clear();
  ps->shape.lifetime = -1;
  ps->Emit(3);
  for (const Particle& p : ps->Live()) EXPECT_TRUE(std::isinf(p.remainingLifetime));
}

TEST_F(ParticlesTest, PlayEmitsOnlyWithEmissionOn) {
  struct Case {
    bool emission;
    int expectAfterStart;
  };
  for (Case c : {Case{true, 30}, Case{false, 0}}) {
    SCOPED_TRACE(c.emission);
    ParticleSystem* ps = MakeSystem(50);
    ps->playOnStart = true;
    ps->emitOnPlay = 30;
    ps->SetEmissionEnabled(c.emission);
    EXPECT_FALSE(ps->IsPlaying());
    world.RunFrame(kStep);  // start phase plays it
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), c.expectAfterStart);

    ps->Play();  // restarts: emits again, within capacity
    // The 30 leaves from the start stay and 30 more are asked for, which the capacity cuts to 50.
    // Had playing again cleared the system first, there would be 30.
    EXPECT_EQ(ps->ParticleCount(), c.emission ? 50 : 0);
  }
}

TEST_F(ParticlesTest, StoppedSystemKeepsStepping) {
  ParticleSystem* ps = MakeSystem();
  ps->emitOnPlay = 2;
  // Playing emits the two leaves at once, so they can be changed before a frame has run.
  ps->Play();
  std::vector<Particle> buf(static_cast<size_t>(ps->MaxParticles()));
  int n = ps->GetParticles(buf);
  buf[0].velocity = Vec3(0, 0, 30);
  buf[1].remainingLifetime = -1;
  ps->SetParticles(buf, n);
  ps->Stop();
  EXPECT_FALSE(ps->IsPlaying());
  const float z0 = ps->Live()[0].position.z;
  world.RunFrame(kStep);
  ASSERT_EQ(ps->ParticleCount(), 1);
  // A speed of 30 over one step moves the leaf by exactly 1, as the step is a thirtieth of a
  // second. Stopping ends the playing state, but movement and removal go on.
  EXPECT_FLOAT_EQ(ps->Live()[0].position.z, z0 + 1.f);
}

// Leaves restored from a saved game are emitted where they lay. Each takes the colour, spin,
// size and lifetime a fresh emission would give it, and the generator ends where it would: the
// reference is an emission by the shape with every position then written over.
TEST_F(ParticlesTest, EmittingAtGivenSpotsDrawsWhatAnEmissionDraws) {
  struct Case {
    const char* name;
    std::vector<Color32> palette;
    int capacity;
    int alreadyLive;  // leaves in the system before the emission
    int asked;
    // Less than asked when the system fills up: with 30 leaves in a capacity of 100, 90 asked for
    // give 70.
    int expectEmitted;
  };
  const Case cases[] = {
      {"three colours", {Color32{200, 100, 0, 255}, Color32{180, 40, 10, 255}, Color32{90, 60, 20, 255}}, 500, 0,
       400, 400},
      {"one colour (no colour draw)", {Color32{10, 20, 30, 255}}, 500, 0, 300, 300},
      {"no palette", {}, 500, 0, 300, 300},
      {"more than the room left", {Color32{1, 2, 3, 255}, Color32{4, 5, 6, 255}}, 100, 30, 90, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* parent = CreateObject("Sector");
    parent->GetTransform().SetPosition(Vec3(4, 1, -2));
    parent->GetTransform().SetLocalEulerAngles(Vec3(0, 35, 0));
    // Both systems are built by the same code under the same parent, so a difference between them
    // can only come from the way they emit.
    auto makeSystem = [&] {
      ParticleSystem* ps = MakeSystem(c.capacity);
      ps->GetTransform().SetParent(&parent->GetTransform(), false);
      ps->GetTransform().SetLocalScale(Vec3(2, 1, 0.5f));
      ps->shape.boxSize = Vec3(6, 0.2f, 4);
      ps->shape.palette = c.palette;
      ps->shape.minSize = 0.15f;
      ps->shape.maxSize = 0.35f;
      ps->shape.minRotation = Vec3(-20, 0, -5);
      ps->shape.maxRotation = Vec3(20, 360, 5);
      ps->shape.lifetime = 9;
      return ps;
    };
    std::vector<Vec3> spots;
    // Each spot is different, so a leaf put at the wrong index would show.
    for (int i = 0; i < c.asked; ++i) spots.push_back(Vec3(0.25f * i, 0.02f, -0.5f * i));
    ParticleSystem* reference = makeSystem();
    ParticleSystem* restored = makeSystem();

    Random::Seed(11);
    reference->Emit(c.alreadyLive);
    reference->Emit(c.asked);
    // Only the newly emitted leaves are moved; the earlier ones keep the places they were drawn
    // at, as they do in the restored system.
    for (int k = c.alreadyLive; k < reference->ParticleCount(); ++k) {
      Particle p = reference->Live()[static_cast<size_t>(k)];
      p.position = spots[static_cast<size_t>(k - c.alreadyLive)];
      reference->SetParticle(k, p);
    }
    // One more draw shows where the generator stands, which the leaves alone would not.
    const float nextAfterReference = Random::Range(0.f, 1.f);

    // The same seed again, so the restored system meets the same sequence of numbers from the
    // beginning.
    Random::Seed(11);
    restored->Emit(c.alreadyLive);
    EXPECT_EQ(restored->EmitAt(spots.data(), c.asked), c.expectEmitted);
    const float nextAfterRestore = Random::Range(0.f, 1.f);

    ASSERT_EQ(restored->ParticleCount(), c.alreadyLive + c.expectEmitted);
    ASSERT_EQ(reference->ParticleCount(), restored->ParticleCount());
    for (size_t k = 0; k < restored->Live().size(); ++k) {
      const Particle& a = reference->Live()[k];
      const Particle& b = restored->Live()[k];
      ASSERT_TRUE(SameBits(a, b)) << "leaf " << k;
    }
    // The spot is in world space and stored as given; the parent's turn and the system's scale
    // must not be applied to it.
    EXPECT_EQ(restored->Live()[static_cast<size_t>(c.alreadyLive)].position, spots[0]);
    // Equal only if both ways took the same number of draws. EmitAt thus has to use up the draws
    // for the positions too, although it does not need their values.
    EXPECT_EQ(nextAfterRestore, nextAfterReference);
  }
}

// ---------------------------------------------------------------------------------------------
// Finding the particles within a reach (the sifting every tool pass starts with)

std::vector<int> Within(const std::vector<Particle>& live, Vec3 centre, float r2) {
  // Collects the indexes in the order they are visited, so that order and repeats can be checked
  // as well as membership.
  std::vector<int> seen;
  ForEachParticleWithin(live.data(), static_cast<int>(live.size()), centre, r2,
                        [&](int i) { seen.push_back(i); });
  return seen;
}

TEST(ParticleScan, VisitsEveryParticleWithinReachInOrderAndNoneFarOut) {
  // A cloud around the centre at every count from empty to a few blocks of four and a tail,
  // with leaves on and just off the reach, far away, and with coordinates that are not numbers.
  const Vec3 centre(3, 0.5f, -2);
  const float r = 2.f, r2 = r * r;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Particle> cloud;
  unsigned seed = 12345;
  // Unsigned arithmetic wraps around by definition, so the cloud is the same on each run. Dropping
  // 8 of 32 bits leaves 24, which a float holds exactly, and the result lies from 0 up to but not
  // including 1.
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 300; ++i) {
    Particle p;
    // The leaves spread up to 3 from the centre in x and z with a reach of 2, so there are plenty
    // on both sides of the limit.
    p.position = centre + Vec3(next() * 6 - 3, next() * 2 - 1, next() * 6 - 3);
    cloud.push_back(p);
  }
  const Vec3 edges[] = {centre + Vec3(r, 0, 0),          centre + Vec3(0, 0, -r * 0.9999f),
                        centre + Vec3(0, r * 1.001f, 0),  Vec3(nan, centre.y, centre.z),
                        Vec3(centre.x, centre.y, kInf),   centre,
                        centre + Vec3(1e6f, 0, 0)};
  // The special positions go to indexes 5, 42, 79, 116, 153, 190 and 227. A count of 8 or 11 thus
  // includes the leaf on the reach itself, 100 includes the first three, and only the whole cloud
  // has them all.
  for (size_t k = 0; k < std::size(edges); ++k) cloud[k * 37 + 5].position = edges[k];

  for (size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{8}, size_t{11},
                       size_t{100}, cloud.size()}) {
    SCOPED_TRACE(count);
    const std::vector<Particle> live(cloud.begin(), cloud.begin() + static_cast<long>(count));
    const std::vector<int> seen = Within(live, centre, r2);
    std::vector<int> inside;
    for (size_t i = 0; i < live.size(); ++i) {
      const Vec3 d = live[i].position - centre;
      // A plain loop as the reference. The comparison is strict, and a not-a-number distance fails
      // it, so such a leaf does not count as inside.
      if (glm::dot(d, d) < r2) inside.push_back(static_cast<int>(i));
    }
    // Every particle within reach, in increasing order, once each; anything more only on the
    // reach itself (never a not-a-number, never far out).
    size_t j = 0;
    // j points at the next index that has to appear. With inside 2, 9 and seen 2, 5, 9 it goes 1,
    // 1, 2: the extra 5 is passed over, and j reaches the end only if nothing expected was left
    // out.
    for (size_t k = 0; k < seen.size(); ++k) {
      if (k > 0) {
        EXPECT_LT(seen[k - 1], seen[k]);
      }
      const Vec3 d = live[static_cast<size_t>(seen[k])].position - centre;
      // The small margin admits a leaf that rounding puts on the reach. A not-a-number distance
      // fails this comparison too, so visiting such a leaf is reported.
      EXPECT_LE(glm::dot(d, d), r2 * 1.0001f) << "particle " << seen[k] << " is out of reach";
      if (j < inside.size() && inside[j] == seen[k]) ++j;
    }
    EXPECT_EQ(j, inside.size()) << "a particle within reach was not visited";
    if (count == cloud.size()) {
      // Makes sure the cloud really has leaves within reach, since the checks above would also
      // pass if there were none.
      EXPECT_GT(inside.size(), 20u);
    }
  }
}

TEST(ParticleScan, AReachOfNothingVisitsNothing) {
  // Nine particles make two blocks of four and a tail of one, so both ways through the scan are
  // tried.
  std::vector<Particle> live(9);  // all at the centre
  // The squared distance here is 0, and 0 is less than none of these three values, so even a
  // particle exactly at the centre is left out.
  for (float r2 : {0.f, -1.f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(r2);
    EXPECT_TRUE(Within(live, Vec3(0), r2).empty());
  }
  // The smallest positive reach already takes in all nine, which shows that the empty results
  // above come from the reach and not from the particles.
  EXPECT_EQ(Within(live, Vec3(0), 1e-12f).size(), 9u);
}

}  // namespace
}  // namespace ms
