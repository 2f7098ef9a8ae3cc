// sprite_sheet OUT.png [SCALE]: draws every built-in interface sprite on a light and a dark
// row so their art can be looked at outside the game.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/sprites.h"

// Paints the two-tone background first, then blends each sprite over it, since the blend reads the
// pixels already there. Returns 2 for a missing path or a failed write.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sprite_sheet OUT.png\n");
    return 2;
  }
  using ms::render::SpriteAtlas;
  const auto& names = SpriteAtlas::BuiltInNames();
  const int cell = SpriteAtlas::kDraw, pad = 8;
  ms::render::ImageRgba sheet;
  // A gap precedes each sprite and one more closes the row: three sprites need 3 * cell + 32
  // pixels.
  sheet.width = static_cast<int>(names.size()) * (cell + pad) + pad;
  sheet.height = 2 * (cell + pad) + pad;
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
  for (int y = 0; y < sheet.height; ++y)
    for (int x = 0; x < sheet.width; ++x) {
      std::uint8_t* p = &sheet.pixels[(static_cast<size_t>(y) * sheet.width + x) * 4];
      // Half the height is cell + 12, the middle of the gap between the rows, so no sprite
      // straddles both backgrounds.
      const bool dark = y >= sheet.height / 2;
      p[0] = dark ? 40 : 235; p[1] = dark ? 32 : 226; p[2] = dark ? 28 : 210; p[3] = 255;
    }
  std::vector<std::uint8_t> px;
  for (size_t i = 0; i < names.size(); ++i) {
    // Drawn once per name, then blended into both rows from the same buffer.
    SpriteAtlas::DrawBuiltIn(names[i], px, cell);
    for (int row = 0; row < 2; ++row) {
      const int ox = pad + static_cast<int>(i) * (cell + pad), oy = pad + row * (cell + pad);
      for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
          const std::uint8_t* s = &px[(static_cast<size_t>(y) * cell + x) * 4];
          std::uint8_t* d = &sheet.pixels[(static_cast<size_t>(oy + y) * sheet.width + ox + x) * 4];
          // Colour is added unscaled, so it must be premultiplied by alpha: 100 at alpha 128 over
          // 235 gives 100 + 117 = 217. A colour above its alpha could wrap past 255.
          for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>(s[k] + d[k] * (255 - s[3]) / 255);
        }
    }
  }
  std::string why;
  if (!ms::render::WritePng(argv[1], sheet, why)) {
    std::fprintf(stderr, "sprite_sheet: %s: %s\n", argv[1], why.c_str());
    return 2;
  }
  return 0;
}
