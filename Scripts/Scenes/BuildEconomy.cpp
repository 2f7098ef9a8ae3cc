// Coins, the bag and the trash can: their managers, the HUD corner that shows them, and the
// bag upgrade panel.
#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Money/MoneyUI.h"
#include "Scripts/Scenes/MainScene.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/Bag/BagUI.h"
#include "Scripts/Tools/Bag/BagUpgradeUI.h"
#include "Scripts/Tools/Hand/LeafVacuum.h"
#include "Scripts/Trash/TrashInteraction.h"
#include "Scripts/Trash/VisualFlyingLeaf.h"
#include "Scripts/UI/WidgetFactory.h"
#include "platform/debug.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace ms {

namespace {

using ui::Place;

// The decorative leaf that flies from the player to a trash can.
void RegisterFlyingLeafTemplate() {
  // Only the recipe is registered here; the leaf is made when the template is used, under the
  // parent passed in then.
  RegisterTemplate("Prefabs/VisualFlyingLeaf", [](Transform* parent) {
    GameObject* o = CreateObject("VisualFlyingLeaf", parent);
    auto* shape = o->AddComponent<ShapeRenderer>();
    shape->shape = ShapeKind::Leaf;
    shape->size = Vec3(0.22f);
    shape->color = Color{0.86f, 0.42f, 0.12f, 1};
    o->AddComponent<VisualFlyingLeaf>();
    return o;
  });
}

// A place by anchor and pivot (Place::At puts the pivot on the anchor).
Place Pinned(Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) { return {anchor, anchor, pivot, pos, size}; }

// Top left: the coins pill, with the "+" figure just below it and the coin video button.
void BuildCoinsHud(MainScene& s, MoneyManager* money) {
  // The hud object must exist by now, as it is used without a check. Offsets run from the top left
  // corner with y upwards, so -40 is 40 below the top edge.
  Transform& hud = s.hud->GetTransform();
  GameObject* coins =
      ui::MakePanel(hud, "Coins", Pinned({0, 1}, {0, 1}, {40, -40}, {460, 96}), ui::colors::kPanel, 48);
  Transform& ct = coins->GetTransform();
  ui::MakeIcon(ct, "_CoinIcon", Pinned({0, 0.5f}, {0, 0.5f}, {14, 0}, {72, 72}), "coin");
  Text* total = ui::MakeLabel(ct, "Total", Pinned({0, 0.5f}, {0, 0.5f}, {100, 0}, {260, 80}),
                              "0.00$", 52, ui::colors::kText, TextAlign::Left);
  total->bold = true;
  // Hangs from the pill's lower edge. The pill ends at 40 + 96 = 136 below the top, so this figure
  // fills 138 to 188 and stays clear of the bag panel, which starts at 200. Changing any of these
  // heights means moving the others.
  Text* added = ui::MakeLabel(ct, "Added", Pinned({0, 0}, {0, 1}, {110, -2}, {300, 50}), "+0.00$",
                              40, ui::colors::kGold, TextAlign::Left);
  added->bold = true;
  ui::MakeButton(ct, "Open", Pinned({1, 0.5f}, {1, 0.5f}, {-12, 0}, {72, 72}), "+",
                 ui::colors::kGreen, nullptr, 56);
  // Links the chain from manager to display: MoneyManager gets the MoneyUI, which gets the two
  // labels. The labels belong to the coins panel, so these pointers are good only while that panel
  // exists.
  auto* moneyUI = ManagerObject(s, "MoneyUI")->AddComponent<MoneyUI>();
  moneyUI->totalCoinsText = total;
  moneyUI->addedCoinsText = added;
  money->moneyUI = moneyUI;
}

// Below the coins: the bag with its fill bar, the upgrade button and mark, and the tie button.
void BuildBagHud(MainScene& s, BagManager* bag) {
  Transform& hud = s.hud->GetTransform();
  GameObject* panel =
      ui::MakePanel(hud, "Bag", Pinned({0, 1}, {0, 1}, {40, -200}, {460, 96}), ui::colors::kPanel, 48);
  Transform& bt = panel->GetTransform();
  GameObject* icon = ui::MakeIcon(bt, "Icon", Pinned({0, 0.5f}, {0, 0.5f}, {12, 0}, {76, 76}), "bag");
  Slider* bar = ui::MakeSlider(bt, "Bar", Pinned({0, 0.5f}, {0, 0.5f}, {104, 0}, {250, 40}), 0, 50,
                               ui::colors::kAccent);
  // Same position and size as the bar, so the number lies over the fill.
  Text* count = ui::MakeLabel(bt, "Count", Pinned({0, 0.5f}, {0, 0.5f}, {104, 0}, {250, 40}), "0",
                              32, ui::colors::kText);
  count->bold = true;
  Button* upgrade = ui::MakeButton(bt, "Upgrade", Pinned({1, 0.5f}, {1, 0.5f}, {-12, 0}, {72, 72}), "",
                                   ui::colors::kAccent, [] {
                                     // Looks the panel up at click time instead of capturing it,
                                     // because BuildBagUpgradePanel runs after this function. A
                                     // click while there is no instance does nothing.
                                     if (BagUpgradeUI::Instance) BagUpgradeUI::Instance->OpenPanel();
                                   });
  ui::MakeIcon(upgrade->Object().GetTransform(), "_Arrow", Place::Fill(14), "arrow_up");
  // Anchored to the panel's top right corner and pushed out by 4 and 6, so it overhangs the edge
  // like a badge.
  GameObject* mark =
      ui::MakeIcon(bt, "UpgradeMark", Pinned({1, 1}, {1, 1}, {4, 6}, {34, 34}), "mark");
  // Its top centre is pinned 12 below the panel's bottom centre: the panel ends at 296 below the
  // top, so the button covers 308 to 384.
  Button* tieButton = ui::MakeButton(bt, "Tie", Pinned({0.5f, 0}, {0.5f, 1}, {0, -12}, {300, 76}), "",
                                     ui::colors::kGreen, [] {
                                       if (BagManager::Instance) BagManager::Instance->TieBag();
                                     });
  ui::MakeLocalizedLabel(tieButton->Object().GetTransform(), "Caption", Place::Fill(8), "TieBag", 34);
  // Both this button and the mark start hidden. BagUI receives pointers to them below, so it can
  // reach them without searching for inactive objects.
  tieButton->Object().SetActive(false);
  mark->SetActive(false);
  // BagUI takes the button as a whole object, which hides its caption with it, while the count
  // goes over as a Text.
  auto* bagUI = ManagerObject(s, "BagUI")->AddComponent<BagUI>();
  bagUI->progressBar = bar;
  bagUI->tieBagButton = &tieButton->Object();
  bagUI->_leafCount = count;
  bagUI->canUpgradeNotification = mark;
  bag->bagUI = bagUI;
  bag->bagIconRect = &icon->GetTransform();
}

void BuildBagUpgradePanel(MainScene& s) {
  // The root carries the shade, and the window, texts and buttons are all its children, so
  // switching the root switches the whole panel. The texts and buttons are siblings of the window,
  // placed from the screen centre: moving the window alone would leave them behind.
  GameObject* root = ui::MakeCanvas("BagUpgrade", 20);
  root->AddComponent<Image>()->color = ui::colors::kShade;
  Transform& rt = root->GetTransform();
  ui::MakePanel(rt, "_Window", Place::At({0.5f, 0.5f}, {0, 0}, {760, 520}), ui::colors::kPanelLight,
                36);
  ui::MakeLocalizedLabel(rt, "_Title", Place::At({0.5f, 0.5f}, {0, 190}, {700, 80}),
                         "BagUpgradeTitle", 56, ui::colors::kTextDark)
      ->bold = true;
  Text* info = ui::MakeLocalizedLabel(rt, "Info", Place::At({0.5f, 0.5f}, {0, 80}, {700, 90}),
                                      "BagUpgradeInfo", 44, ui::colors::kTextDark);
  Text* cost = ui::MakeLabel(rt, "Cost", Place::At({0.5f, 0.5f}, {0, -10}, {400, 70}), " ", 48,
                             ui::colors::kAccent);
  cost->bold = true;
  // Buy spans -320 to -20 and Video 20 to 320, which leaves a gap of 40 in the middle and keeps
  // both inside the window's -380 to 380.
  Button* buy = ui::MakeButton(rt, "Buy", Place::At({0.5f, 0.5f}, {-170, -140}, {300, 100}), "",
                               ui::colors::kGreen, [] {
                                 if (BagUpgradeUI::Instance) BagUpgradeUI::Instance->OnUpgradeClicked();
                               });
  ui::MakeLocalizedLabel(buy->Object().GetTransform(), "Caption", Place::Fill(8), "Buy", 40);
  Button* video = ui::MakeButton(rt, "Video", Place::At({0.5f, 0.5f}, {170, -140}, {300, 100}), "",
                                 ui::colors::kAccent, [] {
                                   if (BagUpgradeUI::Instance) BagUpgradeUI::Instance->WatchForUpgrade();
                                 });
  ui::MakeLocalizedLabel(video->Object().GetTransform(), "Caption", Place::Fill(8), "Watch", 40);
  // The window's corner is at 380, 260. This button reaches 350 + 42 = 392 and 230 + 42 = 272, so
  // it overhangs the corner by 12 both ways.
  ui::MakeButton(rt, "Close", Place::At({0.5f, 0.5f}, {350, 230}, {84, 84}), "X", ui::colors::kRed,
                 [] {
                   if (BagUpgradeUI::Instance) BagUpgradeUI::Instance->ClosePanel();
                 },
                 44);
  auto* panelUI = ManagerObject(s, "BagUpgradeUI")->AddComponent<BagUpgradeUI>();
  panelUI->upgradePanel = root;
  // The info line is handed over through its localization parameters, not as a Text like the cost,
  // so the sentence itself stays with the "BagUpgradeInfo" entry.
  panelUI->infoTextLPM = info->Object().GetComponent<LocalizationParams>();
  panelUI->costText = cost;
  panelUI->upgradeButton = buy;
  panelUI->_videoUpgrade = video;
  (void)s;
}

// The callbacks capture nothing and look up the managers when a dump is taken, so they hold no
// pointer to a destroyed manager and give a JSON null when there is none.
void RegisterEconomyDump() {
  Debug::RegisterDumpSection("coins", [] {
    // Both arms are wrapped in Json because the conditional needs a common type for a number and
    // null.
    return MoneyManager::Instance ? Json(MoneyManager::Instance->currentCoins) : Json(nullptr);
  });
  Debug::RegisterDumpSection("pricePerLeaf", [] {
    return MoneyManager::Instance ? Json(MoneyManager::Instance->pricePerLeaf) : Json(nullptr);
  });
  Debug::RegisterDumpSection("bag", [] {
    BagManager* b = BagManager::Instance;
    if (!b) return Json(nullptr);
    return Json{{"leaves", b->currentLeaves},
                {"max", b->maxLeaves},
                {"tier", b->currentUpgradeLevel},
                {"tieUnlocked", b->isTieBagUnlocked}};
  });
}

}  // namespace

// The managers come first because the HUD builders write their display pointers into them. The
// leaf template is registered before it is loaded by the same name further down.
void BuildEconomy(MainScene& s) {
  RegisterFlyingLeafTemplate();
  auto* money = ManagerObject(s, "MoneyManager")->AddComponent<MoneyManager>();
  auto* bag = ManagerObject(s, "BagManager")->AddComponent<BagManager>();
  bag->upgradesData = BagUpgrades::Load("Data/BagUpgrades");
  bag->droppedBagPrefab = LoadTemplate("Prefabs/DroppedBag");
  BuildCoinsHud(s, money);
  BuildBagHud(s, bag);
  BuildBagUpgradePanel(s);

  // The trash can interaction rides on the player's view.
  if (s.player && s.cameraPivot) {
    // A child of the player, so it follows the body; turning the camera pivot alone does not move
    // it. The leaf spawn point hangs on the pivot instead and swings with the view, a little to
    // the side and below it.
    GameObject* drop = CreateObject("BagDropPoint", &s.player->GetTransform());
    drop->GetTransform().SetLocalPosition(Vec3(0, 0.6f, 1.2f));
    bag->dropPoint = &drop->GetTransform();
    GameObject* spawn = CreateObject("LeafSpawnPoint", s.cameraPivot);
    spawn->GetTransform().SetLocalPosition(Vec3(0.25f, -0.35f, 0.6f));
    auto* trash = s.player->AddComponent<TrashInteraction>();
    trash->_cameraTr = s.cameraPivot;
    trash->leafSpawnPoint = &spawn->GetTransform();
    trash->trashCanLayer = Layers::GetMask({"Trash"});
    // Added only when the template is found, so the list may be empty but holds no null from here.
    if (const Template* leaf = LoadTemplate("Prefabs/VisualFlyingLeaf")) trash->leafPrefabs.push_back(leaf);
    // The hand is optional: without one the trash interaction still works on the player, only this
    // link is left out.
    if (s.hand) s.hand->_trashInteraction = trash;
  }
  RegisterEconomyDump();
}

}  // namespace ms
