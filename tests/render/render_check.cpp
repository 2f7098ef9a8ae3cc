// render_check FILE.png: checks a rendered frame with its notes (FILE.png.json) and prints one
// line per check; exit status 0 when all pass, 1 when one fails, 2 when the files are unreadable.
#include <fstream>
#include <iostream>

#include "render/frame_check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: render_check FILE.png" << std::endl;
    return 2;
  }
  ms::render::ImageRgba img;
  std::string why;
  if (!ms::render::ReadImage(argv[1], img, why)) {
    std::cerr << "render_check: " << argv[1] << ": " << why << std::endl;
    return 2;
  }
  std::ifstream f(std::string(argv[1]) + ".json");
  ms::Json notes = ms::Json::parse(f, nullptr, false);
  if (!f || notes.is_discarded()) {
    std::cerr << "render_check: " << argv[1] << ".json: missing or not JSON" << std::endl;
    return 2;
  }
  const auto res = ms::framecheck::CheckFrame(img, notes);
  for (const auto& line : res.lines) std::cout << line << '\n';
  return res.ok ? 0 : 1;
}
