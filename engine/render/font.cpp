/*
 * Bakes the glyphs of a regular and a bold font into one coverage image and turns UTF-8 text into
 * textured quads that sample it. The FontAtlas constructor fills the image and the glyph tables,
 * from the font files or, when neither loads, from bars drawn in code. Glyph metrics are kept in
 * ems with y up from the baseline, so one atlas serves text of different sizes. Layout breaks the
 * text into lines through BreakLines, shrinks and breaks again if asked, then emits quads.
 * Measuring and drawing both decode with NextCodepoint and look up with Find, which keeps widths
 * and pen steps in agreement.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>

#include <stb_rect_pack.h>
#include <stb_truetype.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

namespace ms::render {

namespace {

// The characters the atlas carries.
struct Range {
  // Both ends are included.
  std::uint32_t first, last;
};
// BuildFromFaces uses these code points as table indices without a bounds check, so kTableSize
// must stay above the highest one, 0x2714.
constexpr Range kRanges[] = {
    {0x20, 0x7E},     {0xA0, 0x17F},    // ASCII, Latin-1, Latin Extended-A
    {0x400, 0x4FF},                     // Cyrillic
    {0x2010, 0x2027}, {0x2030, 0x203A}, // dashes, quotes, bullets, ellipsis, per mille
    {0x20AC, 0x20AC}, {0x20BD, 0x20BD}, // euro, rouble
    {0x2116, 0x2116}, {0x2122, 0x2122}, // numero, trade mark
    {0x2190, 0x2199}, {0x2212, 0x2212}, // arrows (the four and the diagonals), minus
    {0x2605, 0x2606}, {0x2713, 0x2714}, // stars, check marks
};

constexpr int kAtlasWidth = 2048;
constexpr int kPadding = 4;  // texels around each glyph (keeps mip levels from bleeding)

// An empty file counts as a failure, the same as one that cannot be opened.
bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !out.empty();
}

}  // namespace

// A parsed font file. The stb info points into data, so the bytes must stay in place while the
// face is used; the atlas copies out all it needs and the faces die with the constructor.
struct FontAtlas::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  // Font units to texels, chosen so that one em spans kBakePixels; dividing by kBakePixels then
  // gives ems.
  float scale = 1;
  bool Load(const std::string& path) {
    if (!ReadFile(path, data)) return false;
    int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) return false;
    scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(kBakePixels));
    return true;
  }
};

// A face that fails to load is replaced by the other one, so both tables get filled and bold
// lookups need no special case later.
FontAtlas::FontAtlas(const FontPaths& paths, std::ostream* warn) {
  Face regular, bold;
  regularLoaded_ = regular.Load(paths.regular);
  boldLoaded_ = bold.Load(paths.bold);
  if (!regularLoaded_ && warn)
    *warn << "maplesweep: font " << paths.regular << ": cannot be read; "
          << (boldLoaded_ ? "using the bold face for all text" : "using the built-in block font")
          << std::endl;
  if (!boldLoaded_ && warn)
    *warn << "maplesweep: font " << paths.bold << ": cannot be read; "
          << (regularLoaded_ ? "bold text uses the regular face" : "using the built-in block font")
          << std::endl;
  if (regularLoaded_ || boldLoaded_)
    BuildFromFaces(regularLoaded_ ? &regular : &bold, boldLoaded_ ? &bold : &regular);
  else
    BuildBlockFont();
}

FontAtlas::~FontAtlas() = default;

// Collects the glyphs, packs their padded rectangles, and only then allocates the image, since its
// height comes from the packing. Rasterising and filling the tables come last.
void FontAtlas::BuildFromFaces(Face* regular, Face* bold) {
  struct Item {
    Face* face;
    bool isBold;
    std::uint32_t cp;
    int glyph;
    int x0, y0, x1, y1;
  };
  std::vector<Item> items;
  std::vector<stbrp_rect> rects;
  for (int b = 0; b < 2; ++b) {
    Face* f = b ? bold : regular;
    for (const Range& r : kRanges) {
      for (std::uint32_t cp = r.first; cp <= r.last; ++cp) {
        int g = stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp));
        // Index 0 means the font lacks the character. Leaving its table entry absent makes Find
        // return the replacement box.
        if (g == 0) continue;
        Item it{f, b == 1, cp, g, 0, 0, 0, 0};
        // The box is in texels with y down from the baseline, so y0 is negative for a glyph that
        // rises above it.
        stbtt_GetGlyphBitmapBox(&f->info, g, f->scale, f->scale, &it.x0, &it.y0, &it.x1, &it.y1);
        stbrp_rect rc{};
        // The id leads from a packed rectangle back to its item; the two extra cells take negative
        // ids, which no item can have.
        rc.id = static_cast<int>(items.size());
        rc.w = (it.x1 - it.x0) + 2 * kPadding;
        rc.h = (it.y1 - it.y0) + 2 * kPadding;
        items.push_back(it);
        rects.push_back(rc);
      }
    }
  }
  // Two extra cells: the replacement box and a white block.
  const int boxW = static_cast<int>(kBakePixels * 0.56f), boxH = static_cast<int>(kBakePixels * 0.74f);
  stbrp_rect boxRect{};
  boxRect.id = -1;
  boxRect.w = boxW + 2 * kPadding;
  boxRect.h = boxH + 2 * kPadding;
  rects.push_back(boxRect);
  stbrp_rect whiteRect{};
  whiteRect.id = -2;
  whiteRect.w = whiteRect.h = 8 + 2 * kPadding;
  rects.push_back(whiteRect);

  const int maxHeight = 4096;
  // One node per texel column lets the packer place rectangles without rounding their widths up.
  std::vector<stbrp_node> nodes(kAtlasWidth);
  stbrp_context ctx;
  stbrp_init_target(&ctx, kAtlasWidth, maxHeight, nodes.data(), static_cast<int>(nodes.size()));
  stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()));
  int used = 0;
  for (auto& rc : rects)
    if (rc.was_packed) used = std::max(used, rc.y + rc.h);
  width_ = kAtlasWidth;
  height_ = std::max(16, used);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);

  float asc = 0, desc = 0, gap = 0;
  {
    int a, d, g;
    // Line metrics come from the regular face alone, so bold and regular text share baselines and
    // spacing. The font stores descent as a negative number; it is negated to be a positive
    // distance.
    stbtt_GetFontVMetrics(&regular->info, &a, &d, &g);
    float s = regular->scale / kBakePixels;
    asc = static_cast<float>(a) * s;
    desc = -static_cast<float>(d) * s;
    gap = static_cast<float>(g) * s;
  }
  ascent_ = asc;
  descent_ = desc;
  lineHeight_ = asc + desc + gap;

  regular_.assign(kTableSize, Glyph{});
  bold_.assign(kTableSize, Glyph{});
  const float inv = 1.f / static_cast<float>(kBakePixels);
  const Vec2 texel(1.f / static_cast<float>(width_), 1.f / static_cast<float>(height_));
  for (auto& rc : rects) {
    if (!rc.was_packed) continue;
    const int x = rc.x + kPadding, y = rc.y + kPadding;
    if (rc.id == -1) {
      AddReplacementBox(x, y, boxW, boxH);
      continue;
    }
    if (rc.id == -2) {
      for (int yy = 0; yy < 8; ++yy)
        for (int xx = 0; xx < 8; ++xx)
          pixels_[static_cast<size_t>(y + yy) * width_ + static_cast<size_t>(x + xx)] = 255;
      // Aims at the middle of the 8 by 8 block, four texels from its edges, so filtered samples
      // still read full white.
      whiteUv_ = (Vec2(static_cast<float>(x), static_cast<float>(y)) + Vec2(4)) * texel;
      continue;
    }
    const Item& it = items[static_cast<size_t>(rc.id)];
    const int w = it.x1 - it.x0, h = it.y1 - it.y0;
    // A blank glyph such as the space has an empty box: nothing is drawn, but its advance is still
    // recorded.
    if (w > 0 && h > 0)
      stbtt_MakeGlyphBitmap(&it.face->info, &pixels_[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)],
                            w, h, width_, it.face->scale, it.face->scale, it.glyph);
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&it.face->info, it.glyph, &adv, &lsb);
    Glyph g;
    g.present = true;
    g.advance = static_cast<float>(adv) * it.face->scale * inv;
    // The offset is the top left corner with y turned upward. With y0 = -40 and y1 = 8 the top is
    // 40 texels above the baseline and the height 48, so the bottom lies 8 below it.
    g.offset = Vec2(static_cast<float>(it.x0), static_cast<float>(-it.y0)) * inv;
    g.size = Vec2(static_cast<float>(w), static_cast<float>(h)) * inv;
    g.uv0 = Vec2(static_cast<float>(x), static_cast<float>(y)) * texel;
    g.uv1 = Vec2(static_cast<float>(x + w), static_cast<float>(y + h)) * texel;
    (it.isBold ? bold_ : regular_)[it.cp] = g;
  }
}

// Draws a hollow frame standing on the baseline and sets replacement_ from it. Needs pixels_,
// width_ and height_ set beforehand, because it writes texels and derives texture coordinates.
void FontAtlas::AddReplacementBox(int x, int y, int w, int h) {
  const int stroke = std::max(2, kBakePixels / 14);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      bool edge = xx < stroke || yy < stroke || xx >= w - stroke || yy >= h - stroke;
      if (edge) pixels_[static_cast<size_t>(y + yy) * width_ + static_cast<size_t>(x + xx)] = 255;
    }
  const float inv = 1.f / static_cast<float>(kBakePixels);
  const Vec2 texel(1.f / static_cast<float>(width_), 1.f / static_cast<float>(height_));
  replacement_.present = true;
  replacement_.offset = Vec2(0.06f, static_cast<float>(h) * inv);
  replacement_.size = Vec2(static_cast<float>(w), static_cast<float>(h)) * inv;
  // The 0.14 em covers the 0.06 em gap on the left and leaves 0.08 em on the right.
  replacement_.advance = replacement_.size.x + 0.14f;
  replacement_.uv0 = Vec2(static_cast<float>(x), static_cast<float>(y)) * texel;
  replacement_.uv1 = Vec2(static_cast<float>(x + w), static_cast<float>(y + h)) * texel;
}

void FontAtlas::BuildBlockFont() {
  // stb_easy_font draws ASCII from little bars, about 7 units high: rasterise each
  // character at 5 texels per unit, taking 10 units as the em.
  constexpr int k = 5;
  constexpr float em = 10.f;
  width_ = 1024;
  height_ = 512;
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  regular_.assign(kTableSize, Glyph{});
  ascent_ = 0.9f;
  descent_ = 0.3f;
  lineHeight_ = 1.3f;
  const Vec2 texel(1.f / static_cast<float>(width_), 1.f / static_cast<float>(height_));
  int penX = kPadding, penY = kPadding;
  const int cellH = 12 * k;
  // Room for 64 quads of 64 bytes each, for one character at a time.
  std::vector<char> vbuf(4096);
  for (std::uint32_t cp = 0x20; cp <= 0x7E; ++cp) {
    char s[2] = {static_cast<char>(cp), 0};
    const int wUnits = stb_easy_font_width(s);
    const int cellW = std::max(1, wUnits) * k;
    // Only the right edge is tested, so the characters drawn must fit in the fixed image height.
    if (penX + cellW + kPadding > width_) {
      penX = kPadding;
      penY += cellH + 2 * kPadding;
    }
    const int quads = stb_easy_font_print(0, 0, s, nullptr, vbuf.data(), static_cast<int>(vbuf.size()));
    // Vertex: x, y, z (floats), colour (4 bytes): 16 bytes; 4 per quad.
    for (int q = 0; q < quads; ++q) {
      // Corners 0 and 2 are diagonally opposite, which is enough to fill an upright bar. The fill
      // is clipped to the cell so that it cannot reach the padding or a neighbour.
      const float* v0 = reinterpret_cast<const float*>(vbuf.data() + (q * 4 + 0) * 16);
      const float* v2 = reinterpret_cast<const float*>(vbuf.data() + (q * 4 + 2) * 16);
      const int x0 = static_cast<int>(std::lround(v0[0] * k)), y0 = static_cast<int>(std::lround(v0[1] * k));
      const int x1 = static_cast<int>(std::lround(v2[0] * k)), y1 = static_cast<int>(std::lround(v2[1] * k));
      for (int yy = std::max(0, y0); yy < std::min(cellH, y1); ++yy)
        for (int xx = std::max(0, x0); xx < std::min(cellW, x1); ++xx)
          pixels_[static_cast<size_t>(penY + yy) * width_ + static_cast<size_t>(penX + xx)] = 255;
    }
    Glyph g;
    g.present = true;
    // One unit of spacing is added to the drawn width. A character 6 units wide gets a 30 texel
    // cell, a size of 0.6 em and an advance of 0.7 em.
    g.advance = (static_cast<float>(wUnits) + 1.f) / em;
    g.offset = Vec2(0, ascent_);
    if (cp != ' ') g.size = Vec2(static_cast<float>(cellW), static_cast<float>(cellH)) / (em * k);
    g.uv0 = Vec2(static_cast<float>(penX), static_cast<float>(penY)) * texel;
    g.uv1 = Vec2(static_cast<float>(penX + cellW), static_cast<float>(penY + cellH)) * texel;
    regular_[cp] = g;
    penX += cellW + 2 * kPadding;
  }
  penX = kPadding;
  penY += cellH + 2 * kPadding;
  for (int yy = 0; yy < 8; ++yy)
    for (int xx = 0; xx < 8; ++xx)
      pixels_[static_cast<size_t>(penY + yy) * width_ + static_cast<size_t>(penX + xx)] = 255;
  whiteUv_ = (Vec2(static_cast<float>(penX), static_cast<float>(penY)) + Vec2(4)) * texel;
  const int boxW = 5 * k, boxH = 7 * k;
  // The box is drawn in block-font texels; AddReplacementBox measures in bake pixels, so
  // rescale its metrics afterwards.
  AddReplacementBox(penX + 16, penY, boxW, boxH);
  // Undoes the division by kBakePixels and applies this font's 50 texels per em: the 25 by 35 box
  // becomes 0.5 by 0.7 em.
  const float toEm = static_cast<float>(kBakePixels) / (em * k);
  replacement_.offset = Vec2(0.06f, ascent_ * 0.8f);
  replacement_.size *= toEm;
  replacement_.advance = replacement_.size.x + 0.14f;
  bold_ = regular_;
}

// Always yields something drawable: a code point beyond the table or absent from it gives the
// replacement box. Use Has to tell the difference.
const Glyph& FontAtlas::Find(std::uint32_t cp, bool bold) const {
  const auto& table = bold ? bold_ : regular_;
  if (cp < table.size() && table[cp].present) return table[cp];
  return replacement_;
}

bool FontAtlas::Has(std::uint32_t cp, bool bold) const {
  const auto& table = bold ? bold_ : regular_;
  return cp < table.size() && table[cp].present;
}

// Decodes one UTF-8 sequence at i, which must be below s.size(), and moves i past it. Malformed
// input gives 0xFFFD, and i still advances by at least one byte, so loops over a string end.
std::uint32_t NextCodepoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = 0;
  std::uint32_t cp = 0;
  if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07;
  else {
    ++i;
    return 0xFFFD;
  }
  // A sequence cut short by the end of the text uses up the remaining bytes as one replacement
  // character.
  if (i + static_cast<size_t>(extra) >= s.size()) {
    i = s.size();
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = byte(i + static_cast<size_t>(k));
    if ((cc & 0xC0) != 0x80) {
      // Stops at the offending byte so that it is decoded by itself next time: E2 41 42 gives
      // 0xFFFD, then A, then B.
      i += static_cast<size_t>(k);
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  // Smallest value that needs each number of continuation bytes. C1 81 decodes to 0x41, below
  // 0x80, and is refused as overlong; surrogates are refused too.
  static constexpr std::uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

// Measures the text as a single line: line breaks add nothing, and trailing spaces count, unlike
// in BreakLines.
float TextLayout::LineWidth(const FontAtlas& font, std::string_view text, float size, bool bold) {
  float w = 0;
  for (size_t i = 0; i < text.size();) {
    std::uint32_t cp = NextCodepoint(text, i);
    if (cp == '\n' || cp == '\r') continue;
    if (cp == '\t') cp = ' ';
    w += font.Find(cp, bold).advance;
  }
  return w * size;
}

// Replaces lines_ with byte ranges into text and their widths in ems. A maxWidthEm of zero or less
// breaks at newlines only.
void TextLayout::BreakLines(const FontAtlas& font, std::string_view text, bool bold,
                            float maxWidthEm) {
  lines_.clear();
  size_t lineBegin = 0;
  float width = 0;
  size_t lastSpace = std::string_view::npos;
  float widthAtSpace = 0, spaceAdvance = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    std::uint32_t cp = NextCodepoint(text, i);
    if (cp == '\r') continue;
    if (cp == '\n') {
      lines_.push_back({lineBegin, at, width});
      lineBegin = i;
      width = 0;
      lastSpace = std::string_view::npos;
      continue;
    }
    if (cp == '\t') cp = ' ';
    const float adv = font.Find(cp, bold).advance;
    if (cp == ' ') {
      lastSpace = at;
      // The width before the space is kept, so that a later break here knows the finished line's
      // width without measuring again.
      widthAtSpace = width;
      spaceAdvance = adv;
    }
    width += adv;
    // A space never forces a break itself, and a word with no space before it on the line is left
    // to overflow. With advances of 1 and a limit of 4, "aa bb" passes it at the last b: the first
    // line gets width 2, and 5 - (2 + 1) = 2 carries over for "bb".
    if (maxWidthEm > 0 && width > maxWidthEm && cp != ' ' && lastSpace != std::string_view::npos) {
      lines_.push_back({lineBegin, lastSpace, widthAtSpace});
      lineBegin = lastSpace + 1;
      width -= widthAtSpace + spaceAdvance;
      lastSpace = std::string_view::npos;
    }
  }
  // Pushed even when empty, so lines_ always holds at least one line and Layout can subtract one
  // from its size.
  lines_.push_back({lineBegin, text.size(), width});
  // Trailing spaces take no room at a line's end.
  for (Line& l : lines_) {
    while (l.end > l.begin && text[l.end - 1] == ' ') {
      --l.end;
      l.width -= font.Find(' ', bold).advance;
    }
  }
}

// Centres the block of lines vertically in box, aligns each line by its own width and appends the
// quads to out, keeping what is already there. Empty text or a size not above zero adds nothing.
TextLayoutResult TextLayout::Layout(const FontAtlas& font, std::string_view text, Rect box,
                                    const TextLayoutOptions& opt, std::vector<GlyphQuad>& out) {
  TextLayoutResult res;
  if (text.empty() || opt.size <= 0) return res;
  const Vec2 boxSize = box.Size();
  float size = opt.size;
  const float minSize = opt.size * 0.55f;
  float blockW = 0, blockH = 0;
  // Each pass breaks the lines anew, because a smaller size fits more ems across the box and can
  // change the wrapping. Text that still does not fit at minSize overflows.
  for (int attempt = 0; attempt < 6; ++attempt) {
    BreakLines(font, text, opt.bold, opt.wrap && boxSize.x > 0 ? boxSize.x / size : 0.f);
    float widest = 0;
    for (const Line& l : lines_) widest = std::max(widest, l.width);
    blockW = widest * size;
    blockH = (static_cast<float>(lines_.size() - 1) * font.LineHeight() + font.Ascent() + font.Descent()) * size;
    if (!opt.shrinkToFit || size <= minSize) break;
    const float fx = blockW > boxSize.x * 1.001f && boxSize.x > 0 ? boxSize.x / blockW : 1.f;
    const float fy = blockH > boxSize.y * 1.001f && boxSize.y > 0 ? boxSize.y / blockH : 1.f;
    const float f = std::min(fx, fy);
    if (f >= 1.f) break;
    // One pass at most about halves the size, as fewer wraps may make a larger cut needless; the
    // 0.995 leaves slack for rounding. At size 20, a block 125 wide in a box of 100 gives 20 * 0.8
    // * 0.995 = 15.92.
    size = std::max(minSize, size * std::max(f, 0.5f) * 0.995f);
  }
  res.size = size;
  res.lines = static_cast<int>(lines_.size());
  res.extent = Vec2(blockW, blockH);

  const float centreY = (box.min.y + box.max.y) * 0.5f;
  // The block's top edge lowered by the ascent. With a box from 0 to 100, size 20, ascent 0.9 and
  // descent 0.3, one line is 24 high and its baseline is 50 + 12 - 18 = 44, so it spans 38 to 62.
  float baseline = centreY + blockH * 0.5f - font.Ascent() * size;
  for (const Line& l : lines_) {
    const float w = l.width * size;
    float pen;
    switch (opt.align) {
      case TextAlign::Left: pen = box.min.x; break;
      case TextAlign::Right: pen = box.max.x - w; break;
      default: pen = (box.min.x + box.max.x) * 0.5f - w * 0.5f; break;
    }
    std::string_view s = text.substr(l.begin, l.end - l.begin);
    for (size_t i = 0; i < s.size();) {
      std::uint32_t cp = NextCodepoint(s, i);
      // Carriage returns and tabs must be treated as in BreakLines, or the pen would drift from
      // the width used for alignment.
      if (cp == '\r') continue;
      if (cp == '\t') cp = ' ';
      const Glyph& g = font.Find(cp, opt.bold);
      if (g.size.x > 0 && g.size.y > 0) {
        GlyphQuad q;
        q.min = Vec2(pen + g.offset.x * size, baseline + (g.offset.y - g.size.y) * size);
        q.max = Vec2(pen + (g.offset.x + g.size.x) * size, baseline + g.offset.y * size);
        q.uv0 = g.uv0;
        q.uv1 = g.uv1;
        out.push_back(q);
      }
      pen += g.advance * size;
    }
    // With y up, the next line lies at a smaller y.
    baseline -= font.LineHeight() * size;
  }
  return res;
}

}  // namespace ms::render
