// The player rig and its tools in the Main scene: the body with its character controller and
// camera, the hand vacuum, the rake with its head and resting pose, the blower with its
// nozzle, the crosshair, the action button with its icon, the look-ahead, and the audio
// manager with the sound table. Also the state dump sections of these parts.
#include <cmath>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/GameLayers.h"
#include "Scripts/InteractIconController.h"
#include "Scripts/Player/PlayerController.h"
#include "Scripts/PlayerInteractRaycast.h"
#include "Scripts/Scenes/MainScene.h"
#include "Scripts/Tools/Hand/LeafVacuum.h"
#include "Scripts/Tools/LeafBlower/LeafBlower.h"
#include "Scripts/Tools/Rake/LeafRakeRaycast.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/UI/CursorColorManager.h"
#include "Scripts/UI/WidgetFactory.h"
#include "platform/audio.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace ms {

namespace {

constexpr float kEyeHeight = 1.6f;
constexpr const char* kSoundTable = "Data/Sounds";

// Sprite names of the action icon and the crosshair.
constexpr const char* kHandSprite = "icon_hand";
constexpr const char* kRakeSprite = "icon_rake";
constexpr const char* kBlowerSprite = "icon_blower";
constexpr const char* kFingerSprite = "icon_finger";
constexpr const char* kCrosshairSprite = "crosshair";

GameObject* Shape(Transform& parent, const char* name, ShapeKind kind, Vec3 pos, Vec3 size,
                  Color color, Vec3 eulerDeg = Vec3(0)) {
  GameObject* o = CreateObject(name, &parent);
  o->GetTransform().SetLocalPosition(pos);
  o->GetTransform().SetLocalEulerAngles(eulerDeg);
  auto* r = o->AddComponent<ShapeRenderer>();
  r->shape = kind;
  r->size = size;
  r->color = color;
  return o;
}

Json Vec3Json(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// A finite float for the dump (JSON has no NaN).
Json Num(float v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

void RegisterDump(MainScene& s, AudioManager* audio, CursorColorManager* cursor,
                  InteractIconController* icon) {
  Ref<ToolManager> tm(s.toolManager);
  Debug::RegisterDumpSection(
      "tools",
      [tm]() -> Json {
        if (!tm) return nullptr;
        return {{"current", ToolTypeName(tm->currentTool)},
                {"rakeUnlocked", tm->isRakeUnlocked},
                {"blowerUnlocked", tm->isBlowerUnlocked},
                {"busy", tm->isBusy},
                {"holdingBag", tm->isHoldingBag},
                {"actionDown", tm->isActionDown},
                {"actionHeld", tm->isActionHeld},
                // The tool model shown in the player's hand ("" while none is).
                {"model", tm->handModel && tm->handModel->ActiveSelf()       ? "Hand"
                          : tm->rakeModel && tm->rakeModel->ActiveSelf()     ? "Rake"
                          : tm->blowerModel && tm->blowerModel->ActiveSelf() ? "Blower"
                                                                             : ""}};
      },
      s.toolManager);
  Ref<LeafVacuum> hand(s.hand);
  Debug::RegisterDumpSection(
      "hand",
      [hand]() -> Json {
        if (!hand) return nullptr;
        return {{"leavesPerClick", hand->leavesPerClick},
                {"pickupCooldown", Num(hand->pickupCooldown)},
                {"suckRadius", Num(hand->suckRadius)},
                {"vacuumRange", Num(hand->vacuumRange)},
                {"isAutoClickUnlocked", hand->isAutoClickUnlocked},
                {"flySpeed", Num(hand->flySpeed)},
                {"timeToDisappear", Num(hand->timeToDisappear)},
                {"enabled", hand->Enabled()}};
      },
      s.hand);
  Ref<LeafRakeRaycast> rake(s.rake);
  Debug::RegisterDumpSection(
      "rake",
      [rake]() -> Json {
        if (!rake) return nullptr;
        Json j = {{"rakeRadius", Num(rake->rakeRadius)},
                  {"pullForce", Num(rake->pullForce)},
                  {"rakeMaxAimDistance", Num(rake->rakeMaxAimDistance)},
                  {"scrapeDistance", Num(rake->scrapeDistance)},
                  {"pullTime", Num(rake->pullTime)},
                  {"returnTime", Num(rake->returnTime)},
                  {"isScraping", rake->isScraping},
                  {"canRake", rake->canRake},
                  {"enabled", rake->Enabled()}};
        if (rake->rakeVisual) j["head"] = Vec3Json(rake->rakeVisual->Position());
        return j;
      },
      s.rake);
  Ref<LeafBlower> blower(s.blower);
  Debug::RegisterDumpSection(
      "blower",
      [blower]() -> Json {
        if (!blower) return nullptr;
        return {{"blowForce", Num(blower->blowForce)},
                {"blowRadius", Num(blower->blowRadius)},
                {"blowAngle", Num(blower->blowAngle)},
                {"liftForce", Num(blower->liftForce)},
                {"isBlowing", blower->IsBlowing()},
                {"enabled", blower->Enabled()}};
      },
      s.blower);
  Ref<PlayerController> pc(s.playerController);
  Debug::RegisterDumpSection(
      "player",
      [pc]() -> Json {
        if (!pc) return nullptr;
        return {{"position", Vec3Json(pc->GetTransform().Position())},
                {"yaw", Num(pc->Yaw())},
                {"pitch", Num(pc->rotationX)},
                {"movingSpeed", Num(pc->movingSpeed)},
                {"grounded", pc->controller && pc->controller->IsGrounded()}};
      },
      s.playerController);
  Ref<CursorColorManager> cur(cursor);
  Debug::RegisterDumpSection(
      "cursor", [cur]() -> Json { return cur ? Json(CursorStateName(cur->State())) : Json(nullptr); },
      cursor);
  Ref<InteractIconController> ic(icon);
  Debug::RegisterDumpSection(
      "icon", [ic]() -> Json { return ic ? Json(IconTypeName(ic->CurrentIcon())) : Json(nullptr); },
      icon);
  Ref<AudioManager> am(audio);
  auto counts = [am](bool stops) -> Json {
    Json j = Json::object();
    if (!am) return j;
    const auto& c = stops ? am->StoppedCounts() : am->PlayedCounts();
    for (int i = 0; i < kSoundTypeCount; ++i)
      j[SoundTypeName(static_cast<SoundType>(i))] = c[static_cast<size_t>(i)];
    return j;
  };
  Debug::RegisterDumpSection("sounds", [counts] { return counts(false); }, audio);
  Debug::RegisterDumpSection("stopped", [counts] { return counts(true); }, audio);

  if (s.playerController) {
    Ref<PlayerController> placer(s.playerController);
    Debug::SetPlayerPlacer(
        [placer](Vec3 p, float yaw, float pitch) {
          if (placer) placer->Place(p, yaw, pitch);
        },
        s.playerController);
    Debug::SetPlayerAimer(
        [placer](Vec3 target) {
          if (placer) placer->Aim(target);
        },
        s.playerController);
  }
}

}  // namespace

void BuildPlayerAndTools(MainScene& s) {
  RegisterGameLayers();  // names the layers in this world (again, when the game already did)

  // The body: a capsule that walks, and the camera pivot at eye height.
  GameObject* player = CreateObject("Player");
  player->SetTag("Player");
  player->SetLayer(GameLayer::Player);
  player->AddComponent<CharacterController>();
  GameObject* cam = CreateObject("Camera", &player->GetTransform());
  cam->GetTransform().SetLocalPosition(Vec3(0, kEyeHeight, 0));
  cam->AddComponent<Camera>();
  cam->AddComponent<VirtualCamera>()->fieldOfView = 60.f;
  Transform& pivot = cam->GetTransform();
  auto* pc = player->AddComponent<PlayerController>();
  pc->playerCamera = &pivot;

  // The hand vacuum, held at the right of the view: a body with a handle, a clear dust bin
  // and a nozzle that points ahead and a little down; collected leaves fly into its mouth.
  GameObject* handModel = CreateObject("HandVacuum", &pivot);
  handModel->GetTransform().SetLocalPosition(Vec3(0.3f, -0.3f, 0.75f));
  Shape(handModel->GetTransform(), "Body", ShapeKind::Box, Vec3(0, 0, -0.06f), Vec3(0.11f, 0.12f, 0.22f),
        Color{0.22f, 0.62f, 0.55f, 1});
  Shape(handModel->GetTransform(), "Handle", ShapeKind::Box, Vec3(0, 0.09f, -0.08f), Vec3(0.035f, 0.06f, 0.14f),
        Color{0.18f, 0.18f, 0.2f, 1});
  Shape(handModel->GetTransform(), "Bin", ShapeKind::Cylinder, Vec3(0, -0.01f, 0.08f), Vec3(0.1f, 0.09f, 0.1f),
        Color{0.75f, 0.82f, 0.86f, 1}, Vec3(90, 0, 0));
  Shape(handModel->GetTransform(), "Nozzle", ShapeKind::Cylinder, Vec3(0, -0.03f, 0.21f), Vec3(0.05f, 0.2f, 0.05f),
        Color{0.2f, 0.2f, 0.22f, 1}, Vec3(100, 0, 0));
  GameObject* handTarget = CreateObject("HandTarget", &handModel->GetTransform());
  handTarget->GetTransform().SetLocalPosition(Vec3(0, -0.05f, 0.31f));
  auto* hand = player->AddComponent<LeafVacuum>();
  hand->playerCamera = &pivot;
  hand->targetPoint = &handTarget->GetTransform();

  // The rake: the head moves in the world; it rests low at the right of the view.
  GameObject* rakeRest = CreateObject("RakeRest", &pivot);
  rakeRest->GetTransform().SetLocalPosition(Vec3(0.45f, -0.7f, 1.1f));
  rakeRest->GetTransform().SetLocalEulerAngles(Vec3(-20, 0, 0));
  GameObject* rakeModel = CreateObject("Rake", &player->GetTransform());
  GameObject* head = Shape(rakeModel->GetTransform(), "Head", ShapeKind::Box, Vec3(0),
                           Vec3(0.7f, 0.05f, 0.1f), Color{0.55f, 0.36f, 0.2f, 1});
  Shape(head->GetTransform(), "Tines", ShapeKind::Box, Vec3(0, -0.04f, 0.03f),
        Vec3(0.66f, 0.06f, 0.02f), Color{0.35f, 0.35f, 0.38f, 1});
  Shape(head->GetTransform(), "Handle", ShapeKind::Cylinder, Vec3(0, 0.55f, -0.45f),
        Vec3(0.04f, 1.4f, 0.04f), Color{0.7f, 0.52f, 0.3f, 1}, Vec3(-50, 0, 0));
  head->GetTransform().SetPositionAndRotation(rakeRest->GetTransform().Position(),
                                              rakeRest->GetTransform().Rotation());
  auto* rake = player->AddComponent<LeafRakeRaycast>();
  rake->playerCamera = &pivot;
  rake->playerRoot = &player->GetTransform();
  rake->rakeVisual = &head->GetTransform();
  rake->rakeRestingPos = &rakeRest->GetTransform();

  // The blower, held at the right of the view; its nozzle points a little below the view so
  // that the ground right in front of the feet is in the stream.
  GameObject* blowerModel = CreateObject("Blower", &pivot);
  blowerModel->GetTransform().SetLocalPosition(Vec3(0.3f, -0.35f, 0.45f));
  Shape(blowerModel->GetTransform(), "Body", ShapeKind::Box, Vec3(0, 0, -0.1f),
        Vec3(0.18f, 0.22f, 0.3f), Color{0.85f, 0.45f, 0.12f, 1});
  Shape(blowerModel->GetTransform(), "Tube", ShapeKind::Cylinder, Vec3(0, -0.02f, 0.25f),
        Vec3(0.07f, 0.5f, 0.07f), Color{0.2f, 0.2f, 0.22f, 1}, Vec3(90, 0, 0));
  GameObject* nozzle = CreateObject("Nozzle", &blowerModel->GetTransform());
  nozzle->GetTransform().SetLocalPosition(Vec3(0, -0.02f, 0.5f));
  nozzle->GetTransform().SetLocalEulerAngles(Vec3(15, 0, 0));
  auto* blower = player->AddComponent<LeafBlower>();
  blower->nozzle = &nozzle->GetTransform();

  // The look-ahead of the action icon.
  auto* look = player->AddComponent<PlayerInteractRaycast>();
  look->rayOrigin = &pivot;
  look->interactableLayers = LayerMask::Of(GameLayer::Trash) | LayerMask::Of(GameLayer::Bag) |
                             LayerMask::Of(GameLayer::VacuumCleaner);

  // HUD: the crosshair in the middle, the action button at the bottom right.
  Transform& hud = s.hud->GetTransform();
  GameObject* crosshair = ui::MakeIcon(hud, "Crosshair", ui::Place::At(Vec2(0.5f), Vec2(0), Vec2(36, 36)),
                                       kCrosshairSprite, Color{1, 1, 1, 0.9f});
  GameObject* action = ui::MakePanel(hud, "Action",
                                     ui::Place::At(Vec2(1, 0), Vec2(-230, 230), Vec2(260, 260)),
                                     Color{1, 1, 1, 0.35f}, 130.f);
  auto* pointer = action->AddComponent<PointerArea>();
  GameObject* shadow = ui::MakeIcon(action->GetTransform(), "Shadow",
                                    ui::Place::At(Vec2(0.5f), Vec2(6, -6), Vec2(170, 170)), "",
                                    Color{0, 0, 0, 0.35f});
  GameObject* iconObj = ui::MakeIcon(hud, "Icon", ui::Place::At(Vec2(1, 0), Vec2(-230, 230), Vec2(170, 170)), "");

  // Managers.
  auto* tm = ManagerObject(s, "ToolManager")->AddComponent<ToolManager>();
  tm->handScript = hand;
  tm->rakeScript = rake;
  tm->blowerScript = blower;
  tm->handModel = handModel;
  tm->rakeModel = rakeModel;
  tm->blowerModel = blowerModel;
  // The tool in the hand casts its soft shadow onto the ground under the player's feet.
  for (GameObject* model : {handModel, rakeModel, blowerModel}) {
    auto* shade = model->AddComponent<ContactShadow>();
    shade->ground = &player->GetTransform();
    shade->strength = 0.35f;
    shade->spread = 1.6f;
  }
  tm->actionButton = pointer;

  auto* cursor = ManagerObject(s, "CursorColorManager")->AddComponent<CursorColorManager>();
  cursor->cursorImage = crosshair->GetComponent<Image>();

  auto* icon = ManagerObject(s, "InteractIconController")->AddComponent<InteractIconController>();
  icon->buttonImage = iconObj->GetComponent<Image>();
  icon->buttonImage2 = shadow->GetComponent<Image>();
  icon->handSprite = kHandSprite;
  icon->rakeSprite = kRakeSprite;
  icon->blowerSprite = kBlowerSprite;
  icon->fingerSprite = kFingerSprite;

  GameObject* audioObj = ManagerObject(s, "AudioManager");
  GameObject* musicObj = CreateObject("Music", &audioObj->GetTransform());
  auto* music = musicObj->AddComponent<AudioSource>();
  music->loop = true;
  auto* audio = audioObj->AddComponent<AudioManager>();
  SoundTable table = SoundTable::Load(kSoundTable);
  audio->sounds = std::move(table.sounds);
  audio->_musicAudioClip = table.music;
  audio->_musicSource = music;

  // Every level starts with the hand in use and the other tools put away.
  tm->UpdateToolState();

  s.player = player;
  s.cameraPivot = &pivot;
  s.playerController = pc;
  s.toolManager = tm;
  s.hand = hand;
  s.rake = rake;
  s.blower = blower;
  RegisterDump(s, audio, cursor, icon);
}

}  // namespace ms
