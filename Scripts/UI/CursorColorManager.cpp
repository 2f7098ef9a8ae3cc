/*
 * Tints the crosshair image for the current tool and remembers the last state, so repeated calls
 * with the same colour return early. One published instance serves the callers.
 */
#include "Scripts/UI/CursorColorManager.h"

namespace ms {

CursorColorManager* CursorColorManager::Instance = nullptr;

const char* CursorStateName(CursorColorManager::CursorState s) {
  switch (s) {
    case CursorColorManager::CursorState::Default: return "Default";
    case CursorColorManager::CursorState::Red: return "Red";
    case CursorColorManager::CursorState::Green: return "Green";
  }
  return "";
}

void CursorColorManager::OnCreate() {
  // A duplicate leaves before publishing itself, and the check in OnDestroy then keeps its removal
  // from clearing the first manager's Instance.
  if (Instance && Instance != this) {
    Destroy(&Object());
    return;
  }
  Instance = this;
}

void CursorColorManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void CursorColorManager::SetRedColor() {
  if (_currentState == CursorState::Red) return;
  if (Image* img = cursorImage.Get()) img->color = Color{1, 0, 0, 1};
  _currentState = CursorState::Red;
}

void CursorColorManager::SetGreenColor() {
  if (_currentState == CursorState::Green) return;
  if (Image* img = cursorImage.Get()) img->color = Color{0, 1, 0, 1};
  _currentState = CursorState::Green;
}

}  // namespace ms
