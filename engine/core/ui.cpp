// Interface widgets: layout on the reference canvas, visibility, buttons, sliders, finding
// widgets by path, hit-testing and the screen <-> canvas mapping (platform/ui.h).
#include <algorithm>
#include <cmath>

#include "engine/core/ui_layout.h"
#include "engine/core/world.h"
#include "platform/ui.h"

namespace ms {
namespace engine {
Rect AnchorLayout(const Widget& w, const Rect& parent) {
  const Vec2 size = parent.Size();
  const Vec2 boxMin = parent.min + w.anchorMin * size;
  const Vec2 boxSize = (parent.min + w.anchorMax * size) - boxMin;
  const Vec2 rectSize = boxSize + w.sizeDelta;
  const Vec2 pivotAt = boxMin + boxSize * w.pivot + w.anchoredPosition;
  Rect r;
  r.min = pivotAt - rectSize * w.pivot;
  r.max = r.min + rectSize;
  return r;
}
}  // namespace engine

namespace {

// A root canvas covers the whole screen: the reference height, and the screen's own width (wider
// than the reference on a phone, narrower at 4:3), centred on the reference's middle, so that
// widgets anchored to a side stay at that side of the screen.
struct ScreenState;
ScreenState& Screen();
Rect ReferenceRect();

using engine::AnchorLayout;

// Walks the children of a scroll content in stacking order: fn(child, its rect) for every
// active child widget, top to bottom.
template <class Fn>
void StackChildren(const GameObject& content, const Rect& contentRect, const ScrollContent& sc,
                   Fn&& fn) {
  float top = contentRect.max.y + sc.scroll;
  const Transform& t = content.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) {
    GameObject& child = t.Child(i)->Object();
    if (!child.ActiveSelf()) continue;
    const Widget* w = child.GetComponent<Widget>();
    if (!w) continue;
    const float h = w->sizeDelta.y;
    Rect r{Vec2(contentRect.min.x, top - h), Vec2(contentRect.max.x, top)};
    if (!fn(child, r)) return;
    top -= h + sc.spacing;
  }
}

// The rectangle the children of `o` are laid out in: its own when it is a widget, else the
// one it sits in (objects without a Widget pass their parent's rectangle through).
Rect ContainerRect(const GameObject* o) {
  if (!o) return ReferenceRect();
  if (const Widget* w = o->GetComponent<Widget>()) return w->CanvasRect();
  return ContainerRect(o->ParentObject());
}

bool IsRootCanvas(const GameObject& o) {
  return !o.ParentObject() && o.GetComponent<Canvas>() != nullptr;
}

// Whether the object has a control (button, slider, pointer area), and whether one of them
// takes pointers now (its object's visibility is checked by the caller).
bool Usable(const GameObject& o, bool* hasControl) {
  const Button* b = o.GetComponent<Button>();
  const Slider* s = o.GetComponent<Slider>();
  const PointerArea* p = o.GetComponent<PointerArea>();
  *hasControl = b || s || p;
  return (b && b->interactable && b->Enabled()) || (s && s->interactable && s->Enabled()) ||
         (p && p->Enabled());
}

bool BlocksRays(const GameObject& o) {
  const Image* img = o.GetComponent<Image>();
  return img && img->raycastTarget && img->Enabled();
}

// Visits every active object of a widget tree in drawing order with the rectangle it has
// (objects without a Widget carry their parent's rectangle).
template <class Fn>
void VisitDrawOrder(GameObject& o, const Rect& rect, Fn& fn) {
  fn(o, rect, o.GetComponent<Widget>() != nullptr);
  const Transform& t = o.GetTransform();
  const ScrollContent* sc = o.GetComponent<ScrollContent>();
  if (sc) {
    StackChildren(o, rect, *sc, [&](GameObject& child, const Rect& r) {
      VisitDrawOrder(child, r, fn);
      return true;
    });
    return;
  }
  for (int i = 0; i < t.ChildCount(); ++i) {
    GameObject& child = t.Child(i)->Object();
    if (!child.ActiveSelf()) continue;
    const Widget* w = child.GetComponent<Widget>();
    VisitDrawOrder(child, w ? AnchorLayout(*w, rect) : rect, fn);
  }
}

struct ScreenState : engine::Service {
  int width = 1920, height = 1080;
};
ScreenState& Screen() { return engine::World::Current().Get<ScreenState>(); }

}  // namespace

Rect Widget::CanvasRect() const {
  const GameObject& o = Object();
  if (IsRootCanvas(o)) return ReferenceRect();
  const GameObject* parent = o.ParentObject();
  if (parent) {
    if (const ScrollContent* sc = parent->GetComponent<ScrollContent>()) {
      // Stacked by the content: find this widget's place among its siblings.
      Rect mine = AnchorLayout(*this, ContainerRect(parent));
      StackChildren(*parent, ContainerRect(parent), *sc, [&](GameObject& child, const Rect& r) {
        if (&child != &o) return true;
        mine = r;
        return false;
      });
      return mine;
    }
  }
  return AnchorLayout(*this, ContainerRect(parent));
}

bool Widget::Visible() const { return Object().ActiveInHierarchy(); }

bool Button::Click() {
  if (!interactable || !Enabled() || !Object().ActiveInHierarchy()) return false;
  onClick.Raise();
  return true;
}

void Slider::SetValue(float v) {
  if (std::isnan(v)) return;
  const float c = math::Clamp(v, minValue, maxValue);
  if (c == value_) return;
  value_ = c;
  onValueChanged.Raise(c);
}

void Slider::SetValueWithoutNotify(float v) {
  if (std::isnan(v)) return;
  value_ = math::Clamp(v, minValue, maxValue);
}

namespace UI {

GameObject* Find(const std::string& path) {
  if (path.empty()) return nullptr;
  auto next = [&](size_t from, std::string& name) {
    size_t slash = path.find('/', from);
    name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    return slash == std::string::npos ? path.size() : slash + 1;
  };
  std::string name;
  size_t pos = next(0, name);
  GameObject* at = nullptr;
  for (GameObject* r : engine::World::Current().Roots()) {
    if (r && !r->IsBeingDestroyed() && r->Name() == name && r->GetComponent<Canvas>()) {
      at = r;
      break;
    }
  }
  while (at && pos < path.size()) {
    pos = next(pos, name);
    const Transform& t = at->GetTransform();
    GameObject* found = nullptr;
    for (int i = 0; i < t.ChildCount() && !found; ++i) {
      GameObject& c = t.Child(i)->Object();
      if (!c.IsBeingDestroyed() && c.Name() == name) found = &c;
    }
    at = found;
  }
  // A path ending in '/' names nothing.
  if (at && !path.empty() && path.back() == '/') return nullptr;
  return at;
}

GameObject* HitTest(Vec2 point) {
  std::vector<GameObject*> canvases;
  for (GameObject* r : engine::World::Current().Roots())
    if (r && !r->IsBeingDestroyed() && r->ActiveSelf() && r->GetComponent<Canvas>())
      canvases.push_back(r);
  std::stable_sort(canvases.begin(), canvases.end(), [](GameObject* a, GameObject* b) {
    return a->GetComponent<Canvas>()->sortOrder < b->GetComponent<Canvas>()->sortOrder;
  });

  // Everything under the point in drawing order; the last one is on top.
  std::vector<GameObject*> under;
  auto collect = [&](GameObject& o, const Rect& r, bool isWidget) {
    if (isWidget && r.Contains(point)) under.push_back(&o);
  };
  for (GameObject* c : canvases) VisitDrawOrder(*c, ReferenceRect(), collect);

  for (auto it = under.rbegin(); it != under.rend(); ++it) {
    GameObject& o = **it;
    bool hasControl = false;
    if (Usable(o, &hasControl)) return &o;
    if (!BlocksRays(o)) continue;
    // A raycast target: the nearest control on it or above it takes the point, or nobody.
    for (GameObject* up = &o; up; up = up->ParentObject()) {
      bool upHas = false;
      const bool ok = Usable(*up, &upHas);
      if (upHas) return ok ? up : nullptr;
    }
    return nullptr;
  }
  return nullptr;
}

}  // namespace UI

namespace {
Rect ReferenceRect() {
  const ScreenState& s = Screen();
  const float scale = static_cast<float>(s.height) / Canvas::kReferenceHeight;
  const float extra = scale > 0 ? (static_cast<float>(s.width) / scale - Canvas::kReferenceWidth) * 0.5f : 0.f;
  return Rect{Vec2(-extra, 0), Vec2(Canvas::kReferenceWidth + extra, Canvas::kReferenceHeight)};
}
}  // namespace

namespace UI {

void SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  ScreenState& s = Screen();
  s.width = width;
  s.height = height;
}

Vec2 ScreenSize() {
  const ScreenState& s = Screen();
  return Vec2(static_cast<float>(s.width), static_cast<float>(s.height));
}

float CanvasScale() { return static_cast<float>(Screen().height) / Canvas::kReferenceHeight; }

Vec2 ScreenToCanvas(Vec2 screen) {
  const ScreenState& s = Screen();
  const float scale = CanvasScale();
  const float offsetX = (static_cast<float>(s.width) - Canvas::kReferenceWidth * scale) * 0.5f;
  return Vec2((screen.x - offsetX) / scale, (static_cast<float>(s.height) - screen.y) / scale);
}

Vec2 CanvasToScreen(Vec2 canvas) {
  const ScreenState& s = Screen();
  const float scale = CanvasScale();
  const float offsetX = (static_cast<float>(s.width) - Canvas::kReferenceWidth * scale) * 0.5f;
  return Vec2(canvas.x * scale + offsetX, static_cast<float>(s.height) - canvas.y * scale);
}

}  // namespace UI
}  // namespace ms
