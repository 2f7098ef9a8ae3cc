/*
 * Registers what level templates and the debug dump need for tool progression: a template that
 * builds a tied bag from code, two component types read from JSON, and a dump section listing the
 * level's vacuums. Registration only stores callbacks; they run later, when a template is
 * instantiated or a dump is taken. The two component types differ in kind: one adds a component
 * and may finish wiring it in a link step, the other only changes a component already on the
 * object.
 */
#include "Scripts/Scenes/ProgressionContent.h"

#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Tools/Bag/DroppedBag.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "Scripts/Trash/TrashZone.h"
#include "platform/content.h"
#include "platform/debug.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace ms {

namespace {

void RegisterDroppedBagTemplate() {
  RegisterTemplate("Prefabs/DroppedBag", [](Transform* parent) {
    GameObject* o = CreateObject("DroppedBag", parent);
    // A missing "Bag" layer gives a negative index, so the object then goes on layer 0.
    o->SetLayer(Layers::NameToLayer("Bag") >= 0 ? Layers::NameToLayer("Bag") : 0);
    GameObject* model = CreateObject("Model", &o->GetTransform());
    auto* body = model->AddComponent<ShapeRenderer>();
    body->shape = ShapeKind::Sphere;
    body->size = Vec3(0.55f, 0.7f, 0.55f);
    body->color = Color{0.12f, 0.12f, 0.14f, 1};
    auto* knot = CreateObject("Knot", &model->GetTransform())->AddComponent<ShapeRenderer>();
    knot->shape = ShapeKind::Cone;
    knot->center = Vec3(0, 0.42f, 0);
    knot->size = Vec3(0.18f, 0.2f, 0.18f);
    knot->color = Color{0.2f, 0.2f, 0.22f, 1};
    auto* rb = o->AddComponent<RigidBody>();
    rb->mass = 2;
    auto* col = o->AddComponent<BoxCollider>();
    // Matches the body's size, so the knot on top has no collision of its own.
    col->size = Vec3(0.55f, 0.7f, 0.55f);
    o->AddComponent<DroppedBag>();
    return o;
  });
}

void RegisterTrashZoneType() {
  RegisterComponentType("TrashZone", [](GameObject& o, const JsonReader& j, TemplateContext& ctx) {
    auto* zone = o.AddComponent<TrashZone>();
    // The link callbacks outlive this call, so they hold a Ref and check it instead of keeping the
    // raw pointer.
    Ref<TrashZone> ref(zone);
    if (j.Has("suckPoint")) {
      const std::string path = j["suckPoint"].String();
      const JsonReader where = j["suckPoint"];
      ctx.Link([ref, path, where](TemplateContext& c) {
        if (TrashZone* z = ref.Get()) z->suckPoint = &c.Resolve(path, where).GetTransform();
      });
    } else if (Transform* child = o.GetTransform().Find("SuckPoint")) {
      zone->suckPoint = child;
    } else {
      // The child may be built after this component: look again once the tree is complete.
      ctx.Link([ref](TemplateContext&) {
        // With no such child even now, suckPoint keeps the value the component started with.
        if (TrashZone* z = ref.Get())
          if (Transform* child = z->GetTransform().Find("SuckPoint")) z->suckPoint = child;
      });
    }
  });
}

void RegisterVacuumPriceType() {
  RegisterComponentType("VacuumPrice", [](GameObject& o, const JsonReader& j, TemplateContext&) {
    // Looked up at once, not in a link step, which is why the vacuum has to come first in the
    // component list.
    StationaryVacuum* v = o.GetComponent<StationaryVacuum>();
    if (!v) j.Fail("a vacuum price needs a StationaryVacuum on the same object (list it after it)");
    const JsonReader cost = j["activationCost"];
    v->activationCost = cost.Int();
    if (v->activationCost < 0) cost.Fail("expected a price of 0 or more");
  });
}

}  // namespace

void RegisterProgressionContent() {
  RegisterDroppedBagTemplate();
  RegisterTrashZoneType();
  RegisterVacuumPriceType();
}

void RegisterVacuumDump() {
  Debug::RegisterDumpSection("vacuums", [] {
    Json a = Json::array();
    if (LevelDescriptor* level = LevelDescriptor::Current)
      for (const Ref<StationaryVacuum>& r : level->stationaryVacuums) {
        StationaryVacuum* v = r.Get();
        if (!v) {
          // A vacuum that is gone still takes a slot, so entry 3 of the dump is always entry 3 of
          // the level's list.
          a.push_back(nullptr);
          continue;
        }
        const Vec3 p = v->GetTransform().Position();
        a.push_back({{"purchased", v->isPurchased},
                     {"outline", v->outline && v->outline->Enabled()},
                     {"position", Json::array({p.x, p.y, p.z})},
                     {"cost", v->activationCost}});
      }
    return a;
  });
}

}  // namespace ms
