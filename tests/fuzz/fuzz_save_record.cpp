// Fuzz target: the save record reader. Any text: no crash, no hang, no sanitizer report; a
// text the one-pass reader takes reads without a fault and to the record the full reader
// gives; a record that reads with no fault writes back to a text that reads to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Scripts/Save/SaveData.h"
#include "Scripts/Save/SaveRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ms::GameSaveData onePass;
  if (ms::SaveText::ReadSoundRecord(text, onePass)) {
    ms::SaveText::ReadReport full;
    const ms::GameSaveData expected = ms::SaveText::ParseNamingFaults(text, full);
    if (!full.Sound() || ms::SaveText::Write(onePass) != ms::SaveText::Write(expected) ||
        std::memcmp(&onePass.currentCoins, &expected.currentCoins, sizeof(float)) != 0)
      std::abort();
  }
  ms::SaveText::ReadReport report;
  ms::GameSaveData d = ms::SaveText::Parse(text, report);
  ms::RecordLimits limits;
  limits.totalLevels = 3;
  limits.maxBagLevel = 2;
  limits.bagCapacity = {50, 75, 100};
  limits.maxUpgradeLevel.fill(5);
  if (!report.discarded) ms::CheckRecord(d, limits, report);
  // What the checks leave is sound by the same checks, and survives a round trip.
  const std::string written = ms::SaveText::Write(d);
  ms::SaveText::ReadReport again;
  ms::GameSaveData back = ms::SaveText::Parse(written, again);
  ms::CheckRecord(back, limits, again);
  if (!again.Sound() || ms::SaveText::Write(back) != written) std::abort();
  return 0;
}
