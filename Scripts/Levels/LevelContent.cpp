/*
 * Registers one JSON reader per component type, each working in two steps. The reader itself adds
 * the component, checks its plain values and copies them in; references to other objects are
 * resolved in the callback it hands to ctx.Link. Those callbacks capture paths, JSON readers and a
 * Ref to the component by value, so they do not depend on the reader's locals. Faults are reported
 * through Fail on the JSON value concerned, which is why the list indices must keep matching the
 * file.
 */
#include "Scripts/Levels/LevelContent.h"

#include "Scripts/Levels/ContentLimits.h"

#include "Scripts/LeafPhysics/LeafCustomPhysics.h"
#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Sectors/Sector.h"
#include "Scripts/Tools/Bag/DroppedBag.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuum.h"
#include "platform/audio.h"
#include "platform/content.h"
#include "platform/physics.h"  // Layers

namespace ms {

namespace {

// A list of object paths; null entries stay unset.
std::vector<std::string> PathList(const JsonReader& j) {
  content::AtMost(j, 10000, "entries");
  std::vector<std::string> out;
  // A null becomes a one-character marker instead of being dropped, so entry i here is still entry
  // i of the JSON list. An empty string could not serve as the marker, since it is a valid path to
  // the root.
  for (const JsonReader& e : j.Elements()) out.push_back(e.Raw().is_null() ? std::string("\x01") : e.String());
  return out;
}
bool IsUnset(const std::string& p) { return p == "\x01"; }

float NonNegative(const JsonReader& j, const std::string& key, float def) {
  const float v = j.Float(key, def);
  if (v < 0) j[key].Fail("expected a value of 0 or more");
  return v;
}

// A missing key keeps the default, while a present list replaces it entirely: two names give the
// union of their layers, and an empty list gives no layers at all.
LayerMask ReadMask(const JsonReader& j, const std::string& key, LayerMask def) {
  if (!j.Has(key)) return def;
  LayerMask m = LayerMask::None();
  for (const JsonReader& e : j[key].Elements()) {
    const std::string name = e.String();
    const int layer = Layers::NameToLayer(name);
    if (layer < 0) e.Fail("unknown layer \"" + name + "\"");
    m = m | LayerMask::Of(layer);
  }
  return m;
}

}  // namespace

void RegisterFlowContentTypes() {
  RegisterComponentType("LevelDescriptor", [](GameObject& o, const JsonReader& j, TemplateContext& ctx) {
    auto* d = o.AddComponent<LevelDescriptor>();
    d->HeightForDrop = NonNegative(j, "HeightForDrop", 0);
    if (j.Has("playableBounds")) {
      const JsonReader b = j["playableBounds"];
      d->playableMin = b["min"].Vector3();
      d->playableMax = b["max"].Vector3();
      // Written as a negated "below on every axis", so equal values fail as well: a min.y and
      // max.y of 0 would leave a space with no height.
      if (!(d->playableMin.x < d->playableMax.x && d->playableMin.y < d->playableMax.y &&
            d->playableMin.z < d->playableMax.z))
        b.Fail("expected \"min\" below \"max\" on every axis");
      d->hasPlayableBounds = true;
    }
    auto sectors = PathList(j["sectors"]);
    if (sectors.empty()) j["sectors"].Fail("expected at least one sector");
    for (const auto& p : sectors)
      if (IsUnset(p)) j["sectors"].Fail("expected no unset sectors (the save record lists them in order)");
    // These three lists are optional, and a missing one counts as empty; the sectors above are
    // required.
    std::vector<std::string> vacuums = j.Has("stationaryVacuums") ? PathList(j["stationaryVacuums"]) : std::vector<std::string>{};
    std::vector<std::string> cans = j.Has("trashCans") ? PathList(j["trashCans"]) : std::vector<std::string>{};
    std::vector<std::string> zones = j.Has("trashZones") ? PathList(j["trashZones"]) : std::vector<std::string>{};
    const std::string spawn = j.String("playerSpawnPoint", "");
    const JsonReader where = j;
    Ref<LevelDescriptor> ref(d);
    ctx.Link([=](TemplateContext& c) {
      LevelDescriptor* desc = ref.Get();
      for (size_t i = 0; i < sectors.size(); ++i)
        desc->sectors.emplace_back(&c.ResolveComponent<Sector>(sectors[i], where["sectors"][i]));
      // An unset vacuum still takes its place as a null reference, because LevelManager::LoadLevel
      // pairs vacuum i with purchase flag i. With the second of three entries null, the third flag
      // still reaches the third vacuum.
      for (size_t i = 0; i < vacuums.size(); ++i)
        desc->stationaryVacuums.emplace_back(
            IsUnset(vacuums[i]) ? nullptr
                                : &c.ResolveComponent<StationaryVacuum>(vacuums[i], where["stationaryVacuums"][i]));
      // Unset cans and zones are left out, as nothing pairs them by index. The result can be
      // shorter than the JSON list, but i still counts JSON entries, so a fault names the right
      // one.
      for (size_t i = 0; i < cans.size(); ++i)
        if (!IsUnset(cans[i])) desc->trashCans.emplace_back(&c.Resolve(cans[i], where["trashCans"][i]).GetTransform());
      for (size_t i = 0; i < zones.size(); ++i)
        if (!IsUnset(zones[i])) desc->trashZones.emplace_back(&c.Resolve(zones[i], where["trashZones"][i]).GetTransform());
      // Empty means no spawn point here, not the root; LoadLevel then leaves the player where it
      // stands.
      if (!spawn.empty()) desc->playerSpawnPoint = Ref<Transform>(&c.Resolve(spawn, where["playerSpawnPoint"]).GetTransform());
    });
  });

  RegisterComponentType("Sector", [](GameObject& o, const JsonReader& j, TemplateContext& ctx) {
    auto* s = o.AddComponent<Sector>();
    // Optional: a sector without data is counted from its initial leaf count on the level-complete
    // panel.
    if (j.Has("sectorData")) {
      const std::string id = j["sectorData"].String();
      s->_sectorData = SectorData::Find(id);
      if (!s->_sectorData)
        j["sectorData"].Fail("no sector data with id \"" + id + "\" in " + SectorData::kLibraryPath);
    }
    auto systems = PathList(j["particles"]);
    const JsonReader where = j;
    Ref<Sector> ref(s);
    ctx.Link([=](TemplateContext& c) {
      Sector* sector = ref.Get();
      // Unset systems stay in the list as null references, so users of _particles have to check
      // each entry.
      for (size_t i = 0; i < systems.size(); ++i)
        sector->_particles.emplace_back(
            IsUnset(systems[i]) ? nullptr
                                : &c.ResolveComponent<ParticleSystem>(systems[i], where["particles"][i]));
    });
  });

  RegisterComponentType("LeafCustomPhysics", [](GameObject& o, const JsonReader& j, TemplateContext& ctx) {
    auto* p = o.AddComponent<LeafCustomPhysics>();
    // The component's own initial values serve as the defaults, so a missing key changes nothing.
    // Gravity may have either sign; drag may not be negative.
    p->gravity = j.Float("gravity", p->gravity);
    p->drag = NonNegative(j, "drag", p->drag);
    p->groundLayer = ReadMask(j, "groundLayers", p->groundLayer);
    const bool own = !j.Has("leafSystem");
    const std::string path = own ? std::string() : j["leafSystem"].String();
    // Faults are reported at the path when one is given, otherwise at the component itself.
    const JsonReader where = own ? j : j["leafSystem"];
    Ref<LeafCustomPhysics> ref(p);
    GameObject* self = &o;
    ctx.Link([=](TemplateContext& c) {
      // The object's own system is looked up in the link step too, since it may be added to the
      // object after this component. Only this lookup can give null; ResolveComponent returns a
      // reference.
      ParticleSystem* ps = own ? self->GetComponent<ParticleSystem>() : &c.ResolveComponent<ParticleSystem>(path, where);
      if (!ps) where.Fail("LeafCustomPhysics needs a ParticleSystem on its object or a \"leafSystem\" path");
      ref->leafSystem = Ref<ParticleSystem>(ps);
    });
  });

  RegisterComponentType("StationaryVacuum", [](GameObject& o, const JsonReader& j, TemplateContext& ctx) {
    auto* v = o.AddComponent<StationaryVacuum>();
    v->suctionRadius = NonNegative(j, "suctionRadius", v->suctionRadius);
    v->consumeRadius = NonNegative(j, "consumeRadius", v->consumeRadius);
    v->suckForce = j.Float("suckForce", v->suckForce);
    v->activationCost = j.Int("activationCost", v->activationCost);
    // A price of 0 is accepted.
    if (v->activationCost < 0) j["activationCost"].Fail("expected a price of 0 or more");
    v->scaleMultiplier = NonNegative(j, "scaleMultiplier", v->scaleMultiplier);
    v->breathDuration = NonNegative(j, "breathDuration", v->breathDuration);
    // Each reference is optional; "" names the template's root.
    const JsonReader where = j;
    Ref<StationaryVacuum> ref(v);
    // Presence is tested for each key, so a missing one leaves its reference as the component had
    // it, while a present but empty one resolves to the root.
    ctx.Link([=](TemplateContext& c) {
      StationaryVacuum* vac = ref.Get();
      if (where.Has("suctionPoint"))
        vac->suctionPoint = Ref<Transform>(&c.Resolve(where["suctionPoint"].String(), where["suctionPoint"]).GetTransform());
      if (where.Has("outline"))
        vac->outline = Ref<Outline>(&c.ResolveComponent<Outline>(where["outline"].String(), where["outline"]));
      if (where.Has("visualModel"))
        vac->visualModel = Ref<Transform>(&c.Resolve(where["visualModel"].String(), where["visualModel"]).GetTransform());
      if (where.Has("audioSource"))
        vac->_audioSource =
            Ref<AudioSource>(&c.ResolveComponent<AudioSource>(where["audioSource"].String(), where["audioSource"]));
    });
  });

  RegisterComponentType("DroppedBag", [](GameObject& o, const JsonReader& j, TemplateContext&) {
    auto* b = o.AddComponent<DroppedBag>();
    // Both ends of the range are allowed, and a missing count means an empty bag. For bags
    // restored from a save, LoadLevel overwrites this value with the saved count.
    b->leafCount = content::IntIn(j, "leafCount", 0, 0, content::kMaxLeafCount, "a leaf count");
  });

}

}  // namespace ms
