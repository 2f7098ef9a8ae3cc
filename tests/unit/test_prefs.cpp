// The preferences store on disk: exact round trips, the atomic flush, and bad stores moved
// aside without losing the player's file.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/world.h"
#include "platform/json.h"
#include "platform/prefs.h"

namespace {

namespace fs = std::filesystem;
using ms::engine::World;
using ms::engine::WorldOptions;

// Gives each test its own folder under the test temp directory, with helpers that plant a store
// file and read back what is on disk. The Prefs calls take no store argument, so tests build a
// World from Options() first. Tests of persistence end that World's scope and build a second one,
// which can know only what reached the disk.
class PrefsTest : public testing::Test {
 protected:
  void SetUp() override {
    // In a parameterised test the name has the form Test/Case, so the slash adds a folder level to
    // this path.
    root_ = fs::path(testing::TempDir()) /
            ("ms_prefs_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed before TearDown leaves files behind, and those would upset the exact
    // file lists the tests compare.
    fs::remove_all(root_);
    // Only the path is set. No folder is made here, because some tests check whether the store
    // creates it or leaves it absent.
    dir_ = root_ / "data";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Reads dir_ when called, so a test that points dir_ elsewhere must do it before building its
  // World.
  WorldOptions Options() const {
    WorldOptions o;
    o.dataDir = dir_.string();
    return o;
  }
  std::string StorePath() const { return (dir_ / "prefs.json").string(); }
  void WriteStore(const std::string& text) {
    // An output stream does not create folders, and SetUp makes none, so this has to come first.
    fs::create_directories(dir_);
    // Binary mode keeps newlines as given, which the byte-for-byte comparisons need. The temporary
    // stream closes at the end of the statement, so the text is on disk before a World can look at
    // it.
    std::ofstream(StorePath(), std::ios::binary) << text;
  }
  // A missing file gives an empty string, the same as an empty file, so tests that care about the
  // difference check the file list as well.
  static std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Directory order is unspecified, hence the sort. It also puts "prefs.json" before
  // "prefs.json.bad-..." because a prefix sorts first, and tests index the result on that basis.
  // The iterator throws if dir_ does not exist.
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path root_, dir_;
};

// Values that a careless text form would change: 0.1 and 1/3 have no exact binary form,
// FLT_TRUE_MIN is subnormal, and negative zero must keep its sign. 16777217 is 2^24 + 1, which a
// float cannot hold, so that entry is really 16777216.
const float kFloats[] = {0.1f, 1.f / 3.f, 0.5f, -2.75e-3f, FLT_MAX, -FLT_MAX, FLT_MIN,
                         FLT_TRUE_MIN, 16777217.f, 123456.789f, -0.f};

TEST_F(PrefsTest, EveryTypeRoundTripsExactly) {
  // The text is itself JSON with an escaped quote and a backslash-n pair, so the store must escape
  // it a second time. The last two bytes are one UTF-8 character.
  const std::string text = "{\"currentLevelIndex\":1,\"note\":\"quotes \\\" and\\nlines\"} \xC3\xA9";
  {
    // The scope ends this World before the next one opens the same folder, so the values below
    // come from the file and not from memory.
    World w(Options());
    ms::Prefs::SetInt("Zero", 0);
    ms::Prefs::SetInt("Min", INT_MIN);
    ms::Prefs::SetInt("Max", INT_MAX);
    for (size_t i = 0; i < std::size(kFloats); ++i) ms::Prefs::SetFloat("F" + std::to_string(i), kFloats[i]);
    ms::Prefs::SetString("MyGameSaveData", text);
    ms::Prefs::SetString("Empty", "");
    ASSERT_TRUE(ms::Prefs::Save());
  }
  World w(Options());
  // The default 5 differs from the stored 0, so a lost key cannot pass as a stored zero.
  EXPECT_EQ(ms::Prefs::GetInt("Zero", 5), 0);
  EXPECT_EQ(ms::Prefs::GetInt("Min"), INT_MIN);
  EXPECT_EQ(ms::Prefs::GetInt("Max"), INT_MAX);
  for (size_t i = 0; i < std::size(kFloats); ++i) {
    float got = ms::Prefs::GetFloat("F" + std::to_string(i), 99.f);
    // Comparing bits rather than values matters for -0.f, which compares equal to 0.f although its
    // sign bit differs.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(kFloats[i]))
        << "stored " << kFloats[i] << ", read " << got;
  }
  EXPECT_EQ(ms::Prefs::GetString("MyGameSaveData"), text);
  // A stored empty string and an absent key can look alike through GetString, so presence is
  // checked by itself and the next read uses a default that is not empty.
  EXPECT_TRUE(ms::Prefs::HasKey("Empty"));
  EXPECT_EQ(ms::Prefs::GetString("Empty", "x"), "");
}

TEST_F(PrefsTest, WritesTheThreeMapsReadably) {
  {
    World w(Options());
    ms::Prefs::SetInt("IsSectorFirstCompleted", 1);
    ms::Prefs::SetFloat("MusicVolume", 0.5f);
    ms::Prefs::SetFloat("MasterVolume", 0.1f);
    ms::Prefs::SetString("MyGameSaveData", "{}");
    ASSERT_TRUE(ms::Prefs::Save());
  }
  std::string text = ReadAll(StorePath());
  // Comparing parsed documents ignores spacing and key order, so this checks the content only.
  EXPECT_EQ(ms::Json::parse(text),
            ms::Json::parse(R"({"int":{"IsSectorFirstCompleted":1},
                                "float":{"MasterVolume":0.1,"MusicVolume":0.5},
                                "string":{"MyGameSaveData":"{}"}})"));
  // The raw text must hold the short form: 0.1f widened to double would print as
  // 0.10000000149011612. The comma rules out further digits, and it is there because MusicVolume
  // follows, although it was set first.
  EXPECT_NE(text.find("\"MasterVolume\":0.1,"), std::string::npos) << text;
}

TEST_F(PrefsTest, AbsentKeysGiveDefaultsAndOneKeyHoldsOneValue) {
  World w(Options());
  EXPECT_FALSE(ms::Prefs::HasKey("Coins"));
  EXPECT_EQ(ms::Prefs::GetInt("Coins", 7), 7);
  EXPECT_EQ(ms::Prefs::GetFloat("Coins", 0.25f), 0.25f);
  EXPECT_EQ(ms::Prefs::GetString("Coins", "none"), "none");
  ms::Prefs::SetInt("Coins", 3);
  // Setting a string under a name that held an int drops the int, so the GetInt below gives its
  // default -1 and not the earlier 3.
  ms::Prefs::SetString("Coins", "three");
  EXPECT_EQ(ms::Prefs::GetInt("Coins", -1), -1);
  EXPECT_EQ(ms::Prefs::GetString("Coins"), "three");
  ms::Prefs::DeleteKey("Coins");
  EXPECT_FALSE(ms::Prefs::HasKey("Coins"));
  EXPECT_EQ(ms::Prefs::GetString("Coins", "gone"), "gone");
}

// What a value was read with stays true while the revision is unchanged: every change moves it,
// reads and saves do not, and another store of the same file (the next start) never shares it.
TEST_F(PrefsTest, TheRevisionMovesWithEveryChangeAndOnlyThen) {
  WriteStore(R"({"int":{"Level":2},"float":{},"string":{"Record":"{}"}})");
  // The export lies outside the data folder, so it is no part of the store being tested.
  const fs::path progress = root_ / "progress.json";
  std::uint64_t first = 0;
  {
    World w(Options());
    std::string why;
    // Exported while Record is still in the store. The last step needs this file to bring Record
    // back after the delete step.
    ASSERT_TRUE(ms::Prefs::ExportProgress(progress.string(), why)) << why;
    first = ms::Prefs::Revision();
  }
  World w(Options());
  std::uint64_t seen = ms::Prefs::Revision();
  EXPECT_NE(seen, first) << "a second store of the same file";
  struct Step {
    const char* name;
    std::function<void()> act;
    bool changes;
  };
  // The steps run in this order on one store and build on each other. "set string" writes the
  // value Record already has and still counts as a change: the revision follows writes, not
  // differences in value.
  const Step steps[] = {
      {"reads", [] { (void)ms::Prefs::HasKey("Record"), (void)ms::Prefs::GetString("Record"), (void)ms::Prefs::GetInt("Level"); }, false},
      {"save", [] { ASSERT_TRUE(ms::Prefs::Save()); }, false},
      {"set int", [] { ms::Prefs::SetInt("Level", 3); }, true},
      {"set float", [] { ms::Prefs::SetFloat("Music", 0.5f); }, true},
      {"set string", [] { ms::Prefs::SetString("Record", "{}"); }, true},
      {"delete", [] { ms::Prefs::DeleteKey("Record"); }, true},
      {"import", [&] {
         std::string why;
         // A failed ASSERT inside a lambda leaves only the lambda, so the loop below still
         // compares the revision for this step.
         ASSERT_TRUE(ms::Prefs::ImportProgress(progress.string(), why)) << why;
       }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    const std::uint64_t now = ms::Prefs::Revision();
    EXPECT_EQ(now != seen, step.changes);
    // Each step is compared with the one before it. Comparing with the first revision would hide a
    // later step that failed to move it.
    seen = now;
  }
  EXPECT_EQ(ms::Prefs::GetString("Record"), "{}");  // the import brought it back
}

TEST_F(PrefsTest, SaveKeepsWhatWasStoredAndLeavesNoTemporaryFile) {
  // MusicVolume is written as the integer 1, so this also shows that a float may be stored without
  // a fraction.
  WriteStore(R"({"int":{"Old":4},"float":{"MusicVolume":1},"string":{}})");
  {
    World w(Options());
    ms::Prefs::SetInt("New", 5);  // the store was read before this write
    ASSERT_TRUE(ms::Prefs::Save());
    // The second save has to replace an existing store, and that is also what produces the backup
    // listed below.
    ms::Prefs::SetInt("New", 6);
    ASSERT_TRUE(ms::Prefs::Save());
  }
  // The exact list excludes both a leftover temporary file and a copy set aside as bad.
  EXPECT_EQ(Files(), (std::vector<std::string>{"prefs.json", "prefs.json.bak"}));
  World w(Options());
  EXPECT_EQ(ms::Prefs::GetInt("Old"), 4);
  EXPECT_EQ(ms::Prefs::GetInt("New"), 6);
  EXPECT_EQ(ms::Prefs::GetFloat("MusicVolume"), 1.f);
}

TEST_F(PrefsTest, SaveCreatesTheDataFolder) {
  // Three folder levels are missing here, besides root_ itself, so creating just the last one
  // would not be enough.
  dir_ = root_ / "deeper" / "still" / "data";
  World w(Options());
  EXPECT_EQ(ms::Prefs::DataDir(), dir_.string());
  ms::Prefs::SetInt("A", 1);
  ASSERT_TRUE(ms::Prefs::Save());
  EXPECT_TRUE(fs::is_regular_file(StorePath()));
}

TEST_F(PrefsTest, NothingIsWrittenUntilSave) {
  {
    World w(Options());
    ms::Prefs::SetInt("A", 1);
  }
  // Ending the World does not flush. An unsaved change leaves no trace, not even the data folder.
  EXPECT_FALSE(fs::exists(dir_));
}

TEST_F(PrefsTest, EmptyDataDirKeepsTheStoreInMemory) {
  // The working directory can be set only to a folder that exists, and SetUp has removed this one.
  fs::create_directories(root_);
  fs::path cwd = fs::current_path();
  // With an empty data directory, a stray write would most likely use a relative path. Running
  // from an empty folder makes such a file show up in the check at the end.
  fs::current_path(root_);
  {
    World w(WorldOptions{});
    ms::Prefs::SetFloat("MusicVolume", 0.3f);
    // Save reports success although nothing goes to disk, so callers need no special case for a
    // store held in memory.
    EXPECT_TRUE(ms::Prefs::Save());
    EXPECT_EQ(ms::Prefs::GetFloat("MusicVolume"), 0.3f);
    EXPECT_EQ(ms::Prefs::DataDir(), "");
  }
  // The working directory belongs to the whole process, so later tests would inherit it, and
  // TearDown is about to delete that folder.
  fs::current_path(cwd);
  EXPECT_TRUE(fs::is_empty(root_));
}

TEST_F(PrefsTest, SaveFailureIsReportedOnOneLine) {
  fs::create_directories(root_);
  // A plain file takes the name of the data folder, so the folder cannot be created and Save has
  // to fail.
  std::ofstream(root_ / "data") << "a file where the folder should be";
  World w(Options());
  ms::Prefs::SetInt("A", 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ms::Prefs::Save());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find(dir_.string()), std::string::npos) << err;
}

struct BadStore {
  const char* name;
  // Owns its text because some cases are built at run time, up to 200,000 brackets long.
  std::string text;
  const char* problem;  // a piece of the stderr line
};

// GoogleTest finds this by argument lookup and prints the case name in failure messages instead of
// the contents of the struct.
void PrintTo(const BadStore& c, std::ostream* os) { *os << c.name; }

class PrefsBadStore : public PrefsTest, public testing::WithParamInterface<BadStore> {};

TEST_P(PrefsBadStore, IsMovedAsideAndTheGameStartsFromDefaults) {
  const BadStore& c = GetParam();
  const std::string& text = c.text;
  WriteStore(text);
  World w(Options());
  testing::internal::CaptureStderr();
  // The capture began after the World was built, yet the message is expected in it: the store is
  // read on first use, which is this call.
  EXPECT_EQ(ms::Prefs::GetInt("Coins", 11), 11);
  EXPECT_EQ(ms::Prefs::GetFloat("MusicVolume", 0.5f), 0.5f);
  // The torn case holds a complete "A":1 before the break. Nothing is salvaged from a file that
  // does not parse.
  EXPECT_FALSE(ms::Prefs::HasKey("A"));
  std::string err = testing::internal::GetCapturedStderr();

  // One line, naming the file and the problem.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // Searching backwards from position 0 can match only at the start, so this asks whether the line
  // begins with the store's path.
  EXPECT_EQ(err.rfind(StorePath() + ": ", 0), 0u) << err;
  EXPECT_NE(err.find(c.problem), std::string::npos) << err;

  // The file is kept, byte for byte, beside where it was.
  std::vector<std::string> files = Files();
  // One file means the store was moved and not copied, so prefs.json itself is gone. The ASSERT
  // guards the indexing below.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("prefs.json.bad-", 0), 0u) << files[0];
  EXPECT_NE(err.find(files[0]), std::string::npos) << err;
  EXPECT_EQ(ReadAll(dir_ / files[0]), text);
  // Aimed at the case with 17,000 letters x: a message that echoed the whole record would contain
  // a run of 60.
  EXPECT_EQ(err.find(std::string(60, 'x')), std::string::npos) << "the line quotes no more than a short excerpt";

  // A later save starts a fresh store and leaves the bad one alone.
  ms::Prefs::SetInt("Coins", 2);
  ASSERT_TRUE(ms::Prefs::Save());
  // The fresh store and the bad one. There is no backup, because no prefs.json was in place when
  // Save ran.
  EXPECT_EQ(Files().size(), 2u);
  EXPECT_EQ(ms::Json::parse(ReadAll(StorePath()))["int"]["Coins"], 2);
}

// Depth 3 gives "[[[]]]". The brackets balance, so the result is valid JSON and can be refused
// only for its depth.
std::string DeeplyNested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The generator at the end supplies the case names, which GoogleTest requires to be unique and
// which also end up in the folder path.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsBadStore,
    testing::Values(BadStore{"Empty", "", "not valid JSON"},
                    BadStore{"Torn", R"({"int":{"A":1},"flo)", "not valid JSON"},
                    BadStore{"NotJson", "coins=12\n", "not valid JSON"},
                    BadStore{"TopLevelArray", R"([1,2,3])", "expected an object"},
                    BadStore{"NestedTooDeep", "{\"int\":" + DeeplyNested(100000) + "}", "nest deeper than 128 levels"},
                    BadStore{"TornLongRecord", "{\"string\":{\"MyGameSaveData\":\"" + std::string(17000, 'x'), "not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

// A store that is JSON keeps every sound key: a value of the wrong type is dropped and named,
// and a full copy of the original is kept aside before anything writes over it.
struct BadKey {
  const char* name;
  // The test body checks fixed values, so each text must hold IsSectorFirstCompleted 0,
  // MusicVolume 0.25 and the MyGameSaveData record, and must call its faulty key Bad.
  const char* text;
  const char* problem;  // a piece of the stderr line
};
void PrintTo(const BadKey& c, std::ostream* os) { *os << c.name; }
class PrefsBadKey : public PrefsTest, public testing::WithParamInterface<BadKey> {};

TEST_P(PrefsBadKey, IsDroppedAndEverySoundKeyKept) {
  const BadKey& c = GetParam();
  // Beside the bad value: one sound key of each map (the bad one may be in any of them).
  std::string text = c.text;
  WriteStore(text);
  World w(Options());
  testing::internal::CaptureStderr();
  // The first read loads the store and reports the fault; the calls after it must add no second
  // line. The default 7 tells a kept 0 from a dropped key.
  EXPECT_EQ(ms::Prefs::GetInt("IsSectorFirstCompleted", 7), 0);
  EXPECT_EQ(ms::Prefs::GetFloat("MusicVolume", 1.f), 0.25f);
  EXPECT_EQ(ms::Prefs::GetString("MyGameSaveData", ""), "{\"currentCoins\":40}");
  EXPECT_FALSE(ms::Prefs::HasKey("Bad"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.rfind(StorePath() + ": ", 0), 0u) << err;
  EXPECT_NE(err.find(c.problem), std::string::npos) << err;
  EXPECT_NE(err.find("dropped and every other one kept"), std::string::npos) << err;
  std::vector<std::string> files = Files();
  // Unlike a file that does not parse, this store stays in place and a copy is set beside it.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], "prefs.json");
  EXPECT_EQ(files[1].rfind("prefs.json.bad-", 0), 0u);
  EXPECT_EQ(ReadAll(dir_ / files[1]), text);
  EXPECT_NE(err.find(files[1]), std::string::npos) << err;
  ASSERT_TRUE(ms::Prefs::Save());
  const auto stored = ms::Json::parse(ReadAll(StorePath()));
  EXPECT_EQ(stored["float"]["MusicVolume"], 0.25);
  EXPECT_FALSE(stored["float"].contains("Bad") || stored["int"].contains("Bad") || stored["string"].contains("Bad"));
  // Checked again after Save, since the copy is now the only place that still holds the dropped
  // value.
  EXPECT_EQ(ReadAll(dir_ / files[1]), text);
}

// The bad key stands before the sound ones in some cases and after them in others, so stopping at
// the first fault would lose a sound key somewhere. 9999999999 is above INT_MAX (2147483647), and
// 1e300 is a valid double beyond FLT_MAX, about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsBadKey,
    testing::Values(
        BadKey{"NullLookSpeed", R"({"int":{"IsSectorFirstCompleted":0},"float":{"MusicVolume":0.25,"Bad":null},"string":{"MyGameSaveData":"{\"currentCoins\":40}"}})", "/float/Bad: expected a number, found null"},
        BadKey{"IntIsFraction", R"({"int":{"IsSectorFirstCompleted":0,"Bad":1.5},"float":{"MusicVolume":0.25},"string":{"MyGameSaveData":"{\"currentCoins\":40}"}})", "/int/Bad: expected an integer"},
        BadKey{"IntTooBig", R"({"int":{"Bad":9999999999,"IsSectorFirstCompleted":0},"float":{"MusicVolume":0.25},"string":{"MyGameSaveData":"{\"currentCoins\":40}"}})", "/int/Bad: expected an integer within int range"},
        BadKey{"FloatTooBig", R"({"int":{"IsSectorFirstCompleted":0},"float":{"Bad":1e300,"MusicVolume":0.25},"string":{"MyGameSaveData":"{\"currentCoins\":40}"}})", "/float/Bad: expected a number within float range"},
        BadKey{"StringIsNumber", R"({"int":{"IsSectorFirstCompleted":0},"float":{"MusicVolume":0.25},"string":{"Bad":3,"MyGameSaveData":"{\"currentCoins\":40}"}})", "/string/Bad: expected a string"},
        BadKey{"StringIsObject", R"({"int":{"IsSectorFirstCompleted":0},"float":{"MusicVolume":0.25},"string":{"MyGameSaveData":"{\"currentCoins\":40}","Bad":{"deep":[1]}}})", "/string/Bad: expected a string"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, AMapThatIsNoObjectIsDroppedAndTheOthersKept) {
  // The int map has the wrong type and the string map is absent altogether; the message is
  // expected to name the first.
  const std::string text = R"({"int":[1],"float":{"MusicVolume":0.25}})";
  WriteStore(text);
  World w(Options());
  testing::internal::CaptureStderr();
  EXPECT_EQ(ms::Prefs::GetFloat("MusicVolume"), 0.25f);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("/int: expected an object"), std::string::npos) << err;
  EXPECT_EQ(Files().size(), 2u);
}

// A store the game cannot read is never replaced: the game plays on without saving.
TEST_F(PrefsTest, AStoreThatCannotBeReadIsLeftAsItIsAndNothingIsSaved) {
  // A folder under the store's name cannot be read as a file. The folder inside keeps it from
  // being empty, so a plain remove or a rename over it would fail too.
  fs::create_directories(dir_ / "prefs.json" / "inside");
  World w(Options());
  testing::internal::CaptureStderr();
  EXPECT_EQ(ms::Prefs::GetFloat("MusicVolume", 0.5f), 0.5f);
  ms::Prefs::SetInt("A", 1);
  EXPECT_FALSE(ms::Prefs::Save());
  // The second failure must stay silent: the line count below covers the load and both saves
  // together.
  EXPECT_FALSE(ms::Prefs::Save());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("cannot be read (a folder, not a file)"), std::string::npos) << err;
  EXPECT_EQ(err.find("not valid JSON"), std::string::npos) << err;
  EXPECT_NE(ms::Prefs::SaveProblem(), "");
  // Nothing was moved aside, backed up or left half written next to the unreadable entry.
  EXPECT_EQ(Files(), (std::vector<std::string>{"prefs.json"}));
  EXPECT_TRUE(fs::is_directory(dir_ / "prefs.json" / "inside"));
}

// A store kept in a synced folder through a link keeps its link and is written where it points.
TEST_F(PrefsTest, ALinkedStoreIsWrittenWhereTheLinkPointsAndStaysALink) {
  const fs::path synced = root_ / "synced";
  fs::create_directories(synced);
  std::ofstream(synced / "prefs.json") << R"({"int":{"Old":4}})";
  fs::create_directories(dir_);
  // A relative link is resolved from the folder that holds it, so "../synced" seen from data leads
  // to root_/synced.
  fs::create_symlink("../synced/prefs.json", StorePath());
  {
    World w(Options());
    EXPECT_EQ(ms::Prefs::GetInt("Old"), 4);
    ms::Prefs::SetInt("New", 5);
    ASSERT_TRUE(ms::Prefs::Save());
  }
  // Renaming a finished file over the link's own path would have put a plain file in its place and
  // left the target with the old content.
  EXPECT_TRUE(fs::is_symlink(StorePath()));
  EXPECT_EQ(ms::Json::parse(ReadAll(synced / "prefs.json"))["int"]["New"], 5);
  for (auto& e : fs::directory_iterator(synced))
    EXPECT_EQ(e.path().filename(), "prefs.json") << "no temporary is left beside the target";
  World w(Options());
  EXPECT_EQ(ms::Prefs::GetInt("New"), 5);
}

TEST_F(PrefsTest, EachGoodSaveKeepsTheStoreBeforeItAsTheBackup) {
  World w(Options());
  // After the save with v = 2 the store holds 2 and the backup 1; after v = 3 they hold 3 and 2.
  // The backup is one save behind, not the first store.
  for (int v = 1; v <= 3; ++v) {
    ms::Prefs::SetInt("A", v);
    ASSERT_TRUE(ms::Prefs::Save());
    if (v == 1) {
      EXPECT_FALSE(fs::exists(StorePath() + ".bak")) << "nothing came before the first store";
      continue;
    }
    EXPECT_EQ(ms::Json::parse(ReadAll(StorePath() + ".bak"))["int"]["A"], v - 1);
    EXPECT_EQ(ms::Json::parse(ReadAll(StorePath()))["int"]["A"], v);
  }
}

TEST_F(PrefsTest, AStoreThatIsNotJsonIsReplacedByItsBackupWhenTheBackupIsSound) {
  struct Case {
    const char* name;
    std::string backup;
    bool used;
  };
  // The middle case would keep A if it were the main store, where a bad key is dropped by itself.
  // As a backup it is refused whole, so A reads as -1 and not 7.
  const Case cases[] = {
      {"a sound backup", R"({"int":{"A":7},"float":{"MusicVolume":0.25}})", true},
      {"a backup with a bad key", R"({"int":{"A":7},"float":{"MusicVolume":null}})", false},
      {"a torn backup", R"({"int":{"A":7)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    WriteStore(R"({"int":{"A":1},"flo)");
    // Written after WriteStore, which creates the folder this stream needs.
    std::ofstream(StorePath() + ".bak", std::ios::binary) << c.backup;
    World w(Options());
    testing::internal::CaptureStderr();
    // The main store says A is 1 before it breaks off, and that value must not appear in any case.
    // This call also triggers the load, so RestoredFromBackup is asked after it.
    EXPECT_EQ(ms::Prefs::GetInt("A", -1), c.used ? 7 : -1);
    EXPECT_EQ(ms::Prefs::RestoredFromBackup(), c.used);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.find("is used instead") != std::string::npos, c.used) << err;
    const auto files = Files();
    // The torn store is set aside whether or not its backup could be used.
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const std::string& f) { return f.rfind("prefs.json.bad-", 0) == 0; }));
    EXPECT_EQ(ReadAll(StorePath() + ".bak"), c.backup) << "the backup itself is not changed by reading it";
  }
}

TEST_F(PrefsTest, TwoBadStoresInOneSecondAreBothKept) {
  for (int i = 0; i < 2; ++i) {
    // The first round moved its store away, so this writes a new prefs.json and does not overwrite
    // the first text.
    WriteStore(i == 0 ? "first" : "second");
    World w(Options());
    testing::internal::CaptureStderr();
    // Called only to trigger the load that moves the file aside; the answer and the captured
    // message are of no interest.
    ms::Prefs::HasKey("A");
    testing::internal::GetCapturedStderr();
  }
  std::vector<std::string> files = Files();
  ASSERT_EQ(files.size(), 2u);
  std::vector<std::string> contents = {ReadAll(dir_ / files[0]), ReadAll(dir_ / files[1])};
  // Which of the two names holds which text is not fixed, so the contents are sorted before
  // comparing.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

TEST_F(PrefsTest, MissingMapsAreEmpty) {
  WriteStore(R"({"float":{"MusicVolume":0.25}})");
  World w(Options());
  testing::internal::CaptureStderr();
  EXPECT_EQ(ms::Prefs::GetFloat("MusicVolume"), 0.25f);
  EXPECT_EQ(ms::Prefs::GetInt("A", 3), 3);
  // An absent map is no fault: nothing is reported and, as the file list shows, no copy is set
  // aside.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Files(), (std::vector<std::string>{"prefs.json"}));
}

}  // namespace
