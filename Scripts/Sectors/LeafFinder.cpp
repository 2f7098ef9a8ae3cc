#include "Scripts/Sectors/LeafFinder.h"
#include "Scripts/Sectors/LeafParticles.h"

#include <cmath>
#include <string>

#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/SectorUIManager.h"
#include "platform/particles.h"
#include "platform/render.h"

namespace ms {

namespace {
using leaves::kCollectedAlpha;
const Color kMarkerColor{1.f, 0.93f, 0.1f, 1.f};
}  // namespace

void LeafFinder::OnCreate() {
  _pool.reserve(static_cast<size_t>(maxMarkers > 0 ? maxMarkers : 0));
  _targets.reserve(static_cast<size_t>(maxMarkers > 0 ? maxMarkers : 0));
}

void LeafFinder::OnDestroy() {
  for (auto& m : _pool)
    if (m) Destroy(m.Get());
  _pool.clear();
}

GameObject* LeafFinder::Marker(int i) {
  while (static_cast<int>(_pool.size()) <= i) {
    // Markers are world objects of their own, never part of a level (a level load keeps them).
    GameObject* m = CreateObject("_LeafMarker" + std::to_string(_pool.size()), &GetTransform());
    auto* cone = m->AddComponent<ShapeRenderer>();
    cone->shape = ShapeKind::Cone;
    cone->size = Vec3(0.16f, 0.24f, 0.16f);
    cone->color = kMarkerColor;
    // The cone's tip points down at the leaf.
    m->GetTransform().SetLocalRotation(math::AngleAxis(180.f, math::kRight));
    m->SetActive(false);
    _pool.emplace_back(m);
  }
  return _pool[static_cast<size_t>(i)].Get();
}

void LeafFinder::Hide() {
  for (int i = 0; i < _shownCount && i < static_cast<int>(_pool.size()); ++i)
    if (GameObject* m = _pool[static_cast<size_t>(i)].Get()) m->SetActive(false);
  _shownCount = 0;
  _shownSector.Reset();
  _targets.clear();
}

void LeafFinder::Refresh() {
  SectorUIManager* ui = SectorUIManager::Instance;
  Sector* sector = ui ? ui->CurrentPhysicalSector() : nullptr;
  if (!sector) {
    Hide();
    return;
  }
  // One look at the sector's leaves, read in place in its systems' order: how many still lie
  // (its progress) and where the first maxMarkers of them lie.
  _targets.clear();
  const size_t cap = static_cast<size_t>(maxMarkers > 0 ? maxMarkers : 0);
  int lying = 0;
  for (const Ref<ParticleSystem>& ref : sector->GetParticles()) {
    const ParticleSystem* ps = ref.Get();
    if (!ps) continue;
    for (const Particle& p : ps->Live()) {
      if (p.startColor.a == kCollectedAlpha) continue;  // taken by a tool: not lying
      ++lying;
      if (_targets.size() < cap) _targets.push_back(p.position);
    }
  }
  const float progress = sector->ProgressWithLying(lying);
  if (progress < ui->autoCompleteThreshold || progress >= 1.f) {
    Hide();
    return;
  }
  const int count = static_cast<int>(_targets.size());
  for (int i = count; i < _shownCount && i < static_cast<int>(_pool.size()); ++i)
    if (GameObject* m = _pool[static_cast<size_t>(i)].Get()) m->SetActive(false);
  for (int i = 0; i < count; ++i)
    if (GameObject* m = Marker(i)) m->SetActive(true);
  _shownCount = count;
  _shownSector = count > 0 ? sector : nullptr;
}

void LeafFinder::OnUpdate() {
  const float dt = Time::DeltaTime();
  _timer -= dt;
  if (_timer <= 0) {
    _timer = checkInterval;
    Refresh();
  }
  if (_shownCount == 0) return;
  _phase = std::fmod(_phase + bobSpeed * dt, 2.f * math::kPi);
  const float lift = markerHeight + bobAmplitude * std::sin(_phase);
  for (int i = 0; i < _shownCount; ++i)
    if (GameObject* m = _pool[static_cast<size_t>(i)].Get())
      m->GetTransform().SetPosition(_targets[static_cast<size_t>(i)] + Vec3(0, lift, 0));
}

}  // namespace ms
