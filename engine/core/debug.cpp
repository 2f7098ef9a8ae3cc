// The debug hooks of platform/debug.h, kept per world by DebugService.
#include <algorithm>

#include "engine/core/debug_service.h"

namespace ms::engine {

namespace {
// Keeps hooks under a name or key together with the component that owns them, and runs them on
// request. Registering a name again replaces both the function and its owner. When a component is
// destroyed, OnComponentDestroyed drops the hooks it owned, so their functions are not called
// after it is gone. "Quit" is there from the start and comes back when a game's own version goes.
// The functions in ms::Debug pass their arguments to the service of the world that is current at
// the time of the call.
void DefaultQuit() { World::Current().RequestQuit(); }
}  // namespace

DebugService::DebugService() { RegisterCall("Quit", DefaultQuit, nullptr); }

void DebugService::RegisterCall(const std::string& name, std::function<void()> fn,
                                Component* owner) {
  // Replacing in place keeps one entry per name. The function may be empty; HasCall and Call then
  // treat the name as not registered.
  for (auto& n : calls_) {
    if (n.name == name) {
      n.call = {std::move(fn), owner};
      return;
    }
  }
  calls_.push_back({name, {std::move(fn), owner}});
}

bool DebugService::HasCall(const std::string& name) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Named& n) { return n.name == name && n.call.fn; });
}

bool DebugService::Call(const std::string& name) {
  for (auto& n : calls_) {
    if (n.name == name && n.call.fn) {
      auto fn = n.call.fn;  // the call may register or drop hooks
      fn();
      return true;
    }
  }
  return false;
}

void DebugService::SetPlacer(std::function<void(Vec3, float, float)> fn, Component* owner) {
  placer_ = {std::move(fn), owner};
}
void DebugService::SetAimer(std::function<void(Vec3)> fn, Component* owner) {
  aimer_ = {std::move(fn), owner};
}
bool DebugService::Place(Vec3 position, float yaw, float pitch) {
  if (!placer_.fn) return false;
  // Run from a copy, as in Call: the function may set a new placer, which would otherwise destroy
  // it while it runs. Aim does the same.
  auto fn = placer_.fn;
  fn(position, yaw, pitch);
  return true;
}
bool DebugService::Aim(Vec3 target) {
  if (!aimer_.fn) return false;
  auto fn = aimer_.fn;
  fn(target);
  return true;
}

void DebugService::RegisterSection(const std::string& key, std::function<Json()> fn,
                                   Component* owner) {
  // The list stays sorted by key, which this search needs and which gives Sections() its order. It
  // finds either the entry to replace or the place to insert: with "a" and "c" present, "b" goes
  // in before "c".
  auto it = std::lower_bound(sections_.begin(), sections_.end(), key,
                             [](const Section& s, const std::string& k) { return s.key < k; });
  if (it != sections_.end() && it->key == key) {
    it->make = {std::move(fn), owner};
    return;
  }
  sections_.insert(it, Section{key, {std::move(fn), owner}});
}

std::vector<std::pair<std::string, Json>> DebugService::Sections() {
  std::vector<std::pair<std::string, Json>> out;
  // Copy the makers first: a section's function may register another section.
  std::vector<std::pair<std::string, std::function<Json()>>> makers;
  // A section registered while the makers run is therefore missing from this result and shows up
  // in the next one.
  for (auto& s : sections_)
    if (s.make.fn) makers.emplace_back(s.key, s.make.fn);
  out.reserve(makers.size());
  for (auto& [key, fn] : makers) out.emplace_back(key, fn());
  return out;
}

// Paths keep the order in which they first came, and repeats within one list are dropped too: "a",
// "b", "a" adds two. They have no owner, so they stay when components go.
void DebugService::AddWidgetPaths(const std::vector<std::string>& paths) {
  for (auto& p : paths)
    if (std::find(widgetPaths_.begin(), widgetPaths_.end(), p) == widgetPaths_.end())
      widgetPaths_.push_back(p);
}

// Expects a real component: null would match the hooks registered without an owner.
void DebugService::OnComponentDestroyed(Component* c) {
  std::erase_if(calls_, [c](const Named& n) { return n.call.owner == c; });
  // Must follow the erase above, since the default may go in only after the destroyed component's
  // "Quit" is out. HasCall is also false for a "Quit" with an empty function, which the default
  // then replaces.
  if (!HasCall("Quit")) RegisterCall("Quit", DefaultQuit, nullptr);  // a game's Quit went
  std::erase_if(sections_, [c](const Section& s) { return s.make.owner == c; });
  if (placer_.owner == c) placer_ = {};
  if (aimer_.owner == c) aimer_ = {};
}

}  // namespace ms::engine

namespace ms::Debug {

using engine::DebugService;
using engine::World;

// Hooks belong to one world: after a change of world they must be registered again to be found
// there.
void RegisterCall(const std::string& name, std::function<void()> fn, Component* owner) {
  World::Current().Get<DebugService>().RegisterCall(name, std::move(fn), owner);
}
void SetPlayerPlacer(std::function<void(Vec3, float, float)> fn, Component* owner) {
  World::Current().Get<DebugService>().SetPlacer(std::move(fn), owner);
}
void SetPlayerAimer(std::function<void(Vec3)> fn, Component* owner) {
  World::Current().Get<DebugService>().SetAimer(std::move(fn), owner);
}
void RegisterDumpSection(const std::string& key, std::function<Json()> fn, Component* owner) {
  World::Current().Get<DebugService>().RegisterSection(key, std::move(fn), owner);
}
void RegisterWidgetPaths(const std::vector<std::string>& paths) {
  World::Current().Get<DebugService>().AddWidgetPaths(paths);
}

}  // namespace ms::Debug
