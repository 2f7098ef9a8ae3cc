// The renderer: shape meshes, glyph atlas and text layout, sprites, the widget painter, and
// whole frames drawn offscreen (SDL_VIDEODRIVER=offscreen on Mesa llvmpipe) and checked pixel
// by pixel. MS_TEST_SHOTS=DIR keeps the frames as PNGs for a look.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <set>
#include <sstream>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/font.h"
#include "engine/render/gl.h"
#include "engine/render/image.h"
#include "engine/render/mesh.h"
#include "engine/render/sprites.h"
#include "engine/render/ui_draw.h"
#include "engine/window/ad_panels.h"
#include "engine/window/frontend.h"
#include "platform/json.h"
#include "platform/options.h"
#include "unit/render_test_scene.h"

// Counting allocations (only while a test asks): the renderer must not allocate per frame.
namespace {
std::atomic<bool> g_countAllocations{false};
std::atomic<long> g_allocations{0};
}  // namespace
// Every replaceable form, so that all of the program's allocations pair with free().
namespace {
void* Allocate(std::size_t n, std::size_t align = 0) {
  if (g_countAllocations.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (n == 0) n = 1;
  if (align > alignof(std::max_align_t)) return std::aligned_alloc(align, (n + align - 1) / align * align);
  return std::malloc(n);
}
void* AllocateOrThrow(std::size_t n, std::size_t align = 0) {
  if (void* p = Allocate(n, align)) return p;
  throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a));
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace ms;

namespace {

// ---------------------------------------------------------------------------------------------
// Pixels.

struct Rgb {
  float r, g, b;
};
Rgb At(const render::ImageRgba& img, int x, int y) {
  const auto* p = img.At(std::clamp(x, 0, img.width - 1), std::clamp(y, 0, img.height - 1));
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f};
}
// Pixels in a rectangle (image pixels, y down) that pass a test.
int Count(const render::ImageRgba& img, int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pass) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) n += pass(At(img, x, y)) ? 1 : 0;
  return n;
}
bool Grassy(Rgb c) { return c.g > c.r && c.g > c.b + 0.08f && c.g > 0.25f; }
// Autumn leaves: warm (red above green above blue), saturated.
bool LeafColoured(Rgb c) { return c.r > 0.45f && c.r > c.g + 0.12f && c.g > c.b && c.r - c.b > 0.35f; }
bool Near(Rgb c, Color want, float tol) {
  return std::fabs(c.r - want.r) < tol && std::fabs(c.g - want.g) < tol && std::fabs(c.b - want.b) < tol;
}

// ---------------------------------------------------------------------------------------------
// Meshes.

TEST(ShapeMeshes, ClosedShapesFaceOutwardInsideTheUnitBox) {
  for (ShapeKind k : {ShapeKind::Box, ShapeKind::Cylinder, ShapeKind::Sphere, ShapeKind::Cone}) {
    render::MeshData m = render::BuildShapeMesh(k);
    ASSERT_GT(m.vertices.size(), 11u) << static_cast<int>(k);
    ASSERT_EQ(m.vertices.size() % 3, 0u);
    Vec3 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < m.vertices.size(); i += 3) {
      const Vec3 a = m.vertices[i].position, b = m.vertices[i + 1].position, c = m.vertices[i + 2].position;
      const Vec3 n = glm::cross(b - a, c - a);
      // The winding agrees with the stored normal, and both point away from the middle.
      EXPECT_GT(glm::dot(n, m.vertices[i].normal), 0.f) << static_cast<int>(k) << " face " << i / 3;
      EXPECT_GT(glm::dot((a + b + c) / 3.f, m.vertices[i].normal), 0.f) << static_cast<int>(k) << " face " << i / 3;
      for (const Vec3& p : {a, b, c}) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
    }
    for (int axis = 0; axis < 3; ++axis) {  // round shapes reach close to the box's faces
      EXPECT_GE(lo[axis], -0.5f - 1e-4f) << static_cast<int>(k);
      EXPECT_LE(lo[axis], -0.45f) << static_cast<int>(k);
      EXPECT_LE(hi[axis], 0.5f + 1e-4f) << static_cast<int>(k);
      EXPECT_GE(hi[axis], 0.45f) << static_cast<int>(k);
    }
  }
  // The flat shapes lie in y = 0; the leaf has both sides.
  for (ShapeKind k : {ShapeKind::Plane, ShapeKind::Leaf}) {
    render::MeshData m = render::BuildShapeMesh(k);
    int up = 0, down = 0;
    for (const auto& v : m.vertices) {
      EXPECT_FLOAT_EQ(v.position.y, 0.f);
      (v.normal.y > 0 ? up : down)++;
    }
    EXPECT_GT(up, 0);
    EXPECT_EQ(down, k == ShapeKind::Leaf ? up : 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Text.

TEST(Utf8, DecodesAndReplacesBrokenSequences) {
  struct Case {
    const char* text;
    std::vector<std::uint32_t> want;
  } cases[] = {
      {"Ab", {'A', 'b'}},
      {"\xd0\x81\xd1\x91", {0x401, 0x451}},             // Ё ё
      {"\xe2\x82\xbd", {0x20BD}},                         // rouble sign
      {"\xf0\x9f\x8d\x81", {0x1F341}},                    // four bytes
      {"\xff" "A", {0xFFFD, 'A'}},                        // not a lead byte
      {"\xd0" "A", {0xFFFD, 'A'}},                        // continuation missing
      {"\xc0\xaf", {0xFFFD}},                             // overlong
      {"\xe2\x82", {0xFFFD}},                             // cut off at the end
      {"\xed\xa0\x80", {0xFFFD}},                         // a surrogate
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> got;
    std::string_view s(c.text);
    for (size_t i = 0; i < s.size();) got.push_back(render::NextCodepoint(s, i));
    EXPECT_EQ(got, c.want) << c.text;
  }
}

class FontAtlasTest : public ::testing::Test {
 protected:
  static render::FontAtlas& Font() {
    static render::FontAtlas font;  // DejaVu Sans, built once for these tests
    return font;
  }
};

TEST_F(FontAtlasTest, CarriesLatinAndCyrillicInBothFacesAndABoxForTheRest) {
  const render::FontAtlas& f = Font();
  ASSERT_TRUE(f.RegularLoaded());
  ASSERT_TRUE(f.BoldLoaded());
  for (bool bold : {false, true}) {
    for (std::uint32_t cp : {U'A', U'z', U'0', U'é', U'ß', U'Ł', U'Ж', U'я', U'Ё', U'ї', U'—', U'…', U'€', U'₽',
                             U'←', U'↑', U'→', U'↓', U'↖', U'↗', U'↘', U'↙'})
      EXPECT_TRUE(f.Has(cp, bold)) << std::hex << cp << " bold " << bold;
    for (std::uint32_t cp : {0x2603u, 0x4E2Du, 0x1F341u, 0xFFFDu}) {
      EXPECT_FALSE(f.Has(cp, bold)) << std::hex << cp;
      const render::Glyph& g = f.Find(cp, bold);
      EXPECT_TRUE(g.present);
      EXPECT_GT(g.size.x, 0.2f) << "the replacement box is drawn, not skipped";
    }
  }
  // Bold glyphs are their own, wider bitmaps.
  EXPECT_NE(f.Find('W', true).uv0, f.Find('W', false).uv0);
  EXPECT_GT(f.Find('W', true).advance, f.Find('W', false).advance);
  EXPECT_GT(f.LineHeight(), f.Ascent());
}

TEST(FontFallback, MissingFacesSayOneLineEachAndTextStillDraws) {
  struct Case {
    const char* name;
    bool regular, bold;
    int lines;
  } cases[] = {{"bold missing", true, false, 1}, {"regular missing", false, true, 1}, {"both missing", false, false, 2}};
  for (const Case& c : cases) {
    render::FontPaths paths;
    if (!c.regular) paths.regular = "/nonexistent/Regular.ttf";
    if (!c.bold) paths.bold = "/nonexistent/Bold.ttf";
    std::ostringstream warn;
    render::FontAtlas f(paths, &warn);
    const std::string text = warn.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.lines) << c.name << ": " << text;
    EXPECT_TRUE(f.Has('A', false) && f.Has('A', true)) << c.name;
    std::vector<render::GlyphQuad> quads;
    render::TextLayout layout;
    render::TextLayoutOptions opt;
    opt.bold = true;
    layout.Layout(f, "Coins 12", Rect{Vec2(0), Vec2(400, 100)}, opt, quads);
    EXPECT_EQ(quads.size(), 7u) << c.name;  // the space draws nothing
  }
}

TEST_F(FontAtlasTest, LayoutWrapsAlignsAndShrinksToTheBox) {
  const render::FontAtlas& f = Font();
  render::TextLayout layout;
  std::vector<render::GlyphQuad> q;
  auto bounds = [&] {
    Rect r{Vec2(1e9f), Vec2(-1e9f)};
    for (auto& g : q) {
      r.min = glm::min(r.min, g.min);
      r.max = glm::max(r.max, g.max);
    }
    return r;
  };
  const Rect box{Vec2(100, 100), Vec2(500, 300)};
  render::TextLayoutOptions opt;
  opt.size = 40;

  struct AlignCase {
    TextAlign align;
    float expectLeft, expectRight;  // -1: not checked
  } aligns[] = {{TextAlign::Left, 100, -1}, {TextAlign::Right, -1, 500}, {TextAlign::Center, -1, -1}};
  for (auto& a : aligns) {
    q.clear();
    opt.align = a.align;
    layout.Layout(f, "Hello", box, opt, q);
    Rect b = bounds();
    if (a.expectLeft >= 0) {
      EXPECT_NEAR(b.min.x, a.expectLeft, 6.f);
    }
    if (a.expectRight >= 0) {
      EXPECT_NEAR(b.max.x, a.expectRight, 6.f);
    }
    if (a.align == TextAlign::Center) {
      EXPECT_NEAR((b.min.x + b.max.x) / 2, 300.f, 6.f);
    }
    EXPECT_NEAR((b.min.y + b.max.y) / 2, 200.f, 12.f) << "centred vertically";
  }

  // A long sentence wraps onto lines no wider than the box.
  q.clear();
  opt.align = TextAlign::Left;
  auto r = layout.Layout(f, "Rake the leaves toward you and sell them all", box, opt, q);
  EXPECT_GE(r.lines, 2);
  EXPECT_FLOAT_EQ(r.size, 40.f);
  EXPECT_LE(bounds().max.x, 500.f + 1.f);

  // Too much for the box: the size shrinks (not below 55%), and the block fits when it can.
  q.clear();
  r = layout.Layout(f, "One two three four five six seven eight nine ten eleven twelve", Rect{Vec2(0), Vec2(300, 60)},
                    opt, q);
  EXPECT_LT(r.size, 40.f);
  EXPECT_GE(r.size, 40.f * 0.55f - 0.01f);
  // Forced line breaks are kept; no wrapping when asked not to.
  q.clear();
  opt.wrap = false;
  r = layout.Layout(f, "a\nb\nc", box, opt, q);
  EXPECT_EQ(r.lines, 3);
}

// ---------------------------------------------------------------------------------------------
// Sprites.

// The upgrade rows' "Locked -> Unlocked" reads on one line in every language: the text keeps
// together (no-break spaces) and shrinks to the row's value box instead of wrapping.
TEST_F(FontAtlasTest, TheLockedToUnlockedChangeStaysOnOneLineInEveryLanguage) {
  render::TextLayout layout;
  std::vector<render::GlyphQuad> q;
  render::TextLayoutOptions opt;
  opt.size = 28;  // the rows' value text
  const Rect box{Vec2(0), Vec2(255, 60)};
  for (const char* lang : {"English", "Deutsch", "Español", "Русский"}) {
    std::ifstream in(std::filesystem::path(MS_SOURCE_CONTENT_DIR) / "Localization" / (std::string(lang) + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    const Json table = Json::parse(text.str());
    ASSERT_TRUE(table.contains("LockedUnlocked")) << lang;
    q.clear();
    const auto r = layout.Layout(Font(), table["LockedUnlocked"].get<std::string>(), box, opt, q);
    EXPECT_EQ(r.lines, 1) << lang;
    EXPECT_LE(r.extent.x, box.Size().x + 0.5f) << lang;
  }
}

TEST(Sprites, EveryBuiltInIconIsDrawnAndDistinct) {
  std::set<std::vector<std::uint8_t>> seen;
  for (const std::string& name : render::SpriteAtlas::BuiltInNames()) {
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(render::SpriteAtlas::DrawBuiltIn(name, px, 64)) << name;
    int covered = 0, opaque = 0;
    for (size_t i = 3; i < px.size(); i += 4) covered += px[i] > 0, opaque += px[i] > 240;
    EXPECT_GT(covered, 64 * 64 / 20) << name << " draws something";
    EXPECT_LT(covered, 64 * 64) << name << " keeps a transparent border";
    EXPECT_GT(opaque, 0) << name;
    EXPECT_TRUE(seen.insert(px).second) << name << " looks like another icon";
  }
  for (const char* required : {"hand", "rake", "blower", "finger", "lock", "mark", "coin", "bag", "leaf", "star"})
    EXPECT_NE(std::find(render::SpriteAtlas::BuiltInNames().begin(), render::SpriteAtlas::BuiltInNames().end(),
                        std::string(required)),
              render::SpriteAtlas::BuiltInNames().end())
        << required;
}

TEST(Sprites, NamesMatchLooselyAndUnknownOnesWarnOnce) {
  std::ostringstream warn;
  render::SpriteAtlas atlas("", &warn);
  const render::SpriteRegion* hand = atlas.Find("hand");
  ASSERT_NE(hand, nullptr);
  for (const char* alias : {"Hand", "Sprites/Hand", "handSprite", "HandIcon", "icons/hand.png", "icon_hand",
                            "tool_hand", "Hand_Vacuum"})
    EXPECT_EQ(atlas.Find(alias), hand) << alias;
  EXPECT_EQ(atlas.Find("arrow_up"), atlas.Find("up"));
  EXPECT_EQ(atlas.Find("Close"), atlas.Find("cross"));
  EXPECT_NE(atlas.Find("up"), nullptr);
  EXPECT_EQ(atlas.Find("no such thing"), nullptr);
  EXPECT_EQ(atlas.Find("no such thing"), nullptr);
  const std::string text = warn.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST(Sprites, PngsInTheContentFolderJoinAndBrokenOnesAreSkipped) {
  const auto dir = std::filesystem::temp_directory_path() / ("ms_sprites_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  render::ImageRgba red;
  red.width = red.height = 8;
  red.pixels.assign(8 * 8 * 4, 0);
  for (size_t i = 0; i < red.pixels.size(); i += 4) red.pixels[i] = 255, red.pixels[i + 3] = 255;
  std::string why;
  ASSERT_TRUE(render::WritePng((dir / "Badge.png").string(), red, why)) << why;
  std::ofstream(dir / "broken.png") << "not a png";
  std::ostringstream warn;
  render::SpriteAtlas atlas(dir.string(), &warn);
  EXPECT_NE(atlas.Find("badge"), nullptr);
  EXPECT_NE(atlas.Find("coin"), nullptr);
  const std::string text = warn.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_NE(text.find("broken.png"), std::string::npos);
  // The PNG's pixels are in the atlas where its region says.
  const render::SpriteRegion* r = atlas.Find("badge");
  const int x = static_cast<int>((r->uv0.x + r->uv1.x) * 0.5f * render::SpriteAtlas::kWidth);
  const int y = static_cast<int>((r->uv0.y + r->uv1.y) * 0.5f * render::SpriteAtlas::kHeight);
  const std::uint8_t* p = &atlas.Pixels()[(static_cast<size_t>(y) * render::SpriteAtlas::kWidth + x) * 4];
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[3], 255);
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------------------------
// The widget painter, without GL.

class PainterTest : public FontAtlasTest {
 protected:
  render::SpriteAtlas sprites_{"", nullptr};
};

TEST_F(PainterTest, PaintsWhatTheLayoutPlacesAndSkipsHiddenTrees) {
  engine::World w;
  testscene::Yard yard = testscene::BuildYard(10);
  yard.panel->SetActive(true);
  GameObject* rows = UI::Find("ToolShop/Box/Rows");
  ASSERT_NE(rows, nullptr);
  rows->GetComponent<ScrollContent>()->scroll = 40;
  UI::Find("HUD/Bag")->SetActive(false);

  render::WidgetPainter painter(Font(), sprites_);
  painter.SetRecording(true);
  render::UiBatch batch;
  batch.Begin(1920, 1080);
  const render::UiDrawStats stats = painter.Paint(w, batch, {});
  EXPECT_GT(stats.texts, 5);
  std::set<const GameObject*> painted;
  for (const auto& p : painter.Recorded()) {
    painted.insert(p.object);
    const Widget* widget = p.object->GetComponent<Widget>();
    const Rect want = widget->CanvasRect();
    EXPECT_NEAR(p.canvas.min.x, want.min.x, 1e-3f) << p.object->Path();
    EXPECT_NEAR(p.canvas.min.y, want.min.y, 1e-3f) << p.object->Path();
    EXPECT_NEAR(p.canvas.max.x, want.max.x, 1e-3f) << p.object->Path();
    EXPECT_NEAR(p.canvas.max.y, want.max.y, 1e-3f) << p.object->Path();
  }
  EXPECT_TRUE(painted.count(UI::Find("ToolShop/Box/Rows/Row1")));
  EXPECT_TRUE(painted.count(UI::Find("HUD/Coins/Total")));
  EXPECT_FALSE(painted.count(UI::Find("HUD/Bag"))) << "hidden";
  EXPECT_FALSE(painted.count(UI::Find("HUD/Bag/Bar/_Fill"))) << "under a hidden parent";
  // The last rows of the list lie outside its view and are not drawn.
  EXPECT_FALSE(painted.count(UI::Find("ToolShop/Box/Rows/Row4")));
}

// Quads of one program join an earlier run of it only past quads that cannot touch their
// pixels: wherever two quads may both colour a pixel (their shapes, cut by their clip
// rectangles, within a pixel of each other), the later one is still drawn after the other.
TEST(UiBatchRuns, MergedRunsKeepThePaintersOrderWhereQuadsMeet) {
  enum Kind { Box, Glyph, Sprite };
  struct Case {
    Kind kind;
    Rect px, clip;
  };
  const Rect all{Vec2(0), Vec2(1000, 600)};
  const Rect list{Vec2(0, 300), Vec2(400, 400)};  // a scrolled list's view
  const std::vector<Case> cases = {
      {Box, {Vec2(0, 0), Vec2(100, 50)}, all},          // 0 a panel
      {Glyph, {Vec2(10, 10), Vec2(20, 20)}, all},       // 1 its text
      {Box, {Vec2(200, 0), Vec2(300, 50)}, all},        // 2 a second panel, clear of 1: joins 0
      {Glyph, {Vec2(210, 10), Vec2(220, 20)}, all},     // 3 its text: joins 1
      {Box, {Vec2(5, 5), Vec2(30, 30)}, all},           // 4 over text 1: after it
      {Box, {Vec2(20.5f, 10), Vec2(40, 20)}, all},      // 5 half a pixel from text 1: after it
      {Sprite, {Vec2(500, 0), Vec2(540, 40)}, all},     // 6 an icon on its own
      {Glyph, {Vec2(10, 390), Vec2(20, 410)}, list},    // 7 a row's text, cut at the view's top
      {Box, {Vec2(2, 405), Vec2(60, 450)}, all},        // 8 where 7 reaches but is cut: joins 4
      {Box, {Vec2(0, 399.5f), Vec2(60, 420)}, all},     // 9 on the cut edge: after 7
      {Sprite, {Vec2(505, 5), Vec2(535, 35)}, all},     // 10 on icon 6, with boxes between: joins it
      {Glyph, {Vec2(505, 20), Vec2(515, 30)}, all},     // 11 on icon 10
      {Box, {Vec2(600, 0), Vec2(700, 50)}, all},        // 12 clear of all since box 9: joins it
  };
  auto build = [&](bool merge, render::UiBatch& batch) {
    batch.SetMerging(merge);
    batch.Begin(1000, 600);
    for (size_t i = 0; i < cases.size(); ++i) {
      // Each quad's colour names it in the laid-out vertices.
      const Color c{static_cast<float>(i) / 255.f, 0, 0, 1};
      const Case& q = cases[i];
      if (q.kind == Box) batch.Solid(q.px, c, 4, q.clip, i == 0 ? 6.f : 0.f);
      else if (q.kind == Glyph) batch.Glyph(q.px, Vec2(0), Vec2(1), c, q.clip);
      else batch.Sprite(q.px, render::SpriteRegion{Vec2(0), Vec2(1)}, c, q.clip);
    }
    batch.Finish();
  };
  render::UiBatch merged, plain;
  build(true, merged);
  build(false, plain);

  // Where each quad is drawn, and what it may colour, from the vertices as they are drawn.
  struct Drawn {
    int at = -1;
    Rect bounds;
  };
  auto drawn = [&](const render::UiBatch& b) {
    std::vector<Drawn> d(cases.size());
    const auto& v = b.Vertices();
    for (size_t i = 0; i < v.size(); i += 6) {
      Drawn& q = d.at(v[i].r);
      EXPECT_EQ(q.at, -1) << "quad " << int(v[i].r) << " drawn twice";
      q.at = static_cast<int>(i / 6);
      Rect r{Vec2(1e9f), Vec2(-1e9f)};
      for (size_t k = i; k < i + 6; ++k) {
        r.min = glm::min(r.min, Vec2(v[k].x, v[k].y));
        r.max = glm::max(r.max, Vec2(v[k].x, v[k].y));
      }
      q.bounds = {glm::max(r.min, Vec2(v[i].clip[0], v[i].clip[1])), glm::min(r.max, Vec2(v[i].clip[2], v[i].clip[3]))};
    }
    // Runs cover the vertices, each with the program its quads were drawn by before merging.
    int next = 0;
    for (const render::UiRun& run : b.Runs()) {
      EXPECT_EQ(run.first, next);
      next += run.count;
    }
    EXPECT_EQ(next, static_cast<int>(v.size()));
    return d;
  };
  const std::vector<Drawn> m = drawn(merged), p = drawn(plain);
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_GE(m[i].at, 0) << "quad " << i << " not drawn";
    EXPECT_EQ(p[i].at, static_cast<int>(i)) << "unmerged, quads are drawn as painted";
    for (size_t j = i + 1; j < cases.size(); ++j) {
      const Rect& a = m[i].bounds;
      const Rect& b = m[j].bounds;
      const bool meet = a.min.x <= b.max.x + 1 && b.min.x <= a.max.x + 1 && a.min.y <= b.max.y + 1 && b.min.y <= a.max.y + 1;
      if (meet) {
        EXPECT_LT(m[i].at, m[j].at) << "quad " << j << " meets quad " << i << " and must be drawn after it";
      }
    }
  }
  // Which runs form: a quad joins the last run of its program that it may be moved to.
  auto sameRun = [&](size_t a, size_t b) {
    for (const render::UiRun& run : merged.Runs())
      if (m[a].at * 6 >= run.first && m[a].at * 6 < run.first + run.count) return m[b].at * 6 >= run.first && m[b].at * 6 < run.first + run.count;
    return false;
  };
  const std::vector<std::pair<size_t, size_t>> together = {{0, 2}, {1, 3}, {4, 5}, {4, 8}, {6, 10}, {9, 12}};
  for (const auto& [a, b] : together) EXPECT_TRUE(sameRun(a, b)) << "quads " << a << " and " << b;
  const std::vector<std::pair<size_t, size_t>> apart = {{0, 4}, {4, 9}, {6, 11}};
  for (const auto& [a, b] : apart) EXPECT_FALSE(sameRun(a, b)) << "quads " << a << " and " << b;
  EXPECT_LT(merged.Runs().size(), plain.Runs().size());
}

// ---------------------------------------------------------------------------------------------
// Whole frames, offscreen.

class OffscreenRender : public ::testing::Test {
 protected:
  // An OpenGL ES 3.0 context (the browser's WebGL 2 is one) instead of GL 3.3 core.
  virtual bool Gles() const { return false; }
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::FrontendSettings fs;
    fs.window.gles = Gles();
    fs.pace = false;
    fs.log = &log_;
    fs.devicesDriveGame = false;  // nothing here should read the (absent) mouse
    std::string why;
    frontend_ = &world_.Get<engine::WindowFrontend>();
    ASSERT_TRUE(frontend_->Open(fs, why)) << why;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_.RunFrame(1.f / 30.f);
  }
  render::ImageRgba Shot(const std::string& name) {
    render::ImageRgba img;
    EXPECT_TRUE(frontend_->Capture(img));
    if (const char* dir = std::getenv("MS_TEST_SHOTS")) {
      std::string why;
      render::WritePng((std::filesystem::path(dir) / (name + ".png")).string(), img, why);
    }
    return img;
  }
  // Where a world point lands in the last frame (pixels, y down).
  Vec2 Project(Vec3 p) const {
    const Vec4 c = frontend_->GetRenderer().View().viewProjection * Vec4(p, 1);
    return Vec2((c.x / c.w * 0.5f + 0.5f) * 1280.f, (0.5f - c.y / c.w * 0.5f) * 720.f);
  }
  // A canvas rectangle in image pixels (x0, y0, x1, y1 with y down) at 1280 x 720.
  static std::array<int, 4> CanvasPixels(const Rect& r) {
    const float s = 720.f / 1080.f;
    return {static_cast<int>(r.min.x * s), static_cast<int>(720 - r.max.y * s), static_cast<int>(r.max.x * s),
            static_cast<int>(720 - r.min.y * s)};
  }
  std::ostringstream log_;
  engine::World world_;
  engine::WindowFrontend* frontend_ = nullptr;
};

// The yard on both contexts the renderer draws with: GL 3.3 core (the desktop) and OpenGL ES
// 3.0 with the shaders' ES variants (what the browser build gets from WebGL 2).
class OffscreenRenderContexts : public OffscreenRender, public ::testing::WithParamInterface<bool> {
 protected:
  bool Gles() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Contexts, OffscreenRenderContexts, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "GLES3" : "GL33"; });

TEST_P(OffscreenRenderContexts, TheYardShowsGroundLeavesOutlineTextAndHud) {
  const std::string version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
  EXPECT_EQ(version.rfind("OpenGL ES", 0) == 0, GetParam()) << version;
  testscene::Yard yard = testscene::BuildYard();
  Frames(2);
  const render::ImageRgba img = Shot(GetParam() ? "yard-gles" : "yard");
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);
  const render::RenderStats& st = frontend_->LastRender();
  EXPECT_EQ(st.leafSystems, 1);
  EXPECT_EQ(st.leaves, 2000);
  EXPECT_EQ(st.outlined, 2) << "the vacuum and its hose";
  EXPECT_EQ(st.worldTexts, 1);
  EXPECT_GE(st.shadows, 3) << "the trash can and the trees ahead";

  // Ground in the lower left (between the tool buttons and the leaves), sky-ish at the top.
  EXPECT_GT(Count(img, 20, 450, 250, 560, Grassy), 230 * 110 / 2);
  const Rgb top = At(img, 640, 2);
  EXPECT_GT(top.r + top.g + top.b, 1.5f) << "a bright sky or horizon, not black";
  // Leaves where the leaf field lies.
  const Vec2 field = Project(Vec3(-4, 0, 8));
  EXPECT_GT(Count(img, static_cast<int>(field.x) - 120, static_cast<int>(field.y) - 40, static_cast<int>(field.x) + 120,
                  static_cast<int>(field.y) + 40, LeafColoured),
            400);
  // The outline rim in its colour around the vacuum.
  const Vec2 vac = Project(Vec3(-2.5f, 0.4f, 6));
  EXPECT_GT(Count(img, static_cast<int>(vac.x) - 90, static_cast<int>(vac.y) - 90, static_cast<int>(vac.x) + 90,
                  static_cast<int>(vac.y) + 90, [](Rgb c) { return Near(c, testscene::kOutline, 0.12f); }),
            150);
  // The world text: white strokes at its place.
  const Vec2 sign = Project(Vec3(0, 2.2f, 12));
  EXPECT_GT(Count(img, static_cast<int>(sign.x) - 80, static_cast<int>(sign.y) - 30, static_cast<int>(sign.x) + 80,
                  static_cast<int>(sign.y) + 30, [](Rgb c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }),
            150);
  // The coin total: gold glyphs on the dark pill.
  const auto coins = CanvasPixels(yard.coins->GetComponent<Widget>()->CanvasRect());
  EXPECT_GT(Count(img, coins[0], coins[1], coins[2], coins[3],
                  [](Rgb c) { return c.r > 0.85f && c.g > 0.7f && c.b < 0.5f; }),
            300);
  // The crosshair in the middle, in its colour.
  EXPECT_GT(Count(img, 630, 350, 650, 370, [](Rgb c) { return c.g > 0.8f && c.r < 0.3f && c.b < 0.3f; }), 20);
}

// Without instancing (the browser on a software rasteriser) every shape, outline and leaf is
// made on the CPU and drawn with plain draws: the picture must be the one instanced drawing
// gives. The yard's 2000 leaves are more than the buffers first hold, so they grow on the way.
TEST_P(OffscreenRenderContexts, WithoutInstancingTheFrameIsTheSame) {
  testscene::Yard yard = testscene::BuildYard();
  Frames(2);
  const render::ImageRgba instanced = Shot(GetParam() ? "instanced-gles" : "instanced");
  const render::RenderStats withInstances = frontend_->LastRender();
  ASSERT_GT(withInstances.leavesDrawn, 1024);
  ASSERT_GT(withInstances.outlined, 0);

  render::Renderer& r = frontend_->GetRenderer();
  r.SetInstancing(false);
  const render::ImageRgba flat = Shot(GetParam() ? "flat-gles" : "flat");
  const render::RenderStats without = frontend_->LastRender();
  EXPECT_EQ(without.leavesDrawn, withInstances.leavesDrawn);
  EXPECT_EQ(without.drawCalls, withInstances.drawCalls) << "one plain draw where there was one instanced draw";
  ASSERT_EQ(flat.pixels.size(), instanced.pixels.size());
  // Placing vertices on the CPU rounds a little differently from the vertex shader: a pixel
  // on an edge may change, the surfaces may not.
  size_t differ = 0;
  for (size_t i = 0; i < flat.pixels.size(); i += 4) {
    int d = 0;
    for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(flat.pixels[i + c]) - int(instanced.pixels[i + c])));
    differ += d > 3;
  }
  EXPECT_LT(differ, flat.pixels.size() / 4 / 1000) << "pixels of 1280 x 720 that differ";

  // Fewer leaves after more: the grown buffers draw only this frame's.
  std::vector<Particle> kept(2000);
  const int n = yard.leaves->GetParticles(kept);
  yard.leaves->SetParticles(kept, n / 4);
  const render::ImageRgba quarterFlat = Shot("flat-quarter");
  const int quarterDrawn = frontend_->LastRender().leavesDrawn;
  r.SetInstancing(true);
  const render::ImageRgba quarter = Shot("instanced-quarter");
  EXPECT_EQ(frontend_->LastRender().leavesDrawn, quarterDrawn);
  EXPECT_LT(quarterDrawn, withInstances.leavesDrawn);
  differ = 0;
  for (size_t i = 0; i < quarter.pixels.size(); i += 4)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(int(quarter.pixels[i + c]) - int(quarterFlat.pixels[i + c])) > 3) {
        ++differ;
        break;
      }
  EXPECT_LT(differ, quarter.pixels.size() / 4 / 1000);
}

// Reading only the nearest mipmap level (the browser's software path) changes the odd pixel of
// a leaf's cut edge or a glyph, never what is drawn where: the yard keeps its checks.
TEST_P(OffscreenRenderContexts, NearestMipLevelsLeaveThePictureAsItWas) {
  testscene::BuildYard();
  Frames(2);
  const render::ImageRgba blended = Shot(GetParam() ? "mips-blended-gles" : "mips-blended");
  frontend_->GetRenderer().SetMipBlending(false);
  const render::ImageRgba nearest = Shot(GetParam() ? "mips-nearest-gles" : "mips-nearest");
  ASSERT_EQ(nearest.pixels.size(), blended.pixels.size());
  size_t touched = 0, changed = 0;
  for (size_t i = 0; i < nearest.pixels.size(); i += 4) {
    int d = 0;
    for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(nearest.pixels[i + c]) - int(blended.pixels[i + c])));
    touched += d > 0;
    changed += d > 24;
  }
  EXPECT_GT(touched, 0u) << "the filter was not switched";
  EXPECT_LT(changed, nearest.pixels.size() / 4 / 200) << "pixels of 1280 x 720 that changed by more than a shade";
  frontend_->GetRenderer().SetMipBlending(true);
  const render::ImageRgba again = Shot("mips-blended-again");
  EXPECT_EQ(again.pixels, blended.pixels) << "switched back, the first picture";
}

// The interface drawn run by run, each kind of quad by a program of its own, is the picture
// the one program for every kind draws: the HUD over the yard (boxes, glyphs with their
// shadows, sprites, the bag's fill cut at its value), then the shop panel over it (its shade
// over the whole screen, its list cut at its view).
TEST_P(OffscreenRenderContexts, TheInterfaceDrawnByKindIsThePictureOfOneProgram) {
  testscene::Yard yard = testscene::BuildYard(200);
  render::Renderer& r = frontend_->GetRenderer();
  for (const bool panel : {false, true}) {
    SCOPED_TRACE(panel ? "the shop panel" : "the HUD");
    yard.panel->SetActive(panel);
    Frames(1);
    r.SetInterfaceByKind(false);
    const render::ImageRgba one = Shot(panel ? "ui-one-program-panel" : "ui-one-program");
    const int oneDraws = frontend_->LastRender().drawCalls;
    r.SetInterfaceByKind(true);
    // Run by run as painted, then with runs merged past quads that do not meet.
    int draws[2] = {0, 0};
    for (const bool merged : {false, true}) {
      SCOPED_TRACE(merged ? "runs merged" : "runs as painted");
      r.SetInterfaceRunsMerged(merged);
      const render::ImageRgba byKind = Shot(std::string(panel ? "ui-by-kind-panel" : "ui-by-kind") + (merged ? "-merged" : ""));
      draws[merged] = frontend_->LastRender().drawCalls;
      ASSERT_EQ(byKind.pixels.size(), one.pixels.size());
      size_t differ = 0;
      for (size_t i = 0; i < one.pixels.size(); i += 4)
        differ += !std::equal(&one.pixels[i], &one.pixels[i] + 3, &byKind.pixels[i]);
      EXPECT_EQ(differ, 0u) << "pixels of 1280 x 720 that differ";
    }
    EXPECT_GT(draws[0], oneDraws + 2) << "boxes, glyphs and sprites take turns";
    EXPECT_LT(draws[1], draws[0]) << "merged runs take fewer draws";
  }
}

// The lawn is mottled so that a large flat area reads as ground: a few shades of light and
// dark in blotches across it, changing smoothly from one pixel to the next (no speckle).
TEST_P(OffscreenRenderContexts, TheLawnIsMottledInSoftBlotches) {
  GameObject* cam = CreateObject("Camera");
  cam->AddComponent<Camera>();
  cam->GetTransform().SetPosition(Vec3(0, 1.7f, 0));
  testscene::Shape("Lawn", ShapeKind::Plane, Vec3(0, 0, 60), Vec3(200, 1, 200), testscene::kGrass);
  Frames(1);
  const render::ImageRgba img = Shot(GetParam() ? "lawn-gles" : "lawn");
  // The ground from 3 to 5 m ahead, in the middle of the picture, where fog changes nothing.
  auto shade = [&](int x, int y) {
    const std::uint8_t* p = &img.pixels[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4];
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  };
  double range = 0, step = 0;
  int rows = 0, steps = 0;
  for (int y = 560; y < 720; y += 8, ++rows) {
    double lo = 255, hi = 0;
    for (int x = 440; x < 840; ++x) {
      lo = std::min(lo, shade(x, y));
      hi = std::max(hi, shade(x, y));
      if (x > 440) step += std::fabs(shade(x, y) - shade(x - 1, y)), ++steps;
    }
    range += hi - lo;
  }
  EXPECT_GT(range / rows, 6.0) << "shades of 255 across a row of lawn: mottled, not flat";
  EXPECT_LT(range / rows, 40.0) << "a few shades, not patches of another colour";
  EXPECT_LT(step / steps, 0.8) << "shades of 255 from a pixel to the next: soft blotches, not speckle";
}

// Each leaf is drawn as one triangle round its outline instead of its square's two: no part of
// any leaf may be cut off, and nothing may show where the triangle reaches past the square,
// near or far (where the smaller mipmap levels, blurred wider, are read), turned any way,
// drawn instanced or placed on the CPU, with two mipmap levels blended or the nearest read.
TEST_P(OffscreenRenderContexts, LeavesDrawnAsOneTriangleShowWhatTheirSquaresShow) {
  GameObject* cam = CreateObject("Camera");
  cam->GetTransform().SetPosition(Vec3(0, 1.2f, 0));
  cam->GetTransform().SetRotation(math::Euler(14, 0, 0));
  cam->AddComponent<Camera>();
  GameObject* o = CreateObject("Leaves");
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->maxParticles = 2000;
  ps->playOnStart = false;
  Frames(1);
  // Rows from a metre to 60 m ahead, leaves from 3 cm to 0.9 m, every one turned its own way
  // (flat, tilted, nearly edge-on, upright facing the camera).
  std::vector<Particle> leaves;
  const float sizes[] = {0.9f, 0.45f, 0.2f, 0.09f, 0.03f};
  for (int row = 0; row < 12; ++row) {
    const float z = 1.2f * std::pow(1.45f, static_cast<float>(row));
    for (int col = 0; col < 25; ++col) {
      Particle p;
      const int n = row * 25 + col;
      p.startSize = sizes[n % 5] * (0.6f + 0.05f * static_cast<float>(row));
      p.position = Vec3((static_cast<float>(col) - 12.f) * z * 0.06f, 0.3f + 0.05f * static_cast<float>(n % 7), z);
      p.rotation3D = Vec3(static_cast<float>((n * 37) % 180) - 90.f, static_cast<float>((n * 53) % 360),
                          static_cast<float>((n * 71) % 120) - 60.f);
      p.startColor = Color32{static_cast<std::uint8_t>(150 + n % 100), static_cast<std::uint8_t>(40 + (n * 7) % 90), 30, 255};
      p.remainingLifetime = 1000;
      leaves.push_back(p);
    }
  }
  ps->SetParticles(leaves.data(), static_cast<int>(leaves.size()));
  render::Renderer& r = frontend_->GetRenderer();
  ps->SetEnabled(false);
  const render::ImageRgba empty = Shot("leaf_none");
  ps->SetEnabled(true);
  struct Case {
    const char* what;
    bool instancing, blendMips;
  };
  for (const Case& c : {Case{"instanced", true, true}, Case{"placed on the CPU", false, true},
                        Case{"nearest mipmap level", true, false}}) {
    SCOPED_TRACE(c.what);
    r.SetInstancing(c.instancing);
    r.SetMipBlending(c.blendMips);
    r.SetLeafTriangles(false);
    const render::ImageRgba squares = Shot("leaf_squares");
    const render::RenderStats asSquares = frontend_->LastRender();
    r.SetLeafTriangles(true);
    const render::ImageRgba triangles = Shot("leaf_triangles");
    const render::RenderStats asTriangles = frontend_->LastRender();
    EXPECT_EQ(asSquares.leafTriangles, 2 * asSquares.leavesDrawn);
    EXPECT_EQ(asTriangles.leafTriangles, asTriangles.leavesDrawn);
    EXPECT_GT(asTriangles.leavesDrawn, 250) << "most leaves are big enough to show";
    ASSERT_EQ(triangles.pixels.size(), squares.pixels.size());
    size_t leafPixels = 0, differ = 0;
    for (size_t i = 0; i < squares.pixels.size(); i += 4) {
      int d = 0, leaf = 0;
      for (size_t k = 0; k < 3; ++k) {
        d = std::max(d, std::abs(int(squares.pixels[i + k]) - int(triangles.pixels[i + k])));
        leaf = std::max(leaf, std::abs(int(squares.pixels[i + k]) - int(empty.pixels[i + k])));
      }
      differ += d > 3;
      leafPixels += leaf > 24;
    }
    EXPECT_GT(leafPixels, 60000u);
    // Another triangle interpolates the texture coordinates with other rounding: a pixel on
    // a leaf's cut edge may flip, a lobe may not go.
    EXPECT_LT(differ, 20u) << "of " << leafPixels << " leaf pixels";
  }
}

// A carpet of leaves many layers deep on the lawn, `count` of them over `area` (x0, z0, x1, z1)
// metres: each leaf 1 to 8 cm up, tilted up to 25 degrees either way (so that leaves cross
// one another), of 15 to 35 cm, in a yard's leaf colours; in the order they were dropped, which
// has nothing to do with their distance from the camera.
ParticleSystem* LeafCarpet(int count, const std::array<float, 4>& area) {
  GameObject* o = CreateObject("Carpet");
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->maxParticles = count;
  ps->playOnStart = false;
  std::uint32_t state = 12345;
  auto uniform = [&state](float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) * (1.f / 16777216.f);
  };
  const Color32 palette[] = {testscene::kLeafOrange, testscene::kLeafRed, testscene::kLeafYellow};
  std::vector<Particle> leaves(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Particle& p = leaves[static_cast<size_t>(i)];
    p.position = Vec3(uniform(area[0], area[2]), uniform(0.01f, 0.08f), uniform(area[1], area[3]));
    p.startSize = uniform(0.15f, 0.35f);
    p.rotation3D = Vec3(uniform(-25, 25), uniform(0, 360), uniform(-25, 25));
    p.startColor = palette[i % 3];
    p.remainingLifetime = 1000;
  }
  ps->SetParticles(leaves.data(), count);
  return ps;
}

// The leaves are drawn nearest first; depth alone decides what shows, so the picture is the
// one drawing them system by system gave: a carpet many layers deep round an outlined box
// standing in it, on the yard's ground and path, with contact shadows over the ground and the
// leaves; drawn instanced and placed on the CPU. Pixel for pixel, but for the pixels where two
// surfaces lie at the same depth, where the one drawn first shows and the pixel may take the
// other: along the line where two tilted leaves cross, or a leaf dips into the path (a few
// dozen pixels), and wherever two leaves lying in one plane overlap (as a level's leaf field
// does before anything moves it: a few hundred).
TEST_P(OffscreenRenderContexts, LeavesDrawnNearestFirstShowWhatTheyShowSystemBySystem) {
  testscene::Yard yard = testscene::BuildYard();
  LeafCarpet(4000, {-3.f, 2.f, 1.f, 7.5f});
  Frames(1);
  render::Renderer& r = frontend_->GetRenderer();
  struct Case {
    const char* what;
    bool field;         // the yard's own field of 2000 leaves, all lying in one plane
    size_t differMost;  // pixels of 1280 x 720 that may differ
  };
  for (const Case& c : {Case{"a carpet layers deep", false, 1280 * 720 / 10000}, Case{"and a field in one plane", true, 1280 * 720 / 1000}}) {
    SCOPED_TRACE(c.what);
    yard.leaves->SetEnabled(c.field);
    for (const bool instancing : {true, false}) {
      SCOPED_TRACE(instancing ? "instanced" : "placed on the CPU");
      r.SetInstancing(instancing);
      r.SetLeavesNearestFirst(false);
      const render::ImageRgba bySystem = Shot(std::string(c.field ? "field-" : "") + (GetParam() ? "order-by-system-gles" : "order-by-system"));
      const render::RenderStats before = frontend_->LastRender();
      r.SetLeavesNearestFirst(true);
      const render::ImageRgba nearestFirst = Shot(std::string(c.field ? "field-" : "") + (GetParam() ? "order-nearest-first-gles" : "order-nearest-first"));
      const render::RenderStats after = frontend_->LastRender();
      EXPECT_GT(after.leavesDrawn, 3000);
      EXPECT_EQ(after.leavesDrawn, before.leavesDrawn);
      EXPECT_GE(after.shadows, 3);
      EXPECT_GE(after.outlined, 1);
      ASSERT_EQ(nearestFirst.pixels.size(), bySystem.pixels.size());
      size_t differ = 0;
      for (size_t i = 0; i < bySystem.pixels.size(); i += 4)
        differ += !std::equal(&bySystem.pixels[i], &bySystem.pixels[i] + 3, &nearestFirst.pixels[i]);
      EXPECT_LE(differ, c.differMost) << "pixels of 1280 x 720 that differ";
    }
  }
}

// What that order is for: where leaves lie layers deep, a pixel already covered by a nearer
// leaf fails the depth test before the leaf under it is shaded. An occlusion query counts the
// pixels that passed it over a frame of a pile seen from above, with nothing under it (GL 3.3:
// a WebGL 2 query only says whether any passed).
TEST_F(OffscreenRender, LeavesDrawnNearestFirstHideTheLayersUnderTheTopOne) {
  CreateObject("Environment")->AddComponent<Environment>();
  GameObject* cam = CreateObject("Camera");
  cam->GetTransform().SetPosition(Vec3(0, 1.7f, 0));
  cam->GetTransform().SetRotation(math::Euler(40, 0, 0));
  cam->AddComponent<Camera>();
  LeafCarpet(20000, {-4.f, 0.4f, 4.f, 5.f});  // about nine leaves over each point
  Frames(1);
  using GenQueries = void (*)(GLsizei, GLuint*);
  using QueryOp = void (*)(GLenum, GLuint);
  using EndQuery = void (*)(GLenum);
  using QueryResult = void (*)(GLuint, GLenum, GLuint*);
  const auto genQueries = reinterpret_cast<GenQueries>(SDL_GL_GetProcAddress("glGenQueries"));
  const auto beginQuery = reinterpret_cast<QueryOp>(SDL_GL_GetProcAddress("glBeginQuery"));
  const auto endQuery = reinterpret_cast<EndQuery>(SDL_GL_GetProcAddress("glEndQuery"));
  const auto queryResult = reinterpret_cast<QueryResult>(SDL_GL_GetProcAddress("glGetQueryObjectuiv"));
  ASSERT_TRUE(genQueries && beginQuery && endQuery && queryResult);
  GLuint query = 0;
  genQueries(1, &query);
  render::Renderer& r = frontend_->GetRenderer();
  auto passed = [&](bool nearestFirst) {
    r.SetLeavesNearestFirst(nearestFirst);
    beginQuery(GL_SAMPLES_PASSED, query);
    r.Render(world_, 1280, 720, {});
    endQuery(GL_SAMPLES_PASSED);
    GLuint n = 0;
    queryResult(query, GL_QUERY_RESULT, &n);
    return static_cast<double>(n);
  };
  const double bySystem = passed(false), nearestFirst = passed(true);
  const double screen = 1280.0 * 720.0;
  EXPECT_GT(bySystem, 1.9 * screen) << "about two leaves a pixel";
  EXPECT_LT(nearestFirst, 0.75 * bySystem);
  EXPECT_LT(nearestFirst, 1.6 * screen) << "little more than the top leaf a pixel";
}

TEST_F(OffscreenRender, LeavesThatCannotShowAreLeftOutAndNoPixelChanges) {
  testscene::BuildYard();  // 2000 leaves ahead, some beyond the sides
  // Systems behind the camera, far off the left side, far down the view with leaves of 5 cm
  // (under a pixel at 200 m), and leaves lying flat 60 m ahead: 5 pixels wide there, but seen
  // so nearly edge-on that they are well under a pixel thin.
  struct Extra {
    const char* name;
    Vec3 at;
    float size;
    float tilt;  // degrees either way about X and Z
  };
  for (const Extra& e : {Extra{"Behind", {0, 0.01f, -12}, 0.3f, 30}, Extra{"Left", {-60, 0.01f, 5}, 0.3f, 30},
                         Extra{"Far", {0, 0.01f, 200}, 0.05f, 30}, Extra{"FlatAhead", {0, 0.01f, 60}, 0.3f, 0}}) {
    GameObject* o = CreateObject(e.name);
    o->GetTransform().SetPosition(e.at);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->maxParticles = ps->emitOnPlay = 500;
    ps->shape.boxSize = Vec3(6, 0, 6);
    ps->shape.minSize = ps->shape.maxSize = e.size;
    ps->shape.minRotation = Vec3(-e.tilt, 0, -e.tilt);
    ps->shape.maxRotation = Vec3(e.tilt, 360, e.tilt);
  }
  Frames(2);
  const render::ImageRgba culled = Shot("leaves_culled");
  const render::RenderStats st = frontend_->LastRender();
  EXPECT_EQ(st.leaves, 4000);
  EXPECT_EQ(st.leafSystems, 1) << "only the yard's field shows";
  EXPECT_GT(st.leavesDrawn, 1000);
  EXPECT_LT(st.leavesDrawn, 2000) << "the field's corners lie outside the view";

  frontend_->GetRenderer().SetLeafCulling(false);
  const render::ImageRgba all = Shot("leaves_all");
  EXPECT_EQ(frontend_->LastRender().leavesDrawn, 4000);
  ASSERT_EQ(all.pixels.size(), culled.pixels.size());
  size_t differ = 0;
  for (size_t i = 0; i < all.pixels.size(); ++i) differ += all.pixels[i] != culled.pixels[i];
  EXPECT_EQ(differ, 0u) << "leaving out leaves that cannot show changes no pixel";
}

// Shapes wholly outside the view are left out; those that reach into it from outside are kept
// (a long fence whose middle lies off the left edge, a tall post whose middle is above the
// picture, a turned plank whose end swings into view).
TEST_F(OffscreenRender, ShapesOutsideTheViewAreLeftOutAndNoPixelChanges) {
  testscene::BuildYard();
  const Color kFence{0.45f, 0.3f, 0.2f, 1};
  for (int i = 0; i < 20; ++i)  // behind the camera
    testscene::Shape("Behind" + std::to_string(i), ShapeKind::Box, Vec3(static_cast<float>(i) - 10.f, 0.5f, -8.f),
                     Vec3(0.8f), kFence);
  testscene::Shape("FarLeft", ShapeKind::Sphere, Vec3(-80, 1, 10), Vec3(2), kFence);
  testscene::Shape("LongFence", ShapeKind::Box, Vec3(-30, 0.6f, 14), Vec3(52, 1.2f, 0.2f), kFence);
  testscene::Shape("TallPost", ShapeKind::Cylinder, Vec3(3, 30, 14), Vec3(0.4f, 60, 0.4f), kFence);
  GameObject* plank = testscene::Shape("TurnedPlank", ShapeKind::Box, Vec3(-22, 0.3f, 14), Vec3(0.3f, 0.3f, 1), kFence);
  plank->GetTransform().SetLocalScale(Vec3(1, 1, 40));
  plank->GetTransform().SetRotation(math::Euler(0, 90, 0));  // its 40 m length along X, toward the view
  Frames(2);
  const render::ImageRgba culled = Shot("shapes_culled");
  const render::RenderStats st = frontend_->LastRender();
  EXPECT_LT(st.shapesDrawn, st.shapes - 20) << "the boxes behind and the far sphere are left out";

  frontend_->GetRenderer().SetShapeCulling(false);
  const render::ImageRgba all = Shot("shapes_all");
  EXPECT_EQ(frontend_->LastRender().shapesDrawn, frontend_->LastRender().shapes);
  ASSERT_EQ(all.pixels.size(), culled.pixels.size());
  size_t differ = 0;
  for (size_t i = 0; i < all.pixels.size(); ++i) differ += all.pixels[i] != culled.pixels[i];
  EXPECT_EQ(differ, 0u) << "leaving out shapes outside the view changes no pixel";
  // The shapes reaching in from outside are in the picture: the fence's dark brown at the left
  // edge, on the horizon.
  EXPECT_GT(Count(all, 0, 175, 60, 240, [](Rgb c) { return c.r > c.g && c.g > c.b && c.r < 0.5f && c.r - c.b > 0.05f; }),
            60 * 65 / 2);
}

TEST_F(OffscreenRender, LeavesThatTurnGrowOrGoAreDrawnAsTheyAreNow) {
  // The renderer keeps each leaf's turned quad between frames, also while the system is
  // switched off: a change of the leaves must show, and putting them back must give the first
  // picture again.
  testscene::Yard yard = testscene::BuildYard(400);
  Frames(2);
  const render::ImageRgba first = Shot("leaves_first");
  std::vector<Particle> kept(400);
  const int n = yard.leaves->GetParticles(kept);
  ASSERT_EQ(n, 400);
  struct Case {
    const char* what;
    std::function<void(std::vector<Particle>&)> change;
    bool whileOff = false;  // changed while the system is switched off and drawn without it
  };
  auto turn = [](std::vector<Particle>& p) { for (Particle& q : p) q.rotation3D += Vec3(25, 40, 0); };
  const std::vector<Case> cases = {
      {"turned", turn},
      {"grown", [](std::vector<Particle>& p) { for (Particle& q : p) q.startSize *= 1.5f; }},
      {"the first half gone", [](std::vector<Particle>& p) { p.erase(p.begin(), p.begin() + 200); }},
      {"turned while switched off", turn, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Particle> changed = kept;
    c.change(changed);
    if (c.whileOff) {
      yard.leaves->SetEnabled(false);
      EXPECT_NE(Shot("leaves_off").pixels, first.pixels);
    }
    yard.leaves->SetParticles(changed, static_cast<int>(changed.size()));
    yard.leaves->SetEnabled(true);
    EXPECT_NE(Shot("leaves_changed").pixels, first.pixels);
    yard.leaves->SetParticles(kept, n);
    EXPECT_EQ(Shot("leaves_back").pixels, first.pixels);
  }
}

TEST_F(OffscreenRender, PanelsCoverTheWorldAndClipTheirLists) {
  testscene::Yard yard = testscene::BuildYard(100);
  yard.panel->SetActive(true);
  Frames(1);
  const render::ImageRgba img = Shot("yard_panel");
  const Color cream{0.98f, 0.94f, 0.86f, 1};
  // The panel box is cream where nothing sits on it, the world behind is shaded.
  const auto box = CanvasPixels(UI::Find("ToolShop/Box")->GetComponent<Widget>()->CanvasRect());
  EXPECT_TRUE(Near(At(img, box[0] + 12, (box[1] + box[3]) / 2), cream, 0.05f));
  const Rgb shaded = At(img, 20, 500);
  EXPECT_LT(shaded.g, 0.4f) << "the shade darkens the ground";
  // The list shows its first rows and nothing below its view.
  const auto rows = CanvasPixels(UI::Find("ToolShop/Box/Rows")->GetComponent<Widget>()->CanvasRect());
  const Color row{0.9f, 0.84f, 0.74f, 1};
  EXPECT_TRUE(Near(At(img, rows[0] + 8, rows[1] + 6), row, 0.05f));
  EXPECT_TRUE(Near(At(img, rows[0] + 8, rows[3] + 6), cream, 0.05f)) << "a row below the view is cut off";
  // A disabled button is grey, an enabled one keeps its colour.
  const auto buy = CanvasPixels(UI::Find("ToolShop/Box/Buy")->GetComponent<Widget>()->CanvasRect());
  const auto video = CanvasPixels(UI::Find("ToolShop/Box/Video")->GetComponent<Widget>()->CanvasRect());
  const Rgb buyC = At(img, buy[0] + 10, buy[1] + 10), videoC = At(img, video[0] + 10, video[1] + 10);
  EXPECT_GT(buyC.g - buyC.r, 0.2f);
  EXPECT_LT(std::fabs(videoC.r - videoC.g), 0.35f) << "greyed";
}

TEST_F(OffscreenRender, TheViewIsLeftHandedWithPlusZForward) {
  GameObject* cam = CreateObject("Camera");
  cam->AddComponent<Camera>();
  testscene::Shape("Right", ShapeKind::Box, Vec3(3, 0, 8), Vec3(1.5f), Color{1, 0, 0, 1});
  testscene::Shape("Up", ShapeKind::Box, Vec3(0, 3, 8), Vec3(1.5f), Color{0, 0, 1, 1});
  testscene::Shape("Behind", ShapeKind::Box, Vec3(0, 0, -8), Vec3(3.f), Color{0, 1, 0, 1});
  testscene::Shape("East", ShapeKind::Box, Vec3(8, 0, 0), Vec3(2.f), Color{1, 1, 0, 1});
  Frames(1);
  render::ImageRgba img = Shot("axes");
  auto red = [](Rgb c) { return c.r > 0.35f && c.g < 0.2f && c.b < 0.2f; };
  auto blue = [](Rgb c) { return c.b > 0.35f && c.r < 0.2f && c.g < 0.2f; };
  auto green = [](Rgb c) { return c.g > 0.35f && c.r < 0.2f && c.b < 0.2f; };
  EXPECT_GT(Count(img, 800, 260, 1280, 460, red), 2000) << "+X is to the right";
  EXPECT_EQ(Count(img, 0, 0, 640, 720, red), 0);
  EXPECT_GT(Count(img, 540, 0, 740, 300, blue), 2000) << "+Y is up";
  EXPECT_EQ(Count(img, 0, 0, 1280, 720, green), 0) << "-Z is behind the camera";
  auto yellow = [](Rgb c) { return c.r > 0.35f && c.g > 0.35f && c.b < 0.2f; };
  EXPECT_EQ(Count(img, 0, 0, 1280, 720, yellow), 0) << "the box far to the right is out of view";
  // Turned 90 degrees to the right (a positive yaw), the camera faces +X.
  cam->GetTransform().SetRotation(math::Euler(0, 90, 0));
  Frames(1);
  img = Shot("axes_turned");
  EXPECT_GT(Count(img, 590, 310, 690, 410, yellow), 9000) << "the box at +X is now ahead";
}

// Props and the tool in the hand darken the ground (and the leaves on it) softly round their
// foot, and nowhere else; the held tool's shadow lies on the ground under the player.
TEST_F(OffscreenRender, PropsAndHeldToolsCastSoftContactShadows) {
  testscene::Yard yard = testscene::BuildYard(0);  // no leaves: the same ground in both frames
  GameObject* feet = CreateObject("Feet");        // the ground under the player
  GameObject* held = testscene::Shape("Held", ShapeKind::Box, Vec3(-1.5f, -0.9f, 3.5f), Vec3(0.3f, 0.2f, 0.4f),
                                      Color{0.9f, 0.3f, 0.2f, 1}, &yard.camera->GetTransform());
  auto* heldShadow = held->AddComponent<ContactShadow>();
  heldShadow->ground = &feet->GetTransform();
  render::Renderer& r = frontend_->GetRenderer();
  Frames(2);
  const render::ImageRgba on = Shot("shadows_on");
  const int drawn = frontend_->LastRender().shadows;
  r.SetContactShadows(false);
  Frames(1);
  const render::ImageRgba off = Shot("shadows_off");
  EXPECT_EQ(frontend_->LastRender().shadows, 0);
  r.SetContactShadows(true);
  EXPECT_GE(drawn, 4) << "the trash can, the trees ahead and the held tool";

  auto brightness = [](const render::ImageRgba& img, Vec2 at) {
    float sum = 0;
    int n = 0;
    for (int y = static_cast<int>(at.y) - 3; y <= static_cast<int>(at.y) + 3; ++y)
      for (int x = static_cast<int>(at.x) - 3; x <= static_cast<int>(at.x) + 3; ++x, ++n) {
        const Rgb c = At(img, x, y);
        sum += c.r + c.g + c.b;
      }
    return sum / static_cast<float>(n);
  };
  struct Spot {
    const char* what;
    Vec3 world;
    bool shaded;
  };
  // The can stands at (3.5, 0, 7) with a radius of 0.45: the ground at its side facing us.
  const Vec3 tool = held->GetTransform().Position();
  const Spot spots[] = {
      {"beside the trash can", Vec3(3.5f - 0.5f, 0.02f, 7), true},
      {"under the held tool", Vec3(tool.x, 0.02f, tool.z), true},
      {"the open lawn", Vec3(-1.f, 0.02f, 5.f), false},
      {"two metres from the can", Vec3(5.7f, 0.02f, 6.f), false},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.what);
    const Vec2 p = Project(s.world);
    ASSERT_TRUE(p.x > 10 && p.x < 1270 && p.y > 10 && p.y < 710) << p.x << "," << p.y;
    const float lit = brightness(off, p), now = brightness(on, p);
    if (s.shaded) {
      EXPECT_LT(now, lit * 0.92f) << "darker in the shadow";
      EXPECT_GT(now, lit * 0.4f) << "a soft shade, not a black hole";
    } else {
      EXPECT_NEAR(now, lit, 0.01f);
    }
  }
}

// The sides of a box turned away from the sun are not one flat colour: each takes its shade
// from how far it faces from the light.
TEST_F(OffscreenRender, BoxSidesTurnedFromTheSunTakeTheirShadeFromIt) {
  GameObject* envObj = CreateObject("Environment");
  auto* env = envObj->AddComponent<Environment>();
  // From behind the box, a little to the right: its left side faces almost straight away, its
  // right side only just.
  env->sunDirection = Vec3(-0.601f, -0.43f, -0.672f);
  GameObject* cam = CreateObject("Camera");
  cam->AddComponent<Camera>();
  GameObject* box = testscene::Shape("Box", ShapeKind::Box, Vec3(0, 0, 6), Vec3(2.f), Color{0.8f, 0.8f, 0.8f, 1});
  box->GetTransform().SetRotation(math::Euler(0, 45, 0));
  Frames(1);
  const render::ImageRgba img = Shot("box_sides");
  auto side = [&](int x0, int x1) {
    float sum = 0;
    int n = 0;
    for (int y = 330; y < 390; ++y)
      for (int x = x0; x < x1; ++x, ++n) {
        const Rgb c = At(img, x, y);
        sum += c.r + c.g + c.b;
      }
    return sum / static_cast<float>(n);
  };
  const float left = side(560, 620), right = side(660, 720);
  EXPECT_GT(right, left * 1.2f) << "left " << left << ", right " << right;
}

TEST_F(OffscreenRender, LeavesTakeColourSizeAndRotationFromTheirParticles) {
  GameObject* cam = CreateObject("Camera");
  cam->GetTransform().SetPosition(Vec3(0, 4, 0));
  cam->GetTransform().SetRotation(math::Euler(90, 0, 0));  // looking straight down, +Z up the screen
  cam->AddComponent<Camera>();
  GameObject* o = CreateObject("Leaves");
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->maxParticles = 4;
  ps->playOnStart = false;
  Frames(1);
  Particle p;
  p.position = Vec3(0);
  p.startColor = Color32{40, 60, 230, 255};
  p.startSize = 2.f;
  p.remainingLifetime = 1000;
  ps->SetParticles(&p, 1);
  auto leafy = [](Rgb c) { return c.b > 0.4f && c.b > c.r + 0.25f; };
  render::ImageRgba img;
  // Most of a leaf's blade lies toward its tip, which points along the particle's +Z: up the
  // screen at no rotation, right after a yaw of 90 degrees, down after 180.
  struct Turn {
    float yaw;
    int dx, dy;  // the screen direction the tip points to
  } turns[] = {{0, 0, -1}, {90, 1, 0}, {180, 0, 1}, {270, -1, 0}};
  int big = 0;
  for (const Turn& t : turns) {
    p.rotation3D = Vec3(0, t.yaw, 0);
    ps->SetParticles(&p, 1);
    ASSERT_TRUE(frontend_->Capture(img));
    if (t.yaw == 90) Shot("leaf_yawed");
    const int all = Count(img, 0, 0, 1280, 720, leafy);
    if (t.yaw == 0) big = all;
    EXPECT_NEAR(all, big, big * 0.03) << "turning keeps the area, yaw " << t.yaw;
    const int tipSide = t.dx ? (t.dx > 0 ? Count(img, 640, 0, 1280, 720, leafy) : Count(img, 0, 0, 640, 720, leafy))
                             : (t.dy > 0 ? Count(img, 0, 360, 1280, 720, leafy) : Count(img, 0, 0, 1280, 360, leafy));
    EXPECT_GT(tipSide, all * 0.56) << "yaw " << t.yaw;
  }
  EXPECT_GT(big, 20000);
  // Half the size, a quarter of the area.
  p.rotation3D = Vec3(0);
  p.startSize = 1.f;
  ps->SetParticles(&p, 1);
  ASSERT_TRUE(frontend_->Capture(img));
  const int small = Count(img, 0, 0, 1280, 720, leafy);
  EXPECT_NEAR(static_cast<double>(small) / big, 0.25, 0.05);
  // Standing on edge (pitched 90 degrees) a leaf seen from above is a thin line.
  p.startSize = 2.f;
  p.rotation3D = Vec3(90, 0, 0);
  ps->SetParticles(&p, 1);
  ASSERT_TRUE(frontend_->Capture(img));
  EXPECT_LT(Count(img, 0, 0, 1280, 720, leafy), big / 20);
}

TEST_F(OffscreenRender, OutlinesAppearOnlyWhileEnabled) {
  GameObject* cam = CreateObject("Camera");
  cam->AddComponent<Camera>();
  GameObject* box = testscene::Shape("Box", ShapeKind::Box, Vec3(0, 0, 6), Vec3(1), Color{0.5f, 0.5f, 0.5f, 1});
  auto* outline = box->AddComponent<Outline>();
  outline->color = testscene::kOutline;
  auto rim = [](Rgb c) { return Near(c, testscene::kOutline, 0.1f); };
  Frames(1);
  render::ImageRgba img = Shot("outline");
  EXPECT_GT(Count(img, 0, 0, 1280, 720, rim), 500);
  outline->SetEnabled(false);
  Frames(1);
  img = Shot("outline_off");
  EXPECT_EQ(Count(img, 0, 0, 1280, 720, rim), 0);
}

TEST_F(OffscreenRender, ColourBlindCrosshairChangesShape) {
  testscene::Yard yard = testscene::BuildYard(10);
  Image* cross = yard.crosshair->GetComponent<Image>();
  auto centreCount = [&](const std::function<bool(Rgb)>& f) {
    render::ImageRgba img;
    EXPECT_TRUE(frontend_->Capture(img));
    return Count(img, 620, 340, 660, 380, f);
  };
  auto blue = [](Rgb c) { return c.b > 0.8f && c.r < 0.4f; };
  auto orange = [](Rgb c) { return c.r > 0.85f && c.g > 0.45f && c.g < 0.75f && c.b < 0.3f; };
  Frames(1);
  EXPECT_EQ(centreCount(blue), 0) << "the option is off: plain green";
  Options::SetColorBlindCrosshair(true);
  EXPECT_GT(centreCount(blue), 30) << "on target: a blue ring";
  // The ring is hollow around the centre dot; the cross has a filled centre.
  cross->color = Color{1, 0, 0, 1};
  EXPECT_GT(centreCount(orange), 30) << "off target: an orange cross";
  EXPECT_EQ(centreCount(blue), 0);
}

TEST_F(OffscreenRender, TheAdVideoCoversTheScreenWithItsCountdown) {
  testscene::BuildYard(500);
  engine::ShowAdVideoPanel(1);
  Frames(3);
  const render::ImageRgba img = Shot("ad_panel");
  // Full screen: the yard does not show through anywhere outside the video.
  EXPECT_EQ(Count(img, 0, 0, 1280, 720, Grassy), 0);
  const auto countdown = CanvasPixels(UI::Find("Ad/Countdown")->GetComponent<Widget>()->CanvasRect());
  EXPECT_GT(Count(img, countdown[0], countdown[1], countdown[2], countdown[3],
                  [](Rgb c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }),
            200)
      << "the countdown is written";
  const auto close = CanvasPixels(UI::Find("Ad/Close")->GetComponent<Widget>()->CanvasRect());
  EXPECT_GT(Count(img, close[0], close[1], close[2], close[3], [](Rgb c) { return c.r > 0.9f && c.b > 0.9f; }), 100)
      << "the close button's cross";
  engine::ShowConsentPanel([](ads::ConsentStatus) {});
  Frames(1);
  Shot("consent_panel");
}

TEST_F(OffscreenRender, FramesAfterTheFirstAllocateNothing) {
  testscene::Yard yard = testscene::BuildYard(3000);
  yard.panel->SetActive(true);
  Frames(3);
  render::ImageRgba img;
  ASSERT_TRUE(frontend_->Capture(img));
  g_allocations = 0;
  g_countAllocations = true;
  for (int i = 0; i < 3; ++i) frontend_->GetRenderer().Render(world_, 1280, 720, {});
  g_countAllocations = false;
  EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
