// The state dump.
#include "app/dump.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

#include "engine/core/debug_service.h"
#include "platform/ui.h"

namespace ms::app {
namespace {

// Json keeps keys sorted; the dump keeps the order it was built in.
OJson ToOrdered(const Json& j) {
  // Scalars keep their own JSON type, so a whole number stays whole in the dump instead of turning
  // into a double. Each nested object is built anew as OJson, which writes its keys in the order
  // they are added here.
  switch (j.type()) {
    case Json::value_t::object: {
      OJson o = OJson::object();
      for (auto it = j.begin(); it != j.end(); ++it) o[it.key()] = ToOrdered(it.value());
      return o;
    }
    case Json::value_t::array: {
      OJson a = OJson::array();
      for (const auto& e : j) a.push_back(ToOrdered(e));
      return a;
    }
    case Json::value_t::string: return j.get<std::string>();
    case Json::value_t::boolean: return j.get<bool>();
    case Json::value_t::number_integer: return j.get<std::int64_t>();
    case Json::value_t::number_unsigned: return j.get<std::uint64_t>();
    case Json::value_t::number_float: return j.get<double>();
    // Null lands here, and so would a binary or discarded value, which the dump also shows as
    // null.
    default: return nullptr;
  }
}

// Visits every widget object under the canvas roots in tree order with its path.
void ForEachWidget(engine::World& world,
                   const std::function<void(GameObject&, const std::string&)>& fn) {
  std::function<void(GameObject&, const std::string&)> visit = [&](GameObject& o,
                                                                    const std::string& path) {
    // Returning before the child loop prunes the whole subtree, not just this object. The
    // empty-name test comes first so that Name()[0] is read only when there is a character.
    if (o.IsBeingDestroyed() || (!o.Name().empty() && o.Name()[0] == '_')) return;
    if (o.GetComponent<Widget>() || o.GetComponent<Canvas>()) fn(o, path);
    const Transform& t = o.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
      GameObject& c = t.Child(i)->Object();
      visit(c, path + "/" + c.Name());
    }
  };
  for (GameObject* r : world.Roots())
    if (r && r->GetComponent<Canvas>()) visit(*r, r->Name());
}

}  // namespace

OJson DumpWidgets(engine::World& world) {
  OJson widgets = OJson::object();
  ForEachWidget(world, [&](GameObject& o, const std::string& path) {
    // Only this entry is skipped. The walk still goes on to the second sibling's children, and
    // those are added when their paths are not taken yet.
    if (widgets.contains(path)) return;  // the first of two same-named siblings, as Find does
    OJson w = OJson::object();
    w["visible"] = o.ActiveInHierarchy();
    const Button* b = o.GetComponent<Button>();
    const Slider* s = o.GetComponent<Slider>();
    // The key is written even when there is no control, so a script can compare it with null
    // instead of failing on a missing key. A button's flag wins over a slider's on the same
    // object.
    if (b) w["interactable"] = b->interactable;
    else if (s) w["interactable"] = s->interactable;
    else w["interactable"] = nullptr;
    if (const Text* t = o.GetComponent<Text>()) w["text"] = t->text;
    else w["text"] = nullptr;
    if (s) w["value"] = s->Value();
    widgets[path] = std::move(w);
  });
  return widgets;
}

std::vector<std::string> WidgetPaths(engine::World& world) {
  std::vector<std::string> out;
  // No duplicates are dropped here, so two same-named siblings give the same path twice.
  ForEachWidget(world, [&](GameObject&, const std::string& path) { out.push_back(path); });
  return out;
}

OJson MakeDump(engine::World& world) {
  OJson d = OJson::object();
  d["frame"] = world.FrameCount();
  d["time"] = world.Time();
  d["scene"] = world.SceneName();
  for (auto& [key, value] : world.Get<engine::DebugService>().Sections()) {
    // These four keys belong to the dump itself; a registered section of the same name is left out
    // rather than overwriting them.
    if (key == "frame" || key == "time" || key == "scene" || key == "widgets") continue;
    d[key] = ToOrdered(value);
  }
  d["widgets"] = DumpWidgets(world);
  return d;
}

bool WriteDump(const OJson& dump, const std::string& file, std::string& why) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    why = std::string("cannot write ") + file + ": " + std::strerror(errno);
    return false;
  }
  // The replace handler turns invalid UTF-8 into the replacement character, where the default
  // handler would throw.
  out << dump.dump(2, ' ', false, OJson::error_handler_t::replace) << '\n';
  // Flushing before the check makes errors of the buffered write, such as a full disk, show in the
  // stream's state.
  out.flush();
  if (!out) {
    why = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace ms::app
