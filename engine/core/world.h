#pragma once
// The world: every object of the running game, the frame loop and the engine's services.
//
// One World is current at a time (tests make a fresh one per case). The free functions of
// platform/ (Destroy, Time::DeltaTime, Prefs::GetInt, ...) act on the current world.
//
// RunFrame runs one frame in this order, written here once:
//   1. input            services' OnInput (pointer, keys, controller, script events -> widgets,
//                       the action button, the named axes; ad and review answers)
//   2. start            OnStart of every component created since the last frame (and of the
//                       ones those starts create), in creation order
//   3. update           OnUpdate of every started, enabled, active component, in creation order
//   4. routines         stepped routines, then tweens and delayed calls
//   5. after update     OnAfterUpdate, as in 3
//   6. particles        services' OnParticles(dt): every particle system steps
//   7. physics          services' OnPhysics(dt): the physics step, then trigger enter/leave
//   8. end of frame     end-of-frame routines
//   9. destruction      deferred destruction (OnDisable, OnDestroy), then a pending scene load
//  10. render           services' OnRender (window only)
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/event.h"
#include "platform/scene.h"

namespace ms::engine {

class World;

// An engine service that lives as long as its world and takes part in the frame.
class Service {
 public:
  virtual ~Service() = default;
  virtual void OnInput() {}
  virtual void OnParticles(float dt) {}
  virtual void OnPhysics(float dt) {}
  virtual void OnEndOfFrame() {}
  virtual void OnRender() {}
  // A component of this world was destroyed (before it is freed).
  virtual void OnComponentDestroyed(Component* c) {}
  // The scene is about to be replaced.
  virtual void OnSceneUnload() {}
};

struct WorldOptions {
  std::string dataDir;     // where prefs.json and analytics.jsonl live ("" = in memory only)
  std::string contentDir;  // content root
  std::uint64_t seed = 1;
  bool headless = true;
};

class World {
 public:
  explicit World(WorldOptions opts = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static bool HasCurrent();

  const WorldOptions& Options() const { return opts_; }

  // Runs one frame of `dt` game seconds (`realDt` real seconds; headless: the same).
  void RunFrame(float dt, float realDt);
  void RunFrame(float dt) { RunFrame(dt, dt); }
  // Asked to stop (the game's quit, a closed window).
  void RequestQuit() { quit_ = true; }
  bool QuitRequested() const { return quit_; }
  Event<>& BeforeQuit() { return beforeQuit_; }

  // Services, made on first use. A lookup is an index into a small table (each service type
  // gets a slot number once per process), so hot paths can afford it.
  template <class T>
  T& Get() {
    const size_t slot = ServiceSlot<T>();
    if (slot < slots_.size() && slots_[slot]) return *static_cast<T*>(slots_[slot]);
    auto s = std::make_unique<T>();
    T& ref = *s;
    if (slots_.size() <= slot) slots_.resize(slot + 1, nullptr);
    slots_[slot] = s.get();
    serviceOrder_.push_back(s.get());
    services_.push_back(std::move(s));
    return ref;
  }
  template <class T>
  T* Find() {
    const size_t slot = ServiceSlot<T>();
    return slot < slots_.size() ? static_cast<T*>(slots_[slot]) : nullptr;
  }

  // Objects.
  GameObject* NewObject(const std::string& name, Transform* parent);
  void Destroy(GameObject* o);
  void Destroy(Component* c);
  const std::vector<GameObject*>& Roots() const { return roots_; }
  // Every live component in creation order (entries may be nullptr while a frame runs).
  const std::vector<Component*>& AllComponents() const { return components_; }

  // Building: while a build runs, new components wait for OnCreate until it ends.
  void BeginBuild();
  void EndBuild();

  // Scenes.
  void RegisterScene(const std::string& name, std::function<void()> builder);
  void LoadScene(const std::string& name);  // deferred to the end of the frame
  void LoadSceneNow(const std::string& name);
  const std::string& SceneName() const { return sceneName_; }

  // Templates registered by code, and those loaded from content (cached).
  void RegisterTemplate(const std::string& path, Template::Builder b);
  const Template* LoadTemplate(const std::string& path);
  // Drops a template loaded from content (platform/scene.h); a registered one stays.
  void ForgetTemplate(const std::string& path);

  // Time.
  float DeltaTime() const { return dt_; }
  float RealDeltaTime() const { return realDt_; }
  double Time() const { return time_; }
  double RealTime() const { return realTime_; }
  std::int64_t FrameCount() const { return frame_; }
  int TargetFrameRate() const { return targetFps_; }
  void SetTargetFrameRate(int fps) { targetFps_ = fps; }

  // Routines.
  RoutineId StartRoutine(Component* owner, Routine r);
  void StopRoutine(RoutineId id);
  void StopRoutinesOf(Component* owner);
  int RoutineCount() const;

  // Internal: called by GameObject/Component.
  void OnComponentAttached(Component* c);
  void ActivateTree(GameObject* o);    // runs OnCreate / OnEnable as the object becomes active
  void DeactivateTree(GameObject* o);  // runs OnDisable as it becomes inactive
  void DetachRoot(GameObject* o);
  void AttachRoot(GameObject* o);
  void ComponentEnabledChanged(Component* c);

 private:
  struct RoutineEntry;
  void RunStarts();
  void CallEnable(Component* c);
  void ResumeRoutines(bool endOfFrame);
  void ResumeOne(RoutineEntry& e);
  void FlushDestroyed();
  void DestroyNow(GameObject* o);
  void FreeComponent(Component* c);
  void CleanupRoutines();

  WorldOptions opts_;
  World* previous_ = nullptr;
  static size_t NextServiceSlot();
  template <class T>
  static size_t ServiceSlot() {
    static const size_t slot = NextServiceSlot();
    return slot;
  }
  std::vector<std::unique_ptr<Service>> services_;  // in creation order
  std::vector<Service*> slots_;                      // by service slot
  std::vector<Service*> serviceOrder_;
  std::unordered_map<GameObject*, std::unique_ptr<GameObject>> owned_;
  std::vector<GameObject*> dying_;              // handled this flush, freed at its end
  std::unordered_set<GameObject*> freedMark_;   // the same, for lookups
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;
  std::vector<Component*> updaters_;       // components with OnUpdate, in creation order
  std::vector<Component*> afterUpdaters_;  // components with OnAfterUpdate, in creation order
  std::vector<Component*> pendingCreate_;
  std::vector<Component*> pendingStart_;   // not started yet, waiting for the start phase
  std::vector<Component*> startBatch_;     // scratch: the starts being run
  bool startsOutOfOrder_ = false;          // pendingStart_ holds components that came back
  std::vector<GameObject*> destroyObjects_;
  std::vector<Component*> destroyComponents_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  int buildDepth_ = 0;
  bool needsCompact_ = false;
  std::unordered_map<std::string, std::function<void()>> scenes_;
  std::string sceneName_;
  std::string pendingScene_;
  std::unordered_map<std::string, std::unique_ptr<Template>> templates_;
  std::unordered_set<std::string> contentTemplates_;  // the paths LoadTemplate read from content
  float dt_ = 0, realDt_ = 0;
  double time_ = 0, realTime_ = 0;
  std::int64_t frame_ = 0;
  int targetFps_ = 30;
  RoutineId lastRoutine_ = 0;
  bool quit_ = false;
  Event<> beforeQuit_;
};

}  // namespace ms::engine
