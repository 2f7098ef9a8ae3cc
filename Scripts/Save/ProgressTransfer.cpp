#include "Scripts/Save/ProgressTransfer.h"

#include <cmath>
#include <cstdio>

#include "Scripts/Audio/AudioManager.h"
#include "Scripts/Save/SaveData.h"
#include "Scripts/Save/SaveManager.h"
#include "Scripts/Save/SaveRules.h"
#include "Scripts/UI/HudNotice.h"
#include "platform/input.h"
#include "platform/localization.h"
#include "platform/player_files.h"
#include "platform/prefs.h"

namespace ms {

ProgressTransfer* ProgressTransfer::Instance = nullptr;

void ProgressTransfer::OnCreate() { Instance = this; }

void ProgressTransfer::OnStart() {
  dropSub_ = Subscription<std::string>(Input::FileDropped(), [this](std::string file) {
    dropped_ = file;
    Offer(file);
  });
}

void ProgressTransfer::OnDestroy() {
  dropSub_.Reset();
  if (Instance == this) Instance = nullptr;
}

void ProgressTransfer::Say(const std::string& term, const std::string& value) {
  if (Text* t = status.Get()) t->text = Localization::ApplyParameters(Localization::GetText(term), {{"VALUE", value}});
  // Also over the HUD, for a file dropped while the menu is closed.
  if (HudNotice* notice = HudNotice::Instance) notice->Post("transfer", term, {{"VALUE", value}}, 8.f);
}

void ProgressTransfer::Export() {
  if (AudioManager* audio = AudioManager::Instance) audio->PlaySound(SoundType::UIbutton);
  if (Prefs::DataDir().empty()) {
    Say("ProgressNotExported", Localization::GetText("ProgressNotKept"));
    return;
  }
  // What is exported is the game as it is now.
  if (SaveManager* save = SaveManager::Instance) save->SaveGame();
  const std::string file = Prefs::DataDir() + "/" + kFileName;
  std::string why;
  if (!Prefs::ExportProgress(file, why)) {
    Say("ProgressNotExported", why);
    return;
  }
  // The player gets it: where it is (the desktop), or a download to the device (the browser).
  switch (PlayerFiles::Offer(file, kFileName, why)) {
    case PlayerFiles::Handed::InPlace: Say("ProgressExported", file); break;
    case PlayerFiles::Handed::Downloaded: Say("ProgressDownloaded", kFileName); break;
    case PlayerFiles::Handed::Failed: Say("ProgressNotExported", why); break;
  }
}

void ProgressTransfer::Import() {
  if (AudioManager* audio = AudioManager::Instance) audio->PlaySound(SoundType::UIbutton);
  // Where the player can be asked for a file (the browser's picker), the chosen one comes back
  // as a dropped file and is offered as any drop is.
  if (PlayerFiles::Ask(".json,application/json")) {
    if (Text* t = status.Get()) t->text = Localization::GetText("ImportChoose");
    return;
  }
  if (!dropped_.empty()) {
    Offer(dropped_);
    return;
  }
  if (Prefs::DataDir().empty()) {
    Say("ImportNoFile", kFileName);
    return;
  }
  Offer(Prefs::DataDir() + "/" + kFileName);
}

void ProgressTransfer::Offer(const std::string& file) {
  std::string record, why;
  if (!Prefs::ReadProgress(file, SaveManager::SAVE_KEY, record, why)) {
    // No file in the data folder: say how to bring one; any other fault: what is wrong.
    const bool none = file != dropped_ && why.find("cannot be read") != std::string::npos;
    if (none) Say("ImportNoFile", kFileName);
    else Say("ImportBad", why);
    return;
  }
  // The record by the same rules as loading it.
  SaveText::ReadReport report;
  GameSaveData d = SaveText::Parse(record, report);
  if (!report.discarded) CheckRecord(d, SaveManager::CurrentLimits(), report);
  if (!record.empty() && !report.Sound()) {
    Say("ImportBad", file + ": /string/" + SaveManager::SAVE_KEY + ": " + report.Summary());
    return;
  }
  pending_ = file;
  char coins[32];
  std::snprintf(coins, sizeof coins, "%.0f", std::floor(d.currentCoins));
  if (Text* q = question.Get())
    q->text = Localization::ApplyParameters(
        Localization::GetText("ImportAsk"),
        {{"VALUE", file}, {"LEVEL", std::to_string(d.currentLevelIndex)}, {"COINS", coins}});
  if (GameObject* p = confirmPanel.Get()) p->SetActive(true);
}

void ProgressTransfer::Cancel() {
  pending_.clear();
  if (GameObject* p = confirmPanel.Get()) p->SetActive(false);
}

void ProgressTransfer::Confirm() {
  if (pending_.empty()) return Cancel();
  // The game as it is now is what the backup keeps.
  if (SaveManager* save = SaveManager::Instance) save->SaveGame();
  std::string why;
  if (!Prefs::ImportProgress(pending_, why)) {
    Cancel();
    Say("ImportBad", why);
    return;
  }
  pending_.clear();
  if (GameObject* p = confirmPanel.Get()) p->SetActive(false);
  // Nothing of the game in play may be written over the imported progress now.
  if (SaveManager* save = SaveManager::Instance) save->HoldSaves();
  LoadScene("Main");
}

}  // namespace ms
