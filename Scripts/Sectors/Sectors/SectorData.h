#pragma once
// The authored data of one sector (a read-only data asset shared by reference): its name,
// leaf count, type, the level it belongs to and its rewards in test and display order.
//
// The game's sectors are listed in content/Data/Sectors.json:
//   {"sectors": [{"id": "L1_FrontLawn", "name": "Front lawn", "countOfLeafs": 600,
//                 "nameTerm": "Sector_L1_FrontLawn" (optional: "Sector_" + id),
//                 "sectorType": "A", "levelIndex": 1,
//                 "rewards": [{"progressThreshold": 0.5, "rewardType": "Coins", "value": 50,
//                              "colorIcon": [1, 0.92, 0.02], "description": "Reward_Coins"}]}]}
// Level templates name a sector's data by its id.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Sectors/Sectors/SectorReward.h"

namespace ms {

enum class SectorType : std::int32_t { A = 0, B = 1, C = 2 };

class SectorData {
 public:
  std::string id;  // how level templates name it
  std::string _sectorName;   // the sector's own name: widget paths, the dump, the save
  LocalizedString nameLS;    // the name the player reads, in the current language
  int _countOfLeafs = 0;
  SectorType _sectorType = SectorType::A;
  int levelIndex = 1;
  std::vector<SectorReward> rewards;

  const std::string& SectorName() const { return _sectorName; }
  // Shows the translated name as the parameter `param` of a localized text (it follows the
  // language; the plain name stands in while a language has no term for it).
  void ShowName(LocalizationParams& text, const std::string& param = "VALUE") const {
    text.SetParameterTerm(param, nameLS.term, _sectorName, true);
  }
  int CountOfLeafs() const { return _countOfLeafs; }

  static constexpr const char* kLibraryPath = "Data/Sectors";
  // Every sector of the library, in file order (throws ContentError on a fault: file + JSON
  // path). Ids are unique; thresholds are within 0..1; counts are 0 or more.
  static std::vector<std::shared_ptr<const SectorData>> LoadAll(
      const std::string& resourcePath = kLibraryPath);
  // The sector with this id, or nullptr.
  static std::shared_ptr<const SectorData> Find(const std::string& id,
                                                const std::string& resourcePath = kLibraryPath);
};

}  // namespace ms
