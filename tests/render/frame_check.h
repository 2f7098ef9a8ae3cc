#pragma once
// Checks of a rendered game frame and its notes (FILE.png.json, written with --screenshot):
// the picture must show ground, leaves in leaf colours, the coin total as text on the HUD and
// the crosshair in its colour, and must be neither blank nor garbled. Used by render_check
// (a ctest on level 1) and tested on made-up frames in tests/unit/test_frame_check.cpp.
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "platform/json.h"

namespace ms::framecheck {

struct Result {
  bool ok = true;
  std::vector<std::string> lines;  // one per check: "ok ..." or "FAIL ..."
};

Result CheckFrame(const render::ImageRgba& image, const Json& notes);

}  // namespace ms::framecheck
