/*
 * Rebuilds the marker's whole state each frame and then copies it to the widgets. The bag, the
 * tools and the level's cans and zones decide the nearest target, which is projected into canvas
 * units to place the marker and pick its arrow. Without a player, a level or a live target the
 * fresh state stays invisible and the marker is hidden.
 */
#include "Scripts/UI/GuideMarkers.h"

#include <cmath>

#include "Scripts/Levels/LevelDescriptor.h"
#include "Scripts/Player/PlayerController.h"
#include "Scripts/Tools/Bag/BagManager.h"
#include "Scripts/Tools/ToolManager.h"
#include "Scripts/UI/Wayfinding.h"

namespace ms {

GuideMarkers* GuideMarkers::Instance = nullptr;

void GuideMarkers::OnCreate() {
  Instance = this;
  if (Widget* w = marker.Get()) w->Object().SetActive(false);
}

void GuideMarkers::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void GuideMarkers::OnUpdate() {
  State next;
  const BagManager* bag = BagManager::Instance;
  const ToolManager* tools = ToolManager::Instance;
  const PlayerController* pc = PlayerController::Instance;
  const LevelDescriptor* level = LevelDescriptor::Current;
  const bool carrying = tools && tools->isHoldingBag;
  // A capacity of zero would otherwise count as full, since 0 >= 0.
  const bool full = bag && bag->maxLeaves > 0 && bag->currentLeaves >= bag->maxLeaves;
  if (pc && level && (full || carrying)) {
    const Vec3 from = pc->GetTransform().Position();
    // Negative means no target found yet.
    float best = -1;
    auto consider = [&](const std::vector<Ref<Transform>>& list, const char* kind) {
      for (const Ref<Transform>& t : list) {
        if (!t) continue;
        const Vec3 d = t->Position() - from;
        // Height is ignored, so only ground distance decides; on a tie the earlier entry stays,
        // cans before zones.
        const float dist = std::sqrt(d.x * d.x + d.z * d.z);
        if (best >= 0 && dist >= best) continue;
        best = dist;
        next.kind = kind;
        next.target = t->Position();
        next.distance = dist;
      }
    };
    // A carried bag goes into a trash zone; a full bag is emptied at a can (or tied and thrown
    // into a zone once tying is open).
    if (!carrying) consider(level->trashCans, "TrashCan");
    if (carrying || (bag && bag->isTieBagUnlocked)) consider(level->trashZones, "TrashZone");
    next.visible = best >= 0;
  }
  if (next.visible) {
    const Vec2 screen = UI::ScreenSize();
    const float scale = UI::CanvasScale();
    // Pixels become canvas units here, with the reference size standing in when the scale is not
    // positive.
    const Vec2 canvas = scale > 0 ? screen / scale : Vec2(Canvas::kReferenceWidth, Canvas::kReferenceHeight);
    const wayfinding::ScreenPoint p =
        wayfinding::ProjectToScreen(next.target + Vec3(0, lift, 0), canvas, edgeMargin);
    next.onScreen = p.onScreen;
    next.offset = p.offset;
    next.arrow = p.onScreen ? "↓" : wayfinding::ArrowFor(p.direction);
  }
  _state = next;

  Widget* w = marker.Get();
  if (!w) return;
  if (w->Object().ActiveSelf() != _state.visible) w->Object().SetActive(_state.visible);
  if (!_state.visible) return;
  w->anchoredPosition = _state.offset;
  if (Text* a = arrow.Get(); a && a->text != _state.arrow) a->text = _state.arrow;
  const int metres = static_cast<int>(std::lround(_state.distance));
  // The text is set only when the rounded figure changes: 11.6 and 12.4 both read 12. The initial
  // -1 lets the first distance through.
  if (LocalizationParams* d = distance.Get(); d && metres != _shownMetres) {
    _shownMetres = metres;
    d->SetParameterValue("VALUE", std::to_string(metres));
  }
}

}  // namespace ms
