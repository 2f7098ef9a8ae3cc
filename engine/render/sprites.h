#pragma once
// The interface's sprites: icons drawn by our own code from signed-distance shapes into one
// RGBA atlas (premultiplied alpha), plus any PNG in content/Sprites (<name>.png, drawn in
// place of or beside the built-in ones). No GL here.
//
// Names are matched without case and without a leading folder or a trailing "Sprite"/"Icon"
// ("Sprites/HandIcon" finds "hand"). The built-in names are listed in platform/sprites.h.
// An unknown name or a PNG that cannot be read gives one line on standard error, once.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math.h"

namespace ms::render {

struct SpriteRegion {
  Vec2 uv0{0}, uv1{0};  // uv0 top-left
};

class SpriteAtlas {
 public:
  static constexpr int kCell = 128;        // atlas cell, texels
  static constexpr int kDraw = 120;        // drawn area of a cell (4 texels of padding around)
  static constexpr int kWidth = 1024, kHeight = 1024;

  // Draws the built-in sprites, then adds the PNGs of `spritesDir` (may be "" or missing).
  explicit SpriteAtlas(const std::string& spritesDir = "", std::ostream* warn = nullptr);

  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }  // RGBA, premultiplied
  void ReleasePixels() { pixels_.clear(); pixels_.shrink_to_fit(); }

  // The region of a sprite, or nullptr (with one warning line the first time) when unknown.
  const SpriteRegion* Find(std::string_view name) const;
  // The names in the atlas, in atlas order.
  const std::vector<std::string>& Names() const { return names_; }
  // The normalised form of a sprite name ("Sprites/HandIcon" -> "hand").
  static std::string NormalName(const std::string& name);

  // Draws one built-in sprite into a kDraw x kDraw RGBA (premultiplied) image; false when the
  // name is not built in.
  static bool DrawBuiltIn(const std::string& name, std::vector<std::uint8_t>& rgba, int size);
  static const std::vector<std::string>& BuiltInNames();

 private:
  int AddCell();  // the index of a free cell, or -1
  void Blit(int cell, const std::vector<std::uint8_t>& rgba, int size);

  std::vector<std::uint8_t> pixels_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, SpriteRegion> regions_;
  int cells_ = 0;
  std::ostream* warn_;
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Names as asked, so that a per-frame lookup neither normalises nor allocates.
  mutable std::unordered_map<std::string, const SpriteRegion*, NameHash, std::equal_to<>> lookups_;
};

// The texture of a leaf quad: a maple leaf, white with darker veins (the particle colour tints
// it), alpha 0 outside; straight alpha, `size` x `size`, rows top to bottom (stem at the bottom).
void DrawLeafTexture(std::vector<std::uint8_t>& rgba, int size);

}  // namespace ms::render
