// The save record: its JSON text key by key, floats that read back exactly, texts lacking
// keys, faulty stored records (kept aside, sound fields kept), the start-up choice of the
// level, the leaves that are and are not saved, and saves on leaving the game.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <tuple>

#include "Scripts/Save/SaveData.h"
#include "Scripts/Save/SaveRules.h"
#include "Scripts/Tools/Bag/DroppedBag.h"
#include "app/app.h"
#include "flow_fixture.h"
#include "platform/app.h"

namespace {

using namespace flowtest;
using ms::GameSaveData;
using ms::LevelSaveData;
using OJson = nlohmann::ordered_json;

// Exercises saving at three levels: record to text and back, the save manager inside a built
// scene, and complete runs of the program. The text tests feed records and JSON through SaveText
// and CheckRecord and look at the values and at the faults in a ReadReport. The scene tests share
// one data folder through SaveManagerTest, so a scene made later in a test starts from what the
// store holds by then. The program tests run scripts through Play, where a second call on the same
// folder stands for a restart, and then read prefs.json to see what was kept.
std::vector<std::string> Keys(const OJson& o) {
  std::vector<std::string> k;
  for (auto it = o.begin(); it != o.end(); ++it) k.push_back(it.key());
  return k;
}

// A record with a value other than the default in every field.
GameSaveData Filled() {
  GameSaveData d;
  d.currentLevelIndex = 2;
  // 1234.5, like 381.25 and 52.5 below, is an exact binary fraction, so the double parsed from the
  // text can be compared for plain equality without a tolerance.
  d.currentCoins = 1234.5f;
  d.highestReachedLevel = 3;
  d.bagCurrentLeaves = 17;
  d.bagUpgradeLevel = 2;
  d.isRakeUnlocked = true;
  d.isBlowerUnlocked = true;
  // The upgrade levels get 1 to 11 in the order listed, so handAutoClickLvl is 1 and
  // blowerAngleLvl is 11. With a different number in each, a value written under a neighbour's key
  // shows up. A new level field has to join this list, or it keeps its default and the round trip
  // cannot tell whether it was saved.
  int v = 1;
  for (int* f : {&d.handAutoClickLvl, &d.handLeavesLvl, &d.handCooldownLvl, &d.handRadiusLvl, &d.handRangeLvl,
                 &d.rakeRadiusLvl, &d.rakeForceLvl, &d.rakeDistanceLvl, &d.blowerForceLvl, &d.blowerRadiusLvl,
                 &d.blowerAngleLvl})
    *f = v++;
  d.levelData.levelIndex = 2;
  d.levelData.vacuumsPurchased = {true, false};
  ms::SectorSaveData s;
  s.particleSystems.push_back({{ms::Vec3(1.5f, 0.01f, -2.25f), ms::Vec3(0.1f, 0.2f, 0.3f)}});
  // A system without positions, and below it a sector without systems, must still be written as
  // empty entries, because sectors and systems are matched by their index.
  s.particleSystems.push_back({});
  d.levelData.sectors = {s, ms::SectorSaveData{}};
  d.levelData.droppedBags.push_back({ms::Vec3(4, 0.3f, 5), ms::Quat(0.5f, 0.5f, 0.5f, 0.5f), 50});
  d.levelData.droppedBags.push_back({ms::Vec3(-1, 0, 2), ms::Quat(1, 0, 0, 0), 75});
  d.levelData.playSeconds = 381.25f;
  d.levelData.coinsEarned = 52.5f;
  d.fixApplied_Level2 = true;
  return d;
}

TEST(SaveText, KeysSpelledAndOrderedAsTheRecordsDeclareThem) {
  const std::string text = ms::SaveText::Write(Filled());
  EXPECT_EQ(text.find_first_of(" \n\t\r"), std::string::npos) << "compact text expected";
  // An ordered_json keeps the keys in the order of the text. The plain json type sorts them by
  // name, which would hide a change of order from the comparisons below.
  const OJson j = OJson::parse(text);
  EXPECT_EQ(Keys(j), (std::vector<std::string>{
                         "currentLevelIndex", "currentCoins", "highestReachedLevel", "bagCurrentLeaves",
                         "bagUpgradeLevel", "isRakeUnlocked", "isBlowerUnlocked", "handAutoClickLvl",
                         "handLeavesLvl", "handCooldownLvl", "handRadiusLvl", "handRangeLvl", "rakeRadiusLvl",
                         "rakeForceLvl", "rakeDistanceLvl", "blowerForceLvl", "blowerRadiusLvl",
                         "blowerAngleLvl", "levelData", "fixApplied_Level2"}));
  const OJson& l = j["levelData"];
  EXPECT_EQ(Keys(l), (std::vector<std::string>{"levelIndex", "vacuumsPurchased", "sectors", "droppedBags",
                                               "playSeconds", "coinsEarned"}));
  EXPECT_EQ(Keys(l["sectors"][0]), (std::vector<std::string>{"particleSystems"}));
  EXPECT_EQ(Keys(l["sectors"][0]["particleSystems"][0]), (std::vector<std::string>{"positions"}));
  EXPECT_EQ(Keys(l["sectors"][0]["particleSystems"][0]["positions"][0]), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(Keys(l["droppedBags"][0]), (std::vector<std::string>{"position", "rotation", "leafCount"}));
  EXPECT_EQ(Keys(l["droppedBags"][0]["rotation"]), (std::vector<std::string>{"x", "y", "z", "w"}));

  // Types: ints as integers, the balance and coordinates as numbers, flags as booleans.
  EXPECT_TRUE(j["currentLevelIndex"].is_number_integer());
  EXPECT_TRUE(j["blowerAngleLvl"].is_number_integer());
  EXPECT_TRUE(j["isRakeUnlocked"].is_boolean());
  EXPECT_TRUE(j["fixApplied_Level2"].is_boolean());
  EXPECT_EQ(j["currentCoins"].get<double>(), 1234.5);
  EXPECT_EQ(j["blowerAngleLvl"].get<int>(), 11);
  EXPECT_EQ(l["vacuumsPurchased"], OJson::parse("[true,false]"));
  EXPECT_EQ(l["sectors"].size(), 2u);
  EXPECT_EQ(l["sectors"][0]["particleSystems"].size(), 2u);
  EXPECT_TRUE(l["sectors"][0]["particleSystems"][1]["positions"].empty());
  EXPECT_EQ(l["droppedBags"][1]["leafCount"].get<int>(), 75);
  EXPECT_EQ(l["droppedBags"][0]["rotation"]["w"].get<double>(), 0.5);
  EXPECT_EQ(l["playSeconds"].get<double>(), 381.25);
  EXPECT_EQ(l["coinsEarned"].get<double>(), 52.5);

  // And it reads back to the same record.
  ms::SaveText::ReadReport report;
  // The 3 is the number of levels the record is judged against: current level 2, highest level 3
  // and a level record for level 2 all lie within it, so no fault may be reported.
  const GameSaveData back = ms::SaveText::Read(text, 3, report);
  EXPECT_TRUE(report.Sound()) << report.Summary();
  // Writing the record again compares all fields at once. Since Filled leaves no top-level field
  // at its default, a key that is written but not read back would return as the default and change
  // the text.
  EXPECT_EQ(ms::SaveText::Write(back), text);
}

TEST(SaveText, NewRecordWritesEveryKeyWithItsDefault) {
  const OJson j = OJson::parse(ms::SaveText::Write(GameSaveData{}));
  // A new top-level field changes this count, which is a reminder to add it to Filled and to the
  // key list in the test above as well.
  EXPECT_EQ(j.size(), 20u);
  EXPECT_EQ(j["currentLevelIndex"], 1);
  EXPECT_EQ(j["highestReachedLevel"], 1);
  EXPECT_EQ(j["fixApplied_Level2"], false);
  // A levelIndex of -1 stands for no stored level. Whole-number floats are written without a
  // decimal point, so both counters appear as a bare 0.
  EXPECT_EQ(j["levelData"].dump(), R"({"levelIndex":-1,"vacuumsPurchased":[],"sectors":[],"droppedBags":[],"playSeconds":0,"coinsEarned":0})");
}

TEST(SaveText, FloatsReadBackToTheSameBits) {
  // The fixed values sit at the edges of the type: 16777217 is 2^24 + 1 and is rounded to 16777216
  // as a float, FLT_TRUE_MIN is the smallest subnormal, and 9.999999e-39 is a subnormal just below
  // FLT_MIN.
  std::vector<float> values = {0.1f, 1.f / 3.f, 2.f / 3.f, 16777217.f, FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 1e-5f,
                               123456.789f, 0.f, 7.5f, 3.4e37f, 9.999999e-39f};
  // The standard fixes the output of mt19937 for a given seed, so the same 20000 bit patterns are
  // tried on each run and a failure can be repeated.
  std::mt19937 gen(42);
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t bits = gen();
    // Clearing the top bit removes the sign. Patterns whose exponent bits are all ones are
    // infinities or NaN, about one in 256, and are skipped below because JSON has no way to write
    // them.
    const float f = std::bit_cast<float>(bits & 0x7FFFFFFFu);  // positive, every exponent
    if (std::isfinite(f)) values.push_back(f);
  }
  GameSaveData d;
  d.levelData.levelIndex = 1;
  d.levelData.sectors.resize(1);
  d.levelData.sectors[0].particleSystems.resize(1);
  auto& pos = d.levelData.sectors[0].particleSystems[0].positions;
  for (float f : values) {
    // Coordinates beyond 1e6 are not sound leaf positions; keep them in range and signed.
    const float c = std::fmod(f, 1e6f);
    // The remainder keeps the size below 1e6, the negated copy covers minus signs, and the half
    // gives a third value with its own digits. For c = 0 the second coordinate is -0, which is the
    // case the lambda below lets through.
    pos.push_back(ms::Vec3(c, -c, c * 0.5f));
  }
  ms::SaveText::ReadReport report;
  const GameSaveData back = ms::SaveText::Read(ms::SaveText::Write(d), 1, report);
  ASSERT_TRUE(report.Sound()) << report.Summary();
  const auto& got = back.levelData.sectors[0].particleSystems[0].positions;
  ASSERT_EQ(got.size(), pos.size());
  // Bit for bit, but for -0, which is written as 0.
  auto same = [](float a, float b) { return a == 0 ? b == 0 : std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); };
  // These are ASSERT checks, so the first differing coordinate ends the test instead of printing
  // up to three failures for each of some 20000 positions.
  for (size_t i = 0; i < pos.size(); ++i) {
    ASSERT_TRUE(same(pos[i].x, got[i].x)) << pos[i].x << " read back as " << got[i].x;
    ASSERT_TRUE(same(pos[i].y, got[i].y)) << pos[i].y << " read back as " << got[i].y;
    ASSERT_TRUE(same(pos[i].z, got[i].z)) << pos[i].z << " read back as " << got[i].z;
  }
  // The balance is not held to the coordinate bound, so here the values go through unreduced, up
  // to FLT_MAX. All of them are positive or +0, so the bits can be compared without the exception
  // for -0.
  for (float f : values) {
    GameSaveData c;
    c.currentCoins = f;
    ms::SaveText::ReadReport r;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(ms::SaveText::Read(ms::SaveText::Write(c), 1, r).currentCoins),
              std::bit_cast<std::uint32_t>(f))
        << f;
  }
  // Short forms for the common values.
  GameSaveData s;
  s.currentCoins = 0.1f;
  // As a double, 0.1f is 0.10000000149011612, so a writer that widened the value first would print
  // that. The comma in the searched text proves that the digits stop after 0.1.
  EXPECT_NE(ms::SaveText::Write(s).find("\"currentCoins\":0.1,"), std::string::npos);
}

TEST(SaveText, MissingKeysTakeTheDefaultsOfANewRecord) {
  // Each case pairs a text with a check of the record read from it. All these texts lack
  // something, yet the loop expects every report to be sound: an absent key is no fault, unlike a
  // key with a wrong value.
  struct Case {
    const char* text;
    std::function<void(const GameSaveData&)> check;
  };
  const Case cases[] = {
      {"{}", [](const GameSaveData& d) { EXPECT_EQ(ms::SaveText::Write(d), ms::SaveText::Write(GameSaveData{})); }},
      {R"({"currentLevelIndex":3,"highestReachedLevel":3})",
       [](const GameSaveData& d) {
         // Both levels are given as 3, the last one the reader is told about below, so they pass
         // the range check and stay as stored.
         EXPECT_EQ(d.currentLevelIndex, 3);
         EXPECT_FALSE(d.fixApplied_Level2);  // a record that never stored it
         EXPECT_EQ(d.levelData.levelIndex, -1);
         EXPECT_EQ(d.currentCoins, 0.f);
       }},
      {R"({"currentCoins":7.25,"levelData":{"sectors":[{}]}})",
       [](const GameSaveData& d) {
         EXPECT_EQ(d.currentCoins, 7.25f);
         EXPECT_EQ(d.levelData.levelIndex, -1);
         // The size is asserted before the element is used. An ASSERT inside this lambda returns
         // from the lambda alone, so the loop still goes on to the remaining cases.
         ASSERT_EQ(d.levelData.sectors.size(), 1u);
         EXPECT_TRUE(d.levelData.sectors[0].particleSystems.empty());
         EXPECT_TRUE(d.levelData.vacuumsPurchased.empty());
       }},
      {R"({"levelData":{"levelIndex":2,"droppedBags":[{"leafCount":9},{"position":{"x":1}}]}})",
       [](const GameSaveData& d) {
         ASSERT_EQ(d.levelData.droppedBags.size(), 2u);
         EXPECT_EQ(d.levelData.droppedBags[0].leafCount, 9);
         // A bag without a rotation gets four zeros and not the identity rotation, so code that
         // places the bag has to cope with a quaternion of length 0.
         EXPECT_EQ(d.levelData.droppedBags[0].rotation, ms::Quat(0, 0, 0, 0));
         // Defaults apply within a nested object too: the position names just x, so y and z become
         // 0 while the x of 1 is kept.
         EXPECT_EQ(d.levelData.droppedBags[1].position, ms::Vec3(1, 0, 0));
         EXPECT_EQ(d.levelData.droppedBags[1].leafCount, 0);
       }},
      {R"({"levelData":{"levelIndex":1,"vacuumsPurchased":null}})",
       [](const GameSaveData& d) { EXPECT_TRUE(d.levelData.vacuumsPurchased.empty()); }},
      // A level record from before the celebration's counts were kept.
      {R"({"levelData":{"levelIndex":2,"vacuumsPurchased":[true],"sectors":[],"droppedBags":[]}})",
       [](const GameSaveData& d) {
         EXPECT_EQ(d.levelData.levelIndex, 2);
         EXPECT_EQ(d.levelData.playSeconds, 0.f);
         EXPECT_EQ(d.levelData.coinsEarned, 0.f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ms::SaveText::ReadReport report;
    const GameSaveData d = ms::SaveText::Read(c.text, 3, report);
    EXPECT_TRUE(report.Sound()) << report.Summary();
    c.check(d);
  }
}

TEST(SaveText, FaultyValuesAreDefaultedAndTheSoundOnesKept) {
  // One system has a million positions, about 20 MB of text, and a second system in the same
  // sector has a single sound one. The fault is reported for the first system, yet the second goes
  // as well, because a sector's record is either taken whole or emptied.
  std::string million = R"({"currentCoins":12.5,"levelData":{"levelIndex":1,"sectors":[{"particleSystems":[{"positions":[)";
  for (int i = 0; i < 1000000; ++i) million += (i ? ",{\"x\":1,\"y\":0,\"z\":2}" : "{\"x\":1,\"y\":0,\"z\":2}");
  million += R"(]},{"positions":[{"x":3,"y":0,"z":4}]}]}]}})";
  // A case gives the text, a piece of the expected summary and a check of the record. A null fault
  // means that the text must be accepted as sound. Where a text has several faults just one is
  // looked for in the summary, and the check covers the other fields.
  struct Case {
    std::string text;
    const char* fault;  // a part of the fault's path
    std::function<void(const GameSaveData&)> check;
  };
  // Two kinds of failure are covered. Text that is not valid JSON, or nests too deep, gives a new
  // record with nothing kept, so even a sound coin count ahead of the error reads as 0. Valid JSON
  // with a bad value loses that value and keeps the rest, which is why the string "NaN" leaves
  // bagCurrentLeaves at 4 while a bare NaN also loses isRakeUnlocked.
  const Case cases[] = {
      {"{\"currentCoins\":5", "not valid JSON",
       [](const GameSaveData& d) { EXPECT_EQ(d.currentCoins, 0.f); }},
      {"[1,2]", "expected a JSON object", [](const GameSaveData& d) { EXPECT_EQ(d.currentLevelIndex, 1); }},
      {R"({"currentCoins":5,"levelData":{"sectors":)" + std::string(100000, '[') + std::string(100000, ']') + "}}",
       "nest deeper than 128 levels", [](const GameSaveData& d) { EXPECT_EQ(d.currentCoins, 0.f); }},
      {R"({"currentCoins":"NaN","bagCurrentLeaves":4})", "/currentCoins",
       [](const GameSaveData& d) {
         EXPECT_EQ(d.currentCoins, 0.f);
         EXPECT_EQ(d.bagCurrentLeaves, 4);
       }},
      {R"({"currentCoins":NaN,"isRakeUnlocked":true})", "not valid JSON",
       [](const GameSaveData& d) { EXPECT_FALSE(d.isRakeUnlocked); }},
      {R"({"currentCoins":3.5e38,"isRakeUnlocked":true})", "/currentCoins",
       [](const GameSaveData& d) {
         // 3.5e38 is an ordinary number in JSON and fits a double, but it is above the largest
         // float, about 3.4028e38. The text is therefore valid and just the balance falls back to
         // 0.
         EXPECT_EQ(d.currentCoins, 0.f);
         EXPECT_TRUE(d.isRakeUnlocked);
       }},
      {R"({"currentCoins":-50,"bagCurrentLeaves":-3,"handRadiusLvl":-1,"rakeForceLvl":2})", "/bagCurrentLeaves",
       [](const GameSaveData& d) {
         // Negative amounts go to 0 one field at a time; the sound rakeForceLvl beside them keeps
         // its 2.
         EXPECT_EQ(d.currentCoins, 0.f);
         EXPECT_EQ(d.bagCurrentLeaves, 0);
         EXPECT_EQ(d.handRadiusLvl, 0);
         EXPECT_EQ(d.rakeForceLvl, 2);
       }},
      {R"({"currentLevelIndex":4000000,"highestReachedLevel":2,"currentCoins":9})", "/currentLevelIndex",
       [](const GameSaveData& d) {
         // An unusable current level becomes 1, but the highest level is judged on its own: 2 is
         // within the 3 levels given to Read, so it stays.
         EXPECT_EQ(d.currentLevelIndex, 1);
         EXPECT_EQ(d.highestReachedLevel, 2);
         EXPECT_EQ(d.currentCoins, 9.f);
       }},
      {R"({"highestReachedLevel":5})", "/highestReachedLevel",
       [](const GameSaveData& d) { EXPECT_EQ(d.highestReachedLevel, 1); }},
      {R"({"highestReachedLevel":4})", nullptr,  // one beyond the last level: the wrap
       [](const GameSaveData& d) { EXPECT_EQ(d.highestReachedLevel, 4); }},
      {R"({"isBlowerUnlocked":1,"fixApplied_Level2":"yes","isRakeUnlocked":true})", "/isBlowerUnlocked",
       [](const GameSaveData& d) {
         // Flags are not converted from other types, so the number 1 and the string "yes" both
         // read as false, and each is a fault.
         EXPECT_FALSE(d.isBlowerUnlocked);
         EXPECT_FALSE(d.fixApplied_Level2);
         EXPECT_TRUE(d.isRakeUnlocked);
       }},
      {R"({"currentCoins":3,"levelData":{"levelIndex":77,"sectors":[{"particleSystems":[{"positions":[{"x":1,"y":2,"z":3}]}]}]}})",
       "/levelData/levelIndex",
       [](const GameSaveData& d) {
         // Level 77 does not exist, so the leaf positions stored with it belong to no known level.
         // The whole level record is dropped, and the coins outside it are kept.
         EXPECT_EQ(d.currentCoins, 3.f);
         EXPECT_EQ(d.levelData.levelIndex, -1);
         EXPECT_TRUE(d.levelData.sectors.empty());
       }},
      {R"({"levelData":{"levelIndex":1,"sectors":[{"particleSystems":[{"positions":[{"x":"a"}]}]},{"particleSystems":[{"positions":[{"x":5,"y":0,"z":1}]}]}]}})",
       "/levelData/sectors/0/particleSystems/0/positions/0/x",
       [](const GameSaveData& d) {
         ASSERT_EQ(d.levelData.sectors.size(), 2u);  // the later sector keeps its index
         EXPECT_TRUE(d.levelData.sectors[0].particleSystems.empty()) << "the faulty sector keeps its authored leaves";
         ASSERT_EQ(d.levelData.sectors[1].particleSystems[0].positions.size(), 1u);
       }},
      {R"({"levelData":{"levelIndex":1,"droppedBags":[{"leafCount":-4},{"leafCount":6,"rotation":{"w":"x"}},{"leafCount":8}]}})",
       "/levelData/droppedBags/0/leafCount",
       [](const GameSaveData& d) {
         // Bags, unlike sectors, are not matched by index, so a faulty one is removed and the list
         // closes up. The first has a negative count and the second a rotation that is not a
         // number, which leaves the bag of 8.
         ASSERT_EQ(d.levelData.droppedBags.size(), 1u);
         EXPECT_EQ(d.levelData.droppedBags[0].leafCount, 8);
       }},
      {R"({"levelData":{"levelIndex":2,"playSeconds":-30,"coinsEarned":"12","vacuumsPurchased":[true]}})",
       "/levelData/playSeconds",
       [](const GameSaveData& d) {
         // The string "12" is not turned into the number 12. Both counters go back to 0, while the
         // vacuum list next to them is kept, so a bad counter does not cost the player the rest of
         // the level record.
         EXPECT_EQ(d.levelData.playSeconds, 0.f);
         EXPECT_EQ(d.levelData.coinsEarned, 0.f);
         EXPECT_EQ(d.levelData.vacuumsPurchased, std::vector<bool>{true});
       }},
      {million, "/levelData/sectors/0/particleSystems/0/positions",
       [](const GameSaveData& d) {
         EXPECT_EQ(d.currentCoins, 12.5f);
         ASSERT_EQ(d.levelData.sectors.size(), 1u);
         EXPECT_TRUE(d.levelData.sectors[0].particleSystems.empty());
       }},
  };
  for (const Case& c : cases) {
    // Two of the texts are very long, 200000 brackets in one and about 20 MB in the other, so just
    // the first 120 characters go into a failure message.
    SCOPED_TRACE(c.text.substr(0, 120));
    ms::SaveText::ReadReport report;
    const GameSaveData d = ms::SaveText::Read(c.text, 3, report);
    if (c.fault) {
      ASSERT_FALSE(report.Sound());
      EXPECT_NE(report.Summary().find(c.fault), std::string::npos) << report.Summary();
    } else {
      EXPECT_TRUE(report.Sound()) << report.Summary();
    }
    c.check(d);
  }
}

TEST(SaveText, KeysTheRecordHasNotGotAreNamedAndDropped) {
  const std::string text =
      R"({"currentCoins":4,"extraCoins":500,"levelData":{"levelIndex":1,"cheat":true,"sectors":[{"particleSystems":[{"positions":[{"x":1,"y":2,"z":3,"w":4}],"n":1}]}],"droppedBags":[{"leafCount":3,"colour":"red"}]}})";
  ms::SaveText::ReadReport report;
  const GameSaveData d = ms::SaveText::Read(text, 3, report);
  // The exact order matters here. The unknown keys of an object are named before those of the
  // objects inside it, so n is listed before w although w stands earlier in the text.
  EXPECT_EQ(report.faults, (std::vector<std::string>{
                               "/extraCoins: not a field of the record; dropped",
                               "/levelData/cheat: not a field of the record; dropped",
                               "/levelData/sectors/0/particleSystems/0/n: not a field of the record; dropped",
                               "/levelData/sectors/0/particleSystems/0/positions/0/w: not a field of the record; dropped",
                               "/levelData/droppedBags/0/colour: not a field of the record; dropped"}));
  EXPECT_EQ(d.currentCoins, 4.f);
  ASSERT_EQ(d.levelData.sectors.size(), 1u);
  // An unknown key costs less than a bad value: the position that carried w keeps its x, y and z,
  // and its sector is not emptied.
  EXPECT_EQ(d.levelData.sectors[0].particleSystems[0].positions[0], ms::Vec3(1, 2, 3));
  ASSERT_EQ(d.levelData.droppedBags.size(), 1u);
  // Writing the record again loses the unknown keys for good, which is why each of them is named
  // in the report.
  EXPECT_EQ(ms::SaveText::Write(d).find("extraCoins"), std::string::npos);
}

// Every field of two records alike, floats bit for bit (so -0 and 0 differ).
void ExpectSameRecord(const GameSaveData& a, const GameSaveData& b) {
  auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  // Positions are compared through the bits of each coordinate, because the == operator on floats
  // treats -0 and 0 as equal and would hide a reader that lost the sign.
  auto vec = [&](ms::Vec3 u, ms::Vec3 v) { return bits(u.x) == bits(v.x) && bits(u.y) == bits(v.y) && bits(u.z) == bits(v.z); };
  EXPECT_EQ(bits(a.currentCoins), bits(b.currentCoins));
  EXPECT_EQ(bits(a.levelData.playSeconds), bits(b.levelData.playSeconds));
  EXPECT_EQ(bits(a.levelData.coinsEarned), bits(b.levelData.coinsEarned));
  // The text comparison covers the integers, flags and list contents, but -0 is written as 0, so
  // it cannot tell the two apart. That is why the floats are also compared by their bits, before
  // and after this line.
  EXPECT_EQ(ms::SaveText::Write(a), ms::SaveText::Write(b));  // every other field
  // Each size is asserted before its list is indexed. A failed ASSERT leaves just this helper, so
  // the calling test continues with its next text.
  ASSERT_EQ(a.levelData.sectors.size(), b.levelData.sectors.size());
  for (size_t s = 0; s < a.levelData.sectors.size(); ++s) {
    const auto& x = a.levelData.sectors[s].particleSystems;
    const auto& y = b.levelData.sectors[s].particleSystems;
    ASSERT_EQ(x.size(), y.size());
    for (size_t p = 0; p < x.size(); ++p) {
      ASSERT_EQ(x[p].positions.size(), y[p].positions.size());
      for (size_t i = 0; i < x[p].positions.size(); ++i)
        EXPECT_TRUE(vec(x[p].positions[i], y[p].positions[i])) << "sector " << s << " system " << p << " leaf " << i;
    }
  }
  ASSERT_EQ(a.levelData.droppedBags.size(), b.levelData.droppedBags.size());
  for (size_t i = 0; i < a.levelData.droppedBags.size(); ++i) {
    const auto &u = a.levelData.droppedBags[i], &v = b.levelData.droppedBags[i];
    EXPECT_TRUE(vec(u.position, v.position));
    // The rotation's x, y and z are packed into a vector to reuse the bitwise comparison, and w is
    // checked separately.
    EXPECT_TRUE(bits(u.rotation.w) == bits(v.rotation.w) && vec(ms::Vec3(u.rotation.x, u.rotation.y, u.rotation.z),
                                                                ms::Vec3(v.rotation.x, v.rotation.y, v.rotation.z)));
  }
}

// A sound record is read in one pass with no tree of values; the reader that names faults
// reads everything else. Texts written by hand or by an earlier build, in every form JSON
// allows, read to the same record either way, and only texts with something to name are
// left to the second reader.
TEST(SaveText, TheOnePassReaderGivesTheRecordTheFullReaderGives) {
  struct Case {
    std::string text;
    bool sound;  // read in one pass
  };
  // The texts marked false fail for different reasons. 2147483648 is one more than a 32-bit int
  // holds, 1e400 is too large even for a double, and 01, .5, 1. and +1 are not numbers in JSON.
  // Others are valid JSON, such as an escaped or repeated key, and are still left to the full
  // reader.
  const Case cases[] = {
      {ms::SaveText::Write(Filled()), true},
      {ms::SaveText::Write(GameSaveData{}), true},
      {"{}", true},
      // An earlier build's save: fewer keys, spaced out over lines, keys in another order.
      {" {\n  \"highestReachedLevel\" : 2 ,\r\n\t\"currentLevelIndex\":2, \"levelData\": {\"sectors\": [ {"
       "\"particleSystems\": [ {\"positions\": [ {\"z\": 3, \"x\": 1}, {} ] }, {} ] }, {} ],"
       " \"levelIndex\": 2 } }\n",
       true},
      {R"({"levelData":{"levelIndex":1,"vacuumsPurchased":null,"droppedBags":[{"rotation":{"w":1,"y":0.5},"leafCount":3,"position":{"y":-2}}]}})",
       true},
      // Numbers in every JSON form: exponents, integers as coordinates, a negative zero (as a
      // float it keeps its sign; written as an integer it is 0), the smallest and largest floats.
      {R"({"currentCoins":-0.0,"levelData":{"sectors":[{"particleSystems":[{"positions":[{"x":1E3,"y":-2.5e-2,"z":-0},{"x":1.401298464324817e-45,"y":3.4028234663852886e+38,"z":-0.0}]}]}]}})",
       true},
      {R"({"currentCoins":-0,"currentLevelIndex":-0,"levelData":{"playSeconds":-0.0,"coinsEarned":12.75}})", true},
      {R"({"currentCoins":123456789012345678901234567890})", true},
      // Left to the full reader: faults to name, or text it must judge.
      {R"({"currentCoins":1,"currentCoins":2})", false},           // a key twice: the last one counts
      {R"({"levelData":{"sectors":[{"particleSystems":[{"positions":[{"x":1,"x":2}]}]}]}})", false},
      {R"({"curr\u0065ntCoins":5})", false},                        // a key spelled with an escape
      {R"({"currentLevelIndex":2.0})", false},                      // an integer written with a point
      {R"({"currentLevelIndex":2147483648})", false},
      {R"({"currentCoins":1e400})", false},
      {R"({"currentCoins":01})", false},
      {R"({"currentCoins":.5})", false},
      {R"({"currentCoins":1.})", false},
      {R"({"currentCoins":+1})", false},
      {R"({"currentCoins":Infinity})", false},
      {R"({"currentCoins":"5"})", false},
      {R"({"levelData":{"sectors":[{"particleSystems":[{"positions":[{"x":1,"y":2,"z":3,"w":4}]}]}]}})", false},
      {R"({"levelData":{"sectors":[{"particleSystems":[{"positions":[{"x":1},]}]}]}})", false},
      {R"({"levelData":{"droppedBags":[{"rotation":{"v":1}}]}})", false},
      {R"({"levelData":{"vacuumsPurchased":[true,null]}})", false},
      {R"({"isRakeUnlocked":tru})", false},
      {"{\"currentCoins\":5} x", false},
      {"{\"currentCoins\":5", false},
      {"\xEF\xBB\xBF{\"currentCoins\":5}", false},  // a byte-order mark first
      {"[]", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ms::SaveText::ReadReport full;
    // This reader is given no level count, and a coordinate of about 3.4e38 still counts as sound
    // in the cases above, so the bounds on levels and positions are not part of this comparison.
    const GameSaveData expected = ms::SaveText::ParseNamingFaults(c.text, full);
    GameSaveData onePass;
    onePass.currentCoins = -99;  // untouched unless the text is taken
    // The return value says whether the text was taken. On false the record passed in must be
    // unchanged, which the marker of -99 shows, so a caller can fall back to the other reader
    // without clearing half-read values first.
    const bool taken = ms::SaveText::ReadSoundRecord(c.text, onePass);
    EXPECT_EQ(taken, c.sound);
    if (taken) {
      // A text the quick reader takes must also be free of faults for the full one, or faults
      // would go unreported depending on the path.
      EXPECT_TRUE(full.Sound()) << full.Summary();
      ExpectSameRecord(onePass, expected);
    } else {
      EXPECT_EQ(onePass.currentCoins, -99.f);
    }
    ms::SaveText::ReadReport report;
    // Parse is the entry point that picks a reader. Its record, faults and discarded flag must
    // equal those of the full reader for every text here, so the choice of reader cannot be seen
    // from outside.
    ExpectSameRecord(ms::SaveText::Parse(c.text, report), expected);
    EXPECT_EQ(report.faults, full.faults);
    EXPECT_EQ(report.discarded, full.discarded);
  }
}

// The bounds of a sound record, checked on the record itself: the content's limits bring a
// value down to what the content has, and each change is named.
TEST(SaveRules, ValuesBeyondTheContentAreMendedAndEachChangeNamed) {
  // The limits describe three levels, bag tiers 0 to 2 holding 50, 100 and 200 leaves, and upgrade
  // paths that all end at level 4. The capacity is looked up by bagUpgradeLevel, so a record at
  // tier 0 may hold 50.
  ms::RecordLimits content;
  content.totalLevels = 3;
  content.maxBagLevel = 2;
  content.bagCapacity = {50, 100, 200};
  content.maxUpgradeLevel.fill(4);
  auto bags = [](int n, ms::Vec3 at = ms::Vec3(1, 0, 1)) {
    // The returned function runs later, from the table, so n and at are captured by value;
    // references to the parameters would be dangling by then.
    return [n, at](GameSaveData& d) {
      d.levelData.levelIndex = 1;
      d.levelData.droppedBags.assign(static_cast<size_t>(n), ms::DroppedBagSaveData{at, ms::Quat(1, 0, 0, 0), 5});
    };
  };
  // The set function changes a new record, CheckRecord mends it against the limits, and check
  // looks at the result. An empty faults list means that the record must pass without a report, so
  // the cases exactly on a bound also prove that the bound itself is allowed.
  struct Case {
    const char* name;
    std::function<void(GameSaveData&)> set;
    std::vector<std::string> faults;  // the start of each fault, in order
    std::function<void(const GameSaveData&)> check;
    ms::RecordLimits limits;
  };
  const Case cases[] = {
      {"a bag fuller than it holds is brought to its capacity", [](GameSaveData& d) { d.bagCurrentLeaves = 900; },
       {"/bagCurrentLeaves: 900 leaves, more than the bag holds (50); set to 50"},
       [](const GameSaveData& d) { EXPECT_EQ(d.bagCurrentLeaves, 50); }, content},
      {"a bigger tier holds more",
       [](GameSaveData& d) {
         d.bagUpgradeLevel = 2;
         d.bagCurrentLeaves = 150;
       },
       {}, [](const GameSaveData& d) { EXPECT_EQ(d.bagCurrentLeaves, 150); }, content},
      {"a tier past the last is the last, and its capacity bounds the leaves",
       [](GameSaveData& d) {
         // The order of the two corrections matters: tier 7 is first brought down to 2, and then
         // the 300 leaves are measured against that tier's 200. Both changes are named, in that
         // order.
         d.bagUpgradeLevel = 7;
         d.bagCurrentLeaves = 300;
       },
       {"/bagUpgradeLevel: tier 7 is beyond the last bag tier (2)", "/bagCurrentLeaves: 300 leaves"},
       [](const GameSaveData& d) {
         EXPECT_EQ(d.bagUpgradeLevel, 2);
         EXPECT_EQ(d.bagCurrentLeaves, 200);
       },
       content},
      {"an upgrade past its path is its last level, a negative one starts over",
       [](GameSaveData& d) {
         // The three values cover the range from 0 to 4: 12 comes down to 4, -1 goes up to 0, and
         // 4 stays without a fault because the last level is included.
         d.handRadiusLvl = 12;
         d.rakeForceLvl = -1;
         d.blowerAngleLvl = 4;
       },
       {"/handRadiusLvl: level 12 is beyond the last of its path (4); set to it",
        "/rakeForceLvl: expected an upgrade level of 0 or more"},
       [](const GameSaveData& d) {
         EXPECT_EQ(d.handRadiusLvl, 4);
         EXPECT_EQ(d.rakeForceLvl, 0);
         EXPECT_EQ(d.blowerAngleLvl, 4);
       },
       content},
      {"without the content's limits only the general bounds hold",
       [](GameSaveData& d) {
         // With default limits, 900 leaves and level 12 pass, although the same kinds of value are
         // mended in the cases above. Upper bounds that depend on the content are applied when the
         // caller supplies them.
         d.bagCurrentLeaves = 900;
         d.handRadiusLvl = 12;
       },
       {}, [](const GameSaveData& d) { EXPECT_EQ(d.handRadiusLvl, 12); }, ms::RecordLimits{}},
      {"ten thousand tied bags: the first 256 are kept", bags(10000),
       {"/levelData/droppedBags: 10000 tied bags, more than a level may hold (256); the first 256 are kept"},
       [](const GameSaveData& d) { EXPECT_EQ(d.levelData.droppedBags.size(), 256u); }, content},
      {"256 tied bags are all kept", bags(256), {},
       [](const GameSaveData& d) { EXPECT_EQ(d.levelData.droppedBags.size(), 256u); }, content},
      {"a bag far outside any level is left out", bags(2, ms::Vec3(2e6f, 0, 0)),
       {"/levelData/droppedBags/0/position", "/levelData/droppedBags/1/position"},
       [](const GameSaveData& d) { EXPECT_TRUE(d.levelData.droppedBags.empty()); }, content},
      {"a leaf far outside any level empties its sector's record",
       [](GameSaveData& d) {
         // A z of 3e6 lies outside the range for positions. The first sector is emptied but stays
         // in the list, so the sound second sector keeps index 1 and its leaves are not given to
         // the wrong sector.
         d.levelData.levelIndex = 1;
         d.levelData.sectors.resize(2);
         d.levelData.sectors[0].particleSystems = {{{ms::Vec3(0, 0, 3e6f)}}};
         d.levelData.sectors[1].particleSystems = {{{ms::Vec3(1, 0, 1)}}};
       },
       {"/levelData/sectors/0/particleSystems/0/positions/0"},
       [](const GameSaveData& d) {
         ASSERT_EQ(d.levelData.sectors.size(), 2u);
         EXPECT_TRUE(d.levelData.sectors[0].particleSystems.empty());
         EXPECT_EQ(d.levelData.sectors[1].particleSystems.size(), 1u);
       },
       content},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameSaveData d;
    c.set(d);
    ms::SaveText::ReadReport report;
    // CheckRecord changes the record in place and adds a line to the report for each change, so
    // both are examined afterwards.
    ms::CheckRecord(d, c.limits, report);
    ASSERT_EQ(report.faults.size(), c.faults.size()) << report.Summary();
    // A match found by rfind at position 0 means that the fault starts with the expected text; the
    // end of the message stays free to change.
    for (size_t i = 0; i < c.faults.size(); ++i)
      EXPECT_EQ(report.faults[i].rfind(c.faults[i], 0), 0u) << report.faults[i];
    c.check(d);
  }
}

// ---- the save manager in a scene ---------------------------------------------------------

// While it lives, no file can grow past `bytes`: a write beyond fails as on a full disk (with
// EFBIG instead of ENOSPC; the game's path is the same).
class DiskAlmostFull {
 public:
  explicit DiskAlmostFull(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // The default action of SIGXFSZ ends the process. While it is ignored, a write past the limit
    // fails with an error code, which is the path the tests want to see.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit r = old_;
    // Just the soft limit is lowered. The hard limit stays as it was, because an ordinary process
    // could not raise it again and the destructor could not restore the old state.
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~DiskAlmostFull() {
    // The limit is lifted before the handler comes back, so there is no moment in which a large
    // write could end the process. The limit covers the whole process, including captured error
    // output, so an object of this class should live no longer than needed.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

// A two-sector level: 10 leaves in one system and 6 + 4 in two.
LevelSpec TwoSectors(float heightForDrop = 3) {
  // Twenty leaves lie in the level in all. The default height of 3 is the settling height expected
  // when a level starts fresh, against 0.2 when it is restored from a record.
  LevelSpec l;
  l.heightForDrop = heightForDrop;
  l.sectors = {SectorSpec{"Front", ms::Vec3(0, 0, 0), {SystemSpec{10}}, nullptr},
               SectorSpec{"Back", ms::Vec3(0, 0, 12), {SystemSpec{6}, SystemSpec{4}}, nullptr}};
  return l;
}

// Fixture for tests that run the save manager in a scene. SetUp gives each test a fresh folder,
// and every scene from Make uses it, so making a second scene in the same test acts as a restart.
// The first scene should be destroyed before that, as the tests below do.
class SaveManagerTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = FreshDir("save"); }
  std::unique_ptr<FlowScene> Make(int totalLevels = 3) {
    auto s = std::make_unique<FlowScene>(dir_, totalLevels);
    // The levels are registered before Build, numbered from 1 as in the stored record, so that
    // whichever level the start-up picks is there to load.
    for (int n = 1; n <= totalLevels; ++n) RegisterTestLevel(n, TwoSectors());
    s->Build();
    return s;
  }
  // Finds the copies of faulty records by the start of their names. A directory is listed in no
  // particular order, so callers assert that there is exactly one before they use the first.
  std::vector<fs::path> BadCopies() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind("MyGameSaveData.bad-", 0) == 0) out.push_back(e.path());
    return out;
  }
  fs::path dir_;
};

TEST_F(SaveManagerTest, FirstStartWithNoStoreLoadsLevelOneAndWritesNothingUntilASave) {
  auto s = Make();
  s->Frames(1);
  EXPECT_EQ(s->levels->currentLevelIndex, 1);
  ASSERT_NE(s->Level(), nullptr);
  EXPECT_EQ(s->Level()->Object().Name(), "Level_1");
  EXPECT_EQ(s->player->GetTransform().Position(), ms::Vec3(3, 0, -2));  // the spawn point
  EXPECT_EQ(s->save->Data.levelData.levelIndex, -1);
  s->Run(5);
  // The key and the file are checked separately: a value set in memory but not yet flushed would
  // leave no file and still show up as a key.
  EXPECT_FALSE(ms::Prefs::HasKey("MyGameSaveData"));
  EXPECT_FALSE(fs::exists(s->PrefsFile()));
  s->save->SaveGame();
  EXPECT_TRUE(fs::exists(s->PrefsFile()));
  const auto j = nlohmann::json::parse(s->StoredText());
  EXPECT_EQ(j["levelData"]["levelIndex"], 1);
  EXPECT_EQ(j["levelData"]["sectors"].size(), 2u);
  // The second sector has systems of 6 and 4 leaves, so index 1, 1 must hold 4; a writer that
  // merged systems or mixed up their order would fail here.
  EXPECT_EQ(j["levelData"]["sectors"][1]["particleSystems"][1]["positions"].size(), 4u);
}

TEST_F(SaveManagerTest, StartUpChoiceOfTheLevel) {
  // Each row gives a stored record and the number of levels, followed by what the start must lead
  // to. The columns restored and settle go together: a level taken from its record settles from
  // 0.2, a fresh one from its own height of 3.
  struct Case {
    const char* name;
    std::string record;
    int totalLevels;
    int level;          // level loaded
    bool restored;      // the level record was applied (leaves from the record)
    float settle;       // the settling height handed to the dropper
    bool savedAtOnce;   // written before any level loaded
    bool fixApplied;
    int highest;
  };
  // A level-1 record of a sector with 3 lying leaves left (the second sector's record lacks).
  const std::string level1 = R"("levelData":{"levelIndex":1,"sectors":[{"particleSystems":[{"positions":[{"x":0,"y":0.02,"z":0},{"x":1,"y":0.02,"z":0},{"x":0,"y":0.02,"z":1}]}]}]})";
  const std::string level2 = R"("levelData":{"levelIndex":2,"sectors":[{"particleSystems":[{"positions":[{"x":0,"y":0.02,"z":0}]}]}]})";
  // The rows differ by one condition at a time. Without fixApplied_Level2 a player at level 3 is
  // sent to level 2, but one at level 1 stays. With the flag, a highest level of 3 leads to level
  // 3 when there are three levels; with two there is no such level, so level 1 continues from its
  // record. A highest level of 1 below a current level of 2 is raised to 2 first, so no jump
  // follows.
  const Case cases[] = {
      {"no fix key moves a level-3 player to a fresh level 2",
       R"({"currentLevelIndex":3,"highestReachedLevel":3})", 3, 2, false, 0.2f, true, true, 3},
      {"fix applied and a higher level reached: a fresh level 3",
       R"({"currentLevelIndex":1,"highestReachedLevel":3,"fixApplied_Level2":true,)" + level1 + "}", 3, 3, false, 3,
       true, true, 3},
      {"the same with two levels continues level 1 from its record",
       R"({"currentLevelIndex":1,"highestReachedLevel":3,"fixApplied_Level2":true,)" + level1 + "}", 2, 1, true,
       0.2f, false, true, 3},
      {"highest below current is corrected before the choice",
       R"({"currentLevelIndex":2,"highestReachedLevel":1,"fixApplied_Level2":true,)" + level2 + "}", 3, 2, true,
       0.2f, false, true, 2},
      {"a level-1 player without the fix key keeps playing level 1",
       R"({"currentLevelIndex":1,"highestReachedLevel":1,)" + level1 + "}", 3, 1, true, 0.2f, false, false, 1},
      {"an empty level record settles with the level's own height",
       R"({"currentLevelIndex":1,"highestReachedLevel":1})", 3, 1, false, 3, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied for each row, so neither the store nor a copy left by the previous row
    // can affect this start.
    fs::remove_all(dir_);
    WriteStore(dir_, c.record);
    auto s = Make(c.totalLevels);
    s->Frames(1);
    EXPECT_EQ(s->levels->currentLevelIndex, c.level);
    ASSERT_NE(s->Level(), nullptr);
    EXPECT_EQ(s->Level()->Object().Name(), "Level_" + std::to_string(c.level));
    EXPECT_FLOAT_EQ(s->dropper->raycastTemp, c.settle);
    // The expected count depends on the source of the leaves: 3 from the level 1 record, 1 from
    // the level 2 record, and the 10 authored ones when no record was applied.
    EXPECT_EQ(s->SectorAt(0)->LyingLeafCount(), c.restored ? (c.level == 1 ? 3 : 1) : 10);
    EXPECT_EQ(s->SectorAt(1)->LyingLeafCount(), 10);  // no record for it: authored leaves
    EXPECT_EQ(s->save->SaveCount(), c.savedAtOnce ? 1 : 0);
    EXPECT_EQ(s->save->Data.fixApplied_Level2, c.fixApplied);
    if (c.savedAtOnce) {
      const auto stored = OJson::parse(s->StoredText());
      EXPECT_EQ(stored["fixApplied_Level2"], c.fixApplied);
      EXPECT_EQ(stored["highestReachedLevel"], c.highest);
      EXPECT_EQ(stored["currentLevelIndex"], c.level);
      // The immediate save happens before the level is loaded, so it names the new level but has
      // empty lists. If the game stopped right then, the next start would find no leaves of the
      // old level under the new number.
      EXPECT_EQ(stored["levelData"].dump(),
                R"({"levelIndex":)" + std::to_string(c.level) + R"(,"vacuumsPurchased":[],"sectors":[],"droppedBags":[],"playSeconds":0,"coinsEarned":0})");
    }
    EXPECT_EQ(s->save->Data.highestReachedLevel, c.highest);
  }
}

// The splash reads and parses the stored record ahead of the game scene; the game starts from
// that parse only while the store still holds the same text, and a fault found in it is said
// and kept aside as at any start.
TEST_F(SaveManagerTest, TheRecordReadDuringTheSplashIsTheOneTheGameStartsFrom) {
  // Builds a level 1 record whose leaves lie at x = 0, 1, 2 and so on, so the order can be checked
  // later. The coins are passed as text so that a bad value can be put in as easily as a good one.
  auto record = [](int leaves, const char* coins) {
    std::string r = std::string(R"({"currentLevelIndex":1,"highestReachedLevel":1,"currentCoins":)") + coins +
                    R"(,"levelData":{"levelIndex":1,"sectors":[{"particleSystems":[{"positions":[)";
    for (int i = 0; i < leaves; ++i) r += (i ? "," : "") + std::string(R"({"x":)") + std::to_string(i) + R"(,"y":0.02,"z":0})";
    return r + "]}]}]}}";
  };
  struct Case {
    const char* name;
    std::string atSplash;   // the stored record when the splash reads it
    std::string atStart;    // the stored record when the game scene starts ("" = the same)
    bool deletedAtStart;    // the record is gone from the store when the game scene starts
    int lying;              // leaves lying in the first sector after the start
    float coins;
    bool fault;
  };
  const Case cases[] = {
      {"the same text: the splash's parse", record(3, "12"), "", false, 3, 12, false},
      {"the store changed after the splash read it: the new text", record(3, "12"), record(1, "7"), false, 1, 7,
       false},
      {"the record deleted after the splash read it: a new game", record(3, "12"), "", true, 10, 0, false},
      {"a faulty record read at the splash is said and kept aside", record(2, "-5"), "", false, 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    WriteStore(dir_, c.atSplash);
    auto s = Make();
    // The record is read ahead here, after the scene is built but before its first frame. The two
    // lines below then change the store in between, which is the moment at which an early parse
    // could go out of date.
    ms::SaveManager::PreloadStoredRecord();
    if (!c.atStart.empty()) ms::Prefs::SetString(ms::SaveManager::SAVE_KEY, c.atStart);
    if (c.deletedAtStart) ms::Prefs::DeleteKey(ms::SaveManager::SAVE_KEY);
    testing::internal::CaptureStderr();
    s->Frames(1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s->SectorAt(0)->LyingLeafCount(), c.lying);
    // Restored, each leaf lies where the record put it, in the record's order.
    const ms::ParticleSystem* leaves = s->SectorAt(0)->GetParticles()[0].Get();
    ASSERT_EQ(leaves->ParticleCount(), c.lying);
    // In the deleted case a new game starts with authored leaves, whose places do not come from
    // the record, so just their number is checked.
    for (int i = 0; i < c.lying && !c.deletedAtStart; ++i)
      EXPECT_EQ(leaves->Live()[static_cast<size_t>(i)].position, ms::Vec3(static_cast<float>(i), 0.02f, 0)) << i;
    EXPECT_EQ(s->save->Data.currentCoins, c.coins);
    // Reading ahead must not swallow the report: the fault in the coins appears on standard error
    // during the first frame, and one copy is kept, exactly when the row expects a fault.
    EXPECT_EQ(err.find("/currentCoins") != std::string::npos, c.fault) << err;
    EXPECT_EQ(BadCopies().size(), c.fault ? 1u : 0u);
  }
}

TEST_F(SaveManagerTest, LeavesFlyingToTheBagAreNotSaved) {
  auto s = Make();
  s->Frames(1);
  ms::ParticleSystem* ps = s->SectorAt(0)->GetParticles()[0].Get();
  // The buffer is sized for the most particles the system can hold, while n is the number copied
  // into it. The same n goes back to SetParticles, so the unused rest of the buffer does not
  // become particles.
  std::vector<ms::Particle> buf(static_cast<size_t>(ps->MaxParticles()));
  const int n = ps->GetParticles(buf);
  ASSERT_EQ(n, 10);
  for (int i : {1, 4, 7}) {
    buf[static_cast<size_t>(i)].startColor.a = 254;  // taken: flying to the bag
    buf[static_cast<size_t>(i)].remainingLifetime = 1;
  }
  ps->SetParticles(buf, n);
  s->save->SaveGame();
  const auto j = nlohmann::json::parse(s->StoredText());
  const auto& positions = j["levelData"]["sectors"][0]["particleSystems"][0]["positions"];
  ASSERT_EQ(positions.size(), 7u);
  // In particle order, without the marked ones.
  EXPECT_FLOAT_EQ(positions[1]["x"].get<float>(), buf[2].position.x);
  // The first scene is destroyed before the next one is made, so the second really starts from the
  // file on disk.
  s.reset();

  auto again = Make();
  again->Frames(1);
  // The three leaves on their way to the bag do not come back after a restart, so they cannot be
  // collected a second time.
  EXPECT_EQ(again->SectorAt(0)->LyingLeafCount(), 7);
  EXPECT_EQ(again->SectorAt(1)->LyingLeafCount(), 10);
}

TEST_F(SaveManagerTest, FaultyStoredRecordIsKeptAsideBeforeAnythingIsWrittenOverIt) {
  // Two fields are faulty, a negative coin count and a word for the leaves, next to a sound flag.
  // That shows in one start that all faults are named and that the sound field survives.
  const std::string bad = R"({"currentLevelIndex":1,"currentCoins":-3,"bagCurrentLeaves":"lots","isRakeUnlocked":true,"highestReachedLevel":1})";
  // The last argument is stored as MusicVolume, read back below. It shows that saving the record
  // leaves the other keys of the store alone.
  WriteStore(dir_, bad, 0.125f);
  testing::internal::CaptureStderr();
  auto s = Make();
  s->Frames(1);
  const std::string err = testing::internal::GetCapturedStderr();
  // One clear line naming the record and the faulty fields.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("MyGameSaveData"), std::string::npos) << err;
  EXPECT_NE(err.find("/currentCoins"), std::string::npos) << err;
  EXPECT_NE(err.find("/bagCurrentLeaves"), std::string::npos) << err;
  const auto copies = BadCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].extension(), ".json");
  EXPECT_EQ(Slurp(copies[0]), bad);
  EXPECT_NE(err.find(copies[0].string()), std::string::npos) << err;
  EXPECT_EQ(s->save->BadRecordCopy(), copies[0].string());
  EXPECT_TRUE(s->save->Data.isRakeUnlocked);  // sound: kept
  EXPECT_EQ(s->save->Data.currentCoins, 0.f);
  s->save->SaveGame();
  EXPECT_EQ(ms::Prefs::GetFloat("MusicVolume", -1), 0.125f);  // other keys untouched
  EXPECT_EQ(Slurp(copies[0]), bad);
  // A later save does not make a second copy: the faulty text was set aside once, and what the
  // store holds now is the mended record.
  EXPECT_EQ(BadCopies().size(), 1u);
}

TEST_F(SaveManagerTest, AFailedSaveIsNotMarkedSavedIsShownAndIsTriedAgain) {
  auto s = Make();
  s->Frames(1);
  // Room for the one error line (standard error is captured in a file), not for the store.
  auto full = std::make_unique<DiskAlmostFull>(600);
  testing::internal::CaptureStderr();
  s->save->SaveGame();
  // The second attempt fails in the same way. Both are counted as failed, but the message is
  // printed once, so a disk that stays full does not flood the error output with each auto-save.
  s->save->SaveGame();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "the same failure is said once: " << err;
  EXPECT_EQ(s->save->SaveCount(), 0);
  EXPECT_EQ(s->save->FailedSaveCount(), 2);
  EXPECT_FALSE(fs::exists(s->PrefsFile()));
  // The folder must be empty, because a half-written temporary file would take up space on a disk
  // that has none to spare.
  for (auto& e : fs::directory_iterator(dir_)) ADD_FAILURE() << "left behind: " << e.path();
  EXPECT_EQ(s->notice->Shown(), "Progress could not be saved: file too large for this disk");
  s->Run(1);
  EXPECT_NE(s->notice->Shown(), "") << "shown while saving fails";

  full.reset();  // space again
  s->save->SaveGame();
  EXPECT_EQ(s->save->SaveCount(), 1);
  // One successful save clears the notice and the stored problem together, so the player is not
  // warned about a failure that is over.
  EXPECT_EQ(s->notice->Shown(), "");
  EXPECT_EQ(s->save->SaveProblem(), "");
  EXPECT_EQ(nlohmann::json::parse(Slurp(s->PrefsFile()))["string"].count("MyGameSaveData"), 1u);
}

TEST_F(SaveManagerTest, AFaultyRecordIsNotWrittenOverUntilAFullCopyOfItIsOnDisk) {
  std::string bad = R"({"currentCoins":-3,"isRakeUnlocked":true,"levelData":{"levelIndex":1,"sectors":[{"particleSystems":[{"positions":[)";
  // Each leaf adds about 28 characters, so 300 of them make a record of roughly 8 KB, well above
  // the limit of 4096 bytes set below.
  for (int i = 0; i < 300; ++i) bad += std::string(i ? "," : "") + R"({"x":0.5,"y":0.02,"z":0.5})";
  bad += "]}]}]}}";
  WriteStore(dir_, bad);
  const std::string original = Slurp(dir_ / "prefs.json");
  // The limit starts after the store is written in full. From here on a copy of the record cannot
  // be completed, so every save has to be refused to protect the one good original.
  auto full = std::make_unique<DiskAlmostFull>(4096);  // the record is about 8 KB
  testing::internal::CaptureStderr();
  auto s = Make();
  s->Frames(1);
  s->save->SaveGame();
  // 61 seconds pass the auto-save interval of 60, so at least two saves are tried and fail: the
  // direct one above and the timed one. Neither may change the store.
  s->Run(61);  // the auto-save too
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("could not be kept aside (file too large for this disk)"), std::string::npos) << err;
  EXPECT_TRUE(BadCopies().empty()) << "no partial copy is left";
  EXPECT_EQ(s->save->SaveCount(), 0);
  EXPECT_GE(s->save->FailedSaveCount(), 2);
  EXPECT_EQ(Slurp(dir_ / "prefs.json"), original);
  EXPECT_NE(s->notice->Shown(), "");

  full.reset();  // space frees up: the next save keeps the copy first, then writes
  testing::internal::CaptureStderr();
  s->save->SaveGame();
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s->save->SaveCount(), 1);
  const auto copies = BadCopies();
  ASSERT_EQ(copies.size(), 1u);
  // The copy is the original text, faults included, and it was made before the store was replaced.
  // The store itself now holds the mended record, with the flag kept and the coins at 0.
  EXPECT_EQ(Slurp(copies[0]), bad);
  EXPECT_NE(err.find(copies[0].string()), std::string::npos) << err;
  const auto stored = nlohmann::json::parse(s->StoredText());
  EXPECT_EQ(stored["isRakeUnlocked"], true);
  EXPECT_EQ(stored["currentCoins"], 0);
  EXPECT_EQ(s->notice->Shown(), "");
}

TEST_F(SaveManagerTest, TooManySavedLeavesForASystemAreCutToItsSizeAndReported) {
  // The record is well formed and every position is in range; what is wrong is that there are 600
  // leaves for a system that holds 10. The other 590 are lost when the level is filled, so the
  // full text is kept aside as for any fault.
  std::string record = R"({"levelData":{"levelIndex":1,"sectors":[{"particleSystems":[{"positions":[)";
  for (int i = 0; i < 600; ++i) record += std::string(i ? "," : "") + R"({"x":0.5,"y":0.02,"z":0.5})";
  record += "]}]}]}}";
  WriteStore(dir_, record);
  testing::internal::CaptureStderr();
  auto s = Make();
  s->Frames(1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s->SectorAt(0)->LyingLeafCount(), 10);  // the system holds 10
  EXPECT_NE(err.find("600 saved leaf positions for a system of 10"), std::string::npos) << err;
  ASSERT_EQ(BadCopies().size(), 1u);
  EXPECT_EQ(Slurp(BadCopies()[0]), record);
}

TEST_F(SaveManagerTest, TenThousandTiedBagsLoadAsTheFirst256AndTheRecordIsKeptAside) {
  std::string record = R"({"levelData":{"levelIndex":1,"droppedBags":[)";
  // The bags are spread along x from -20 to 19, 250 on each spot, all within the bounds for
  // positions, so their number is the one fault in the record.
  for (int i = 0; i < 10000; ++i)
    record += std::string(i ? "," : "") + R"({"position":{"x":)" + std::to_string(i % 40 - 20) + R"(,"y":0.3,"z":6},"rotation":{"x":0,"y":0,"z":0,"w":1},"leafCount":5})";
  record += "]}}";
  WriteStore(dir_, record);
  testing::internal::CaptureStderr();
  auto s = Make();
  // Several frames are run, not one, so the count below is taken after the level has been running
  // with the bags in it.
  s->Frames(200);
  const std::string err = testing::internal::GetCapturedStderr();
  std::vector<ms::DroppedBag*> bags;
  ms::FindObjectsOfType(bags, false);
  EXPECT_EQ(bags.size(), 256u);
  EXPECT_NE(err.find("10000 tied bags, more than a level may hold (256)"), std::string::npos) << err;
  ASSERT_EQ(BadCopies().size(), 1u);
  EXPECT_EQ(Slurp(BadCopies()[0]), record);
}

TEST_F(SaveManagerTest, SavesOnEventsAndOnLeavingNeverPerFrame) {
  auto s = Make();
  s->save->autoSaveInterval = 60;
  // 59 seconds stay just under the interval and must not save; the next 1.1 bring the total to
  // 60.1 and cause exactly one save. From there each event adds one more, to 2 and then 3.
  s->Run(59);
  EXPECT_EQ(s->save->SaveCount(), 0);
  s->Run(1.1);
  EXPECT_EQ(s->save->SaveCount(), 1);  // the first auto-save, one interval after start
  ms::Application::EnteringBackground().Raise();
  EXPECT_EQ(s->save->SaveCount(), 2);
  ms::Application::Quitting().Raise();
  EXPECT_EQ(s->save->SaveCount(), 3);
}

TEST_F(SaveManagerTest, SaveTakenOnQuitIsReadBackOnTheNextStart) {
  {
    auto s = Make();
    s->Run(1);
    // Something changed since the last save: three leaves of the first sector are gone.
    ms::ParticleSystem* ps = s->SectorAt(0)->GetParticles()[0].Get();
    std::vector<ms::Particle> buf(10);
    const int n = ps->GetParticles(buf);
    // Passing n - 3 back keeps the first 7 of the 10 leaves, a change that no save has seen before
    // the game is left.
    ps->SetParticles(buf, n - 3);
    s->save->Data.fixApplied_Level2 = true;
    s->world().RequestQuit();
    // The event is raised by hand because the test has no main loop to do it. The braces around
    // this part then destroy the scene, and the next one finds only what this save wrote.
    s->world().BeforeQuit().Raise();  // what the program does when it is closed
  }
  auto s = Make();
  s->Frames(1);
  EXPECT_EQ(s->SectorAt(0)->LyingLeafCount(), 7);
  EXPECT_TRUE(s->save->Data.fixApplied_Level2);
  EXPECT_FLOAT_EQ(s->dropper->raycastTemp, 0.2f);  // restored: the short settling height
}


// ---- the whole program: saved when it is closed, continued at the next start ----------------

namespace program {

// The outcome of one program run: the exit status, and the error text that is shown when a check
// of the status fails.
struct RunResult {
  int status;
  std::string err;
};

// Runs the program without a window on the data folder below dir. That folder is not cleared here,
// so calling it again with the same dir continues from the last run. The script's expect lines are
// judged through the exit status, which is why callers check that first.
RunResult Play(const fs::path& dir, const std::string& script, std::function<bool()> stop = {},
         std::vector<std::string> extra = {}) {
  const fs::path file = dir / "script.msc";
  // The stream is a temporary and closes at the end of this statement, so the script is complete
  // on disk before the program opens it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << script;
  std::vector<std::string> args = {"--headless", "--data-dir", (dir / "data").string(), "--content", SourceContent()};
  // An empty script leaves the option out altogether; such a run needs another way to end, such as
  // the stop function or a frame count in extra.
  if (!script.empty()) args.insert(args.end(), {"--script", file.string()});
  args.insert(args.end(), extra.begin(), extra.end());
  std::ostringstream out, err;
  const int status = ms::app::RunMain(args, out, err, std::move(stop));
  return {status, err.str()};
}

TEST(SaveOnLeaving, ClosingTheGameSavesAndTheNextStartContinues) {
  const fs::path dir = FreshDir("program");
  // Clean the whole front yard, then close the game: nothing else saves within these seconds.
  const std::string play = "wait 5\ncall TestCompleteLevel\nwait 1\nexpect coins ~= 285\n";
  RunResult r = Play(dir, play);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir / "data" / "prefs.json")) << "a run that is not closed saves nothing";

  // The first run stored nothing, so the same script starts a new game and reaches 285 coins
  // again. The added Quit is the one difference, and so the one explanation for the file that now
  // exists.
  r = Play(dir, play + "call Quit\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(fs::exists(dir / "data" / "prefs.json"));
  r = Play(dir, "wait 4\nexpect level == 1\nexpect coins ~= 285\nexpect leaves.lying == 0\nexpect sectors.0.progress == 1\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(SaveOnLeaving, LeftoverTemporariesOfAnyKindDoNotStopSaving) {
  const fs::path dir = FreshDir("program");
  const fs::path data = dir / "data";
  fs::create_directories(data / "prefs.json.tmp" / "something");  // a folder in the old name
  fs::create_directories(data / "prefs.json.tmp-4242-0");         // an empty one
  // A number that does not belong to this process is used in the names, as if an earlier run had
  // left them. The empty folder and the torn file are cleared away, and the folder with contents
  // stays without blocking the save.
  std::ofstream(data / "prefs.json.tmp-4242-1") << "{\"int\":";    // a torn one from a crash
  RunResult r = Play(dir, "wait 3\ncall SaveGame\nexpect save.failedSaves == 0\nexpect save.saves == 1\n"
                          "expect widgets.HUD/Notice.visible == false\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(data / "prefs.json.tmp-4242-0"));
  EXPECT_FALSE(fs::exists(data / "prefs.json.tmp-4242-1"));
  EXPECT_TRUE(fs::exists(data / "prefs.json.tmp" / "something")) << "a folder with something in it is left alone";
  EXPECT_EQ(nlohmann::json::parse(Slurp(data / "prefs.json"))["string"].count("MyGameSaveData"), 1u);
}

TEST(SaveOnLeaving, ADamagedStoreGivesWayToTheOneBeforeItNeverToANewGame) {
  const fs::path dir = FreshDir("program");
  const fs::path data = dir / "data";
  fs::create_directories(data);
  std::ofstream(data / "prefs.json") << "{\"int\":{},\"string\":{\"MyGameSaveData\":\"{\\\"currentLe";  // damaged
  WriteStore(data, R"({"currentLevelIndex":2,"highestReachedLevel":2,"fixApplied_Level2":true,"currentCoins":40})");
  // WriteStore writes prefs.json itself, so the sound store has to be moved to the backup name
  // before the damaged text is put in its place.
  fs::rename(data / "prefs.json", data / "prefs.json.bak");
  std::ofstream(data / "prefs.json") << "{\"int\":{},\"string\":{\"MyGameSaveData\":\"{\\\"currentLe";
  // Level 2 and 40 coins come from the backup; a new game would show level 1 and none. The notice
  // must have gone 16 seconds into the run, before the save that puts a sound prefs.json back.
  RunResult r = Play(dir, "wait 3\nexpect level == 2\nexpect coins == 40\n"
                          "expect widgets.HUD/Notice/Text.text == \"Your last save was damaged; we went back to the one before\"\n"
                          "wait 13\nexpect widgets.HUD/Notice.visible == false\ncall SaveGame\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The store is JSON that holds the record as a string, so it takes two parses: one for the store
  // and one for the text under the key.
  const auto stored = nlohmann::json::parse(
      nlohmann::json::parse(Slurp(data / "prefs.json"))["string"]["MyGameSaveData"].get<std::string>());
  EXPECT_EQ(stored["currentCoins"], 40);
}

TEST(SaveOnLeaving, AStopSignalSavesToo) {
  const fs::path dir = FreshDir("program");
  // The stop function returns true from the 181st poll on, long before the 1000 frames given as an
  // upper bound, so the run ends because it was asked to and not because the frames ran out.
  int polls = 0;
  // As SIGTERM does: the program is asked to stop between frames, 6 s into the game.
  RunResult r = Play(dir, "", [&] { return ++polls > 180; }, {"--frames", "1000"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(fs::exists(dir / "data" / "prefs.json"));
  WorldOptions o;
  o.dataDir = (dir / "data").string();
  // A World opened on the same data folder lets the record be read through Prefs, as the game
  // would read it, without starting a game that might save again.
  World w(o);
  const auto j = nlohmann::json::parse(ms::Prefs::GetString("MyGameSaveData"));
  EXPECT_EQ(j["levelData"]["levelIndex"], 1);
  EXPECT_EQ(j["levelData"]["sectors"].size(), 4u);
}

// The level-complete panel's figures over restarts: a player who quits mid-level, finishes the
// level in a second run and quits on the panel, then comes back, sees the whole level's time
// and coins each time, never only those of the last run.
TEST(SaveOnLeaving, TheCelebrationCountsTheWholeLevelOverRestarts) {
  const fs::path dir = FreshDir("program");
  const fs::path data = dir / "data";
  auto stored = [&] {
    return nlohmann::json::parse(
        nlohmann::json::parse(Slurp(data / "prefs.json"))["string"]["MyGameSaveData"].get<std::string>());
  };
  // Turns the panel's text into seconds: in "Time: 1:05" the last colon is at index 7, so "1"
  // gives 60 and "05" gives 5, in all 65. Text of another shape gives -1, which fails the lower
  // bound below.
  auto seconds = [](const std::string& text) {  // "Time: m:ss"
    const size_t colon = text.rfind(':');
    if (text.rfind("Time: ", 0) != 0 || colon == std::string::npos) return -1;
    return std::stoi(text.substr(6, colon - 6)) * 60 + std::stoi(text.substr(colon + 1));
  };
  // Reads a dump written by the script and returns whether the panel shows, its two lines of text,
  // and the balance. The dump is used because these values are gone once the run ends.
  auto panel = [&](const std::string& dumpName) {
    const auto d = nlohmann::json::parse(Slurp(dir / dumpName));
    const auto& w = d["widgets"];
    return std::tuple{w["LevelComplete"]["visible"].get<bool>(), w["LevelComplete/Time"]["text"].get<std::string>(),
                      w["LevelComplete/Coins"]["text"].get<std::string>(), d["coins"].get<double>()};
  };

  // First run: three pick-ups of five leaves sold at the can (15 coins), about half a minute.
  RunResult r = Play(dir,
                     "wait 4\nplace 0 0.05 -9.5 0 0\naim -1.5 0 -7\ntap\nwait 0.4\ntap\nwait 0.4\ntap\nwait 0.4\n"
                     "place 5 0.05 -6.5 90 0\naim 7.2 0.8 -6.5\npress\nwait 3\nrelease\nframes 2\n"
                     "expect coins ~= 15\nwait 20\ncall Quit\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The waits in the script add up to 4 + 3 * 0.4 + 3 + 20 = 28.2 seconds, which the bounds of 25
  // and 30 enclose with some room for the frames in between.
  const double firstRun = stored()["levelData"]["playSeconds"].get<double>();
  EXPECT_GT(firstRun, 25);
  EXPECT_LT(firstRun, 30);
  EXPECT_EQ(stored()["levelData"]["coinsEarned"].get<double>(), 15);

  // Second run: the yard is cleaned at once; the panel counts both runs, then the player quits.
  const std::string finish = "wait 6\ncall TestCompleteLevel\nwait 5\ndump " + (dir / "second.json").string() +
                             "\ncall Quit\n";
  r = Play(dir, finish);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto [shown, time, earned, coins] = panel("second.json");
  EXPECT_TRUE(shown);
  // Nothing was spent from a balance of 0: every coin now held was earned on this level.
  char want[64];
  // The balance is formatted with two decimals, like the panel's text, so the two can be compared
  // as strings.
  std::snprintf(want, sizeof want, "Earned: %.2f$", coins);
  EXPECT_GT(coins, 15);
  EXPECT_EQ(earned, want);
  const int secondTime = seconds(time);
  // The second run waits 6 + 5 = 11 seconds up to the dump, so at most that much is added to the
  // first run's time. A panel that counted the last run alone would stay far below the first run's
  // 25 seconds.
  EXPECT_GE(secondTime, static_cast<int>(firstRun) + 2) << time;
  EXPECT_LE(secondTime, static_cast<int>(firstRun) + 11) << time;
  // The stored time equals the panel's to the second although the run went on before Quit, so the
  // clock must stand still once the level is complete.
  EXPECT_EQ(static_cast<int>(stored()["levelData"]["playSeconds"].get<double>()), secondTime);

  // Third run on the finished yard: the panel comes back with the same figures.
  r = Play(dir, "wait 8\ndump " + (dir / "third.json").string() + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto [shownAgain, timeAgain, earnedAgain, coinsAgain] = panel("third.json");
  EXPECT_TRUE(shownAgain);
  // The third run lasts another 8 seconds, yet the time, the earnings and the balance are
  // unchanged: a finished level adds nothing more when it is opened again.
  EXPECT_EQ(timeAgain, time);
  EXPECT_EQ(earnedAgain, earned);
  EXPECT_EQ(coinsAgain, coins);
}

// Progress moved to another machine: exported, imported on a fresh data folder, continued.
TEST(MovingProgress, ExportAndImportOnAFreshFolderGiveTheSameRecord) {
  const fs::path from = FreshDir("export_from"), to = FreshDir("export_to");
  RunResult r = Play(from, "wait 5\ncall TestCompleteLevel\nwait 1\ncall SaveGame\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path file = from / "progress.json";
  // Error text and normal output are joined into one string, so the count of lines further down
  // covers everything the program prints.
  auto run = [](std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = ms::app::RunMain(args, out, err);
    return RunResult{status, err.str() + out.str()};
  };
  r = run({"--export-save", file.string(), "--data-dir", (from / "data").string(), "--content", SourceContent()});
  ASSERT_EQ(r.status, 0) << r.err;
  r = run({"--import-save", file.string(), "--data-dir", (to / "data").string(), "--content", SourceContent()});
  ASSERT_EQ(r.status, 0) << r.err;
  auto record = [](const fs::path& data) {
    return nlohmann::json::parse(Slurp(data / "prefs.json"))["string"]["MyGameSaveData"].get<std::string>();
  };
  // The record is compared as stored text, so the move must not even reformat it.
  EXPECT_EQ(record(to / "data"), record(from / "data"));
  r = Play(to, "wait 4\nexpect level == 1\nexpect coins ~= 285\nexpect leaves.lying == 0\n");
  EXPECT_EQ(r.status, 0) << r.err;

  // Over progress that is there: (with --yes, as the question would be answered) the store it
  // replaces is kept as the backup.
  const std::string before = Slurp(to / "data" / "prefs.json");
  // Importing over existing progress first saves the old store as the backup. The comparison below
  // uses the whole file, so the other keys are covered as well as the record.
  r = run({"--import-save", file.string(), "--yes", "--data-dir", (to / "data").string(), "--content", SourceContent()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(to / "data" / "prefs.json.bak"), before);

  // A file that would not load is refused by the same rules, and nothing changes.
  struct Bad {
    const char* name;
    std::string text;
    const char* fault;
  };
  const Bad bads[] = {
      {"a faulty record", R"({"maplesweepProgress":1,"string":{"MyGameSaveData":"{\"currentCoins\":-5}"}})",
       "/string/MyGameSaveData: /currentCoins"},
      {"a bad key", R"({"maplesweepProgress":1,"float":{"MusicVolume":"loud"}})", "/float/MusicVolume"},
      {"not a progress file", R"({"int":{}})", "not a progress file"},
      {"not JSON", "{\"maplesweepProgress\":1,", "not valid JSON"},
  };
  const std::string now = Slurp(to / "data" / "prefs.json");
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.name);
    std::ofstream(from / "bad.json", std::ios::binary | std::ios::trunc) << b.text;
    r = run({"--import-save", (from / "bad.json").string(), "--yes", "--data-dir", (to / "data").string(), "--content",
             SourceContent()});
    // A refusal ends with status 2, prints exactly one line and leaves the store byte for byte as
    // it was, even though --yes was given: agreeing to replace the progress does not skip the
    // checks.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(b.fault), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(to / "data" / "prefs.json"), now);
  }
}

// The same move through the menu, as a player does it: Export writes the file into the data
// folder and says where; on the other machine the file dropped onto the window asks first,
// Replace keeps the progress there as the backup and starts the game again on the imported
// progress, and the next start shows it too. A file that would not load changes nothing.
TEST(MovingProgress, MenuButtonsExportAndImportADroppedFile) {
  const fs::path from = FreshDir("menu_from"), to = FreshDir("menu_to");
  const fs::path file = from / "data" / "maplesweep-progress.json";
  RunResult r = Play(from, "wait 5\ncall TestCompleteLevel\nwait 1\nclick HUD/Menu/Open\nclick Menu/Export\n"
                           "expect widgets.Menu/Transfer.text == \"Progress saved to " + file.string() + "\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(fs::exists(file));
  // Works on an exported file as well as on a store, because both keep the record as a string
  // under the same two keys.
  auto storedCoins = [](const fs::path& store) {
    const auto j = nlohmann::json::parse(Slurp(store));
    return nlohmann::json::parse(j["string"]["MyGameSaveData"].get<std::string>())["currentCoins"].get<double>();
  };
  EXPECT_NEAR(storedCoins(file), 285, 1e-3);

  // The other machine: a game of its own, a few leaves in the bag, no coins.
  r = Play(to, "wait 3\ncall SaveGame\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string ask = "Replace your progress with the one in " + file.string() +
                          " (level 1, 285 coins)? Your progress now is kept as a backup.";
  // The balance of 285 within the same run shows that the game restarts on the imported record
  // without being closed; the run after this one shows that the import also reached the disk.
  r = Play(to, "wait 3\ndrop " + file.string() + "\nwait 0.1\nexpect widgets.ImportProgress.visible == true\n"
               "expect widgets.ImportProgress/Info.text == \"" + ask + "\"\n"
               "click ImportProgress/Confirm\nwait 4\nexpect coins ~= 285\nexpect leaves.lying == 0\n"
               "expect widgets.ImportProgress.visible == false\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The backup holds 0 coins, the balance of the game that was replaced, so the player could still
  // go back to it.
  EXPECT_NEAR(storedCoins(to / "data" / "prefs.json.bak"), 0, 1e-3);
  r = Play(to, "wait 4\nexpect coins ~= 285\nexpect leaves.lying == 0\n");
  EXPECT_EQ(r.status, 0) << r.err;

  // Refused by the loading rules, from a drop or from the data folder (the menu's button
  // without a drop): the question never opens and the progress stays as it is.
  std::ofstream(to / "data" / "maplesweep-progress.json", std::ios::binary)
      << R"({"maplesweepProgress":1,"string":{"MyGameSaveData":"{\"currentCoins\":-5}"}})";
  std::ofstream(from / "bad.json", std::ios::binary) << R"({"int":{}})";
  // Two refusals are tried in one run, and each is followed by its own dump, since the second
  // message replaces the first on the same line of the menu.
  r = Play(to, "wait 3\nclick HUD/Menu/Open\nclick Menu/Import\nexpect widgets.ImportProgress.visible == false\n"
               "expect widgets.Menu/Transfer.text != \"\"\ndump " + (to / "bad1.json").string() + "\n"
               "drop " + (from / "bad.json").string() + "\nwait 0.1\nexpect widgets.ImportProgress.visible == false\n"
               "dump " + (to / "bad2.json").string() + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto transferLine = [](const fs::path& dump) {
    return nlohmann::json::parse(Slurp(dump))["widgets"]["Menu/Transfer"]["text"].get<std::string>();
  };
  // The message shown in the menu names the reason in the same words as the command line import:
  // the faulty field for the first file, the wrong kind of file for the second.
  EXPECT_NE(transferLine(to / "bad1.json").find("/currentCoins"), std::string::npos) << transferLine(to / "bad1.json");
  EXPECT_NE(transferLine(to / "bad2.json").find("not a progress file"), std::string::npos)
      << transferLine(to / "bad2.json");
  // After both refusals the store still holds the 285 coins imported earlier, so a rejected file
  // has not touched it.
  EXPECT_NEAR(storedCoins(to / "data" / "prefs.json"), 285, 1e-3);
}

}  // namespace program

}  // namespace
