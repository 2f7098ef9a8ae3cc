#pragma once
// Scenario scripts: the parser, the walk over the state dump that `expect` does, and the
// runner that plays a script against a running session.
//
// One command per line; `#` starts a comment (at the start of a line or after a space, not
// inside a quoted string); blank lines are ignored. A line the parser cannot read stops the
// script before it runs, with "FILE:LINE: what". Numbers must be finite.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ms::app {

using OJson = nlohmann::ordered_json;
class Session;

// The axis names a script may hold.
extern const char* const kAxisNames[4];

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge, Approx };
inline constexpr double kApproxTolerance = 1e-4;

// One step of a dump path: a key or list index, `count(VALUE)` (list entries equal to VALUE)
// or `size()` (entries of a list or object, characters of a string).
struct PathStep {
  enum class Kind { Key, Count, Size };
  Kind kind = Kind::Key;
  std::string key;  // Key: the text between the dots
  OJson arg;        // Count: the value counted
};

struct Command {
  enum class Kind {
    Wait, Frames, Axis, Press, Release, Tap, Key, Click, Slide, Place, Aim, Ad, Call, Expect, Dump, Drop
  };
  Kind kind = Kind::Wait;
  int line = 0;
  std::string text;            // the command as written, without its comment
  std::string name;            // axis name, key, widget path, ad answer, call name, dump file, path
  std::vector<double> numbers; // wait seconds; axis, slide value; place, aim coordinates
  std::int64_t frames = 0;     // frames N
  std::vector<PathStep> path;  // expect
  CompareOp op = CompareOp::Eq;
  OJson value;                 // expect
};

struct Script {
  std::string file;
  std::vector<Command> commands;
};

struct ScriptError {
  std::string file;
  int line = 0;
  std::string what;
  std::string Message() const { return file + ":" + std::to_string(line) + ": " + what; }
};

// Parses script text; false (with the first fault in err) when a line cannot be read.
bool ParseScript(const std::string& text, const std::string& file, Script& out, ScriptError& err);
// Reads and parses a script file (an unreadable file is a fault at line 0).
bool LoadScript(const std::string& path, Script& out, ScriptError& err);

// Parses a dump path ("sectors.0.progress", "analytics.count(\"EndTutor\")"); false with a
// reason when malformed.
bool ParsePath(const std::string& text, std::vector<PathStep>& out, std::string& why);

// The value at a path of the dump. Keys are matched greedily, so a key that itself holds a
// dot is still found. When the path leads nowhere, found is false and `why` says where.
struct PathValue {
  bool found = false;
  OJson value;
  std::string why;
};
PathValue WalkPath(const OJson& root, const std::vector<PathStep>& path);

// Compares actual OP expected. Numbers compare by value (1 == 1.0); `~=` allows 1e-4 and
// also compares lists of numbers entry by entry; the ordering ops need numbers on both sides.
bool CompareValues(const OJson& actual, CompareOp op, const OJson& expected);
const char* OpName(CompareOp op);

// Plays a script on a session: 0 when it ran to its end (or the run stopped: frame limit,
// quit), 1 when an expectation or a click failed, 2 when a command needs something the game
// has not registered or a file cannot be written. Failures are one line on `err`.
int RunScript(const Script& script, Session& session, std::ostream& err);

}  // namespace ms::app
