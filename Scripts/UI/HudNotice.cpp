/*
 * Keeps a list of keyed notices and shows the last one on a single label. Post, Clear and running
 * out of time change the list, and Refresh then brings label and panel into line with it. Terms
 * are stored rather than finished text, so a language change needs only another Refresh.
 */
#include "Scripts/UI/HudNotice.h"

#include <algorithm>

#include "Scripts/UI/WidgetFactory.h"
#include "platform/localization.h"

namespace ms {

HudNotice* HudNotice::Instance = nullptr;

void HudNotice::OnCreate() { Instance = this; }

void HudNotice::OnStart() {
  if (!_subscribed) {
    _languageSub = Localization::LanguageChanged().Add([this] { Refresh(); });
    _subscribed = true;
  }
  Refresh();
}

void HudNotice::OnDestroy() {
  if (_subscribed) Localization::LanguageChanged().Remove(_languageSub);
  _subscribed = false;
  if (Instance == this) Instance = nullptr;
}

void HudNotice::Post(const std::string& key, const std::string& term,
                     const std::map<std::string, std::string>& params, float seconds) {
  // Removing the old entry first keeps each key unique and makes a repeated post the newest, so it
  // comes to the front again.
  _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.key == key; }),
                 _entries.end());
  // A negative time becomes 0, which means no limit.
  _entries.push_back(Entry{key, term, params, seconds > 0 ? seconds : 0});
  Refresh();
}

void HudNotice::Clear(const std::string& key) {
  const size_t before = _entries.size();
  _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.key == key; }),
                 _entries.end());
  if (_entries.size() != before) Refresh();
}

bool HudNotice::IsPosted(const std::string& key) const {
  return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.key == key; });
}

std::string HudNotice::Shown() const {
  if (_entries.empty()) return "";
  const Entry& e = _entries.back();
  return Localization::ApplyParameters(Localization::GetText(e.term), e.params);
}

void HudNotice::OnUpdate() {
  bool changed = false;
  // Unscaled time lets notices run out even while the game's time scale is zero.
  const float dt = Time::UnscaledDeltaTime();
  for (auto it = _entries.begin(); it != _entries.end();) {
    // An entry at 0 fails the first test and is never counted down; timed ones also run while a
    // newer notice covers them.
    if (it->secondsLeft > 0 && (it->secondsLeft -= dt) <= 0) {
      it = _entries.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  if (changed) Refresh();
}

void HudNotice::Refresh() {
  const std::string line = Shown();
  if (Text* t = label.Get()) t->text = line;
  // An empty line hides the panel, whether the list is empty or the text itself came out empty.
  if (GameObject* p = panel.Get()) p->SetActive(!line.empty());
}

HudNotice* HudNotice::Build(GameObject& hud) {
  using ui::Place;
  // Below the top row (the coins and bag, the sector panel, the list and menu buttons) and above
  // the hint in the middle, on every screen shape.
  GameObject* p = ui::MakePanel(hud.GetTransform(), "Notice", Place::At(Vec2(0.5f, 1), Vec2(0, -350), Vec2(1240, 76)),
                                Color{0.55f, 0.12f, 0.1f, 0.94f});
  p->GetComponent<Image>()->raycastTarget = false;  // never stands in front of a button
  Text* t = ui::MakeLabel(p->GetTransform(), "Text", Place::Fill(12), "", 32);
  // Hidden until the first Refresh that has a line to show.
  p->SetActive(false);
  auto* n = hud.AddComponent<HudNotice>();
  n->panel = p;
  n->label = t;
  return n;
}

}  // namespace ms
