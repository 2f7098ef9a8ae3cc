#pragma once
// Sprite names the renderer draws for an Image's `sprite` (its own art, made in code).
// Names match without case, folder, "_" or "-", a leading "icon_"/"tool_"/"sprite_"/"ui_" or a
// trailing "Sprite"/"Icon" ("Icons/tool_Hand.png" is "hand"), and a few common words stand for
// the built-in names (close: cross, settings: gear, upgrade: up, video: play); a PNG at
// content/Sprites/<name>.png adds a sprite or replaces a built-in one. An unknown name draws the
// Image as a plain (rounded) rectangle of its colour, with one warning line.
//
// Every sprite is white or multicoloured on a transparent background; Image::color tints it.

namespace ms::Sprites {

inline constexpr const char* kHand = "hand";          // the hand vacuum
inline constexpr const char* kRake = "rake";
inline constexpr const char* kBlower = "blower";
inline constexpr const char* kFinger = "finger";      // interact
inline constexpr const char* kLock = "lock";
inline constexpr const char* kMark = "mark";          // "affordable" badge
inline constexpr const char* kCoin = "coin";
inline constexpr const char* kBag = "bag";
inline constexpr const char* kLeaf = "leaf";
inline constexpr const char* kStar = "star";
inline constexpr const char* kCircle = "circle";      // a white disc
inline constexpr const char* kRing = "ring";
inline constexpr const char* kCrosshair = "crosshair";
inline constexpr const char* kCross = "cross";        // close
inline constexpr const char* kCheck = "check";
inline constexpr const char* kArrow = "arrow";        // next
inline constexpr const char* kUp = "up";              // upgrade
inline constexpr const char* kPlay = "play";          // watch a video
inline constexpr const char* kGear = "gear";          // menu
inline constexpr const char* kList = "list";          // sector list
inline constexpr const char* kPlus = "plus";
inline constexpr const char* kTrash = "trash";
inline constexpr const char* kVacuum = "vacuum";      // the stationary vacuum

}  // namespace ms::Sprites
