// The world and its frame loop (the order is written in world.h).
#include "engine/core/world.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <stdexcept>

#include "platform/content.h"
#include "platform/resources.h"
#include "platform/tween.h"

namespace ms {

// Access to the private parts the world manages.
struct ObjectAccess {
  static std::unique_ptr<GameObject> Make() { return std::unique_ptr<GameObject>(new GameObject()); }
  static Transform& T(GameObject* o) { return o->transform_; }
  static std::vector<std::unique_ptr<Component>>& Comps(GameObject* o) { return o->components_; }
  static void MarkDestroying(GameObject* o) { o->destroying_ = true; }
  static void RefreshActive(GameObject* o) { o->RefreshActiveInHierarchy(); }
};
// Flags the world changes come back as references, to be set in place. Enabled, HasUpdate and
// HasAfterUpdate return copies, because the world only reads them.
struct ComponentAccess {
  static bool& Created(Component* c) { return c->created_; }
  static bool& Started(Component* c) { return c->started_; }
  static bool& EnabledCalled(Component* c) { return c->enabledCalled_; }
  static bool& Destroying(Component* c) { return c->destroying_; }
  static bool Enabled(Component* c) { return c->enabled_; }
  static std::size_t& Index(Component* c) { return c->worldIndex_; }
  static std::size_t& UpdateIndex(Component* c) { return c->updateIndex_; }
  static std::size_t& AfterIndex(Component* c) { return c->afterIndex_; }
  static bool HasUpdate(Component* c) { return c->hasUpdate_; }
  static bool HasAfterUpdate(Component* c) { return c->hasAfterUpdate_; }
  static bool& StartQueued(Component* c) { return c->startQueued_; }
};
// SetParentRaw writes one side of the link only. The caller must also add the child to the
// parent's Children list, as NewObject does.
struct TransformAccess {
  static void Bind(Transform& t, GameObject* o) { t.object_ = o; }
  static void SetParentRaw(Transform& t, Transform* p) { t.parent_ = p; }
  static std::vector<Transform*>& Children(Transform& t) { return t.children_; }
};

namespace engine {

namespace {
World* g_current = nullptr;
using CA = ComponentAccess;
}  // namespace

// Entries are marked done first and freed later by CleanupRoutines, so a routine can be stopped
// while the list is being walked. ownerLife tells whether the owner still exists without touching
// the owner pointer.
struct World::RoutineEntry {
  RoutineId id = 0;
  Component* owner = nullptr;
  std::shared_ptr<Liveness> ownerLife;
  Routine::Handle h{};
  bool done = false;
};

// Worlds nest: a new one becomes current at once and remembers the one it replaced.
World::World(WorldOptions opts) : opts_(std::move(opts)) {
  previous_ = g_current;
  g_current = this;
}

World::~World() {
  World* saved = g_current;
  // Handlers that run during the teardown may ask for the current world, so it has to be this one.
  g_current = this;
  // Tear the scene down with its handlers, so subscriptions are undone in order.
  for (GameObject* r : std::vector<GameObject*>(roots_)) Destroy(r);
  // Destroy only queues. The flush runs the handlers, and it needs the services alive because
  // FreeComponent reports each component to them.
  FlushDestroyed();
  for (auto& e : routines_)
    if (e->h) e->h.destroy();
  routines_.clear();
  owned_.clear();
  // Services go last, newest first.
  while (!services_.empty()) {
    Service* s = services_.back().get();
    // The slot and the order entry are cleared before pop_back frees the service, so neither list
    // points at it while its destructor runs.
    for (auto& slot : slots_)
      if (slot == s) slot = nullptr;
    std::erase(serviceOrder_, s);
    services_.pop_back();
  }
  g_current = (saved == this) ? previous_ : saved;
}

// The counter is shared by all worlds and only goes up: 0, 1, 2 and so on. A number is never
// handed out twice.
size_t World::NextServiceSlot() {
  static size_t next = 0;
  return next++;
}

// Throws instead of returning null; call HasCurrent first where a world may be absent.
World& World::Current() {
  if (!g_current) throw std::logic_error("no current world: create an ms::engine::World first");
  return *g_current;
}
bool World::HasCurrent() { return g_current != nullptr; }

// ---------------------------------------------------------------------------------------------
// Objects

GameObject* World::NewObject(const std::string& name, Transform* parent) {
  auto up = ObjectAccess::Make();
  GameObject* o = up.get();
  o->SetName(name);
  TransformAccess::Bind(ObjectAccess::T(o), o);
  owned_.emplace(o, std::move(up));
  if (parent) {
    TransformAccess::SetParentRaw(ObjectAccess::T(o), parent);
    TransformAccess::Children(*parent).push_back(&ObjectAccess::T(o));
    // The active state depends on the parent, so it is worked out after the link is made.
    ObjectAccess::RefreshActive(o);
  } else {
    roots_.push_back(o);
  }
  return o;
}

void World::DetachRoot(GameObject* o) { std::erase(roots_, o); }
void World::AttachRoot(GameObject* o) {
  if (std::find(roots_.begin(), roots_.end(), o) == roots_.end()) roots_.push_back(o);
}

// Registers the component and stores its position in each list, so FreeComponent can clear the
// entry without a search. On an inactive object it stops after queuing the start, and ActivateTree
// runs OnCreate later.
void World::OnComponentAttached(Component* c) {
  CA::Index(c) = components_.size();
  components_.push_back(c);
  if (CA::HasUpdate(c)) {
    CA::UpdateIndex(c) = updaters_.size();
    updaters_.push_back(c);
  }
  if (CA::HasAfterUpdate(c)) {
    CA::AfterIndex(c) = afterUpdaters_.size();
    afterUpdaters_.push_back(c);
  }
  pendingStart_.push_back(c);
  // This flag mirrors membership in pendingStart_. Set or clear both together, or a start is
  // queued twice or lost.
  CA::StartQueued(c) = true;
  if (!c->Object().ActiveInHierarchy()) return;
  if (buildDepth_ > 0) {
    // During a build OnCreate waits for the outermost EndBuild, so it sees the finished tree and
    // not a half-built one.
    pendingCreate_.push_back(c);
    return;
  }
  // Set before the handler, so that an activation triggered from inside OnCreate does not run it
  // again.
  CA::Created(c) = true;
  c->OnCreate();
  // OnCreate may have disabled, deactivated or destroyed the component, or already caused its
  // OnEnable, so everything is checked again.
  if (CA::Enabled(c) && c->Object().ActiveInHierarchy() && !CA::EnabledCalled(c) &&
      !CA::Destroying(c))
    CallEnable(c);
}

void World::CallEnable(Component* c) {
  CA::EnabledCalled(c) = true;
  // A component that waited for this (disabled or inactive when its start came) is due to
  // start now.
  if (!CA::Started(c) && !CA::StartQueued(c)) {
    CA::StartQueued(c) = true;
    pendingStart_.push_back(c);
    // The component is appended behind newer ones, so RunStarts has to sort its batch.
    startsOutOfOrder_ = true;
  }
  c->OnEnable();
}

void World::BeginBuild() { ++buildDepth_; }

void World::EndBuild() {
  // Only the outermost EndBuild goes on: with depth 2 the first call leaves 1 and returns, the
  // second reaches 0 and runs the batch. A call without a BeginBuild is ignored.
  if (buildDepth_ <= 0 || --buildDepth_ > 0) return;
  std::vector<Component*> batch;
  // Handlers may start builds of their own; those fill a fresh list and leave this batch alone.
  batch.swap(pendingCreate_);
  std::vector<std::shared_ptr<Liveness>> lives;
  lives.reserve(batch.size());
  for (Component* c : batch) lives.push_back(c->Life());
  for (size_t i = 0; i < batch.size(); ++i) {
    Component* c = batch[i];
    // The life check must come first, since an earlier handler in the batch may have led to this
    // component being freed.
    if (!lives[i]->alive || CA::Created(c) || CA::Destroying(c) ||
        c->Object().IsBeingDestroyed())
      continue;
    // Dropped from the batch without OnCreate; ActivateTree creates it when its object becomes
    // active.
    if (!c->Object().ActiveInHierarchy()) continue;
    CA::Created(c) = true;
    c->OnCreate();
    if (lives[i]->alive && CA::Enabled(c) && c->Object().ActiveInHierarchy() &&
        !CA::EnabledCalled(c) && !CA::Destroying(c))
      CallEnable(c);
  }
}

// Works from the top down: an object's components get a missing OnCreate and then OnEnable before
// its active children are visited.
void World::ActivateTree(GameObject* o) {
  if (!o->ActiveInHierarchy()) return;
  // Copy: handlers may add components.
  std::vector<Component*> comps;
  for (auto& c : ObjectAccess::Comps(o)) comps.push_back(c.get());
  for (Component* c : comps) {
    if (CA::Destroying(c)) continue;
    if (!CA::Created(c)) {
      if (buildDepth_ > 0) {
        if (std::find(pendingCreate_.begin(), pendingCreate_.end(), c) == pendingCreate_.end())
          pendingCreate_.push_back(c);
        continue;
      }
      CA::Created(c) = true;
      c->OnCreate();
    }
    if (CA::Enabled(c) && !CA::EnabledCalled(c) && o->ActiveInHierarchy()) CallEnable(c);
  }
  // Copied because handlers may add or move children during the walk.
  std::vector<Transform*> kids = TransformAccess::Children(ObjectAccess::T(o));
  for (Transform* ch : kids)
    if (ch->Object().ActiveSelf()) ActivateTree(&ch->Object());
}

// Sends OnDisable only where OnEnable was sent. Created and Started stay set, so a later
// activation brings OnEnable but no second OnCreate or OnStart.
void World::DeactivateTree(GameObject* o) {
  std::vector<Component*> comps;
  for (auto& c : ObjectAccess::Comps(o)) comps.push_back(c.get());
  for (Component* c : comps) {
    if (CA::EnabledCalled(c)) {
      CA::EnabledCalled(c) = false;
      c->OnDisable();
    }
  }
  std::vector<Transform*> kids = TransformAccess::Children(ObjectAccess::T(o));
  for (Transform* ch : kids)
    if (ch->Object().ActiveSelf()) DeactivateTree(&ch->Object());
}

// Compares the wanted state with the last one reported, so setting the same value twice sends
// nothing. Components not yet created are left to ActivateTree or EndBuild.
void World::ComponentEnabledChanged(Component* c) {
  if (!CA::Created(c) || !c->Object().ActiveInHierarchy() || CA::Destroying(c)) return;
  if (CA::Enabled(c) && !CA::EnabledCalled(c)) {
    CallEnable(c);
  } else if (!CA::Enabled(c) && CA::EnabledCalled(c)) {
    CA::EnabledCalled(c) = false;
    c->OnDisable();
  }
}

// Marks the whole subtree at once but queues only its top, since DestroyNow collects the rest.
// Null and already marked objects are ignored. Handlers and freeing wait for FlushDestroyed.
void World::Destroy(GameObject* o) {
  if (!o || o->IsBeingDestroyed()) return;
  std::vector<GameObject*> stack{o};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    ObjectAccess::MarkDestroying(g);
    for (Transform* ch : TransformAccess::Children(ObjectAccess::T(g))) stack.push_back(&ch->Object());
  }
  destroyObjects_.push_back(o);
}

void World::Destroy(Component* c) {
  if (!c || CA::Destroying(c)) return;
  // From here the frame loop skips the component, although its OnDisable and OnDestroy come only
  // with the flush.
  CA::Destroying(c) = true;
  destroyComponents_.push_back(c);
}

void World::FreeComponent(Component* c) {
  // Handlers have run; forget every reference the world keeps, then free it.
  StopRoutinesOf(c);
  for (Service* s : serviceOrder_) s->OnComponentDestroyed(c);
  const std::size_t i = CA::Index(c);
  // Set to null, not erased: erasing would shift the later entries, making their stored indexes
  // wrong and upsetting a loop in progress. FlushDestroyed closes the gaps.
  if (i < components_.size() && components_[i] == c) components_[i] = nullptr;
  if (CA::HasUpdate(c)) {
    const std::size_t u = CA::UpdateIndex(c);
    if (u < updaters_.size() && updaters_[u] == c) updaters_[u] = nullptr;
  }
  if (CA::HasAfterUpdate(c)) {
    const std::size_t a = CA::AfterIndex(c);
    if (a < afterUpdaters_.size() && afterUpdaters_[a] == c) afterUpdaters_[a] = nullptr;
  }
  if (CA::StartQueued(c)) std::erase(pendingStart_, c);
  std::erase(pendingCreate_, c);
  needsCompact_ = true;
}

void World::FlushDestroyed() {
  // Handlers may destroy more things, so this repeats until both queues stay empty.
  while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
    std::vector<Component*> comps;
    comps.swap(destroyComponents_);
    for (Component* c : comps) {
      GameObject& o = c->Object();
      if (CA::EnabledCalled(c)) {
        CA::EnabledCalled(c) = false;
        c->OnDisable();
      }
      if (CA::Created(c)) c->OnDestroy();
      FreeComponent(c);
      auto& list = ObjectAccess::Comps(&o);
      // The position is searched for after the handlers have run, because they may have changed
      // the list.
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == c) {
          list.erase(list.begin() + static_cast<long>(i));
          break;
        }
    }
    std::vector<GameObject*> objs;
    objs.swap(destroyObjects_);
    for (GameObject* o : objs) DestroyNow(o);
  }
  // Every object marked for destruction has had its handlers: unlink the roots in one pass,
  // then free.
  if (!dying_.empty()) {
    std::erase_if(roots_, [](GameObject* o) { return o->IsBeingDestroyed(); });
    // Dropping the owning pointer frees the object together with its remaining components.
    for (GameObject* g : dying_) owned_.erase(g);
    dying_.clear();
    freedMark_.clear();
  }
  if (needsCompact_) {
    std::erase(components_, nullptr);
    // Closing the gaps keeps the order, so an index still tells creation order: in [A, null, C], C
    // moves from 2 to 1.
    for (std::size_t i = 0; i < components_.size(); ++i) CA::Index(components_[i]) = i;
    std::erase(updaters_, nullptr);
    for (std::size_t i = 0; i < updaters_.size(); ++i) CA::UpdateIndex(updaters_[i]) = i;
    std::erase(afterUpdaters_, nullptr);
    for (std::size_t i = 0; i < afterUpdaters_.size(); ++i) CA::AfterIndex(afterUpdaters_[i]) = i;
    needsCompact_ = false;
  }
}

void World::DestroyNow(GameObject* root) {
  if (owned_.find(root) == owned_.end() || freedMark_.count(root)) return;  // gone with a parent
  // Collect the subtree, parents before children.
  std::vector<GameObject*> tree{root};
  for (size_t i = 0; i < tree.size(); ++i)
    for (Transform* ch : TransformAccess::Children(ObjectAccess::T(tree[i])))
      tree.push_back(&ch->Object());
  freedMark_.insert(tree.begin(), tree.end());
  // The whole subtree gets OnDisable before the first OnDestroy, while all its objects still
  // exist.
  for (GameObject* g : tree)
    for (auto& c : ObjectAccess::Comps(g))
      if (CA::EnabledCalled(c.get())) {
        CA::EnabledCalled(c.get()) = false;
        c->OnDisable();
      }
  for (GameObject* g : tree)
    for (size_t i = 0; i < ObjectAccess::Comps(g).size(); ++i) {
      Component* c = ObjectAccess::Comps(g)[i].get();
      CA::Destroying(c) = true;
      if (CA::Created(c)) c->OnDestroy();
    }
  // Unlink from the parent (roots are unlinked together at the end of the flush).
  Transform& rt = ObjectAccess::T(root);
  if (Transform* p = rt.Parent()) std::erase(TransformAccess::Children(*p), &rt);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    GameObject* g = *it;
    for (auto& c : ObjectAccess::Comps(g)) FreeComponent(c.get());
    // The object stays in owned_ until the flush ends, so handlers of other objects dying in the
    // same flush can still reach it.
    dying_.push_back(g);
  }
}

// ---------------------------------------------------------------------------------------------
// Frame

void World::RunStarts() {
  // The start list holds only components that have not started: a component that cannot
  // start yet (disabled, or its object inactive) leaves it, and comes back with its OnEnable.
  while (!pendingStart_.empty()) {
    // startBatch_ is empty here, so the swap empties the queue. Components queued by an OnStart
    // land there and start in the next round, within the same frame.
    startBatch_.swap(pendingStart_);
    pendingStart_.clear();
    // Starts run in creation order, also for components that came back.
    if (startsOutOfOrder_) {
      // With indexes 7 and 2 in the batch, 2 starts first.
      std::sort(startBatch_.begin(), startBatch_.end(),
                [](Component* a, Component* b) { return CA::Index(a) < CA::Index(b); });
      startsOutOfOrder_ = false;
    }
    for (size_t i = 0; i < startBatch_.size(); ++i) {
      Component* c = startBatch_[i];
      // Cleared even if the start is skipped below; otherwise CallEnable would take the component
      // as still queued and never bring it back.
      CA::StartQueued(c) = false;
      if (CA::Started(c) || CA::Destroying(c)) continue;
      if (CA::Created(c) && CA::Enabled(c) && c->Object().ActiveInHierarchy()) {
        CA::Started(c) = true;
        c->OnStart();
      }
    }
    // Components are freed only at the end of the frame, never while a batch is walked.
    startBatch_.clear();
  }
}

void World::RunFrame(float dt, float realDt) {
  World* saved = g_current;
  g_current = this;
  dt_ = dt;
  realDt_ = realDt;
  time_ += dt;
  realTime_ += realDt;
  // Counted before the steps, so a routine with waitFrame 5 can wake from frame 6 on.
  ++frame_;

  // 1. input
  for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->OnInput();
  // 2. start
  RunStarts();
  // 3. update
  for (size_t i = 0, n = updaters_.size(); i < n; ++i) {
    // The count was fixed before the loop, so components attached by an update are not visited in
    // this pass.
    Component* c = updaters_[i];
    if (c && CA::Started(c) && CA::Enabled(c) && !CA::Destroying(c) &&
        c->Object().ActiveInHierarchy())
      c->OnUpdate();
  }
  // 4. routines, tweens and delayed calls
  ResumeRoutines(false);
  ms::Tweens::StepAll(dt, realDt);
  // 5. after update
  for (size_t i = 0, n = afterUpdaters_.size(); i < n; ++i) {
    // A component attached in step 3 may be listed here already, but it has not started and is
    // skipped.
    Component* c = afterUpdaters_[i];
    if (c && CA::Started(c) && CA::Enabled(c) && !CA::Destroying(c) &&
        c->Object().ActiveInHierarchy())
      c->OnAfterUpdate();
  }
  // 6. particles
  for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->OnParticles(dt);
  // 7. physics and trigger reports
  for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->OnPhysics(dt);
  // 8. end of frame
  ResumeRoutines(true);
  for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->OnEndOfFrame();
  // 9. destruction and scene loads
  FlushDestroyed();
  // Comes after the flush, which marks the routines of freed components as done.
  CleanupRoutines();
  if (!pendingScene_.empty()) {
    // Taken out before loading, so a LoadScene call made by the builder or a handler stays pending
    // for the next frame.
    std::string next = std::move(pendingScene_);
    pendingScene_.clear();
    LoadSceneNow(next);
  }
  // 10. render
  for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->OnRender();
  g_current = saved;
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineId World::StartRoutine(Component* owner, Routine r) {
  auto h = r.Release();
  // Id 0 means that nothing was started.
  if (!h) return 0;
  auto e = std::make_unique<RoutineEntry>();
  e->id = ++lastRoutine_;
  e->owner = owner;
  e->ownerLife = owner ? owner->Life() : nullptr;
  e->h = h;
  RoutineEntry* raw = e.get();
  routines_.push_back(std::move(e));
  // Runs the routine up to its first wait inside this call. That step may start others and grow
  // routines_, but entries are held by pointer, so raw stays valid.
  ResumeOne(*raw);
  return raw->id;
}

void World::ResumeOne(RoutineEntry& e) {
  if (e.done || !e.h) return;
  // Reset first, so a routine that suspends without naming a new wait is not woken by an old one.
  e.h.promise().wait = Routine::WaitKind::None;
  try {
    e.h.resume();
  } catch (...) {
    // Marked done so it is not resumed after the error, which goes on to the caller.
    e.done = true;
    throw;
  }
  if (e.h.done()) e.done = true;
}

void World::ResumeRoutines(bool endOfFrame) {
  // Routines started during this pass lie beyond n; they have already run their first step in
  // StartRoutine.
  for (size_t i = 0, n = routines_.size(); i < n; ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.done || !e.h) continue;
    if (e.ownerLife && !e.ownerLife->alive) {
      e.done = true;
      continue;
    }
    auto& p = e.h.promise();
    bool ready = false;
    switch (p.wait) {
      case Routine::WaitKind::EndOfFrame:
        ready = endOfFrame;
        break;
      case Routine::WaitKind::NextFrame:
        ready = !endOfFrame && frame_ > p.waitFrame;
        break;
      case Routine::WaitKind::GameSeconds:
        // The small tolerance absorbs rounding in the summed clock: for a wait of 0.5, an elapsed
        // 0.4999995 is enough.
        ready = !endOfFrame && frame_ > p.waitFrame && time_ - p.waitStart >= p.waitSeconds - 1e-6;
        break;
      case Routine::WaitKind::RealSeconds:
        ready = !endOfFrame && frame_ > p.waitFrame &&
                realTime_ - p.waitStart >= p.waitSeconds - 1e-6;
        break;
      case Routine::WaitKind::Until:
        // The condition is first asked in a later frame than the wait began; an unset condition
        // counts as met.
        ready = !endOfFrame && frame_ > p.waitFrame && (!p.until || (*p.until)());
        break;
      case Routine::WaitKind::None:
        ready = false;
        break;
    }
    if (ready) ResumeOne(e);
  }
}

void World::StopRoutine(RoutineId id) {
  for (auto& e : routines_)
    if (e->id == id) e->done = true;
}

// Null matches the routines started without an owner.
void World::StopRoutinesOf(Component* owner) {
  for (auto& e : routines_)
    if (e->owner == owner) e->done = true;
}

// Frees entries, so it must not run while ResumeRoutines is walking the list.
void World::CleanupRoutines() {
  std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) {
    if (!e->done) return false;
    if (e->h) e->h.destroy();
    return true;
  });
}

int World::RoutineCount() const {
  int n = 0;
  for (auto& e : routines_) n += e->done ? 0 : 1;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Scenes and templates

void World::RegisterScene(const std::string& name, std::function<void()> builder) {
  scenes_[name] = std::move(builder);
}

// Only records the name; RunFrame loads it in step 9. Of several calls in one frame, the last
// wins.
void World::LoadScene(const std::string& name) { pendingScene_ = name; }

void World::LoadSceneNow(const std::string& name) {
  auto it = scenes_.find(name);
  // Checked before anything is unloaded, so an unknown name leaves the present scene intact.
  if (it == scenes_.end()) throw std::runtime_error("no scene named \"" + name + "\"");
  World* saved = g_current;
  g_current = this;
  for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->OnSceneUnload();
  for (GameObject* r : std::vector<GameObject*>(roots_))
    if (!r->KeptAcrossSceneLoads()) Destroy(r);
  FlushDestroyed();
  CleanupRoutines();
  sceneName_ = name;
  // A copy, because the builder may register a scene under the same name and replace the stored
  // function while it runs.
  auto builder = it->second;
  BeginBuild();
  try {
    builder();
  } catch (...) {
    // Needed on failure too: a depth left above 0 would hold back OnCreate for components attached
    // later.
    EndBuild();
    g_current = saved;
    throw;
  }
  EndBuild();
  g_current = saved;
}

void World::RegisterTemplate(const std::string& path, Template::Builder b) {
  // A template registered from code no longer counts as content, so ForgetTemplate will not remove
  // it. Replacing one frees the old Template, and pointers to it with it.
  contentTemplates_.erase(path);
  templates_[path] = std::make_unique<Template>(path, std::move(b));
}

// Returns the cached template, or builds one from the JSON resource, or null when there is none.
// The world keeps ownership.
const Template* World::LoadTemplate(const std::string& path) {
  auto it = templates_.find(path);
  if (it != templates_.end()) return it->second.get();
  if (!Resources::Exists(path)) return nullptr;
  const Json& j = Resources::LoadJson(path);
  std::string file = Resources::FilePath(path);
  // The builder keeps its own copy of the document, so later builds do not depend on the resource
  // cache.
  auto doc = std::make_shared<Json>(j);
  auto t = std::make_unique<Template>(path, [doc, file](Transform* parent) {
    return BuildFromJson(JsonReader(*doc, file), parent);
  });
  const Template* raw = t.get();
  templates_[path] = std::move(t);
  contentTemplates_.insert(path);
  return raw;
}

void World::ForgetTemplate(const std::string& path) {
  // Only templates loaded from content are dropped; the next LoadTemplate then asks Resources
  // again.
  if (contentTemplates_.erase(path) == 0) return;
  templates_.erase(path);
}

}  // namespace engine
}  // namespace ms
