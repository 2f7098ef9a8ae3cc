#pragma once
// The OpenGL 3.3 core renderer of a world: what the main camera sees, then the interface.
//
// Each frame draws, in order: every ShapeRenderer as a lit low-poly mesh (sun and ambient of
// the scene's Environment, soft distance fog), instanced by shape kind; the Outline rims
// (the meshes of the outlined object and its children, inflated and drawn from the back in the
// outline colour); the leaves of every ParticleSystem as alpha-tested maple-leaf quads in one
// instanced draw, leaving out those outside the view and those too far to keep a texel after
// the alpha cut (each leaf's turned edges are kept between frames and made again only when
// its rotation or size changes); the ContactShadows, soft dark ellipses on the ground under
// the shapes of their objects, blended over the ground and the leaves;
// WorldTexts; the sky gradient behind everything; and last the widget trees (ui_draw.h), a
// draw for each run of quads of one kind. GPU buffers grow to the largest frame seen and are reused: nothing is allocated per
// frame once the scene has been seen.
//
// The view follows platform/math.h: +X right, +Y up, +Z forward (left-handed), so the camera
// looks along its +Z and front faces are clockwise on screen.
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/image.h"
#include "engine/render/sprites.h"
#include "engine/render/ui_draw.h"
#include "platform/math.h"

namespace ms {
class Environment;
}
namespace ms::engine {
class World;
}

namespace ms::render {

struct RendererSettings {
  FontPaths fonts;
  std::string spritesDir;      // content/Sprites (may be missing)
  std::ostream* warn = nullptr;  // one line per problem (missing font, unknown sprite)
};

struct RenderStats {
  int shapes = 0, outlined = 0, worldTexts = 0, drawCalls = 0;
  int shapesDrawn = 0;  // of the shapes, those that reach into the view
  int leaves = 0;       // in the active leaf systems
  int leavesDrawn = 0;  // of those, the ones that can show (in view, big enough for a pixel)
  int leafSystems = 0;  // systems with leaves drawn
  int leafTriangles = 0;  // the triangles the drawn leaves took
  int shadows = 0;      // contact shadows drawn (in view, over shapes that show)
  UiDrawStats ui;
  double cpuMs = 0;  // time spent building and issuing the frame
};

// What the camera saw this frame (for checks and the screenshot notes).
struct ViewInfo {
  bool hasCamera = false;
  Mat4 viewProjection{1};
  float fieldOfView = 60;
};

class Renderer {
 public:
  // Needs a current context with GL loaded (gl::Load). nullptr with the reason in `why`.
  static std::unique_ptr<Renderer> Create(const RendererSettings& settings, std::string& why);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the world into the current framebuffer of `width` x `height` pixels.
  void Render(engine::World& world, int width, int height, const UiDrawOptions& ui);
  // The pixels of the last frame (call before the buffers are swapped), rows top to bottom.
  bool ReadPixels(int width, int height, ImageRgba& out);

  // Leaves outside the view or too far to show are left out (on by default). Off, every leaf
  // is drawn: for checks that leaving them out changes no pixel.
  void SetLeafCulling(bool on) { cullLeaves_ = on; }
  // Shapes wholly outside the view are left out (on by default); off, every shape is drawn.
  void SetShapeCulling(bool on) { cullShapes_ = on; }
  // Shapes and leaves are drawn instanced (on by default). Off, each instance's vertices are
  // made on the CPU and drawn with plain draws, for the same picture: a software rasteriser
  // (the browser's, without a GPU) sets up every instance as a draw of its own, so thousands of
  // leaves cost seconds a frame there.
  void SetInstancing(bool on) { instancing_ = on; }
  bool Instancing() const { return instancing_; }
  // The leaf, glyph and sprite textures blend their two nearest mipmap levels (on by default).
  // Off, each pixel reads the nearest level only: half the texels, for a software rasteriser,
  // where every texel read shows in the frame time; a player cannot tell the two apart.
  void SetMipBlending(bool on) { mipBlending_ = on; }
  // The interface is drawn run by run, each kind of quad (boxes, glyphs, sprites; clipped or
  // not) by a program of its own (on by default). Off, in one draw by the program that does
  // every kind, for the same picture: for checks.
  void SetInterfaceByKind(bool on) { uiByKind_ = on; }
  // By kind, a quad joins an earlier run of its program where no quad drawn between them
  // touches its pixels: fewer draws for the same picture (on by default; off for comparing).
  void SetInterfaceRunsMerged(bool on) { uiMerged_ = on; }
  // Each leaf is drawn as one triangle round its outline (on by default). Off, as the two
  // triangles of its square: the same pixels, for comparing frames and timings.
  void SetLeafTriangles(bool on) { leafTriangles_ = on; }
  // Leaves are drawn nearest first (on by default): where a pile lies layers deep, a pixel
  // already covered by a nearer leaf is then passed over before the leaf texture is read for
  // it, so the pile costs about its top layer. Off, system by system: the same picture (depth
  // decides what shows) but where two surfaces lie at the same depth, for comparing frames
  // and timings.
  void SetLeavesNearestFirst(bool on) { leavesNearestFirst_ = on; }
  // The shapes are flushed to the driver before the leaves are looked over (on by default,
  // when there are leaf systems): a software rasteriser shades it meanwhile on its own
  // threads. Off, the whole frame goes at the end: the same picture, for comparing timings.
  void SetFlushBeforeLeaves(bool on) { flushBeforeLeaves_ = on; }
  // Contact shadows under props and held tools (on by default; off for comparing frames).
  void SetContactShadows(bool on) { shadows_ = on; }

  const RenderStats& Stats() const { return stats_; }
  const ViewInfo& View() const { return view_; }
  const FontAtlas& Font() const { return *font_; }
  WidgetPainter& Widgets() { return *painter_; }

  struct Impl;

 private:
  Renderer();
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<FontAtlas> font_;
  std::unique_ptr<SpriteAtlas> sprites_;
  std::unique_ptr<WidgetPainter> painter_;
  RenderStats stats_;
  ViewInfo view_;
  bool cullLeaves_ = true;
  bool cullShapes_ = true;
  bool mipBlending_ = true;
  bool instancing_ = true;
  bool shadows_ = true;
  bool uiByKind_ = true;
  bool uiMerged_ = true;
  bool leafTriangles_ = true;
  bool leavesNearestFirst_ = true;
  bool flushBeforeLeaves_ = true;
  void DrawShadows(const Mat4& viewProj, Vec3 camPos, const Environment& env);
};

// The view and projection of a camera pose in the game's left-handed frame.
Mat4 ViewMatrix(Vec3 position, Quat rotation);
Mat4 ProjectionMatrix(float fovYDegrees, float aspect, float nearPlane, float farPlane);

}  // namespace ms::render
