#pragma once
// The scene: objects with transforms and components, the frame loop's handlers, stepped
// routines, templates, scene loading and time.
//
// Frame order (run by the engine, once per frame):
//   input -> start of components created since the last frame -> OnUpdate -> stepped routines,
//   tweens and delayed calls -> OnAfterUpdate -> particle systems step -> physics step and
//   trigger enter/leave reports -> end-of-frame routines -> deferred destruction and scene
//   loads -> render.
//
// Lifecycle of a component:
//   OnCreate   once, when it is added to an object that is active in the hierarchy (or when
//              that object first becomes active). Components made by one template or scene
//              builder all exist, with their fields set, before the first OnCreate runs.
//   OnEnable   after OnCreate, and whenever it becomes enabled and active again.
//   OnStart    once, before its first OnUpdate, in the start phase of the frame. A component
//              created during a frame's updates starts at the next frame's start phase.
//   OnUpdate / OnAfterUpdate  every frame while enabled and active in the hierarchy.
//   OnTriggerEnter / OnTriggerLeave  from the physics step (see physics.h).
//   OnDisable  when it stops being enabled and active; also before OnDestroy.
//   OnDestroy  once, at the end of the frame in which it or its object was destroyed.
// References to objects and components are kept as Ref<T>: they read as absent (nullptr)
// once the target has been destroyed. Never keep raw pointers across frames.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace ms {

class GameObject;
class Component;
class Collider;

// ---------------------------------------------------------------------------------------------
// Checked handles.

// What a handle watches: the engine clears `alive` when the target is freed.
struct Liveness {
  bool alive = true;
};

// A weak reference to an object or component: Get() is nullptr once the target is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p);  // defined below, once GameObject and Component are complete
  T* Get() const { return (ptr_ && life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }
  // Identity comparison (two refs to one target are equal, dead or alive).
  bool operator==(const Ref& o) const { return ptr_ == o.ptr_; }
  bool operator==(const T* p) const { return Get() == p; }
  T* Raw() const { return ptr_; }  // identity only: never dereference

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Liveness> life_;
};

// ---------------------------------------------------------------------------------------------
// Transforms.

class Transform {
 public:
  Vec3 LocalPosition() const { return localPos_; }
  Quat LocalRotation() const { return localRot_; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  Vec3 LocalEulerAngles() const { return math::EulerAngles(localRot_); }
  void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(math::Euler(deg)); }

  // World space.
  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 LossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetPositionAndRotation(Vec3 p, Quat q);
  Vec3 EulerAngles() const { return math::EulerAngles(Rotation()); }

  // The object's own axes in world space (unit length).
  Vec3 Forward() const { return Rotation() * math::kForward; }
  Vec3 Right() const { return Rotation() * math::kRight; }
  Vec3 Up() const { return Rotation() * math::kUp; }

  // Rotates by `degrees` about `axis` given in world space.
  void RotateAround(Vec3 axis, float degrees);

  // Local <-> world conversions (points take position, rotation and scale; directions only
  // rotation).
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const {
    return math::Inverse(Rotation()) * world;
  }
  Mat4 LocalToWorld() const;

  // Hierarchy. SetParent keeps the world pose when worldPositionStays is true.
  Transform* Parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* Child(int i) const { return children_[static_cast<size_t>(i)]; }
  // The first child with this name, or a path of names separated by '/'.
  Transform* Find(const std::string& path) const;
  GameObject& Object() const { return *object_; }
  // The liveness of its object (so a Ref<Transform> reads absent once the object is gone).
  const std::shared_ptr<Liveness>& Life() const;

  // Grows whenever any transform in the world changes (colliders resync when it moved).
  static std::uint64_t ChangeCounter();
  // Grows whenever an object is given another parent.
  static std::uint64_t HierarchyCounter();
  // Whether this transform or a parent changed after ChangeCounter() read `counter`, i.e.
  // whether its world pose may differ from the one read then.
  bool ChangedSince(std::uint64_t counter) const {
    for (const Transform* t = this; t; t = t->parent_)
      if (t->changed_ > counter) return true;
    return false;
  }

 private:
  friend class GameObject;
  friend struct TransformAccess;
  void Touch();
  GameObject* object_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPos_{0};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1};
  std::uint64_t changed_ = 0;  // ChangeCounter() right after its last change
};

// ---------------------------------------------------------------------------------------------
// Stepped routines (C++20 coroutines).
//
// A member function returning Routine is a stepped routine:
//   Routine Drop(float h) { co_await EndOfFrame(); co_await WaitSeconds(0.5f); ... }
// started with StartRoutine(Drop(h)). Its first step runs at once, inside StartRoutine. It
// belongs to the component that started it and ends when that component is destroyed.
// Waits resume in the routine phase of a later frame: WaitSeconds(s) in the first frame whose
// game time is at least s past the time of the frame it began in (so 0.5 s at 30 fps resumes
// 15 frames later); NextFrame() in the next frame; EndOfFrame() in this frame's end-of-frame
// phase; WaitUntil(p) in the first later frame in which p() is true.

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Until };
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double waitStart = 0;
    double waitSeconds = 0;
    std::int64_t waitFrame = 0;
    std::unique_ptr<std::function<bool()>> until;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle Release() { return std::exchange(h_, {}); }

 private:
  Handle h_{};
};

namespace detail {
// Trivially copyable on purpose: the compiler may copy or destroy an awaiter temporary more
// than once around a suspension, so it owns nothing. The predicate of WaitUntil lives on the
// heap and passes to the routine's promise in await_suspend.
struct WaitAwaiter {
  Routine::WaitKind kind;
  double seconds = 0;
  std::function<bool()>* until = nullptr;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter WaitSeconds(double s) {
  return {Routine::WaitKind::GameSeconds, s, nullptr};
}
inline detail::WaitAwaiter WaitRealSeconds(double s) {
  return {Routine::WaitKind::RealSeconds, s, nullptr};
}
inline detail::WaitAwaiter NextFrame() { return {Routine::WaitKind::NextFrame, 0, nullptr}; }
inline detail::WaitAwaiter EndOfFrame() { return {Routine::WaitKind::EndOfFrame, 0, nullptr}; }
// Resumes in the first later frame in which p() is true.
template <class F>
detail::WaitAwaiter WaitUntil(F&& p) {
  // The predicate is a temporary of the co_await expression, which this compiler may destroy
  // twice around the suspension: anything it captures must be trivially destructible.
  static_assert(std::is_trivially_destructible_v<std::decay_t<F>>,
                "WaitUntil: capture only plain values (raw pointers, numbers); keep shared "
                "pointers and Refs in locals of the routine and capture their raw pointer");
  return {Routine::WaitKind::Until, 0, new std::function<bool()>(std::forward<F>(p))};
}

// Identifies a started routine; stopping a finished one does nothing.
using RoutineId = std::uint64_t;

// ---------------------------------------------------------------------------------------------
// Components.

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  GameObject& Object() const { return *object_; }
  Transform& GetTransform() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled, and its object active in the hierarchy.
  bool ActiveAndEnabled() const;

  RoutineId StartRoutine(Routine r);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  Ref<Component> Handle() { return Ref<Component>(this); }
  const std::shared_ptr<Liveness>& Life() const { return life_; }

  // Handlers (see the lifecycle at the top of this file).
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnAfterUpdate() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerLeave(Collider& other) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend struct ComponentAccess;
  GameObject* object_ = nullptr;
  std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
  bool enabled_ = true;
  bool created_ = false;    // OnCreate has run
  bool started_ = false;    // OnStart has run
  bool enabledCalled_ = false;  // OnEnable ran more recently than OnDisable
  bool destroying_ = false;
  bool hasUpdate_ = false;       // its class has OnUpdate
  bool hasAfterUpdate_ = false;  // its class has OnAfterUpdate
  bool startQueued_ = false;     // in the world's start list
  std::size_t worldIndex_ = 0;   // its place in the world's component list
  std::size_t updateIndex_ = 0;  // its place in the world's OnUpdate list
  std::size_t afterIndex_ = 0;   // its place in the world's OnAfterUpdate list
};

// ---------------------------------------------------------------------------------------------
// Objects.

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  // '/'-separated names from the root of its tree ("HUD/Bag/Tie").
  std::string Path() const;

  bool ActiveSelf() const { return activeSelf_; }
  // Active itself and every parent (kept up to date as objects are activated and reparented).
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  // Adds a component. Outside a template or scene build it is created (and enabled) at once.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    // The frame's update loops visit only components whose class has the handler.
    Attach(std::move(c),
           !std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>,
           !std::is_same_v<decltype(&T::OnAfterUpdate), void (Component::*)()>);
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
    return nullptr;
  }
  // On this object or the nearest parent that has one.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->ParentObject())
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // On this object or any descendant, depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_.children_)
      if (T* t = ch->Object().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
    for (Transform* ch : transform_.children_)
      ch->Object().GetComponentsInChildren<T>(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  GameObject* ParentObject() const {
    return transform_.parent_ ? transform_.parent_->object_ : nullptr;
  }
  // Keeps this root object across scene loads.
  void KeepAcrossSceneLoads() { keepOnLoad_ = true; }
  bool KeptAcrossSceneLoads() const { return keepOnLoad_; }
  bool IsBeingDestroyed() const { return destroying_; }

  Ref<GameObject> Handle() { return Ref<GameObject>(this); }
  const std::shared_ptr<Liveness>& Life() const { return life_; }

 private:
  friend class Transform;
  friend struct ObjectAccess;
  GameObject() = default;
  // Recomputes activeInHierarchy_ for this object and everything below it.
  void RefreshActiveInHierarchy();
  void Attach(std::unique_ptr<Component> c, bool hasUpdate, bool hasAfterUpdate);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool keepOnLoad_ = false;
  bool destroying_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
};

template <class T>
Ref<T>::Ref(T* p) : ptr_(p) {
  if (p) life_ = p->Life();
}

inline Transform& Component::GetTransform() const { return object_->GetTransform(); }
inline const std::shared_ptr<Liveness>& Transform::Life() const { return object_->Life(); }

// ---------------------------------------------------------------------------------------------
// Creating, finding and destroying objects.

// A new empty object, active, at the world origin (or at the parent's origin).
GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
// Destroys an object (with its children and components) at the end of this frame.
void Destroy(GameObject* obj);
// Destroys one component at the end of this frame.
void Destroy(Component* c);

// Every live component of type T, in creation order (includes inactive ones when asked).
template <class T>
void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false);
template <class T>
T* FindObjectOfType(bool includeInactive = false);
// A root object by name, or nullptr.
GameObject* FindRootObject(const std::string& name);
// An object by '/'-separated path from a root ("HUD/Bag/Tie"), or nullptr.
GameObject* FindObjectByPath(const std::string& path);

// ---------------------------------------------------------------------------------------------
// Templates: object trees copied into the scene.

class TemplateContext;
class Template {
 public:
  // Builds the tree under `parent` (nullptr: a root object) and returns its root.
  using Builder = std::function<GameObject*(Transform* parent)>;
  Template() = default;
  Template(std::string path, Builder b) : path_(std::move(path)), build_(std::move(b)) {}
  const std::string& Path() const { return path_; }
  bool Valid() const { return static_cast<bool>(build_); }
  GameObject* Build(Transform* parent) const { return build_ ? build_(parent) : nullptr; }

 private:
  std::string path_;
  Builder build_;
};

// Copies a template into the scene at a world position and rotation, without a parent.
GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation);
// Copies a template under a parent, at the template's own local pose.
GameObject* Instantiate(const Template& t, Transform* parent);

// Registers a template made by code under a resource path ("Prefabs/DroppedBag").
void RegisterTemplate(const std::string& path, Template::Builder builder);
// The template at a resource path: one registered by code, else content/<path>.json.
// nullptr when there is none. A JSON file with a fault throws ContentError (json.h).
const Template* LoadTemplate(const std::string& path);
// Drops a template that LoadTemplate read from content (pointers to it become invalid), as for
// a level read ahead that the game then did not open: the next LoadTemplate reads the file
// again. A template registered by code stays.
void ForgetTemplate(const std::string& path);

// ---------------------------------------------------------------------------------------------
// Scenes.

// Registers the builder of a scene: it makes the scene's objects.
void RegisterScene(const std::string& name, std::function<void()> builder);
// Replaces the scene at the end of this frame: every root object not kept across scene loads
// is destroyed, then the named scene is built.
void LoadScene(const std::string& name);
const std::string& CurrentSceneName();

// ---------------------------------------------------------------------------------------------
// Time.

namespace Time {
// Seconds of game time of this frame's step.
float DeltaTime();
// The same step unaffected by the time scale (the game never scales time).
float UnscaledDeltaTime();
// Game seconds since start, as of this frame.
double TimeSinceStart();
// Real seconds since start (headless: equal to game time).
double RealTime();
// Frames run so far, this one included.
std::int64_t FrameCount();
void SetTargetFrameRate(int fps);
int TargetFrameRate();
}  // namespace Time

// ---------------------------------------------------------------------------------------------
// Implementation details of the templates above.

namespace detail {
void ForEachComponent(const std::function<void(Component*)>& fn, bool includeInactive);
}

template <class T>
void FindObjectsOfType(std::vector<T*>& out, bool includeInactive) {
  detail::ForEachComponent(
      [&](Component* c) {
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
      },
      includeInactive);
}
template <class T>
T* FindObjectOfType(bool includeInactive) {
  std::vector<T*> v;
  FindObjectsOfType<T>(v, includeInactive);
  return v.empty() ? nullptr : v.front();
}

}  // namespace ms
