#pragma once
// Moving progress from the menu. Export saves the game, then writes the player's progress to
// maplesweep-progress.json in the data folder and hands it to the player (the desktop: it says
// where; the browser: the file is downloaded). Import asks the player for a file where the
// platform can (the browser's file picker: the chosen file arrives as a drop); otherwise it
// takes a progress file dropped onto the window (a drop at any time opens the question at
// once) or, without one, the file of that name in the data folder; it checks the file by the loading rules (every
// key of the store sound, the save record without a fault) and asks before it replaces
// anything. On yes the progress there now is kept as prefs.json.bak, the new one is stored,
// and the game scene starts again on it. A file that cannot be used changes nothing and says
// why in the menu.
#include <string>

#include "platform/event.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class ProgressTransfer : public Component {
 public:
  static ProgressTransfer* Instance;
  static constexpr const char* kFileName = "maplesweep-progress.json";

  Ref<Text> status;              // one line in the menu: what the last export or import did
  Ref<GameObject> confirmPanel;  // the question before an import
  Ref<Text> question;

  void Export();
  // The menu's import button: the player's choice where they can be asked, else the file
  // dropped last, else the one in the data folder.
  void Import();
  // Checks `file` and, when it can be used, asks; otherwise says why.
  void Offer(const std::string& file);
  void Confirm();
  void Cancel();
  const std::string& Pending() const { return pending_; }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void Say(const std::string& term, const std::string& value);

  std::string pending_;  // the checked file the question is about
  std::string dropped_;  // the file dropped last
  Subscription<std::string> dropSub_;
};

}  // namespace ms
