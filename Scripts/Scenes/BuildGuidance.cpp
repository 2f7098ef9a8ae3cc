// Panels and guidance: the sector progress panels of the HUD, the sector list, the respawn
// confirmation, the sector-complete panel, the menu (language, volumes, privacy), the
// tutorial of the first level and the leaf finder; their templates and dump sections.
#include <string>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/LocalizationChanges.h"
#include "Scripts/Save/ProgressTransfer.h"
#include "Scripts/Scenes/GuidanceTemplates.h"
#include "Scripts/Scenes/MainScene.h"
#include "Scripts/Sectors/LeafFinder.h"
#include "Scripts/Sectors/Sector.h"
#include "Scripts/Sectors/SectorUIManager.h"
#include "Scripts/Sectors/SectorUIPanel.h"
#include "Scripts/Sectors/SectorsManager.h"
#include "Scripts/Services/ConsentController.h"
#include "Scripts/Tutorial/HintManager.h"
#include "Scripts/Tutorial/TutorialManager.h"
#include "Scripts/UI/PlayerOptionsUI.h"
#include "Scripts/UI/RefreshPanel.h"
#include "Scripts/UI/ScrollSectorsController.h"
#include "Scripts/UI/SectorCompletePanel.h"
#include "Scripts/UI/FitBetween.h"
#include "Scripts/UI/GuideMarkers.h"
#include "Scripts/UI/UIMenuPanel.h"
#include "Scripts/UI/Wayfinding.h"
#include "Scripts/Player/PlayerController.h"
#include "Scripts/UI/WidgetFactory.h"
#include "platform/debug.h"
#include "platform/json.h"
#include "platform/localization.h"
#include "platform/resources.h"

namespace ms {

namespace {

using ui::Place;

// The authored values of the game scene this part reads (content/Data/Scene.json).
struct GuidanceValues {
  float hideDelay = 3;               // seconds another sector's panel stays up
  float autoCompleteThreshold = 0.95f;  // progress from which the respawn button is offered
  float respawnCooldown = 30;        // seconds between two respawns
};

// With no scene file the defaults of the struct stand. Otherwise each value is read with its
// default as the fallback and then checked, and a value out of range ends in Fail with the key's
// name. ReadSceneValues in BuildFlow.cpp reads other keys of the same file.
GuidanceValues ReadGuidanceValues() {
  GuidanceValues v;
  const std::string path = "Data/Scene";
  if (!Resources::Exists(path)) return v;
  JsonReader j(Resources::LoadJson(path), Resources::FilePath(path));
  if (!j.IsObject()) j.Fail("expected an object of scene values");
  v.hideDelay = j.Float("sectorPanelHideDelay", v.hideDelay);
  // Written as !(x >= 0) and not as x < 0: a NaN fails any comparison, so this form rejects it
  // too. The two checks below are built the same way.
  if (!(v.hideDelay >= 0)) j["sectorPanelHideDelay"].Fail("expected seconds of 0 or more");
  v.autoCompleteThreshold = j.Float("autoCompleteThreshold", v.autoCompleteThreshold);
  // Both ends are allowed: 0 and 1 pass, 1.01 and -0.1 fail.
  if (!(v.autoCompleteThreshold >= 0 && v.autoCompleteThreshold <= 1))
    j["autoCompleteThreshold"].Fail("expected a progress from 0 to 1");
  v.respawnCooldown = j.Float("respawnCooldown", v.respawnCooldown);
  if (!(v.respawnCooldown >= 0)) j["respawnCooldown"].Fail("expected seconds of 0 or more");
  return v;
}

// A widget placed by explicit anchors, pivot, position and size.
Place PlaceBy(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
  // Place::At takes a single anchor point; this form also sets the pivot and lets the two anchors
  // differ. The order of the arguments is the order of Place's fields.
  return Place{anchorMin, anchorMax, pivot, pos, size};
}

// A modal panel: its own root canvas with a shade over the game and a light window.
GameObject* MakeModal(const std::string& name, int sortOrder, Vec2 windowSize, const std::string& title) {
  // The sort order decides which modal covers which: sector list 20, respawn 25, sector complete
  // 30, menu 40, import question 45. BuildFlow.cpp fits its canvases into the same scale, with the
  // level-complete panel at 35 and the loading panel at 50. The root is returned active, so a
  // caller that wants it hidden must switch it off itself.
  GameObject* root = ui::MakeCanvas(name, sortOrder);
  root->AddComponent<Image>()->color = ui::colors::kShade;
  Transform& rt = root->GetTransform();
  // The window is a child of the root, and so is what the callers add later: their positions count
  // from the screen's centre, which is also the window's. It has to be made first, so that later
  // widgets lie over it.
  ui::MakePanel(rt, "_Window", Place::At(Vec2(0.5f), Vec2(0), windowSize), ui::colors::kPanelLight, 36);
  // With an empty title no label is made and the caller can add its own. Otherwise the label sits
  // 60 below the window's top edge: a window of 960 x 800 puts it at y = 400 - 60 = 340, with a
  // width of 960 - 160 = 800.
  if (!title.empty())
    ui::MakeLocalizedLabel(rt, "_Title", Place::At(Vec2(0.5f), Vec2(0, windowSize.y * 0.5f - 60), Vec2(windowSize.x - 160, 80)),
                           title, 54, ui::colors::kTextDark)
        ->bold = true;
  return root;
}

// The close button in a modal window's top right corner.
Button* MakeClose(Transform& rt, Vec2 windowSize, std::function<void()> onClick) {
  // The centre lies 50 in from both edges and the button is 84 wide, which leaves a rim of 50 - 42
  // = 8. In a window of 960 x 800 that puts the centre at (430, 350). Pass the same size as to
  // MakeModal, or the button leaves its corner.
  return ui::MakeButton(rt, "Close",
                        Place::At(Vec2(0.5f), Vec2(windowSize.x * 0.5f - 50, windowSize.y * 0.5f - 50),
                                  Vec2(84, 84)),
                        "X", ui::colors::kRed, std::move(onClick), 44);
}

// Makes no sector panels itself: it hands SectorUIManager an empty container and the template to
// fill it with. The leaf finder is returned because RegisterGuidanceDump needs it.
LeafFinder* BuildSectorPanels(MainScene& s, const GuidanceValues& values) {
  Transform& hud = s.hud->GetTransform();
  // Anchors and pivot all lie at the top middle, so the container hangs from there: its top edge
  // is 24 below the screen's top and its 700 units of height reach downwards.
  GameObject* container = ui::MakeGroup(
      hud, "SectorPanels", PlaceBy(Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0, -24), Vec2(760, 700)));
  container->AddComponent<ScrollContent>()->spacing = 12;
  // Between the coins and bag on the left and the list and menu buttons on the right, however
  // wide the screen is.
  auto* fit = container->AddComponent<FitBetween>();
  fit->leftOf = {"HUD/Coins", "HUD/Bag"};
  // These are names, not pointers. The groups "Sectors" and "Menu" do not exist yet at this point;
  // BuildSectorList and BuildMenu make them later under the HUD. Whoever renames a group there
  // must change the path here too.
  fit->rightOf = {"HUD/Sectors", "HUD/Menu"};
  // The same 760 as the container's size above; keep the two in step.
  fit->maxWidth = 760;
  fit->minWidth = kSectorPanelMinWidth;
  auto* manager = ManagerObject(s, "SectorUIManager")->AddComponent<SectorUIManager>();
  manager->panelsContainer = &container->GetTransform();
  manager->panelPrefab = LoadTemplate(kSectorPanelTemplate);
  manager->hideDelay = values.hideDelay;
  manager->autoCompleteThreshold = values.autoCompleteThreshold;
  return ManagerObject(s, "LeafFinder")->AddComponent<LeafFinder>();
}

// Wires three things together: the modal with its counter and row container, the controller that
// receives them, and the HUD button that opens the list. BuildGuidance passes the returned
// controller on to the sector manager.
ScrollSectorsController* BuildSectorList(MainScene& s) {
  const Vec2 win(960, 800);
  GameObject* root = MakeModal("SectorList", 20, win, "Sectors");
  Transform& rt = root->GetTransform();
  // With the window 800 high the counter is centred at y = 400 - 130 = 270, just under the title
  // at 340.
  Text* counter = ui::MakeLabel(rt, "Counter", Place::At(Vec2(0.5f), Vec2(0, win.y * 0.5f - 130), Vec2(400, 60)),
                                "0/0", 44, ui::colors::kAccent);
  counter->bold = true;
  // The rows reach from -70 - 290 = -360 up to 220. That leaves 20 below the counter, whose lower
  // edge is at 240, and 40 above the window's bottom edge at -400.
  GameObject* rows = ui::MakeGroup(rt, "Rows", Place::At(Vec2(0.5f), Vec2(0, -70), Vec2(860, 580)));
  rows->AddComponent<ScrollContent>()->spacing = 10;

  auto* list = ManagerObject(s, "ScrollSectorsController")->AddComponent<ScrollSectorsController>();
  list->SectorForScrollPrefab = LoadTemplate(kSectorRowTemplate);
  list->contentPanel = &rows->GetTransform();
  list->_sectorsPanel = root;
  list->_counter = counter;
  // The click handlers live in the buttons, apart from the controller. They hold a Ref and test it
  // on each click, so a click does nothing once the Ref is empty. The other panels in this file
  // follow the same pattern.
  Ref<ScrollSectorsController> ref(list);
  MakeClose(rt, win, [ref] {
    if (ref) ref->Close();
  });
  // The list starts hidden; the HUD button below is wired to the controller's Open, the close
  // button to its Close.
  root->SetActive(false);

  // FitBetween looks this group up as "HUD/Sectors". It shares anchor, height and size with the
  // menu group, which sits at x = -60: the 140 between them less the width of 110 leaves a gap of
  // 30.
  GameObject* group = ui::MakeGroup(s.hud->GetTransform(), "Sectors",
                                    Place::At(Vec2(1, 1), Vec2(-200, -40), Vec2(110, 110)));
  Button* open = ui::MakeButton(group->GetTransform(), "Open", Place::Fill(0), "", ui::colors::kAccent, [ref] {
    if (ref) ref->Open();
  });
  ui::MakeIcon(open->Object().GetTransform(), "_Icon", Place::Fill(18), "list");
  return list;
}

// The panel component gets the confirm button, the caption and the timer separately, so it can
// switch between offering the respawn and counting down the cooldown.
RefreshPanel* BuildRespawnPanel(MainScene& s, const GuidanceValues& values) {
  const Vec2 win(820, 480);
  GameObject* root = MakeModal("RespawnPanel", 25, win, "RespawnTitle");
  Transform& rt = root->GetTransform();
  ui::MakeLocalizedLabel(rt, "_Info", Place::At(Vec2(0.5f), Vec2(0, 40), Vec2(720, 110)), "RespawnInfo", 36,
                         ui::colors::kTextDark);
  auto* panel = ManagerObject(s, "RefreshPanel")->AddComponent<RefreshPanel>();
  Ref<RefreshPanel> ref(panel);
  // One place for three widgets: button, caption and timer. Moving the button through this
  // constant keeps the two texts on it, which matters because they are its siblings and not its
  // children.
  const Place confirmPlace = Place::At(Vec2(0.5f), Vec2(0, -120), Vec2(380, 110));
  Button* confirm = ui::MakeButton(rt, "Confirm", confirmPlace, "", ui::colors::kGreen, [ref] {
    if (ref) ref->ConfirmRefresh();
  });
  // The caption and the timer lie over the confirm button (texts take no clicks).
  Text* caption = ui::MakeLocalizedLabel(rt, "Caption", confirmPlace, "Respawn", 44);
  caption->bold = true;
  Text* timer = ui::MakeLabel(rt, "Timer", confirmPlace, "00:00", 48);
  timer->bold = true;
  // The timer covers exactly the caption's place, so with both active the two texts would
  // overprint each other. The caption is the one shown at first.
  timer->Object().SetActive(false);
  MakeClose(rt, win, [ref] {
    if (ref) ref->HidePanel();
  });
  panel->cooldownTime = values.respawnCooldown;
  panel->panelObject = root;
  panel->confirmButton = confirm;
  panel->buttonTextObj = &caption->Object();
  panel->timerText = timer;
  return panel;
}

// The title is made here and not by MakeModal, because the panel needs the label's
// LocalizationParams and MakeModal returns just the root.
SectorCompletePanel* BuildSectorCompletePanel(MainScene& s) {
  const Vec2 win(820, 520);
  GameObject* root = MakeModal("SectorComplete", 30, win, "");
  Transform& rt = root->GetTransform();
  ui::MakeIcon(rt, "_Star", Place::At(Vec2(0.5f), Vec2(0, 150), Vec2(120, 120)), "star", ui::colors::kGold);
  Text* title = ui::MakeLocalizedLabel(rt, "Title", Place::At(Vec2(0.5f), Vec2(0, 30), Vec2(740, 90)),
                                       "SectorCompleteTitle", 50, ui::colors::kTextDark);
  title->bold = true;
  Text* reward = ui::MakeLocalizedLabel(rt, "Reward", Place::At(Vec2(0.5f), Vec2(0, -70), Vec2(740, 80)), "", 42,
                                        ui::colors::kAccent);
  auto* panel = ManagerObject(s, "SectorCompletePanel")->AddComponent<SectorCompletePanel>();
  Ref<SectorCompletePanel> ref(panel);
  MakeClose(rt, win, [ref] {
    if (ref) ref->CloseSector();
  });
  panel->panel = root;
  // The panel gets the localization components instead of the texts: parameters for the title, and
  // for the reward both the term and its parameters. This relies on MakeLocalizedLabel attaching
  // Localize and LocalizationParams to the label's object.
  panel->_sectorName = title->Object().GetComponent<LocalizationParams>();
  panel->_reward = reward->Object().GetComponent<Localize>();
  panel->_rewardLPM = reward->Object().GetComponent<LocalizationParams>();
  return panel;
}

// Builds the modal and spreads its controls over several components, each of which gets pointers
// to its own widgets: language, audio, consent, progress transfer and player options. The audio
// manager and the consent controller are looked up, not created, so they must exist before this
// runs.
void BuildMenu(MainScene& s) {
  // 1400 wide: inside a 4:3 screen (1440 reference units across) with a margin.
  const Vec2 win(1400, 860);
  GameObject* root = MakeModal("Menu", 40, win, "Menu");
  Transform& rt = root->GetTransform();
  auto* menu = ManagerObject(s, "UIMenuPanel")->AddComponent<UIMenuPanel>();
  menu->_panelMenu = root;
  Ref<UIMenuPanel> menuRef(menu);

  // Two columns of labelled lines: the game's settings on the left, the player's on the right.
  // `column` is -1 or 1, `y` from the window's centre.
  auto label = [&](const char* name, const char* term, int column, float y) {
    // The offsets fit a label 310 wide beside a control 330 wide. Left column: the label is
    // centred at -340 - 175 = -515 and spans -670 to -360, the control spans -340 to -10. Right
    // column: the label spans 25 to 335, the control 340 to 670. Both outer edges stay 30 inside
    // the window's half width of 700.
    ui::MakeLocalizedLabel(rt, name, Place::At(Vec2(0.5f), Vec2(column * 340.f - (column < 0 ? 175 : 160), y), Vec2(310, 70)),
                           term, 38, ui::colors::kTextDark, TextAlign::Left);
  };
  // Buttons use the default height of 90; sliders ask for 40 and so stay centred on the same line
  // as their label.
  auto control = [&](int column, float y, float height = 90) {
    return Place::At(Vec2(0.5f), Vec2(column * 340.f + 165, y), Vec2(330, height));
  };
  auto slider = [&](const char* name, int column, float y) {
    // Sliders are created with the range 0 to 1, the one for the field of view included, so a
    // position of 0.5 is not itself an angle.
    Slider* sl = ui::MakeSlider(rt, name, control(column, y, 40), 0, 1, ui::colors::kGreen, true);
    return sl;
  };
  auto toggle = [&](const char* name, int column, float y, std::function<void()> onClick) {
    // A toggle is a plain button that holds no state. The component behind onClick keeps the
    // state, and the caller adds the caption that shows it.
    return ui::MakeButton(rt, name, control(column, y), "", ui::colors::kAccent, std::move(onClick));
  };

  label("LanguageLabel", "Language", -1, 230);
  auto* lang = ManagerObject(s, "LocalizationChanges")->AddComponent<LocalizationChanges>();
  Ref<LocalizationChanges> langRef(lang);
  Button* language = toggle("Language", -1, 230, [langRef] {
    if (langRef) langRef->ChangeLacalize();
  });
  // The caption is a plain label, not a localized one, and its text is left to the component that
  // receives it here.
  lang->_langText = ui::MakeLabel(language->Object().GetTransform(), "Caption", Place::Fill(8), "", 38);

  label("MusicLabel", "Music", -1, 110);
  Slider* music = slider("Music", -1, 110);
  label("EffectsLabel", "Effects", -1, -10);
  Slider* effects = slider("Effects", -1, -10);
  // The audio manager binds the two volumes to these sliders on its start.
  if (auto* audio = FindObjectOfType<AudioManager>(true)) {
    // Without an audio manager in the scene the sliders are still built and shown, but nothing is
    // bound to them here. The effects slider goes into the field volumeSlider.
    audio->musicSlider = music;
    audio->volumeSlider = effects;
  }

  // Created without a click handler, unlike the other buttons of the menu.
  Button* privacy = ui::MakeButton(rt, "Privacy", Place::At(Vec2(0.5f), Vec2(-340, -150), Vec2(480, 96)), "",
                                   ui::colors::kGreen, nullptr);
  ui::MakeLocalizedLabel(privacy->Object().GetTransform(), "Caption", Place::Fill(8), "Privacy", 38);
  // The consent controller binds the privacy button on its start.
  if (auto* consent = FindObjectOfType<ConsentController>(true)) consent->privacyButton = privacy;

  // Moving progress: export to a file, import a dropped one (or the file in the data folder).
  auto* transfer = ManagerObject(s, "ProgressTransfer")->AddComponent<ProgressTransfer>();
  Ref<ProgressTransfer> transferRef(transfer);
  // Export and import share the width of the privacy button above them, which spans -580 to -100:
  // export takes -580 to -350, import -330 to -100, with 20 between them.
  Button* exportButton = ui::MakeButton(rt, "Export", Place::At(Vec2(0.5f), Vec2(-465, -270), Vec2(230, 96)), "",
                                        ui::colors::kGreen, [transferRef] {
                                          if (transferRef) transferRef->Export();
                                        });
  ui::MakeLocalizedLabel(exportButton->Object().GetTransform(), "Caption", Place::Fill(8), "ExportProgress", 30);
  Button* importButton = ui::MakeButton(rt, "Import", Place::At(Vec2(0.5f), Vec2(-215, -270), Vec2(230, 96)), "",
                                        ui::colors::kGreen, [transferRef] {
                                          if (transferRef) transferRef->Import();
                                        });
  ui::MakeLocalizedLabel(importButton->Object().GetTransform(), "Caption", Place::Fill(8), "ImportProgress", 30);
  transfer->status = ui::MakeLabel(rt, "Transfer", Place::At(Vec2(0.5f), Vec2(-340, -360), Vec2(640, 60)), "", 24,
                                   ui::colors::kTextDark);
  {
    // The import question is a root canvas of its own, not a child of the menu's, and its order of
    // 45 puts it over the menu's 40. It has two ways out: the confirm button calls Confirm, the
    // close button calls Cancel.
    const Vec2 qwin(1100, 560);
    GameObject* ask = MakeModal("ImportProgress", 45, qwin, "ImportTitle");
    Transform& at = ask->GetTransform();
    transfer->question = ui::MakeLabel(at, "Info", Place::At(Vec2(0.5f), Vec2(0, 30), Vec2(960, 250)), "", 32,
                                       ui::colors::kTextDark);
    Button* yes = ui::MakeButton(at, "Confirm", Place::At(Vec2(0.5f), Vec2(0, -190), Vec2(420, 100)), "",
                                 ui::colors::kGreen, [transferRef] {
                                   if (transferRef) transferRef->Confirm();
                                 });
    ui::MakeLocalizedLabel(yes->Object().GetTransform(), "Caption", Place::Fill(8), "Replace", 40);
    MakeClose(at, qwin, [transferRef] {
      if (transferRef) transferRef->Cancel();
    });
    // Hidden until an import needs an answer; confirmPanel gives the transfer component the object
    // to switch.
    ask->SetActive(false);
    transfer->confirmPanel = ask;
  }

  // The player's options.
  auto* options = ManagerObject(s, "PlayerOptionsUI")->AddComponent<PlayerOptionsUI>();
  Ref<PlayerOptionsUI> opt(options);
  // The value label fills the slider it is made under, so the number is drawn over the bar and
  // moves with it.
  auto valueLabel = [](Slider* sl) {
    return ui::MakeLabel(sl->Object().GetTransform(), "Value", Place::Fill(0), "", 30);
  };
  // The five lines of the right column are 120 apart, from 230 down to -250. Buttons of 90 leave
  // 30 between two lines, and the last one ends at -295, well above the window's bottom edge at
  // -430.
  label("LookSensitivityLabel", "LookSensitivity", 1, 230);
  options->lookSensitivity = slider("LookSensitivity", 1, 230);
  // The slider is read back from the options component, so the line above must run first.
  options->lookSensitivityValue = valueLabel(options->lookSensitivity.Get());
  label("InvertLookLabel", "InvertLook", 1, 110);
  options->invertLook = toggle("InvertLook", 1, 110, [opt] {
    if (opt) opt->ToggleInvertLook();
  });
  // An on/off caption is localized and its Localize is handed over, so that the term can be
  // exchanged and the text follows the language. The frame rate's caption below is a bare number
  // and needs just the text.
  options->invertLookCaption = ui::MakeLocalizedLabel(options->invertLook->Object().GetTransform(), "Caption",
                                                      Place::Fill(8), "Off", 38)
                                   ->Object()
                                   .GetComponent<Localize>();
  label("FieldOfViewLabel", "FieldOfView", 1, -10);
  options->fieldOfView = slider("FieldOfView", 1, -10);
  options->fieldOfViewValue = valueLabel(options->fieldOfView.Get());
  label("FrameRateLabel", "FrameRate", 1, -130);
  options->frameRate = toggle("FrameRate", 1, -130, [opt] {
    if (opt) opt->ToggleFrameRate();
  });
  options->frameRateCaption = ui::MakeLabel(options->frameRate->Object().GetTransform(), "Caption",
                                            Place::Fill(8), "30", 38);
  label("ColorBlindCrosshairLabel", "ColorBlindCrosshair", 1, -250);
  options->colorBlindCrosshair = toggle("ColorBlindCrosshair", 1, -250, [opt] {
    if (opt) opt->ToggleColorBlindCrosshair();
  });
  options->colorBlindCaption = ui::MakeLocalizedLabel(options->colorBlindCrosshair->Object().GetTransform(),
                                                      "Caption", Place::Fill(8), "Off", 38)
                                   ->Object()
                                   .GetComponent<Localize>();

  // Closing the menu keeps what was changed in it.
  MakeClose(rt, win, [menuRef] {
    if (menuRef) menuRef->OpenPanel(false);
    // A static call outside the test of menuRef, so the options are saved on a click even if the
    // menu component is gone.
    PlayerOptionsUI::Save();
  });
  root->SetActive(false);

  // FitBetween looks this group up as "HUD/Menu"; the name has to match the path in
  // BuildSectorPanels.
  GameObject* group = ui::MakeGroup(s.hud->GetTransform(), "Menu",
                                    Place::At(Vec2(1, 1), Vec2(-60, -40), Vec2(110, 110)));
  Button* open = ui::MakeButton(group->GetTransform(), "Open", Place::Fill(0), "", ui::colors::kPanel,
                                [menuRef] {
                                  if (menuRef) menuRef->OpenPanel(true);
                                });
  ui::MakeIcon(open->Object().GetTransform(), "_Icon", Place::Fill(18), "gear");
}

// The hint line over the HUD, low in the middle above the tool slots.
HintManager* BuildHints(MainScene& s) {
  GameObject* panel = ui::MakePanel(s.hud->GetTransform(), "Hint",
                                    Place::At(Vec2(0.5f, 0), Vec2(0, 410), Vec2(900, 96)),
                                    Color{0.1f, 0.07f, 0.04f, 0.85f}, 30);
  ui::MakeIcon(panel->GetTransform(), "_Icon", Place::At(Vec2(0, 0.5f), Vec2(56, 0), Vec2(60, 60)), "finger");
  // The anchors span the whole panel, so the size is a difference from the panel's: 900 - 140 =
  // 760 wide and 96 - 16 = 80 high. Shifted 40 to the right, the text starts 110 from the left
  // edge, clear of the icon that ends at 86, and stops 30 before the right edge.
  Text* text = ui::MakeLocalizedLabel(panel->GetTransform(), "Text",
                                      Place{Vec2(0), Vec2(1), Vec2(0.5f), Vec2(40, 0), Vec2(-140, -16)}, "", 42,
                                      ui::colors::kGold);
  text->bold = true;
  auto* hints = ManagerObject(s, "HintManager")->AddComponent<HintManager>();
  hints->hintPanel = panel;
  hints->hintText = text->Object().GetComponent<Localize>();
  // Hidden at the start; HintManager has the panel and the text's Localize and can show a hint by
  // its term.
  panel->SetActive(false);
  return hints;
}

// The marker to the nearest trash can: an arrow over a trash icon, the distance below.
GuideMarkers* BuildMarkers(MainScene& s) {
  // The parts are children of this group, and GuideMarkers gets the group's Widget, so moving that
  // one widget carries arrow, icon and distance along. The centre of the screen is just the
  // starting place.
  GameObject* marker = ui::MakeGroup(s.hud->GetTransform(), "Marker", Place::At(Vec2(0.5f), Vec2(0), Vec2(150, 190)));
  ui::MakePanel(marker->GetTransform(), "_Back", Place::At(Vec2(0.5f), Vec2(0, 10), Vec2(130, 170)),
                Color{0.1f, 0.07f, 0.04f, 0.8f}, 26);
  Text* arrow = ui::MakeLabel(marker->GetTransform(), "Arrow", Place::At(Vec2(0.5f), Vec2(0, 60), Vec2(110, 60)), "↓",
                              54, ui::colors::kGold);
  arrow->bold = true;
  ui::MakeIcon(marker->GetTransform(), "_Icon", Place::At(Vec2(0.5f), Vec2(0, 2), Vec2(64, 64)), "trash");
  Text* distance = ui::MakeLocalizedLabel(marker->GetTransform(), "Distance",
                                          Place::At(Vec2(0.5f), Vec2(0, -50), Vec2(130, 44)), "Meters", 32);
  auto* markers = ManagerObject(s, "GuideMarkers")->AddComponent<GuideMarkers>();
  markers->marker = marker->GetComponent<Widget>();
  markers->arrow = arrow;
  markers->distance = distance->Object().GetComponent<LocalizationParams>();
  marker->SetActive(false);
  return markers;
}

// Gives an empty string both for no sector and for a sector without data. The "sectors" section in
// BuildFlow.cpp differs here: it falls back to the object's name. Callers that must tell "no
// sector" apart test the pointer first and write null.
const char* SectorNameOf(Sector* sector) {
  const SectorData* d = sector ? sector->GetSectorData() : nullptr;
  return d ? d->SectorName().c_str() : "";
}

// The callbacks run when a dump is taken, not now. Managers are therefore looked up through their
// static instance inside each callback, and a missing one gives null instead of an object. Scripts
// that read the dump depend on the key names.
void RegisterGuidanceDump(TutorialManager* tutorial, LeafFinder* finder) {
  Debug::RegisterDumpSection(
      "tutorial",
      [] {
        TutorialManager* t = TutorialManager::Instance;
        if (!t) return Json(nullptr);
        return Json{{"ended", t->IsTutorEnd},
                    {"counter", t->leafCounter},
                    {"wallVisible", t->WallVisible()},
                    {"text", t->_leafText ? Json(t->_leafText->text) : Json(nullptr)},
                    {"started", t->Started()}};
      },
      tutorial);
  // The leaf finder is reached through a captured Ref instead of a static instance. Its section is
  // null in two cases: the finder is gone, or it is showing no sector.
  Ref<LeafFinder> f(finder);
  Debug::RegisterDumpSection(
      "leafFinder",
      [f] {
        if (!f || !f->ShownSector()) return Json(nullptr);
        return Json{{"sector", SectorNameOf(f->ShownSector())}, {"count", f->ShownCount()}};
      },
      finder);
  Debug::RegisterDumpSection("sectorPanels", [] {
    SectorUIManager* m = SectorUIManager::Instance;
    if (!m) return Json(nullptr);
    Json panels = Json::array();
    for (const auto& [sector, panel] : m->_sectorPanels) {
      // An entry may outlive its panel; such entries are left out, so the array can be shorter
      // than the map.
      if (!panel) continue;
      // The button is optional: "respawn" is false both when there is none and when it is switched
      // off.
      const GameObject* button = panel->autoCompleteButton.Get();
      panels.push_back(Json{{"sector", SectorNameOf(sector.Get())},
                            {"visible", panel->Object().ActiveSelf()},
                            {"physical", panel->IsPhysicalSector()},
                            {"timer", panel->timer},
                            {"respawn", button && button->ActiveSelf()},
                            {"wobbling", panel->IsWobbling()}});
    }
    // No current sector is written as null, which keeps it apart from a sector whose name is
    // empty.
    Sector* current = m->CurrentPhysicalSector();
    return Json{{"current", current ? Json(SectorNameOf(current)) : Json(nullptr)},
                {"panels", std::move(panels)}};
  });
  Debug::RegisterDumpSection("respawn", [] {
    RefreshPanel* r = RefreshPanel::Instance;
    if (!r) return Json(nullptr);
    return Json{{"cooldown", r->_currentCooldown},
                {"target", r->_targetSector ? Json(SectorNameOf(r->_targetSector.Get())) : Json(nullptr)}};
  });
  Debug::RegisterDumpSection("sectorList", [] {
    ScrollSectorsController* c = ScrollSectorsController::Inctance;
    if (!c) return Json(nullptr);
    // "rows" is the number of entries the controller holds, whether or not the list is open.
    return Json{{"completed", c->sectorsProgress}, {"rows", c->_sectorForScrolls.size()}};
  });
  Debug::RegisterDumpSection("hints", [] {
    HintManager* h = HintManager::Instance;
    if (!h) return Json(nullptr);
    Json done = Json::array();
    // The loop casts 0 up to kHintCount - 1 to Hint, so the enum's real hints must run from 0
    // without gaps. A hint numbered beyond that would be missing from "done".
    for (int i = 0; i < HintManager::kHintCount; ++i)
      if (h->IsDone(static_cast<HintManager::Hint>(i)))
        done.push_back(HintManager::HintName(static_cast<HintManager::Hint>(i)));
    const HintManager::Hint shown = h->Shown();
    return Json{{"shown", shown == HintManager::Hint::None ? Json(nullptr) : Json(HintManager::HintName(shown))},
                {"done", std::move(done)}};
  });
  Debug::RegisterDumpSection("markers", [] {
    // Stays null when there is no GuideMarkers or its marker is not visible, so the fields below
    // describe a marker in use.
    Json trash = nullptr;
    if (const GuideMarkers* g = GuideMarkers::Instance; g && g->Current().visible) {
      const GuideMarkers::State& m = g->Current();
      trash = Json{{"kind", m.kind},
                   {"target", Json::array({m.target.x, m.target.y, m.target.z})},
                   {"distance", m.distance},
                   {"onScreen", m.onScreen},
                   {"offset", Json::array({m.offset.x, m.offset.y})},
                   {"arrow", m.arrow}};
    }
    // Where each sector of the level lies from the player, as the sector list shows it.
    Json sectors = Json::array();
    // Without a player or a sector manager "sectors" is an empty array, not null: a bearing needs
    // the player's position and facing.
    const PlayerController* pc = PlayerController::Instance;
    if (SectorsManager::Instance && pc) {
      const Transform& body = pc->GetTransform();
      for (const Ref<Sector>& ref : SectorsManager::Instance->_sectors) {
        Sector* sector = ref.Get();
        if (!sector) continue;
        const wayfinding::Bearing b = wayfinding::BearingToSector(body.Position(), body.Forward(), *sector);
        // "done" asks for full progress, not for autoCompleteThreshold: with the default of 0.95,
        // a sector at 0.97 is past the threshold for the respawn button and still not done.
        sectors.push_back(Json{{"name", SectorNameOf(sector)},
                               {"done", sector->GetCollectionProgress() >= 1.f},
                               {"inside", b.inside},
                               {"distance", b.distance},
                               {"arrow", b.arrow}});
      }
    }
    return Json{{"trash", std::move(trash)}, {"sectors", std::move(sectors)}};
  });
  Debug::RegisterDumpSection("sectorComplete", [] {
    SectorCompletePanel* p = SectorCompletePanel::Instance;
    if (!p) return Json(nullptr);
    return Json{{"queued", p->QueuedCount()}};
  });
  Debug::RegisterDumpSection("language", [] {
    // The language is read after the check that the sources are loaded; until then the section is
    // null.
    return Json(Localization::SourcesLoaded() ? Json(Localization::CurrentLanguage()) : Json(nullptr));
  });
}

}  // namespace

// The order matters. Templates are registered before the builders load them, the scene values are
// read before the panels that take them, and the list exists before it is handed to the sector
// manager. That manager is created by BuildFlow, so BuildFlow has to run first for the list to be
// connected. s.hud must be set, as the builders use it without a test. Most returned components
// are dropped here because the dump finds them through their static instances.
void BuildGuidance(MainScene& s) {
  RegisterGuidanceTemplates();
  const GuidanceValues values = ReadGuidanceValues();
  LeafFinder* finder = BuildSectorPanels(s, values);
  ScrollSectorsController* list = BuildSectorList(s);
  BuildRespawnPanel(s, values);
  BuildSectorCompletePanel(s);
  BuildMenu(s);
  // The sector manager hands its sectors to the list when a level is set up.
  if (auto* sectors = FindObjectOfType<SectorsManager>(true)) sectors->sectorsController = list;
  // Kept in a variable because the "tutorial" dump section is registered with this component as
  // its owner.
  auto* tutorial = ManagerObject(s, "TutorialManager")->AddComponent<TutorialManager>();
  BuildHints(s);
  BuildMarkers(s);
  RegisterGuidanceDump(tutorial, finder);
}

}  // namespace ms
