#pragma once
// JSON helpers over nlohmann-json, and the content error every loader reports.
//
// Content files are checked as they are read: a fault throws ContentError naming the file,
// the JSON path (RFC 6901 pointer, "/tiers/2/cost") and what was expected. The program turns
// it into one line on standard error and exit status 2.
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/math.h"

namespace ms {

using Json = nlohmann::json;

class ContentError : public std::runtime_error {
 public:
  ContentError(const std::string& file, const std::string& path, const std::string& what)
      : std::runtime_error(file + ": " + (path.empty() ? "/" : path) + ": " + what),
        file_(file), path_(path) {}
  const std::string& File() const { return file_; }
  const std::string& JsonPath() const { return path_; }

 private:
  std::string file_, path_;
};

// Objects and arrays nest at most this deep in any file the game reads (a level, a prefab,
// the preferences store, a save record): deeper text is refused before it is parsed.
inline constexpr int kMaxJsonDepth = 128;
// True when objects and arrays in `text` nest deeper than `limit` (strings are skipped; the
// text need not be valid JSON). Linear in the text, with no recursion.
bool JsonNestsDeeperThan(const std::string& text, int limit = kMaxJsonDepth);

// Reads and parses a JSON file; throws ContentError when it cannot be read or parsed, or
// nests deeper than kMaxJsonDepth.
Json ReadJsonFile(const std::string& filePath);
// Parses text; nullopt when it is not valid JSON or nests deeper than kMaxJsonDepth.
std::optional<Json> ParseJson(const std::string& text);
// Parses text that has been read already, for `filePath`: as ReadJsonFile.
Json ParseJsonText(const std::string& text, const std::string& filePath);

// A view of one JSON value that knows where it is, for checked reading of content.
// Every getter throws ContentError on a missing key or a wrong type.
class JsonReader {
 public:
  JsonReader(const Json& j, std::string file, std::string path = "")
      : j_(&j), file_(std::move(file)), path_(std::move(path)) {}

  const Json& Raw() const { return *j_; }
  const std::string& File() const { return file_; }
  const std::string& Path() const { return path_; }
  bool Has(const std::string& key) const { return j_->is_object() && j_->contains(key); }
  bool IsArray() const { return j_->is_array(); }
  bool IsObject() const { return j_->is_object(); }
  size_t Size() const { return j_->size(); }

  JsonReader operator[](const std::string& key) const;  // required member
  JsonReader operator[](size_t index) const;            // required element
  std::vector<JsonReader> Elements() const;             // requires an array
  std::vector<std::string> Keys() const;                // requires an object

  float Float() const;   // a finite number
  int Int() const;       // an integer number
  bool Bool() const;
  std::string String() const;
  Vec3 Vector3() const;  // [x, y, z] or {"x":..,"y":..,"z":..}
  Vec2 Vector2() const;  // [x, y]
  Color ColorValue() const;  // [r, g, b] or [r, g, b, a], channels 0..1

  // Optional members with defaults (a present member of the wrong type is still a fault).
  float Float(const std::string& key, float def) const;
  int Int(const std::string& key, int def) const;
  bool Bool(const std::string& key, bool def) const;
  std::string String(const std::string& key, const std::string& def) const;
  Vec3 Vector3(const std::string& key, Vec3 def) const;
  Color ColorValue(const std::string& key, Color def) const;

  // Throws a ContentError at this place.
  [[noreturn]] void Fail(const std::string& what) const;

 private:
  const Json* j_;
  std::string file_, path_;
};

}  // namespace ms
