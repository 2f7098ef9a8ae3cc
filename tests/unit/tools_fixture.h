#pragma once
// A small yard for the player and tool tests: a flat ground box whose top is at y = 0, leaf
// systems filled with hand-placed leaves, and helpers to aim a camera and step frames.
#include <cmath>
#include <vector>

#include "engine/core/input_service.h"
#include "engine/core/world.h"
#include "platform/math.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "frame_step.h"

namespace ms::testyard {


// A static box collider given by its world centre and full size.
inline GameObject* MakeBox(const char* name, Vec3 center, Vec3 size, Quat rot = math::Identity()) {
  GameObject* o = CreateObject(name);
  o->GetTransform().SetPositionAndRotation(center, rot);
  o->AddComponent<BoxCollider>()->size = size;
  return o;
}

// Ground 40 x 40 with its top face at y = 0.
inline GameObject* MakeGround() { return MakeBox("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40)); }

inline Particle Leaf(Vec3 p) {
  Particle l;
  l.position = p;
  l.remainingLifetime = 1000.f;
  l.startColor = Color32{200, 120, 40, 255};
  return l;
}

// A leaf system holding exactly these leaves (it emits nothing of its own).
inline ParticleSystem* MakeLeaves(const std::vector<Vec3>& at, int maxParticles = 0) {
  GameObject* o = CreateObject("Leaves");
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->maxParticles = maxParticles > 0 ? maxParticles : static_cast<int>(at.size()) + 8;
  ps->playOnStart = false;
  ps->emitOnPlay = 0;
  std::vector<Particle> buf;
  for (Vec3 p : at) buf.push_back(Leaf(p));
  ps->SetParticles(buf.data(), static_cast<int>(buf.size()));
  return ps;
}

inline std::vector<Particle> Read(const ParticleSystem& ps) {
  std::vector<Particle> out(static_cast<size_t>(ps.MaxParticles()));
  out.resize(static_cast<size_t>(ps.GetParticles(out.data(), ps.MaxParticles())));
  return out;
}

// Points a transform from `eye` at `target` (no roll).
inline void LookAt(Transform& t, Vec3 eye, Vec3 target) {
  t.SetPositionAndRotation(eye, math::LookRotation(target - eye));
}

inline void Frames(engine::World& w, int n) {
  for (int i = 0; i < n; ++i) w.RunFrame(kStep);
}

inline void Press(engine::World& w) {
  w.Get<engine::InputService>().Queue({engine::InputEventKind::ActionDown});
}
inline void Release(engine::World& w) {
  w.Get<engine::InputService>().Queue({engine::InputEventKind::ActionUp});
}

}  // namespace ms::testyard
