/*
 * Switches the menu panel; the click sounds even when no panel is assigned.
 */
#include "Scripts/UI/UIMenuPanel.h"

#include "Scripts/Audio/AudioManager.h"

namespace ms {

void UIMenuPanel::OpenPanel(bool isOpen) {
  if (AudioManager::Instance) AudioManager::Instance->PlaySound(SoundType::UIbutton);
  if (_panelMenu) _panelMenu->SetActive(isOpen);
}

}  // namespace ms
