#pragma once
// Localization: tables content/Localization/<Language>.json mapping terms to texts, with
// named parameters written {VALUE} in the texts.
//
// A term missing from the current language's table shows as the term itself, with one
// warning line per term on standard error.
#include <map>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/scene.h"

namespace ms {

namespace Localization {
bool SourcesLoaded();
// Loads every table of content/Localization (the enabled languages are listed in its
// languages.json, in order).
void LoadSources();
std::vector<std::string> EnabledLanguages();
std::string CurrentLanguage();
// Switches the language (an unknown name is ignored) and re-applies every localized text.
void SetCurrentLanguage(const std::string& name);
// The text of a term in the current language.
std::string GetText(const std::string& term);
// The text of a term in the current language, or `fallback` (without a warning) when the
// current language's table lacks the term.
std::string TextOr(const std::string& term, const std::string& fallback);
// Replaces each {NAME} of `text` by its parameter value.
std::string ApplyParameters(const std::string& text,
                            const std::map<std::string, std::string>& params);
Event<>& LanguageChanged();
}  // namespace Localization

// A reference to a localized text by term.
struct LocalizedString {
  std::string term;
  std::string ToString() const { return Localization::GetText(term); }
};

// Keeps a term on the Text (or WorldText) of its object and re-applies it when the term, a
// parameter (LocalizationParams on the same object) or the language changes.
class Localize : public Component {
 public:
  const std::string& Term() const { return term_; }
  void SetTerm(const std::string& term);
  // Writes the translated text with the current parameters now.
  void Apply();
  void OnCreate() override;
  void OnDestroy() override;

 private:
  std::string term_;
  SubscriptionId sub_ = 0;
  bool subscribed_ = false;
};

// Named parameters of the localized text on its object.
class LocalizationParams : public Component {
 public:
  // Sets a parameter; with localize, re-applies the object's text at once.
  void SetParameterValue(const std::string& name, const std::string& value, bool localize = true);
  // Sets a parameter to the text of a term, looked up again each time the text is applied, so
  // that it follows the language (a sector's name inside "{VALUE} is clean!"). `fallback` is
  // shown while the current language has no text for the term.
  void SetParameterTerm(const std::string& name, const std::string& term,
                        const std::string& fallback, bool localize = true);
  // The values as last applied (term parameters in the language of that moment).
  const std::map<std::string, std::string>& Parameters() const { return params_; }
  // Looks the term parameters up again in the current language.
  void ResolveTerms();

 private:
  struct TermParam {
    std::string term, fallback;
  };
  std::map<std::string, std::string> params_;
  std::map<std::string, TermParam> terms_;
};

}  // namespace ms
