// A long run of random player input: walking, looking, the action button held, tapped and
// released, tool keys and shoulder buttons, the menu key, clicks on whatever button is on
// screen, and walks towards the trash cans, the sectors and the stationary vacuums (so that
// bags really fill, get sold, tied and bought with). After every simulated minute it checks
// what a player could lose:
//   - every leaf is accounted for: lying + in the bag + in tied bags + sold + eaten by the
//     stationary vacuums + left behind in a finished level == every leaf that came in;
//   - the coins are a finite number of 0 or more, the bag between empty and full;
//   - the game is saved, quit and started again on the same data folder, and the new start
//     shows what was there at the save (level, coins, bag, tools, upgrades, vacuums, tied
//     bags, the leaves lying in each sector). Play then goes on in the restarted game.
//
//   soak_check CONTENT_DIR WORK_DIR MINUTES [SEED [STORE]]
//
// STORE is a prefs.json to start from (a saved game further on); without it a new game.
// Exit status 0 when every check held, 1 at the first one that did not (with what differed),
// 2 on bad usage.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/dump.h"
#include "app/game_entry.h"
#include "engine/core/debug_service.h"
#include "engine/core/input_service.h"
#include "engine/core/world.h"

namespace {

namespace fs = std::filesystem;
using ms::app::OJson;
constexpr float kStep = 1.f / 30.f;
constexpr int kFramesPerMinute = 30 * 60;

double Num(const OJson& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : std::nan("");
}

// The sum the leaf ledger must keep; "" when it holds, else what is off.
std::string CheckLedger(const OJson& d) {
  const OJson& l = d["leaves"];
  long long tied = 0;
  for (const auto& b : d["droppedBags"]) tied += b.value("leafCount", 0LL);
  const long long lying = l.value("lying", 0LL), bag = d["bag"].value("leaves", 0LL);
  const long long sold = l.value("sold", 0LL), eaten = l.value("eaten", 0LL),
                  left = l.value("leftBehind", 0LL), spawned = l.value("spawned", -1LL);
  const long long sum = lying + bag + tied + sold + eaten + left;
  if (sum == spawned) return "";
  return "leaves: lying " + std::to_string(lying) + " + bag " + std::to_string(bag) + " + tied bags " +
         std::to_string(tied) + " + sold " + std::to_string(sold) + " + eaten " + std::to_string(eaten) +
         " + left behind " + std::to_string(left) + " = " + std::to_string(sum) + ", but " +
         std::to_string(spawned) + " came into the game";
}

std::string CheckValues(const OJson& d) {
  const double coins = Num(d, "coins");
  if (!std::isfinite(coins) || coins < 0) return "coins: " + d["coins"].dump();
  const double leaves = Num(d["bag"], "leaves"), max = Num(d["bag"], "max");
  if (!(leaves >= 0 && leaves <= max)) return "bag: " + d["bag"].dump();
  return "";
}

// What a new start must show of the state at the save; "" when it does. `after` is taken
// once the restarted level has run its first sector checks (they give back the bonuses of
// the sectors' rewards): a stationary vacuum may have eaten meanwhile.
std::string CompareReload(const OJson& at, const OJson& after) {
  auto differs = [&](const std::string& what, const OJson& a, const OJson& b) {
    return what + ": " + a.dump() + " at the save, " + b.dump() + " after the restart";
  };
  for (const char* k : {"level", "scene"})
    if (at[k] != after[k]) return differs(k, at[k], after[k]);
  for (const char* k : {"leaves", "max", "tier", "tieUnlocked"})
    if (at["bag"][k] != after["bag"][k]) return differs(std::string("bag.") + k, at["bag"][k], after["bag"][k]);
  for (const char* k : {"rakeUnlocked", "blowerUnlocked"})
    if (at["tools"][k] != after["tools"][k]) return differs(std::string("tools.") + k, at["tools"][k], after["tools"][k]);
  if (at["upgrades"] != after["upgrades"]) return differs("upgrades", at["upgrades"], after["upgrades"]);
  if (at["pricePerLeaf"] != after["pricePerLeaf"]) return differs("pricePerLeaf", at["pricePerLeaf"], after["pricePerLeaf"]);
  if (at["player"]["movingSpeed"] != after["player"]["movingSpeed"])
    return differs("player.movingSpeed", at["player"]["movingSpeed"], after["player"]["movingSpeed"]);
  // Leaves eaten before the sectors' bonuses came back were paid at the price without them.
  const double eaten = after["leaves"].value("eaten", 0.0);
  const double coins = Num(at, "coins"), got = Num(after, "coins") - coins;
  const double tolerance = 1e-3 * std::max(1.0, coins);
  if (eaten == 0 ? !(std::fabs(got) <= tolerance) : !(got > 0 && got <= eaten * Num(after, "pricePerLeaf") + tolerance))
    return differs("coins (with " + std::to_string(static_cast<long long>(eaten)) + " leaves eaten since)", at["coins"],
                   after["coins"]);
  const long long lyingAt = at["leaves"].value("lying", 0LL), lyingAfter = after["leaves"].value("lying", 0LL);
  if (lyingAt != lyingAfter + static_cast<long long>(eaten))
    return differs("leaves.lying (with " + std::to_string(static_cast<long long>(eaten)) + " eaten since)",
                   at["leaves"]["lying"], after["leaves"]["lying"]);
  if (eaten == 0) {
    if (at["sectors"].size() != after["sectors"].size()) return differs("sectors", at["sectors"], after["sectors"]);
    for (size_t i = 0; i < at["sectors"].size(); ++i)
      if (at["sectors"][i]["lying"] != after["sectors"][i]["lying"])
        return differs("sectors." + std::to_string(i) + ".lying", at["sectors"][i]["lying"], after["sectors"][i]["lying"]);
  }
  OJson vacAt = OJson::array(), vacAfter = OJson::array();
  for (const auto& v : at["vacuums"]) vacAt.push_back(v["purchased"]);
  for (const auto& v : after["vacuums"]) vacAfter.push_back(v["purchased"]);
  if (vacAt != vacAfter) return differs("vacuums purchased", vacAt, vacAfter);
  const OJson& ba = at["droppedBags"];
  const OJson& bb = after["droppedBags"];
  if (ba.size() != bb.size()) return differs("droppedBags", ba, bb);
  for (size_t i = 0; i < ba.size(); ++i) {
    if (ba[i]["leafCount"] != bb[i]["leafCount"])
      return differs("droppedBags." + std::to_string(i) + ".leafCount", ba[i]["leafCount"], bb[i]["leafCount"]);
    float d2 = 0;
    for (int k = 0; k < 3; ++k) {
      const float e = ba[i]["position"][k].get<float>() - bb[i]["position"][k].get<float>();
      d2 += e * e;
    }
    if (d2 > 1.f) return differs("droppedBags." + std::to_string(i) + ".position", ba[i]["position"], bb[i]["position"]);
  }
  return "";
}

// One run of the game on the data folder: the world with the game in it, started from the
// splash scene.
struct Game {
  std::unique_ptr<ms::engine::World> world;
  Game(const std::string& content, const std::string& data, std::uint64_t seed) {
    ms::engine::WorldOptions o;
    o.contentDir = content;
    o.dataDir = data;
    o.seed = seed;
    o.headless = true;
    world = std::make_unique<ms::engine::World>(o);
    RegisterGame();
    world->LoadSceneNow("First");
  }
  void Frame() { world->RunFrame(kStep, kStep); }
  // Runs until the game scene shows its level and its sectors have been checked once (2.5 s
  // on); false if it never does.
  bool ReachLevel() {
    for (int i = 0; i < 30 * 20; ++i) {
      Frame();
      if (world->SceneName() != "Main") continue;
      const OJson d = ms::app::MakeDump(*world);
      // (A level swept clean and an empty bag come back as no leaves at all.)
      if (d.contains("sectors") && !d["sectors"].empty()) {
        for (int k = 0; k < 75; ++k) Frame();
        return true;
      }
    }
    return false;
  }
};

// Random input of one player.
class Player {
 public:
  explicit Player(std::uint64_t seed) : rng_(seed) {}

  void Frame(ms::engine::World& world) {
    auto& input = world.Get<ms::engine::InputService>();
    if (--framesLeft_ <= 0) Decide(world, input);
    float lx = lookX_, ly = lookY_, v = vertical_, h = horizontal_;
    if (heading_) {
      // Turn towards the target and walk once roughly facing it.
      const Pose p = ReadPose(world);
      const float want = std::atan2(target_[0] - p.x, target_[2] - p.z) * 180.f / 3.14159265f;
      float diff = want - p.yaw;
      while (diff > 180) diff -= 360;
      while (diff < -180) diff += 360;
      lx = std::clamp(diff / std::max(gain_, 0.5f), -3.f, 3.f);
      v = std::fabs(diff) < 30 ? 1.f : 0.f;
      h = 0;
      if (lastLook_ != 0 && std::fabs(lastLook_) > 0.05f) {
        float moved = p.yaw - lastYaw_;
        while (moved > 180) moved -= 360;
        while (moved < -180) moved += 360;
        if (moved * lastLook_ > 0) gain_ = 0.8f * gain_ + 0.2f * (moved / lastLook_);
      }
      lastYaw_ = p.yaw;
      lastLook_ = lx;
      ly = p.pitch < 25 ? -0.3f : (p.pitch > 40 ? 0.3f : 0.f);  // look down at the ground ahead
      // Near the target: stop there and hold the button (collect, sell, pick a bag up).
      const float dist = std::hypot(target_[0] - p.x, target_[2] - p.z);
      if (dist < 2.5f) {
        v = 0;
        if (!input.ActionHeld()) input.Queue({ms::engine::InputEventKind::ActionDown});
      }
    }
    input.SetAxis("Horizontal", h);
    input.SetAxis("Vertical", v);
    input.SetAxis("Look X", lx);
    input.SetAxis("Look Y", ly);
    if (tapping_ && (framesLeft_ % 4) == 0) input.Queue({ms::engine::InputEventKind::ActionDown});
    if (tapping_ && (framesLeft_ % 4) == 2) input.Queue({ms::engine::InputEventKind::ActionUp});
  }

  int clicks = 0;

 private:
  struct Pose {
    float x = 0, z = 0, yaw = 0, pitch = 0;
  };
  Pose ReadPose(ms::engine::World& world) {
    Pose p;
    for (auto& [key, j] : world.Get<ms::engine::DebugService>().Sections())
      if (key == "player" && j.is_object()) {
        if (j.contains("position") && j["position"].is_array() && j["position"].size() == 3) {
          p.x = j["position"][0].get<float>();
          p.z = j["position"][2].get<float>();
        }
        p.yaw = j.value("yaw", 0.f);
        p.pitch = j.value("pitch", 0.f);
      }
    return p;
  }
  float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void Decide(ms::engine::World& world, ms::engine::InputService& input) {
    framesLeft_ = 6 + Below(60);
    heading_ = false;
    tapping_ = false;
    lookX_ = lookY_ = vertical_ = horizontal_ = 0;
    const int pick = Below(100);
    if (pick < 30) {  // wander
      vertical_ = Uniform(-0.5f, 1.f);
      horizontal_ = Uniform(-1.f, 1.f);
      lookX_ = Uniform(-1.5f, 1.5f);
      lookY_ = Uniform(-0.4f, 0.4f);
    } else if (pick < 40) {  // look down at the leaves and hold the button
      lookY_ = -Uniform(0.f, 0.5f);
      lookX_ = Uniform(-0.5f, 0.5f);
      vertical_ = Uniform(0.f, 0.5f);
      if (!input.ActionHeld()) input.Queue({ms::engine::InputEventKind::ActionDown});
    } else if (pick < 60) {  // walk to something: a trash can, a sector, a vacuum, a tied bag
      const OJson d = ms::app::MakeDump(world);
      std::vector<OJson> places;
      for (const auto& c : d["world"]["trashCans"]) places.push_back(c);
      for (const auto& c : d["world"]["trashZones"]) places.push_back(c);
      for (const auto& v : d["vacuums"]) places.push_back(v["position"]);
      for (const auto& b : d["droppedBags"]) places.push_back(b["position"]);
      for (const auto& s : d["sectors"]) {
        OJson mid = OJson::array();
        for (int k = 0; k < 3; ++k)
          mid.push_back((s["bounds"]["min"][k].get<float>() + s["bounds"]["max"][k].get<float>()) / 2);
        places.push_back(mid);
      }
      if (!places.empty()) {
        const OJson& t = places[static_cast<size_t>(Below(static_cast<int>(places.size())))];
        if (t.is_array() && t.size() == 3) {
          for (int k = 0; k < 3; ++k) target_[k] = t[k].get<float>();
          heading_ = true;
          framesLeft_ = 60 + Below(150);
        }
      }
    } else if (pick < 70) {  // the action button: held, released or tapped quickly
      const int b = Below(3);
      if (b == 0) input.Queue({ms::engine::InputEventKind::ActionDown});
      else if (b == 1) input.Queue({ms::engine::InputEventKind::ActionUp});
      else tapping_ = true;
      lookX_ = Uniform(-0.3f, 0.3f);
    } else if (pick < 78) {  // tool keys, shoulder buttons, the menu key
      const int k = Below(6);
      if (k < 3) input.Queue({ms::engine::InputEventKind::ToolSlot, k});
      else if (k < 5) input.Queue({ms::engine::InputEventKind::ToolStep, k == 3 ? 1 : -1});
      else if (Below(4) == 0) input.Queue({ms::engine::InputEventKind::Menu});
    } else {  // a click on a button that is on screen
      const OJson w = ms::app::DumpWidgets(world);
      std::vector<std::string> buttons;
      for (auto it = w.begin(); it != w.end(); ++it)
        if (it.value().value("visible", false) && it.value()["interactable"] == true) buttons.push_back(it.key());
      if (!buttons.empty()) {
        std::string why;
        if (ms::app::ClickWidget(buttons[static_cast<size_t>(Below(static_cast<int>(buttons.size())))], why)) ++clicks;
      }
      framesLeft_ = 3 + Below(20);
    }
  }

  std::mt19937_64 rng_;
  int framesLeft_ = 0;
  bool heading_ = false, tapping_ = false;
  float target_[3] = {0, 0, 0};
  float lookX_ = 0, lookY_ = 0, vertical_ = 0, horizontal_ = 0;
  float gain_ = 2.f, lastYaw_ = 0, lastLook_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: soak_check CONTENT_DIR WORK_DIR MINUTES [SEED [STORE]]" << std::endl;
    return 2;
  }
  const std::string content = argv[1];
  const fs::path work = argv[2];
  const int minutes = std::atoi(argv[3]);
  const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
  if (minutes < 1) {
    std::cerr << "soak_check: MINUTES must be 1 or more" << std::endl;
    return 2;
  }
  fs::remove_all(work);
  fs::create_directories(work / "data");
  const std::string data = (work / "data").string();
  if (argc > 5) {
    std::error_code ec;
    fs::copy_file(argv[5], work / "data" / "prefs.json", ec);
    if (ec) {
      std::cerr << "soak_check: " << argv[5] << ": " << ec.message() << std::endl;
      return 2;
    }
  }

  const bool trace = std::getenv("MS_SOAK_TRACE") != nullptr;
  Player player(seed);
  auto game = std::make_unique<Game>(content, data, seed);
  if (!game->ReachLevel()) {
    std::cerr << "soak_check: the game scene never showed a level" << std::endl;
    return 1;
  }
  long long soldTotal = 0, levelsSeen = 0;
  int lastLevel = -1;
  for (int minute = 1; minute <= minutes; ++minute) {
    for (int f = 0; f < kFramesPerMinute; ++f) {
      player.Frame(*game->world);
      game->Frame();
      if (trace && f % 300 == 0) {
        const OJson t = ms::app::MakeDump(*game->world);
        std::cerr << "t=" << t["time"] << " player " << t["player"].dump() << " tools " << t["tools"].dump()
                  << " tutorial " << t["tutorial"].dump() << " bag " << t["bag"]["leaves"] << " cursor " << t["cursor"]
                  << std::endl;
      }
    }
    OJson d = ms::app::MakeDump(*game->world);
    std::string fault = CheckLedger(d);
    if (fault.empty()) fault = CheckValues(d);
    if (!fault.empty()) {
      std::cerr << "soak_check: minute " << minute << ": " << fault << std::endl;
      return 1;
    }
    if (d["level"].get<int>() != lastLevel) {
      lastLevel = d["level"].get<int>();
      ++levelsSeen;
    }
    // Saved, quit and started again: the next start shows the same game.
    if (!game->world->Get<ms::engine::DebugService>().Call("SaveGame")) {
      std::cerr << "soak_check: the game has no SaveGame operation" << std::endl;
      return 2;
    }
    const OJson atSave = ms::app::MakeDump(*game->world);
    soldTotal += atSave["leaves"].value("sold", 0LL) + atSave["leaves"].value("eaten", 0LL);
    game.reset();
    game = std::make_unique<Game>(content, data, seed + static_cast<std::uint64_t>(minute));
    if (!game->ReachLevel()) {
      std::cerr << "soak_check: minute " << minute << ": after the restart the game scene never showed a level"
                << std::endl;
      return 1;
    }
    const OJson after = ms::app::MakeDump(*game->world);
    fault = CompareReload(atSave, after);
    if (fault.empty()) fault = CheckLedger(after);
    if (!fault.empty()) {
      std::cerr << "soak_check: minute " << minute << ": save and restart: " << fault << std::endl;
      return 1;
    }
    std::cout << "soak minute " << minute << ": level " << atSave["level"] << ", coins " << atSave["coins"]
              << ", bag " << atSave["bag"]["leaves"] << "/" << atSave["bag"]["max"] << ", lying "
              << atSave["leaves"]["lying"] << ", tied bags " << atSave["droppedBags"].size() << ", sold+eaten "
              << atSave["leaves"]["sold"] << "+" << atSave["leaves"]["eaten"] << ", clicks " << player.clicks
              << std::endl;
  }
  std::cout << "soak_check: " << minutes << " simulated minutes, " << minutes
            << " saves and restarts, every leaf accounted for (" << soldTotal << " sold or eaten, "
            << levelsSeen << " levels seen)" << std::endl;
  return 0;
}
