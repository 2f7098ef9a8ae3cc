#pragma once
// The crosshair in the middle of the screen: red or green as the current tool says. It keeps
// its authored colour until a tool first sets it. The first manager stays; a later one
// destroys its own object.
#include <cstdint>

#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class CursorColorManager : public Component {
 public:
  enum class CursorState : std::int32_t { Default = 0, Red = 1, Green = 2 };

  static CursorColorManager* Instance;
  Ref<Image> cursorImage;

  void SetRedColor();
  void SetGreenColor();
  CursorState State() const { return _currentState; }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  CursorState _currentState = CursorState::Default;
};

const char* CursorStateName(CursorColorManager::CursorState s);

}  // namespace ms
