/*
 * Fits a widget's width and centre into the free band its visible neighbours leave inside the
 * parent's rectangle. Resolve turns the paths into handles once, and Apply redoes the arithmetic
 * from live rectangles.
 */
#include "Scripts/UI/FitBetween.h"

#include <algorithm>

namespace ms {

void FitBetween::OnStart() {
  Resolve();
  Apply();
}

void FitBetween::Resolve() {
  _resolved = true;
  _left.clear();
  _right.clear();
  for (const std::string& p : leftOf)
    if (GameObject* o = UI::Find(p)) _left.emplace_back(o);
  for (const std::string& p : rightOf)
    if (GameObject* o = UI::Find(p)) _right.emplace_back(o);
}

void FitBetween::Apply() {
  Widget* w = Object().GetComponent<Widget>();
  if (!w) return;
  if (!_resolved) Resolve();
  const GameObject* parent = Object().ParentObject();
  const Widget* pw = parent ? parent->GetComponent<Widget>() : nullptr;
  if (!pw) return;
  const Rect area = pw->CanvasRect();
  float lo = area.min.x, hi = area.max.x;
  for (const Ref<GameObject>& r : _left)
    if (const GameObject* o = r.Get(); o && o->ActiveInHierarchy())
      if (const Widget* s = o->GetComponent<Widget>()) lo = std::max(lo, s->CanvasRect().max.x + gap);
  for (const Ref<GameObject>& r : _right)
    if (const GameObject* o = r.Get(); o && o->ActiveInHierarchy())
      if (const Widget* s = o->GetComponent<Widget>()) hi = std::min(hi, s->CanvasRect().min.x - gap);
  // With an area of 0 to 1440, lo 524 and hi 1440, the width is 760 and the centre moves from 720
  // to 904 (524 + 380).
  const float width = std::max(minWidth, std::min(maxWidth, hi - lo));
  const float middle = (area.min.x + area.max.x) * 0.5f;
  float centre = middle;
  if (hi - lo >= width) {
    centre = std::max(centre, lo + width * 0.5f);
    centre = std::min(centre, hi - width * 0.5f);
  } else {
    centre = (lo + hi) * 0.5f;  // no room: as fair to both sides as it can be
  }
  w->sizeDelta.x = width;
  // The position counts from the anchor: with anchor 0.5 that centre of 904 becomes 184.
  w->anchoredPosition.x = centre - (area.min.x + w->anchorMin.x * (area.max.x - area.min.x));
}

}  // namespace ms
