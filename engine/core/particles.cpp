// Particle systems: the live particle buffer of each system, emission by spawn shape, and the
// per-frame step (lifetime count-down, stable removal, integration).
#include "platform/particles.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/core/particles.h"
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

void ParticleSystem::Emit(int n) {
  const int room = Capacity(*this) - ParticleCount();
  n = std::min(n, room);
  if (n <= 0) return;
  if (particles_.capacity() < static_cast<size_t>(Capacity(*this)))
    particles_.reserve(static_cast<size_t>(Capacity(*this)));

  const Transform& tr = GetTransform();
  const ParticleSpawnShape& sh = shape;
  const float life = sh.lifetime < 0 ? std::numeric_limits<float>::infinity() : sh.lifetime;
  for (int i = 0; i < n; ++i) {
    Particle p;
    // One draw a statement: the order of a call's arguments is the compiler's choice, and a
    // seed must lay out the same leaves in every build. z, y, x is the order the levels were
    // tuned with.
    const float dz = Random::Range(-0.5f, 0.5f);
    const float dy = Random::Range(-0.5f, 0.5f);
    const float dx = Random::Range(-0.5f, 0.5f);
    const Vec3 local = sh.boxCenter + Vec3(dx * sh.boxSize.x, dy * sh.boxSize.y, dz * sh.boxSize.z);
    p.position = tr.TransformPoint(local);
    p.velocity = Vec3(0);
    if (!sh.palette.empty())
      p.startColor = sh.palette[static_cast<size_t>(Random::Below(static_cast<int>(sh.palette.size())))];
    p.remainingLifetime = life;
    const float rz = Random::Range(sh.minRotation.z, sh.maxRotation.z);
    const float ry = Random::Range(sh.minRotation.y, sh.maxRotation.y);
    const float rx = Random::Range(sh.minRotation.x, sh.maxRotation.x);
    p.rotation3D = Vec3(rx, ry, rz);
    p.startSize = Random::Range(sh.minSize, sh.maxSize);
    particles_.push_back(p);
  }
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
