#pragma once
// The tool purchase panel: the name, description, icon and price of a locked tool, and a buy
// button set on opening (and by CheckButton after a coin video). While open the tools are held.
#include <memory>

#include "Scripts/Tools/ToolData.h"
#include "Scripts/Tools/ToolManager.h"
#include "platform/localization.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class ToolShopUI : public Component {
 public:
  static ToolShopUI* Instance;

  Ref<GameObject> panel;
  Ref<LocalizationParams> _titleTextLPM;  // the title's "VALUE" is the tool's name
  Ref<Text> costText;
  Ref<Button> _buyButton;
  Ref<Localize> toolDesxribeTextLoc;
  Ref<Image> _icon;

  void OpenPanel(ToolType type, std::shared_ptr<const ToolData> data);
  // The buy button is usable exactly when the balance covers the tool's price.
  void CheckButton();
  void ClosePanel();
  void BuyTool();

  ToolType CurrentToolType() const { return currentToolType; }
  const ToolData* CurrentToolData() const { return currentToolData.get(); }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  ToolType currentToolType = ToolType::Hand;
  std::shared_ptr<const ToolData> currentToolData;
};

}  // namespace ms
