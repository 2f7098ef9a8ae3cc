#pragma once
// Small sectors for the panel and tutorial tests: one leaf system with `leaves` leaves in a
// row along x, authored data with a name and rewards, and a way to set the progress by
// marking leaves collected. The sector's own per-frame checks are switched off, so a test
// drives the panels itself.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/Sectors/SectorData.h"
#include "platform/particles.h"
#include "platform/scene.h"
#include "frame_step.h"

namespace ms::testing_sectors {


inline SectorReward Reward(float threshold, RewardType type, float value, const std::string& term,
                           Color color = {1, 0.5f, 0, 1}) {
  SectorReward r;
  r.progressThreshold = threshold;
  r.rewardType = type;
  r.value = value;
  r.descriptionLS.term = term;
  r.colorIcon = color;
  return r;
}

inline Sector* MakeSector(const std::string& name, int leaves, std::vector<SectorReward> rewards = {},
                          Vec3 origin = Vec3(0)) {
  auto data = std::make_shared<SectorData>();
  data->id = name;
  data->_sectorName = name;
  data->_countOfLeafs = leaves;
  data->rewards = std::move(rewards);
  GameObject* o = CreateObject("Sector " + name);
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->maxParticles = leaves;
  ps->playOnStart = false;
  std::vector<Particle> buf(static_cast<size_t>(leaves));
  for (int i = 0; i < leaves; ++i) {
    buf[static_cast<size_t>(i)].position = origin + Vec3(0.5f * static_cast<float>(i), 0, 0);
    buf[static_cast<size_t>(i)].remainingLifetime = 1e9f;
  }
  ps->SetParticles(buf, leaves);
  auto* s = o->AddComponent<Sector>();
  s->_particles = {ps};
  s->_sectorData = data;
  s->initialLeafCount = leaves;
  s->SetEnabled(false);
  return s;
}

// Marks the first round(progress x count) leaves collected and the rest lying.
inline void SetProgress(Sector* s, float progress) {
  ParticleSystem* ps = s->_particles.at(0).Get();
  std::vector<Particle> buf(ps->Live().begin(), ps->Live().end());
  const int marked = static_cast<int>(std::lround(progress * static_cast<float>(buf.size())));
  for (size_t i = 0; i < buf.size(); ++i)
    buf[i].startColor.a = static_cast<int>(i) < marked ? 254 : 255;
  ps->SetParticles(buf, static_cast<int>(buf.size()));
}

}  // namespace ms::testing_sectors
