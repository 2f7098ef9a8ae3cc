// Checked reading of JSON content: file loading, and JsonReader's typed getters that name
// the file, the JSON pointer and what was expected whenever a value is not what the game
// needs.
#include "platform/json.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace ms {

namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest is for people,
// but for the excerpt after "last read: '", which may quote a whole line of the file (a save
// record is one line): it is cut to a few words.
std::string PlainMessage(const nlohmann::json::exception& e) {
  std::string m = e.what();
  if (!m.empty() && m[0] == '[') {
    size_t close = m.find("] ");
    if (close != std::string::npos) m.erase(0, close + 2);
  }
  constexpr size_t kExcerpt = 40;
  const std::string mark = "last read: '";
  if (size_t at = m.find(mark); at != std::string::npos) {
    const size_t from = at + mark.size();
    const size_t end = m.rfind('\'');
    const size_t len = (end != std::string::npos && end >= from) ? end - from : m.size() - from;
    if (len > kExcerpt) {
      // Keep the end of the excerpt: that is where the fault is.
      std::string tail = m.substr(from + len - kExcerpt, kExcerpt);
      // Never cut a UTF-8 sequence in two.
      size_t skip = 0;
      while (skip < tail.size() && (static_cast<unsigned char>(tail[skip]) & 0xC0) == 0x80) ++skip;
      m = m.substr(0, from) + "..." + tail.substr(skip) + (end != std::string::npos ? m.substr(end) : "");
    }
  }
  return m;
}

// One JSON pointer reference token: '~' and '/' are escaped as "~0" and "~1".
std::string PointerToken(const std::string& key) {
  std::string out;
  out.reserve(key.size());
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

// What a value is, for "expected X, found Y" messages.
std::string Describe(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array of " + std::to_string(j.size());
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + j.dump();
    default: return "a value of another kind";
  }
}

}  // namespace

bool JsonNestsDeeperThan(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return true;
    } else if (c == '}' || c == ']') {
      if (depth > 0) --depth;
    }
  }
  return false;
}

Json ParseJsonText(const std::string& text, const std::string& filePath) {
  if (JsonNestsDeeperThan(text))
    throw ContentError(filePath, "", "objects and arrays nest deeper than " + std::to_string(kMaxJsonDepth) +
                                         " levels");
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw ContentError(filePath, "", "not valid JSON: " + PlainMessage(e));
  }
}

Json ReadJsonFile(const std::string& filePath) {
  std::ifstream in(filePath, std::ios::binary);
  if (!in) throw ContentError(filePath, "", std::string("cannot be read: ") + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ContentError(filePath, "", "cannot be read: read error");
  return ParseJsonText(text.str(), filePath);
}

std::optional<Json> ParseJson(const std::string& text) {
  if (JsonNestsDeeperThan(text)) return std::nullopt;
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

void JsonReader::Fail(const std::string& what) const { throw ContentError(file_, path_, what); }

JsonReader JsonReader::operator[](const std::string& key) const {
  if (!j_->is_object()) Fail("expected an object with member \"" + key + "\", found " + Describe(*j_));
  auto it = j_->find(key);
  std::string path = path_ + "/" + PointerToken(key);
  if (it == j_->end()) throw ContentError(file_, path, "required member is missing");
  return JsonReader(*it, file_, std::move(path));
}

JsonReader JsonReader::operator[](size_t index) const {
  if (!j_->is_array()) Fail("expected an array, found " + Describe(*j_));
  std::string path = path_ + "/" + std::to_string(index);
  if (index >= j_->size())
    throw ContentError(file_, path, "required element is missing (the array has " +
                                        std::to_string(j_->size()) + ")");
  return JsonReader((*j_)[index], file_, std::move(path));
}

std::vector<JsonReader> JsonReader::Elements() const {
  if (!j_->is_array()) Fail("expected an array, found " + Describe(*j_));
  std::vector<JsonReader> out;
  out.reserve(j_->size());
  for (size_t i = 0; i < j_->size(); ++i)
    out.emplace_back((*j_)[i], file_, path_ + "/" + std::to_string(i));
  return out;
}

std::vector<std::string> JsonReader::Keys() const {
  if (!j_->is_object()) Fail("expected an object, found " + Describe(*j_));
  std::vector<std::string> out;
  out.reserve(j_->size());
  for (auto it = j_->begin(); it != j_->end(); ++it) out.push_back(it.key());
  return out;
}

float JsonReader::Float() const {
  if (!j_->is_number()) Fail("expected a number, found " + Describe(*j_));
  double d = j_->get<double>();
  if (!std::isfinite(d)) Fail("expected a finite number, found " + Describe(*j_));
  // From 2^128 - 2^103 on a double rounds to infinity as a float; below it, to at most FLT_MAX
  // (the shortest text of FLT_MAX, 3.4028235e38, is a little above it and must still read).
  constexpr double kFloatLimit = 0x1.ffffffp127;
  if (std::fabs(d) >= kFloatLimit)
    Fail("expected a number within float range, found " + Describe(*j_));
  return static_cast<float>(d);
}

int JsonReader::Int() const {
  if (j_->is_number_integer() && !j_->is_number_unsigned()) {
    auto v = j_->get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      Fail("expected an integer within int range, found " + Describe(*j_));
    return static_cast<int>(v);
  }
  if (j_->is_number_unsigned()) {
    auto v = j_->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
      Fail("expected an integer within int range, found " + Describe(*j_));
    return static_cast<int>(v);
  }
  if (j_->is_number_float()) {
    // JSON has one kind of number: 3.0 is the integer 3, 2.5 is not an integer.
    double d = j_->get<double>();
    if (!std::isfinite(d) || d != std::trunc(d))
      Fail("expected an integer, found " + Describe(*j_));
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
      Fail("expected an integer within int range, found " + Describe(*j_));
    return static_cast<int>(d);
  }
  Fail("expected an integer, found " + Describe(*j_));
}

bool JsonReader::Bool() const {
  if (!j_->is_boolean()) Fail("expected true or false, found " + Describe(*j_));
  return j_->get<bool>();
}

std::string JsonReader::String() const {
  if (!j_->is_string()) Fail("expected a string, found " + Describe(*j_));
  return j_->get<std::string>();
}

Vec3 JsonReader::Vector3() const {
  if (j_->is_array()) {
    if (j_->size() != 3) Fail("expected [x, y, z], found " + Describe(*j_));
    // One statement each, so the first bad element is the one reported.
    float x = (*this)[0].Float();
    float y = (*this)[1].Float();
    return Vec3(x, y, (*this)[2].Float());
  }
  if (j_->is_object()) {
    float x = (*this)["x"].Float();
    float y = (*this)["y"].Float();
    return Vec3(x, y, (*this)["z"].Float());
  }
  Fail("expected [x, y, z] or {\"x\", \"y\", \"z\"}, found " + Describe(*j_));
}

Vec2 JsonReader::Vector2() const {
  if (!j_->is_array() || j_->size() != 2) Fail("expected [x, y], found " + Describe(*j_));
  float x = (*this)[0].Float();
  return Vec2(x, (*this)[1].Float());
}

Color JsonReader::ColorValue() const {
  if (!j_->is_array() || (j_->size() != 3 && j_->size() != 4))
    Fail("expected a colour [r, g, b] or [r, g, b, a], found " + Describe(*j_));
  float ch[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j_->size(); ++i) {
    JsonReader c = (*this)[i];
    ch[i] = c.Float();
    if (ch[i] < 0.f || ch[i] > 1.f) c.Fail("expected a colour channel in 0..1, found " + Describe(c.Raw()));
  }
  return Color{ch[0], ch[1], ch[2], ch[3]};
}

namespace {

// An optional member: absent gives the default; present, it is read as a required one.
// The owner must still be an object.
template <class T>
T OptionalMember(const JsonReader& r, const std::string& key, T def, T (JsonReader::*get)() const) {
  if (!r.IsObject()) r.Fail("expected an object with member \"" + key + "\", found " + Describe(r.Raw()));
  return r.Has(key) ? (r[key].*get)() : def;
}

}  // namespace

float JsonReader::Float(const std::string& key, float def) const {
  return OptionalMember(*this, key, def, &JsonReader::Float);
}
int JsonReader::Int(const std::string& key, int def) const {
  return OptionalMember(*this, key, def, &JsonReader::Int);
}
bool JsonReader::Bool(const std::string& key, bool def) const {
  return OptionalMember(*this, key, def, &JsonReader::Bool);
}
std::string JsonReader::String(const std::string& key, const std::string& def) const {
  return OptionalMember(*this, key, def, &JsonReader::String);
}
Vec3 JsonReader::Vector3(const std::string& key, Vec3 def) const {
  return OptionalMember(*this, key, def, &JsonReader::Vector3);
}
Color JsonReader::ColorValue(const std::string& key, Color def) const {
  return OptionalMember(*this, key, def, &JsonReader::ColorValue);
}

}  // namespace ms
