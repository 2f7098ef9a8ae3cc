#pragma once
// The program's window: opens the window front end on the world (engine/window/frontend.h)
// and writes its screenshot and frame figures when the run ends.
#include <iosfwd>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/core/world.h"

namespace ms::app {

// Opens the window for the current world; false with one line on `err`. A script drives the
// game alone (devices only move the window, the ad layer keeps the script's answers); without
// one the ad layer shows its panels in the window. On the offscreen driver frames are not paced.
bool OpenWindow(engine::World& world, const Options& o, std::ostream& err);
// Whether the open window renders offscreen (nobody watches: fixed steps, no waiting).
bool WindowIsOffscreen(engine::World& world);
// Draws the world as it stands and writes it as PNG, and beside it FILE.png.json with the
// pixel rectangle, colour and text of every widget drawn; false with one line on `err`.
bool WriteWindowScreenshot(engine::World& world, const std::string& path, std::ostream& err);
// One line: frames, frame interval and work times (mean / 95th percentile / max) and the
// peak resident memory; headless, the world step's times (`stepMs`, frame by frame: mean /
// 95th percentile / max and the frame of the max, and the max from frame `sceneFrom` on, when
// the scene in play began) instead of the window's.
void ReportFrameStats(engine::World& world, const std::vector<float>& stepMs, size_t sceneFrom,
                      std::ostream& err);

}  // namespace ms::app
