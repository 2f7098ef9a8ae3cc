// Readers of the physics components for JSON templates (the format is in the header).
#include "engine/physics/physics_content.h"

#include <string>

#include "platform/content.h"
#include "platform/physics.h"

namespace ms::engine {

namespace {

// Written as !(v > 0) so that NaN is refused along with 0 and negative numbers. The default goes
// through the same test.
float Positive(const JsonReader& j, const std::string& key, float def) {
  float v = j.Float(key, def);
  if (!(v > 0)) j[key].Fail("expected a number above 0");
  return v;
}
float NonNegative(const JsonReader& j, const std::string& key, float def) {
  float v = j.Float(key, def);
  if (v < 0) j[key].Fail("expected a number of at least 0");
  return v;
}

// Acts only on an explicit false; a missing field or true leaves the component as it was made.
void ReadEnabled(Component& c, const JsonReader& j) {
  if (!j.Bool("enabled", true)) c.SetEnabled(false);
}

void ReadTrigger(Collider& c, const JsonReader& j) {
  // Sets the field directly instead of calling SetTrigger, so nothing is passed on to physics from
  // here.
  c.isTrigger = j.Bool("isTrigger", c.isTrigger);
  ReadEnabled(c, j);
}

}  // namespace

// Each reader adds its component first and passes the component's own field values as fallbacks,
// so the defaults are kept in the component classes alone.
void RegisterPhysicsComponentTypes() {
  RegisterComponentType("BoxCollider", [](GameObject& o, const JsonReader& j, TemplateContext&) {
    auto* c = o.AddComponent<BoxCollider>();
    c->center = j.Vector3("center", c->center);
    c->size = j.Vector3("size", c->size);
    // A size of 0 is accepted, so a box may be flat; one negative axis is enough to refuse it.
    if (c->size.x < 0 || c->size.y < 0 || c->size.z < 0) j["size"].Fail("expected sizes of at least 0");
    ReadTrigger(*c, j);
  });
  RegisterComponentType("SphereCollider", [](GameObject& o, const JsonReader& j, TemplateContext&) {
    auto* c = o.AddComponent<SphereCollider>();
    c->center = j.Vector3("center", c->center);
    c->radius = Positive(j, "radius", c->radius);
    ReadTrigger(*c, j);
  });
  RegisterComponentType("CapsuleCollider", [](GameObject& o, const JsonReader& j, TemplateContext&) {
    auto* c = o.AddComponent<CapsuleCollider>();
    c->center = j.Vector3("center", c->center);
    c->radius = Positive(j, "radius", c->radius);
    c->height = NonNegative(j, "height", c->height);
    ReadTrigger(*c, j);
  });
  RegisterComponentType("MeshCollider", [](GameObject& o, const JsonReader& j, TemplateContext&) {
    auto* c = o.AddComponent<MeshCollider>();
    // Vertices are read before indices because the index check needs their final count. Fields are
    // looked up by key, so their order in the JSON does not matter.
    if (j.Has("vertices"))
      for (const JsonReader& v : j["vertices"].Elements()) c->vertices.push_back(v.Vector3());
    if (j.Has("indices")) {
      const JsonReader list = j["indices"];
      // Seven indices leave a remainder of 1 and are refused; an empty list passes.
      if (list.Size() % 3 != 0) list.Fail("expected three indices per triangle");
      for (const JsonReader& i : list.Elements()) {
        int k = i.Int();
        // With 4 vertices, 0 to 3 pass and 4 fails. Without vertices, the first index already
        // fails.
        if (k < 0 || k >= static_cast<int>(c->vertices.size()))
          i.Fail("expected an index into \"vertices\" (0.." +
                 std::to_string(static_cast<int>(c->vertices.size()) - 1) + ")");
        c->indices.push_back(k);
      }
    }
    ReadTrigger(*c, j);
  });
  RegisterComponentType("RigidBody", [](GameObject& o, const JsonReader& j, TemplateContext&) {
    auto* c = o.AddComponent<RigidBody>();
    c->mass = Positive(j, "mass", c->mass);
    c->useGravity = j.Bool("useGravity", c->useGravity);
    // Uses the setter because it also tells physics when the body is already in a world.
    c->SetKinematic(j.Bool("isKinematic", c->IsKinematic()));
    ReadEnabled(*c, j);
  });
  RegisterComponentType("CharacterController", [](GameObject& o, const JsonReader& j,
                                                  TemplateContext&) {
    auto* c = o.AddComponent<CharacterController>();
    c->radius = Positive(j, "radius", c->radius);
    // May be less than twice the radius: MoveController raises it, so at scale 1 a radius of 0.4
    // with height 0.5 sweeps a capsule 0.8 tall.
    c->height = Positive(j, "height", c->height);
    c->center = j.Vector3("center", c->center);
    c->stepOffset = NonNegative(j, "stepOffset", c->stepOffset);
    c->slopeLimit = NonNegative(j, "slopeLimit", c->slopeLimit);
    // NonNegative has covered the lower end; exactly 90 is still accepted.
    if (c->slopeLimit > 90) j["slopeLimit"].Fail("expected degrees 0..90");
    ReadEnabled(*c, j);
  });
}

}  // namespace ms::engine
