// The game scene's HUD at the screen shapes players have: 16:9, a phone at 19.5:9 and 4:3.
// The blocks at the top and bottom of the screen (coins, bag, sector panel, list and menu
// buttons, tool bar, hint, notice) each stay on screen and none covers another.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Scripts/UI/HudNotice.h"
#include "app/game_entry.h"
#include "engine/core/world.h"
#include "flow_fixture.h"
#include "platform/ui.h"

namespace {

using namespace flowtest;
using ms::Rect;
using ms::Vec2;

// The rectangle a widget and its visible children cover (labels and buttons may stick out of
// their panel).
Rect Extent(const ms::GameObject& o) {
  Rect r = o.GetComponent<ms::Widget>()->CanvasRect();
  const ms::Transform& t = o.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) {
    const ms::GameObject& c = t.Child(i)->Object();
    if (!c.ActiveInHierarchy() || !c.GetComponent<ms::Widget>()) continue;
    const Rect e = Extent(c);
    r.min = glm::min(r.min, e.min);
    r.max = glm::max(r.max, e.max);
  }
  return r;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string Describe(const Rect& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.0f,%.0f)-(%.0f,%.0f)", r.min.x, r.min.y, r.max.x, r.max.y);
  return buf;
}

struct Block {
  std::string path;
  Rect rect;
};

// The visible HUD blocks: the fixed ones and every sector panel shown.
std::vector<Block> Blocks() {
  std::vector<Block> out;
  for (const char* p : {"HUD/Coins", "HUD/Bag", "HUD/Sectors", "HUD/Menu", "HUD/Tools", "HUD/Hint", "HUD/Notice"}) {
    ms::GameObject* o = ms::UI::Find(p);
    EXPECT_NE(o, nullptr) << p;
    if (o && o->ActiveInHierarchy()) out.push_back({p, Extent(*o)});
  }
  if (ms::GameObject* panels = ms::UI::Find("HUD/SectorPanels")) {
    const ms::Transform& t = panels->GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
      const ms::GameObject& c = t.Child(i)->Object();
      if (c.ActiveInHierarchy() && c.GetComponent<ms::Widget>())
        out.push_back({"HUD/SectorPanels/" + c.Name(), Extent(c)});
    }
  }
  return out;
}

TEST(HudLayout, BlocksStayOnScreenAndApartAtEveryScreenShape) {
  const fs::path dir = FreshDir("hud");
  ms::engine::WorldOptions o;
  o.headless = true;
  o.contentDir = SourceContent();
  o.dataDir = (dir / "data").string();
  fs::create_directories(o.dataDir);
  ms::engine::World world(o);
  RegisterGame();
  world.LoadSceneNow("Main");
  // The first yard is loaded and the player stands in its first sector: its panel shows, and
  // so does the first hint; and a notice is up (a save that failed).
  for (int i = 0; i < 150; ++i) world.RunFrame(1.f / 30.f);
  ASSERT_NE(ms::HudNotice::Instance, nullptr);
  ms::HudNotice::Instance->Post("layout", "NoticeSaveFailed", {{"VALUE", "the disk is full"}});

  struct Shape {
    const char* name;
    int width, height;
  };
  const Shape shapes[] = {{"16:9", 1920, 1080}, {"19.5:9", 2340, 1080}, {"4:3", 1440, 1080},
                          {"4:3 at 1024x768", 1024, 768}, {"16:9 at 1280x720", 1280, 720}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    ms::UI::SetScreenSize(s.width, s.height);
    world.RunFrame(1.f / 30.f);
    const Rect screen = ms::UI::Find("HUD")->GetComponent<ms::Widget>()->CanvasRect();
    const std::vector<Block> blocks = Blocks();
    bool sawPanel = false, sawHint = false, sawNotice = false;
    for (const Block& b : blocks) {
      sawPanel |= b.path.rfind("HUD/SectorPanels/", 0) == 0;
      sawHint |= b.path == "HUD/Hint";
      sawNotice |= b.path == "HUD/Notice";
      EXPECT_TRUE(b.rect.min.x >= screen.min.x && b.rect.max.x <= screen.max.x && b.rect.min.y >= screen.min.y &&
                  b.rect.max.y <= screen.max.y)
          << b.path << " " << Describe(b.rect) << " leaves the screen " << Describe(screen);
    }
    EXPECT_TRUE(sawPanel) << "a sector panel is shown";
    EXPECT_TRUE(sawHint) << "the first hint is shown";
    EXPECT_TRUE(sawNotice) << "the notice is shown";
    for (size_t i = 0; i < blocks.size(); ++i)
      for (size_t k = i + 1; k < blocks.size(); ++k)
        EXPECT_FALSE(Overlap(blocks[i].rect, blocks[k].rect))
            << blocks[i].path << " " << Describe(blocks[i].rect) << " covers " << blocks[k].path << " "
            << Describe(blocks[k].rect);
  }

  // Every window, opened at 4:3 (the narrowest shape), lies on the screen with all it shows.
  ms::UI::SetScreenSize(1440, 1080);
  world.RunFrame(1.f / 30.f);
  const Rect narrow = ms::UI::Find("HUD")->GetComponent<ms::Widget>()->CanvasRect();
  for (const char* window : {"Menu", "ToolShop", "HandUpgrades", "BagUpgrade", "CoinsPanel", "SectorList",
                             "SectorComplete", "LevelComplete"}) {
    SCOPED_TRACE(window);
    ms::GameObject* o = ms::UI::Find(window);
    ASSERT_NE(o, nullptr);
    const bool was = o->ActiveSelf();
    o->SetActive(true);
    const Rect r = Extent(*o);
    EXPECT_TRUE(r.min.x >= narrow.min.x && r.max.x <= narrow.max.x && r.min.y >= narrow.min.y &&
                r.max.y <= narrow.max.y)
        << Describe(r) << " leaves the screen " << Describe(narrow);
    o->SetActive(was);
  }

  // Within the sector panel at the narrowest of them, the name, bar, percentage and respawn
  // button keep apart.
  ms::UI::SetScreenSize(1024, 768);
  world.RunFrame(1.f / 30.f);
  ms::GameObject* panels = ms::UI::Find("HUD/SectorPanels");
  ASSERT_NE(panels, nullptr);
  ASSERT_GT(panels->GetTransform().ChildCount(), 0);
  ms::GameObject& panel = panels->GetTransform().Child(0)->Object();
  auto part = [&](const char* name) {
    for (int i = 0; i < panel.GetTransform().ChildCount(); ++i) {
      ms::GameObject& c = panel.GetTransform().Child(i)->Object();
      if (c.Name() == name) return c.GetComponent<ms::Widget>()->CanvasRect();
    }
    ADD_FAILURE() << "no " << name << " in the sector panel";
    return Rect{};
  };
  const Rect whole = panel.GetComponent<ms::Widget>()->CanvasRect();
  const Rect bar = part("Bar"), percent = part("Percent"), respawn = part("Respawn"), name = part("Name");
  EXPECT_GE(bar.Size().x, 150.f) << Describe(bar);
  EXPECT_FALSE(Overlap(bar, percent)) << Describe(bar) << " " << Describe(percent);
  EXPECT_FALSE(Overlap(percent, respawn)) << Describe(percent) << " " << Describe(respawn);
  EXPECT_FALSE(Overlap(name, respawn)) << Describe(name) << " " << Describe(respawn);
  EXPECT_LE(respawn.max.x, whole.max.x);
  EXPECT_GE(bar.min.x, whole.min.x);
}

}  // namespace
