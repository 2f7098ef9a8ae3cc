#pragma once
// The debug hooks of one world (platform/debug.h): named operations, the player placer and
// aimer, the dump sections and the fixed widget paths. The app's script harness and state
// dump read them; the game fills them.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "platform/debug.h"

namespace ms::engine {

class DebugService : public Service {
 public:
  DebugService();

  void RegisterCall(const std::string& name, std::function<void()> fn, Component* owner);
  // Runs a registered operation; false when there is none by that name.
  bool Call(const std::string& name);
  bool HasCall(const std::string& name) const;

  void SetPlacer(std::function<void(Vec3, float, float)> fn, Component* owner);
  void SetAimer(std::function<void(Vec3)> fn, Component* owner);
  // False when the game registered no placer / aimer.
  bool Place(Vec3 position, float yaw, float pitch);
  bool Aim(Vec3 target);

  void RegisterSection(const std::string& key, std::function<Json()> fn, Component* owner);
  // The sections by key, in key order.
  std::vector<std::pair<std::string, Json>> Sections();

  void AddWidgetPaths(const std::vector<std::string>& paths);
  const std::vector<std::string>& WidgetPaths() const { return widgetPaths_; }

  void OnComponentDestroyed(Component* c) override;

 private:
  template <class Fn>
  struct Owned {
    Fn fn;
    Component* owner = nullptr;  // identity only: entries go when it is destroyed
  };
  struct Named {
    std::string name;
    Owned<std::function<void()>> call;
  };
  struct Section {
    std::string key;
    Owned<std::function<Json()>> make;
  };
  std::vector<Named> calls_;
  std::vector<Section> sections_;
  Owned<std::function<void(Vec3, float, float)>> placer_;
  Owned<std::function<void(Vec3)>> aimer_;
  std::vector<std::string> widgetPaths_;
};

}  // namespace ms::engine
