#pragma once
// The 200-coin video, offered in the coins panel and in the tool purchase panel. A granted
// video pays 200 coins, saves, and holds the button used for 5 seconds of real time; the one
// from the tool panel also refreshes that panel's buy button.
#include "platform/scene.h"
#include "platform/ui.h"

namespace ms {

class VideoRewarded : public Component {
 public:
  static constexpr float kCoins = 200;
  static constexpr float kButtonLockSeconds = 5;

  Ref<Button> _btnBuy;      // ToolShop/Video
  Ref<Button> _200Coins;    // CoinsPanel/Watch
  Ref<GameObject> _coinsPanel;

  void Get200Money();
  void Get200MoneyFromBuy();
  void GetCoinsVideo(Button* btn, bool needCheckBuyPanel);
  void OpenCoinsPanel(bool isOpen);
};

}  // namespace ms
