// The physics components of platform/physics.h and its free functions: they hand their
// lifecycle to the world's PhysicsWorld.
#include <cmath>

#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace ms {

// A function-local static, so one counter serves all worlds in the process. It starts at 1 while a
// new collider's foundEpoch is 0, so a body search that has not run yet cannot pass for a current
// one.
std::uint64_t& engine::physics::BodyEpoch() {
  static std::uint64_t epoch = 1;
  return epoch;
}

namespace {
// Get makes the PhysicsWorld on first use, so a query works even before anything physical has been
// enabled.
engine::PhysicsWorld& CurrentPhysics() { return engine::World::Current().Get<engine::PhysicsWorld>(); }

// The world a component was last in, if that world still exists.
template <class Impl>
engine::PhysicsWorld* Home(const Impl* impl) {
  // `home` is a raw pointer that dangles once its world is gone. The shared homeLife outlives the
  // world, so its flag is tested before `home` is handed out.
  return impl && impl->home && impl->homeLife && impl->homeLife->alive ? impl->home : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Colliders.

void Collider::SetTrigger(bool on) {
  // The field is set even outside a world; physics is told only while the collider is in one.
  isTrigger = on;
  if (impl_ && impl_->world) impl_->world->ApplyTrigger(*this);
}

// The body that physics already joined it to wins, and a controller without one gets nullptr.
// Otherwise the search starts at the collider's own object and climbs: a disabled body there is
// passed over and an enabled one on a grandparent is returned.
RigidBody* Collider::AttachedRigidBody() const {
  if (impl_ && impl_->body) return impl_->body->self;
  if (impl_ && impl_->kind == engine::physics::ShapeKind::Controller) return nullptr;
  for (const GameObject* o = &Object(); o; o = o->ParentObject())
    if (RigidBody* rb = o->GetComponent<RigidBody>(); rb && rb->ActiveAndEnabled()) return rb;
  return nullptr;
}

void Collider::OnEnable() {
  if (!impl_) {
    impl_ = std::make_unique<Impl>();
    impl_->self = this;
  }
  CurrentPhysics().EnableCollider(*this);
}

void Collider::OnDisable() {
  if (impl_ && impl_->world) impl_->world->DisableCollider(*this);
}

void Collider::OnDestroy() {
  // Goes through Home rather than impl_->world, which is set only while the collider is in a
  // world, so one that was disabled earlier still reaches its last world.
  if (engine::PhysicsWorld* w = Home(impl_.get())) w->DestroyCollider(*this);
}

Collider::Collider() = default;

Collider::~Collider() {
  // This runs before impl_ is freed, while the world's raw pointers to the Impl can still be
  // dropped.
  if (engine::PhysicsWorld* w = Home(impl_.get())) w->ForgetCollider(*impl_);
}

// ---------------------------------------------------------------------------------------------
// Rigid bodies.

namespace {
// Made on demand, so a velocity or impulse given before the first enable has somewhere to be kept.
RigidBody::Impl& EnsureImpl(std::unique_ptr<RigidBody::Impl>& impl, RigidBody* self) {
  if (!impl) {
    impl = std::make_unique<RigidBody::Impl>();
    impl->self = self;
  }
  return *impl;
}
}  // namespace

void RigidBody::SetKinematic(bool k) {
  if (kinematic_ == k) return;
  kinematic_ = k;
  if (impl_ && impl_->world) impl_->world->ApplyKinematic(*this);
}

Vec3 RigidBody::Velocity() const {
  if (!impl_) return Vec3(0);
  if (impl_->world && impl_->body) return engine::physics::FromBt(impl_->body->getLinearVelocity());
  return impl_->velocity;
}

void RigidBody::SetVelocity(Vec3 v) {
  if (kinematic_) return;  // a kinematic body moves only with its transform
  Impl& impl = EnsureImpl(impl_, this);
  if (impl.world && impl.body) {
    impl.body->setLinearVelocity(engine::physics::ToBt(v));
    // Bullet does not move a sleeping body, and setting its velocity does not wake it.
    impl.body->activate(true);
  } else {
    impl.velocity = v;
  }
}

void RigidBody::AddImpulse(Vec3 impulse) {
  if (kinematic_) return;
  Impl& impl = EnsureImpl(impl_, this);
  if (impl.world && impl.body) {
    // Bullet applies the impulse with its own stored inverse mass, and `mass` is a plain field
    // that may have changed since, so the mass is synced first.
    impl.world->SyncMass(impl);
    impl.body->applyCentralImpulse(engine::physics::ToBt(impulse));
    impl.body->activate(true);
  } else {
    // Outside a world the division is done here: an impulse of 10 on a mass of 2 adds 5 to the
    // kept velocity. The floor prevents a division by zero.
    impl.velocity += impulse / std::max(mass, 1e-4f);
  }
}

void RigidBody::OnEnable() {
  // Raised before EnableBody, so a collider looking for its body from here on does not reuse an
  // older search result.
  ++engine::physics::BodyEpoch();
  Impl& impl = EnsureImpl(impl_, this);
  engine::PhysicsWorld& w = CurrentPhysics();
  // Both are noted together, since Home needs the pair to find this world again after a disable.
  impl.home = &w;
  impl.homeLife = w.Life();
  w.EnableBody(*this);
}

void RigidBody::OnDisable() {
  ++engine::physics::BodyEpoch();
  if (impl_ && impl_->world) impl_->world->DisableBody(*this);
}

// If the body has already left its world, this only raises the epoch again.
void RigidBody::OnDestroy() { OnDisable(); }

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
  // Even one that never was in a world: it may have hidden another body of its object.
  ++engine::physics::BodyEpoch();
  if (engine::PhysicsWorld* w = Home(impl_.get())) w->ForgetBody(*impl_);
}

// ---------------------------------------------------------------------------------------------
// Character controller.

void CharacterController::Move(Vec3 delta) {
  // The qualified call gets the collider part's Impl; a plain impl() here would give the
  // controller's own.
  Collider::Impl* ci = Collider::impl();
  if (!ci || !ci->world) return;
  if (!impl_) impl_ = std::make_unique<Impl>();
  // MoveController reads IsGrounded() as the result of the previous move to decide whether to step
  // up, so grounded_ is replaced only once it has returned.
  grounded_ = ci->world->MoveController(*this, delta);
}

void CharacterController::OnEnable() {
  // The first move after enabling therefore counts as airborne and slides without the step lift.
  grounded_ = false;
  if (!impl_) impl_ = std::make_unique<Impl>();
  Collider::OnEnable();
}

void CharacterController::OnDisable() {
  grounded_ = false;
  // The override hides the collider's version, so without this call the sensor would stay in the
  // world.
  Collider::OnDisable();
}

void CharacterController::OnDestroy() { Collider::OnDestroy(); }

CharacterController::CharacterController() = default;
CharacterController::~CharacterController() = default;

// ---------------------------------------------------------------------------------------------
// Layers and queries.

namespace Layers {
void SetName(int layer, const std::string& name) { CurrentPhysics().SetLayerName(layer, name); }
int NameToLayer(const std::string& name) { return CurrentPhysics().NameToLayer(name); }
const std::string& LayerName(int layer) { return CurrentPhysics().LayerName(layer); }
// Names are looked up in the current world, so names must be set there first; an empty list gives
// LayerMask::None().
LayerMask GetMask(std::initializer_list<std::string> names) {
  LayerMask m = LayerMask::None();
  for (const std::string& n : names) m = m | LayerMask::Of(NameToLayer(n));
  return m;
}
LayerMask GetMask(const std::vector<std::string>& names) {
  LayerMask m = LayerMask::None();
  for (const std::string& n : names) m = m | LayerMask::Of(NameToLayer(n));
  return m;
}
}  // namespace Layers

namespace Physics {
bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask) {
  return CurrentPhysics().Raycast(origin, direction, hit, maxDistance, mask);
}
bool CheckSphere(Vec3 center, float radius, LayerMask mask) {
  return CurrentPhysics().CheckSphere(center, radius, mask);
}
void ObstacleBoxes(const WorldBox& region, LayerMask mask, std::vector<WorldBox>& out) {
  CurrentPhysics().ObstacleBoxes(region, mask, out);
}
Vec3 Gravity() { return Vec3(0, -9.81f, 0); }
}  // namespace Physics

}  // namespace ms
