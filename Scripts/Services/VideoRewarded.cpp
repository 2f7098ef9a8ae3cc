#include "Scripts/Services/VideoRewarded.h"

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/Money/MoneyManager.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Services/AdsManager.h"
#include "Scripts/Tools/ToolShopUI.h"
#include "platform/tween.h"

namespace ms {

void VideoRewarded::Get200Money() { GetCoinsVideo(_200Coins.Get(), false); }

void VideoRewarded::Get200MoneyFromBuy() { GetCoinsVideo(_btnBuy.Get(), true); }

void VideoRewarded::GetCoinsVideo(Button* btn, bool needCheckBuyPanel) {
  if (!AdsManager::Instance) return;
  // The reward comes on a later frame, maybe after the panels closed or went away: it holds
  // the button by a checked handle and reaches the managers through their instances.
  Ref<Button> button(btn);
  AdsManager::Instance->WatchAd(
      [button, needCheckBuyPanel] {
        if (Button* b = button.Get()) b->interactable = false;
        if (MoneyManager::Instance) MoneyManager::Instance->AddCoins(kCoins, true);
        if (needCheckBuyPanel && ToolShopUI::Instance) ToolShopUI::Instance->CheckButton();
        if (SaveManager::Instance) SaveManager::Instance->SaveGame();
        Tweens::DelayedCall(
            kButtonLockSeconds,
            [button] {
              if (Button* b = button.Get()) b->interactable = true;
            },
            /*realTime=*/true);
      },
      "ad_200_coins");
}

void VideoRewarded::OpenCoinsPanel(bool isOpen) {
  if (GameObject* p = _coinsPanel.Get()) p->SetActive(isOpen);
  if (AudioManager::Instance) AudioManager::Instance->PlaySound(SoundType::UIbutton);
}

}  // namespace ms
