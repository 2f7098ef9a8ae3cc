#pragma once
// Text of the interface and the world: a glyph atlas made with stb_truetype from DejaVu Sans
// (regular and bold), and the layout of UTF-8 text into glyph quads. No GL here: the atlas is
// a one-channel bitmap the renderer uploads.
//
// The atlas holds Latin (ASCII, Latin-1, Latin Extended-A), Cyrillic, common punctuation and
// currency signs, and a replacement box that every other character (and broken UTF-8) draws.
// A font file that cannot be read gives one line on standard error: a missing bold face is
// replaced by the regular one, and with no font at all a built-in block font covers ASCII.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/ui.h"

namespace ms::render {

struct Glyph {
  Vec2 uv0{0}, uv1{0};     // atlas texture coordinates (uv0 top-left)
  Vec2 offset{0};          // top-left of the bitmap from the pen, in em units (y up)
  Vec2 size{0};            // bitmap size in em units
  float advance = 0;       // pen advance in em units
  bool present = false;
};

struct FontPaths {
  std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

class FontAtlas {
 public:
  // Builds the atlas; problems go to `warn` (one line each) and a fallback is used.
  explicit FontAtlas(const FontPaths& paths = {}, std::ostream* warn = nullptr);
  ~FontAtlas();

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  // Frees the bitmap once it has been uploaded.
  void ReleasePixels() { pixels_.clear(); pixels_.shrink_to_fit(); }

  // The glyph of a code point, or the replacement box.
  const Glyph& Find(std::uint32_t codepoint, bool bold) const;
  bool Has(std::uint32_t codepoint, bool bold) const;
  // Line metrics in em units: ascent above the baseline, descent below it (positive), and
  // the distance between baselines.
  float Ascent() const { return ascent_; }
  float Descent() const { return descent_; }
  float LineHeight() const { return lineHeight_; }
  // Which faces loaded (false: the fallback stands in).
  bool RegularLoaded() const { return regularLoaded_; }
  bool BoldLoaded() const { return boldLoaded_; }
  // A fully covered texel (for solid quads drawn from the same texture).
  Vec2 WhiteUv() const { return whiteUv_; }

  static constexpr int kBakePixels = 44;  // em size the glyphs are rasterised at

 private:
  struct Face;
  void BuildFromFaces(Face* regular, Face* bold);
  void BuildBlockFont();
  void AddReplacementBox(int x, int y, int w, int h);

  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::vector<Glyph> regular_, bold_;  // indexed by code point below kTableSize
  Glyph replacement_;
  float ascent_ = 0.8f, descent_ = 0.2f, lineHeight_ = 1.17f;
  bool regularLoaded_ = false, boldLoaded_ = false;
  Vec2 whiteUv_{0};
  static constexpr std::uint32_t kTableSize = 0x2800;
};

// Decodes the next code point of `s` at `i` (advancing i); broken sequences give U+FFFD.
std::uint32_t NextCodepoint(std::string_view s, size_t& i);

// One placed glyph, in the layout's units (y up).
struct GlyphQuad {
  Vec2 min{0}, max{0};
  Vec2 uv0{0}, uv1{0};  // uv0 at (min.x, max.y): the top-left
};

struct TextLayoutOptions {
  float size = 36;              // em size in layout units
  bool bold = false;
  TextAlign align = TextAlign::Center;
  bool wrap = true;             // break lines at spaces to fit the box width
  bool shrinkToFit = true;      // scale down (to 55% at most) when the text overflows the box
};

struct TextLayoutResult {
  float size = 0;     // the em size used (after shrinking)
  int lines = 0;
  Vec2 extent{0};     // width and height of the laid-out block
};

// Lays `text` out centred vertically in `box` (units of the box, y up) and appends its glyph
// quads to `out`. `scratch` is reused between calls so that nothing is allocated per frame.
class TextLayout {
 public:
  TextLayoutResult Layout(const FontAtlas& font, std::string_view text, Rect box,
                          const TextLayoutOptions& opt, std::vector<GlyphQuad>& out);
  // The width of one line of text at an em size (no wrapping).
  static float LineWidth(const FontAtlas& font, std::string_view text, float size, bool bold);

 private:
  struct Line {
    size_t begin, end;  // byte range
    float width;        // in em units
  };
  void BreakLines(const FontAtlas& font, std::string_view text, bool bold, float maxWidthEm);
  std::vector<Line> lines_;
};

}  // namespace ms::render
