#pragma once
// The language button: shows the current interface language's name; each tap switches to the
// next enabled language of the localization layer (after the last comes the first). The layer
// remembers the choice between runs.
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class LocalizationChanges : public Component {
 public:
  Ref<Text> _langText;

  void SetLangAtStart();
  void ChangeLacalize();

  int CurrentLangIndex() const { return currentLangIndex; }
  const std::vector<std::string>& Languages() const { return languages; }

  void OnStart() override;

 private:
  int currentLangIndex = -1;  // -1: the current language is not in the list
  std::vector<std::string> languages;
};

}  // namespace ms
