#pragma once
// Drawing the widget trees (platform/ui.h) into one batch of screen-space quads. No GL here:
// the renderer uploads the batch and draws it run by run (UiRun), in the painter's order.
//
// Canvases draw in sortOrder (equal orders: root order), each tree parent first, then its
// children, laid out as Widget::CanvasRect lays them out. What each component looks like:
//   Image      a rounded rectangle of its colour (cornerRadius, signed-distance edges), or its
//              sprite fitted into the rectangle and tinted; large rounded panels cast a soft
//              shadow
//   Button     a raised face with a darker lip; pressed: pushed down onto the lip (children
//              move with it); not interactable: greyed, its children faded; hovered: lighter
//   Text       wrapped to the rectangle, centred vertically, shrunk to fit when it overflows;
//              light text gets a soft drop shadow
//   Slider     its child "_Fill" is cut at the value fraction (without one, a fill is drawn);
//              an interactable slider shows a knob
//   ScrollContent  its children are clipped to its rectangle
// The widget "HUD/Crosshair" draws the crosshair sprite when it has none; with the
// colour-blind option its state also shows as a shape (ring on target, cross otherwise).
#include <cstdint>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/sprites.h"
#include "platform/math.h"
#include "platform/ui.h"

namespace ms::engine {
class World;
}

namespace ms::render {

// One vertex of the interface batch (screen pixels, y up from the bottom).
struct UiVertex {
  float x, y;
  float u, v;
  std::uint8_t r, g, b, a;      // straight colour; the shader premultiplies
  float lx, ly;                 // position from the shape's centre, pixels
  float hx, hy;                 // half size of the shape, pixels
  float radius, feather, mode, param;
  float clip[4];                // x0, y0, x1, y1 in pixels
};

enum class UiMode { Solid = 0, Glyph = 1, Sprite = 2, Border = 3 };

// The programs that draw the quads: rounded boxes and borders, glyphs, sprites; each with or
// without the test against the quad's clip rectangle.
enum class UiKind { Shape = 0, Glyph = 1, Sprite = 2 };
constexpr int kUiKinds = 3;

// Quads drawn together by the same program: `program` is the kind, plus kUiKinds when the
// quads reach outside their clip rectangles (those pixels are cut in the shader); first and
// count in vertices.
struct UiRun {
  int program;
  int first, count;
};

// Screen-space quads, built anew each frame into buffers that keep their capacity.
class UiBatch {
 public:
  void Begin(int width, int height);
  // Each quad joins the last run of its program when no quad drawn after that run touches its
  // pixels, so that fewer runs give the same picture (on by default); off, a run is the quads
  // that follow one another with the same program. Takes effect at the next Begin.
  void SetMerging(bool on) { mergeNext_ = on; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // A rounded rectangle; `feather` softens its edge (shadows), `gradient` lightens its top.
  void Solid(const Rect& px, Color c, float radius, const Rect& clip, float feather = 0, float gradient = 0);
  // A rounded-rectangle outline `width` pixels wide.
  void Border(const Rect& px, Color c, float radius, float width, const Rect& clip);
  void Sprite(const Rect& px, const SpriteRegion& s, Color tint, const Rect& clip);
  void Glyph(const Rect& px, Vec2 uv0, Vec2 uv1, Color c, const Rect& clip);
  // The vertices run by run once Finish was called; in the painter's order before.
  const std::vector<UiVertex>& Vertices() const { return finished_ ? ordered_ : vertices_; }
  // The runs, in the order they are drawn (after Finish).
  const std::vector<UiRun>& Runs() const { return runs_; }
  // Lays the vertices out run by run (WidgetPainter::Paint ends with it).
  void Finish();
  Rect FullScreen() const { return Rect{Vec2(0), Vec2(static_cast<float>(width_), static_cast<float>(height_))}; }

 private:
  void Quad(const Rect& px, Vec2 uv0, Vec2 uv1, Color c, float radius, float feather, UiMode mode,
            float param, const Rect& clip, float grow);
  struct RunQuads {
    Rect bounds;              // all the pixels its quads may touch
    std::vector<int> quads;   // indices into quadBounds_, in the painter's order
  };
  std::vector<UiVertex> vertices_;  // six per quad, in the painter's order
  std::vector<UiVertex> ordered_;   // the same, run by run
  std::vector<Rect> quadBounds_;    // the pixels each quad may touch
  std::vector<UiRun> runs_;
  std::vector<RunQuads> runQuads_;  // by run; kept beyond runs_.size() for their capacity
  int width_ = 0, height_ = 0;
  bool merge_ = true, mergeNext_ = true, finished_ = false;
};

// What the front end draws over the widgets: the touch joystick and the controller cursor.
struct UiOverlay {
  bool joystick = false;
  Vec2 joystickCentre{0}, joystickKnob{0};  // screen pixels, y down
  float joystickRadius = 0;
  bool cursor = false;
  Vec2 cursorAt{0};                          // screen pixels, y down
};

struct UiDrawOptions {
  const GameObject* hovered = nullptr;  // the control under a free mouse pointer
  bool colorBlindCrosshair = false;
  UiOverlay overlay;
};

struct UiDrawStats {
  int widgets = 0, texts = 0, glyphs = 0;
};

class WidgetPainter {
 public:
  WidgetPainter(const FontAtlas& font, const SpriteAtlas& sprites) : font_(font), sprites_(sprites) {}
  // Draws every visible widget tree of the world into `batch` (Begin() already called).
  UiDrawStats Paint(engine::World& world, UiBatch& batch, const UiDrawOptions& opt);

  // The rectangle of every visible widget as painted, by object (for checks against the
  // layout); filled only while recording is on.
  struct Placed {
    const GameObject* object;
    Rect canvas;
  };
  void SetRecording(bool on) { recording_ = on; }
  const std::vector<Placed>& Recorded() const { return placed_; }

 private:
  struct Frame {
    Rect clip;     // pixels
    Vec2 shift;    // canvas units (a pressed button moves its contents)
    float fade;    // alpha multiplier (a disabled button fades its contents)
    bool grey;     // a disabled button greys its contents
  };
  void Visit(GameObject& o, const Rect& rect, Frame f, int depth);
  Frame DrawObject(GameObject& o, const Rect& rect, Frame f);
  void DrawImage(GameObject& o, const Image& img, const Rect& rect, const Frame& f, Frame& children);
  void DrawText(const Text& t, const Rect& rect, const Frame& f);
  void DrawSliderFill(const Slider& s, const Rect& rect, const Frame& f);
  void DrawOverlay(const UiOverlay& o);
  Rect ToPixels(const Rect& canvas) const;
  Vec2 ToPixels(Vec2 canvas) const;

  const FontAtlas& font_;
  const SpriteAtlas& sprites_;
  UiBatch* batch_ = nullptr;
  const UiDrawOptions* opt_ = nullptr;
  float scale_ = 1, offsetX_ = 0;
  UiDrawStats stats_;
  TextLayout layout_;
  std::vector<GlyphQuad> glyphs_;
  std::vector<GameObject*> canvases_;
  bool recording_ = false;
  std::vector<Placed> placed_;
};

}  // namespace ms::render
