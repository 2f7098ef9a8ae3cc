#pragma once
// Opens and closes the game's menu panel (language, volumes, privacy, player options).
#include "platform/scene.h"

namespace ms {

class UIMenuPanel : public Component {
 public:
  Ref<GameObject> _panelMenu;

  // Plays the button sound, then shows (true) or hides (false) the menu.
  void OpenPanel(bool isOpen);
};

}  // namespace ms
