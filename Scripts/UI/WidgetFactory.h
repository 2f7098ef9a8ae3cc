#pragma once
// Small helpers that build the game's interface widgets in code: panels, labels, buttons,
// sliders. Every widget gets a Widget rectangle placed by a Place; colours and sizes are in
// reference-canvas units (1920x1080).
#include <functional>
#include <string>

#include "platform/localization.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms::ui {

// Where a widget sits in its parent: anchors, pivot, position of the pivot and size.
struct Place {
  Vec2 anchorMin{0.5f}, anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 pos{0};
  Vec2 size{100, 100};
  // A fixed-size widget anchored at one point of the parent (0..1 each axis).
  static Place At(Vec2 anchor, Vec2 pos, Vec2 size) { return {anchor, anchor, anchor, pos, size}; }
  // A widget filling the parent, inset by `inset` on every side.
  static Place Fill(float inset = 0) {
    return {Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0), Vec2(-2 * inset)};
  }
};

// The game's palette.
namespace colors {
inline constexpr Color kPanel{0.16f, 0.11f, 0.07f, 0.92f};
inline constexpr Color kPanelLight{0.98f, 0.94f, 0.86f, 1.f};
inline constexpr Color kAccent{0.95f, 0.55f, 0.15f, 1.f};
inline constexpr Color kGreen{0.36f, 0.68f, 0.27f, 1.f};
inline constexpr Color kRed{0.85f, 0.25f, 0.2f, 1.f};
inline constexpr Color kGold{1.f, 0.82f, 0.2f, 1.f};
inline constexpr Color kText{1.f, 1.f, 1.f, 1.f};
inline constexpr Color kTextDark{0.22f, 0.15f, 0.09f, 1.f};
inline constexpr Color kShade{0, 0, 0, 0.55f};
}  // namespace colors

// A root canvas object (a widget tree root such as "HUD"). Higher sortOrder draws on top.
GameObject* MakeCanvas(const std::string& name, int sortOrder);
// An empty widget (a group or container).
GameObject* MakeGroup(Transform& parent, const std::string& name, const Place& place);
// A coloured, optionally rounded rectangle.
GameObject* MakePanel(Transform& parent, const std::string& name, const Place& place, Color color,
                      float cornerRadius = 18.f);
// An image showing a sprite by name.
GameObject* MakeIcon(Transform& parent, const std::string& name, const Place& place,
                     const std::string& sprite, Color tint = {1, 1, 1, 1});
// A text label.
Text* MakeLabel(Transform& parent, const std::string& name, const Place& place,
                const std::string& text, float fontSize = 36, Color color = colors::kText,
                TextAlign align = TextAlign::Center);
// A text label showing a localization term (with optional parameters on the same object).
Text* MakeLocalizedLabel(Transform& parent, const std::string& name, const Place& place,
                         const std::string& term, float fontSize = 36,
                         Color color = colors::kText, TextAlign align = TextAlign::Center);
// A rounded button with an optional caption child named "Caption"; onClick is subscribed.
Button* MakeButton(Transform& parent, const std::string& name, const Place& place,
                   const std::string& caption, Color color, std::function<void()> onClick,
                   float fontSize = 36);
// A horizontal bar slider (fill shown by the renderer from value/min/max).
Slider* MakeSlider(Transform& parent, const std::string& name, const Place& place, float min,
                   float max, Color fill = colors::kGreen, bool interactable = false);

}  // namespace ms::ui
