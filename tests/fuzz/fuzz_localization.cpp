// Fuzz target: the localization tables. The input stands for content/Localization/English.json;
// an input with a line "----" stands for languages.json (the part before it: the list of
// languages and the default) and English.json (the part after). Every language is switched to
// and some texts read, then the game scene started on the tables.
#include <cstddef>
#include <cstdint>
#include <string>

#include "content_folder.h"
#include "platform/localization.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzcontent::Folder folder({"Localization/English.json", "Localization/languages.json"});
  static const std::string languages = [] {
    std::ifstream in(fuzzcontent::RealContent() / "Localization/languages.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  std::string table, list;
  if (fuzzcontent::Split(data, size, list, table)) {
    folder.Write(1, reinterpret_cast<const std::uint8_t*>(list.data()), list.size());
  } else {
    table.assign(reinterpret_cast<const char*>(data), size);
    folder.Write(1, reinterpret_cast<const std::uint8_t*>(languages.data()), languages.size());
  }
  folder.Write(0, reinterpret_cast<const std::uint8_t*>(table.data()), table.size());
  fuzzcontent::Play(folder, [] {
    ms::Localization::LoadSources();
    for (const std::string& l : ms::Localization::EnabledLanguages()) {
      ms::Localization::SetCurrentLanguage(l);
      (void)ms::Localization::ApplyParameters(ms::Localization::TextOr("Buy", "Buy"), {{"VALUE", "1"}});
    }
  });
  return 0;
}
