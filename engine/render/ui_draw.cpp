/*
 * Walks the active root canvases in sort order and turns each widget into rounded boxes, borders,
 * sprites and glyphs in screen pixels. WidgetPainter carries a Frame (clip, shift, fade, grey)
 * down the tree, so that what a parent does to its contents reaches its descendants by value.
 * UiBatch culls the quads, groups them into runs by program without changing the picture, and lays
 * the vertices out run by run at the end. A frame goes Begin, Paint, then Vertices and Runs; Paint
 * takes its scale from the size given to Begin and calls Finish itself.
 */
#include "engine/render/ui_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ui_layout.h"
#include "engine/core/world.h"

namespace ms::render {
namespace {

Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{glm::max(a.min, b.min), glm::min(a.max, b.max)};
  r.max = glm::max(r.max, r.min);
  return r;
}

// The clamp matters because a hover highlight can push a channel past 1, which would otherwise
// wrap in the byte. Rounds to nearest: 0.5 gives 127.5, stored as 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(math::Clamp01(v) * 255.f)); }

float Luminance(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

Color Scaled(Color c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a}; }
// Mixes 35% of the colour with 65% of its luminance, so brightness stays the same while the hue
// fades. Pure red has luminance 0.299 and becomes about (0.54, 0.19, 0.19).
Color Greyed(Color c) {
  const float l = Luminance(c);
  return Color{0.35f * c.r + 0.65f * l, 0.35f * c.g + 0.65f * l, 0.35f * c.b + 0.65f * l, c.a};
}

using engine::AnchorLayout;  // the same layout as Widget::CanvasRect

// Whether two quads may both touch a pixel: their bounds come within a pixel of each other (a
// pixel whose centre lies on a shared edge, or on the edge of a clip rectangle, may be drawn
// by both).
bool MayShare(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x + 1.f && b.min.x < a.max.x + 1.f && a.min.y < b.max.y + 1.f && b.min.y < a.max.y + 1.f;
}

Rect Union(const Rect& a, const Rect& b) { return Rect{glm::min(a.min, b.min), glm::max(a.max, b.max)}; }

// The parent must itself be a root, so a "HUD/Crosshair" pair nested deeper in a tree does not
// count.
bool IsCrosshair(const GameObject& o) {
  const GameObject* parent = o.ParentObject();
  return parent && !parent->ParentObject() && o.Name() == "Crosshair" && parent->Name() == "HUD";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// UiBatch

void UiBatch::Begin(int width, int height) {
  // runQuads_ is left alone here to keep the capacity of its lists; Quad resets an entry when it
  // opens a run on it. The merge setting is copied once, so one frame is never grouped by two
  // rules.
  vertices_.clear();
  ordered_.clear();
  quadBounds_.clear();
  runs_.clear();
  width_ = width;
  height_ = height;
  merge_ = mergeNext_;
  finished_ = false;
}

// Quad q owns vertices 6q to 6q+5, since Quad adds six vertices and one bounds entry together. A
// second call does nothing unless a quad was added in between.
void UiBatch::Finish() {
  if (finished_) return;
  finished_ = true;
  ordered_.clear();
  ordered_.reserve(vertices_.size());
  for (size_t i = 0; i < runs_.size(); ++i) {
    runs_[i].first = static_cast<int>(ordered_.size());
    for (const int q : runQuads_[i].quads)
      ordered_.insert(ordered_.end(), vertices_.begin() + 6 * q, vertices_.begin() + 6 * q + 6);
    runs_[i].count = static_cast<int>(ordered_.size()) - runs_[i].first;
  }
}

// Culls the quad, picks its program and run, then appends six vertices that share everything but
// position and uv. `grow` widens the drawn area only; the half size, radius and local coordinates
// still describe the box `px`.
void UiBatch::Quad(const Rect& px, Vec2 uv0, Vec2 uv1, Color c, float radius, float feather, UiMode mode,
                   float param, const Rect& clip, float grow) {
  const Vec2 size = px.Size();
  // Also keeps the uv division further down from dividing by zero.
  if (size.x <= 0 || size.y <= 0 || c.a <= 0.001f) return;
  if (clip.max.x <= clip.min.x || clip.max.y <= clip.min.y) return;
  if (px.max.x + grow < clip.min.x || px.min.x - grow > clip.max.x || px.max.y + grow < clip.min.y ||
      px.min.y - grow > clip.max.y)
    return;
  const Vec2 centre = (px.min + px.max) * 0.5f, half = size * 0.5f;
  // A radius beyond half the shorter side is cut to a round end: radius 20 on a 100 x 24 box
  // becomes 12.
  const float r = std::min(radius, std::min(half.x, half.y));
  UiVertex v{};
  v.r = Byte(c.r);
  v.g = Byte(c.g);
  v.b = Byte(c.b);
  v.a = Byte(c.a);
  v.hx = half.x;
  v.hy = half.y;
  v.radius = std::max(0.f, r);
  v.feather = feather;
  v.mode = static_cast<float>(mode);
  v.param = param;
  v.clip[0] = clip.min.x;
  v.clip[1] = clip.min.y;
  v.clip[2] = clip.max.x;
  v.clip[3] = clip.max.y;
  // Corners grown by `grow` pixels so that soft edges have room; uvs follow the growth.
  const Vec2 g(grow);
  const Vec2 lo = px.min - g, hi = px.max + g;
  // Screen y runs up while uv0 is the top-left, so v is measured down from px.max.y in the corner
  // function.
  const Vec2 duv = (uv1 - uv0) / size;  // uv per pixel (uv0 at the top-left)
  auto corner = [&](float x, float y) {
    UiVertex w = v;
    w.x = x;
    w.y = y;
    w.lx = x - centre.x;
    w.ly = y - centre.y;
    w.u = uv0.x + (x - px.min.x) * duv.x;
    w.v = uv0.y + (px.max.y - y) * duv.y;
    vertices_.push_back(w);
  };
  // A quad wholly inside its clip rectangle covers no pixel the clip test would cut.
  const bool clipped = lo.x < clip.min.x || lo.y < clip.min.y || hi.x > clip.max.x || hi.y > clip.max.y;
  const UiKind kind = mode == UiMode::Glyph ? UiKind::Glyph : mode == UiMode::Sprite ? UiKind::Sprite : UiKind::Shape;
  // Unclipped programs are 0 to 2 and clipped ones 3 to 5; a glyph cut by its clip is 1 + 3 = 4.
  const int program = static_cast<int>(kind) + (clipped ? kUiKinds : 0);
  finished_ = false;  // laid out again at the next Finish
  // Only the part inside the clip counts for overlap, so rows scrolled out of view do not hinder
  // merging.
  const Rect bounds = Intersect(Rect{lo, hi}, clip);
  // The run to join: the last one of this program, unless a quad drawn after it may touch a
  // pixel of this one (it would then be drawn under that quad instead of over it).
  int join = -1;
  // Walks back from the newest run. With runs shape, glyph and a new shape quad, the quad joins
  // the first run if it is clear of every glyph in the second; otherwise it opens a third run.
  for (int k = static_cast<int>(runs_.size()) - 1; k >= 0; --k) {
    if (runs_[static_cast<size_t>(k)].program == program) {
      join = k;
      break;
    }
    if (!merge_) break;
    const RunQuads& later = runQuads_[static_cast<size_t>(k)];
    // The union of the run's bounds is a cheap first test; the quads are checked one by one only
    // when it overlaps.
    if (!MayShare(later.bounds, bounds)) continue;
    bool shares = false;
    for (const int q : later.quads)
      if (MayShare(quadBounds_[static_cast<size_t>(q)], bounds)) {
        shares = true;
        break;
      }
    if (shares) break;
  }
  if (join < 0) {
    join = static_cast<int>(runs_.size());
    runs_.push_back(UiRun{program, 0, 0});
    // An entry left from an earlier frame is reused when there is one. Its quads and bounds must
    // be reset, or the old frame's indices and area would leak into this run.
    if (runQuads_.size() < runs_.size()) runQuads_.emplace_back();
    runQuads_[static_cast<size_t>(join)].quads.clear();
    runQuads_[static_cast<size_t>(join)].bounds = bounds;
  }
  RunQuads& run = runQuads_[static_cast<size_t>(join)];
  run.bounds = Union(run.bounds, bounds);
  // The index is the size before the push on the next line, so these two lines must stay in this
  // order.
  run.quads.push_back(static_cast<int>(quadBounds_.size()));
  quadBounds_.push_back(bounds);
  runs_[static_cast<size_t>(join)].count += 6;
  // Two triangles, both counter-clockwise with y up, sharing the lower-left to upper-right
  // diagonal.
  corner(lo.x, lo.y);
  corner(hi.x, lo.y);
  corner(hi.x, hi.y);
  corner(lo.x, lo.y);
  corner(hi.x, hi.y);
  corner(lo.x, hi.y);
}

// The growth follows the feather: a hard edge grows by 1 pixel, a feather of 6 by 3.5.
void UiBatch::Solid(const Rect& px, Color c, float radius, const Rect& clip, float feather, float gradient) {
  // A soft edge fades out over `feather` pixels centred on the outline: no pixel centre
  // farther than half of it outside the box takes any colour (the quad keeps half a pixel more).
  Quad(px, Vec2(0), Vec2(0), c, radius, feather, UiMode::Solid, gradient, clip, 0.5f * std::max(feather, 1.f) + 0.5f);
}

// The line width travels in `param`, the slot that Solid uses for its gradient.
void UiBatch::Border(const Rect& px, Color c, float radius, float width, const Rect& clip) {
  Quad(px, Vec2(0), Vec2(0), c, radius, 0, UiMode::Border, width, clip, 1.f);
}

// No growth here or in Glyph: wider corners would extend the uvs past the region into its
// neighbours in the atlas.
void UiBatch::Sprite(const Rect& px, const SpriteRegion& s, Color tint, const Rect& clip) {
  Quad(px, s.uv0, s.uv1, tint, 0, 0, UiMode::Sprite, 0, clip, 0.f);
}

void UiBatch::Glyph(const Rect& px, Vec2 uv0, Vec2 uv1, Color c, const Rect& clip) {
  Quad(px, uv0, uv1, c, 0, 0, UiMode::Glyph, 0, clip, 0.f);
}

// ---------------------------------------------------------------------------------------------
// WidgetPainter

Rect WidgetPainter::ToPixels(const Rect& c) const { return Rect{ToPixels(c.min), ToPixels(c.max)}; }
// Height alone sets the scale; the reference width is centred, so the offset is negative on a
// screen narrower than the reference shape.
Vec2 WidgetPainter::ToPixels(Vec2 c) const { return Vec2(c.x * scale_ + offsetX_, c.y * scale_); }

// The batch and options are held by pointer only for the length of this call. The overlay comes
// after all canvases so that it lies on top.
UiDrawStats WidgetPainter::Paint(engine::World& world, UiBatch& batch, const UiDrawOptions& opt) {
  batch_ = &batch;
  opt_ = &opt;
  stats_ = {};
  placed_.clear();
  scale_ = static_cast<float>(batch.Height()) / Canvas::kReferenceHeight;
  offsetX_ = (static_cast<float>(batch.Width()) - Canvas::kReferenceWidth * scale_) * 0.5f;

  canvases_.clear();
  for (GameObject* r : world.Roots())
    if (r && !r->IsBeingDestroyed() && r->ActiveSelf() && r->GetComponent<Canvas>()) canvases_.push_back(r);
  // A stable insertion sort by sortOrder (std::stable_sort would take a buffer every frame).
  for (size_t i = 1; i < canvases_.size(); ++i) {
    GameObject* c = canvases_[i];
    const int order = c->GetComponent<Canvas>()->sortOrder;
    size_t j = i;
    // The strict comparison keeps equal orders in root order: orders 0, 5, 0 end as 0, 0, 5 with
    // the first 0 still in front.
    for (; j > 0 && canvases_[j - 1]->GetComponent<Canvas>()->sortOrder > order; --j) canvases_[j] = canvases_[j - 1];
    canvases_[j] = c;
  }
  // A root canvas spans the whole screen: the reference height and the screen's own width.
  const float extra = scale_ > 0 ? offsetX_ / scale_ : 0.f;
  // ToPixels maps -extra to pixel 0 and the right edge to the batch width, so anchors on a root
  // canvas reach the real screen edges.
  const Rect reference{Vec2(-extra, 0), Vec2(Canvas::kReferenceWidth + extra, Canvas::kReferenceHeight)};
  for (GameObject* c : canvases_) Visit(*c, reference, Frame{batch.FullScreen(), Vec2(0), 1.f, false}, 0);
  DrawOverlay(opt.overlay);
  batch.Finish();
  batch_ = nullptr;
  opt_ = nullptr;
  return stats_;
}

// `rect` is the layout without any shift and `shown` adds the shift once. Children are laid out
// from `rect`, because the shift already travels in the Frame and would otherwise be added again
// at each level.
void WidgetPainter::Visit(GameObject& o, const Rect& rect, Frame f, int depth) {
  if (depth > 64) return;  // a cycle or a runaway tree: stop drawing it
  const Rect shown{rect.min + f.shift, rect.max + f.shift};
  Frame children = DrawObject(o, shown, f);
  const Transform& t = o.GetTransform();
  if (const ScrollContent* sc = o.GetComponent<ScrollContent>()) {
    children.clip = Intersect(children.clip, ToPixels(shown));
    // Rows stack downward from the top edge, and a positive scroll moves them up. With the top at
    // 500, scroll 40, row height 60 and spacing 10, the rows cover 480..540, then 410..470.
    float top = rect.max.y + sc->scroll;
    for (int i = 0; i < t.ChildCount(); ++i) {
      GameObject& child = t.Child(i)->Object();
      if (!child.ActiveSelf()) continue;
      const Widget* w = child.GetComponent<Widget>();
      if (!w) continue;
      const float h = w->sizeDelta.y;
      Rect r{Vec2(rect.min.x, top - h), Vec2(rect.max.x, top)};
      // Rows wholly outside the view draw nothing.
      if (r.min.y + children.shift.y <= shown.max.y && r.max.y + children.shift.y >= shown.min.y)
        Visit(child, r, children, depth + 1);
      // Rows that were skipped as out of view still take their height, so the rows below them keep
      // their places.
      top -= h + sc->spacing;
    }
    return;
  }
  for (int i = 0; i < t.ChildCount(); ++i) {
    GameObject& child = t.Child(i)->Object();
    if (!child.ActiveSelf() || child.IsBeingDestroyed()) continue;
    // A child without a Widget draws nothing itself and hands its parent's rectangle on to its own
    // children.
    const Widget* w = child.GetComponent<Widget>();
    Visit(child, w ? AnchorLayout(*w, rect) : rect, children, depth + 1);
  }
}

// Draws the image, then the slider, then the text, so a label lies over its own background. Slider
// and text use the frame that DrawImage may have changed, so a disabled button fades a label on
// the same object too.
WidgetPainter::Frame WidgetPainter::DrawObject(GameObject& o, const Rect& rect, Frame f) {
  Frame children = f;
  if (!o.GetComponent<Widget>()) return children;
  ++stats_.widgets;
  // The shift is taken off again, so the record matches the layout even inside a pressed button.
  if (recording_) placed_.push_back({&o, Rect{rect.min - f.shift, rect.max - f.shift}});
  const Image* img = o.GetComponent<Image>();
  if (img && img->Enabled()) DrawImage(o, *img, rect, f, children);
  const Slider* slider = o.GetComponent<Slider>();
  if (slider && slider->Enabled()) DrawSliderFill(*slider, rect, children);
  const Text* text = o.GetComponent<Text>();
  if (text && text->Enabled()) DrawText(*text, rect, children);
  return children;
}

// The image itself is drawn with `f`; `children` is changed only by buttons, to move, fade or grey
// what is inside them.
void WidgetPainter::DrawImage(GameObject& o, const Image& img, const Rect& rect, const Frame& f, Frame& children) {
  Color c = img.color;
  c.a *= f.fade;
  if (f.grey) c = Greyed(c);
  Rect clip = f.clip;
  Rect canvasRect = rect;

  // A slider's fill is cut at the value fraction.
  if (o.Name() == "_Fill") {
    if (const GameObject* parent = o.ParentObject()) {
      if (const Slider* s = parent->GetComponent<Slider>()) {
        const float range = s->maxValue - s->minValue;
        // An empty range counts as fraction 0 instead of dividing by zero. From 0 to 10 a value of
        // 2.5 gives 0.25, so a 200 pixel fill is cut at 50.
        const float frac = range != 0 ? math::Clamp01((s->Value() - s->minValue) / range) : 0.f;
        if (frac <= 0) return;
        Rect cut = ToPixels(rect);
        cut.max.x = cut.min.x + (cut.max.x - cut.min.x) * frac;
        // Keep the rounded left end whole when the fill is short.
        clip = Intersect(clip, Rect{Vec2(-1e6f), Vec2(cut.max.x, 1e6f)});
      }
    }
  }

  const Button* button = o.GetComponent<Button>();
  const bool crosshair = IsCrosshair(o);
  std::string_view spriteName = img.sprite;
  if (crosshair && spriteName.empty()) spriteName = "crosshair";
  if (crosshair && opt_->colorBlindCrosshair) {
    // The state shows as a shape and a colour-blind-safe hue: a ring on target, a cross off it.
    const bool green = c.g > 0.6f && c.r < 0.4f, red = c.r > 0.6f && c.g < 0.4f;
    // A colour that is neither clearly green nor clearly red, such as white, keeps its sprite and
    // hue.
    if (green) spriteName = "ring", c = Color{0.2f, 0.62f, 1.f, c.a};
    else if (red) spriteName = "cross", c = Color{1.f, 0.6f, 0.1f, c.a};
  }

  Rect px = ToPixels(canvasRect);
  if (!spriteName.empty()) {
    // When the sprite is unknown, control falls through and the widget is drawn as a plain box or
    // button.
    if (const SpriteRegion* s = sprites_.Find(spriteName)) {
      // Sprites keep their square shape, centred in the rectangle.
      const Vec2 size = px.Size();
      // The shorter side decides: a 120 x 80 rectangle shows an 80 pixel icon, 73.6 while pressed
      // and 84 while hovered.
      float side = std::min(size.x, size.y);
      if (button && button->interactable) {
        if (button->pressed) side *= 0.92f;
        else if (opt_->hovered == &o) side *= 1.05f;
      }
      const Vec2 centre = (px.min + px.max) * 0.5f;
      Rect sq{centre - Vec2(side * 0.5f), centre + Vec2(side * 0.5f)};
      Color tint = c;
      if (button && button->pressed) tint = Scaled(tint, 0.85f);
      batch_->Sprite(sq, *s, tint, clip);
      if (button && !button->interactable) {
        children.fade *= 0.6f;
        children.grey = true;
      }
      return;
    }
  }

  const float radius = img.cornerRadius * scale_;
  // The lip is 9% of the height, at most 12 scaled units and at least 3 pixels. At scale 1,
  // heights of 20, 100 and 200 pixels give 3, 9 and 12.
  if (button) {
    // A raised button: a darker lip below the face; pressed, the face sits on the lip.
    const float lip = std::max(3.f, std::min(8.f * scale_ * 1.5f, px.Size().y * 0.09f));
    Color face = c;
    if (!button->interactable) {
      face = Greyed(face);
      face.a *= 0.8f;
      children.fade *= 0.65f;
      children.grey = true;
    } else if (button->pressed) {
      face = Scaled(face, 0.9f);
    } else if (opt_->hovered == &o) {
      face = Scaled(face, 1.08f);
    }
    Color lipColor = Scaled(face, 0.62f);
    // The lip is the whole face moved down, so only a strip of it shows once the face is drawn
    // over it.
    const Rect lipRect{px.min - Vec2(0, lip), px.max - Vec2(0, lip)};
    const bool pressed = button->pressed && button->interactable;
    if (c.a > 0.5f)
      batch_->Solid(Rect{lipRect.min - Vec2(0, 2), lipRect.max}, Color{0, 0, 0, 0.18f * c.a}, radius, clip, 6.f);
    // A pressed face takes the lip's exact place and would cover it, so the lip is left out.
    if (!pressed) batch_->Solid(lipRect, lipColor, radius, clip);
    Rect facePx = px;
    if (pressed) {
      facePx = lipRect;
      // The shift is in canvas units and the lip in pixels: a lip of 12 at scale 2 moves the
      // contents by 6 units. It adds to a shift inherited from above.
      children.shift.y -= lip / scale_;
    }
    batch_->Solid(facePx, face, radius, clip, 0, 0.1f);
    return;
  }

  // A large rounded panel casts a soft shadow.
  const Vec2 size = canvasRect.Size();
  // The sizes are compared in canvas units, so the choice does not vary with resolution. Nearly
  // full-width backdrops are left out by the last test.
  const bool panel = img.cornerRadius >= 8 && c.a >= 0.75f && size.x >= 160 && size.y >= 80 &&
                     size.x < Canvas::kReferenceWidth * 0.98f;
  if (panel) {
    const float s = 10.f * scale_;
    // Drawn before the panel so that it lies beneath; the bottom edge drops farther than the top,
    // which makes the shadow fall downward.
    batch_->Solid(Rect{px.min + Vec2(0, -s), px.max + Vec2(0, -s * 0.3f)}, Color{0, 0, 0, 0.3f * c.a}, radius,
                  clip, 20.f * scale_);
  }
  batch_->Solid(px, c, radius, clip);
}

// Draws a fill only when no direct child is called "_Fill"; such a child is cut to the value by
// DrawImage when Visit reaches it.
void WidgetPainter::DrawSliderFill(const Slider& s, const Rect& rect, const Frame& f) {
  const Transform& t = s.GetTransform();
  bool hasFill = false;
  for (int i = 0; i < t.ChildCount() && !hasFill; ++i) hasFill = t.Child(i)->Object().Name() == "_Fill";
  const float range = s.maxValue - s.minValue;
  const float frac = range != 0 ? math::Clamp01((s.Value() - s.minValue) / range) : 0.f;
  Rect px = ToPixels(rect);
  const float radius = px.Size().y * 0.5f;
  if (!hasFill && frac > 0) {
    Color fill{0.36f, 0.68f, 0.27f, f.fade};
    if (f.grey) fill = Greyed(fill);
    Rect clip = Intersect(f.clip, Rect{Vec2(-1e6f), Vec2(px.min.x + px.Size().x * frac, 1e6f)});
    // The box keeps its full width and only the clip is cut, so the left end stays round at small
    // values.
    batch_->Solid(px, fill, radius, clip);
  }
  if (s.interactable) {
    // The knob, a white disc with a soft shadow, at the value.
    const float d = px.Size().y * 1.5f;
    // The centre runs from edge to edge of the track, so at either limit half the knob hangs
    // outside it. It is clipped by the frame, not by the fill.
    const Vec2 at(px.min.x + px.Size().x * frac, (px.min.y + px.max.y) * 0.5f);
    const Rect knob{at - Vec2(d * 0.5f), at + Vec2(d * 0.5f)};
    batch_->Solid(Rect{knob.min - Vec2(0, 3), knob.max - Vec2(0, 3)}, Color{0, 0, 0, 0.3f * f.fade}, d * 0.5f,
                  f.clip, 4.f);
    batch_->Solid(knob, Color{1, 1, 1, f.fade}, d * 0.5f, f.clip, 0, 0.08f);
  }
}

// Lays the text out in canvas units and converts each glyph quad to pixels, so line breaks do not
// depend on resolution through this step.
void WidgetPainter::DrawText(const Text& t, const Rect& rect, const Frame& f) {
  if (t.text.empty()) return;
  ++stats_.texts;
  Color c = t.color;
  c.a *= f.fade;
  if (f.grey) c = Greyed(c);
  // One buffer serves every text and must start empty, because the loops below draw all that is in
  // it.
  glyphs_.clear();
  TextLayoutOptions lo;
  lo.size = t.fontSize;
  lo.bold = t.bold;
  lo.align = t.align;
  layout_.Layout(font_, t.text, rect, lo, glyphs_);
  stats_.glyphs += static_cast<int>(glyphs_.size());
  // Light text on the game's colourful panels reads better with a soft shadow under it.
  if (Luminance(c) > 0.55f) {
    // The offset goes right and down (y is up): size 50 at scale 1 gives (1, -2) pixels.
    const Vec2 off(0.08f * t.fontSize * scale_ * 0.25f, -0.08f * t.fontSize * scale_ * 0.5f);
    const Color shadow{0.1f, 0.06f, 0.03f, 0.45f * c.a};
    // All shadows go in before any letter, so that no shadow darkens the letter beside it.
    for (const GlyphQuad& q : glyphs_) {
      Rect px = ToPixels(Rect{q.min, q.max});
      batch_->Glyph(Rect{px.min + off, px.max + off}, q.uv0, q.uv1, shadow, f.clip);
    }
  }
  for (const GlyphQuad& q : glyphs_) batch_->Glyph(ToPixels(Rect{q.min, q.max}), q.uv0, q.uv1, c, f.clip);
}

// Input positions have y down and are flipped against the batch height: y 100 on a 720 pixel
// screen becomes 620. Sizes are in pixels here, and only the full screen clips them.
void WidgetPainter::DrawOverlay(const UiOverlay& o) {
  const float h = static_cast<float>(batch_->Height());
  const Rect all = batch_->FullScreen();
  if (o.joystick) {
    const Vec2 c(o.joystickCentre.x, h - o.joystickCentre.y), k(o.joystickKnob.x, h - o.joystickKnob.y);
    const float r = o.joystickRadius;
    batch_->Solid(Rect{c - Vec2(r), c + Vec2(r)}, Color{0, 0, 0, 0.22f}, r, all, 2.f);
    batch_->Border(Rect{c - Vec2(r), c + Vec2(r)}, Color{1, 1, 1, 0.55f}, r, std::max(2.f, r * 0.06f), all);
    const float kr = r * 0.42f;
    batch_->Solid(Rect{k - Vec2(kr) - Vec2(0, 3), k + Vec2(kr) - Vec2(0, 3)}, Color{0, 0, 0, 0.25f}, kr, all, 4.f);
    batch_->Solid(Rect{k - Vec2(kr), k + Vec2(kr)}, Color{1, 1, 1, 0.75f}, kr, all, 0, 0.1f);
  }
  if (o.cursor) {
    const Vec2 p(o.cursorAt.x, h - o.cursorAt.y);
    // The scale is held at 0.6 or more, so the cursor's radius never falls below 8.4 pixels.
    const float r = 14.f * std::max(0.6f, scale_);
    batch_->Solid(Rect{p - Vec2(r), p + Vec2(r)}, Color{0, 0, 0, 0.35f}, r, all, 3.f);
    // The radius passed is larger than half this box; Quad cuts it to that half, which makes the
    // outline a circle.
    batch_->Border(Rect{p - Vec2(r * 0.8f), p + Vec2(r * 0.8f)}, Color{1, 1, 1, 0.95f}, r, 3.f, all);
    batch_->Solid(Rect{p - Vec2(3), p + Vec2(3)}, Color{1, 1, 1, 1}, 3.f, all);
  }
}

}  // namespace ms::render
