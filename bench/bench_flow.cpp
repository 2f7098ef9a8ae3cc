// The game flow's hot and heavy paths: saving and the start-up load with 20,000 and 100,000
// lying leaves, one sector's progress over 5,000 leaves, the per-frame level-completion test
// on level 3, settling level 3's leaves, and the leaf physics pass over leaves at rest.
// BM_LevelFileRead: reading and parsing each level file (no baseline: a figure for information).
//
// BM_SaveGame writes prefs.json for real (temporary file, fsync, rename) in a folder under
// /tmp; BM_SaveText* time the record's text alone. Each saving benchmark is measured against
// writing the record's leaf coordinates with std::to_chars, each loading one against reading
// the same coordinates back with std::from_chars, and the completion test against one memcpy
// of the leaf records it reads; the baseline runs in the same iteration, right after the pass.
// Counter "ratio": the pass's time over its baseline's.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "Scripts/GameController.h"
#include "Scripts/GameLayers.h"
#include "Scripts/LeafPhysics/LeafCustomPhysics.h"
#include "Scripts/LeafPhysics/LeafDropper.h"
#include "Scripts/Levels/LevelContent.h"
#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Levels/LevelManager.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Scenes/ProgressionContent.h"
#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/SectorsManager.h"
#include "engine/core/world.h"
#include "platform/particles.h"
#include "engine/physics/physics_world.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "bench/bench_temp.h"
#include "platform/resources.h"

namespace {

namespace fs = std::filesystem;
using ms::engine::World;
using ms::engine::WorldOptions;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The leaf coordinates a record holds (x, y, z of every saved position).
std::vector<float> LeafFloats(const ms::GameSaveData& d) {
  std::vector<float> f;
  for (const auto& s : d.levelData.sectors)
    for (const auto& p : s.particleSystems)
      for (const ms::Vec3& v : p.positions) f.insert(f.end(), {v.x, v.y, v.z});
  return f;
}

// The floor of writing a record: every float with std::to_chars, comma separated.
struct ToCharsFloor {
  const std::vector<float>& floats;
  std::string out;
  explicit ToCharsFloor(const std::vector<float>& f) : floats(f), out(f.size() * 16 + 16, ' ') {}
  double Seconds() {
    const auto t0 = Clock::now();
    char* p = out.data();
    char* end = out.data() + out.size();
    for (float v : floats) {
      p = std::to_chars(p, end, v).ptr;
      *p++ = ',';
    }
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
    return Since(t0);
  }
};

// The floor of reading a record: the same floats read back with std::from_chars from that text.
struct FromCharsFloor {
  std::string text;
  std::vector<float> back;
  explicit FromCharsFloor(const std::vector<float>& floats) : back(floats.size()) {
    ToCharsFloor w(floats);
    w.Seconds();
    text = w.out;
  }
  double Seconds() {
    const auto t0 = Clock::now();
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (float& v : back) p = std::from_chars(p, end, v).ptr + 1;
    benchmark::DoNotOptimize(back.data());
    benchmark::ClobberMemory();
    return Since(t0);
  }
};

void Ratio(benchmark::State& state, double ours, double floor) {
  const double n = static_cast<double>(state.iterations());
  state.counters["floor_us"] = n > 0 ? floor / n * 1e6 : 0;
  state.counters["ratio"] = floor > 0 ? ours / floor : 0;
}


// "Bench/Level_1": ten sectors of two systems, `leaves` leaves in all, over flat ground.
void RegisterBenchLevel(int leaves) {
  using namespace ms;
  RegisterTemplate("Bench/Level_1", [leaves](Transform* parent) {
    GameObject* root = CreateObject("Level_1", parent);
    auto* desc = root->AddComponent<LevelDescriptor>();
    GameObject* ground = CreateObject("Ground", &root->GetTransform());
    ground->SetLayer(GameLayer::Ground);
    ground->GetTransform().SetLocalPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vec3(400, 1, 400);
    const int per = leaves / 20;
    for (int s = 0; s < 10; ++s) {
      GameObject* so = CreateObject("Sector" + std::to_string(s), &root->GetTransform());
      so->GetTransform().SetLocalPosition(Vec3(-150.f + 30.f * s, 0, 0));
      auto* sector = so->AddComponent<Sector>();
      for (int k = 0; k < 2; ++k) {
        auto* ps = CreateObject("Leaves", &so->GetTransform())->AddComponent<ParticleSystem>();
        ps->GetTransform().SetLocalPosition(Vec3(0, 0.05f, 10.f * k));
        ps->maxParticles = per;
        ps->emitOnPlay = per;
        ps->shape.boxSize = Vec3(25, 0, 9);
        sector->_particles.emplace_back(ps);
      }
      desc->sectors.emplace_back(sector);
    }
    return root;
  });
}

// The flow's managers with the bench level loaded and its leaves emitted.
struct FlowWorld {
  std::unique_ptr<World> world;
  ms::SaveManager* save = nullptr;
  explicit FlowWorld(const fs::path& dir, int leaves) {
    WorldOptions o;
    o.dataDir = dir.string();
    o.contentDir = MS_SOURCE_CONTENT_DIR;
    world = std::make_unique<World>(o);
    ms::RegisterGameLayers();
    RegisterBenchLevel(leaves);
    world->BeginBuild();
    ms::GameObject* m = ms::CreateObject("Managers");
    auto add = [&](const char* n) { return ms::CreateObject(n, &m->GetTransform()); };
    save = add("SaveManager")->AddComponent<ms::SaveManager>();
    auto* lm = add("LevelManager")->AddComponent<ms::LevelManager>();
    lm->resourceFolderPath = "Bench/";
    lm->totalLevels = 1;
    add("GameController")->AddComponent<ms::GameController>();
    add("SectorsManager")->AddComponent<ms::SectorsManager>();
    add("LeafDropper")->AddComponent<ms::LeafDropper>();
    world->EndBuild();
    world->RunFrame(1.f / 30.f);
  }
};

void BM_SaveGame(benchmark::State& state) {
  const int leaves = static_cast<int>(state.range(0));
  const ms::bench::TempFolder folder("flow_save");
  const fs::path& dir = folder.Path();
  FlowWorld f(dir, leaves);
  f.save->SaveGame();
  const std::vector<float> floats = LeafFloats(f.save->Data);
  ToCharsFloor floor(floats);
  double ours = 0, base = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    f.save->SaveGame();
    ours += Since(t0);
    base += floor.Seconds();
  }
  Ratio(state, ours, base);
  state.counters["bytes"] = static_cast<double>(ms::Prefs::GetString(ms::SaveManager::SAVE_KEY).size());
  state.counters["leaves"] = leaves;
}
BENCHMARK(BM_SaveGame)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

ms::GameSaveData RecordWith(int leaves) {
  ms::GameSaveData d;
  d.levelData.levelIndex = 1;
  d.levelData.sectors.resize(10);
  for (int s = 0; s < 10; ++s) {
    d.levelData.sectors[static_cast<size_t>(s)].particleSystems.resize(2);
    for (auto& p : d.levelData.sectors[static_cast<size_t>(s)].particleSystems)
      for (int i = 0; i < leaves / 20; ++i)
        p.positions.push_back(ms::Vec3(-150.f + 30.f * s + 0.0137f * i, 0.0153f, 0.0091f * i));
  }
  return d;
}

void BM_SaveTextWrite(benchmark::State& state) {
  const ms::GameSaveData d = RecordWith(static_cast<int>(state.range(0)));
  const std::vector<float> floats = LeafFloats(d);
  ToCharsFloor floor(floats);
  double ours = 0, base = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(ms::SaveText::Write(d));
    ours += Since(t0);
    base += floor.Seconds();
  }
  Ratio(state, ours, base);
  if (state.range(0) == 100000) state.counters["goal"] = 3;
}
BENCHMARK(BM_SaveTextWrite)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveTextRead(benchmark::State& state) {
  const ms::GameSaveData d = RecordWith(static_cast<int>(state.range(0)));
  const std::string text = ms::SaveText::Write(d);
  FromCharsFloor floor(LeafFloats(d));
  double ours = 0, base = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      ms::SaveText::ReadReport r;
      benchmark::DoNotOptimize(ms::SaveText::Read(text, 3, r));
    }
    ours += Since(t0);
    base += floor.Seconds();
  }
  Ratio(state, ours, base);
  if (state.range(0) == 100000) state.counters["goal"] = 3;
}
BENCHMARK(BM_SaveTextRead)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The start-up load as the game does it: a fresh world reads prefs.json, parses the record,
// loads the level and restores every saved leaf (first frame).
void BM_StartUpLoad(benchmark::State& state) {
  const int leaves = static_cast<int>(state.range(0));
  const ms::bench::TempFolder folder("flow_load");
  const fs::path& dir = folder.Path();
  std::vector<float> floats;
  {
    FlowWorld f(dir, leaves);
    f.save->SaveGame();
    floats = LeafFloats(f.save->Data);
  }
  FromCharsFloor floor(floats);
  double ours = 0, base = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    FlowWorld f(dir, leaves);
    benchmark::DoNotOptimize(f.save->Data.levelData.sectors.size());
    ours += Since(t0);
    state.PauseTiming();
    f.world.reset();
    state.ResumeTiming();
    base += floor.Seconds();
  }
  Ratio(state, ours, base);
}
BENCHMARK(BM_StartUpLoad)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SectorProgress5000(benchmark::State& state) {
  World w;
  ms::GameObject* so = ms::CreateObject("Sector");
  auto* sector = so->AddComponent<ms::Sector>();
  for (int k = 0; k < 2; ++k) {
    auto* ps = ms::CreateObject("Leaves", &so->GetTransform())->AddComponent<ms::ParticleSystem>();
    ps->maxParticles = 2500;
    ps->emitOnPlay = 2500;
    sector->_particles.emplace_back(ps);
  }
  w.RunFrame(1.f / 30.f);
  // A quarter of them taken, still flying.
  for (auto& r : sector->_particles) {
    std::vector<ms::Particle> buf(2500);
    const int n = r->GetParticles(buf);
    for (int i = 0; i < n; i += 4) buf[static_cast<size_t>(i)].startColor.a = 254;
    r->SetParticles(buf, n);
  }
  for (auto _ : state) benchmark::DoNotOptimize(sector->GetCollectionProgress());
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_SectorProgress5000);

// Level 3 as authored (12,600 leaves in seven sectors). range(0) = 0: the first sector still
// holds its leaves (the usual frame: the test stops there); 1: every sector but the last is
// clean, so every sector is read each frame (the worst case before the level completes).
void BM_LevelCompletionTestLevel3(benchmark::State& state) {
  WorldOptions o;
  o.contentDir = MS_SOURCE_CONTENT_DIR;
  World w(o);
  ms::RegisterGameLayers();
  ms::RegisterFlowContentTypes();
  ms::RegisterProgressionContent();
  auto* sm = ms::CreateObject("SectorsManager")->AddComponent<ms::SectorsManager>();
  ms::GameObject* level = ms::Instantiate(*ms::LoadTemplate("Levels/Level_3"), nullptr);
  auto* desc = level->GetComponent<ms::LevelDescriptor>();
  w.RunFrame(1.f / 30.f);
  sm->SetupSectors(desc->sectors, 0);
  sm->_lifeTime = 5;
  if (state.range(0) == 1)
    for (size_t s = 0; s + 1 < desc->sectors.size(); ++s)
      for (auto& ps : desc->sectors[s]->GetParticles()) ps->Clear();
  // The records the test reads: every sector's up to the first one still holding leaves.
  std::vector<ms::Particle> read, copy;
  for (auto& s : desc->sectors) {
    for (auto& ps : s->GetParticles()) read.insert(read.end(), ps->Live().begin(), ps->Live().end());
    if (s->GetCollectionProgress() < 0.9999f) break;
  }
  copy.resize(read.size());
  double ours = 0, base = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    sm->UpdateCompletion(1.f / 30.f);
    benchmark::DoNotOptimize(sm->_isLevelCompleted);
    ours += Since(t0);
    t0 = Clock::now();
    std::memcpy(copy.data(), read.data(), read.size() * sizeof(ms::Particle));
    benchmark::ClobberMemory();
    base += Since(t0);
  }
  Ratio(state, ours, base);
  state.counters["leaves_read"] = static_cast<double>(read.size());
  if (sm->_isLevelCompleted) state.SkipWithError("the level completed during the benchmark");
}
BENCHMARK(BM_LevelCompletionTestLevel3)->Arg(0)->Arg(1);

// Settling all 12,600 leaves of level 3 as a fresh level is settled once after loading: one
// ray per leaf, range(0) = 1 with the check for leaves inside or under a solid (one more ray
// per leaf, and a new spot for the few that are), 0 without it.
void BM_SettleLevel3(benchmark::State& state) {
  WorldOptions o;
  o.contentDir = MS_SOURCE_CONTENT_DIR;
  World w(o);
  ms::RegisterGameLayers();
  ms::RegisterFlowContentTypes();
  ms::RegisterProgressionContent();
  ms::GameObject* level = ms::Instantiate(*ms::LoadTemplate("Levels/Level_3"), nullptr);
  auto* desc = level->GetComponent<ms::LevelDescriptor>();
  auto* dropper = ms::CreateObject("LeafDropper")->AddComponent<ms::LeafDropper>();
  dropper->groundLayer = ms::Layers::GetMask({"Ground"});
  dropper->solidLayer = state.range(0) ? ms::SolidLayers() : ms::LayerMask::None();
  w.RunFrame(1.f / 30.f);
  std::vector<std::vector<ms::Particle>> emitted;
  for (auto& s : desc->sectors)
    for (auto& ps : s->GetParticles()) emitted.push_back(ps->Live());
  for (auto _ : state) {
    state.PauseTiming();
    size_t i = 0;
    for (auto& s : desc->sectors)
      for (auto& ps : s->GetParticles()) ps->SetParticles(emitted[i], static_cast<int>(emitted[i].size())), ++i;
    state.ResumeTiming();
    for (auto& s : desc->sectors)
      for (auto& ps : s->GetParticles()) dropper->DropLeavesToGround(ps.Get(), desc->HeightForDrop);
  }
  state.SetItemsProcessed(state.iterations() * 12600);
}
BENCHMARK(BM_SettleLevel3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The after-frame pass of the leaf physics over one system of 12,600 leaves, all at rest
// (range(0) = 0) or all taken and flying to the bag (1).
void BM_LeafPhysicsAtRest(benchmark::State& state) {
  constexpr int kLeaves = 12600;
  World w;
  auto* ps = ms::CreateObject("Leaves")->AddComponent<ms::ParticleSystem>();
  ps->maxParticles = kLeaves;
  ps->emitOnPlay = kLeaves;
  ps->shape.boxSize = ms::Vec3(80, 0, 80);
  auto* physics = ps->Object().AddComponent<ms::LeafCustomPhysics>();
  physics->leafSystem = ps;
  w.RunFrame(1.f / 30.f);
  if (state.range(0) == 1) {
    std::vector<ms::Particle> buf(kLeaves);
    const int n = ps->GetParticles(buf);
    for (int i = 0; i < n; ++i) {
      buf[static_cast<size_t>(i)].startColor.a = 254;
      buf[static_cast<size_t>(i)].velocity = ms::Vec3(0, 1, 2);
    }
    ps->SetParticles(buf, n);
  }
  for (auto _ : state) physics->Step(1.f / 30.f);
  state.SetItemsProcessed(state.iterations() * kLeaves);
}
BENCHMARK(BM_LeafPhysicsAtRest)->Arg(0)->Arg(1);

// The same pass with 5,000 leaves in flight over a box ground with a wall beside them: every
// leaf moves sideways (so it casts its wall ray) and falls (its ground ray); the records are
// put back in flight before every pass. Reports the ray casts per leaf the pass makes.
void BM_LeafPhysicsInFlight(benchmark::State& state) {
  constexpr int kLeaves = 5000;
  World w;
  ms::GameObject* ground = ms::CreateObject("Ground");
  ground->GetTransform().SetPosition(ms::Vec3(0, -0.5f, 0));
  ground->AddComponent<ms::BoxCollider>()->size = ms::Vec3(100, 1, 100);
  ms::GameObject* wall = ms::CreateObject("Wall");
  wall->GetTransform().SetPosition(ms::Vec3(12, 1, 0));
  wall->AddComponent<ms::BoxCollider>()->size = ms::Vec3(1, 2, 100);
  auto* ps = ms::CreateObject("Leaves")->AddComponent<ms::ParticleSystem>();
  ps->maxParticles = kLeaves;
  ps->emitOnPlay = kLeaves;
  ps->shape.boxSize = ms::Vec3(20, 0, 20);
  ps->GetTransform().SetPosition(ms::Vec3(0, 0.6f, 0));
  auto* physics = ps->Object().AddComponent<ms::LeafCustomPhysics>();
  physics->leafSystem = ps;
  w.RunFrame(1.f / 30.f);
  std::vector<ms::Particle> flying(kLeaves);
  const int n = ps->GetParticles(flying);
  for (int i = 0; i < n; ++i) flying[static_cast<size_t>(i)].velocity = ms::Vec3(3, 1.5f, 0.5f);
  auto& physicsWorld = w.Get<ms::engine::PhysicsWorld>();
  const std::uint64_t raysBefore = physicsWorld.RayCount();
  for (auto _ : state) {
    state.PauseTiming();
    ps->SetParticles(flying, n);
    state.ResumeTiming();
    physics->Step(1.f / 30.f);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["rays_per_leaf"] =
      static_cast<double>(physicsWorld.RayCount() - raysBefore) /
      (static_cast<double>(state.iterations()) * n);
}
BENCHMARK(BM_LeafPhysicsInFlight)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Reading and parsing a level's file in a fresh world: the work the splash now does for the
// level the stored game starts on, which the game scene's first frame did before.
void BM_LevelFileRead(benchmark::State& state) {
  const std::string path = "Levels/Level_" + std::to_string(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    WorldOptions o;
    o.contentDir = MS_SOURCE_CONTENT_DIR;
    auto world = std::make_unique<World>(o);
    state.ResumeTiming();
    benchmark::DoNotOptimize(&ms::Resources::LoadJson(path));
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LevelFileRead)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

}  // namespace
