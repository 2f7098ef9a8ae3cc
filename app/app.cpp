// The program: command line, world set-up and the headless run.
#include "app/app.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <system_error>

#include "app/autoplay.h"
#include "app/dump.h"
#include "app/game_entry.h"
#include "app/options.h"
#include "app/progress_file.h"
#include "app/script.h"
#include "app/session.h"
#include "app/window_front.h"
#include "engine/core/debug_service.h"
#include "engine/core/folder_lock.h"
#include "engine/core/world.h"
#include "platform/json.h"

namespace ms::app {
namespace {

// Makes the folder (with its parents); false with one line on `err` when it cannot.
bool EnsureFolder(const std::string& dir, const char* what, std::ostream& err) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    err << "maplesweep: " << what << " " << dir << ": cannot make the folder"
        << (ec ? ": " + ec.message() : "") << std::endl;
    return false;
  }
  return true;
}

// Prints the game's fixed widget paths, then the ones the built game scene adds.
int ListWidgets(engine::World& world, int fps, std::ostream& out) {
  world.LoadSceneNow("Main");
  world.RunFrame(1.0f / static_cast<float>(fps));
  const auto& fixed = world.Get<engine::DebugService>().WidgetPaths();
  std::set<std::string> seen(fixed.begin(), fixed.end());
  for (const auto& p : fixed) out << p << '\n';
  for (const auto& p : WidgetPaths(world))
    if (seen.insert(p).second) out << p << '\n';
  out.flush();
  return 0;
}

int Run(const Options& o, std::ostream& out, std::ostream& err,
        const std::function<bool()>& stopRequested) {
  Script script;
  if (!o.script.empty()) {
    ScriptError se;
    if (!LoadScript(o.script, script, se)) {
      err << se.Message() << std::endl;
      return 2;
    }
  }

  engine::WorldOptions wo;
  wo.headless = true;
  wo.contentDir = o.contentDir.empty() ? DefaultContentDir() : o.contentDir;
  if (!o.contentDir.empty() && !std::filesystem::is_directory(o.contentDir)) {
    err << "maplesweep: --content " << o.contentDir << ": not a folder" << std::endl;
    return 2;
  }
  if (!o.dataDir.empty()) {
    wo.dataDir = o.dataDir;
  } else if (!o.listWidgets) {  // listing widgets touches no saved game
    wo.dataDir = DefaultDataDir();
    if (wo.dataDir.empty()) {
      err << "maplesweep: no data folder: set HOME, XDG_DATA_HOME or --data-dir" << std::endl;
      return 2;
    }
  }
  if (!wo.dataDir.empty() && !EnsureFolder(wo.dataDir, "data folder", err)) return 2;
  // One game per data folder: a second copy would write the same files as the first.
  engine::FolderLock lock;
  if (!wo.dataDir.empty()) {
    std::string why;
    switch (lock.Acquire(wo.dataDir, why)) {
      case engine::FolderLock::Result::Locked: break;
      case engine::FolderLock::Result::Taken:
        err << "maplesweep: " << wo.dataDir << ": another game already runs on this data folder" << std::endl;
        return 2;
      case engine::FolderLock::Result::Failed:
        if (!o.importSave.empty()) {
          err << "maplesweep: " << wo.dataDir << ": cannot lock the data folder (" << why << ")" << std::endl;
          return 2;
        }
        // A folder we cannot even lock is one we cannot save in: the store says so when it
        // tries; the game still runs.
        err << "maplesweep: " << wo.dataDir << ": cannot lock the data folder (" << why << ")" << std::endl;
        break;
    }
  }

  const bool scripted = !o.script.empty() || o.autoplay;  // a script or the bot plays
  // Moving progress: with the folder locked, nothing else running on it.
  if (!o.exportSave.empty()) return ExportProgress(wo.dataDir, o.exportSave, out, err);
  if (!o.importSave.empty()) {
    int totalLevels = 2;
    const std::string scene = wo.contentDir + "/Data/Scene.json";
    if (std::filesystem::exists(scene)) totalLevels = JsonReader(ReadJsonFile(scene), scene).Int("totalLevels", 2);
    return ImportProgress(wo.dataDir, o.importSave, totalLevels, o.yes, std::cin, out, err);
  }

  const bool wantsWindow = !o.headless && !o.listWidgets && (!scripted || o.window);
  if (o.seedGiven) wo.seed = o.seed;
  else if (wantsWindow) wo.seed = std::random_device{}();
  wo.headless = !wantsWindow;

  engine::World world(wo);
  world.SetTargetFrameRate(o.fps);
  RegisterGame();
  if (o.listWidgets) return ListWidgets(world, o.fps, out);
  if (wantsWindow && !OpenWindow(world, o, err)) return 2;
  world.LoadSceneNow("First");

  SessionSettings ss;
  ss.fps = o.fps;
  ss.frameLimit = o.frames;
  ss.stopRequested = stopRequested;
  // The window paces its own frames; without a script the game runs on measured time
  // (offscreen, where nothing waits, on the fixed step).
  if (wantsWindow && !scripted && !WindowIsOffscreen(world)) ss.measuredSteps = true;
  Session session(world, ss);
  int status = 0;
  if (!o.script.empty()) {
    status = RunScript(script, session, err);
  } else if (o.autoplay) {
    AutoplaySettings as;
    as.levels = o.autoplayLevels;
    as.pace = o.autoplayPace == "fast" ? AutoplayPace::Fast : AutoplayPace::Human;
    as.levelTimeCap = o.autoplayTimeCap;
    as.contentDir = wo.contentDir;
    as.log = &err;
    const AutoplayResult r = RunAutoplay(session, as);
    PrintAutoplayReport(r, out);
    if (!o.autoplayReport.empty()) {
      std::ofstream f(o.autoplayReport);
      f << AutoplayReportJson(r).dump(1) << '\n';
      if (!f) {
        err << "maplesweep: --autoplay-report " << o.autoplayReport << ": cannot write the file"
            << std::endl;
        return 2;
      }
    }
    status = r.ok ? 0 : 1;
  } else {
    while (session.RunFrames(1 << 20)) {
    }
  }
  session.End();

  if (!o.dump.empty()) {
    std::string why;
    if (!WriteDump(MakeDump(world), o.dump, why)) {
      err << "maplesweep: --dump: " << why << std::endl;
      if (status == 0) status = 2;
    }
  }
  if (!o.screenshot.empty()) {
    if (!wantsWindow) {
      err << "maplesweep: --screenshot " << o.screenshot
          << ": nothing is rendered headless (use --window, with SDL_VIDEODRIVER=offscreen without a display)"
          << std::endl;
      if (status == 0) status = 2;
    } else if (!WriteWindowScreenshot(world, o.screenshot, err) && status == 0) {
      status = 2;
    }
  }
  if (o.frameStats) ReportFrameStats(world, session.StepMs(), session.SceneFirstFrame(), err);
  return status;
}

}  // namespace

int RunMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            std::function<bool()> stopRequested) {
  Options o;
  std::string why;
  if (!ParseOptions(args, o, why)) {
    err << "maplesweep: " << why << std::endl;
    return 2;
  }
  if (o.help) {
    out << UsageText();
    return 0;
  }
  if (o.version) {
    out << "maplesweep " << MS_VERSION << std::endl;
    return 0;
  }
  try {
    return Run(o, out, err, stopRequested);
  } catch (const ContentError& e) {
    err << e.what() << std::endl;
    return 2;
  } catch (const std::exception& e) {
    err << "maplesweep: internal error: " << e.what() << std::endl;
    return 2;
  }
}

}  // namespace ms::app
