/*
 * Builds one fixed scene from small helpers, so checks can rely on known places and colours. Shape
 * makes the solid things, while UiNode places a widget to which Img, Label or a control is then
 * attached. BuildYard calls them parent first, since a child needs its parent's transform or
 * object, and returns a Yard with the handles tests use later. Nothing is remembered between
 * calls, so a second BuildYard adds a second full set of objects.
 */
#pragma once
// A small yard made for the renderer's tests: ground, a fence, trees, a trash can, an outlined
// vacuum, a field of leaves, a world text and a camera, with a HUD (coins, a bag bar, tool
// buttons, a crosshair) and a panel with a scroll list. Every colour the checks look for is
// named here.
#include <string>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/outline.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms::testscene {

inline constexpr Color kGrass{0.42f, 0.62f, 0.25f, 1};
inline constexpr Color kWood{0.55f, 0.36f, 0.2f, 1};
inline constexpr Color kOutline{1.f, 0.1f, 0.9f, 1};  // a colour nothing else in the yard has
// Leaf colours are in bytes because they go into the particle palette, while the shapes take
// floats; 235 here is about 0.92 on the float scale.
inline constexpr Color32 kLeafOrange{235, 120, 30, 255};
inline constexpr Color32 kLeafRed{200, 50, 30, 255};
inline constexpr Color32 kLeafYellow{240, 190, 40, 255};

// The position is that of the middle of the shape, and it is local: without a parent it is a place
// in the yard, with one it is an offset. A box of height h therefore stands on the ground at y = h
// / 2, as the fence posts do with 0.6 for 1.2.
inline GameObject* Shape(const std::string& name, ShapeKind kind, Vec3 pos, Vec3 size, Color c,
                         Transform* parent = nullptr) {
  GameObject* o = CreateObject(name, parent);
  o->GetTransform().SetLocalPosition(pos);
  auto* s = o->AddComponent<ShapeRenderer>();
  s->shape = kind;
  s->size = size;
  s->color = c;
  return o;
}

// Where the two anchors differ, the node stretches with its parent and size is added to that span,
// so a negative size is an inset. The coin total spans a 330 wide parent with -110, which leaves
// 220; moved 40 right of the middle it covers 95 to 315, just clear of the icon that ends at 90.
// Where the anchors are equal, size is the plain size.
inline GameObject* UiNode(GameObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                          Vec2 pos, Vec2 size, Vec2 pivot = Vec2(0.5f)) {
  GameObject* o = CreateObject(name, parent ? &parent->GetTransform() : nullptr);
  auto* w = o->AddComponent<Widget>();
  w->anchorMin = anchorMin;
  w->anchorMax = anchorMax;
  w->anchoredPosition = pos;
  w->sizeDelta = size;
  w->pivot = pivot;
  return o;
}

// A radius of half the height gives round ends: 48 on the 96 high coin plate, or a full circle
// with 110 on the 220 square action button.
inline Image* Img(GameObject* o, Color c, float radius = 0, const std::string& sprite = "") {
  auto* i = o->AddComponent<Image>();
  i->color = c;
  i->cornerRadius = radius;
  i->sprite = sprite;
  return i;
}

inline Text* Label(GameObject* o, const std::string& text, float size, Color c = {1, 1, 1, 1},
                   TextAlign align = TextAlign::Center, bool bold = false) {
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = c;
  t->align = align;
  t->bold = bold;
  return t;
}

// The root spans its whole area with no inset, so the anchors of its children refer to the
// screen's edges. The order decides which canvas lies on top.
inline GameObject* MakeCanvas(const std::string& name, int order) {
  GameObject* o = CreateObject(name);
  o->AddComponent<Canvas>()->sortOrder = order;
  auto* w = o->AddComponent<Widget>();
  w->anchorMin = Vec2(0);
  w->anchorMax = Vec2(1);
  w->sizeDelta = Vec2(0);
  return o;
}

// Handles to the parts a test reads or changes after building. The struct destroys nothing and may
// be copied; its pointers are good only while the scene's objects live.
struct Yard {
  GameObject* camera = nullptr;
  ParticleSystem* leaves = nullptr;
  GameObject* hud = nullptr;
  GameObject* coins = nullptr;       // HUD/Coins/Total
  GameObject* crosshair = nullptr;   // HUD/Crosshair
  GameObject* panel = nullptr;       // a shop-like panel (inactive until shown)
  Slider* bagBar = nullptr;
  Button* buyButton = nullptr;
};

// The yard, seen from the player's eye at the south edge looking north (+Z).
inline Yard BuildYard(int leafCount = 2000) {
  Yard y;
  GameObject* envObj = CreateObject("Environment");
  envObj->AddComponent<Environment>();
  // The slab is 0.5 thick with its middle at -0.25, so its top is exactly y = 0, the level the
  // other heights count from.
  Shape("Ground", ShapeKind::Box, Vec3(0, -0.25f, 10), Vec3(40, 0.5f, 40), kGrass);
  // The top of the path is at 0.03, a little above the grass, so the two surfaces do not share a
  // plane and flicker.
  Shape("Path", ShapeKind::Box, Vec3(0, 0.01f, 4), Vec3(2.2f, 0.04f, 14), Color{0.78f, 0.7f, 0.56f, 1});
  for (int i = -6; i <= 6; ++i) {
    Shape("Post", ShapeKind::Box, Vec3(i * 3.f, 0.6f, 24), Vec3(0.2f, 1.2f, 0.2f), kWood);
  }
  Shape("Rail", ShapeKind::Box, Vec3(0, 0.9f, 24), Vec3(38, 0.12f, 0.08f), kWood);
  Shape("Rail", ShapeKind::Box, Vec3(0, 0.45f, 24), Vec3(38, 0.12f, 0.08f), kWood);
  // These places keep the crowns, 1.6 in radius, outside the leaf field, which covers x -7 to 7
  // and z 4 to 14.
  const Vec3 trees[] = {{-8, 0, 16}, {9, 0, 18}, {-13, 0, 8}, {14, 0, 9}};
  for (const Vec3& t : trees) {
    GameObject* tree = CreateObject("Tree");
    tree->GetTransform().SetPosition(t);
    Shape("Trunk", ShapeKind::Cylinder, Vec3(0, 1.2f, 0), Vec3(0.5f, 2.4f, 0.5f), Color{0.45f, 0.3f, 0.18f, 1},
          &tree->GetTransform());
    // The crown reaches down to 2.0 and the trunk up to 2.4, so they overlap and no gap shows.
    Shape("Crown", ShapeKind::Sphere, Vec3(0, 3.4f, 0), Vec3(3.2f, 2.8f, 3.2f), Color{0.86f, 0.46f, 0.14f, 1},
          &tree->GetTransform());
    tree->AddComponent<ContactShadow>();
  }
  Shape("Bush", ShapeKind::Cone, Vec3(-4, 0.7f, 12), Vec3(1.4f, 1.4f, 1.4f), Color{0.3f, 0.5f, 0.22f, 1});
  Shape("TrashCan", ShapeKind::Cylinder, Vec3(3.5f, 0.5f, 7), Vec3(0.9f, 1.f, 0.9f), Color{0.35f, 0.45f, 0.5f, 1})
      ->AddComponent<ContactShadow>();
  GameObject* vacuum = Shape("Vacuum", ShapeKind::Box, Vec3(-2.5f, 0.4f, 6), Vec3(0.8f, 0.8f, 0.8f),
                             Color{0.3f, 0.55f, 0.85f, 1});
  Shape("Hose", ShapeKind::Cylinder, Vec3(0, 0.6f, 0), Vec3(0.15f, 0.6f, 0.15f), Color{0.6f, 0.6f, 0.62f, 1},
        &vacuum->GetTransform());
  auto* outline = vacuum->AddComponent<Outline>();
  outline->color = kOutline;
  outline->width = 0.06f;

  GameObject* sign = CreateObject("Counter");
  sign->GetTransform().SetPosition(Vec3(0, 2.2f, 12));
  sign->GetTransform().SetRotation(math::Euler(0, 180, 0));  // faces the player
  auto* wt = sign->AddComponent<WorldText>();
  wt->text = "12 / 30";
  wt->height = 0.8f;
  wt->color = Color{1, 1, 1, 1};

  GameObject* field = CreateObject("Leaves");
  field->GetTransform().SetPosition(Vec3(0, 0.01f, 9));
  y.leaves = field->AddComponent<ParticleSystem>();
  // Capacity equals the number emitted, so the whole requested count fits; change the two
  // together.
  y.leaves->maxParticles = leafCount;
  y.leaves->emitOnPlay = leafCount;
  y.leaves->shape.boxSize = Vec3(14, 0, 10);
  y.leaves->shape.palette = {kLeafOrange, kLeafRed, kLeafYellow};
  y.leaves->shape.minSize = 0.28f;
  y.leaves->shape.maxSize = 0.4f;

  y.camera = CreateObject("Player");
  y.camera->GetTransform().SetPosition(Vec3(0, 1.7f, 0));
  y.camera->GetTransform().SetRotation(math::Euler(18, 0, 0));  // looking a little down
  y.camera->AddComponent<Camera>();
  // The blower held in view.
  GameObject* held = Shape("Blower", ShapeKind::Box, Vec3(0.35f, -0.3f, 0.7f), Vec3(0.18f, 0.16f, 0.34f),
                           Color{0.9f, 0.28f, 0.2f, 1}, &y.camera->GetTransform());
  // The tube is turned 90 degrees about X to lie along the view instead of standing up. Both parts
  // hang under the camera, so they keep their place in the picture when a test moves or turns it.
  Shape("Tube", ShapeKind::Cylinder, Vec3(0, 0, 0.3f), Vec3(0.07f, 0.4f, 0.07f), Color{0.6f, 0.7f, 0.8f, 1},
        &held->GetTransform())
      ->GetTransform()
      .SetLocalRotation(math::Euler(90, 0, 0));

  // The HUD.
  y.hud = MakeCanvas("HUD", 0);
  GameObject* coins = UiNode(y.hud, "Coins", Vec2(0, 1), Vec2(0, 1), Vec2(40, -40), Vec2(330, 96), Vec2(0, 1));
  Img(coins, Color{0.16f, 0.11f, 0.07f, 0.85f}, 48);
  Img(UiNode(coins, "Icon", Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(52, 0), Vec2(76, 76)), {1, 1, 1, 1}, 0, "coin");
  y.coins = UiNode(coins, "Total", Vec2(0, 0), Vec2(1, 1), Vec2(40, 0), Vec2(-110, 0));
  Label(y.coins, "1 250", 52, Color{1, 0.88f, 0.35f, 1}, TextAlign::Left, true);
  GameObject* bag = UiNode(y.hud, "Bag", Vec2(1, 1), Vec2(1, 1), Vec2(-40, -40), Vec2(420, 96), Vec2(1, 1));
  Img(bag, Color{0.16f, 0.11f, 0.07f, 0.85f}, 48);
  Img(UiNode(bag, "Icon", Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(52, 0), Vec2(76, 76)), {1, 1, 1, 1}, 0, "bag");
  GameObject* bar = UiNode(bag, "Bar", Vec2(0, 0.5f), Vec2(1, 0.5f), Vec2(50, 0), Vec2(-150, 34));
  Img(bar, Color{0, 0, 0, 0.45f}, 17);
  y.bagBar = bar->AddComponent<Slider>();
  y.bagBar->maxValue = 100;
  // The bar's value and the "65/100" caption below are set separately; a test that moves the bar
  // must change the text itself if it needs them to agree.
  y.bagBar->SetValueWithoutNotify(65);
  y.bagBar->interactable = false;
  Img(UiNode(bar, "_Fill", Vec2(0), Vec2(1), Vec2(0), Vec2(0)), Color{0.36f, 0.68f, 0.27f, 1}, 17);
  Label(UiNode(bar, "Count", Vec2(0), Vec2(1), Vec2(0), Vec2(0)), "65/100", 28);
  const char* tools[] = {"hand", "rake", "blower"};
  for (int i = 0; i < 3; ++i) {
    // Slots are 140 wide with centres at 110, 280 and 450, which leaves gaps of 30.
    GameObject* slot = UiNode(y.hud, tools[i], Vec2(0, 0), Vec2(0, 0), Vec2(110 + 170 * i, 110), Vec2(140, 140));
    Img(slot, i == 0 ? Color{0.95f, 0.55f, 0.15f, 1} : Color{0.98f, 0.94f, 0.86f, 1}, 32);
    // The three slots show different states: the first has the highlight colour, the second is
    // plain, and the last is disabled and gets a lock.
    slot->AddComponent<Button>()->interactable = i != 2;
    Img(UiNode(slot, "Icon", Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(100, 100)), {1, 1, 1, 1}, 0, tools[i]);
    if (i == 2) Img(UiNode(slot, "Lock", Vec2(1, 1), Vec2(1, 1), Vec2(-10, -10), Vec2(56, 56)), {1, 1, 1, 1}, 0, "lock");
  }
  GameObject* action = UiNode(y.hud, "Action", Vec2(1, 0), Vec2(1, 0), Vec2(-170, 170), Vec2(220, 220));
  Img(action, Color{0.95f, 0.55f, 0.15f, 0.95f}, 110);
  action->AddComponent<PointerArea>();
  Img(UiNode(action, "Icon", Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(130, 130)), {1, 1, 1, 1}, 0, "finger");
  y.crosshair = UiNode(y.hud, "Crosshair", Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(44, 44));
  // The crosshair covers the middle of the screen, so it must not be a pointer target, or it could
  // take presses meant for what lies beneath.
  Img(y.crosshair, Color{0, 1, 0, 1})->raycastTarget = false;

  // A panel over the HUD, shown by the tests that need it.
  y.panel = MakeCanvas("ToolShop", 10);
  Img(UiNode(y.panel, "Shade", Vec2(0), Vec2(1), Vec2(0), Vec2(0)), Color{0, 0, 0, 0.55f});
  GameObject* box = UiNode(y.panel, "Box", Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(900, 640));
  Img(box, Color{0.98f, 0.94f, 0.86f, 1}, 40);
  Label(UiNode(box, "Title", Vec2(0, 1), Vec2(1, 1), Vec2(0, -60), Vec2(-60, 80)), "Грабли · Rake", 56,
        Color{0.22f, 0.15f, 0.09f, 1}, TextAlign::Center, true);
  // Latin and Cyrillic letters, a long dash and a character given as escaped bytes share one
  // string, so drawing it needs UTF-8 decoding and more than ASCII glyphs.
  Label(UiNode(box, "Description", Vec2(0, 1), Vec2(1, 1), Vec2(0, -170), Vec2(-120, 120)),
        "Drags the leaves around you toward you. Ещё больше листьев — быстрее уборка! \xe2\x98\x83", 32,
        Color{0.35f, 0.25f, 0.15f, 1});
  GameObject* list = UiNode(box, "Rows", Vec2(0, 0), Vec2(1, 0), Vec2(0, 250), Vec2(-80, 170));
  list->AddComponent<ScrollContent>()->spacing = 8;
  // Five rows of 70 with four gaps of 8 need 382, more than the list's height of 170, so there is
  // something to scroll.
  for (int i = 0; i < 5; ++i) {
    GameObject* row = UiNode(list, "Row" + std::to_string(i), Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(0, 70));
    Img(row, Color{0.9f, 0.84f, 0.74f, 1}, 16);
    Label(UiNode(row, "Name", Vec2(0), Vec2(1), Vec2(20, 0), Vec2(-40, 0)), "Upgrade " + std::to_string(i + 1), 30,
          Color{0.22f, 0.15f, 0.09f, 1}, TextAlign::Left);
  }
  GameObject* buy = UiNode(box, "Buy", Vec2(0.5f, 0), Vec2(0.5f, 0), Vec2(-170, 90), Vec2(300, 100));
  Img(buy, Color{0.36f, 0.68f, 0.27f, 1}, 24);
  y.buyButton = buy->AddComponent<Button>();
  Label(UiNode(buy, "Caption", Vec2(0), Vec2(1), Vec2(0), Vec2(-16, -16)), "Buy 500", 40);
  GameObject* video = UiNode(box, "Video", Vec2(0.5f, 0), Vec2(0.5f, 0), Vec2(170, 90), Vec2(300, 100));
  Img(video, Color{0.93f, 0.25f, 0.3f, 1}, 24);
  // Disabled, beside the enabled Buy button, so both looks appear in one picture.
  video->AddComponent<Button>()->interactable = false;
  Label(UiNode(video, "Caption", Vec2(0), Vec2(1), Vec2(0), Vec2(-16, -16)), "Free", 40);
  // The pivot stays in the middle, so the button's centre is 20 inside the corner and its edge
  // sticks out 20 beyond the box.
  GameObject* close = UiNode(box, "Close", Vec2(1, 1), Vec2(1, 1), Vec2(-20, -20), Vec2(80, 80));
  Img(close, Color{0.85f, 0.25f, 0.2f, 1}, 40);
  close->AddComponent<Button>();
  Img(UiNode(close, "X", Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(56, 56)), {1, 1, 1, 1}, 0, "cross");
  // Hidden only after all its children exist; the panel and buyButton handles stay usable, and a
  // test shows it with SetActive(true).
  y.panel->SetActive(false);
  return y;
}

}  // namespace ms::testscene
