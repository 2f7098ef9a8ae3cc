// Fuzz target: the preferences store's text. Any text: no crash, no hang; a store read from
// it writes back (as the store does) to a text that reads to the same keys with no fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/prefs_text.h"
#include "platform/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ms::engine::StoreMaps maps;
  std::vector<std::string> faults;
  std::string unusable;
  if (!ms::engine::ReadStoreText(text, "prefs.json", maps, faults, unusable)) return 0;
  ms::Json j = {{"int", ms::Json::object()}, {"float", ms::Json::object()}, {"string", ms::Json::object()}};
  for (auto& [k, v] : maps.ints) j["int"][k] = v;
  for (auto& [k, v] : maps.floats) j["float"][k] = static_cast<double>(v);
  for (auto& [k, v] : maps.strings) j["string"][k] = v;
  std::string dumped;
  try {
    dumped = j.dump();
  } catch (const ms::Json::exception&) {
    return 0;  // a key or text that is not UTF-8: the store keeps it as read, in memory
  }
  ms::engine::StoreMaps back;
  std::vector<std::string> faults2;
  if (!ms::engine::ReadStoreText(dumped, "prefs.json", back, faults2, unusable) || !faults2.empty() ||
      back.ints != maps.ints || back.strings != maps.strings || back.floats.size() != maps.floats.size())
    std::abort();
  return 0;
}
