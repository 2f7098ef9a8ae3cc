/*
 * Changes the balance first and raises OnMoneyChanged last, so handlers that read currentCoins or
 * the display already find the new amount.
 */
#include "Scripts/Money/MoneyManager.h"

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/Money/MoneyUI.h"

namespace ms {

MoneyManager* MoneyManager::Instance = nullptr;

void MoneyManager::OnCreate() { Instance = this; }

void MoneyManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void MoneyManager::OnStart() {
  if (MoneyUI* ui = moneyUI.Get()) ui->UpdateTotalText(currentCoins);
}

void MoneyManager::AddCoins(float amount, bool needSound) {
  currentCoins += amount;
  if (needSound && AudioManager::Instance) AudioManager::Instance->PlaySound(SoundType::CoinCollect);
  if (MoneyUI* ui = moneyUI.Get()) ui->ShowAddedCoins(amount, currentCoins);
  OnMoneyChanged.Raise(currentCoins);
}

bool MoneyManager::SpendCoins(int amount) {
  if (currentCoins < static_cast<float>(amount)) return false;
  currentCoins -= static_cast<float>(amount);
  if (AudioManager::Instance) AudioManager::Instance->PlaySound(SoundType::UpgradeButton);
  // Takes the whole new balance rather than the price: with 10 shown, 3 pending and a price of 5,
  // the total becomes 8 and the pending figure is cleared.
  if (MoneyUI* ui = moneyUI.Get()) ui->ForceUpdateTotal(currentCoins);
  OnMoneyChanged.Raise(currentCoins);
  return true;
}

}  // namespace ms
