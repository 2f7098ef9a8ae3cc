// Scenario scripts: parsing, dump paths and playing a script on a session.
#include "app/script.h"
#include "app/autoplay.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "app/dump.h"
#include "app/session.h"
#include "engine/core/debug_service.h"
#include "engine/core/input_service.h"
#include "engine/services/ads_service.h"
#include "platform/ui.h"

namespace ms::app {

// ParseLine matches an axis name against these exactly, capitals included, and RunCommand passes
// the matched name on to SetAxis.
const char* const kAxisNames[4] = {"Horizontal", "Vertical", "Look X", "Look Y"};

namespace {

// What a key or controller button asks for, as the window's keyboard and controllers raise
// it: 1-3 a tool slot, the shoulders a step to the next or previous tool, Esc and Start the
// menu, the controller's Back (B, Back) closes the window on top.
bool KeyEvent(const std::string& key, engine::InputEvent& out) {
  using engine::InputEventKind;
  // The digit becomes a slot counted from zero: "1" gives 0 and "3" gives 2.
  if (key == "1" || key == "2" || key == "3") out = {InputEventKind::ToolSlot, key[0] - '1', Vec2(0)};
  else if (key == "RightShoulder") out = {InputEventKind::ToolStep, 1, Vec2(0)};
  else if (key == "LeftShoulder") out = {InputEventKind::ToolStep, -1, Vec2(0)};
  else if (key == "Escape" || key == "Start") out = {InputEventKind::Menu, 0, Vec2(0)};
  else if (key == "Back") out = {InputEventKind::Back, 0, Vec2(0)};
  else return false;
  return true;
}

// A half-open range of byte positions in the line. Keeping positions instead of copied words lets
// ParseLine cut out several words together with the spacing between them.
struct Token {
  size_t begin, end;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The line without its comment: '#' at the start or after white space, outside a string.
std::string StripComment(const std::string& line) {
  // Quotes are tracked so that a '#' inside a JSON string survives. Outside one, "click A#2" keeps
  // its '#', while "click A #2" is cut to "click A ".
  bool inString = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inString) {
      // Steps over the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '#' && (i == 0 || IsSpace(line[i - 1]))) {
      return line.substr(0, i);
    }
  }
  return line;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Quotes mean nothing here: a string with a space in it becomes two tokens, and ParseLine's span
// joins them again from the original text.
std::vector<Token> Tokens(const std::string& s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsSpace(s[i])) ++i;
    if (i >= s.size()) break;
    size_t b = i;
    while (i < s.size() && !IsSpace(s[i])) ++i;
    out.push_back({b, i});
  }
  return out;
}

// A finite decimal number filling the whole text.
bool ParseNumber(const std::string& text, double& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  // from_chars does not take a leading plus sign, so one is skipped by hand. A plus alone then
  // leaves nothing and is refused.
  if (b != e && *b == '+') ++b;
  if (b == e) return false;
  auto [p, ec] = std::from_chars(b, e, out);
  // from_chars also reads "inf" and "nan", which is why isfinite is needed. Comparing p with the
  // end refuses trailing text, as in "1.5s".
  return ec == std::errc() && p == e && std::isfinite(out);
}

// Used for frame counts and for list indices in dump paths. "-1" parses as a number and is refused
// by the last test; "2.5" is refused because parsing stops at the dot.
bool ParseCount(const std::string& text, std::int64_t& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '+') ++b;
  if (b == e) return false;
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e && out >= 0;
}

bool AllFinite(const OJson& j) {
  if (j.is_number_float()) return std::isfinite(j.get<double>());
  if (j.is_array() || j.is_object()) {
    for (const auto& e : j)
      if (!AllFinite(e)) return false;
  }
  return true;
}

// Lists may be nested, as CompareValues follows them: [1, [2, 3]] passes and so does an empty
// list, while [1, "a"] does not.
bool IsNumberList(const OJson& j) {
  if (!j.is_array()) return false;
  for (const auto& e : j)
    if (!e.is_number() && !IsNumberList(e)) return false;
  return true;
}

// One table serves both directions, FindOp from text to operator and OpName back. Whole words are
// compared, so "<" and "<=" cannot be mixed up whatever their order here.
const struct {
  const char* text;
  CompareOp op;
} kOps[] = {{"==", CompareOp::Eq}, {"!=", CompareOp::Ne}, {"<", CompareOp::Lt},
            {"<=", CompareOp::Le}, {">", CompareOp::Gt}, {">=", CompareOp::Ge},
            {"~=", CompareOp::Approx}};

bool FindOp(const std::string& s, CompareOp& op) {
  for (auto& o : kOps) {
    if (s == o.text) {
      op = o.op;
      return true;
    }
  }
  return false;
}

// One line, for error messages. Invalid UTF-8 is replaced, so building a message about a bad value
// does not throw.
std::string Compact(const OJson& j) {
  return j.dump(-1, ' ', false, OJson::error_handler_t::replace);
}

// Reads one line into a command; false with the reason when it is malformed.
bool ParseLine(const std::string& line, Command& cmd, std::string& why) {
  // The line must hold at least one word, since tok[0] is read unchecked. ParseScript sees to that
  // by trimming the line and skipping it when empty.
  const std::vector<Token> tok = Tokens(line);
  const std::string word = line.substr(tok[0].begin, tok[0].end - tok[0].begin);
  const size_t nargs = tok.size() - 1;
  // Counts from the word after the command, so arg(0) is tok[1]. It does not check the range; the
  // callers test nargs first.
  auto arg = [&](size_t i) { return line.substr(tok[i + 1].begin, tok[i + 1].end - tok[i + 1].begin); };
  // The text from argument i to argument j (inclusive), as written.
  auto span = [&](size_t i, size_t j) {
    // Cuts from the original line, so "click Canvas/My  Button" keeps both spaces in the widget's
    // name.
    return line.substr(tok[i + 1].begin, tok[j + 1].end - tok[i + 1].begin);
  };
  // Appends to cmd.numbers in argument order, the order in which RunCommand reads them back. The
  // caller must have checked that the arguments exist.
  auto numbers = [&](size_t from, size_t count, const char* what) {
    for (size_t i = from; i < from + count; ++i) {
      double v;
      if (!ParseNumber(arg(i), v)) {
        why = word + ": " + what + " must be finite numbers, got '" + arg(i) + "'";
        return false;
      }
      cmd.numbers.push_back(v);
    }
    return true;
  };
  auto noArgs = [&](Command::Kind k) {
    if (nargs != 0) {
      why = word + " takes no arguments";
      return false;
    }
    cmd.kind = k;
    return true;
  };

  if (word == "wait") {
    cmd.kind = Command::Kind::Wait;
    double s;
    // The nargs test has to stand first: with no argument, arg(0) would read past the tokens.
    if (nargs != 1 || !ParseNumber(arg(0), s) || s < 0) {
      why = "wait: expected one number of seconds >= 0";
      return false;
    }
    cmd.numbers.push_back(s);
    return true;
  }
  if (word == "frames") {
    cmd.kind = Command::Kind::Frames;
    if (nargs != 1 || !ParseCount(arg(0), cmd.frames)) {
      why = "frames: expected one whole number >= 0";
      return false;
    }
    return true;
  }
  if (word == "axis") {
    cmd.kind = Command::Kind::Axis;
    if (nargs < 2) {
      why = "axis: expected a name and a value (axis Look Y 0.5)";
      return false;
    }
    std::string name;
    // The last argument is the value, so the words before it form the name: "axis Look Y 0.5"
    // gives "Look Y". They are joined with single spaces, so extra spacing in the script does no
    // harm.
    for (size_t i = 0; i + 1 < nargs; ++i) name += (i ? " " : "") + arg(i);
    bool known = false;
    for (const char* a : kAxisNames) known = known || name == a;
    if (!known) {
      why = "axis: unknown axis '" + name + "' (Horizontal, Vertical, Look X, Look Y)";
      return false;
    }
    cmd.name = name;
    return numbers(nargs - 1, 1, "the value");
  }
  if (word == "press") return noArgs(Command::Kind::Press);
  if (word == "release") return noArgs(Command::Kind::Release);
  if (word == "tap") return noArgs(Command::Kind::Tap);
  if (word == "key") {
    cmd.kind = Command::Kind::Key;
    // The event is built here only to check the name. RunCommand builds it again from cmd.name
    // when the command plays.
    engine::InputEvent unused;
    if (nargs != 1 || !KeyEvent(arg(0), unused)) {
      why = "key: expected one of 1, 2, 3, Escape, Start, Back, LeftShoulder, RightShoulder";
      return false;
    }
    cmd.name = arg(0);
    return true;
  }
  if (word == "click") {
    cmd.kind = Command::Kind::Click;
    if (nargs < 1) {
      why = "click: expected a widget path";
      return false;
    }
    cmd.name = span(0, nargs - 1);
    return true;
  }
  if (word == "slide") {
    cmd.kind = Command::Kind::Slide;
    if (nargs < 2) {
      why = "slide: expected a widget path and a value";
      return false;
    }
    // The path ends one word before the last, because the last word is the value. A path with
    // spaces therefore needs no quotes: "slide Canvas/Music Volume 0.5" sets "Canvas/Music
    // Volume".
    cmd.name = span(0, nargs - 2);
    return numbers(nargs - 1, 1, "the value");
  }
  if (word == "place") {
    cmd.kind = Command::Kind::Place;
    if (nargs != 5) {
      why = "place: expected X Y Z YAW PITCH";
      return false;
    }
    return numbers(0, 5, "X Y Z YAW PITCH");
  }
  if (word == "aim") {
    cmd.kind = Command::Kind::Aim;
    if (nargs != 3) {
      why = "aim: expected X Y Z";
      return false;
    }
    return numbers(0, 3, "X Y Z");
  }
  if (word == "ad") {
    cmd.kind = Command::Kind::Ad;
    if (nargs != 1 || (arg(0) != "grant" && arg(0) != "close" && arg(0) != "fail")) {
      why = "ad: expected grant, close or fail";
      return false;
    }
    cmd.name = arg(0);
    return true;
  }
  if (word == "call") {
    cmd.kind = Command::Kind::Call;
    if (nargs != 1) {
      why = "call: expected one operation name";
      return false;
    }
    cmd.name = arg(0);
    return true;
  }
  if (word == "drop") {  // a file dropped onto the window, as the window reports it
    cmd.kind = Command::Kind::Drop;
    if (nargs < 1) {
      why = "drop: expected a file name";
      return false;
    }
    cmd.name = span(0, nargs - 1);
    return true;
  }
  if (word == "dump") {
    cmd.kind = Command::Kind::Dump;
    if (nargs < 1) {
      why = "dump: expected a file name";
      return false;
    }
    cmd.name = span(0, nargs - 1);
    return true;
  }
  if (word == "expect") {
    cmd.kind = Command::Kind::Expect;
    size_t opAt = 0;
    // The search starts at 1 so that at least one word is left for the path, which also frees 0 to
    // mean that no operator was found. The first operator wins, so a later one belongs to the
    // value.
    for (size_t i = 1; i < nargs && !opAt; ++i)
      if (FindOp(arg(i), cmd.op)) opAt = i;
    if (!opAt) {
      why = "expect: expected PATH OP VALUE with OP one of == != < <= > >= ~=";
      return false;
    }
    if (opAt + 1 >= nargs) {
      why = "expect: expected a value after " + arg(opAt);
      return false;
    }
    cmd.name = span(0, opAt - 1);
    // Takes the rest of the line as written. For expect a.text == "Bag full" the operator is
    // argument 1, and the value is "Bag full" with its quotes and its space.
    const std::string valueText = span(opAt + 1, nargs - 1);
    if (!ParsePath(cmd.name, cmd.path, why)) {
      why = "expect: " + why;
      return false;
    }
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value. Text
    // has to be quoted: a bare word other than true, false or null is refused.
    cmd.value = OJson::parse(valueText, nullptr, false);
    if (cmd.value.is_discarded() || !AllFinite(cmd.value)) {
      why = "expect: the value '" + valueText + "' is not a JSON literal";
      return false;
    }
    // Checked while parsing, so a comparison that could never hold is reported with its line
    // before the script starts to play.
    const bool ordering = cmd.op == CompareOp::Lt || cmd.op == CompareOp::Le ||
                          cmd.op == CompareOp::Gt || cmd.op == CompareOp::Ge;
    if (ordering && !cmd.value.is_number()) {
      why = std::string("expect: ") + OpName(cmd.op) + " needs a number, got " + valueText;
      return false;
    }
    if (cmd.op == CompareOp::Approx && !cmd.value.is_number() && !IsNumberList(cmd.value)) {
      why = "expect: ~= needs a number or a list of numbers, got " + valueText;
      return false;
    }
    return true;
  }
  why = "unknown command '" + word + "'";
  return false;
}

}  // namespace

const char* OpName(CompareOp op) {
  for (auto& o : kOps)
    if (o.op == op) return o.text;
  // Reached only for an operator that has no row in kOps.
  return "?";
}

// Stops at the first malformed line and reports it through `err`; `out` then still holds the
// commands before it. No command is run while parsing.
bool ParseScript(const std::string& text, const std::string& file, Script& out, ScriptError& err) {
  out.file = file;
  out.commands.clear();
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    // Counted before blank and comment lines are skipped, so the number matches the line in the
    // file.
    ++lineNo;
    // Lets scripts with Windows line ends work: getline removes only the line feed, and IsSpace
    // does not count a carriage return as space.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string line = Trim(StripComment(raw));
    if (line.empty()) continue;
    Command cmd;
    cmd.line = lineNo;
    // Kept without its comment and outer spaces; RunScript prints it after the reason when the
    // command fails.
    cmd.text = line;
    std::string why;
    if (!ParseLine(line, cmd, why)) {
      err = {file, lineNo, why};
      return false;
    }
    // A dropped file named relative to the script lies beside it.
    if (cmd.kind == Command::Kind::Drop && std::filesystem::path(cmd.name).is_relative())
      cmd.name = (std::filesystem::path(file).parent_path() / cmd.name).string();
    out.commands.push_back(std::move(cmd));
  }
  return true;
}

bool LoadScript(const std::string& path, Script& out, ScriptError& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = {path, 0, "cannot read the script"};
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return ParseScript(ss.str(), path, out, err);
}

// Works in two passes: first the text is cut into pieces, then each piece becomes a count, a size
// or a key step. For example, bag.items.size() gives the keys "bag" and "items" and then a size
// step.
bool ParsePath(const std::string& text, std::vector<PathStep>& out, std::string& why) {
  out.clear();
  if (text.empty()) {
    why = "empty path";
    return false;
  }
  // Split on dots outside quotes and parentheses.
  std::vector<std::string> parts;
  std::string cur;
  bool inString = false;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      cur += c;
      // The escaped character is copied along with its backslash, so that \" does not close the
      // string and the JSON parser later sees the escape unchanged.
      if (c == '\\' && i + 1 < text.size()) cur += text[++i];
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '(') ++depth;
    else if (c == ')') --depth;
    // Tested at each character, because a total of zero at the end would also accept ")(".
    if (depth < 0) {
      why = "unbalanced ')' in path '" + text + "'";
      return false;
    }
    // A dot inside parentheses is part of the argument: list.count(1.5) has two steps, not three.
    if (c == '.' && depth == 0) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (inString || depth != 0) {
    why = "unclosed string or '(' in path '" + text + "'";
    return false;
  }
  parts.push_back(cur);
  for (const std::string& p : parts) {
    // Catches a doubled dot as well as one at the start or end of the path.
    if (p.empty()) {
      why = "empty step in path '" + text + "'";
      return false;
    }
    PathStep step;
    if (p.rfind("count(", 0) == 0 && p.back() == ')') {
      step.kind = PathStep::Kind::Count;
      // "count(" is 6 characters long and the closing parenthesis makes 7: "count(12)" has 9, so 2
      // characters are taken from position 6, giving "12". An empty argument gives "", which fails
      // as JSON below.
      const std::string argText = p.substr(6, p.size() - 7);
      step.arg = OJson::parse(argText, nullptr, false);
      if (step.arg.is_discarded()) {
        why = "count() needs a JSON value, got '" + argText + "'";
        return false;
      }
    } else if (p == "size()") {
      step.kind = PathStep::Kind::Size;
    } else {
      step.key = p;
    }
    out.push_back(std::move(step));
  }
  return true;
}

// Follows the steps with `at`, which points into `root` or, after a count or size, at `computed`.
// Nothing is copied on the way through the dump until the value found is returned. The first step
// that does not fit ends the walk, with `where` naming the place reached.
PathValue WalkPath(const OJson& root, const std::vector<PathStep>& path) {
  PathValue r;
  const OJson* at = &root;
  OJson computed;
  std::string where = "the dump";
  auto describe = [](const OJson& j) { return std::string(j.type_name()); };
  // The loop has no increment because one match on an object may use up several key steps; each
  // branch moves `i` itself.
  for (size_t i = 0; i < path.size();) {
    const PathStep& step = path[i];
    if (step.kind == PathStep::Kind::Count) {
      if (!at->is_array()) {
        r.why = "count() needs a list, " + where + " is " + describe(*at);
        return r;
      }
      std::int64_t n = 0;
      // JSON equality, so the number 1 also counts an entry of 1.0, but the string "1" does not
      // match the number.
      for (const auto& e : *at) n += e == step.arg ? 1 : 0;
      computed = n;
      at = &computed;
      where += ".count()";
      ++i;
      continue;
    }
    if (step.kind == PathStep::Kind::Size) {
      // For a string this is its length in bytes, so a letter outside ASCII counts as more than
      // one.
      if (at->is_string()) computed = at->get_ref<const std::string&>().size();
      else if (at->is_array() || at->is_object()) computed = at->size();
      else {
        r.why = "size() needs a list, object or string, " + where + " is " + describe(*at);
        return r;
      }
      at = &computed;
      where += ".size()";
      ++i;
      continue;
    }
    if (at->is_object()) {
      // The longest run of key steps that names a key wins ("a.b" before "a").
      size_t run = 0;
      while (i + run < path.size() && path[i + run].kind == PathStep::Kind::Key) ++run;
      bool matched = false;
      // For the steps a, b, c the keys tried are "a.b.c", "a.b" and "a". The first hit is final:
      // if the rest of the path then fails inside "a.b", the shorter "a" is not tried.
      for (size_t k = run; k >= 1 && !matched; --k) {
        std::string key = path[i].key;
        for (size_t m = 1; m < k; ++m) key += "." + path[i + m].key;
        auto it = at->find(key);
        if (it != at->end()) {
          // Copy out of `computed` before reusing it.
          if (at == &computed) {
            OJson next = *it;
            computed = std::move(next);
          } else {
            at = &*it;
          }
          where = (where == "the dump" ? "" : where + ".") + key;
          i += k;
          matched = true;
        }
      }
      if (!matched) {
        r.why = "no key '" + step.key + "' in " + where;
        return r;
      }
      continue;
    }
    if (at->is_array()) {
      std::int64_t index = 0;
      if (!ParseCount(step.key, index)) {
        r.why = where + " is a list; '" + step.key + "' is not an index";
        return r;
      }
      // Tested here because reading past the end of a const JSON array with operator[] is
      // undefined. ParseCount has already refused negatives, so the cast keeps the value.
      if (static_cast<std::size_t>(index) >= at->size()) {
        r.why = "index " + step.key + " is past the end of " + where + " (" +
                std::to_string(at->size()) + " entries)";
        return r;
      }
      if (at == &computed) {
        OJson next = (*at)[static_cast<std::size_t>(index)];
        computed = std::move(next);
      } else {
        at = &(*at)[static_cast<std::size_t>(index)];
      }
      where += "." + step.key;
      ++i;
      continue;
    }
    // Numbers, strings, booleans and null have no members, so a key step cannot go further.
    r.why = where + " is " + describe(*at) + ", it has no '" + step.key + "'";
    return r;
  }
  r.found = true;
  // A copy, so the result stays valid after the dump it came from is gone.
  r.value = *at;
  return r;
}

bool CompareValues(const OJson& actual, CompareOp op, const OJson& expected) {
  switch (op) {
    // Numbers compare by value across types, so 3 equals 3.0. A value of another kind is simply
    // unequal, not an error.
    case CompareOp::Eq: return actual == expected;
    case CompareOp::Ne: return actual != expected;
    case CompareOp::Approx:
      if (actual.is_number() && expected.is_number())
        return std::fabs(actual.get<double>() - expected.get<double>()) <= kApproxTolerance;
      // Lists must have the same length, and each pair goes through the same test, so nested lists
      // of numbers work too. Mixed kinds, such as a number against a list, fall through to false.
      if (actual.is_array() && expected.is_array() && actual.size() == expected.size()) {
        for (size_t i = 0; i < actual.size(); ++i)
          if (!CompareValues(actual[i], op, expected[i])) return false;
        return true;
      }
      return false;
    default: break;
  }
  // The script's value was checked as a number while parsing, but the dump's may be anything; a
  // string or null there makes the comparison false.
  if (!actual.is_number() || !expected.is_number()) return false;
  const double a = actual.get<double>(), e = expected.get<double>();
  switch (op) {
    case CompareOp::Lt: return a < e;
    case CompareOp::Le: return a <= e;
    case CompareOp::Gt: return a > e;
    case CompareOp::Ge: return a >= e;
    default: return false;
  }
}

namespace {

// RunScript turns these into the exit status: Failed becomes 1, Unavailable becomes 2, and Next
// goes on to the following command.
enum class Outcome { Next, Failed, Unavailable };

// Checks that a widget path names a visible, usable control; the reason when not.
template <class T>
T* UsableControl(const std::string& path, const char* kind, std::string& why) {
  // The checks go from the object to its control, so `why` names the first obstacle: missing,
  // hidden, the wrong kind, or switched off. A null result comes with a reason set.
  GameObject* o = UI::Find(path);
  if (!o) {
    why = std::string("no widget at ") + path;
    return nullptr;
  }
  if (!o->ActiveInHierarchy()) {
    why = path + " is hidden";
    return nullptr;
  }
  T* c = o->GetComponent<T>();
  if (!c) {
    why = path + " is not a " + kind;
    return nullptr;
  }
  if (!c->interactable || !c->Enabled()) {
    why = path + " is not interactable";
    return nullptr;
  }
  return c;
}

// Only wait and frames run frames here. The other commands act between two frames, so a script
// must run some before it expects what depends on the game's updates.
Outcome RunCommand(const Command& c, Session& session, std::string& why) {
  engine::World& world = session.World();
  auto& input = world.Get<engine::InputService>();
  auto& debug = world.Get<engine::DebugService>();
  using K = Command::Kind;
  switch (c.kind) {
    case K::Wait:
      // Seconds become whole frames, rounded to the nearest: at 30 frames a second, wait 0.5 runs
      // 15 frames, and wait 0.01 comes to 0.3 and runs none.
      session.RunFrames(std::llround(c.numbers[0] * session.Fps()));
      return Outcome::Next;
    case K::Frames:
      session.RunFrames(c.frames);
      return Outcome::Next;
    case K::Axis:
      input.SetAxis(c.name, static_cast<float>(c.numbers[0]));
      return Outcome::Next;
    case K::Press:
      input.Queue({engine::InputEventKind::ActionDown});
      return Outcome::Next;
    case K::Release:
      input.Queue({engine::InputEventKind::ActionUp});
      return Outcome::Next;
    case K::Tap:
      // Both events are queued with no frame between them, the press before the release. To hold
      // the button for a time, a script uses press, then wait, then release.
      input.Queue({engine::InputEventKind::ActionDown});
      input.Queue({engine::InputEventKind::ActionUp});
      return Outcome::Next;
    case K::Key: {
      engine::InputEvent e;
      // The result is not needed, because ParseLine accepted only names this function knows.
      KeyEvent(c.name, e);
      input.Queue(e);
      return Outcome::Next;
    }
    case K::Drop:
      input.QueueDrop(c.name);
      return Outcome::Next;
    case K::Click: {
      Button* b = UsableControl<Button>(c.name, "button", why);
      if (!b) return Outcome::Failed;
      b->Click();
      return Outcome::Next;
    }
    case K::Slide: {
      Slider* s = UsableControl<Slider>(c.name, "slider", why);
      if (!s) return Outcome::Failed;
      s->SetValue(static_cast<float>(c.numbers[0]));
      return Outcome::Next;
    }
    case K::Place: {
      const auto& n = c.numbers;
      // A missing placer depends on the scene, not on the script's expectations, so it counts as
      // Unavailable and ends with status 2.
      if (!debug.Place(Vec3(n[0], n[1], n[2]), static_cast<float>(n[3]), static_cast<float>(n[4]))) {
        why = "place is not available: the game has no player placer in this scene";
        return Outcome::Unavailable;
      }
      return Outcome::Next;
    }
    case K::Aim: {
      const auto& n = c.numbers;
      if (!debug.Aim(Vec3(n[0], n[1], n[2]))) {
        why = "aim is not available: the game has no player aimer in this scene";
        return Outcome::Unavailable;
      }
      return Outcome::Next;
    }
    case K::Ad:
      // ParseLine lets only the three words through, so the last branch stands for "fail".
      world.Get<engine::AdsService>().SetNextAnswer(
          c.name == "grant"   ? engine::AdsService::Answer::Grant
          : c.name == "close" ? engine::AdsService::Answer::Close
                              : engine::AdsService::Answer::Fail);
      return Outcome::Next;
    case K::Call:
      if (!debug.Call(c.name)) {
        why = "call " + c.name + " is not available: the game registered no such operation";
        return Outcome::Unavailable;
      }
      return Outcome::Next;
    case K::Expect: {
      // The dump is built anew for each expect, so it shows the state at this moment, including
      // what earlier commands changed without a frame.
      const OJson dump = MakeDump(world);
      const PathValue v = WalkPath(dump, c.path);
      // A path that leads nowhere fails whatever the operator, so != does not pass just because
      // the key is missing.
      if (!v.found) {
        why = "expect " + c.name + " " + OpName(c.op) + " " + Compact(c.value) +
              " failed: " + v.why;
        return Outcome::Failed;
      }
      if (!CompareValues(v.value, c.op, c.value)) {
        why = "expect failed: " + c.name + " is " + Compact(v.value) + ", expected " +
              OpName(c.op) + " " + Compact(c.value);
        return Outcome::Failed;
      }
      return Outcome::Next;
    }
    case K::Dump: {
      std::string reason;
      // The name is used as written, so a relative one is resolved from the working directory,
      // unlike the file of a drop command.
      if (!WriteDump(MakeDump(world), c.name, reason)) {
        why = "dump: " + reason;
        return Outcome::Unavailable;
      }
      return Outcome::Next;
    }
  }
  return Outcome::Next;
}

}  // namespace

// Goes through the same checks as the script's click command, so the bot cannot press a button
// that a script could not.
bool ClickWidget(const std::string& path, std::string& why) {
  Button* b = UsableControl<Button>(path, "button", why);
  return b && b->Click();
}

// Plays the commands in order and stops at the first that does not succeed, since later ones would
// run from a state the script did not expect.
int RunScript(const Script& script, Session& session, std::ostream& err) {
  for (const Command& c : script.commands) {
    // A session that ended while running frames leaves the remaining commands unplayed, and the
    // result is still 0.
    if (session.Ended()) break;
    std::string why;
    const Outcome o = RunCommand(c, session, why);
    if (o != Outcome::Next) {
      err << script.file << ":" << c.line << ": " << why << "  [" << c.text << "]" << std::endl;
      return o == Outcome::Failed ? 1 : 2;
    }
    // A quit asked for by this command (call Quit) ends the run here.
    if (session.World().QuitRequested()) session.End();
  }
  return 0;
}

}  // namespace ms::app
