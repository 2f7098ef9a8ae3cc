// Tool progression and the services: the HUD tool slots, the tool shop, the three upgrade
// windows and their managers, the stationary vacuum panel, carrying tied bags, the rewarded
// ads with the coins panel, analytics, consent and the store review; their dump sections.
#include <string>
#include <vector>

#include "Scripts/MyReviewManager.h"
#include "Scripts/Scenes/MainScene.h"
#include "Scripts/Services/AdsManager.h"
#include "Scripts/Services/AnalyticsManager.h"
#include "Scripts/Services/ConsentController.h"
#include "Scripts/Services/MediationStarter.h"
#include "Scripts/Services/Rewarded.h"
#include "Scripts/Services/VideoRewarded.h"
#include "Scripts/Tools/Bag/BagCarryController.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/Bag/DroppedBag.h"
#include "Scripts/Tools/Hand/HandUpgradeManager.h"
#include "Scripts/Tools/LeafBlower/BlowerUpgradeManager.h"
#include "Scripts/Tools/Rake/RakeUpgradeManager.h"
#include "Scripts/Tools/StationaryVacuum/StationaryVacuumUI.h"
#include "Scripts/Tools/StationaryVacuum/VacuumInteractor.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/Tools/ToolShopUI.h"
#include "Scripts/Tools/ToolSlotUI.h"
#include "Scripts/UI/ControlShortcuts.h"
#include "Scripts/UI/ToolBlowerUpgradeWindow.h"
#include "Scripts/UI/ToolRakeUpgradeWindow.h"
#include "Scripts/UI/ToolUpgradeWindow.h"
#include "Scripts/UI/WidgetFactory.h"
#include "Scripts/Scenes/ProgressionContent.h"
#include "platform/analytics.h"
#include "platform/debug.h"
#include "platform/physics.h"

namespace ms {

namespace {

using ui::Place;

// Passed to MakeCanvas for each modal built by MakeModal. The modals share the one value, so it
// does not rank two open panels against each other.
constexpr int kPanelSortOrder = 20;

// A modal panel: its own canvas root with a shade that shields the HUD, and a window.
GameObject* MakeModal(const std::string& name, Vec2 windowSize, const std::string& titleTerm) {
  // The canvas name is also the first part of the path in UI lookups: BuildAds finds the shop's
  // video button as "ToolShop/Video", so renaming a root or a child can cut such a link without a
  // compile error.
  GameObject* root = ui::MakeCanvas(name, kPanelSortOrder);
  root->AddComponent<Image>()->color = ui::colors::kShade;
  Transform& rt = root->GetTransform();
  // The window is a sibling of the title and buttons, not their parent. Callers place their
  // widgets from the centre of the root and must work out edges from half the window size.
  ui::MakePanel(rt, "_Window", Place::At({0.5f, 0.5f}, {0, 0}, windowSize), ui::colors::kPanelLight, 36);
  // An empty term skips the title, for a caller that builds its own. Otherwise the title sits 60
  // below the top edge: a 1160 x 900 window gives y = 450 - 60 = 390 and a width of 1160 - 160 =
  // 1000.
  if (!titleTerm.empty())
    ui::MakeLocalizedLabel(rt, "_Title", Place::At({0.5f, 0.5f}, {0, windowSize.y * 0.5f - 60}, {windowSize.x - 160, 80}),
                           titleTerm, 54, ui::colors::kTextDark)
        ->bold = true;
  // The root is returned active with no state set; a caller that wants it closed at the start must
  // see to that, as BuildAds does.
  return root;
}

// The button is centred 20 in from the window's top right corner. For a 760 x 460 window that is
// (360, 210), and with a size of 84 it reaches 22 past the edge. Pass the same size as to
// MakeModal, or the button leaves the corner.
Button* MakeCloseButton(Transform& parent, Vec2 windowSize, std::function<void()> onClick) {
  return ui::MakeButton(parent, "Close",
                        Place::At({0.5f, 0.5f}, {windowSize.x * 0.5f - 20, windowSize.y * 0.5f - 20}, {84, 84}),
                        "X", ui::colors::kRed, std::move(onClick), 44);
}

Button* MakeTermButton(Transform& parent, const std::string& name, const Place& place,
                       const std::string& term, Color color, std::function<void()> onClick) {
  // The button's own label stays empty because the text comes from a localized child label;
  // filling in both would draw two captions on top of each other.
  Button* b = ui::MakeButton(parent, name, place, "", color, std::move(onClick));
  ui::MakeLocalizedLabel(b->Object().GetTransform(), "Caption", Place::Fill(8), term, 38);
  return b;
}

// ---------------------------------------------------------------------------------------------
// Upgrade managers and the HUD tool slots.

struct ToolAssets {
  // Each data object is loaded once in BuildProgression and shared by the tool's upgrade manager
  // and its HUD slot, so both read the same values. The pointers are to const, so neither can
  // change them for the other.
  std::shared_ptr<const ToolHandData> hand;
  std::shared_ptr<const ToolRakeData> rake;
  std::shared_ptr<const ToolLeafBlowerData> blower;
};

// Copies the tool pointers out of the scene as they are now, so BuildPlayerAndTools must have
// filled s.hand, s.rake and s.blower before this runs.
void BuildUpgradeManagers(MainScene& s, const ToolAssets& a) {
  auto* hand = ManagerObject(s, "HandUpgradeManager")->AddComponent<HandUpgradeManager>();
  hand->handData = a.hand;
  hand->handVacuumScript = s.hand;
  auto* rake = ManagerObject(s, "RakeUpgradeManager")->AddComponent<RakeUpgradeManager>();
  rake->rakeData = a.rake;
  rake->rakeScript = s.rake;
  auto* blower = ManagerObject(s, "BlowerUpgradeManager")->AddComponent<BlowerUpgradeManager>();
  blower->blowerData = a.blower;
  blower->blowerScript = s.blower;
}

void BuildToolSlots(MainScene& s, const ToolAssets& a) {
  Transform& hud = s.hud->GetTransform();
  GameObject* tools = ui::MakeGroup(hud, "Tools", Place::At({0.5f, 0}, {0, 90}, {420, 130}));
  struct SlotDef {
    const char* name;
    ToolType type;
    // Held as the base type, so one loop can serve three tools whose data have different types.
    std::shared_ptr<const ToolData> data;
    const char* sprite;
  } defs[] = {{"Hand", ToolType::Hand, a.hand, "tool_hand"},
              {"Rake", ToolType::Rake, a.rake, "tool_rake"},
              {"Blower", ToolType::Blower, a.blower, "tool_blower"}};
  // Slot centres run -140, 0, 140. With buttons 120 wide this leaves gaps of 20 and covers -200 to
  // 200 of the 420 wide group; a fourth slot would need a wider group and a new start.
  float x = -140;
  for (const SlotDef& d : defs) {
    // No click handler yet, because the handler needs the slot component, which can only be added
    // once the button exists. It is attached further down.
    Button* b = ui::MakeButton(tools->GetTransform(), d.name, Place::At({0.5f, 0.5f}, {x, 0}, {120, 120}), "",
                               ui::colors::kPanel, nullptr);
    Transform& bt = b->Object().GetTransform();
    ui::MakeIcon(bt, "_Icon", Place::Fill(14), d.sprite);
    GameObject* lock = ui::MakeIcon(bt, "Lock", Place::At({0.5f, 0.5f}, {0, 0}, {64, 64}), "lock");
    GameObject* mark = ui::MakeIcon(bt, "Mark", Place::At({1, 1}, {-12, -12}, {36, 36}), "mark");
    mark->SetActive(false);
    // Starting look: the hand is open, the rake and the blower show a lock. The slot receives both
    // icons below, so this is just the state before it takes over.
    lock->SetActive(d.type != ToolType::Hand);
    auto* slot = b->Object().AddComponent<ToolSlotUI>();
    slot->toolType = d.type;
    slot->toolData = d.data;
    slot->lockIcon = lock;
    slot->canBuyNotification = mark;
    // The handler holds a Ref and tests it at each click instead of keeping the raw pointer, so a
    // click that comes after the slot is gone does nothing.
    Ref<ToolSlotUI> ref(slot);
    b->onClick.Add([ref] {
      if (ToolSlotUI* t = ref.Get()) t->OnSlotClicked();
    });
    x += 140;
  }
  // The same slots (and the menu button) from keys and controller buttons.
  ManagerObject(s, "ControlShortcuts")->AddComponent<ControlShortcuts>();
}

// ---------------------------------------------------------------------------------------------
// The tool shop.

void BuildToolShop(MainScene& s) {
  const Vec2 size{900, 640};
  // The title term is left empty because the shop needs the title label itself: its
  // LocalizationParams component is handed to ToolShopUI below, and MakeModal does not return its
  // title.
  GameObject* root = MakeModal("ToolShop", size, "");
  Transform& rt = root->GetTransform();
  Text* title = ui::MakeLocalizedLabel(rt, "Title", Place::At({0.5f, 0.5f}, {0, 250}, {740, 80}),
                                       "ToolShopTitle", 54, ui::colors::kTextDark);
  title->bold = true;
  // The term starts empty; the label's Localize component goes to the shop, which can then change
  // the term rather than the plain text.
  Text* desc = ui::MakeLocalizedLabel(rt, "Description", Place::At({0.5f, 0.5f}, {110, 90}, {560, 200}),
                                      "", 34, ui::colors::kTextDark, TextAlign::Left);
  GameObject* icon = ui::MakeIcon(rt, "Icon", Place::At({0.5f, 0.5f}, {-300, 90}, {200, 200}), "");
  Text* cost = ui::MakeLabel(rt, "Cost", Place::At({0.5f, 0.5f}, {0, -70}, {400, 70}), " ", 50, ui::colors::kAccent);
  cost->bold = true;
  Button* buy = MakeTermButton(rt, "Buy", Place::At({0.5f, 0.5f}, {-190, -210}, {320, 100}), "Buy",
                               ui::colors::kGreen, [] {
                                 // Instance is read at the click, not here: the ToolShopUI
                                 // component is not created until after the buttons.
                                 if (ToolShopUI::Instance) ToolShopUI::Instance->BuyTool();
                               });
  // The coin video's button is wired in BuildAds (the video component is made there).
  MakeTermButton(rt, "Video", Place::At({0.5f, 0.5f}, {190, -210}, {320, 100}), "Watch200",
                 ui::colors::kAccent, nullptr);
  MakeCloseButton(rt, size, [] {
    if (ToolShopUI::Instance) ToolShopUI::Instance->ClosePanel();
  });
  auto* shop = ManagerObject(s, "ToolShopUI")->AddComponent<ToolShopUI>();
  shop->panel = root;
  shop->_titleTextLPM = title->Object().GetComponent<LocalizationParams>();
  shop->costText = cost;
  shop->_buyButton = buy;
  shop->toolDesxribeTextLoc = desc->Object().GetComponent<Localize>();
  shop->_icon = icon->GetComponent<Image>();
}

// ---------------------------------------------------------------------------------------------
// The upgrade windows: one builder for the three, with the row template of each.

template <class Row>
void RegisterRowTemplate(const std::string& path) {
  // Stores a builder under the path, not a finished row. The lambda captures nothing, so
  // everything a row needs is made inside it and each run wires its Buy button to its own row.
  RegisterTemplate(path, [](Transform* parent) {
    GameObject* o = ui::MakePanel(*parent, "Row", Place::At({0.5f, 1}, {0, 0}, {1000, 120}),
                                  Color{1, 1, 1, 0.6f}, 20);
    // The row background takes no pointer hits, so they pass to what lies behind it; the Buy
    // button inside is a separate target.
    o->GetComponent<Image>()->raycastTarget = false;
    Transform& t = o->GetTransform();
    auto* row = o->AddComponent<Row>();
    // Left to right: name and description, value change, price, buy button (left edges given).
    Text* name = ui::MakeLocalizedLabel(t, "Name", Place::At({0, 0.5f}, {30, 24}, {370, 56}), "", 36,
                                        ui::colors::kTextDark, TextAlign::Left);
    name->bold = true;
    Text* desc = ui::MakeLocalizedLabel(t, "Desc", Place::At({0, 0.5f}, {30, -28}, {370, 48}), "", 24,
                                        ui::colors::kTextDark, TextAlign::Left);
    // The columns leave little room: the name ends at 30 + 370 = 400 where the value starts, the
    // value ends at 655, the price covers 660 to 780 and the button 790 to 980 of the 1000 wide
    // row. Widening one means moving its neighbours.
    Text* value = ui::MakeLabel(t, "Value", Place::At({0, 0.5f}, {400, 0}, {255, 60}), " ", 28,
                                ui::colors::kTextDark);
    // A price is plain text; at the maximum the row sets the term "MAX" on it.
    Text* cost = ui::MakeLocalizedLabel(t, "Cost", Place::At({0, 0.5f}, {660, 0}, {120, 60}), "", 34,
                                        ui::colors::kAccent);
    cost->bold = true;
    Ref<Row> ref(row);
    Button* buy = MakeTermButton(t, "Buy", Place::At({1, 0.5f}, {-20, 0}, {190, 84}), "Buy", ui::colors::kGreen,
                                 [ref] {
                                   if (Row* r = ref.Get()) r->OnBuyClicked();
                                 });
    row->nameTextLoc = name->Object().GetComponent<Localize>();
    row->descTextLoc = desc->Object().GetComponent<Localize>();
    row->valueChangeText = value;
    row->costText = cost;
    row->buyButton = buy;
    // Decided at compile time for each Row type: a row class without this member drops the branch,
    // so it needs no dummy field and its value label gets no Localize component.
    if constexpr (requires { row->valueChangeTextLoc; }) {
      // Only the AutoClick row sets a term; the others keep the empty term and their numbers.
      row->valueChangeTextLoc = value->Object().template AddComponent<Localize>();
    }
    return o;
  });
}

// Window must offer a nested Row type, the fields set below, OnRewardedClicked and ClosePanel. Row
// in turn must have the fields that RegisterRowTemplate fills and OnBuyClicked.
template <class Window>
Window* BuildUpgradeWindow(MainScene& s, const std::string& name, const std::string& rowTemplate) {
  using Row = typename Window::Row;
  // Must come before LoadTemplate below, which looks up the same path; in the other order the
  // template would not be there yet and slotPrefab would keep its default.
  RegisterRowTemplate<Row>(rowTemplate);
  const Vec2 size{1160, 900};
  GameObject* root = MakeModal(name, size, "UpgradesTitle");
  Transform& rt = root->GetTransform();
  // The rows cover y from -310 to 350. The title's lower edge is at 390 - 40 = 350 and the ad
  // button's upper edge at -365 + 50 = -315, so the area cannot grow without running into one of
  // them.
  GameObject* rows = ui::MakeGroup(rt, "Rows", Place::At({0.5f, 0.5f}, {0, 20}, {1040, 660}));
  // Five rows of 120 with four gaps of 12 take 648 of the 660 units of height; a sixth row needs
  // scrolling.
  rows->AddComponent<ScrollContent>()->spacing = 12;
  // The component sits on a manager object and not on the panel root, so hiding the panel does not
  // switch off the code that has to show it again.
  auto* window = ManagerObject(s, name.c_str())->AddComponent<Window>();
  Ref<Window> ref(window);
  // The free level for an ad sits inside the window, below the rows.
  Button* rewarded = MakeTermButton(rt, "Rewarded", Place::At({0.5f, 0.5f}, {0, -size.y * 0.5f + 85}, {520, 100}),
                                    "UpgradeAllFree", ui::colors::kAccent, [ref] {
                                      if (Window* w = ref.Get()) w->OnRewardedClicked();
                                    });
  MakeCloseButton(rt, size, [ref] {
    if (Window* w = ref.Get()) w->ClosePanel();
  });
  window->panel = root;
  window->scrollContent = &rows->GetTransform();
  if (const Template* t = LoadTemplate(rowTemplate)) window->slotPrefab = *t;
  window->rewardedButton = rewarded;
  return window;
}

// ---------------------------------------------------------------------------------------------
// Stationary vacuums, tied bags.

void BuildVacuumPanel(MainScene& s) {
  const Vec2 size{760, 520};
  GameObject* root = MakeModal("VacuumPanel", size, "VacuumTitle");
  Transform& rt = root->GetTransform();
  ui::MakeLocalizedLabel(rt, "_Info", Place::At({0.5f, 0.5f}, {0, 90}, {660, 90}), "VacuumInfo", 34,
                         ui::colors::kTextDark);
  Text* cost = ui::MakeLabel(rt, "Cost", Place::At({0.5f, 0.5f}, {0, -10}, {400, 70}), " ", 50,
                             ui::colors::kAccent);
  cost->bold = true;
  Button* buy = MakeTermButton(rt, "Buy", Place::At({0.5f, 0.5f}, {-170, -140}, {300, 100}), "Buy",
                               ui::colors::kGreen, [] {
                                 if (StationaryVacuumUI::Instance) StationaryVacuumUI::Instance->BuyVacuum();
                               });
  MakeTermButton(rt, "Ad", Place::At({0.5f, 0.5f}, {170, -140}, {300, 100}), "Watch", ui::colors::kAccent,
                 [] {
                   if (StationaryVacuumUI::Instance) StationaryVacuumUI::Instance->Unlock();
                 });
  MakeCloseButton(rt, size, [] {
    if (StationaryVacuumUI::Instance) StationaryVacuumUI::Instance->ClosePanel(false);
  });
  auto* panelUI = ManagerObject(s, "StationaryVacuumUI")->AddComponent<StationaryVacuumUI>();
  panelUI->panel = root;
  panelUI->costText = cost;
  panelUI->_buyButtom = buy;
  // Without a player or camera the panel is still built and can be opened by code, but nothing in
  // the world is there to aim at a vacuum.
  if (s.player && s.cameraPivot) {
    auto* interactor = s.player->AddComponent<VacuumInteractor>();
    interactor->playerCamera = s.cameraPivot;
    // The mask is looked up by layer name, so the layers must be named first; BuildPlayerAndTools
    // does this with RegisterGameLayers.
    interactor->interactLayer = Layers::GetMask({"VacuumCleaner"});
  }
}

void BuildBagCarry(MainScene& s) {
  Slider* power = ui::MakeSlider(s.hud->GetTransform(), "Throw", Place::At({0.5f, 0}, {0, 250}, {520, 34}), 0, 1.5f,
                                 ui::colors::kGold);
  // The slider is made before this test, so it has to be hidden here; with no carry controller to
  // drive it, it would stay on the HUD.
  if (!s.player || !s.cameraPivot) {
    power->Object().SetActive(false);
    return;
  }
  // A child of the camera pivot, so a carried bag's hold point turns with the view: 0.35 to the
  // right, 0.45 below and 1.1 ahead of the eye.
  GameObject* hold = CreateObject("BagHoldPoint", s.cameraPivot);
  hold->GetTransform().SetLocalPosition(Vec3(0.35f, -0.45f, 1.1f));
  auto* carry = s.player->AddComponent<BagCarryController>();
  carry->playerCamera = s.cameraPivot;
  carry->holdPoint = &hold->GetTransform();
  carry->bagLayer = Layers::GetMask({"Bag"});
  carry->powerSlider = power;
}

// ---------------------------------------------------------------------------------------------
// Ads, the coin video and the services.

void BuildAds(MainScene& s) {
  GameObject* services = ManagerObject(s, "AdsManager");
  auto* analytics = ManagerObject(s, "AnalyticsManager")->AddComponent<AnalyticsManager>();
  auto* rewarded = services->AddComponent<Rewarded>();
  auto* ads = services->AddComponent<AdsManager>();
  ads->_rewarded = rewarded;
  ads->_analyticsManager = analytics;
  ManagerObject(s, "MediationStarter")->AddComponent<MediationStarter>();
  ManagerObject(s, "ConsentController")->AddComponent<ConsentController>();
  ManagerObject(s, "MyReviewManager")->AddComponent<MyReviewManager>();

  const Vec2 size{760, 460};
  GameObject* root = MakeModal("CoinsPanel", size, "CoinsPanelTitle");
  Transform& rt = root->GetTransform();
  // Made before the buttons, unlike the shop and vacuum panels, so their handlers can capture a
  // Ref to it instead of going through a static Instance.
  auto* video = ManagerObject(s, "VideoRewarded")->AddComponent<VideoRewarded>();
  Ref<VideoRewarded> ref(video);
  ui::MakeIcon(rt, "_Coin", Place::At({0.5f, 0.5f}, {0, 40}, {120, 120}), "coin");
  Button* watch = MakeTermButton(rt, "Watch", Place::At({0.5f, 0.5f}, {0, -120}, {420, 100}), "Watch200",
                                 ui::colors::kAccent, [ref] {
                                   if (VideoRewarded* v = ref.Get()) v->Get200Money();
                                 });
  MakeCloseButton(rt, size, [ref] {
    if (VideoRewarded* v = ref.Get()) v->OpenCoinsPanel(false);
  });
  // Closed at the start; the HUD button wired below opens it through OpenCoinsPanel(true).
  root->SetActive(false);
  video->_coinsPanel = root;
  video->_200Coins = watch;
  // Found by path, so BuildToolShop must have run already. If the button is missing, the wiring is
  // skipped silently and _btnBuy is left unset.
  if (GameObject* shopVideo = UI::Find("ToolShop/Video")) {
    if (Button* b = shopVideo->GetComponent<Button>()) {
      video->_btnBuy = b;
      b->onClick.Add([ref] {
        if (VideoRewarded* v = ref.Get()) v->Get200MoneyFromBuy();
      });
    }
  }
  // The same kind of lookup for the HUD's coin button: if no such object or Button exists, the
  // scene still builds, only without this way to open the panel.
  if (GameObject* open = UI::Find("HUD/Coins/Open"))
    if (Button* b = open->GetComponent<Button>())
      b->onClick.Add([ref] {
        if (VideoRewarded* v = ref.Get()) v->OpenCoinsPanel(true);
      });
}

// ---------------------------------------------------------------------------------------------
// The state dump.

template <class Manager>
Json LevelsOf(const Manager* m) {
  // A missing manager yields an empty object rather than null, so the dump keeps its shape.
  Json j = Json::object();
  if (!m) return j;
  // The cast relies on the Type values running from 0 to kPathCount - 1 without gaps; a new path
  // needs both the enum value and the count.
  for (int i = 0; i < Manager::kPathCount; ++i) {
    const auto t = static_cast<typename Manager::Type>(i);
    j[Manager::TypeName(t)] = m->GetCurrentLevel(t);
  }
  return j;
}

Json Vec(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

void RegisterProgressionDump() {
  // These sections capture no objects and read the Instance pointers when the dump is taken, so
  // each must cope with a manager that does not exist.
  Debug::RegisterDumpSection("upgrades", [] {
    return Json{{"hand", LevelsOf(HandUpgradeManager::Instance)},
                {"rake", LevelsOf(RakeUpgradeManager::Instance)},
                {"blower", LevelsOf(BlowerUpgradeManager::Instance)}};
  });
  Debug::RegisterDumpSection("droppedBags", [] {
    // With no BagManager the result is an empty array, and entries whose bag is already gone are
    // skipped, so the length can be below that of activeDroppedBags.
    Json a = Json::array();
    if (BagManager* b = BagManager::Instance)
      for (const Ref<DroppedBag>& r : b->activeDroppedBags)
        if (DroppedBag* bag = r.Get())
          a.push_back({{"leafCount", bag->leafCount}, {"position", Vec(bag->GetTransform().Position())}});
    return a;
  });
  Debug::RegisterDumpSection("carrying", [] {
    return Json(BagCarryController::Instance && BagCarryController::Instance->IsCarrying());
  });
  Debug::RegisterDumpSection("analytics", [] { return Json(analytics::LoggedEvents()); });
  RegisterVacuumDump();
}

}  // namespace

// Call after BuildPlayerAndTools and once s.hud exists, since the steps read the player, camera,
// tools and HUD from the scene. Within it, BuildToolShop has to stay ahead of BuildAds.
void BuildProgression(MainScene& s) {
  // A local is enough here: the managers and slots keep their own shared pointers, so the data
  // lives on after this function returns.
  ToolAssets assets{ToolHandData::Load("Data/Tools/Hand"), ToolRakeData::Load("Data/Tools/Rake"),
                    ToolLeafBlowerData::Load("Data/Tools/Blower")};
  BuildUpgradeManagers(s, assets);
  BuildToolSlots(s, assets);
  BuildToolShop(s);
  BuildUpgradeWindow<ToolUpgradeWindow>(s, "HandUpgrades", "Prefabs/UI/HandUpgradeRow");
  BuildUpgradeWindow<ToolRakeUpgradeWindow>(s, "RakeUpgrades", "Prefabs/UI/RakeUpgradeRow");
  BuildUpgradeWindow<ToolBlowerUpgradeWindow>(s, "BlowerUpgrades", "Prefabs/UI/BlowerUpgradeRow");
  BuildVacuumPanel(s);
  BuildBagCarry(s);
  BuildAds(s);
  RegisterProgressionDump();
}

}  // namespace ms
