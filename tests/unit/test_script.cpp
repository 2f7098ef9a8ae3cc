// Scenario scripts: the parser, dump paths, comparisons, and playing scripts on a session
// (with the debug hooks the game registers).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/dump.h"
#include "app/script.h"
#include "app/session.h"
#include "engine/core/debug_service.h"
#include "engine/core/input_service.h"
#include "engine/services/ads_service.h"
#include "engine/core/world.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/ui.h"

using namespace ms;
using namespace ms::app;
using K = Command::Kind;

namespace {

// Parses one line as a whole script and hands back its single command. The checks are EXPECT
// because the ASSERT macros need a function that returns void. When nothing was parsed, a default
// Command comes back, so the caller's loop goes on to the next line without indexing an empty
// vector.
Command ParseOne(const std::string& line) {
  Script s;
  ScriptError e;
  EXPECT_TRUE(ParseScript(line + "\n", "t.msc", s, e)) << line << ": " << e.Message();
  EXPECT_EQ(s.commands.size(), 1u) << line;
  return s.commands.empty() ? Command{} : s.commands[0];
}

// The reverse of ParseOne: the script must be rejected, and the full message comes back for the
// caller to compare. If the parser wrongly accepts the text, the message is that of an unfilled
// ScriptError, so the caller's comparison should fail too.
std::string ParseError(const std::string& text) {
  Script s;
  ScriptError e;
  EXPECT_FALSE(ParseScript(text, "t.msc", s, e)) << text;
  return e.Message();
}

// A path that can't be parsed is a mistake in the test and is reported here. A path that parses
// but leads nowhere is an ordinary result, carried in found and why, which lets the missing-key
// cases use this helper too.
PathValue Walk(const OJson& root, const std::string& path) {
  std::vector<PathStep> steps;
  std::string why;
  EXPECT_TRUE(ParsePath(path, steps, why)) << path << ": " << why;
  return WalkPath(root, steps);
}

}  // namespace

TEST(ScriptParser, EveryCommandForm) {
  // Names may hold spaces, so for axis and slide the number is taken from the end of the line and
  // the words before it form the name. Runs of blanks collapse to one: "axis   Look    X   +2"
  // gives the name "Look X" and the number 2. Tabs and a trailing carriage return count as blanks.
  struct Case {
    const char* line;
    K kind;
    std::string name;
    std::vector<double> numbers;
  } cases[] = {
      {"wait 2.5", K::Wait, "", {2.5}},
      {"wait 0", K::Wait, "", {0}},
      {"frames 90", K::Frames, "", {}},
      {"axis Horizontal -1", K::Axis, "Horizontal", {-1}},
      {"axis Look Y 0.5", K::Axis, "Look Y", {0.5}},
      {"axis   Look    X   +2", K::Axis, "Look X", {2}},
      {"press", K::Press, "", {}},
      {"release", K::Release, "", {}},
      {"tap", K::Tap, "", {}},
      {"click HUD/Bag/Tie", K::Click, "HUD/Bag/Tie", {}},
      {"click HUD/SectorPanels/Front Yard/Respawn", K::Click, "HUD/SectorPanels/Front Yard/Respawn", {}},
      {"slide Menu/Music 0.25", K::Slide, "Menu/Music", {0.25}},
      {"place 1 2.5 -3 90 -10", K::Place, "", {1, 2.5, -3, 90, -10}},
      {"aim 0 1e1 -4", K::Aim, "", {0, 10, -4}},
      {"ad fail", K::Ad, "fail", {}},
      {"call TestCompleteLevel", K::Call, "TestCompleteLevel", {}},
      {"dump out/state.json", K::Dump, "out/state.json", {}},
      {"wait 1 # settle first", K::Wait, "", {1}},
      {"\twait 3\r", K::Wait, "", {3}},
  };
  for (const Case& c : cases) {
    const Command cmd = ParseOne(c.line);
    EXPECT_EQ(cmd.kind, c.kind) << c.line;
    EXPECT_EQ(cmd.name, c.name) << c.line;
    EXPECT_EQ(cmd.numbers, c.numbers) << c.line;
  }
  // The frame count lives in its own field and not in numbers, which is why the table expects an
  // empty list for "frames 90" and the count is checked here.
  EXPECT_EQ(ParseOne("frames 90").frames, 90);
}

TEST(ScriptParser, ExpectForms) {
  // The value is a JSON literal, so strings carry their quotes in the script. Paths may hold
  // spaces, slashes and a quoted count() argument. A '#' inside a quoted string belongs to the
  // value, while one after it starts a comment: the "12 # coins" row has both.
  struct Case {
    const char* line;
    std::string path;
    CompareOp op;
    OJson value;
  } cases[] = {
      {"expect scene == \"Main\"", "scene", CompareOp::Eq, "Main"},
      {"expect bag.leaves != 0", "bag.leaves", CompareOp::Ne, 0},
      {"expect coins < 10.5", "coins", CompareOp::Lt, 10.5},
      {"expect coins <= 10", "coins", CompareOp::Le, 10},
      {"expect sectors.0.progress > 0.5", "sectors.0.progress", CompareOp::Gt, 0.5},
      {"expect level >= 2", "level", CompareOp::Ge, 2},
      {"expect player.position ~= [0, 1.5, 2]", "player.position", CompareOp::Approx, OJson::array({0, 1.5, 2})},
      {"expect analytics.count(\"EndTutor\") == 1", "analytics.count(\"EndTutor\")", CompareOp::Eq, 1},
      {"expect widgets.HUD/SectorPanels/Front Yard.visible == true",
       "widgets.HUD/SectorPanels/Front Yard.visible", CompareOp::Eq, true},
      {"expect widgets.HUD/Coins/Total.text == \"12 # coins\"  # a comment", "widgets.HUD/Coins/Total.text",
       CompareOp::Eq, "12 # coins"},
      {"expect tools.current == null", "tools.current", CompareOp::Eq, nullptr},
  };
  for (const Case& c : cases) {
    const Command cmd = ParseOne(c.line);
    // ASSERT, because path, operator and value mean something just for an expect command. A wrong
    // kind ends the whole test and not this row alone.
    ASSERT_EQ(cmd.kind, K::Expect) << c.line;
    EXPECT_EQ(cmd.name, c.path) << c.line;
    EXPECT_EQ(cmd.op, c.op) << c.line;
    EXPECT_EQ(cmd.value, c.value) << c.line;
  }
}

TEST(ScriptParser, CommentsAndBlankLinesAreSkippedAndLinesCounted) {
  Script s;
  ScriptError e;
  ASSERT_TRUE(ParseScript("#! args --seed 3\n\n   \n# a comment\nframes 2\n  # indented\ntap\n", "t.msc", s, e));
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[0].line, 5);
  EXPECT_EQ(s.commands[1].line, 7);
  EXPECT_EQ(s.commands[1].text, "tap");
}

TEST(ScriptParser, MalformedLinesNameFileAndLine) {
  // Numbers have to be whole tokens and finite: "2s", nan, inf and the overflowing 1e999 are all
  // refused. A call name can't hold a space, unlike a widget path. Each row gives as much of the
  // message as it wants to pin down, so the wording after the command name can change without
  // breaking the shorter rows.
  struct Case {
    const char* text;
    const char* message;  // the start of the message
  } cases[] = {
      {"frames 1\nwiat 2\n", "t.msc:2: unknown command 'wiat'"},
      {"wait\n", "t.msc:1: wait:"},
      {"wait -1\n", "t.msc:1: wait:"},
      {"wait nan\n", "t.msc:1: wait:"},
      {"wait inf\n", "t.msc:1: wait:"},
      {"wait 2s\n", "t.msc:1: wait:"},
      {"frames 1.5\n", "t.msc:1: frames:"},
      {"frames -3\n", "t.msc:1: frames:"},
      {"\n\naxis Horizontal\n", "t.msc:3: axis:"},
      {"axis Horizontal nan\n", "t.msc:1: axis:"},
      {"axis Sideways 1\n", "t.msc:1: axis: unknown axis 'Sideways'"},
      {"tap now\n", "t.msc:1: tap takes no arguments"},
      {"click\n", "t.msc:1: click:"},
      {"slide Menu/Music\n", "t.msc:1: slide:"},
      {"slide Menu/Music NaN\n", "t.msc:1: slide:"},
      {"place 1 2 3 4\n", "t.msc:1: place:"},
      {"place 1 2 3 4 -inf\n", "t.msc:1: place:"},
      {"aim 1 2\n", "t.msc:1: aim:"},
      {"ad maybe\n", "t.msc:1: ad:"},
      {"call\n", "t.msc:1: call:"},
      {"call Save Game\n", "t.msc:1: call:"},
      {"dump\n", "t.msc:1: dump:"},
      {"expect scene\n", "t.msc:1: expect:"},
      {"expect scene ==\n", "t.msc:1: expect:"},
      {"expect scene == Main\n", "t.msc:1: expect: the value 'Main' is not a JSON literal"},
      {"expect coins > \"a\"\n", "t.msc:1: expect: > needs a number"},
      {"expect coins ~= true\n", "t.msc:1: expect: ~="},
      {"expect coins == 1e999\n", "t.msc:1: expect:"},
      {"expect a..b == 1\n", "t.msc:1: expect: empty step"},
      {"expect analytics.count(\"x) == 1\n", "t.msc:1: expect:"},
      {"expect analytics.count(EndTutor) == 1\n", "t.msc:1: expect: count() needs a JSON value"},
  };
  for (const Case& c : cases) {
    const std::string msg = ParseError(c.text);
    // rfind with position 0 can match at the very start alone, so a result of 0 means that the
    // message begins with the expected text.
    EXPECT_EQ(msg.rfind(c.message, 0), 0u) << "script: " << c.text << "message: " << msg;
  }
  Script s;
  ScriptError e;
  EXPECT_FALSE(LoadScript("/nonexistent/dir/x.msc", s, e));
  EXPECT_EQ(e.Message(), "/nonexistent/dir/x.msc:0: cannot read the script");
}

TEST(DumpPath, WalksKeysIndicesAndFunctions) {
  // The object holds both "a" with a member "b" and a key spelled "a.b", so the path a.b has two
  // possible readings and the table can tell which one is taken.
  const OJson dump = OJson::parse(R"({
    "scene": "Main",
    "bag": {"leaves": 12, "max": 50},
    "sectors": [{"name": "Front", "progress": 0.25}, {"name": "Back", "progress": 1}],
    "analytics": ["NewLevel_1", "EndTutor", "LeafCount_5", "EndTutor"],
    "widgets": {"HUD/Coins/Total": {"text": "12"}, "HUD/Sector 1.5": {"visible": true}},
    "a": {"b": 1}, "a.b": 2
  })");
  // count() gives the number of entries equal to its argument: "EndTutor" stands twice in
  // analytics, so 2, and an absent value gives 0 and not a failure. size() works on lists, objects
  // and strings, where "Main" gives 4.
  struct Case {
    const char* path;
    OJson expected;
  } found[] = {
      {"scene", "Main"},
      {"bag.leaves", 12},
      {"sectors.1.name", "Back"},
      {"sectors.0", OJson::parse(R"({"name": "Front", "progress": 0.25})")},
      {"analytics.count(\"EndTutor\")", 2},
      {"analytics.count(\"Nothing\")", 0},
      {"analytics.size()", 4},
      {"bag.size()", 2},
      {"scene.size()", 4},
      {"widgets.HUD/Coins/Total.text", "12"},
      {"widgets.HUD/Sector 1.5.visible", true},  // a key with a dot in it
      {"a.b", 2},                                // the longer key wins
  };
  for (const Case& c : found) {
    const PathValue v = Walk(dump, c.path);
    EXPECT_TRUE(v.found) << c.path << ": " << v.why;
    EXPECT_EQ(v.value, c.expected) << c.path;
  }
  // The reason names the part of the path that was reached before the walk stopped: sectors.2.name
  // fails at index 2, so the message speaks of sectors and its 2 entries and doesn't mention name.
  // A negative index is treated as a word and not as counting from the end.
  struct Missing {
    const char* path;
    const char* why;
  } missing[] = {
      {"coins", "no key 'coins' in the dump"},
      {"bag.tier", "no key 'tier' in bag"},
      {"sectors.2.name", "index 2 is past the end of sectors (2 entries)"},
      {"sectors.first", "sectors is a list; 'first' is not an index"},
      {"sectors.-1", "sectors is a list; '-1' is not an index"},
      {"bag.leaves.count", "bag.leaves is number, it has no 'count'"},
      {"bag.count(1)", "count() needs a list, bag is object"},
  };
  for (const Missing& m : missing) {
    const PathValue v = Walk(dump, m.path);
    EXPECT_FALSE(v.found) << m.path;
    EXPECT_EQ(v.why, m.why) << m.path;
  }
}

TEST(DumpCompare, OperatorsOnNumbersAndValues) {
  // Integers and floats compare by value, also inside lists, but true is not equal to 1. The
  // ordering operators are false unless both sides are numbers, so "3" < 4 and null >= 0 both
  // fail. For ~= a difference of 0.00001 on 1 passes and one of 0.0002 on 0.3 doesn't; lists need
  // equal lengths.
  struct Case {
    OJson actual;
    CompareOp op;
    OJson expected;
    bool result;
  } cases[] = {
      {1, CompareOp::Eq, 1.0, true},
      {0.5, CompareOp::Eq, 0.5, true},
      {"Main", CompareOp::Eq, "Main", true},
      {"Main", CompareOp::Ne, "First", true},
      {nullptr, CompareOp::Eq, nullptr, true},
      {true, CompareOp::Eq, 1, false},
      {OJson::array({1, 2}), CompareOp::Eq, OJson::array({1.0, 2.0}), true},
      {3, CompareOp::Lt, 3, false},
      {3, CompareOp::Le, 3, true},
      {3.5, CompareOp::Gt, 3, true},
      {3, CompareOp::Ge, 3.0001, false},
      {"3", CompareOp::Lt, 4, false},
      {nullptr, CompareOp::Ge, 0, false},
      {0.30000004, CompareOp::Approx, 0.3, true},
      {0.3002, CompareOp::Approx, 0.3, false},
      {OJson::array({1.00001, 2}), CompareOp::Approx, OJson::array({1, 2}), true},
      {OJson::array({1, 2}), CompareOp::Approx, OJson::array({1, 2, 3}), false},
      {"1", CompareOp::Approx, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareValues(c.actual, c.op, c.expected), c.result)
        << c.actual.dump() << " " << OpName(c.op) << " " << c.expected.dump();
}

namespace {

// A world with a few widgets and debug hooks, played by scripts through a session.
struct ScriptFixture : ::testing::Test {
  // CreateObject is given no world, so this member has to exist before the constructor body builds
  // the widgets. It also lasts through all Play calls of one test, which is why frame counts add
  // up from one script to the next.
  engine::World world;
  int clicks = 0;
  // Slider changes and action events in the order they arrive, so that a test can check both what
  // happened and the sequence.
  std::vector<std::string> log;
  Slider* volume = nullptr;
  // Collects what RunScript prints. Play doesn't empty it, so a test that compares the text after
  // an earlier failure has to reset it first.
  std::ostringstream err;

  // Builds one widget for each outcome that the tests need: a working button, a locked one, a
  // slider, a subtree with a private name and a button under an inactive panel. The tests address
  // them by paths such as Menu/Panel/Ok, so renaming or moving an object here breaks the scripts.
  ScriptFixture() {
    GameObject* menu = CreateObject("Menu");
    menu->AddComponent<Canvas>();
    menu->AddComponent<Widget>();
    GameObject* close = CreateObject("Close", &menu->GetTransform());
    close->AddComponent<Widget>();
    close->AddComponent<Text>()->text = "Close";
    close->AddComponent<Button>()->onClick.Add([this] { ++clicks; });
    GameObject* locked = CreateObject("Locked", &menu->GetTransform());
    locked->AddComponent<Widget>();
    locked->AddComponent<Button>()->interactable = false;
    GameObject* music = CreateObject("Music", &menu->GetTransform());
    music->AddComponent<Widget>();
    volume = music->AddComponent<Slider>();
    volume->onValueChanged.Add([this](float v) { log.push_back("volume " + std::to_string(v)); });
    GameObject* hidden = CreateObject("_Private", &menu->GetTransform());
    hidden->AddComponent<Widget>();
    // Row has an ordinary name, so its absence from the dump has to come from its parent's
    // underscore.
    CreateObject("Row", &hidden->GetTransform())->AddComponent<Widget>();
    GameObject* panel = CreateObject("Panel", &menu->GetTransform());
    panel->AddComponent<Widget>();
    GameObject* ok = CreateObject("Ok", &panel->GetTransform());
    ok->AddComponent<Widget>();
    ok->AddComponent<Button>();
    // The panel is switched off and Ok is left active itself, so a click on Menu/Panel/Ok is
    // refused because of its parent's state.
    panel->SetActive(false);
    Input::ActionPressed().Add([this] { log.push_back("down"); });
    Input::ActionReleased().Add([this] { log.push_back("up"); });
  }

  // Parses the text and runs it in a new session on the shared world. The result is RunScript's
  // status: the tests see 0 for a completed or cleanly stopped run, 1 for a failed command or
  // expectation and 2 for an operation that isn't available. A parse error gives -1, which can't
  // be mistaken for any of these.
  int Play(const std::string& text, SessionSettings settings = {}) {
    Script s;
    ScriptError e;
    if (!ParseScript(text, "t.msc", s, e)) {
      ADD_FAILURE() << e.Message();
      return -1;
    }
    Session session(world, settings);
    const int status = RunScript(s, session, err);
    session.End();
    return status;
  }
};

}  // namespace

TEST_F(ScriptFixture, FramesWaitsAndActionEvents) {
  // At the default step, 0.5 s is 15 frames, so 3 + 15 = 18 frames have passed, and 18 / 30 gives
  // the time 0.6. The comparison uses ~= because the time is a floating-point value.
  EXPECT_EQ(Play("frames 3\nwait 0.5\nexpect frame == 18\nexpect time ~= 0.6\n"
                 "tap\nframes 1\npress\nframes 2\nrelease\nframes 1\n"),
            0)
      << err.str();
  // A tap produces both events by itself, while press and release produce one each.
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "down", "up"}));
  // 18 frames up to the expect line, then 1 + 2 + 1 for the frames commands that follow.
  EXPECT_EQ(world.FrameCount(), 22);
  // wait rounds seconds to whole frames of the fixed step.
  SessionSettings at60;
  // 0.26 s at 60 frames a second is 15.6 steps, which becomes 16. Cutting off the fraction would
  // give 15 and fail the next line.
  at60.fps = 60;
  EXPECT_EQ(Play("wait 0.26\nexpect frame == 38\n", at60), 0) << err.str();  // 22 + 16
}

TEST_F(ScriptFixture, ClickAndSlideChecksTheWidget) {
  EXPECT_EQ(Play("click Menu/Close\nclick Menu/Close\nslide Menu/Music 0.75\nslide Menu/Music 7\n"), 0)
      << err.str();
  EXPECT_EQ(clicks, 2);
  // The slider holds the 7 at its upper end and reports 1. The six decimals come from
  // std::to_string in the fixture's callback.
  EXPECT_EQ(log, (std::vector<std::string>{"volume 0.750000", "volume 1.000000"}));
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"click Menu/Missing", "t.msc:1: no widget at Menu/Missing"},
      {"click Menu/Locked", "t.msc:1: Menu/Locked is not interactable"},
      {"click Menu/Panel/Ok", "t.msc:1: Menu/Panel/Ok is hidden"},
      {"click Menu/Music", "t.msc:1: Menu/Music is not a button"},
      {"slide Menu/Close 1", "t.msc:1: Menu/Close is not a slider"},
  };
  for (const Case& c : cases) {
    err.str("");
    // The second line is a valid click on the working button. Were the script to go on after the
    // failure, it would raise the click count, which is checked after the loop.
    EXPECT_EQ(Play(std::string(c.line) + "\nclick Menu/Close\n"), 1) << c.line;
    EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << err.str();
  }
  EXPECT_EQ(clicks, 2) << "a failed command ends the script";
}

TEST_F(ScriptFixture, ExpectFailurePrintsPathExpectedAndActual) {
  EXPECT_EQ(Play("frames 2\nexpect frame == 3\nframes 5\n"), 1);
  EXPECT_EQ(err.str(), "t.msc:2: expect failed: frame is 2, expected == 3  [expect frame == 3]\n");
  // Still 2 and not 7: the "frames 5" after the failed expectation was not played.
  EXPECT_EQ(world.FrameCount(), 2);
  err.str("");
  // A path that isn't in the dump fails the expectation and gives the reason from the path walk.
  EXPECT_EQ(Play("expect bag.leaves == 1\n"), 1);
  EXPECT_NE(err.str().find("no key 'bag' in the dump"), std::string::npos) << err.str();
}

TEST_F(ScriptFixture, DumpHoldsSectionsAndWidgets) {
  Debug::RegisterDumpSection("coins", [] { return Json(12.5); });
  Debug::RegisterDumpSection("bag", [] { return Json{{"leaves", 3}, {"max", 50}}; });
  // Expectations read the same dump that MakeDump builds, with the registered sections at the top
  // level. Menu has no Text, yet its text key is present with the value null; a missing key would
  // fail the line even against null.
  EXPECT_EQ(Play("expect coins == 12.5\nexpect bag.leaves == 3\n"
                 "expect widgets.Menu/Close.text == \"Close\"\n"
                 "expect widgets.Menu/Close.interactable == true\n"
                 "expect widgets.Menu/Locked.interactable == false\n"
                 "expect widgets.Menu/Panel/Ok.visible == false\n"
                 "expect widgets.Menu.text == null\n"
                 "expect widgets.Menu/Music.value == 0\n"),
            0)
      << err.str();
  const OJson d = MakeDump(world);
  std::vector<std::string> keys;
  for (auto it = d.begin(); it != d.end(); ++it) keys.push_back(it.key());
  // coins was registered before bag but comes after it, so the sections are ordered by name. They
  // stand between the fixed entries frame, time and scene and the closing widgets.
  EXPECT_EQ(keys, (std::vector<std::string>{"frame", "time", "scene", "bag", "coins", "widgets"}));
  std::vector<std::string> widgets;
  for (auto it = d["widgets"].begin(); it != d["widgets"].end(); ++it) widgets.push_back(it.key());
  EXPECT_EQ(widgets, (std::vector<std::string>{"Menu", "Menu/Close", "Menu/Locked", "Menu/Music",
                                               "Menu/Panel", "Menu/Panel/Ok"}))
      << "names starting with _ are left out with what is under them";
}

TEST_F(ScriptFixture, GameOperationsAndTheirAbsence) {
  // None of these hooks is registered yet. That gives status 2, so a caller can tell a command the
  // game doesn't offer from one that failed.
  struct Case {
    const char* line;
    const char* message;
  } unavailable[] = {
      {"call SaveGame", "t.msc:1: call SaveGame is not available"},
      {"place 1 2 3 0 0", "t.msc:1: place is not available"},
      {"aim 1 2 3", "t.msc:1: aim is not available"},
  };
  for (const Case& c : unavailable) {
    err.str("");
    EXPECT_EQ(Play(std::string(c.line) + "\n"), 2) << c.line;
    EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << err.str();
  }

  // The hooks below capture these by reference, so they are declared outside the block in which
  // the hooks live.
  Vec3 placed{0}, aimed{0};
  float yaw = 0, pitch = 0;
  int saves = 0;
  {
    // Hooks registered with an owner go when the owner is destroyed.
    GameObject* player = CreateObject("Player");
    // The hooks need a component as their owner; the Widget serves no other purpose here.
    Component* owner = player->AddComponent<Widget>();
    Debug::SetPlayerPlacer([&](Vec3 p, float y, float pt) { placed = p, yaw = y, pitch = pt; }, owner);
    Debug::SetPlayerAimer([&](Vec3 t) { aimed = t; }, owner);
    Debug::RegisterCall("SaveGame", [&] { ++saves; }, owner);
    Debug::RegisterDumpSection("player", [] { return Json{{"yaw", 1}}; }, owner);
    EXPECT_EQ(Play("place 1 2 3 90 -10\naim 4 5 6\ncall SaveGame\nexpect player.yaw == 1\n"), 0)
        << err.str();
    EXPECT_EQ(placed, Vec3(1, 2, 3));
    EXPECT_EQ(yaw, 90.f);
    EXPECT_EQ(pitch, -10.f);
    EXPECT_EQ(aimed, Vec3(4, 5, 6));
    EXPECT_EQ(saves, 1);
    Destroy(player);
    // Destroy is followed by one frame before the checks, so that the object is really gone and
    // its hooks with it.
    world.RunFrame(1.f / 30.f);
  }
  // The same commands that worked inside the block are unavailable again, and the owner's dump
  // section has gone too.
  EXPECT_EQ(Play("call SaveGame\n"), 2);
  EXPECT_EQ(Play("place 1 2 3 0 0\n"), 2);
  EXPECT_FALSE(MakeDump(world).contains("player"));

  // `ad` sets how the stand-in ad layer answers the next rewarded ads.
  auto& ads = world.Get<engine::AdsService>();
  // Granting is the answer before any script has set one. The setting is kept in the world's
  // service, so it outlasts the session that made it and can be read after Play returns.
  EXPECT_EQ(ads.NextAnswer(), engine::AdsService::Answer::Grant);
  EXPECT_EQ(Play("ad close\n"), 0);
  EXPECT_EQ(ads.NextAnswer(), engine::AdsService::Answer::Close);
  EXPECT_EQ(Play("ad fail\n"), 0);
  EXPECT_EQ(ads.NextAnswer(), engine::AdsService::Answer::Fail);
  EXPECT_EQ(Play("ad grant\n"), 0);
  EXPECT_EQ(ads.NextAnswer(), engine::AdsService::Answer::Grant);
}

TEST_F(ScriptFixture, QuitEndsTheRunAfterBeforeQuit) {
  int beforeQuit = 0;
  world.BeforeQuit().Add([&] { ++beforeQuit; });
  // Had the script continued, the frame count would go beyond 2 and the last expectation would
  // give status 1. Stopping by Quit counts as success.
  EXPECT_EQ(Play("frames 2\ncall Quit\nframes 10\nexpect frame == 99\n"), 0) << err.str();
  EXPECT_EQ(world.FrameCount(), 2);
  // Play ends the session after the script has already quit, and the handler must still have run
  // just once.
  EXPECT_EQ(beforeQuit, 1);
}

TEST_F(ScriptFixture, FrameLimitAndStopRequest) {
  SessionSettings limited;
  // The limit matches the first command exactly: five frames pass, the first expect runs, and
  // "frames 1" then ends the script with status 0 before the impossible expectation is reached.
  limited.frameLimit = 5;
  // Commands after the last allowed frame still run; the next frame ends the run.
  EXPECT_EQ(Play("frames 5\nexpect frame == 5\nframes 1\nexpect frame == 99\n", limited), 0)
      << err.str();
  EXPECT_EQ(world.FrameCount(), 5);

  int beforeQuit = 0;
  // Added after the limited run, so the count covers the stopped run alone.
  world.BeforeQuit().Add([&] { ++beforeQuit; });
  SessionSettings stopping;
  int polls = 0;
  // The first three polls answer false and let a frame run each; the fourth ends the run. With the
  // 5 frames from before, that makes the 8 checked below.
  stopping.stopRequested = [&] { return ++polls > 3; };  // a signal arrives after 3 frames
  EXPECT_EQ(Play("frames 100\nexpect frame == 99\n", stopping), 0) << err.str();
  EXPECT_EQ(world.FrameCount(), 8);
  EXPECT_TRUE(world.QuitRequested());
  EXPECT_EQ(beforeQuit, 1);
}
