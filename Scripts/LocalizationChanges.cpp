/*
 * Reads the enabled languages once at start, then steps through that kept list on each tap,
 * setting the language in the localization layer before the label.
 */
#include "Scripts/LocalizationChanges.h"

#include "platform/localization.h"

namespace ms {

void LocalizationChanges::OnStart() { SetLangAtStart(); }

void LocalizationChanges::SetLangAtStart() {
  if (!Localization::SourcesLoaded()) Localization::LoadSources();
  const std::string current = Localization::CurrentLanguage();
  languages = Localization::EnabledLanguages();
  currentLangIndex = -1;
  for (size_t i = 0; i < languages.size(); ++i)
    if (languages[i] == current) currentLangIndex = static_cast<int>(i);
  if (_langText) _langText->text = current;
}

void LocalizationChanges::ChangeLacalize() {
  if (languages.empty()) return;  // nothing to cycle through
  const int n = static_cast<int>(languages.size());
  // An index of -1 (current language not listed) moves to 0, the first language; with three
  // languages, 2 wraps to 0.
  currentLangIndex = ((currentLangIndex + 1) % n + n) % n;
  const std::string& lang = languages[static_cast<size_t>(currentLangIndex)];
  Localization::SetCurrentLanguage(lang);
  if (_langText) _langText->text = lang;
}

}  // namespace ms
