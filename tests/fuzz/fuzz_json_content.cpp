// Fuzz target: the checked JSON reading every content file goes through (levels, prefabs,
// data assets, localization): parse with the depth limit, then walk every value with the
// typed getters the loaders use. Faults are ContentErrors; nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/json.h"

namespace {
void Walk(const ms::JsonReader& r, int depth) {
  if (depth > ms::kMaxJsonDepth + 1) __builtin_trap();  // the limit held at parse time
  auto attempt = [](auto&& f) {
    try {
      f();
    } catch (const ms::ContentError&) {
    }
  };
  attempt([&] { (void)r.Float(); });
  attempt([&] { (void)r.Int(); });
  attempt([&] { (void)r.Bool(); });
  attempt([&] { (void)r.String(); });
  attempt([&] { (void)r.Vector3(); });
  attempt([&] { (void)r.Vector2(); });
  attempt([&] { (void)r.ColorValue(); });
  if (r.IsArray())
    for (const ms::JsonReader& e : r.Elements()) Walk(e, depth + 1);
  if (r.IsObject())
    for (const std::string& k : r.Keys()) Walk(r[k], depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ms::Json j;
  try {
    j = ms::ParseJsonText(text, "content.json");
  } catch (const ms::ContentError&) {
    return 0;
  }
  Walk(ms::JsonReader(j, "content.json"), 0);
  return 0;
}
