#pragma once
// Particle systems. A leaf is one live particle of a leaf system.
//
// A pass over the leaves reads the live particles where they are, through Live() (particle
// order is kept and is stable between frames), and writes back only the records it changed,
// one at a time with SetParticle(index, record). No consumer keeps a copy of a system's
// leaves. GetParticles / SetParticles(buffer, count) copy a whole system out and replace it:
// for the rare steps that rebuild a system (a level restored from the save record, a test).
//
// The frame step (after OnAfterUpdate) counts every remaining lifetime down by the frame time,
// removes particles whose remaining lifetime is 0 or less (keeping the order of the rest), then
// moves every particle by velocity * frame time. A particle emitted with an infinite lifetime
// lives until something sets its lifetime.
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace ms {

struct Color32 {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(const Color32&, const Color32&) = default;
};

struct Particle {
  Vec3 position{0};         // world space
  Vec3 velocity{0};         // units per second, world space
  Color32 startColor;       // alpha 254 is the game's "collected" mark
  float remainingLifetime = 0;  // seconds
  Vec3 rotation3D{0};       // Euler degrees (math.h order)
  float startSize = 0.2f;   // edge length of the leaf quad
};

// Where and how new particles appear: a box in the system's local space.
struct ParticleSpawnShape {
  Vec3 boxCenter{0};
  Vec3 boxSize{1, 0, 1};
  std::vector<Color32> palette{Color32{}};  // each particle picks one at random
  float minSize = 0.2f, maxSize = 0.3f;
  Vec3 minRotation{0};                       // Euler degrees, per axis uniform in [min, max]
  Vec3 maxRotation{0, 360, 0};
  float lifetime = -1;                       // seconds; < 0 means infinite
};

class ParticleSystem : public Component {
 public:
  // Authored settings.
  int maxParticles = 1000;
  int emitOnPlay = 0;          // particles emitted each time the system starts playing
  bool playOnStart = true;     // starts playing in its start handler
  ParticleSpawnShape shape;

  int MaxParticles() const { return maxParticles; }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  // Copies up to `capacity` live particles into `out`; returns how many.
  int GetParticles(Particle* out, int capacity) const;
  int GetParticles(std::vector<Particle>& out) const {
    return GetParticles(out.data(), static_cast<int>(out.size()));
  }
  // Replaces the live particles by the first `count` records of `in` (at most MaxParticles()).
  void SetParticles(const Particle* in, int count);
  void SetParticles(const std::vector<Particle>& in, int count) { SetParticles(in.data(), count); }
  // The changed-leaves write: replaces the live record at `index` (the count and the order
  // stay; a lifetime set to 0 or less removes the leaf at the next frame step). Returns false
  // (and changes nothing) for an index outside the live particles.
  bool SetParticle(int index, const Particle& p) {
    if (index < 0 || index >= ParticleCount()) return false;
    particles_[static_cast<size_t>(index)] = p;
    return true;
  }
  // The same write for a pass that changed a leaf's velocity alone (most pushes and pulls).
  bool SetParticleVelocity(int index, Vec3 velocity) {
    if (index < 0 || index >= ParticleCount()) return false;
    particles_[static_cast<size_t>(index)].velocity = velocity;
    return true;
  }
  // Removes every particle.
  void Clear();
  // Emits n particles placed by the spawn shape (no more than the room left).
  void Emit(int n);
  // Emits as Emit(n) does, with the same draws from the random generator (colour, spin and
  // size alike), but puts the i-th particle at positions[i] (world space) instead of where the
  // shape drew it: leaves restored from the save record. Returns how many were emitted (no more
  // than the room left); positions must hold at least n.
  int EmitAt(const Vec3* positions, int n);
  // Starts playing: emits emitOnPlay when emission is on.
  void Play();
  void Stop();
  bool IsPlaying() const { return playing_; }
  bool EmissionEnabled() const { return emission_; }
  void SetEmissionEnabled(bool on) { emission_ = on; }

  // The frame step (called by the engine).
  void Step(float dt);

  // The live particles in place, read only (the read view of every pass and of drawing). It
  // stays valid until the system's particles are next added, removed or replaced (Emit,
  // SetParticles, Clear, the frame step); SetParticle keeps it valid.
  const std::vector<Particle>& Live() const { return particles_; }

  void OnCreate() override;  // joins the world's particle step
  void OnStart() override;

 private:
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emission_ = true;
};

}  // namespace ms
