/*
 * Builds two full-screen panels out of plain widgets and connects their buttons to the ad service.
 * The service calls the hooks set by InstallAdPanels; each hook builds a root canvas, replacing a
 * panel of the same name. The video panel counts time in OnUpdate and redraws itself through
 * Refresh, and its close button reports the result under the show id it was given. The consent
 * panel holds no state of its own: its two buttons share one callback. Button handlers keep a Ref
 * to what they act on, so a click after the panel has gone does nothing.
 */
#include "engine/window/ad_panels.h"

#include <cmath>
#include <string>

#include "engine/services/ads_service.h"
#include "platform/localization.h"
#include "platform/ui.h"

namespace ms::engine {
namespace {

// The panels' words in the game's languages.
struct Words {
  const char* language;
  const char* adTitle;
  const char* rewardIn;     // followed by the seconds left
  const char* rewardReady;
  const char* consentTitle;
  const char* consentText;
  const char* accept;
  const char* decline;
};
// The first row is also the fallback, so English has to stay first. The language names are
// compared whole with what Localization reports.
constexpr Words kWords[] = {
    {"English", "Sponsored video", "Reward in", "Reward earned! Close to collect it", "Your privacy",
     "We show a video only when you ask for a reward. May our ad partner use your data to choose the videos you see?",
     "Yes, fine", "No, thanks"},
    {"Español", "Vídeo patrocinado", "Recompensa en", "¡Recompensa lista! Cierra para recogerla", "Tu privacidad",
     "Solo mostramos un vídeo cuando pides una recompensa. ¿Puede nuestro socio usar tus datos para elegir los vídeos?",
     "Sí, vale", "No, gracias"},
    {"Deutsch", "Gesponsertes Video", "Belohnung in", "Belohnung verdient! Schließen zum Einsammeln", "Deine Privatsphäre",
     "Wir zeigen ein Video nur, wenn du eine Belohnung möchtest. Darf unser Partner deine Daten zur Auswahl der Videos nutzen?",
     "Ja, gern", "Nein, danke"},
    {"Русский", "Рекламное видео", "Награда через", "Награда получена! Закройте, чтобы забрать", "Конфиденциальность",
     "Мы показываем видео, только когда вы просите награду. Может ли наш партнёр использовать ваши данные для подбора видео?",
     "Да, хорошо", "Нет, спасибо"},
};

const Words& CurrentWords() {
  // A panel may open before the localization sources are loaded; it is then in English.
  const std::string lang = Localization::SourcesLoaded() ? Localization::CurrentLanguage() : "English";
  for (const Words& w : kWords)
    if (lang == w.language) return w;
  return kWords[0];
}

GameObject* Node(GameObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
  GameObject* o = CreateObject(name, parent ? &parent->GetTransform() : nullptr);
  auto* w = o->AddComponent<Widget>();
  w->anchorMin = anchorMin;
  w->anchorMax = anchorMax;
  w->anchoredPosition = pos;
  w->sizeDelta = size;
  return o;
}
Image* Paint(GameObject* o, Color c, float radius = 0, const char* sprite = "") {
  auto* i = o->AddComponent<Image>();
  i->color = c;
  i->cornerRadius = radius;
  i->sprite = sprite;
  return i;
}
Text* Label(GameObject* o, const std::string& text, float size, Color c, bool bold = false) {
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = c;
  t->bold = bold;
  return t;
}
// A panel left over under the same name is destroyed first, since Refresh finds its widgets by
// path and two roots called "Ad" would make those paths ambiguous.
GameObject* Root(const std::string& name, int order) {
  if (GameObject* old = UI::Find(name)) Destroy(old);
  GameObject* root = CreateObject(name);
  root->AddComponent<Canvas>()->sortOrder = order;
  auto* w = root->AddComponent<Widget>();
  // Anchors from 0 to 1 with no extra size stretch the root over the whole canvas.
  w->anchorMin = Vec2(0);
  w->anchorMax = Vec2(1);
  w->sizeDelta = Vec2(0);
  root->KeepAcrossSceneLoads();
  return root;
}
// A button centred at `pos` from the middle of its parent.
Button* MakeButton(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, Color c, const std::string& caption,
                   std::function<void()> onClick) {
  GameObject* o = Node(parent, name, Vec2(0.5f), Vec2(0.5f), pos, size);
  Paint(o, c, 26);
  auto* b = o->AddComponent<Button>();
  b->onClick.Add(std::move(onClick));
  Label(Node(o, "Caption", Vec2(0), Vec2(1), Vec2(0), Vec2(-24, -16)), caption, 40, Color{1, 1, 1, 1}, true);
  return b;
}

}  // namespace

// Looks the widgets up by path on every call and skips a missing one, so renaming a node in
// ShowAdVideoPanel silently stops its updates.
void AdVideoPanel::Refresh() {
  const Words& w = CurrentWords();
  if (GameObject* c = UI::Find("Ad/Countdown")) {
    if (Text* t = c->GetComponent<Text>()) {
      // Rounded up so that the count starts at 5 and does not show 0: with 4.2 seconds elapsed,
      // 0.8 is left and the text says 1. At 5 the ready text takes over.
      const int left = static_cast<int>(std::ceil(kSeconds - elapsed));
      t->text = Done() ? std::string(w.rewardReady) : std::string(w.rewardIn) + " " + std::to_string(left);
    }
  }
  if (GameObject* b = UI::Find("Ad/Bar"))
    if (Slider* s = b->GetComponent<Slider>()) s->SetValueWithoutNotify(elapsed / kSeconds);
  if (GameObject* x = UI::Find("Ad/Close"))
    if (Image* i = x->GetComponent<Image>()) i->color = Done() ? Color{0.36f, 0.68f, 0.27f, 1} : Color{0.3f, 0.3f, 0.34f, 1};
}

void AdVideoPanel::OnUpdate() {
  // Capped at kSeconds, so the bar stops at exactly 1 and Done stays true. Unscaled time keeps the
  // countdown running while game time is slowed or stopped.
  elapsed = std::min(kSeconds, elapsed + Time::UnscaledDeltaTime());
  Refresh();
}

void AdVideoPanel::Close() {
  // A second click before the object is really gone must not report again.
  if (Object().IsBeingDestroyed()) return;
  auto& ads = World::Current().Get<AdsService>();
  // Earned has to go before closed, because the service drops reports for a show that is no longer
  // open.
  if (Done()) ads.ReportEarned(showId);
  ads.ReportClosed(showId);
  Destroy(&Object());
}

GameObject* ShowAdVideoPanel(int showId) {
  const Words& w = CurrentWords();
  GameObject* root = Root("Ad", 1000);
  Paint(Node(root, "Shade", Vec2(0), Vec2(1), Vec2(0), Vec2(0)), Color{0.05f, 0.04f, 0.08f, 1});
  GameObject* screen = Node(root, "Video", Vec2(0.5f), Vec2(0.5f), Vec2(0, 20), Vec2(1280, 720));
  Paint(screen, Color{0.17f, 0.2f, 0.38f, 1}, 28);
  Label(Node(screen, "Title", Vec2(0, 1), Vec2(1, 1), Vec2(0, -70), Vec2(-80, 90)), w.adTitle, 56,
         Color{1, 1, 1, 1}, true);
  Paint(Node(screen, "Play", Vec2(0.5f), Vec2(0.5f), Vec2(0, 70), Vec2(240, 240)), Color{1, 1, 1, 1}, 0, "play");
  // Three pictures at x -300, 0 and 300; the middle one is the coin and sits 30 lower, at y -220.
  for (int i = 0; i < 3; ++i)
    Paint(Node(screen, "Leaf" + std::to_string(i), Vec2(0.5f), Vec2(0.5f), Vec2(-300 + 300 * i, -190 - 30 * (i % 2)),
               Vec2(120, 120)),
          Color{1, 1, 1, 0.9f}, 0, i == 1 ? "coin" : "leaf");
  GameObject* bar = Node(root, "Bar", Vec2(0.5f, 0), Vec2(0.5f, 0), Vec2(0, 150), Vec2(1000, 28));
  Paint(bar, Color{1, 1, 1, 0.18f}, 14);
  // The bar only displays progress; the player must not be able to drag it.
  bar->AddComponent<Slider>()->interactable = false;
  Paint(Node(bar, "_Fill", Vec2(0), Vec2(1), Vec2(0), Vec2(0)), Color{1.f, 0.75f, 0.2f, 1}, 14);
  Label(Node(root, "Countdown", Vec2(0.5f, 0), Vec2(0.5f, 0), Vec2(0, 80), Vec2(1400, 70)), "", 40,
         Color{1, 1, 1, 1});
  auto* panel = root->AddComponent<AdVideoPanel>();
  panel->showId = showId;
  GameObject* close = Node(root, "Close", Vec2(1, 1), Vec2(1, 1), Vec2(-80, -80), Vec2(96, 96));
  Paint(close, Color{0.3f, 0.3f, 0.34f, 1}, 48);
  Ref<AdVideoPanel> ref(panel);
  close->AddComponent<Button>()->onClick.Add([ref] {
    if (AdVideoPanel* p = ref.Get()) p->Close();
  });
  // The cross covers part of the button, so it is taken out of hit testing to leave clicks to the
  // button.
  Paint(Node(close, "X", Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(60, 60)), Color{1, 1, 1, 1}, 0, "cross")->raycastTarget =
      false;
  // The countdown label was created empty; this fills it before the first OnUpdate.
  panel->Refresh();
  return root;
}

GameObject* ShowConsentPanel(std::function<void(ads::ConsentStatus)> answer) {
  const Words& w = CurrentWords();
  // One above the video's 1000, so the question lies on top when both are open.
  GameObject* root = Root("Consent", 1001);
  Paint(Node(root, "Shade", Vec2(0), Vec2(1), Vec2(0), Vec2(0)), Color{0, 0, 0, 0.55f});
  GameObject* box = Node(root, "Box", Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(1040, 560));
  Paint(box, Color{0.98f, 0.94f, 0.86f, 1}, 40);
  Label(Node(box, "Title", Vec2(0, 1), Vec2(1, 1), Vec2(0, -70), Vec2(-80, 80)), w.consentTitle, 54,
         Color{0.22f, 0.15f, 0.09f, 1}, true);
  Label(Node(box, "Text", Vec2(0, 0.5f), Vec2(1, 0.5f), Vec2(0, 40), Vec2(-140, 200)), w.consentText, 34,
         Color{0.35f, 0.25f, 0.15f, 1});
  // Both buttons need the same callback, so they share one copy instead of each holding its own.
  auto shared = std::make_shared<std::function<void(ads::ConsentStatus)>>(std::move(answer));
  Ref<GameObject> rootRef(root);
  auto choose = [shared, rootRef](ads::ConsentStatus s) {
    return [shared, rootRef, s] {
      GameObject* r = rootRef.Get();
      if (!r || r->IsBeingDestroyed()) return;
      // Destroyed before the answer is given: a further click on either button then stops at the
      // test above, so the callback runs at most once. An empty callback just closes the panel.
      Destroy(r);
      if (*shared) (*shared)(s);
    };
  };
  // On the lower part of the box (centred on the screen), as children of the root so that their
  // paths are Consent/Accept and Consent/Decline.
  MakeButton(root, "Accept", Vec2(230, -180), Vec2(400, 110), Color{0.36f, 0.68f, 0.27f, 1}, w.accept,
             choose(ads::ConsentStatus::Obtained));
  // The buttons are 400 wide and centred 230 to each side, which leaves a gap of 60 between them.
  MakeButton(root, "Decline", Vec2(-230, -180), Vec2(400, 110), Color{0.62f, 0.55f, 0.48f, 1}, w.decline,
             choose(ads::ConsentStatus::Denied));
  return root;
}

void InstallAdPanels(AdsService& ads) {
  ads.SetVideoPresenter([](int showId) { ShowAdVideoPanel(showId); });
  ads.SetConsentAsker([](std::function<void(ads::ConsentStatus)> answer) { ShowConsentPanel(std::move(answer)); });
}

}  // namespace ms::engine
