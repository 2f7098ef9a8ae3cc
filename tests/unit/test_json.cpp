// Checked JSON reading: every fault names the file, the JSON pointer and what was expected.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/json.h"

namespace {

using ms::ContentError;
using ms::Json;
using ms::JsonReader;

// Shared by the fault table and by ReadsValuesOfEveryKind, so a changed member can break both.
// Several values are wrong on purpose: the second tier's cost is a string, the second channel of
// "bright" is 1.5, and "tiers" has exactly three elements so that index 3 is the first one out of
// range.
const char* kDoc = R"({
  "name": "Front yard",
  "count": 3,
  "whole": 4.0,
  "half": 2.5,
  "big": 3000000000,
  "huge": 1e39,
  "fmax": 3.4028235e38,
  "overMax": 3.4028236e38,
  "neg": -7,
  "on": true,
  "pos": [1, 2, 3],
  "posObj": {"x": 1, "y": 2, "z": 3},
  "short": [1, 2],
  "tint": [0.5, 0.25, 1],
  "tintA": [0.5, 0.25, 1, 0.75],
  "bright": [0.5, 1.5, 1],
  "tiers": [{"cost": 10}, {"cost": "ten"}, {"cost": 30}],
  "a/b": {"c~d": "odd"}
})";

// One read that must throw. The name also becomes the suffix of the generated test's name, so it
// must be unique and made of letters and digits.
struct FaultCase {
  const char* name;
  std::function<void(const JsonReader&)> read;
  // Compared exactly; the empty string stands for the document root.
  const char* path;    // expected JSON pointer
  const char* expect;  // a piece of the message
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase. Without it a failing case would print its parameter as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class JsonReaderFaults : public testing::TestWithParam<FaultCase> {};

// Parses the document afresh, runs the case's read and inspects the ContentError it throws. An
// exception of another type passes the catch and GoogleTest reports it as a failure.
TEST_P(JsonReaderFaults, NameFilePathAndExpectation) {
  const FaultCase& c = GetParam();
  Json j = Json::parse(kDoc);
  JsonReader r(j, "Data/Yard.json");
  try {
    c.read(r);
    // Reached when the read returned normally; FAIL records the failure and returns from the test.
    FAIL() << "no ContentError";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.File(), "Data/Yard.json");
    EXPECT_EQ(e.JsonPath(), c.path);
    std::string what = e.what();
    // JsonPath() is empty at the root, but the message shows "/" there. FailAtRoot therefore
    // expects the prefix "Data/Yard.json: /: ".
    std::string shown = *c.path ? c.path : "/";
    // rfind with position 0 can match at the very start alone, which makes this a starts-with
    // check.
    EXPECT_EQ(what.rfind("Data/Yard.json: " + shown + ": ", 0), 0u) << what;
    EXPECT_NE(what.find(c.expect), std::string::npos) << what;
  }
}

// The path shows where a fault is pinned. A missing member or element is reported at the place
// asked for (/nope, /tiers/3), a container of the wrong type at the container itself (/posObj,
// /pos). In PointerEscapes the keys follow JSON Pointer escaping, "/" as ~1 and "~" as ~0, so
// "a/b" then "c~d" gives /a~1b/c~0d.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReaderFaults,
    testing::Values(
        FaultCase{"MissingMember", [](auto& r) { r["nope"].Int(); }, "/nope", "missing"},
        FaultCase{"NestedWrongType", [](auto& r) { r["tiers"][1]["cost"].Int(); },
                  "/tiers/1/cost", "expected an integer, found a string"},
        FaultCase{"ElementOutOfRange", [](auto& r) { r["tiers"][3]; }, "/tiers/3", "has 3"},
        FaultCase{"IndexIntoObject", [](auto& r) { r["posObj"][0]; }, "/posObj", "expected an array"},
        FaultCase{"MemberOfArray", [](auto& r) { r["pos"]["x"]; }, "/pos", "expected an object"},
        FaultCase{"IntFromFraction", [](auto& r) { r["half"].Int(); }, "/half", "expected an integer"},
        FaultCase{"IntOutOfRange", [](auto& r) { r["big"].Int(); }, "/big", "int range"},
        FaultCase{"IntFromBool", [](auto& r) { r["on"].Int(); }, "/on", "found true"},
        FaultCase{"FloatFromString", [](auto& r) { r["name"].Float(); }, "/name", "expected a number"},
        FaultCase{"FloatOutOfRange", [](auto& r) { r["huge"].Float(); }, "/huge", "float range"},
        FaultCase{"FloatJustPastMax", [](auto& r) { r["overMax"].Float(); }, "/overMax", "float range"},
        FaultCase{"BoolFromNumber", [](auto& r) { r["count"].Bool(); }, "/count", "true or false"},
        FaultCase{"StringFromNumber", [](auto& r) { r["count"].String(); }, "/count", "expected a string"},
        FaultCase{"Vector3TooShort", [](auto& r) { r["short"].Vector3(); }, "/short", "[x, y, z]"},
        FaultCase{"Vector3ObjectMissingMember", [](auto& r) { r["tiers"][0].Vector3(); }, "/tiers/0/x", "missing"},
        FaultCase{"Vector2TooLong", [](auto& r) { r["pos"].Vector2(); }, "/pos", "[x, y]"},
        FaultCase{"ColorChannelAboveOne", [](auto& r) { r["bright"].ColorValue(); }, "/bright/1", "0..1"},
        FaultCase{"ColorWrongSize", [](auto& r) { r["short"].ColorValue(); }, "/short", "colour"},
        FaultCase{"OptionalPresentWrongType", [](auto& r) { r.Float("name", 1.f); }, "/name", "expected a number"},
        FaultCase{"OptionalOnNonObject", [](auto& r) { r["pos"].Int("x", 0); }, "/pos", "expected an object"},
        FaultCase{"ElementsOfObject", [](auto& r) { r["posObj"].Elements(); }, "/posObj", "expected an array"},
        FaultCase{"KeysOfArray", [](auto& r) { r["pos"].Keys(); }, "/pos", "expected an object"},
        FaultCase{"PointerEscapes", [](auto& r) { r["a/b"]["c~d"].Int(); }, "/a~1b/c~0d", "found a string"},
        FaultCase{"FailAtRoot", [](auto& r) { r.Fail("not a level"); }, "", "/: not a level"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonReader, ReadsValuesOfEveryKind) {
  Json j = Json::parse(kDoc);
  JsonReader r(j, "Data/Yard.json");
  EXPECT_EQ(r["name"].String(), "Front yard");
  EXPECT_EQ(r["count"].Int(), 3);
  EXPECT_EQ(r["whole"].Int(), 4);  // JSON has one kind of number: 4.0 is an integer
  EXPECT_EQ(r["neg"].Int(), -7);
  EXPECT_FLOAT_EQ(r["half"].Float(), 2.5f);
  // As a double, 3.4028235e38 lies slightly above FLT_MAX (about 3.40282347e38) yet rounds to it,
  // so a plain "greater than FLT_MAX" check would refuse it. "overMax", 3.4028236e38, is past the
  // rounding point and must fail.
  EXPECT_EQ(r["fmax"].Float(), std::numeric_limits<float>::max());  // FLT_MAX as printed
  EXPECT_TRUE(r["on"].Bool());
  EXPECT_EQ(r["pos"].Vector3(), ms::Vec3(1, 2, 3));
  EXPECT_EQ(r["posObj"].Vector3(), ms::Vec3(1, 2, 3));
  EXPECT_EQ(r["short"].Vector2(), ms::Vec2(1, 2));
  // Three channels give an opaque colour: alpha becomes 1.
  EXPECT_EQ(r["tint"].ColorValue(), (ms::Color{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(r["tintA"].ColorValue(), (ms::Color{0.5f, 0.25f, 1, 0.75f}));
  auto tiers = r["tiers"].Elements();
  // ASSERT rather than EXPECT, because the next lines index tiers[2].
  ASSERT_EQ(tiers.size(), 3u);
  EXPECT_EQ(tiers[2].Path(), "/tiers/2");
  EXPECT_EQ(tiers[2]["cost"].Int(), 30);
  EXPECT_EQ(r["posObj"].Keys(), (std::vector<std::string>{"x", "y", "z"}));
  // Optional members: absent gives the default, present is read.
  EXPECT_EQ(r.Int("count", 9), 3);
  EXPECT_EQ(r.Int("absent", 9), 9);
  EXPECT_EQ(r.String("absent", "dflt"), "dflt");
  EXPECT_EQ(r.Vector3("absent", ms::Vec3(4, 5, 6)), ms::Vec3(4, 5, 6));
  EXPECT_FALSE(r.Bool("absent", false));
}

// JSON text has no spelling for NaN or infinity, so these values are put into the Json object
// directly.
TEST(JsonReader, FloatRejectsNonFiniteValuesMadeInCode) {
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    Json j = {{"v", bad}};
    JsonReader r(j, "made.json");
    EXPECT_THROW(r["v"].Float(), ContentError) << bad;
    EXPECT_THROW(r["v"].Int(), ContentError) << bad;
  }
}

// Gives each test its own directory under the temp directory, removed again afterwards.
class JsonFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture running side by side do not
    // delete each other's files.
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("ms_json_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that stopped before TearDown may have left.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    std::string p = (dir_ / name).string();
    // Binary mode keeps "\n" as one byte on Windows too. The temporary stream closes at the end of
    // the statement, so the file is complete before its path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::filesystem::path dir_;
};

TEST_F(JsonFiles, ReadsAFile) {
  std::string p = Write("ok.json", R"({"a": [1, 2]})");
  EXPECT_EQ(ms::ReadJsonFile(p), Json::parse(R"({"a":[1,2]})"));
}

TEST_F(JsonFiles, MalformedFileNamesFileLineAndColumn) {
  // The stray bracket stands on the third line, where the value of "b" belongs.
  std::string p = Write("bad.json", "{\n  \"a\": 1,\n  \"b\": ]\n}\n");
  try {
    ms::ReadJsonFile(p);
    FAIL() << "no ContentError";
  } catch (const ContentError& e) {
    std::string what = e.what();
    EXPECT_EQ(e.File(), p);
    EXPECT_EQ(what.rfind(p + ": /: not valid JSON", 0), 0u) << what;
    EXPECT_NE(what.find("line 3"), std::string::npos) << what;
    // The JSON library's own exception tag must not reach the message.
    EXPECT_EQ(what.find("[json.exception"), std::string::npos) << what;
  }
}

// 1e400 is well-formed JSON but exceeds the largest double, about 1.8e308, so the parse itself
// fails. The 1e39 in kDoc fits a double and is refused later, by Float().
TEST_F(JsonFiles, NumberTooLargeForADoubleIsAContentError) {
  std::string p = Write("huge.json", R"({"a": 1e400})");
  EXPECT_THROW(ms::ReadJsonFile(p), ContentError);
}

TEST_F(JsonFiles, MissingFileNamesTheFile) {
  std::string p = (dir_ / "absent.json").string();
  try {
    ms::ReadJsonFile(p);
    FAIL() << "no ContentError";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.File(), p);
    EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
  }
}

// A file nested 100,000 levels deep (a level, a prefab, a store) is refused with one line, never
// by running out of stack; the depth a real file uses still reads, and brackets in strings do
// not count.
TEST_F(JsonFiles, NestingDeeperThanTheLimitIsAContentErrorAndNoCrash) {
  const std::string deep(100000, '[');
  // The first text is never closed, yet the depth must be the fault reported. The second is well
  // formed: one object around 129 arrays makes 130 levels, over the limit of 128.
  for (const std::string& text : {"{\"prefab\":" + deep, "{\"a\":" + std::string(129, '[') + std::string(129, ']') + "}"}) {
    const std::string p = Write("deep.json", text);
    try {
      ms::ReadJsonFile(p);
      ADD_FAILURE() << "no ContentError";
    } catch (const ContentError& e) {
      EXPECT_EQ(std::string(e.what()), p + ": /: objects and arrays nest deeper than 128 levels");
    }
    EXPECT_FALSE(ms::ParseJson(text).has_value());
  }
  // 127 real levels around one string full of brackets.
  const std::string ok = std::string(127, '[') + "\"]]]]{{{{\"" + std::string(127, ']');
  EXPECT_FALSE(ms::JsonNestsDeeperThan(ok));
  // dump() writes no spaces, and neither does the text, so equal lengths show that nothing was
  // lost.
  EXPECT_EQ(ms::ReadJsonFile(Write("ok.json", ok)).dump().size(), ok.size());
  // An escaped quote does not end a string.
  EXPECT_FALSE(ms::JsonNestsDeeperThan("[\"\\\"[[[[[\"]", 1));
}

// The message of a file that is not JSON quotes a short excerpt, never a whole line of it.
TEST_F(JsonFiles, AFaultQuotesAShortExcerpt) {
  // The string has no closing quote, so the parser's last token runs to over 22,000 characters.
  const std::string p = Write("long.json", "{\"a\":\"" + std::string(17000, 'x') + "\u00e9" + std::string(5000, 'y'));
  try {
    ms::ReadJsonFile(p);
    FAIL() << "no ContentError";
  } catch (const ContentError& e) {
    // The path is part of the message and its length varies by machine, so the bound of 200 is
    // counted on top of it.
    EXPECT_LT(std::string(e.what()).size(), p.size() + 200) << e.what();
    EXPECT_NE(std::string(e.what()).find("last read: '...yyy"), std::string::npos) << e.what();
  }
}

// Unlike ReadJsonFile, ParseJson answers bad text with an empty optional instead of a
// ContentError, and that includes the number overflow of 1e400.
TEST(ParseJson, GivesNothingForInvalidText) {
  EXPECT_EQ(ms::ParseJson(R"({"coins": 12})").value(), Json::parse(R"({"coins":12})"));
  for (const char* bad : {"", "{", "{\"a\":1,}", "[1 2]", "1e400", "nul"})
    EXPECT_FALSE(ms::ParseJson(bad).has_value()) << bad;
}

}  // namespace
