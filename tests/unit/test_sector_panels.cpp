// The HUD's sector progress panels (SectorUIManager, SectorUIPanel, reward markers and rows)
// and the leaf finder, on the game's own panel templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Scenes/GuidanceTemplates.h"
#include "Scripts/Sectors/LeafFinder.h"
#include "Scripts/Sectors/RewardMarkerUI.h"
#include "Scripts/Sectors/SectorUIManager.h"
#include "Scripts/Sectors/SectorUIPanel.h"
#include "Scripts/UI/RefreshPanel.h"
#include "Scripts/UI/WidgetFactory.h"
#include "engine/core/world.h"
#include "platform/localization.h"
#include "platform/ui.h"
#include "sector_fixture.h"

namespace ms {
namespace {

using namespace testing_sectors;

// A HUD with the panels' container and a sector panel manager on the game's templates.
struct PanelsWorld {
  engine::World world;
  GameObject* hud = nullptr;
  // Stays null when the world is built without a manager, so tests that ask for that must not use
  // it.
  SectorUIManager* manager = nullptr;

  // Builds the HUD, the container and, if wanted, the manager that fills it. The object names here
  // give the paths used throughout, HUD/SectorPanels/ followed by the sector's name. The templates
  // are registered before LoadTemplate asks for the panel's, and the manager gets its two
  // references before any test requests a panel from it.
  explicit PanelsWorld(bool withManager = true) {
    RegisterGuidanceTemplates();
    hud = ui::MakeCanvas("HUD", 0);
    GameObject* container = ui::MakeGroup(hud->GetTransform(), "SectorPanels", ui::Place::Fill());
    container->AddComponent<ScrollContent>();
    if (!withManager) return;
    manager = CreateObject("SectorUIManager")->AddComponent<SectorUIManager>();
    manager->panelsContainer = &container->GetTransform();
    manager->panelPrefab = LoadTemplate(kSectorPanelTemplate);
  }
  // Rounds to the nearest whole number of steps, so a quotient that falls slightly below a whole
  // number doesn't lose a frame. Run(kStep) is exactly one frame; less than half a step runs none.
  void Run(float seconds) {
    const int frames = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < frames; ++i) world.RunFrame(kStep);
  }
  static GameObject* Widget(const std::string& path) { return UI::Find(path); }
  // A missing object or a missing Text gives a placeholder naming the path, so a comparison fails
  // with a readable message where a null pointer would end the whole test program.
  static std::string TextAt(const std::string& path) {
    GameObject* o = UI::Find(path);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<missing " + path + ">";
  }
  // Counts the parents' state too, and is also false for a path that doesn't exist. A check for
  // false therefore can't tell hidden from absent; the tests use Widget where that matters.
  static bool Visible(const std::string& path) {
    GameObject* o = UI::Find(path);
    return o && o->ActiveInHierarchy();
  }
};

// Has to match the name given to MakeSector, because the panel's object is found by the sector's
// name.
const std::string kFront = "HUD/SectorPanels/Front lawn";

TEST(SectorPanel, PercentIsClampedAndTwoDecimalsWhileTheBarTakesTheValue) {
  PanelsWorld w;
  Sector* s = MakeSector("Front lawn", 100);
  SectorUIPanel* panel = w.manager->GetOrCreatePanel(s);
  ASSERT_NE(panel, nullptr);
  // The label is rounded and the bar is not: 0.12345 reads 12.35% while the bar stays at 0.12345,
  // and 0.99999 already reads 100.00% with the bar just short of full. Below 0 and above 1 both
  // stop at the ends, so 1.2 gives 100.00% and 1.
  struct Case {
    float progress;
    const char* percent;
    float bar;
  } cases[] = {
      {0.375f, "37.50%", 0.375f}, {0.f, "0.00%", 0.f},       {1.f, "100.00%", 1.f},
      {1.2f, "100.00%", 1.f},     {-0.1f, "0.00%", 0.f},     {0.12345f, "12.35%", 0.12345f},
      {0.99999f, "100.00%", 0.99999f},
  };
  for (const Case& c : cases) {
    panel->UpdateData(c.progress);
    EXPECT_EQ(PanelsWorld::TextAt(kFront + "/Percent"), c.percent) << c.progress;
    // The bar is a 0..1 slider given the raw progress: it shows it unrounded, full above 1.
    EXPECT_FLOAT_EQ(PanelsWorld::Widget(kFront + "/Bar")->GetComponent<Slider>()->Value(), c.bar)
        << c.progress;
  }
}

TEST(SectorPanel, RespawnButtonOnlyInThePlayersSectorFromTheThresholdUntilComplete) {
  PanelsWorld w;
  w.manager->autoCompleteThreshold = 0.95f;
  Sector* own = MakeSector("Front lawn", 100);
  Sector* other = MakeSector("Back yard", 100);
  // Entering the sector is what creates its panel, so FindPanel on the next line has something to
  // return.
  w.manager->SetPhysicalSector(own);
  SectorUIPanel* ownPanel = w.manager->FindPanel(own);
  ASSERT_NE(ownPanel, nullptr);
  // The threshold itself is included: 0.95 shows the button and 0.9499 doesn't. At the upper end
  // the sector counts as complete slightly before 1, since 0.99998 still offers the button and
  // 0.99999 no longer does. The wobble has to follow the button in each case.
  struct Case {
    float progress;
    bool shown;
  } cases[] = {{0.9f, false}, {0.9499f, false}, {0.95f, true},     {0.97f, true},
               {0.99998f, true}, {0.99999f, false}, {1.f, false}, {1.2f, false}};
  for (const Case& c : cases) {
    ownPanel->UpdateData(c.progress);
    EXPECT_EQ(PanelsWorld::Visible(kFront + "/Respawn"), c.shown) << c.progress;
    EXPECT_EQ(ownPanel->IsWobbling(), c.shown) << c.progress;
  }
  // Another sector's panel, popped up by a progress change, never offers it.
  for (float p : {0.95f, 0.97f, 0.99f}) {
    // These values lie in the range that shows the button in the player's own sector. The panel is
    // checked to be visible first, so a hidden button can't be explained by a hidden panel.
    w.manager->NotifyProgressChanged(other, p);
    EXPECT_TRUE(PanelsWorld::Visible("HUD/SectorPanels/Back yard")) << p;
    EXPECT_FALSE(PanelsWorld::Visible("HUD/SectorPanels/Back yard/Respawn")) << p;
  }
}

TEST(SectorPanel, EnteringASectorNearlyDoneShowsTheButtonAndLeavingHidesEverything) {
  PanelsWorld w;
  Sector* s = MakeSector("Front lawn", 100, {Reward(0.5f, RewardType::Coins, 50, "Reward_Coins")});
  // The progress is set before the player enters and no change is announced, so the panel has to
  // read the sector's current value when it opens.
  SetProgress(s, 0.96f);
  w.manager->SetPhysicalSector(s);
  EXPECT_TRUE(PanelsWorld::Visible(kFront));
  EXPECT_EQ(PanelsWorld::TextAt(kFront + "/Percent"), "96.00%");
  EXPECT_TRUE(PanelsWorld::Visible(kFront + "/Respawn"));
  EXPECT_TRUE(PanelsWorld::Visible(kFront + "/Rewards"));
  EXPECT_TRUE(PanelsWorld::Visible(kFront + "/Rewards/0"));

  w.manager->ClearPhysicalSector(s);
  EXPECT_FALSE(PanelsWorld::Visible(kFront));
  // Looks at the object's own flag: with the panel closed, Visible would be false even if the
  // rewards list had been left switched on.
  EXPECT_FALSE(PanelsWorld::Widget(kFront + "/Rewards")->ActiveSelf());
  EXPECT_EQ(w.manager->CurrentPhysicalSector(), nullptr);

  // Leaving a sector the player is not in changes nothing.
  Sector* other = MakeSector("Back yard", 100);
  w.manager->SetPhysicalSector(other);
  // If the exit from the old sector is reported after the entry into the new one, the new panel
  // must stay up and the new sector must stay current.
  w.manager->ClearPhysicalSector(s);
  EXPECT_EQ(w.manager->CurrentPhysicalSector(), other);
  EXPECT_TRUE(PanelsWorld::Visible("HUD/SectorPanels/Back yard"));
}

TEST(SectorPanel, AnotherSectorsPanelHidesTheDelayAfterItsLastChange) {
  PanelsWorld w;
  // Three seconds, set here so that the times below don't depend on the manager's default.
  w.manager->hideDelay = 3;
  Sector* own = MakeSector("Front lawn", 100);
  Sector* other = MakeSector("Back yard", 100);
  w.manager->SetPhysicalSector(own);
  const std::string path = "HUD/SectorPanels/Back yard";

  w.manager->NotifyProgressChanged(other, 0.2f);  // at 0 s
  w.Run(2.f);
  EXPECT_TRUE(PanelsWorld::Visible(path));
  w.manager->NotifyProgressChanged(other, 0.3f);  // at 2 s: the delay starts again
  EXPECT_FALSE(PanelsWorld::Visible(path + "/Rewards")) << "another sector shows no rewards";
  w.Run(1.5f);  // 3.5 s: past the first change's 3 s
  EXPECT_TRUE(PanelsWorld::Visible(path));
  // The second change came at 2 s, so the panel is due to close at 5 s. The checks at 4.9 s and
  // 5.1 s stand on either side of that moment with some room for whole steps.
  w.Run(1.4f);  // 4.9 s
  EXPECT_TRUE(PanelsWorld::Visible(path));
  w.Run(0.2f);  // 5.1 s
  EXPECT_FALSE(PanelsWorld::Visible(path));
  // The player's own panel never times out.
  EXPECT_TRUE(PanelsWorld::Visible(kFront));
  // Closing hides the panel and doesn't destroy it: its text can still be found and shows the last
  // value announced, 0.3.
  EXPECT_EQ(PanelsWorld::TextAt(path + "/Percent"), "30.00%");
}

TEST(SectorPanel, ProgressOfThePlayersSectorKeepsItsPanelUp) {
  PanelsWorld w;
  Sector* s = MakeSector("Front lawn", 100);
  w.manager->SetPhysicalSector(s);
  // A progress change is what starts the closing delay for another sector's panel. For the sector
  // the player stands in it must update the text and start no countdown, even over ten seconds.
  w.manager->NotifyProgressChanged(s, 0.5f);
  w.Run(10.f);
  EXPECT_TRUE(PanelsWorld::Visible(kFront));
  EXPECT_TRUE(w.manager->FindPanel(s)->IsPhysicalSector());
  EXPECT_EQ(PanelsWorld::TextAt(kFront + "/Percent"), "50.00%");
}

TEST(SectorPanel, MarkersStandAtTheirThresholdsAndRowsDescribeTheRewards) {
  PanelsWorld w;
  Sector* s = MakeSector("Front lawn", 100,
                         {Reward(0.25f, RewardType::Coins, 50, "Reward_Coins", {1, 0, 0, 1}),
                          Reward(0.75f, RewardType::LeafPriceBonus, 0.5f, "Reward_Price", {0, 0, 1, 1})});
  w.manager->SetPhysicalSector(s);
  // The expected positions are worked out from the bar's real rectangle, so the test doesn't
  // depend on the template's size. On a bar 400 units wide, a threshold of 0.25 would put the
  // marker's centre 100 units from the left edge, halfway up the bar.
  const Rect bar = PanelsWorld::Widget(kFront + "/Bar")->GetComponent<ms::Widget>()->CanvasRect();
  struct Case {
    const char* marker;
    float fraction;
    Color color;
  } cases[] = {{"0", 0.25f, {1, 0, 0, 1}}, {"1", 0.75f, {0, 0, 1, 1}}};
  for (const Case& c : cases) {
    // Markers are named by the index of their reward in the sector's list, as the rows under
    // Rewards are.
    GameObject* m = PanelsWorld::Widget(kFront + "/Bar/Markers/" + c.marker);
    ASSERT_NE(m, nullptr) << c.marker;
    const Rect r = m->GetComponent<ms::Widget>()->CanvasRect();
    const Vec2 centre = (r.min + r.max) * 0.5f;
    EXPECT_NEAR(centre.x, bar.min.x + c.fraction * bar.Size().x, 1e-3f) << c.marker;
    EXPECT_NEAR(centre.y, (bar.min.y + bar.max.y) * 0.5f, 1e-3f) << c.marker;
    EXPECT_EQ(m->GetComponent<Image>()->color, c.color) << c.marker;
  }
  // Rows: the colour block and the description with the value in its shortest form. The
  // terms are not in the tables, so they read as themselves with the parameter left out.
  EXPECT_EQ(PanelsWorld::Widget(kFront + "/Rewards/0/Color")->GetComponent<Image>()->color,
            (Color{1, 0, 0, 1}));
  auto* params = PanelsWorld::Widget(kFront + "/Rewards/1/Text")->GetComponent<LocalizationParams>();
  // The parameter is text in its shortest form, so 0.5 must not arrive as 0.50 or 0.500000.
  EXPECT_EQ(params->Parameters().at("VALUE"), "0.5");
  EXPECT_EQ(PanelsWorld::Widget(kFront + "/Rewards/1/Text")->GetComponent<Localize>()->Term(),
            "Reward_Price");
  // Two rewards make rows 0 and 1; a third would mean a leftover or a duplicate.
  EXPECT_EQ(PanelsWorld::Widget(kFront + "/Rewards/2"), nullptr);
}

TEST(SectorPanel, ALevelLoadDestroysEveryPanelAndTheNextIsBuiltFresh) {
  PanelsWorld w;
  std::vector<SectorReward> rewards = {Reward(0.5f, RewardType::Coins, 50, "Reward_Coins"),
                                       Reward(1.f, RewardType::Coins, 100, "Reward_Coins")};
  Sector* a = MakeSector("Front lawn", 100, rewards);
  w.manager->SetPhysicalSector(a);
  SectorUIPanel* first = w.manager->FindPanel(a);
  // Setting the same panel up again does not add markers twice.
  first->Setup(a);
  EXPECT_EQ(PanelsWorld::Widget(kFront + "/Bar/Markers")->GetTransform().ChildCount(), 2);

  w.manager->ClearAllPanels();
  EXPECT_EQ(w.manager->CurrentPhysicalSector(), nullptr);
  // The manager forgets its panels at once, while the objects themselves are looked for after the
  // next frame. Code that asks for a panel in between must get a new one and not one that is about
  // to go.
  EXPECT_TRUE(w.manager->_sectorPanels.empty());
  w.Run(kStep);
  EXPECT_EQ(PanelsWorld::Widget(kFront), nullptr);

  Sector* b = MakeSector("Front lawn", 100, rewards);  // the same sector of a fresh level
  // The new sector has the old one's name and so the same widget path. Two markers and two rows
  // show that the panel was built from the new sector without anything carried over.
  w.manager->SetPhysicalSector(b);
  EXPECT_EQ(PanelsWorld::Widget(kFront + "/Bar/Markers")->GetTransform().ChildCount(), 2);
  EXPECT_EQ(PanelsWorld::Widget(kFront + "/Rewards")->GetTransform().ChildCount(), 2);
}

TEST(SectorPanel, NamesPassThroughUnchanged) {
  PanelsWorld w;
  // Characters the font may lack are the renderer's to draw (with its replacement glyph);
  // the panel hands the name over byte for byte.
  const std::string name = "Café \xE2\x9C\xBF \xE5\xBA\xAD \xF0\x9F\x8D\x81";
  Sector* s = MakeSector(name, 10);
  w.manager->SetPhysicalSector(s);
  // The name is used both to find the panel and as the expected text. Had the object's name been
  // altered on the way, TextAt would return its placeholder and the comparison would fail.
  EXPECT_EQ(PanelsWorld::TextAt("HUD/SectorPanels/" + name + "/Name"), name);
  // A '/' would split the widget path: the panel's object name replaces it, the text keeps it.
  Sector* slashed = MakeSector("Front/Back", 10);
  w.manager->NotifyProgressChanged(slashed, 0.1f);
  EXPECT_EQ(PanelsWorld::TextAt("HUD/SectorPanels/Front-Back/Name"), "Front/Back");
}

TEST(SectorPanel, WobbleStopsWhenHiddenAndResumesWhenShownAgain) {
  PanelsWorld w;
  Sector* s = MakeSector("Front lawn", 100);
  SetProgress(s, 0.97f);
  w.manager->SetPhysicalSector(s);
  SectorUIPanel* panel = w.manager->FindPanel(s);
  Transform& button = PanelsWorld::Widget(kFront + "/Respawn")->GetTransform();
  // Half a second lets the animation move away from its resting scale of 1, so that the reset
  // checked further down has something to undo.
  w.Run(0.5f);
  EXPECT_TRUE(panel->IsWobbling());
  EXPECT_GT(button.LocalScale().x, 1.01f);

  panel->Object().SetActive(false);
  EXPECT_FALSE(panel->IsWobbling());
  // Hiding the panel has to put the button back upright and at full size; otherwise it would
  // reappear in whatever pose the animation was in.
  EXPECT_FLOAT_EQ(button.LocalScale().x, 1.f);
  // Measures the angle between the button's turned up direction and the true one, so any tilt
  // counts whichever way it leans.
  EXPECT_NEAR(math::Angle(button.LocalRotation() * math::kUp, math::kUp), 0.f, 1e-3f);
  panel->Object().SetActive(true);
  EXPECT_TRUE(panel->IsWobbling());

  // The scale swings between 1 and 1.1 and back: it never leaves that range.
  float lo = 2, hi = 0;
  for (int i = 0; i < 90; ++i) {
    w.Run(kStep);
    lo = std::min(lo, button.LocalScale().x);
    hi = std::max(hi, button.LocalScale().x);
  }
  // The first two checks bound the swing, with a small tolerance for rounding. The last two make
  // sure it comes close to both ends; a button standing still at 1.05 would pass the bounds but
  // not these.
  EXPECT_GE(lo, 1.f - 1e-4f);
  EXPECT_LE(hi, 1.1f + 1e-4f);
  EXPECT_GT(hi, 1.09f);
  EXPECT_LT(lo, 1.01f);
}

TEST(SectorPanel, RespawnButtonOpensTheConfirmationForItsSector) {
  PanelsWorld w;
  GameObject* confirm = ui::MakeCanvas("RespawnPanel", 25);
  auto* refresh = CreateObject("RefreshPanel")->AddComponent<RefreshPanel>();
  // The confirmation object is assigned by hand, but nothing here passes the RefreshPanel to the
  // sector panel. The button's handler has to find it by itself.
  refresh->panelObject = confirm;
  Sector* s = MakeSector("Front lawn", 100);
  SetProgress(s, 0.96f);
  w.manager->SetPhysicalSector(s);
  ASSERT_TRUE(PanelsWorld::Widget(kFront + "/Respawn")->GetComponent<Button>()->Click());
  EXPECT_TRUE(confirm->ActiveSelf());
  // The confirmation needs to know which sector to act on and which button opened it, so both are
  // handed over with the click.
  EXPECT_EQ(refresh->_targetSector.Get(), s);
  EXPECT_EQ(refresh->_sourceButton.Get(), PanelsWorld::Widget(kFront + "/Respawn"));
}

TEST(SectorPanel, MissingNeighboursAndFieldsAreSkipped) {
  PanelsWorld w(/*withManager=*/false);
  Sector* s = MakeSector("Front lawn", 100, {Reward(0.5f, RewardType::Coins, 5, "Reward_Coins")});
  // A panel with nothing assigned but its button, and no manager or respawn panel in the scene.
  GameObject* o = CreateObject("Bare");
  GameObject* button = CreateObject("Button", &o->GetTransform());
  // Starts switched off, so the check after UpdateData shows that the panel didn't turn it on.
  button->SetActive(false);
  auto* panel = o->AddComponent<SectorUIPanel>();
  panel->autoCompleteButton = button;
  panel->Setup(s);
  panel->SetPhysicalState(true);
  panel->UpdateData(0.97f);  // no manager: no threshold to offer the button from
  EXPECT_FALSE(button->ActiveSelf());
  // Called directly, as there is no working button to click. Without a respawn panel to open, it
  // has to return quietly.
  panel->OnRespawnButtonClicked();
  EXPECT_TRUE(panel->_isSetupDone);
  // A manager without a template makes no panel.
  auto* manager = CreateObject("M")->AddComponent<SectorUIManager>();
  EXPECT_EQ(manager->GetOrCreatePanel(s), nullptr);
  // No panel can be made, yet the sector is still recorded as the player's. The two calls with
  // null further down must leave that record alone, which the last check confirms.
  manager->SetPhysicalSector(s);
  manager->NotifyProgressChanged(s, 0.5f);
  manager->SetPhysicalSector(nullptr);
  manager->ClearPhysicalSector(nullptr);
  EXPECT_EQ(manager->CurrentPhysicalSector(), s);
}

TEST(SectorPanelManager, TheLastCreatedIsPublishedAndClearedOnlyByItself) {
  engine::World world;
  auto* a = CreateObject("A")->AddComponent<SectorUIManager>();
  EXPECT_EQ(SectorUIManager::Instance, a);
  auto* b = CreateObject("B")->AddComponent<SectorUIManager>();
  EXPECT_EQ(SectorUIManager::Instance, b);
  Destroy(&a->Object());
  world.RunFrame(kStep);
  // The first manager goes while the second is the published one. If its cleanup reset Instance
  // without comparing, the live manager would be lost to everyone who looks it up.
  EXPECT_EQ(SectorUIManager::Instance, b);
  Destroy(&b->Object());
  world.RunFrame(kStep);
  EXPECT_EQ(SectorUIManager::Instance, nullptr);
}

// --- Leaf finder ---------------------------------------------------------------------------

struct FinderWorld : PanelsWorld {
  // The base class is constructed before this initializer runs, so the world, the HUD and the
  // manager already exist when the finder is created.
  LeafFinder* finder = CreateObject("LeafFinder")->AddComponent<LeafFinder>();
};

TEST(LeafFinder, ShowsTheLastLeavesOfThePlayersSectorBetweenThresholdAndComplete) {
  FinderWorld w;
  w.manager->autoCompleteThreshold = 0.95f;
  Sector* s = MakeSector("Front lawn", 100);
  w.manager->SetPhysicalSector(s);
  // With 100 leaves, the number shown is what is left: 5 at 0.95, 1 at 0.99, 4 at 0.96. Order
  // matters in this table, because the marker checks after the loop rely on the last row's 0.96.
  // That row also shows that the finder comes back after a completed state.
  struct Case {
    float progress;
    int shown;  // -1: nothing shown
  } cases[] = {{0.5f, -1}, {0.94f, -1}, {0.95f, 5}, {0.99f, 1}, {1.f, -1}, {0.96f, 4}};
  for (const Case& c : cases) {
    SetProgress(s, c.progress);
    w.finder->Refresh();
    if (c.shown < 0) {
      EXPECT_EQ(w.finder->ShownSector(), nullptr) << c.progress;
      EXPECT_EQ(w.finder->ShownCount(), 0) << c.progress;
    } else {
      EXPECT_EQ(w.finder->ShownSector(), s) << c.progress;
      EXPECT_EQ(w.finder->ShownCount(), c.shown) << c.progress;
    }
  }
  // The markers float over the lying leaves (the last four of the row at 0.96).
  w.Run(0.2f);
  std::vector<GameObject*> markers;
  for (int i = 0; i < w.finder->GetTransform().ChildCount(); ++i) {
    GameObject& m = w.finder->GetTransform().Child(i)->Object();
    // Inactive children are passed over: five markers were needed at 0.95 and just four are in use
    // now.
    if (m.ActiveSelf()) markers.push_back(&m);
  }
  ASSERT_EQ(markers.size(), 4u);
  for (size_t i = 0; i < markers.size(); ++i) {
    const Vec3 p = markers[i]->GetTransform().Position();
    // The leaves lie in a row half a unit apart and are taken from the front, so at 0.96 the
    // leaves 96 to 99 remain, at x = 48, 48.5, 49 and 49.5.
    EXPECT_NEAR(p.x, 0.5f * static_cast<float>(96 + i), 1e-4f);
    EXPECT_NEAR(p.z, 0.f, 1e-4f);
    // The height is checked as a range and not as an exact value; it has to be clearly above the
    // ground and below one unit.
    EXPECT_GT(p.y, 0.4f);
    EXPECT_LT(p.y, 1.f);
  }
  // Leaving the sector takes them away at the next look.
  w.manager->ClearPhysicalSector(s);
  // Refresh isn't called here, so the finder has to notice the change by itself within this time.
  w.Run(0.2f);
  EXPECT_EQ(w.finder->ShownSector(), nullptr);
  for (int i = 0; i < w.finder->GetTransform().ChildCount(); ++i)
    EXPECT_FALSE(w.finder->GetTransform().Child(i)->Object().ActiveSelf());
}

TEST(LeafFinder, FollowsTheThresholdAndCapsItsMarkers) {
  FinderWorld w;
  w.manager->autoCompleteThreshold = 0.5f;
  w.finder->maxMarkers = 8;
  Sector* s = MakeSector("Front lawn", 100);
  // 0.6 of 100 leaves 40 lying, far more than the 8 allowed. The finder takes its threshold from
  // the manager: with 0.95 as in the test above, nothing would be shown at this progress.
  SetProgress(s, 0.6f);
  w.manager->SetPhysicalSector(s);
  w.finder->Refresh();
  EXPECT_EQ(w.finder->ShownCount(), 8);
  // Another sector's progress is no reason to show anything.
  w.manager->ClearPhysicalSector(s);
  Sector* other = MakeSector("Back yard", 100);
  SetProgress(other, 0.97f);
  // 0.97 is well above the threshold and the sector's panel is told of it, but the player stands
  // in no sector, so the finder has nothing to point at.
  w.manager->NotifyProgressChanged(other, 0.97f);
  w.finder->Refresh();
  EXPECT_EQ(w.finder->ShownSector(), nullptr);
}

TEST(LeafFinder, WithoutPanelsNothingIsShown) {
  engine::World world;
  auto* finder = CreateObject("LeafFinder")->AddComponent<LeafFinder>();
  // Runs the finder through its own frame updates, with no manager in the world to ask for a
  // sector or a threshold.
  for (int i = 0; i < 5; ++i) world.RunFrame(kStep);
  EXPECT_EQ(finder->ShownSector(), nullptr);
  EXPECT_EQ(finder->ShownCount(), 0);
}

}  // namespace
}  // namespace ms
