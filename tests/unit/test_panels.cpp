// The sector list, the respawn confirmation with its shared cooldown, the sector-complete
// panel, the menu and the language button; and the whole guidance part built into a scene
// whose neighbours are absent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Scripts/LocalizationChanges.h"
#include "Scripts/MyReviewManager.h"
#include "Scripts/Scenes/GuidanceTemplates.h"
#include "Scripts/Scenes/MainScene.h"
#include "Scripts/Sectors/SectorUIManager.h"
#include "Scripts/Tutorial/TutorialManager.h"
#include "Scripts/UI/RefreshPanel.h"
#include "Scripts/UI/ScrollSectorsController.h"
#include "Scripts/UI/HudNotice.h"
#include "Scripts/UI/SectorCompletePanel.h"
#include "Scripts/UI/UIMenuPanel.h"
#include "Scripts/UI/WidgetFactory.h"
#include "engine/core/world.h"
#include "platform/localization.h"
#include "platform/options.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "sector_fixture.h"

namespace ms {
namespace {

namespace fs = std::filesystem;
using namespace testing_sectors;

// Rounds to the nearest whole number of frames instead of cutting off. The float quotient may land
// just under a whole number, and a value such as 14.9999 would otherwise lose a frame and shift
// the countdown checks below. A time shorter than half a step runs no frame at all.
void RunSeconds(engine::World& w, float seconds) {
  const int frames = static_cast<int>(std::lround(seconds / kStep));
  for (int i = 0; i < frames; ++i) w.RunFrame(kStep);
}

// Gives a marker holding the path when the object is missing or carries no Text, so a failed
// comparison names the path instead of crashing on a null pointer.
std::string TextAt(const std::string& path) {
  GameObject* o = UI::Find(path);
  Text* t = o ? o->GetComponent<Text>() : nullptr;
  return t ? t->text : "<missing " + path + ">";
}
// A missing object counts as not visible, so a false result does not prove that the object exists.
// The state is that of the hierarchy: a child of a hidden panel is hidden too, whatever its own
// flag says.
bool Visible(const std::string& path) {
  GameObject* o = UI::Find(path);
  return o && o->ActiveInHierarchy();
}

// The Main scene's guidance part alone: sector panels, list, respawn, sector complete, menu,
// tutorial; no coins, bag, sectors manager, audio, review or consent in the scene.
struct GuidanceScene {
  engine::World world;
  // The options are handed to the world before anything is built, so a test that needs its own
  // content or data folder has to pass it here.
  explicit GuidanceScene(engine::WorldOptions opts = {}) : world(std::move(opts)) {
    MainScene s;
    world.BeginBuild();
    // Only the manager object and the HUD canvas are set before BuildGuidance runs; nothing else
    // is put into the scene struct. The struct itself ends with the constructor, and the tests
    // reach the panels through their Instance pointers or by path.
    s.managers = CreateObject("Managers");
    s.hud = ui::MakeCanvas("HUD", 0);
    BuildGuidance(s);
    world.EndBuild();
  }
};

// --- Sector list -------------------------------------------------------------------------

TEST(SectorList, SevenSectorsShowZeroOfSevenAndEachCompletionAddsOne) {
  GuidanceScene g;
  std::vector<Ref<Sector>> sectors;
  // The list accepts a vector of Ref as here, or one of plain pointers as in the next test.
  for (int i = 0; i < 7; ++i) sectors.emplace_back(MakeSector("Yard " + std::to_string(i), 20));
  ScrollSectorsController* list = ScrollSectorsController::Inctance;
  ASSERT_NE(list, nullptr);
  list->SetSectors(sectors);
  EXPECT_EQ(TextAt("SectorList/Counter"), "0/7");
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(TextAt("SectorList/Rows/" + std::to_string(i) + "/Name"), "Yard " + std::to_string(i));
  // Rows are named by their index from 0, so a missing row 7 shows that there are exactly as many
  // as there are sectors.
  EXPECT_EQ(UI::Find("SectorList/Rows/7"), nullptr);
  list->UpdateSectorsCompletedCount();
  list->UpdateSectorsCompletedCount();
  EXPECT_EQ(TextAt("SectorList/Counter"), "2/7");
  // It trusts its callers: no check against the number of sectors.
  for (int i = 0; i < 6; ++i) list->UpdateSectorsCompletedCount();
  // Two completions from before and six more make 8, while the total stays at the 7 sectors given
  // to SetSectors.
  EXPECT_EQ(TextAt("SectorList/Counter"), "8/7");

  // A new level replaces the rows and starts the count again.
  list->SetSectors(std::vector<Ref<Sector>>{sectors[0], sectors[1], sectors[2]});
  // A frame passes before the children are counted, so that old rows whose removal waits for the
  // end of a frame are not counted along with the three new ones.
  g.world.RunFrame(kStep);
  EXPECT_EQ(TextAt("SectorList/Counter"), "0/3");
  EXPECT_EQ(UI::Find("SectorList/Rows")->GetTransform().ChildCount(), 3);
  EXPECT_EQ(UI::Find("SectorList/Rows/3"), nullptr);
}

TEST(SectorList, OpeningRefreshesTheRowsOnceAndCloseHides) {
  GuidanceScene g;
  Sector* a = MakeSector("Front", 100);
  Sector* b = MakeSector("Back", 100);
  ScrollSectorsController* list = ScrollSectorsController::Inctance;
  list->SetSectors(std::vector<Sector*>{a, b});
  // Progress changes after SetSectors and while the list is hidden. The percentages read further
  // down can therefore only come from the refresh that opening does.
  SetProgress(a, 0.5f);
  SetProgress(b, 1.f);
  EXPECT_FALSE(Visible("SectorList"));
  ASSERT_TRUE(UI::Find("HUD/Sectors/Open")->GetComponent<Button>()->Click());
  EXPECT_TRUE(Visible("SectorList"));
  EXPECT_EQ(TextAt("SectorList/Rows/0/Percent"), "50.00%");
  EXPECT_EQ(TextAt("SectorList/Rows/1/Percent"), "100.00%");
  // The bar takes the progress as a fraction, 0.5, where the text beside it shows the same value
  // as a percentage with two decimals.
  EXPECT_FLOAT_EQ(UI::Find("SectorList/Rows/0/Bar")->GetComponent<Slider>()->Value(), 0.5f);
  // Rows do not follow progress while the list is open.
  SetProgress(a, 0.75f);
  // Half a second of frames gives a per-frame refresh the chance to show itself; the row must
  // still hold the value from the moment of opening, 50.00% and not 75.00%.
  RunSeconds(g.world, 0.5f);
  EXPECT_EQ(TextAt("SectorList/Rows/0/Percent"), "50.00%");
  // The recount finds the complete sectors.
  list->UpdateSectorsCompletedCountAll();
  // Only the second sector, at 1.0, counts as complete; the first stands at 0.75. Unlike the call
  // that adds one, this recount works from the sectors' own progress.
  EXPECT_EQ(TextAt("SectorList/Counter"), "1/2");
  ASSERT_TRUE(UI::Find("SectorList/Close")->GetComponent<Button>()->Click());
  EXPECT_FALSE(Visible("SectorList"));
}

// --- Respawn confirmation ----------------------------------------------------------------

TEST(RespawnPanel, CooldownTextRoundsUpAndIsMinutesAndSeconds) {
  // The time is rounded up to whole seconds first and split into minutes afterwards: 61.5 becomes
  // 62 and then 01:02. A whole value such as 29 stays as it is, and the smallest remainder still
  // reads 00:01, so a running cooldown does not show zero.
  struct Case {
    float cooldown;
    const char* text;
  } cases[] = {{30.f, "00:30"}, {29.2f, "00:30"}, {29.f, "00:29"}, {0.4f, "00:01"},
               {0.0001f, "00:01"}, {60.f, "01:00"}, {61.5f, "01:02"}, {600.f, "10:00"}};
  for (const Case& c : cases) EXPECT_EQ(RefreshPanel::CooldownText(c.cooldown), c.text) << c.cooldown;
}

TEST(RespawnPanel, OneSharedCooldownAfterAConfirmationCountsDownAndReenables) {
  GuidanceScene g;
  Sector* a = MakeSector("Front", 100);
  Sector* b = MakeSector("Back", 100);
  SetProgress(a, 0.96f);
  RefreshPanel* refresh = RefreshPanel::Instance;
  ASSERT_NE(refresh, nullptr);
  EXPECT_FALSE(Visible("RespawnPanel")) << "hidden on creation";
  GameObject* source = CreateObject("SourceButton");

  // The second argument is the object that opened the panel. It is switched off on confirming, not
  // on showing, and it may be null, as in the later calls.
  refresh->ShowPanel(a, source);
  EXPECT_TRUE(Visible("RespawnPanel"));
  EXPECT_TRUE(UI::Find("RespawnPanel/Confirm")->GetComponent<Button>()->interactable);
  EXPECT_TRUE(Visible("RespawnPanel/Caption"));
  EXPECT_FALSE(Visible("RespawnPanel/Timer"));
  ASSERT_TRUE(UI::Find("RespawnPanel/Confirm")->GetComponent<Button>()->Click());
  EXPECT_FALSE(Visible("RespawnPanel"));
  EXPECT_FALSE(source->ActiveSelf()) << "the respawn button that opened it is hidden";
  // Confirming lets go of the target, so the next confirmation depends on the sector passed to the
  // next ShowPanel.
  EXPECT_EQ(refresh->_targetSector.Get(), nullptr);
  EXPECT_FLOAT_EQ(refresh->_currentCooldown, 30.f);

  // Opened again at once for another sector: blocked, with the timer instead of the caption.
  refresh->ShowPanel(b, nullptr);
  // The second sector was not respawned itself; it is blocked because the cooldown belongs to the
  // panel and not to a sector.
  EXPECT_FALSE(UI::Find("RespawnPanel/Confirm")->GetComponent<Button>()->interactable);
  // Click reports false on a button that is not interactable, so the confirmation does not run and
  // the cooldown is not started afresh.
  EXPECT_FALSE(UI::Find("RespawnPanel/Confirm")->GetComponent<Button>()->Click());
  EXPECT_FALSE(Visible("RespawnPanel/Caption"));
  EXPECT_TRUE(Visible("RespawnPanel/Timer"));
  EXPECT_EQ(TextAt("RespawnPanel/Timer"), "00:30");
  RunSeconds(g.world, 0.5f);
  // 29.5 seconds are left, which round up to 30, so the text has not changed yet.
  EXPECT_EQ(TextAt("RespawnPanel/Timer"), "00:30");
  RunSeconds(g.world, 1.0f);
  // After 1.5 seconds in all, 28.5 are left and round up to 29.
  EXPECT_EQ(TextAt("RespawnPanel/Timer"), "00:29");

  // Counting down to the end, the timer never shows 00:00; then the caption returns.
  bool sawZero = false;
  std::string last;
  // The loop normally ends when the cooldown reaches zero, after about 28.5 seconds. The bound on
  // the number of frames keeps a cooldown that does not run down from hanging the test.
  for (int i = 0; i < 30 * 30 && refresh->_currentCooldown > 0; ++i) {
    g.world.RunFrame(kStep);
    // The text is read only while the timer shows. In the frame that ends the cooldown the timer
    // is already hidden, so the last text kept is the one from the frame before, 00:01.
    if (Visible("RespawnPanel/Timer")) {
      last = TextAt("RespawnPanel/Timer");
      sawZero = sawZero || last == "00:00";
    }
  }
  EXPECT_FALSE(sawZero);
  EXPECT_EQ(last, "00:01");
  // Compared exactly: the countdown has to stop at zero and not run past it by the remainder of
  // the last frame.
  EXPECT_EQ(refresh->_currentCooldown, 0.f);
  EXPECT_TRUE(UI::Find("RespawnPanel/Confirm")->GetComponent<Button>()->interactable);
  EXPECT_TRUE(Visible("RespawnPanel/Caption"));
  EXPECT_FALSE(Visible("RespawnPanel/Timer"));
}

TEST(RespawnPanel, TheCooldownRunsWhileHiddenAndStartsEvenWithoutATarget) {
  GuidanceScene g;
  RefreshPanel* refresh = RefreshPanel::Instance;
  refresh->ConfirmRefresh();  // no target: still starts the cooldown and hides
  EXPECT_FLOAT_EQ(refresh->_currentCooldown, 30.f);
  EXPECT_FALSE(Visible("RespawnPanel"));
  RunSeconds(g.world, 9.5f);
  // 30 less 9.5 leaves 20.5. The tolerance allows for the rounding that builds up when a small
  // step is subtracted several hundred times or fewer in float.
  EXPECT_NEAR(refresh->_currentCooldown, 20.5f, 1e-3f);
  refresh->ShowPanel(nullptr, nullptr);
  // No frame runs between ShowPanel and this check, so showing the panel has to write the timer
  // text itself: 20.5 rounds up to 21.
  EXPECT_EQ(TextAt("RespawnPanel/Timer"), "00:21");
  ASSERT_TRUE(UI::Find("RespawnPanel/Close")->GetComponent<Button>()->Click());
  EXPECT_FALSE(Visible("RespawnPanel"));
  EXPECT_NEAR(refresh->_currentCooldown, 20.5f, 1e-3f) << "closing is not confirming";
}

TEST(RespawnPanel, UnassignedWidgetsAreSkipped) {
  engine::World world;
  // The component sits alone on a bare object, without the scene builder that would assign its
  // buttons and texts. Each call below therefore meets null widgets.
  auto* refresh = CreateObject("RefreshPanel")->AddComponent<RefreshPanel>();
  Sector* s = MakeSector("Front", 10);
  refresh->ShowPanel(s, nullptr);
  refresh->ConfirmRefresh();
  refresh->UpdateButtonUI();
  // One second longer than the cooldown, so the frames cover the countdown and also the moment it
  // ends, when the panel would switch its widgets back.
  RunSeconds(world, 31.f);
  EXPECT_EQ(refresh->_currentCooldown, 0.f);
}

// --- Sector complete ---------------------------------------------------------------------

TEST(SectorCompletePanel, NamesTheSectorAndItsRewardAndAsksForAReviewOnEveryClose) {
  GuidanceScene g;
  // The scene is built without a review manager, and this one is added after the panel exists, so
  // the panel cannot have picked it up while it was being built.
  auto* review = CreateObject("MyReviewManager")->AddComponent<MyReviewManager>();
  SectorCompletePanel* panel = SectorCompletePanel::Instance;
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(Visible("SectorComplete"));
  SectorData data;
  data._sectorName = "Front lawn";
  const SectorReward reward = Reward(1.f, RewardType::LeafPriceBonus, 0.25f, "Reward_Price");
  panel->SetSectorPanel(data, reward, true);
  EXPECT_TRUE(Visible("SectorComplete"));
  EXPECT_TRUE(panel->_isFirstComplete);
  // Compared with what the localization gives for the same term and parameter, so a change of
  // wording does not break the test. The search for the name afterwards is still needed: the two
  // sides would also agree if the text had no place for VALUE.
  EXPECT_EQ(TextAt("SectorComplete/Title"), Localization::ApplyParameters(
                                                 Localization::GetText("SectorCompleteTitle"),
                                                 {{"VALUE", "Front lawn"}}));
  EXPECT_NE(TextAt("SectorComplete/Title").find("Front lawn"), std::string::npos);
  auto* rewardText = UI::Find("SectorComplete/Reward");
  // The reward line is checked by its term and its VALUE parameter and not by the finished text,
  // which depends on the language.
  EXPECT_EQ(rewardText->GetComponent<Localize>()->Term(), "Reward_Price");
  EXPECT_EQ(rewardText->GetComponent<LocalizationParams>()->Parameters().at("VALUE"), "0.25");

  // Two more completions while it is shown wait their turn: each close shows the next one,
  // in the order they came, with its own texts and first-completion flag.
  data._sectorName = "Back yard";
  panel->SetSectorPanel(data, Reward(1.f, RewardType::Coins, 200, "Reward_Coins"), false);
  // The same object is changed while the entry for the back yard is still waiting. That entry
  // later shows its old name, so the queue has to keep a copy of the data and not a reference to
  // it.
  data._sectorName = "Porch";
  panel->SetSectorPanel(data, Reward(1.f, RewardType::Coins, 75, "Reward_Coins"), false);
  EXPECT_NE(TextAt("SectorComplete/Title").find("Front lawn"), std::string::npos);
  EXPECT_EQ(rewardText->GetComponent<LocalizationParams>()->Parameters().at("VALUE"), "0.25");
  // The sector on show is not part of the count; only the two behind it are waiting.
  EXPECT_EQ(panel->QueuedCount(), 2u);

  // Closing with entries waiting does not hide the panel. It takes the oldest one and fills in the
  // title, the reward and the flag again.
  ASSERT_TRUE(UI::Find("SectorComplete/Close")->GetComponent<Button>()->Click());
  EXPECT_TRUE(Visible("SectorComplete"));
  EXPECT_NE(TextAt("SectorComplete/Title").find("Back yard"), std::string::npos);
  EXPECT_EQ(rewardText->GetComponent<Localize>()->Term(), "Reward_Coins");
  EXPECT_EQ(rewardText->GetComponent<LocalizationParams>()->Parameters().at("VALUE"), "200");
  // The flag was true for the first sector and changes only now, with the entry it was queued
  // with.
  EXPECT_FALSE(panel->_isFirstComplete);
  ASSERT_TRUE(UI::Find("SectorComplete/Close")->GetComponent<Button>()->Click());
  EXPECT_NE(TextAt("SectorComplete/Title").find("Porch"), std::string::npos);
  EXPECT_EQ(rewardText->GetComponent<LocalizationParams>()->Parameters().at("VALUE"), "75");

  ASSERT_TRUE(UI::Find("SectorComplete/Close")->GetComponent<Button>()->Click());
  EXPECT_FALSE(Visible("SectorComplete"));
  EXPECT_EQ(panel->QueuedCount(), 0u);
  // Three closes have been made, and two of them only moved on to the next entry. Each one asks
  // for a review, so the count follows the closes and not the times the panel disappears.
  EXPECT_EQ(review->RequestsStarted(), 3);
  // Once closed, the next completion shows at once.
  panel->SetSectorPanel(&data, nullptr, false);
  // This call passes a pointer to the data and a null reward; a sector without a reward still
  // brings up the panel.
  EXPECT_TRUE(Visible("SectorComplete"));
  panel->CloseSector();
  EXPECT_EQ(review->RequestsStarted(), 4);
}

TEST(SectorCompletePanel, WithoutAReviewManagerClosingOnlyHides) {
  GuidanceScene g;
  SectorCompletePanel* panel = SectorCompletePanel::Instance;
  // Neither data nor reward is given, and the panel has to show and close all the same.
  panel->SetSectorPanel(nullptr, nullptr, false);
  EXPECT_TRUE(Visible("SectorComplete"));
  panel->CloseSector();
  // A frame after the close gives any work left over from it the chance to run without the
  // manager.
  g.world.RunFrame(kStep);
  EXPECT_FALSE(Visible("SectorComplete"));
}

// --- Level complete ----------------------------------------------------------------------

// The level-end part of the game scene on its own.
struct LevelEndScene {
  engine::World world;
  // Built the same way as GuidanceScene, but through BuildFlow, so the level-complete panel is
  // there and the guidance panels are not.
  LevelEndScene() {
    MainScene s;
    world.BeginBuild();
    s.managers = CreateObject("Managers");
    s.hud = ui::MakeCanvas("HUD", 0);
    BuildFlow(s);
    world.EndBuild();
  }
};

// A missing object is recorded as a failure and an empty rectangle is returned, so the caller can
// go on to its other checks. An object that is found must carry a Widget.
Rect RectAt(const std::string& path) {
  GameObject* o = UI::Find(path);
  EXPECT_NE(o, nullptr) << path;
  return o ? o->GetComponent<Widget>()->CanvasRect() : Rect{};
}

// Top to bottom, each line of the celebration has a band of its own inside the card: the
// end-of-content note of the last level sits below the title and the counts, above the
// buttons, and covers none of them.
TEST(LevelCompletePanel, EveryLineHasItsOwnBandInsideTheCard) {
  LevelEndScene g;
  const Rect card = RectAt("LevelComplete/_Card");
  // The order of this array is part of the check: each entry is compared with the one before it,
  // which has to lie above it.
  const char* topToBottom[] = {"LevelComplete/Title", "LevelComplete/Time", "LevelComplete/Leaves",
                               "LevelComplete/Coins", "LevelComplete/EndOfContent", "LevelComplete/Next"};
  for (size_t i = 0; i < std::size(topToBottom); ++i) {
    const Rect r = RectAt(topToBottom[i]);
    // For an upright rectangle, having both opposite corners inside the card means the whole of it
    // is inside.
    EXPECT_TRUE(card.Contains(r.min) && card.Contains(r.max)) << topToBottom[i];
    if (i > 0) {
      // Heights grow upward, so the top edge of a line is its max.y and may at most touch the
      // min.y of the line above. Comparing neighbours is enough, since the bands then follow one
      // another down the card and no two of them can overlap.
      EXPECT_LE(r.max.y, RectAt(topToBottom[i - 1]).min.y) << topToBottom[i] << " overlaps the line above";
    }
  }
  // The two buttons share a band, with Stay to the left of Next. Stay is not in the array, so its
  // distance from the note above is checked here.
  const Rect stay = RectAt("LevelComplete/Stay"), next = RectAt("LevelComplete/Next");
  EXPECT_LE(stay.max.x, next.min.x);
  EXPECT_LE(stay.max.y, RectAt("LevelComplete/EndOfContent").min.y);
}

// --- Menu and language -------------------------------------------------------------------

// A content folder with three languages; the third lacks the "Music" term.
struct ThreeLanguages {
  fs::path root;
  ThreeLanguages() {
    std::string t = (fs::temp_directory_path() / "ms_lang_XXXXXX").string();
    // mkdtemp replaces the X characters in place and creates the folder, so it needs the writable
    // buffer of the string. Each test gets a folder of its own.
    root = mkdtemp(t.data());
    // The default is the second entry and not the first, so a button that simply started at index
    // 0 would not pass the test of the starting language.
    Write("Localization/languages.json",
          R"({"languages": ["English", "Deutsch", "Español"], "default": "Deutsch"})");
    Write("Localization/English.json", R"({"Music": "Music", "Menu": "Menu"})");
    Write("Localization/Deutsch.json", R"({"Music": "Musik", "Menu": "Menü"})");
    Write("Localization/Español.json", R"({"Menu": "Menú"})");
  }
  // The tests declare this object before their world, so the world is destroyed first and the
  // files outlive it.
  ~ThreeLanguages() { fs::remove_all(root); }
  // The folder is created before the file, since opening a stream does not create one. The stream
  // is a temporary that closes at the end of its statement, so the text is written out before the
  // next step reads it.
  void Write(const std::string& rel, const std::string& text) const {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }
};

TEST(LanguageButton, TapsCycleFromTheCurrentLanguageAndWrapAround) {
  ThreeLanguages content;
  engine::WorldOptions opts;
  opts.contentDir = content.root.string();
  engine::World world(opts);
  Text* label = ui::MakeLabel(ui::MakeCanvas("Menu", 0)->GetTransform(), "Language", ui::Place::Fill(), "");
  auto* button = CreateObject("LocalizationChanges")->AddComponent<LocalizationChanges>();
  // The label has to be assigned before the first frame, because the start phase writes the
  // current language into it.
  button->_langText = label;
  world.RunFrame(kStep);  // start
  // The index is the position in languages.json, where Deutsch comes second.
  EXPECT_EQ(button->CurrentLangIndex(), 1);
  EXPECT_EQ(label->text, "Deutsch");
  // Starting from index 1, the taps go to 2, wrap to 0, and go on to 1 and 2. Four taps on three
  // languages cover the wrap and one step beyond a full round.
  const char* expected[] = {"Español", "English", "Deutsch", "Español"};
  for (const char* lang : expected) {
    button->ChangeLacalize();
    EXPECT_EQ(Localization::CurrentLanguage(), lang);
    EXPECT_EQ(label->text, lang);
  }
}

TEST(LanguageButton, ATermMissingFromALanguageShowsTheTermWithOneWarning) {
  ThreeLanguages content;
  engine::WorldOptions opts;
  opts.contentDir = content.root.string();
  GuidanceScene g(opts);
  g.world.RunFrame(kStep);
  UI::Find("Menu")->SetActive(true);
  EXPECT_EQ(TextAt("Menu/MusicLabel"), "Musik");
  EXPECT_EQ(TextAt("Menu/Language/Caption"), "Deutsch");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(UI::Find("Menu/Language")->GetComponent<Button>()->Click());  // -> Español
  // Hiding and showing the menu again makes its labels ask for their texts once more. The missing
  // term is thus looked up repeatedly, and the warning must still come only once.
  UI::Find("Menu")->SetActive(false);
  UI::Find("Menu")->SetActive(true);
  g.world.RunFrame(kStep);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(TextAt("Menu/Language/Caption"), "Español");
  EXPECT_EQ(TextAt("Menu/MusicLabel"), "Music") << "the term itself";
  // The fallback applies to the single term: the title exists in the Spanish file and is
  // translated as usual.
  EXPECT_EQ(TextAt("Menu/_Title"), "Menú");
  // Counts the quoted term in the captured output. Moving one character past each hit keeps the
  // search from finding the same place again.
  size_t lines = 0, at = 0;
  while ((at = err.find("\"Music\"", at)) != std::string::npos) ++lines, ++at;
  EXPECT_EQ(lines, 1u) << err;
}

TEST(Menu, OpensAndClosesFromItsButtons) {
  GuidanceScene g;
  g.world.RunFrame(kStep);
  EXPECT_FALSE(Visible("Menu"));
  ASSERT_TRUE(UI::Find("HUD/Menu/Open")->GetComponent<Button>()->Click());
  EXPECT_TRUE(Visible("Menu"));
  for (const char* path : {"Menu/Language", "Menu/Music", "Menu/Effects", "Menu/Privacy", "Menu/Close"})
    EXPECT_TRUE(Visible(path)) << path;
  // The slider can be used although no audio part exists in this scene.
  EXPECT_TRUE(UI::Find("Menu/Music")->GetComponent<Slider>()->interactable);
  ASSERT_TRUE(UI::Find("Menu/Close")->GetComponent<Button>()->Click());
  EXPECT_FALSE(Visible("Menu"));
}

TEST(PlayerOptions, TheMenuShowsTheStoredOptionsAndWritesEveryChangeBack) {
  namespace fs = std::filesystem;
  // A fresh data folder keeps stored options from other runs out of the test, and the checks on
  // the untouched options rely on that.
  std::string t = (fs::temp_directory_path() / "ms_opts_XXXXXX").string();
  const fs::path dir = mkdtemp(t.data());
  {
    // This block ends the first world before the second one opens the same folder, so the second
    // can only know the options from what was stored.
    engine::WorldOptions opts;
    opts.dataDir = dir.string();
    GuidanceScene g(opts);
    // Both options are set before the first frame, because the widgets take their starting values
    // then.
    Options::SetFieldOfView(75);
    Options::SetFrameRate(60);
    g.world.RunFrame(kStep);  // the options widgets start from the store
    UI::Find("HUD/Menu/Open")->GetComponent<Button>()->Click();
    auto* fov = UI::Find("Menu/FieldOfView")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(fov->Value(), 75.f);
    EXPECT_EQ(TextAt("Menu/FieldOfView/Value"), "75");
    EXPECT_EQ(TextAt("Menu/FrameRate/Caption"), "60");
    EXPECT_EQ(TextAt("Menu/InvertLook/Caption"), Localization::GetText("Off"));
    EXPECT_EQ(TextAt("Menu/LookSensitivity/Value"), "1.00");

    // A drag writes the option at once, within its range.
    fov->SetValue(200.f);
    // 200 is beyond the range and ends as 90 both in the store and in the text next to the slider.
    // The 2.5 set below lies within its range and is kept unchanged.
    EXPECT_FLOAT_EQ(Options::FieldOfView(), 90.f);
    EXPECT_EQ(TextAt("Menu/FieldOfView/Value"), "90");
    UI::Find("Menu/LookSensitivity")->GetComponent<Slider>()->SetValue(2.5f);
    EXPECT_FLOAT_EQ(Options::LookSensitivity(), 2.5f);
    EXPECT_EQ(TextAt("Menu/LookSensitivity/Value"), "2.50");
    // Each button is judged by whether its reading flips, not by a fixed value, because they start
    // out differently: the frame rate reads true at 60 and the other two read false.
    struct Toggle {
      const char* path;
      std::function<bool()> read;
    } toggles[] = {{"Menu/InvertLook", [] { return Options::InvertLookY(); }},
                   {"Menu/ColorBlindCrosshair", [] { return Options::ColorBlindCrosshair(); }},
                   {"Menu/FrameRate", [] { return Options::FrameRate() == 60; }}};
    for (const Toggle& tg : toggles) {
      const bool before = tg.read();
      ASSERT_TRUE(UI::Find(tg.path)->GetComponent<Button>()->Click()) << tg.path;
      EXPECT_NE(tg.read(), before) << tg.path;
    }
    EXPECT_EQ(TextAt("Menu/InvertLook/Caption"), Localization::GetText("On"));
    EXPECT_EQ(TextAt("Menu/FrameRate/Caption"), "30");
    // Closing the menu keeps them.
    ASSERT_TRUE(UI::Find("Menu/Close")->GetComponent<Button>()->Click());
  }
  {
    engine::WorldOptions opts;
    opts.dataDir = dir.string();
    // No scene is built here. The options are read straight from the store, which shows that they
    // do not depend on the menu.
    engine::World again(opts);
    EXPECT_FLOAT_EQ(Options::FieldOfView(), 90.f);
    EXPECT_FLOAT_EQ(Options::LookSensitivity(), 2.5f);
    EXPECT_TRUE(Options::InvertLookY());
    EXPECT_TRUE(Options::ColorBlindCrosshair());
    EXPECT_EQ(Options::FrameRate(), 30);
  }
  // The second world has ended with its block, so nothing is using the folder when it is removed.
  fs::remove_all(dir);
}

// --- The part alone ----------------------------------------------------------------------

TEST(GuidancePart, RunsWithItsNeighboursAbsent) {
  GuidanceScene g;
  RunSeconds(g.world, 3.f);
  ASSERT_NE(TutorialManager::Instance, nullptr);
  EXPECT_TRUE(TutorialManager::Instance->Started());
  // No coins manager and no bag: a new player as far as the tutorial can tell, with no
  // level in play to show a wall in.
  EXPECT_FALSE(TutorialManager::Instance->IsTutorEnd);
  // The leaf count goes up even with no bag or coins manager to report to.
  TutorialManager::Instance->AddLeaf();
  EXPECT_EQ(TutorialManager::Instance->leafCounter, 1);
  for (const char* path : {"HUD/Sectors/Open", "HUD/Menu/Open"})
    EXPECT_TRUE(UI::Find(path)->GetComponent<Button>()->Click()) << path;
  // The loop above has opened the menu that holds these two buttons. Privacy is clicked although
  // the scene has no consent part.
  EXPECT_TRUE(UI::Find("Menu/Language")->GetComponent<Button>()->Click());
  EXPECT_TRUE(UI::Find("Menu/Privacy")->GetComponent<Button>()->Click());
  SectorUIManager::Instance->ClearAllPanels();
  // A further second of frames lets whatever the clicks and the clearing started run on without
  // the neighbours.
  RunSeconds(g.world, 1.f);
}

// --- HUD notice --------------------------------------------------------------------------

// The notice line of the HUD: several parts post and clear under their own keys, the newest
// shows, timed ones end by themselves, and a language switch shows the line anew.
TEST(HudNoticeLine, NewestPostedKeyShowsAndClearingAllHidesIt) {
  engine::WorldOptions opts;
  // The program's own content folder is used, because the checks compare the real English and
  // German sentences.
  opts.contentDir = MS_SOURCE_CONTENT_DIR;
  engine::World w(opts);
  w.BeginBuild();
  GameObject* hud = ui::MakeCanvas("HUD", 0);
  HudNotice* n = HudNotice::Build(*hud);
  w.EndBuild();
  RunSeconds(w, 0.1f);
  EXPECT_FALSE(Visible("HUD/Notice"));
  EXPECT_EQ(n, HudNotice::Instance);

  // The first argument is the key under which the line is later replaced or cleared, the second
  // the term of the text, and VALUE fills its placeholder. With no time given, the line stays
  // until it is cleared.
  n->Post("save", "NoticeSaveFailed", {{"VALUE", "disk full"}});
  EXPECT_TRUE(Visible("HUD/Notice"));
  EXPECT_EQ(TextAt("HUD/Notice/Text"), "Progress could not be saved: disk full");
  n->Post("web", "NoticeProgressNotKept", {}, 2.f);  // newest shows
  EXPECT_EQ(TextAt("HUD/Notice/Text"), "Progress will not be kept");
  // Posting under a key already in use replaces its parameters and moves it to the front, ahead of
  // the line posted in between.
  n->Post("save", "NoticeSaveFailed", {{"VALUE", "no permission to write"}});  // re-posted: newest again
  EXPECT_EQ(TextAt("HUD/Notice/Text"), "Progress could not be saved: no permission to write");
  // Clearing the line on show brings back the next newest. No frame has run since that one was
  // posted, so its two seconds are still untouched.
  n->Clear("save");
  EXPECT_EQ(TextAt("HUD/Notice/Text"), "Progress will not be kept");
  Localization::SetCurrentLanguage("Deutsch");
  EXPECT_EQ(TextAt("HUD/Notice/Text"), "Der Fortschritt wird nicht behalten");
  Localization::SetCurrentLanguage("English");
  // An unknown key is ignored and leaves the line on show alone.
  n->Clear("nobody posted this");
  EXPECT_TRUE(Visible("HUD/Notice"));
  RunSeconds(w, 2.1f);  // the timed one ends by itself
  EXPECT_FALSE(n->IsPosted("web"));
  EXPECT_FALSE(Visible("HUD/Notice"));
  EXPECT_EQ(n->Shown(), "");
  // It never stands in front of a button of the HUD.
  GameObject* panel = UI::Find("HUD/Notice");
  // The notice is posted again because it has to be visible for the hit test to mean anything.
  n->Post("save", "NoticeSaveFailed", {{"VALUE", "x"}});
  // A point ten units in from the corner of the notice hits nothing: the notice does not catch the
  // touch, and no button lies beneath it.
  EXPECT_EQ(UI::HitTest(panel->GetComponent<Widget>()->CanvasRect().min + Vec2(10)), nullptr);
}

}  // namespace
}  // namespace ms
