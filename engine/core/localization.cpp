// Localization: the language tables of content/Localization, the current language (kept in
// the preferences store under "Language"), and the components that keep texts translated.
//
//   content/Localization/languages.json  {"languages": ["English", ...], "default": "English"}
//   content/Localization/<Language>.json {"Term": "Text with {VALUE}", ...}
//
// Tables load on first use (or LoadSources); a fault in a file throws ContentError.
#include "platform/localization.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/world.h"
#include "platform/json.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/ui.h"

namespace ms {
namespace {

constexpr const char* kLanguageKey = "Language";

// The localization state of one world: the tables by language and then by term, and the language
// in use. The free functions below reach it through Loc or Loaded.
class LocalizationService : public engine::Service {
 public:
  bool loaded = false;
  std::vector<std::string> languages;  // enabled, in order
  std::string current;
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> tables;
  // GetText records each miss here, so a text that is refreshed often logs a missing term once per
  // language.
  std::unordered_set<std::string> warned;  // language + '\n' + term
  Event<> languageChanged;

  void Load();
  void EnsureLoaded() {
    if (!loaded) Load();
  }
  bool IsEnabled(const std::string& name) const {
    for (const auto& l : languages)
      if (l == name) return true;
    return false;
  }
};

// Reads the list, checks that the default is in it, and reads the tables of all listed languages,
// so a later switch of language needs no file. It does not raise languageChanged.
void LocalizationService::Load() {
  const std::string listPath = "Localization/languages";
  const Json& list = Resources::LoadJson(listPath);
  JsonReader r(list, Resources::FilePath(listPath));
  std::vector<std::string> langs;
  for (const JsonReader& e : r["languages"].Elements()) langs.push_back(e.String());
  if (langs.empty()) r["languages"].Fail("expected at least one language");
  const std::string def = r["default"].String();
  bool defOk = false;
  for (const auto& l : langs) defOk = defOk || l == def;
  if (!defOk) r["default"].Fail("the default language \"" + def + "\" is not in the list");

  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> read;
  for (const auto& lang : langs) {
    const std::string path = "Localization/" + lang;
    const Json& j = Resources::LoadJson(path);
    JsonReader t(j, Resources::FilePath(path));
    auto& table = read[lang];
    for (const std::string& term : t.Keys()) table[term] = t[term].String();
  }

  // Nothing in the service is touched until every file has been read. If a reader throws above,
  // the earlier tables, language and loaded flag stay as they were.
  languages = std::move(langs);
  tables = std::move(read);
  loaded = true;
  const std::string remembered = Prefs::GetString(kLanguageKey, "");
  // A remembered language that is no longer listed gives way to the default: with English and
  // German listed and "French" stored, current becomes the default. The stored preference is not
  // rewritten.
  current = IsEnabled(remembered) ? remembered : def;
}

// Loc gives the service without loading tables, enough for subscribing or asking whether they are
// loaded. Loaded is for whatever needs the languages or texts, and may throw on a faulty file.
LocalizationService& Loc() { return engine::World::Current().Get<LocalizationService>(); }
LocalizationService& Loaded() {
  LocalizationService& s = Loc();
  s.EnsureLoaded();
  return s;
}

}  // namespace

namespace Localization {

bool SourcesLoaded() { return Loc().loaded; }

// Calls Load even when the tables are already there, unlike EnsureLoaded.
void LoadSources() { Loc().Load(); }

std::vector<std::string> EnabledLanguages() { return Loaded().languages; }

std::string CurrentLanguage() { return Loaded().current; }

void SetCurrentLanguage(const std::string& name) {
  LocalizationService& s = Loaded();
  if (!s.IsEnabled(name)) return;
  // Stored before the comparison with the current language, so that picking the language already
  // in use as the default still records it as a choice.
  Prefs::SetString(kLanguageKey, name);
  Prefs::Save();
  if (name == s.current) return;
  // Must be set before the event is raised, since the Localize handlers call GetText, which looks
  // in the table of s.current.
  s.current = name;
  s.languageChanged.Raise();
}

std::string GetText(const std::string& term) {
  LocalizationService& s = Loaded();
  auto t = s.tables.find(s.current);
  if (t != s.tables.end()) {
    auto it = t->second.find(term);
    if (it != t->second.end()) return it->second;
  }
  // insert reports true only for a pair not seen before. The term itself is returned as the text,
  // so a gap shows up on screen.
  if (s.warned.insert(s.current + '\n' + term).second)
    std::fprintf(stderr, "localization: no text for term \"%s\" in %s\n", term.c_str(),
                 s.current.c_str());
  return term;
}

// The same lookup as GetText, but a miss is expected here: it gives the fallback and logs nothing.
std::string TextOr(const std::string& term, const std::string& fallback) {
  LocalizationService& s = Loaded();
  auto t = s.tables.find(s.current);
  if (t != s.tables.end()) {
    auto it = t->second.find(term);
    if (it != t->second.end()) return it->second;
  }
  return fallback;
}

// Replaces {NAME} in one pass from left to right; inserted values are not scanned again, so braces
// inside them stay. With N = 3 and P = 5, "{N} for {{P}" becomes "3 for {5": the key "{P" is
// unknown, so one brace is kept and the search resumes at the next.
std::string ApplyParameters(const std::string& text,
                            const std::map<std::string, std::string>& params) {
  if (params.empty()) return text;
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('{', i);
    if (open == std::string::npos) break;
    const size_t close = text.find('}', open + 1);
    if (close == std::string::npos) break;
    out.append(text, i, open - i);
    auto p = params.find(text.substr(open + 1, close - open - 1));
    if (p != params.end()) {
      out += p->second;
      i = close + 1;
    } else {
      out += '{';  // not a parameter: keep the brace and look on after it
      i = open + 1;
    }
  }
  // Adds the tail after the last replacement, including an opening brace that is never closed.
  out.append(text, i, std::string::npos);
  return out;
}

Event<>& LanguageChanged() { return Loc().languageChanged; }

}  // namespace Localization

// ---------------------------------------------------------------------------------------------
// Components.

void Localize::SetTerm(const std::string& term) {
  term_ = term;
  Apply();
}

void Localize::Apply() {
  // Without a term the texts are left alone, so SetTerm("") keeps what was shown last.
  if (term_.empty()) return;
  std::string text = Localization::GetText(term_);
  if (auto* params = Object().GetComponent<LocalizationParams>()) {
    // Must come before the parameters are applied: after a language change, values that came from
    // terms are still in the old language.
    params->ResolveTerms();
    text = Localization::ApplyParameters(text, params->Parameters());
  }
  Text* t = Object().GetComponent<Text>();
  WorldText* w = Object().GetComponent<WorldText>();
  if (t) t->text = text;
  if (w) w->text = std::move(text);
}

void Localize::OnCreate() {
  // Guards against a second subscription, as sub_ can hold only one to remove later.
  if (!subscribed_) {
    sub_ = Localization::LanguageChanged().Add([this] { Apply(); });
    subscribed_ = true;
  }
  Apply();
}

void Localize::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  // The world may already be taking its services down.
  if (!engine::World::HasCurrent()) return;
  if (auto* s = engine::World::Current().Find<LocalizationService>()) s->languageChanged.Remove(sub_);
}

// A Text with parameters but no Localize on its object has no term to re-apply: the
// parameters are only kept until a Localize is added.
void LocalizationParams::SetParameterValue(const std::string& name, const std::string& value,
                                           bool localize) {
  // A plain value replaces a term of the same name; were the term kept, the next ResolveTerms
  // would overwrite the value.
  terms_.erase(name);
  params_[name] = value;
  // Passing localize as false lets a caller set several parameters and refresh the text once, with
  // the last.
  if (!localize) return;
  if (auto* l = Object().GetComponent<Localize>()) l->Apply();
}

void LocalizationParams::SetParameterTerm(const std::string& name, const std::string& term,
                                          const std::string& fallback, bool localize) {
  // The term is kept beside its resolved text so that ResolveTerms can look it up again in another
  // language.
  terms_[name] = TermParam{term, fallback};
  params_[name] = Localization::TextOr(term, fallback);
  if (!localize) return;
  if (auto* l = Object().GetComponent<Localize>()) l->Apply();
}

void LocalizationParams::ResolveTerms() {
  for (const auto& [name, t] : terms_) params_[name] = Localization::TextOr(t.term, t.fallback);
}

}  // namespace ms
