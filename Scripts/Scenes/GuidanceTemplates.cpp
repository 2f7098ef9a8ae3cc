#include "Scripts/Scenes/GuidanceTemplates.h"

#include <string>

#include "Scripts/Sectors/RewardInfoUI.h"
#include "Scripts/Sectors/RewardMarkerUI.h"
#include "Scripts/Sectors/SectorUIPanel.h"
#include "Scripts/UI/FitHeight.h"
#include "Scripts/UI/SectorForScroll.h"
#include "Scripts/UI/WidgetFactory.h"
#include "platform/localization.h"

namespace ms {

namespace {

using ui::Place;

// A widget placed by explicit anchors, pivot, position and size.
Place PlaceBy(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
  return Place{anchorMin, anchorMax, pivot, pos, size};
}

// Rows and markers made under one parent are named by their index ("0", "1", ...).
std::string NextIndexName(Transform* parent) {
  return std::to_string(parent ? parent->ChildCount() : 0);
}

// A text widget showing a sector's name (the term passes the name through unchanged).
Text* MakeNameLabel(Transform& parent, const Place& place, float fontSize, TextAlign align) {
  Text* t = ui::MakeLocalizedLabel(parent, "Name", place, "SectorName", fontSize, ui::colors::kText,
                                   align);
  t->bold = true;
  return t;
}

}  // namespace

void RegisterGuidanceTemplates() {
  // One reward's marker on a progress bar: a slim upright tick in the reward's colour.
  RegisterTemplate(kRewardMarkerTemplate, [](Transform* parent) {
    GameObject* o = ui::MakePanel(*parent, NextIndexName(parent),
                                  Place::At(Vec2(0.5f), Vec2(0), Vec2(10, 46)), ui::colors::kGold, 4);
    o->GetComponent<Image>()->raycastTarget = false;
    auto* marker = o->AddComponent<RewardMarkerUI>();
    marker->iconImage = o->GetComponent<Image>();
    return o;
  });

  // One row of a sector's reward list: a colour block and the reward's description.
  RegisterTemplate(kRewardInfoTemplate, [](Transform* parent) {
    GameObject* row = ui::MakeGroup(*parent, NextIndexName(parent),
                                    PlaceBy(Vec2(0, 1), Vec2(1, 1), Vec2(0.5f, 1), Vec2(0), Vec2(0, 36)));
    Transform& rt = row->GetTransform();
    GameObject* block = ui::MakePanel(rt, "Color", Place::At(Vec2(0, 0.5f), Vec2(14, 0), Vec2(28, 28)),
                                      ui::colors::kGold, 6);
    block->GetComponent<Image>()->raycastTarget = false;
    Text* text = ui::MakeLocalizedLabel(
        rt, "Text", PlaceBy(Vec2(0), Vec2(1), Vec2(0.5f), Vec2(22, 0), Vec2(-44, 0)), "", 28,
        ui::colors::kText, TextAlign::Left);
    auto* info = row->AddComponent<RewardInfoUI>();
    info->colorBlock = block->GetComponent<Image>();
    info->descriptionLPM = text->Object().GetComponent<LocalizationParams>();
    info->localize = text->Object().GetComponent<Localize>();
    return row;
  });

  // A sector's progress panel: HUD/SectorPanels/<sector name> with Name, Bar, Percent,
  // Rewards and Respawn.
  RegisterTemplate(kSectorPanelTemplate, [](Transform* parent) {
    // The name, bar and percentage on the left; the respawn button on the right, inside the
    // panel (the panels' list clips what lies outside a panel); the reward rows below.
    constexpr float kBaseHeight = 140, kWidth = 760;
    GameObject* panel = ui::MakePanel(*parent, "SectorPanel",
                                      PlaceBy(Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0),
                                              Vec2(kWidth, kBaseHeight)),
                                      ui::colors::kPanel, 22);
    Transform& pt = panel->GetTransform();
    // At the full 760: name 24..564, bar 24..384, percentage 392..568, respawn 574..746; on a
    // narrower list the bar gives up the width, the others keep theirs from the right edge.
    constexpr float kRightOfPercent = 192;  // the respawn button and the margins beside it
    Text* name = MakeNameLabel(
        pt, PlaceBy(Vec2(0, 1), Vec2(1, 1), Vec2(0, 1), Vec2(24, -8), Vec2(-24 - kRightOfPercent, 50)), 38,
        TextAlign::Center);
    Slider* bar = ui::MakeSlider(
        pt, "Bar", PlaceBy(Vec2(0, 1), Vec2(1, 1), Vec2(0, 1), Vec2(24, -76), Vec2(-(24 + 8 + 176 + kRightOfPercent), 32)),
        0, 1, ui::colors::kGreen, false);
    GameObject* markers = ui::MakeGroup(bar->Object().GetTransform(), "Markers", Place::Fill(0));
    Text* percent = ui::MakeLabel(pt, "Percent",
                                  PlaceBy(Vec2(1, 1), Vec2(1, 1), Vec2(1, 1), Vec2(-kRightOfPercent, -70), Vec2(176, 46)),
                                  "0.00%", 34, ui::colors::kGold, TextAlign::Right);
    percent->bold = true;
    GameObject* rewards = ui::MakeGroup(
        pt, "Rewards", PlaceBy(Vec2(0, 1), Vec2(1, 1), Vec2(0.5f, 1), Vec2(0, -kBaseHeight + 14),
                               Vec2(-48, 170)));
    rewards->AddComponent<ScrollContent>()->spacing = 4;
    // Centred on its own middle, so the wobble turns and grows it in place.
    Button* respawn = ui::MakeButton(
        pt, "Respawn", PlaceBy(Vec2(1, 1), Vec2(1, 1), Vec2(0.5f), Vec2(-100, -66), Vec2(172, 108)), "",
        ui::colors::kAccent, nullptr);
    ui::MakeLocalizedLabel(respawn->Object().GetTransform(), "Caption", Place::Fill(10), "RespawnLeaves",
                           28);
    respawn->Object().SetActive(false);

    auto* fit = panel->AddComponent<FitHeight>();
    fit->baseHeight = kBaseHeight;
    fit->rowHeight = 40;
    fit->padding = 4;
    fit->group = rewards;

    auto* ui = panel->AddComponent<SectorUIPanel>();
    ui->nameTextLPM = name->Object().GetComponent<LocalizationParams>();
    ui->progressSlider = bar;
    ui->percentText = percent;
    ui->markersContainer = markers->GetComponent<Widget>();
    ui->markerPrefab = LoadTemplate(kRewardMarkerTemplate);
    ui->rewardsInfoContainer = rewards;
    ui->infoPrefab = LoadTemplate(kRewardInfoTemplate);
    ui->autoCompleteButton = &respawn->Object();
    Ref<SectorUIPanel> self(ui);
    respawn->onClick.Add([self] {
      if (self) self->OnRespawnButtonClicked();
    });
    return panel;
  });

  // One row of the sector list: SectorList/Rows/<index> with Name, Bar and Percent.
  RegisterTemplate(kSectorRowTemplate, [](Transform* parent) {
    GameObject* row = ui::MakePanel(*parent, NextIndexName(parent),
                                    PlaceBy(Vec2(0, 1), Vec2(1, 1), Vec2(0.5f, 1), Vec2(0), Vec2(0, 70)),
                                    Color{0.16f, 0.11f, 0.07f, 0.85f}, 16);
    row->GetComponent<Image>()->raycastTarget = false;
    Transform& rt = row->GetTransform();
    Text* name = MakeNameLabel(rt, Place::At(Vec2(0, 0.5f), Vec2(20, 0), Vec2(290, 56)), 32,
                               TextAlign::Left);
    // Place::At puts the pivot at the anchor: the label grows rightwards from its left edge.
    Slider* bar = ui::MakeSlider(rt, "Bar", Place::At(Vec2(0, 0.5f), Vec2(320, 0), Vec2(180, 28)), 0, 1,
                                 ui::colors::kGreen, false);
    Text* where = ui::MakeLocalizedLabel(rt, "Where", Place::At(Vec2(0, 0.5f), Vec2(515, 0), Vec2(180, 50)), "", 30,
                                         ui::colors::kText);
    Text* percent = ui::MakeLabel(rt, "Percent", Place::At(Vec2(1, 0.5f), Vec2(-20, 0), Vec2(140, 50)),
                                  "0.00%", 30, ui::colors::kGold, TextAlign::Right);
    auto* r = row->AddComponent<SectorForScroll>();
    r->nameTextLPM = name->Object().GetComponent<LocalizationParams>();
    r->progressSlider = bar;
    r->percentText = percent;
    r->whereText = where->Object().GetComponent<Localize>();
    r->whereParams = where->Object().GetComponent<LocalizationParams>();
    return row;
  });
}

}  // namespace ms
