// Object trees from JSON templates (platform/content.h), and the readers of the engine's own
// component types.
#include "platform/content.h"

#include <map>
#include <mutex>

#include "engine/core/world.h"
#include "engine/physics/physics_content.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/outline.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace ms {

namespace {

// Builds object trees from JSON. BuildFromJson makes sure the engine's readers are registered,
// then BuildNode walks the description from parent to children, finds each component's reader by
// its "type" in this one shared map and lets it create and fill the component. Readers that refer
// to other objects queue a function with Context::Link; the queue runs once the whole tree stands,
// when Resolve can find any path in it. An exception on the way destroys the partial tree and goes
// on to the caller. The map is made on first use, so registration may come early in the program's
// start.
std::map<std::string, ComponentReader>& Registry() {
  static std::map<std::string, ComponentReader> r;
  return r;
}

// Clamping before the conversion keeps bright colours from wrapping around in a byte: 2.0 gives
// 255, and 0.5 gives 127.5, rounded to 128.
Color32 ToColor32(Color c) {
  auto ch = [](float v) {
    return static_cast<std::uint8_t>(std::lround(math::Clamp01(v) * 255.f));
  };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

ShapeKind ReadShape(const JsonReader& j) {
  std::string s = j.String();
  static const std::map<std::string, ShapeKind> kinds = {
      {"box", ShapeKind::Box},     {"cylinder", ShapeKind::Cylinder}, {"sphere", ShapeKind::Sphere},
      {"cone", ShapeKind::Cone},   {"plane", ShapeKind::Plane},       {"leaf", ShapeKind::Leaf}};
  auto it = kinds.find(s);
  // The dereference below relies on Fail not returning.
  if (it == kinds.end()) j.Fail("expected one of box, cylinder, sphere, cone, plane, leaf");
  return it->second;
}

void RegisterEngineTypes() {
  static bool done = false;
  if (done) return;
  // Set before any registration: RegisterComponentType calls this function too, so a reader
  // registered through it from within would otherwise start the whole thing again.
  done = true;
  engine::RegisterPhysicsComponentTypes();
  auto& r = Registry();
  // The readers below share a pattern: the new component's own value is passed as the fallback, so
  // a key left out of the template keeps the component's default.
  r["ShapeRenderer"] = [](GameObject& o, const JsonReader& j, TemplateContext&) {
    auto* c = o.AddComponent<ShapeRenderer>();
    if (j.Has("shape")) c->shape = ReadShape(j["shape"]);
    c->center = j.Vector3("center", c->center);
    c->size = j.Vector3("size", c->size);
    c->color = j.ColorValue("color", c->color);
  };
  r["Environment"] = [](GameObject& o, const JsonReader& j, TemplateContext&) {
    auto* c = o.AddComponent<Environment>();
    c->skyTop = j.ColorValue("skyTop", c->skyTop);
    c->skyHorizon = j.ColorValue("skyHorizon", c->skyHorizon);
    c->sunDirection = j.Vector3("sunDirection", c->sunDirection);
    c->sunColor = j.ColorValue("sunColor", c->sunColor);
    c->ambient = j.ColorValue("ambient", c->ambient);
  };
  r["ParticleSystem"] = [](GameObject& o, const JsonReader& j, TemplateContext&) {
    auto* c = o.AddComponent<ParticleSystem>();
    // A system holds at most 100,000 particles: what a save may list for it, and what a frame
    // can move.
    constexpr int kMaxParticles = 100000;
    c->maxParticles = j.Int("maxParticles", c->maxParticles);
    // The value is already stored when it is checked; that does no harm, since a failure here
    // takes down the whole tree in BuildFromJson.
    if (c->maxParticles < 0 || c->maxParticles > kMaxParticles)
      j["maxParticles"].Fail("expected a count from 0 to " + std::to_string(kMaxParticles));
    c->emitOnPlay = j.Int("emitOnPlay", c->emitOnPlay);
    if (c->emitOnPlay < 0 || c->emitOnPlay > kMaxParticles)
      j["emitOnPlay"].Fail("expected a count from 0 to " + std::to_string(kMaxParticles));
    c->playOnStart = j.Bool("playOnStart", c->playOnStart);
    ParticleSpawnShape& s = c->shape;
    s.boxCenter = j.Vector3("boxCenter", s.boxCenter);
    s.boxSize = j.Vector3("boxSize", s.boxSize);
    if (j.Has("palette")) {
      // A palette in the template replaces the default one instead of adding to it. Its length is
      // checked before any colour is converted, and an empty list is refused, so a given palette
      // leaves 1 to 256 colours.
      s.palette.clear();
      if (j["palette"].IsArray() && j["palette"].Size() > 256) j["palette"].Fail("expected at most 256 colours");
      for (auto& col : j["palette"].Elements()) s.palette.push_back(ToColor32(col.ColorValue()));
      if (s.palette.empty()) j["palette"].Fail("expected at least one colour");
    }
    s.minSize = j.Float("minSize", s.minSize);
    s.maxSize = j.Float("maxSize", s.maxSize);
    // Compared after both are read, so a template that gives just one of them is held against the
    // default of the other.
    if (s.minSize > s.maxSize) j["minSize"].Fail("expected minSize <= maxSize");
    s.minRotation = j.Vector3("minRotation", s.minRotation);
    s.maxRotation = j.Vector3("maxRotation", s.maxRotation);
    s.lifetime = j.Float("lifetime", s.lifetime);
  };
  r["Outline"] = [](GameObject& o, const JsonReader& j, TemplateContext&) {
    auto* c = o.AddComponent<Outline>();
    c->color = j.ColorValue("color", c->color);
    c->width = j.Float("width", c->width);
    // The fallback is a plain false, not the component's own state: an outline stays off unless
    // the template turns it on.
    c->SetEnabled(j.Bool("enabled", false));
  };
  r["WorldText"] = [](GameObject& o, const JsonReader& j, TemplateContext&) {
    auto* c = o.AddComponent<WorldText>();
    c->text = j.String("text", c->text);
    c->height = j.Float("height", c->height);
    c->color = j.ColorValue("color", c->color);
  };
  r["Camera"] = [](GameObject& o, const JsonReader& j, TemplateContext&) {
    auto* c = o.AddComponent<Camera>();
    c->fieldOfView = j.Float("fieldOfView", c->fieldOfView);
  };
  r["AudioSource"] = [](GameObject& o, const JsonReader& j, TemplateContext&) {
    auto* c = o.AddComponent<AudioSource>();
    if (j.Has("clip")) c->clip = Audio::LoadClip(j["clip"].String());
    c->volume = j.Float("volume", c->volume);
    c->pitch = j.Float("pitch", c->pitch);
    c->loop = j.Bool("loop", c->loop);
    c->playOnStart = j.Bool("playOnStart", c->playOnStart);
    c->spatial = j.Bool("spatial", c->spatial);
  };
  r["VirtualCamera"] = [](GameObject& o, const JsonReader& j, TemplateContext&) {
    auto* c = o.AddComponent<VirtualCamera>();
    c->fieldOfView = j.Float("fieldOfView", c->fieldOfView);
  };
}

// The state of one BuildFromJson call: the root of the tree and the links waiting for it.
// BuildNode passes the same one down to all children.
class Context : public TemplateContext {
 public:
  explicit Context(std::string file) : file_(std::move(file)) {}
  void Link(std::function<void(TemplateContext&)> fn) override { links_.push_back(std::move(fn)); }
  // Paths start at the root of this build, not at the object that holds the reference; an empty
  // path means the root itself. A path that leads nowhere fails at the JSON value given as
  // `where`, so the message can point to it.
  GameObject& Resolve(const std::string& path, const JsonReader& where) override {
    if (!root_) where.Fail("reference resolved before the template was built");
    if (path.empty()) return *root_;
    Transform* t = root_->GetTransform().Find(path);
    if (!t) where.Fail("no object at path \"" + path + "\" in this template");
    return t->Object();
  }
  void RunLinks() {
    for (size_t i = 0; i < links_.size(); ++i) links_[i](*this);
    links_.clear();
  }
  // Set by BuildNode as soon as the first object exists, before its components are read, so that
  // BuildFromJson can destroy the tree when a later step fails.
  GameObject* root_ = nullptr;

 private:
  std::string file_;
  std::vector<std::function<void(TemplateContext&)>> links_;
};

// Takes a number or a name. Numbers must lie in 0..31; for names, a negative answer from
// NameToLayer means there is no such layer.
int ReadLayer(const JsonReader& j) {
  if (j.Raw().is_number_integer()) {
    int l = j.Int();
    if (l < 0 || l > 31) j.Fail("expected a layer 0..31");
    return l;
  }
  std::string name = j.String();
  int l = Layers::NameToLayer(name);
  if (l < 0) j.Fail("unknown layer \"" + name + "\"");
  return l;
}

GameObject* BuildNode(const JsonReader& j, Transform* parent, Context& ctx) {
  if (!j.IsObject()) j.Fail("expected an object description");
  GameObject* o = nullptr;
  if (j.Has("template")) {
    std::string path = j["template"].String();
    const Template* t = LoadTemplate(path);
    if (!t) j["template"].Fail("no template at \"" + path + "\"");
    // The nested template is built first and this node's keys are laid over it: name, position,
    // layer and the like replace what it set when they are present, while components and children
    // are added to what it already has.
    o = t->Build(parent);
    if (!o) j["template"].Fail("template \"" + path + "\" built nothing");
    if (j.Has("name")) o->SetName(j["name"].String());
  } else {
    o = CreateObject(j.String("name", "Object"), parent);
  }
  // Children find this already set, so the topmost object remains the root that paths start from.
  if (!ctx.root_) ctx.root_ = o;
  Transform& t = o->GetTransform();
  if (j.Has("position")) t.SetLocalPosition(j["position"].Vector3());
  if (j.Has("rotation")) t.SetLocalRotation(math::Euler(j["rotation"].Vector3()));
  if (j.Has("scale")) t.SetLocalScale(j["scale"].Vector3());
  if (j.Has("layer")) o->SetLayer(ReadLayer(j["layer"]));
  if (j.Has("tag")) o->SetTag(j["tag"].String());
  if (j.Has("components")) {
    for (const JsonReader& cj : j["components"].Elements()) {
      std::string type = cj["type"].String();
      auto it = Registry().find(type);
      if (it == Registry().end()) cj["type"].Fail("unknown component type \"" + type + "\"");
      // The reader gets the component's own JSON, not the node's, and may queue links on ctx for
      // objects that are not built yet.
      it->second(*o, cj, ctx);
    }
  }
  if (j.Has("children"))
    for (const JsonReader& ch : j["children"].Elements()) BuildNode(ch, &t, ctx);
  // Comes last, after the components and children are in place. Only false acts: "active": true
  // does not switch on an object that a nested template left inactive.
  if (j.Has("active") && !j["active"].Bool()) o->SetActive(false);
  return o;
}

}  // namespace

// The engine's types go in first, so a game's reader of the same name replaces the engine's. The
// other way round, the engine's later registration would overwrite the game's.
void RegisterComponentType(const std::string& typeName, ComponentReader reader) {
  RegisterEngineTypes();
  Registry()[typeName] = std::move(reader);
}

bool IsComponentTypeRegistered(const std::string& typeName) {
  RegisterEngineTypes();
  return Registry().count(typeName) > 0;
}

GameObject* BuildFromJson(const JsonReader& root, Transform* parent) {
  RegisterEngineTypes();
  engine::World& w = engine::World::Current();
  // Each BeginBuild needs its EndBuild, on the failing path too, hence the catch below.
  w.BeginBuild();
  Context ctx(root.File());
  GameObject* o = nullptr;
  try {
    o = BuildNode(root, parent, ctx);
    // Still inside the build, but after the last child, so a component may refer to an object
    // described further down the template.
    ctx.RunLinks();
  } catch (...) {
    // `o` is still null when BuildNode throws, so the root comes from the context. It is null
    // there too if the failure came before the first object was made.
    if (ctx.root_) Destroy(ctx.root_);
    w.EndBuild();
    throw;
  }
  w.EndBuild();
  return o;
}

}  // namespace ms
