// Kills the game with SIGKILL at random moments of many save cycles and checks, after every
// kill, what a player would find at the next start: the store parses, its record is a whole
// one (the one before the kill or a newer one, never a torn one), the backup too, and a
// restart loads that record (same level, coins and bag) without a word on standard error.
//
//   crash_check GAME CONTENT_DIR WORK_DIR KILLS [SEED]
//
// Exit status 0 when every kill left a sound store, 1 otherwise, 2 on bad usage.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scripts/Save/SaveData.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

pid_t Spawn(const std::vector<std::string>& args, const fs::path& out) {
  std::vector<std::string> a = args;
  std::vector<char*> argv;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

int Reap(pid_t pid) {
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// A store file: the three maps, and a record that reads with no fault. `why` on failure.
bool SoundStore(const fs::path& p, Json& record, std::string& why) {
  Json j = Json::parse(Slurp(p), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = p.string() + ": not a JSON object (torn?)";
    return false;
  }
  if (!j.contains("string") || !j["string"].contains("MyGameSaveData")) {
    why = p.string() + ": no save record";
    return false;
  }
  const std::string text = j["string"]["MyGameSaveData"].get<std::string>();
  ms::SaveText::ReadReport report;
  ms::SaveText::Read(text, 1000, report);
  if (!report.Sound()) {
    why = p.string() + ": record: " + report.Summary();
    return false;
  }
  record = Json::parse(text);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: crash_check GAME CONTENT_DIR WORK_DIR KILLS [SEED]\n";
    return 2;
  }
  const std::string game = argv[1], content = argv[2];
  const fs::path work = argv[3];
  const int kills = std::atoi(argv[4]);
  std::mt19937 rng(argc > 5 ? static_cast<unsigned>(std::atoi(argv[5])) : 1u);
  fs::remove_all(work);
  fs::create_directories(work);
  const fs::path data = work / "data";

  // Many save cycles: walk along the front yard, vacuum, save; the record changes every time.
  {
    std::ofstream s(work / "cycles.msc");
    s << "wait 3\n";
    for (int i = 0; i < 3000; ++i) {
      const float x = -6.f + static_cast<float>(i % 24) * 0.5f;
      s << "place " << x << " 0 -2 0 -70\ntap\nwait 0.1\ncall SaveGame\n";
    }
  }
  int midSave = 0, withStore = 0, faults = 0;
  std::uniform_int_distribution<int> delayMs(150, 2500);
  for (int k = 0; k < kills; ++k) {
    const pid_t pid = Spawn({game, "--headless", "--script", (work / "cycles.msc").string(), "--data-dir",
                             data.string(), "--content", content, "--seed", std::to_string(k)},
                            work / "run.txt");
    if (pid < 0) {
      std::cerr << "crash_check: cannot start " << game << "\n";
      return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    kill(pid, SIGKILL);
    Reap(pid);

    for (auto& e : fs::directory_iterator(data))
      if (e.path().filename().string().find(".tmp-") != std::string::npos) {
        ++midSave;
        break;
      }
    const fs::path store = data / "prefs.json";
    if (!fs::exists(store)) continue;  // killed before the first save
    ++withStore;
    Json record;
    std::string why;
    if (!SoundStore(store, record, why)) {
      std::cerr << "crash_check: kill " << k << ": " << why << "\n";
      ++faults;
      continue;
    }
    Json backup;
    if (fs::exists(data / "prefs.json.bak") && !SoundStore(data / "prefs.json.bak", backup, why)) {
      std::cerr << "crash_check: kill " << k << ": " << why << "\n";
      ++faults;
    }
    // The next start shows that record.
    const fs::path dump = work / "dump.json";
    fs::remove(dump);
    const pid_t again = Spawn({game, "--headless", "--frames", "90", "--data-dir", data.string(), "--content",
                               content, "--dump", dump.string()},
                              work / "restart.txt");
    const int status = Reap(again);
    const std::string said = Slurp(work / "restart.txt");
    Json d = Json::parse(Slurp(dump), nullptr, false);
    if (status != 0 || !said.empty() || d.is_discarded()) {
      std::cerr << "crash_check: kill " << k << ": the restart ended with " << status << ": " << said << "\n";
      ++faults;
      continue;
    }
    if (d["level"] != record["currentLevelIndex"] || d["bag"]["leaves"] != record["bagCurrentLeaves"] ||
        d["coins"].get<double>() != record["currentCoins"].get<double>()) {
      std::cerr << "crash_check: kill " << k << ": the restart shows level " << d["level"] << ", bag "
                << d["bag"]["leaves"] << ", coins " << d["coins"] << " but the store holds " << record["currentLevelIndex"]
                << ", " << record["bagCurrentLeaves"] << ", " << record["currentCoins"] << "\n";
      ++faults;
    }
  }
  std::cout << "crash_check: " << kills << " kills, " << withStore << " with a store on disk, " << midSave
            << " in the middle of a write (a temporary was left), " << faults << " faults" << std::endl;
  return faults == 0 ? 0 : 1;
}
