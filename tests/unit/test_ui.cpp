// Interface widgets: layout on the reference canvas, scroll stacking, hit-testing, paths,
// buttons, sliders and the screen mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "platform/ui.h"

using namespace ms;

namespace {

// The defaults describe a 100 by 100 box centred on its parent, so a bare {} under a root canvas
// covers 910..1010 by 490..590. Tests that care about hierarchy or clicks rather than layout pass
// {} for that reason.
struct Place {
  Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, pos{0}, size{100, 100};
};

GameObject* MakeCanvas(const std::string& name, int sortOrder = 0) {
  GameObject* o = CreateObject(name);
  o->AddComponent<Canvas>()->sortOrder = sortOrder;
  // A root canvas covers the reference canvas whatever its own layout says.
  Widget* w = o->AddComponent<Widget>();
  // Kept far from 1920 by 1080 on purpose: the "root canvas" check in the first layout test would
  // fail if a root's own size were used.
  w->sizeDelta = Vec2(10, 10);
  return o;
}

// The order of calls matters to the tests, because later siblings are drawn on top and scroll
// content stacks its rows in the order they were made here.
GameObject* MakeWidget(GameObject* parent, const std::string& name, const Place& p) {
  GameObject* o = CreateObject(name, &parent->GetTransform());
  Widget* w = o->AddComponent<Widget>();
  w->anchorMin = p.anchorMin;
  w->anchorMax = p.anchorMax;
  w->pivot = p.pivot;
  w->anchoredPosition = p.pos;
  w->sizeDelta = p.size;
  return o;
}

// The handler copies the pointer, not the count, so the integer has to stay alive for as long as
// the button can be clicked.
GameObject* MakeButton(GameObject* parent, const std::string& name, const Place& p, int* clicks) {
  GameObject* o = MakeWidget(parent, name, p);
  o->AddComponent<Button>()->onClick.Add([clicks] { ++*clicks; });
  return o;
}

// The object must carry a Widget, since the result of GetComponent is used unchecked. The tests
// read rectangles without running a frame, so layout has to be up to date on demand.
Rect RectOf(GameObject* o) { return o->GetComponent<Widget>()->CanvasRect(); }

// Canvas coordinates have y pointing up, so min is the bottom left corner and max the top right.
// The four checks are non-fatal, and "what" tells which widget or table row failed.
void ExpectRect(const Rect& r, Vec2 min, Vec2 max, const std::string& what) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
  EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
  EXPECT_NEAR(r.max.x, max.x, 1e-3f) << what;
  EXPECT_NEAR(r.max.y, max.y, 1e-3f) << what;
}

// With the anchors on opposite corners and no offset or size change, the rectangle equals the
// parent's, whatever the pivot.
const Place kFill{Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0), Vec2(0)};

}  // namespace

TEST(WidgetLayout, AnchorsPivotAndOffsetsInTheReferenceCanvas) {
  // The expected values follow one rule per axis: min = anchorMin point + pos - size * pivot, and
  // max = anchorMax point + pos + size * (1 - pivot). For "off-centre pivot", x starts at 960 +
  // 100 - 200 * 0.25 = 1010 and y at 540 - 100 * 0.75 = 465. With the anchors apart, size is added
  // to the span between them: 480..1440 with 20 more becomes 470..1450.
  struct Case {
    const char* name;
    Place place;
    Vec2 min, max;
  } cases[] = {
      {"centred", {Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(100, 100)},
       Vec2(910, 490), Vec2(1010, 590)},
      {"bottom left", {Vec2(0), Vec2(0), Vec2(0), Vec2(20, 30), Vec2(200, 50)},
       Vec2(20, 30), Vec2(220, 80)},
      {"top right, inset", {Vec2(1), Vec2(1), Vec2(1), Vec2(-10, -10), Vec2(100, 40)},
       Vec2(1810, 1030), Vec2(1910, 1070)},
      {"stretched, shrunk", {Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0), Vec2(-40, -20)},
       Vec2(20, 10), Vec2(1900, 1070)},
      {"top bar", {Vec2(0, 1), Vec2(1, 1), Vec2(0.5f, 1), Vec2(0, -5), Vec2(0, 100)},
       Vec2(0, 975), Vec2(1920, 1075)},
      {"off-centre pivot", {Vec2(0.5f), Vec2(0.5f), Vec2(0.25f, 0.75f), Vec2(100, 0), Vec2(200, 100)},
       Vec2(1010, 465), Vec2(1210, 565)},
      {"stretched along x only, anchors apart", {Vec2(0.25f, 0.5f), Vec2(0.75f, 0.5f), Vec2(0.5f),
                                                 Vec2(0, 0), Vec2(20, 60)},
       Vec2(470, 510), Vec2(1450, 570)},
  };
  engine::World w;
  GameObject* hud = MakeCanvas("HUD");
  ExpectRect(RectOf(hud), Vec2(0), Vec2(1920, 1080), "root canvas");
  // The widgets pile up as siblings under one canvas. That is harmless here, because without a
  // ScrollContent a sibling has no influence on another's rectangle.
  for (const Case& c : cases) ExpectRect(RectOf(MakeWidget(hud, c.name, c.place)), c.min, c.max, c.name);
}

TEST(WidgetLayout, NestedWidgetsUseTheirParentsRectangle) {
  engine::World w;
  GameObject* hud = MakeCanvas("HUD");
  GameObject* panel = MakeWidget(hud, "Panel", {Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(100, 0), Vec2(400, 200)});
  ExpectRect(RectOf(panel), Vec2(860, 440), Vec2(1260, 640), "panel");
  // Anchors from 0 to 0.5 along x take half of the panel's 400 units, so the right edge lies at
  // 860 + 200 = 1060.
  GameObject* left = MakeWidget(panel, "Left", {Vec2(0), Vec2(0.5f, 1), Vec2(0.5f), Vec2(0), Vec2(0)});
  ExpectRect(RectOf(left), Vec2(860, 440), Vec2(1060, 640), "left half");
  // Anchor and pivot are both the bottom right corner, so that corner lands at (1060, 440) + (-5,
  // 5) = (1055, 445), and the 50 by 20 size extends left and up from it.
  GameObject* corner = MakeWidget(left, "Corner", {Vec2(1, 0), Vec2(1, 0), Vec2(1, 0), Vec2(-5, 5), Vec2(50, 20)});
  ExpectRect(RectOf(corner), Vec2(1005, 445), Vec2(1055, 465), "corner of the left half");
  // An object without a Widget passes its parent's rectangle through.
  GameObject* group = CreateObject("Group", &panel->GetTransform());
  // The group has no rectangle of its own, so filling it must give the panel's rectangle.
  GameObject* inGroup = MakeWidget(group, "Fill", kFill);
  ExpectRect(RectOf(inGroup), Vec2(860, 440), Vec2(1260, 640), "through a plain object");
  // Moving the parent moves the children.
  panel->GetComponent<Widget>()->anchoredPosition = Vec2(0, 100);
  // The panel's offset went from (100, 0) to (0, 100), a shift of (-100, +100). The corner sits
  // two levels below it and must follow without a frame being run.
  ExpectRect(RectOf(corner), Vec2(905, 545), Vec2(955, 565), "after the panel moved");
}

TEST(WidgetLayout, ScrollContentStacksActiveChildrenTopDown) {
  engine::World w;
  GameObject* hud = MakeCanvas("HUD");
  // Covers 760..1160 by 240..840, so stacking starts at y = 840, the top edge.
  GameObject* list = MakeWidget(hud, "List", {Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(400, 600)});
  GameObject* content = MakeWidget(list, "Content", kFill);
  auto* sc = content->AddComponent<ScrollContent>();
  sc->spacing = 10;
  // The rows' own anchoring is replaced by the stacking: only their heights count.
  GameObject* row0 = MakeWidget(content, "0", {Vec2(0), Vec2(0), Vec2(0), Vec2(77, 33), Vec2(5, 100)});
  GameObject* row1 = MakeWidget(content, "1", {Vec2(1), Vec2(1), Vec2(1), Vec2(0), Vec2(300, 50)});
  GameObject* row2 = MakeWidget(content, "2", {Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(-9, 9), Vec2(1, 80)});
  // Children of a stacked row use the row's stacked rectangle as their parent area: 760..1160 by
  // 590..670, shrunk by 10 on each side.
  GameObject* label = MakeWidget(row2, "Label", {Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0), Vec2(-20, -20)});
  ExpectRect(RectOf(row0), Vec2(760, 740), Vec2(1160, 840), "row 0");
  // Row 0 ends at 740, the spacing of 10 puts this top edge at 730, and its height of 50 puts the
  // bottom at 680.
  ExpectRect(RectOf(row1), Vec2(760, 680), Vec2(1160, 730), "row 1");
  ExpectRect(RectOf(row2), Vec2(760, 590), Vec2(1160, 670), "row 2");
  ExpectRect(RectOf(label), Vec2(770, 600), Vec2(1150, 660), "inside row 2");

  // The row's spacing goes with its height, so row 2 rises by 50 + 10 = 60, from 590 to 650.
  row1->SetActive(false);  // an inactive row takes no room
  ExpectRect(RectOf(row2), Vec2(760, 650), Vec2(1160, 730), "row 2 after row 1 hid");
  // The offset is added as it stands, even though the two active rows need just 190 of the 600
  // units: row 0 moves past the content's top edge, from 840 to 865.
  sc->scroll = 25;  // scrolled down: the rows move up
  ExpectRect(RectOf(row0), Vec2(760, 765), Vec2(1160, 865), "row 0 scrolled");
  ExpectRect(RectOf(row2), Vec2(760, 675), Vec2(1160, 755), "row 2 scrolled");
}

TEST(WidgetVisibility, FollowsTheHierarchy) {
  engine::World w;
  GameObject* hud = MakeCanvas("HUD");
  GameObject* panel = MakeWidget(hud, "Panel", {});
  GameObject* child = MakeWidget(panel, "Child", {});
  EXPECT_TRUE(child->GetComponent<Widget>()->Visible());
  panel->SetActive(false);
  EXPECT_FALSE(child->GetComponent<Widget>()->Visible());
  EXPECT_FALSE(panel->GetComponent<Widget>()->Visible());
  // The panel is switched back on first, so the inactive canvas is the sole reason for the last
  // check to fail visibility.
  panel->SetActive(true);
  hud->SetActive(false);
  EXPECT_FALSE(child->GetComponent<Widget>()->Visible());
}

TEST(UiFind, WalksNamesFromCanvasRoots) {
  engine::World w;
  // Created before the real canvas and with the same name, so a lookup that matched by name alone
  // could stop here and miss the widgets.
  CreateObject("HUD");  // not a canvas: never a widget root
  GameObject* hud = MakeCanvas("HUD");
  GameObject* bag = MakeWidget(hud, "Bag", {});
  GameObject* tie = MakeWidget(bag, "Tie", {});
  GameObject* menu = MakeCanvas("Menu");
  GameObject* close = MakeWidget(menu, "Close", {});
  menu->SetActive(false);
  GameObject* plain = CreateObject("World");
  // A second "Tie" below a root without a canvas: "World/Tie" must not reach it.
  CreateObject("Tie", &plain->GetTransform());

  // A path has to name each level from the canvas down. "HUD/Tie" fails because it skips "Bag",
  // and an empty segment, whether trailing or in the middle, matches nothing instead of being
  // ignored.
  struct Case {
    const char* path;
    GameObject* expected;
  } cases[] = {
      {"HUD", hud},          {"HUD/Bag", bag},       {"HUD/Bag/Tie", tie},
      {"Menu/Close", close},  // hidden widgets are still found
      {"HUD/Bag/Missing", nullptr}, {"HUD/Tie", nullptr}, {"World/Tie", nullptr},
      {"", nullptr},         {"HUD/", nullptr},      {"HUD//Bag", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(UI::Find(c.path), c.expected) << c.path;
}

// Click reports whether the handlers ran. Each obstacle is lifted before the next is set, so each
// refusal has a single cause, and the final count of 1 proves that none of the refused clicks
// reached the handler.
TEST(ButtonClick, RunsOnlyWhenVisibleAndInteractable) {
  engine::World w;
  GameObject* hud = MakeCanvas("HUD");
  int clicks = 0;
  GameObject* o = MakeButton(hud, "B", {}, &clicks);
  Button* b = o->GetComponent<Button>();
  EXPECT_TRUE(b->Click());
  EXPECT_EQ(clicks, 1);
  b->interactable = false;
  EXPECT_FALSE(b->Click());
  b->interactable = true;
  hud->SetActive(false);
  EXPECT_FALSE(b->Click());
  hud->SetActive(true);
  b->SetEnabled(false);
  EXPECT_FALSE(b->Click());
  EXPECT_EQ(clicks, 1);
}

TEST(SliderValue, ClampsAndNotifiesOnlyOnChange) {
  engine::World w;
  GameObject* hud = MakeCanvas("HUD");
  Slider* s = MakeWidget(hud, "S", {})->AddComponent<Slider>();
  // The range is set before any value, since SetValue clamps against it.
  s->minValue = 0;
  s->maxValue = 10;
  std::vector<float> seen;
  s->onValueChanged.Add([&](float v) { seen.push_back(v); });
  s->SetValue(4);
  s->SetValue(4);          // unchanged: no event
  s->SetValue(25);         // clamped to 10
  s->SetValue(10);         // unchanged after clamping
  s->SetValue(-3);         // clamped to 0
  // NaN compares unequal to everything, so a plain "has it changed" test would let it through and
  // raise an event.
  s->SetValue(std::nanf(""));  // ignored
  EXPECT_EQ(seen, (std::vector<float>{4, 10, 0}));
  // The silent setter still clamps, 12 becoming 10, but the list of seen values stays at three.
  s->SetValueWithoutNotify(12);
  EXPECT_EQ(s->Value(), 10);
  EXPECT_EQ(seen.size(), 3u);
}

TEST(UiHitTest, TopmostUsableControlUnderThePoint) {
  engine::World w;
  GameObject* hud = MakeCanvas("HUD");
  int clicks = 0;
  const Place centre{};  // 910..1010 x 490..590
  GameObject* under = MakeButton(hud, "Under", centre, &clicks);
  // Both buttons cover the same area, so the order of siblings alone decides between them.
  GameObject* over = MakeButton(hud, "Over", centre, &clicks);  // later sibling: drawn on top
  const Vec2 p(960, 540);
  EXPECT_EQ(UI::HitTest(p), over);
  EXPECT_EQ(UI::HitTest(Vec2(1011, 540)), nullptr) << "outside every widget";

  // Neither button has an Image yet. That is why the point falls through to the lower one here,
  // unlike the greyed-out case further down.
  over->GetComponent<Button>()->interactable = false;
  EXPECT_EQ(UI::HitTest(p), under) << "a plain button that is not interactable is passed over";
  over->GetComponent<Button>()->interactable = true;
  over->SetActive(false);
  EXPECT_EQ(UI::HitTest(p), under) << "hidden";
  over->SetActive(true);
  over->GetComponent<Button>()->SetEnabled(false);
  EXPECT_EQ(UI::HitTest(p), under) << "disabled component";
  over->GetComponent<Button>()->SetEnabled(true);

  // A child image (the button's icon) drawn over the button gives the point to the button.
  GameObject* icon = MakeWidget(over, "Icon", {Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(40, 40)});
  // The icon covers 940..980 by 520..560 and so is the first thing under the point. It is no
  // control itself, so the hit goes up to the button that owns it.
  icon->AddComponent<Image>();
  EXPECT_EQ(UI::HitTest(p), over);
  // A greyed-out button with its own image shields what lies under it.
  over->GetComponent<Button>()->interactable = false;
  over->AddComponent<Image>();
  EXPECT_EQ(UI::HitTest(p), nullptr);
  // Both images have to stop being raycast targets. With either one left on, the point would still
  // be caught by the locked button's graphics and the result would stay null.
  over->GetComponent<Image>()->raycastTarget = false;
  icon->GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(UI::HitTest(p), under);
}

TEST(UiHitTest, CanvasSortOrderPanelsAndOtherControls) {
  engine::World w;
  int clicks = 0;
  GameObject* panels = MakeCanvas("Panels", 10);  // made first, drawn last
  GameObject* hud = MakeCanvas("HUD", 0);
  // Fills the whole canvas, so a null result further down means that something above blocked the
  // point, not that nothing lay under it.
  GameObject* action = MakeWidget(hud, "Action", kFill);
  action->AddComponent<PointerArea>();
  EXPECT_EQ(UI::HitTest(Vec2(100, 100)), action);

  // Covers 560..1360 by 240..840, which leaves (100, 100) outside the panel.
  GameObject* shop = MakeWidget(panels, "Shop", {Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(800, 600)});
  shop->AddComponent<Image>();  // the panel's background
  GameObject* buy = MakeButton(shop, "Buy", {Vec2(0.5f, 0), Vec2(0.5f, 0), Vec2(0.5f, 0), Vec2(0, 20), Vec2(200, 80)}, &clicks);
  GameObject* volume = MakeWidget(shop, "Volume", {Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0, -20), Vec2(400, 40)});
  volume->AddComponent<Slider>();
  EXPECT_EQ(UI::HitTest(Vec2(960, 540)), nullptr) << "the panel background shields the HUD";
  EXPECT_EQ(UI::HitTest(Vec2(960, 300)), buy);   // 240 + 20 .. 340
  EXPECT_EQ(UI::HitTest(Vec2(960, 800)), volume);  // 780 .. 820
  EXPECT_EQ(UI::HitTest(Vec2(100, 100)), action) << "outside the panel";
  // The slider has no Image of its own, so the point passes it and ends on the shop's background,
  // which blocks it without being a control.
  volume->GetComponent<Slider>()->interactable = false;
  EXPECT_EQ(UI::HitTest(Vec2(960, 800)), nullptr) << "a locked slider over the background";

  panels->SetActive(false);
  EXPECT_EQ(UI::HitTest(Vec2(960, 540)), action);
  // Equal sort orders: the later root is on top.
  GameObject* later = MakeCanvas("Later", 0);
  GameObject* area = MakeWidget(later, "Area", kFill);
  area->AddComponent<PointerArea>();
  EXPECT_EQ(UI::HitTest(Vec2(960, 540)), area);
}

TEST(UiHitTest, FindsRowsWhereTheScrollContentStacksThem) {
  engine::World w;
  GameObject* hud = MakeCanvas("HUD");
  GameObject* content = MakeWidget(hud, "Content", {Vec2(0), Vec2(0), Vec2(0), Vec2(0), Vec2(200, 1000)});
  // With no spacing the rows touch: A takes y 900..1000 and B takes 800..900.
  content->AddComponent<ScrollContent>()->spacing = 0;
  int clicks = 0;
  GameObject* a = MakeButton(content, "A", {Vec2(0), Vec2(0), Vec2(0), Vec2(0), Vec2(10, 100)}, &clicks);
  GameObject* b = MakeButton(content, "B", {Vec2(0), Vec2(0), Vec2(0), Vec2(0), Vec2(10, 100)}, &clicks);
  // A's own width is 10, so a hit at x = 150 is possible only because stacking stretches the row
  // to the content's 200.
  EXPECT_EQ(UI::HitTest(Vec2(150, 950)), a);  // a spans the full width at the top
  EXPECT_EQ(UI::HitTest(Vec2(150, 850)), b);
  EXPECT_EQ(UI::HitTest(Vec2(5, 50)), nullptr) << "where the rows' own anchors would put them";
}

TEST(UiScreen, ScalesTheReferenceCanvasByHeightAndCentresIt) {
  engine::World w;
  // Before a screen size is set, the scale is that of a screen 1080 high.
  EXPECT_FLOAT_EQ(UI::CanvasScale(), 1.f);
  // Screen y runs down from the top and canvas y runs up. The scale comes from the height alone,
  // and the leftover width is split evenly: at 2560 by 1080 the canvas starts at screen x = (2560
  // - 1920) / 2 = 320, so screen x = 0 maps to -320. At 1080 by 1080 that start is -420, so x =
  // 540 maps to 960.
  struct Case {
    int width, height;
    Vec2 screen, canvas;
  } cases[] = {
      {1280, 720, Vec2(0, 0), Vec2(0, 1080)},           // top left of the screen
      {1280, 720, Vec2(1280, 720), Vec2(1920, 0)},       // bottom right
      {1280, 720, Vec2(640, 360), Vec2(960, 540)},
      {2560, 1080, Vec2(320, 1080), Vec2(0, 0)},         // wider: bars left and right
      {2560, 1080, Vec2(0, 540), Vec2(-320, 540)},
      {1080, 1080, Vec2(540, 0), Vec2(960, 1080)},       // narrower: the sides are cut
  };
  for (const Case& c : cases) {
    UI::SetScreenSize(c.width, c.height);
    EXPECT_FLOAT_EQ(UI::CanvasScale(), c.height / 1080.f);
    const Vec2 got = UI::ScreenToCanvas(c.screen);
    EXPECT_NEAR(got.x, c.canvas.x, 1e-3f) << c.width << "x" << c.height;
    EXPECT_NEAR(got.y, c.canvas.y, 1e-3f) << c.width << "x" << c.height;
    // The way back starts from the computed point, so the two conversions are also checked to be
    // inverses, including for points outside the canvas.
    const Vec2 back = UI::CanvasToScreen(got);
    EXPECT_NEAR(back.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(back.y, c.screen.y, 1e-3f);
  }
  // The last table row left a height of 1080, so a scale of 1 means that the old size was kept.
  // Taking over just the valid height would give 500 / 1080.
  UI::SetScreenSize(0, 500);  // ignored
  EXPECT_FLOAT_EQ(UI::CanvasScale(), 1.f);
}
