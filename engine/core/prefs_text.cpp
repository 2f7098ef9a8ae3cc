/*
 * Parses store text into typed maps with two levels of strictness. The store reader gives up only
 * when the text as a whole is unusable and otherwise drops bad entries one by one, listing them as
 * faults. The progress reader checks for the mark, passes the rest through the store reader and
 * turns any fault into a refusal.
 */
#include "engine/core/prefs_text.h"

#include <algorithm>

#include "platform/json.h"

namespace ms::engine {

bool ReadStoreText(const std::string& text, const std::string& path, StoreMaps& out,
                   std::vector<std::string>& faults, std::string& unusable) {
  Json j;
  try {
    j = ParseJsonText(text, path);
  } catch (const ContentError& e) {
    unusable = e.what();
    return false;
  }
  if (!j.is_object()) {
    unusable = path + ": /: expected an object of \"int\", \"float\" and \"string\" maps";
    return false;
  }
  // A missing map is not a fault and simply stays empty.
  auto readMap = [&](const char* name, auto&& take) {
    if (!j.contains(name)) return;
    JsonReader m = JsonReader(j, path)[name];
    if (!m.IsObject()) {
      faults.push_back(std::string("/") + name + ": expected an object");
      return;
    }
    for (const std::string& k : m.Keys()) {
      // The try sits inside the loop, so one bad value costs only its own key.
      try {
        take(k, m[k]);
      } catch (const ContentError& e) {
        const std::string w = e.what();
        // Cuts the leading path and the ": " after it, since callers add the path themselves. The
        // min keeps substr from throwing on a shorter message.
        faults.push_back(w.substr(std::min(w.size(), path.size() + 2)));
      }
    }
  };
  StoreMaps maps;
  readMap("int", [&](const std::string& k, const JsonReader& v) { maps.ints[k] = v.Int(); });
  readMap("float", [&](const std::string& k, const JsonReader& v) { maps.floats[k] = v.Float(); });
  readMap("string", [&](const std::string& k, const JsonReader& v) { maps.strings[k] = v.String(); });
  out = std::move(maps);
  return true;
}

}  // namespace ms::engine

namespace ms::engine {

bool ReadProgressText(const std::string& text, const std::string& path, StoreMaps& out, std::string& why) {
  Json doc;
  try {
    doc = ParseJsonText(text, path);
  } catch (const ContentError& e) {
    why = e.what();
    return false;
  }
  if (!doc.is_object() || !doc.contains(kProgressTag)) {
    why = path + ": /: not a progress file (no \"" + kProgressTag + "\")";
    return false;
  }
  doc.erase(kProgressTag);
  std::vector<std::string> faults;
  std::string unusable;
  // When a fault causes the refusal, out already holds the sound keys, so callers must check the
  // result before using it.
  if (!ReadStoreText(doc.dump(), path, out, faults, unusable) || !faults.empty()) {
    why = unusable.empty() ? path + ": " + faults.front() : unusable;
    return false;
  }
  return true;
}

}  // namespace ms::engine
