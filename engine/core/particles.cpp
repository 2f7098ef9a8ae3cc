// Particle systems: the live particle buffer of each system, emission by spawn shape, and the
// per-frame step (lifetime count-down, stable removal, integration).
#include "platform/particles.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/core/particles.h"
#include "engine/core/random_service.h"
#include "platform/random.h"

namespace ms {

// Copying out and back must stay a plain memory copy.
static_assert(std::is_trivially_copyable_v<Particle>);

namespace {
int Capacity(const ParticleSystem& ps) { return std::max(ps.maxParticles, 0); }
}  // namespace

int ParticleSystem::GetParticles(Particle* out, int capacity) const {
  const int n = std::min(std::max(capacity, 0), ParticleCount());
  if (n > 0) std::memcpy(out, particles_.data(), sizeof(Particle) * static_cast<size_t>(n));
  return n;
}

void ParticleSystem::SetParticles(const Particle* in, int count) {
  const size_t n = static_cast<size_t>(std::clamp(count, 0, Capacity(*this)));
  if (particles_.capacity() < static_cast<size_t>(Capacity(*this)))
    particles_.reserve(static_cast<size_t>(Capacity(*this)));
  if (n == 0) {
    particles_.clear();
    return;
  }
  if (in == particles_.data()) {  // writing back our own records: only the count changes
    particles_.resize(std::min(n, particles_.size()));
    return;
  }
  particles_.assign(in, in + n);  // trivially copyable: a memmove into reserved storage
}

void ParticleSystem::Clear() { particles_.clear(); }

namespace {

// Emits up to n particles into `out` by the spawn shape; `placeAt(i, spot)` gives the i-th
// particle's world position from the spot the shape drew for it. Every particle takes the same
// draws from the generator in the same order whatever its position comes from, so a restored
// leaf keeps the colour, spin and size a fresh emission would have given it, and the draws
// after it are the same too. The system's matrix and the generator are looked up once: a
// level restored with 100k leaves emits them in one frame.
template <class PlaceAt>
void EmitInto(ParticleSystem& ps, std::vector<Particle>& out, int n, PlaceAt placeAt) {
  const int room = Capacity(ps) - ps.ParticleCount();
  n = std::min(n, room);
  if (n <= 0) return;
  if (out.capacity() < static_cast<size_t>(Capacity(ps))) out.reserve(static_cast<size_t>(Capacity(ps)));

  const Mat4 toWorld = ps.GetTransform().LocalToWorld();
  engine::RandomService& rng = engine::World::Current().Get<engine::RandomService>();
  const ParticleSpawnShape& sh = ps.shape;
  const float life = sh.lifetime < 0 ? std::numeric_limits<float>::infinity() : sh.lifetime;
  const auto colours = static_cast<std::uint64_t>(sh.palette.size());
  for (int i = 0; i < n; ++i) {
    Particle p;
    // One draw a statement: the order of a call's arguments is the compiler's choice, and a
    // seed must lay out the same leaves in every build. z, y, x is the order the levels were
    // tuned with.
    const float dz = rng.Range(-0.5f, 0.5f);
    const float dy = rng.Range(-0.5f, 0.5f);
    const float dx = rng.Range(-0.5f, 0.5f);
    const Vec3 local = sh.boxCenter + Vec3(dx * sh.boxSize.x, dy * sh.boxSize.y, dz * sh.boxSize.z);
    p.position = placeAt(i, toWorld, local);
    p.velocity = Vec3(0);
    if (colours > 0) p.startColor = sh.palette[static_cast<size_t>(rng.Below(colours))];
    p.remainingLifetime = life;
    const float rz = rng.Range(sh.minRotation.z, sh.maxRotation.z);
    const float ry = rng.Range(sh.minRotation.y, sh.maxRotation.y);
    const float rx = rng.Range(sh.minRotation.x, sh.maxRotation.x);
    p.rotation3D = Vec3(rx, ry, rz);
    p.startSize = rng.Range(sh.minSize, sh.maxSize);
    out.push_back(p);
  }
}

}  // namespace

void ParticleSystem::Emit(int n) {
  EmitInto(*this, particles_, n,
           [](int, const Mat4& toWorld, Vec3 local) { return Vec3(toWorld * Vec4(local, 1)); });
}

int ParticleSystem::EmitAt(const Vec3* positions, int n) {
  const int before = ParticleCount();
  EmitInto(*this, particles_, n, [positions](int i, const Mat4&, Vec3) { return positions[i]; });
  return ParticleCount() - before;
}

void ParticleSystem::Play() {
  if (emission_) Emit(emitOnPlay);
  playing_ = true;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Step(float dt) {
  // One pass: count down, keep the survivors in order, move them.
  Particle* d = particles_.data();
  const size_t n = particles_.size();
  size_t w = 0;
  for (size_t i = 0; i < n; ++i) {
    Particle& p = d[i];
    p.remainingLifetime -= dt;
    if (!(p.remainingLifetime > 0)) continue;  // also drops NaN lifetimes
    p.position += p.velocity * dt;
    if (w != i) d[w] = p;
    ++w;
  }
  particles_.erase(particles_.begin() + static_cast<std::ptrdiff_t>(w), particles_.end());
}

void ParticleSystem::OnCreate() {
  engine::World::Current().Get<engine::ParticleService>().Register(this);
}

void ParticleSystem::OnStart() {
  if (playOnStart) Play();
}

namespace engine {

void ParticleService::Register(ParticleSystem* system) {
  for (const Entry& e : systems_)
    if (e.system == system && e.life->alive) return;
  systems_.push_back(Entry{system, system->Life()});
}

void ParticleService::OnParticles(float dt) {
  bool dead = false;
  for (const Entry& e : systems_) {
    if (!e.life->alive) {
      dead = true;
      continue;
    }
    if (e.system->ActiveAndEnabled()) e.system->Step(dt);
  }
  if (dead) std::erase_if(systems_, [](const Entry& e) { return !e.life->alive; });
}

void ParticleService::OnComponentDestroyed(Component* c) {
  std::erase_if(systems_, [c](const Entry& e) { return e.system == c; });
}

}  // namespace engine
}  // namespace ms
