#pragma once
// Interface widgets: a retained tree of objects, laid out on a 1920x1080 reference canvas that
// is scaled to the screen.
//
// A widget is an object with a Widget component (its rectangle); images, texts, buttons,
// sliders and scroll contents are further components on it. Its path is the names from its
// canvas root ("HUD/Bag/Tie"). Layout, per widget, in its parent's rectangle:
//   anchor box = parent.min + anchorMin * parent.size .. parent.min + anchorMax * parent.size
//   size = anchor box size + sizeDelta; position of the pivot = anchor box point at pivot +
//   anchoredPosition; rect = pivot position - size * pivot.
// Canvas coordinates have (0, 0) at the bottom left and y up.
#include <functional>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace ms {

struct Rect {
  Vec2 min{0}, max{0};
  Vec2 Size() const { return max - min; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class Widget : public Component {
 public:
  Vec2 anchorMin{0.5f}, anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0};
  Vec2 sizeDelta{100, 100};
  // The rectangle in reference-canvas units (walks the parents' layout).
  Rect CanvasRect() const;
  // Visible: active in the hierarchy.
  bool Visible() const;
};

// The root of a widget tree (HUD, panels). Higher sortOrder draws on top.
class Canvas : public Component {
 public:
  int sortOrder = 0;
  static constexpr float kReferenceWidth = 1920.f, kReferenceHeight = 1080.f;
};

class Image : public Component {
 public:
  Color color{1, 1, 1, 1};
  std::string sprite;       // a sprite name known to the renderer; empty: plain colour
  float cornerRadius = 0;   // rounded panels (reference units)
  bool raycastTarget = true;
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
 public:
  std::string text;  // UTF-8
  float fontSize = 36;
  Color color{1, 1, 1, 1};
  TextAlign align = TextAlign::Center;
  bool bold = false;
};

// Text drawn in the world, facing its object's forward direction.
class WorldText : public Component {
 public:
  std::string text;
  float height = 0.5f;  // world units per line
  Color color{1, 1, 1, 1};
};

// A clickable widget. Click() runs onClick when the button is visible and interactable.
class Button : public Component {
 public:
  bool interactable = true;
  Event<> onClick;
  bool Click();
  bool pressed = false;  // held down by a pointer (drawn darker)
};

// Pointer down / up on a widget, for hold buttons (the action button) and joysticks.
class PointerArea : public Component {
 public:
  Event<> onPointerDown;
  Event<> onPointerUp;
};

class Slider : public Component {
 public:
  float minValue = 0, maxValue = 1;
  bool interactable = true;
  Event<float> onValueChanged;
  float Value() const { return value_; }
  // Sets the value (clamped to min..max) and raises onValueChanged when it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);

 private:
  float value_ = 0;
};

// Lays its children out top to bottom in child order, `spacing` apart, offset by `scroll`.
// Each active child keeps its height (sizeDelta.y) and spans the content's width; its own
// anchors, pivot and position are not used. Inactive children take no room.
class ScrollContent : public Component {
 public:
  float spacing = 10;
  float scroll = 0;  // reference units scrolled down
};

namespace UI {
// The object at a widget path from a canvas root ("HUD/Bag/Tie"), active or not, or nullptr.
GameObject* Find(const std::string& path);
// The topmost visible, interactable button, slider or pointer area under a canvas point.
// Canvases draw in sortOrder (equal orders: root order), each tree parent first, then its
// children in order; the last drawn is on top. Buttons and sliders that are not interactable
// are passed over, but an enabled Image that is a raycast target stops the search: a point on
// it reaches the nearest control on its object or its parents when that control is usable,
// else nothing (a panel's background shields what lies under it).
GameObject* HitTest(Vec2 canvasPoint);
// Screen pixels (y down) <-> reference canvas (y up). The reference canvas is scaled to the
// screen's height and centred across its width. Default screen: 1920 x 1080.
void SetScreenSize(int width, int height);
Vec2 ScreenToCanvas(Vec2 screen);
Vec2 CanvasToScreen(Vec2 canvas);
// Screen pixels per reference unit.
float CanvasScale();
// The screen's size in pixels (the last SetScreenSize; 1920 x 1080 before any).
Vec2 ScreenSize();
}  // namespace UI

}  // namespace ms
