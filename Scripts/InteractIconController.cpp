/*
 * Chooses the action button's icon from the interactable flag and ToolManager's state, and puts
 * its sprite on up to two images. Nothing here polls: a change of tool or bag shows only once
 * RefreshIcon is called.
 */
#include "Scripts/InteractIconController.h"

#include "Scripts/Tools/ToolManager.h"

namespace ms {

InteractIconController* InteractIconController::Instance = nullptr;

const char* IconTypeName(InteractIconController::IconType t) {
  using I = InteractIconController::IconType;
  switch (t) {
    case I::None: return "None";
    case I::Hand: return "Hand";
    case I::Rake: return "Rake";
    case I::Blower: return "Blower";
    case I::Finger: return "Finger";
  }
  return "";
}

void InteractIconController::OnCreate() { Instance = this; }

void InteractIconController::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// The icon starts as None, which RefreshIcon never chooses, so this first call always applies a
// sprite.
void InteractIconController::OnStart() { RefreshIcon(); }

void InteractIconController::RefreshIcon() {
  ToolManager* tm = ToolManager::Instance;
  IconType next;
  // The finger comes before any tool: with the rake in use and a bag held, the finger shows.
  if (_isLookingAtInteractable || (tm && tm->isHoldingBag)) {
    next = IconType::Finger;
  } else if (!tm) {
    next = IconType::Hand;
  } else {
    switch (tm->currentTool) {
      case ToolType::Blower: next = IconType::Blower; break;
      case ToolType::Rake: next = IconType::Rake; break;
      default: next = IconType::Hand; break;
    }
  }
  if (next == _currentIcon) return;
  _currentIcon = next;
  ApplySprite();
}

void InteractIconController::SetInteractableState(bool isInteractable) {
  // Repeated calls with the same state cost only this comparison.
  if (isInteractable == _isLookingAtInteractable) return;
  _isLookingAtInteractable = isInteractable;
  RefreshIcon();
}

void InteractIconController::ApplySprite() {
  const std::string* sprite = nullptr;
  switch (_currentIcon) {
    case IconType::Hand: sprite = &handSprite; break;
    case IconType::Rake: sprite = &rakeSprite; break;
    case IconType::Blower: sprite = &blowerSprite; break;
    case IconType::Finger: sprite = &fingerSprite; break;
    case IconType::None: return;
  }
  if (!sprite) return;
  // Either image may be missing; the other is still updated.
  if (Image* a = buttonImage.Get()) a->sprite = *sprite;
  if (Image* b = buttonImage2.Get()) b->sprite = *sprite;
}

}  // namespace ms
