#pragma once
// A short notice across the top of the HUD ("HUD/Notice", its line in "HUD/Notice/Text"): what
// the player must know and the game cannot mend alone ("Progress could not be saved: disk
// full", "Progress will not be kept"). Any part may post one under a key of its own and clear
// it again; the notice shows the newest posted key and hides when every key is cleared. A
// notice may also end by itself after some seconds. Texts are localization terms with named
// parameters, shown again in the new language when the language changes.
#include <map>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class HudNotice : public Component {
 public:
  static HudNotice* Instance;

  Ref<GameObject> panel;  // shown while a notice is posted
  Ref<Text> label;        // its line

  // Shows the term under `key`, replacing what that key showed. seconds > 0: cleared by
  // itself after that many seconds; 0: until Clear(key).
  void Post(const std::string& key, const std::string& term,
            const std::map<std::string, std::string>& params = {}, float seconds = 0);
  void Clear(const std::string& key);
  bool IsPosted(const std::string& key) const;
  // The line shown now ("" when hidden).
  std::string Shown() const;

  // Makes the notice's widgets under the HUD root and the component on the root itself (so
  // its timers run while the panel is hidden).
  static HudNotice* Build(GameObject& hud);

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  struct Entry {
    std::string key, term;
    std::map<std::string, std::string> params;
    float secondsLeft = 0;  // 0: no time limit
  };
  void Refresh();
  std::vector<Entry> _entries;  // oldest first; the last one shows
  SubscriptionId _languageSub = 0;
  bool _subscribed = false;
};

}  // namespace ms
