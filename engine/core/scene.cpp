// Transforms, objects and components (platform/scene.h); the world runs their lifecycle.
#include <algorithm>
#include <cstring>
#include <exception>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"
#include "platform/scene.h"

namespace ms {

using engine::World;

namespace {
std::uint64_t g_transformChanges = 1;
std::uint64_t g_hierarchyChanges = 1;

// A value set again bit for bit (a per-frame look with no mouse motion, a tween at rest) is no
// change: what follows transforms (the physics) then has nothing to re-read.
template <class T>
bool SameTransformBits(const T& a, const T& b) {
  // Bits, not ==: going from 0 to -0 counts as a change, while setting an identical NaN again does
  // not.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Transform

std::uint64_t Transform::ChangeCounter() { return g_transformChanges; }
std::uint64_t Transform::HierarchyCounter() { return g_hierarchyChanges; }
// Stamps this transform alone. Its children are not stamped although their world poses move too,
// so whoever compares stamps for a world pose must look at the ancestors as well.
void Transform::Touch() { changed_ = ++g_transformChanges; }

void Transform::SetLocalPosition(Vec3 p) {
  if (SameTransformBits(p, localPos_)) return;
  localPos_ = p;
  Touch();
}
void Transform::SetLocalRotation(Quat q) {
  // Normalized before the comparison, because the stored value is normalized: setting (2, 0, 0, 0)
  // twice stores the identity once and the second call changes nothing.
  const Quat n = glm::normalize(q);
  if (SameTransformBits(n, localRot_)) return;
  localRot_ = n;
  Touch();
}
void Transform::SetLocalScale(Vec3 s) {
  if (SameTransformBits(s, localScale_)) return;
  localScale_ = s;
  Touch();
}

// Scale applies first, then rotation, then translation, then the parent's matrix. Nothing is
// cached, so each call walks up to the root. A child at x = 1 under a parent at x = 10 with scale
// 2 lands at x = 12.
Mat4 Transform::LocalToWorld() const {
  Mat4 local = glm::translate(Mat4(1), localPos_) * glm::mat4_cast(localRot_) *
               glm::scale(Mat4(1), localScale_);
  return parent_ ? parent_->LocalToWorld() * local : local;
}

Vec3 Transform::Position() const {
  return parent_ ? parent_->TransformPoint(localPos_) : localPos_;
}
Quat Transform::Rotation() const {
  // Normalized again so that rounding does not build up along a deep chain.
  return parent_ ? glm::normalize(parent_->Rotation() * localRot_) : localRot_;
}
// A per-axis product that ignores rotation, so it is only approximate when a rotated child sits
// under a parent scaled unevenly.
Vec3 Transform::LossyScale() const {
  return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}
void Transform::SetPosition(Vec3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
void Transform::SetRotation(Quat q) {
  // World rotation is parent times local, so the parent's inverse goes on the left.
  SetLocalRotation(parent_ ? math::Inverse(parent_->Rotation()) * q : q);
}
void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}
void Transform::RotateAround(Vec3 axis, float degrees) {
  // The new turn is multiplied on the left, so the axis is in world space. The object turns in
  // place; its position is not changed.
  SetRotation(math::AngleAxis(degrees, axis) * Rotation());
}
Vec3 Transform::TransformPoint(Vec3 local) const {
  return Vec3(LocalToWorld() * Vec4(local, 1));
}
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  // Needs a nonzero scale on every axis up the chain; otherwise the matrix has no inverse.
  // SetPosition on a child depends on this through its parent.
  return Vec3(glm::inverse(LocalToWorld()) * Vec4(world, 1));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world pose is read while the old parent is still linked; after the switch these calls
  // would go through the new one.
  Vec3 wp = Position();
  Quat wr = Rotation();
  Vec3 ws = LossyScale();
  World& w = World::Current();
  bool wasActive = object_->ActiveInHierarchy();
  if (parent_) {
    std::erase(parent_->children_, this);
  } else {
    w.DetachRoot(object_);
  }
  parent_ = parent;
  ++g_hierarchyChanges;
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    w.AttachRoot(object_);
  }
  // Updates the flags only; the world is told at the end, when parent and pose are settled.
  object_->RefreshActiveInHierarchy();
  if (worldPositionStays) {
    // These convert through parent_, which must already be the new parent.
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = parent_ ? parent_->LossyScale() : Vec3(1);
    // A world scale of 6 under a parent scale of 2 gives a local 3. On an axis where the parent's
    // scale is 0 the world scale is taken as it is, avoiding a division by zero.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  // Needed even when the local values are kept, since the world pose can differ under the new
  // parent, and because localScale_ was written directly.
  Touch();
  bool nowActive = object_->ActiveInHierarchy();
  if (wasActive != nowActive) {
    if (nowActive)
      w.ActivateTree(object_);
    else
      w.DeactivateTree(object_);
  }
}

// Matches one child level per name and takes the first child with that name, active or not,
// without trying a later namesake if the rest of the path fails. An empty part, as in "A/" or an
// empty path, matches only a child whose name is empty.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (Transform* ch : cur->children_)
      if (ch->object_->Name() == name) {
        next = ch;
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

// ---------------------------------------------------------------------------------------------
// Routines

void Routine::promise_type::unhandled_exception() { throw; }

// Records what the wait is measured from at the moment of suspension. Real-seconds waits start
// from the real clock, the other kinds from game time, so the elapsed time must be taken from the
// same clock.
void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
  World& w = World::Current();
  auto& p = h.promise();
  p.wait = kind;
  p.waitSeconds = seconds;
  p.waitStart = kind == Routine::WaitKind::RealSeconds ? w.RealTime() : w.Time();
  p.waitFrame = w.FrameCount();
  p.until.reset(until);
}

// ---------------------------------------------------------------------------------------------
// Component

Component::~Component() { life_->alive = false; }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before Attach there is no object, so only the flag is stored.
  if (object_) World::Current().ComponentEnabledChanged(this);
}

bool Component::ActiveAndEnabled() const {
  return enabled_ && object_ && object_->ActiveInHierarchy();
}

RoutineId Component::StartRoutine(Routine r) {
  return World::Current().StartRoutine(this, std::move(r));
}
void Component::StopRoutine(RoutineId id) { World::Current().StopRoutine(id); }
void Component::StopAllRoutines() { World::Current().StopRoutinesOf(this); }

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::~GameObject() {
  // Components go first, newest first, so a component can still see the ones it was built on.
  while (!components_.empty()) components_.pop_back();
  // Set after the components are gone, so their destructors still find the object marked alive.
  // Holders of the shared Liveness, such as tweens, read this flag instead of touching the object.
  life_->alive = false;
}

std::string GameObject::Path() const {
  std::string p = name_;
  for (const GameObject* o = ParentObject(); o; o = o->ParentObject()) p = o->name_ + "/" + p;
  return p;
}

void GameObject::RefreshActiveInHierarchy() {
  const GameObject* parent = ParentObject();
  const bool now = activeSelf_ && (!parent || parent->activeInHierarchy_);
  activeInHierarchy_ = now;
  for (Transform* ch : transform_.children_) {
    GameObject& c = *ch->object_;
    // Descends only where a child's flag is out of date. Everything below a child depends on that
    // flag alone, so a child that is already right, such as one switched off itself, has a correct
    // subtree.
    if (c.activeInHierarchy_ != (now && c.activeSelf_)) c.RefreshActiveInHierarchy();
  }
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  bool was = ActiveInHierarchy();
  activeSelf_ = on;
  RefreshActiveInHierarchy();
  bool now = ActiveInHierarchy();
  // Under an inactive parent only activeSelf_ changes; it takes effect when the parent becomes
  // active.
  if (was == now) return;
  World& w = World::Current();
  if (now)
    w.ActivateTree(this);
  else
    w.DeactivateTree(this);
}

void GameObject::Attach(std::unique_ptr<Component> c, bool hasUpdate, bool hasAfterUpdate) {
  Component* raw = c.get();
  raw->object_ = this;
  raw->hasUpdate_ = hasUpdate;
  raw->hasAfterUpdate_ = hasAfterUpdate;
  components_.push_back(std::move(c));
  // Last, so the world sees a component that already has its owner and update flags. The raw
  // pointer stays valid because components_ owns the object it points to.
  World::Current().OnComponentAttached(raw);
}

// ---------------------------------------------------------------------------------------------
// Free functions

GameObject* CreateObject(const std::string& name, Transform* parent) {
  return World::Current().NewObject(name, parent);
}
void Destroy(GameObject* obj) {
  if (obj) World::Current().Destroy(obj);
}
void Destroy(Component* c) {
  if (c) World::Current().Destroy(c);
}

void detail::ForEachComponent(const std::function<void(Component*)>& fn, bool includeInactive) {
  const auto& all = World::Current().AllComponents();
  // Goes by index and reads the size each time because fn may create components and grow the list;
  // those appended are visited too. Slots can be null. A disabled component on an active object is
  // still passed to fn.
  for (size_t i = 0; i < all.size(); ++i) {
    Component* c = all[i];
    if (!c || c->Object().IsBeingDestroyed()) continue;
    if (!includeInactive && !c->Object().ActiveInHierarchy()) continue;
    fn(c);
  }
}

GameObject* FindRootObject(const std::string& name) {
  for (GameObject* o : World::Current().Roots())
    if (o->Name() == name && !o->IsBeingDestroyed()) return o;
  return nullptr;
}

GameObject* FindObjectByPath(const std::string& path) {
  size_t slash = path.find('/');
  // For "A/B/C" the root is "A" and Find gets "B/C". Without a slash, substr takes the whole path
  // and the root itself is the answer. Only the first live root of that name is searched.
  GameObject* root = FindRootObject(path.substr(0, slash));
  if (!root || slash == std::string::npos) return root;
  Transform* t = root->GetTransform().Find(path.substr(slash + 1));
  return t ? &t->Object() : nullptr;
}

GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation) {
  World& w = World::Current();
  // BeginBuild and EndBuild must pair up, so the catch block closes the build before passing the
  // exception on.
  w.BeginBuild();
  GameObject* root = nullptr;
  try {
    root = t.Build(nullptr);
    // Placed before EndBuild, so the pose is set while the build is still open. A builder may
    // return null, which is handed back to the caller.
    if (root) root->GetTransform().SetPositionAndRotation(position, rotation);
  } catch (...) {
    w.EndBuild();
    throw;
  }
  w.EndBuild();
  return root;
}

GameObject* Instantiate(const Template& t, Transform* parent) {
  World& w = World::Current();
  w.BeginBuild();
  GameObject* root = nullptr;
  try {
    // The builder receives the parent directly and no pose is applied here, unlike in the overload
    // above.
    root = t.Build(parent);
  } catch (...) {
    w.EndBuild();
    throw;
  }
  w.EndBuild();
  return root;
}

void RegisterTemplate(const std::string& path, Template::Builder builder) {
  World::Current().RegisterTemplate(path, std::move(builder));
}
const Template* LoadTemplate(const std::string& path) { return World::Current().LoadTemplate(path); }
void ForgetTemplate(const std::string& path) { World::Current().ForgetTemplate(path); }

void RegisterScene(const std::string& name, std::function<void()> builder) {
  World::Current().RegisterScene(name, std::move(builder));
}
void LoadScene(const std::string& name) { World::Current().LoadScene(name); }
const std::string& CurrentSceneName() { return World::Current().SceneName(); }

namespace Time {
float DeltaTime() { return World::Current().DeltaTime(); }
float UnscaledDeltaTime() { return World::Current().RealDeltaTime(); }
double TimeSinceStart() { return World::Current().Time(); }
double RealTime() { return World::Current().RealTime(); }
std::int64_t FrameCount() { return World::Current().FrameCount(); }
void SetTargetFrameRate(int fps) { World::Current().SetTargetFrameRate(fps); }
int TargetFrameRate() { return World::Current().TargetFrameRate(); }
}  // namespace Time

}  // namespace ms
