#pragma once
// The state dump: a JSON object of what a script may check.
//
//   frame, time, scene   frames run, game seconds, the scene now
//   <sections>           every section the game registered (platform/debug.h), by key
//   widgets              {path: {visible, interactable, text[, value]}} for every widget
//                        object under a canvas root, in tree order. Objects whose name starts
//                        with "_" are left out, with everything under them. interactable is
//                        the Button's or Slider's flag (else null), text the Text's (else
//                        null); sliders add their value.
#include <string>
#include <vector>

#include "app/script.h"
#include "engine/core/world.h"

namespace ms::app {

OJson MakeDump(engine::World& world);
// The "widgets" section alone.
OJson DumpWidgets(engine::World& world);
// Every widget path under the canvas roots, in tree order (as in the dump).
std::vector<std::string> WidgetPaths(engine::World& world);
// Writes the dump (indented, one trailing newline); false with the reason when it cannot.
bool WriteDump(const OJson& dump, const std::string& file, std::string& why);

}  // namespace ms::app
