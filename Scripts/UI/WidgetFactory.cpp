/*
 * Assembles the game's interface objects by adding platform components to freshly created game
 * objects. Apart from the canvas, which has no parent, the makers go through MakeWidget for the
 * object and its rectangle, then add what they draw or react with. Richer ones stack on simpler
 * ones: a button and a slider start as a panel, a localized label as a plain label. Nothing is
 * remembered here, so callers keep the returned pointer or find the widget again by its name path.
 */
#include "Scripts/UI/WidgetFactory.h"

namespace ms::ui {

namespace {
GameObject* MakeWidget(Transform& parent, const std::string& name, const Place& p) {
  GameObject* o = CreateObject(name, &parent);
  auto* w = o->AddComponent<Widget>();
  w->anchorMin = p.anchorMin;
  w->anchorMax = p.anchorMax;
  w->pivot = p.pivot;
  w->anchoredPosition = p.pos;
  // With stretched anchors the size is a difference from the parent's: Place::Fill(8) passes -16,
  // which leaves 8 units free on each side.
  w->sizeDelta = p.size;
  return o;
}
}  // namespace

GameObject* MakeCanvas(const std::string& name, int sortOrder) {
  GameObject* o = CreateObject(name);
  o->AddComponent<Canvas>()->sortOrder = sortOrder;
  auto* w = o->AddComponent<Widget>();
  w->anchorMin = Vec2(0);
  w->anchorMax = Vec2(1);
  w->sizeDelta = Vec2(0);
  return o;
}

GameObject* MakeGroup(Transform& parent, const std::string& name, const Place& place) {
  return MakeWidget(parent, name, place);
}

GameObject* MakePanel(Transform& parent, const std::string& name, const Place& place, Color color,
                      float cornerRadius) {
  GameObject* o = MakeWidget(parent, name, place);
  auto* img = o->AddComponent<Image>();
  img->color = color;
  img->cornerRadius = cornerRadius;
  return o;
}

GameObject* MakeIcon(Transform& parent, const std::string& name, const Place& place,
                     const std::string& sprite, Color tint) {
  GameObject* o = MakeWidget(parent, name, place);
  auto* img = o->AddComponent<Image>();
  img->sprite = sprite;
  img->color = tint;
  // An icon laid over a button must not catch the pointer in the button's place.
  img->raycastTarget = false;
  return o;
}

Text* MakeLabel(Transform& parent, const std::string& name, const Place& place,
                const std::string& text, float fontSize, Color color, TextAlign align) {
  GameObject* o = MakeWidget(parent, name, place);
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->align = align;
  return t;
}

Text* MakeLocalizedLabel(Transform& parent, const std::string& name, const Place& place,
                         const std::string& term, float fontSize, Color color, TextAlign align) {
  // The text starts empty because the term supplies it; the parameters component is already on the
  // object when SetTerm runs.
  Text* t = MakeLabel(parent, name, place, "", fontSize, color, align);
  t->Object().AddComponent<LocalizationParams>();
  t->Object().AddComponent<Localize>()->SetTerm(term);
  return t;
}

Button* MakeButton(Transform& parent, const std::string& name, const Place& place,
                   const std::string& caption, Color color, std::function<void()> onClick,
                   float fontSize) {
  GameObject* o = MakePanel(parent, name, place, color, 22.f);
  auto* b = o->AddComponent<Button>();
  // Calling an empty std::function throws, so a button made without a handler gets no subscriber.
  if (onClick) b->onClick.Add(std::move(onClick));
  if (!caption.empty())
    MakeLabel(o->GetTransform(), "Caption", Place::Fill(8), caption, fontSize, colors::kText);
  return b;
}

Slider* MakeSlider(Transform& parent, const std::string& name, const Place& place, float min,
                   float max, Color fill, bool interactable) {
  // Half the height as corner radius gives round ends, 10 for a bar 20 high. This reads size.y as
  // the real height, so the place needs a fixed height, not a vertical stretch.
  GameObject* o = MakePanel(parent, name, place, Color{0, 0, 0, 0.45f}, place.size.y * 0.5f);
  auto* s = o->AddComponent<Slider>();
  s->minValue = min;
  s->maxValue = max;
  s->interactable = interactable;
  // The fill colour rides on a child the renderer stretches to the value.
  MakePanel(o->GetTransform(), "_Fill", Place::Fill(0), fill, place.size.y * 0.5f);
  return s;
}

}  // namespace ms::ui
