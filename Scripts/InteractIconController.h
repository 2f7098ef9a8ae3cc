#pragma once
// The icon on the action button: a finger when something to interact with is in view or a
// tied bag is carried, otherwise the current tool. Sprites are applied only on a change.
#include <cstdint>
#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class InteractIconController : public Component {
 public:
  enum class IconType : std::int32_t { None = 0, Hand = 1, Rake = 2, Blower = 3, Finger = 4 };

  static InteractIconController* Instance;
  Ref<Image> buttonImage;
  Ref<Image> buttonImage2;
  std::string handSprite, rakeSprite, blowerSprite, fingerSprite;

  void RefreshIcon();
  void SetInteractableState(bool isInteractable);
  void ApplySprite();
  IconType CurrentIcon() const { return _currentIcon; }
  bool IsLookingAtInteractable() const { return _isLookingAtInteractable; }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  IconType _currentIcon = IconType::None;
  bool _isLookingAtInteractable = false;
};

const char* IconTypeName(InteractIconController::IconType t);

}  // namespace ms
