/*
 * Derives a widget's height from the number of active children in a group.
 */
#include "Scripts/UI/FitHeight.h"

namespace ms {

float FitHeight::Height() const {
  GameObject* g = group.Get();
  if (!g || !g->ActiveSelf()) return baseHeight;
  int rows = 0;
  const Transform& t = g->GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) {
    const GameObject& c = t.Child(i)->Object();
    if (c.ActiveSelf() && !c.IsBeingDestroyed()) ++rows;
  }
  // Three rows of 40 on a base of 100 with padding 10 give 230.
  return rows > 0 ? baseHeight + padding + rowHeight * static_cast<float>(rows) : baseHeight;
}

void FitHeight::Apply() {
  if (auto* w = Object().GetComponent<Widget>()) w->sizeDelta.y = Height();
}

}  // namespace ms
