// The frame checker of the rendering test: a drawn yard passes, and each kind of broken frame
// fails the check that is about it.
#include <gtest/gtest.h>

#include <random>

#include "engine/core/world.h"
#include "engine/window/frontend.h"
#include "render/frame_check.h"
#include "unit/render_test_scene.h"

using namespace ms;

namespace {

// A picture and the widget notes taken with it. It is held by value, so a case can spoil its own
// copy and leave the good frame alone.
struct Drawn {
  render::ImageRgba image;
  Json notes;
};

// The test yard (with or without its leaves), drawn offscreen with its notes.
Drawn DrawYard(int leaves, bool crosshair = true) {
  // SDL reads this variable when its video starts, so it has to be set before Open. The offscreen
  // driver needs no display. The world ends with this function; only the image and notes outlive
  // it.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::World world;
  auto& fe = world.Get<engine::WindowFrontend>();
  engine::FrontendSettings fs;
  fs.pace = false;
  fs.devicesDriveGame = false;
  std::string why;
  EXPECT_TRUE(fe.Open(fs, why)) << why;
  testscene::Yard yard = testscene::BuildYard(leaves);
  yard.crosshair->SetActive(crosshair);
  for (int i = 0; i < 2; ++i) world.RunFrame(1.f / 30.f);
  Drawn d;
  std::vector<engine::WindowFrontend::WidgetNote> notes;
  EXPECT_TRUE(fe.Capture(d.image, &notes));
  d.notes = engine::ScreenshotNotes(notes, d.image.width, d.image.height);
  return d;
}

// Only the lines that begin with FAIL, so a search in the result cannot match a check that passed.
std::string Failures(const framecheck::Result& r) {
  std::string s;
  for (const auto& l : r.lines)
    if (l.rfind("FAIL", 0) == 0) s += l + "\n";
  return s;
}

// Paints the half-open box from x0, y0 up to but not including x1, y1. It is clipped to the image,
// so a widget rectangle that sticks out cannot write past the pixels. Alpha is left as it was.
void Fill(render::ImageRgba& img, int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
      std::uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
      p[0] = r, p[1] = g, p[2] = b;
    }
}

TEST(FrameCheck, ADrawnYardPassesAndEachFaultFailsItsCheck) {
  const Drawn good = DrawYard(2000);
  const auto ok = framecheck::CheckFrame(good.image, good.notes);
  EXPECT_TRUE(ok.ok) << Failures(ok);

  struct Case {
    const char* name;
    std::function<void(Drawn&)> spoil;
    const char* failing;  // the start of the check that must fail
  } cases[] = {
      {"blank", [](Drawn& d) { Fill(d.image, 0, 0, d.image.width, d.image.height, 30, 30, 30); }, "FAIL not blank"},
      {"noise",
       [](Drawn& d) {
         // A fixed seed gives the same noise on every run.
         std::mt19937 rng(7);
         for (size_t i = 0; i < d.image.pixels.size(); ++i)
           if (i % 4 != 3) d.image.pixels[i] = static_cast<std::uint8_t>(rng());
       },
       "FAIL not garbled"},
      {"grey lawn",
       [](Drawn& d) {
         for (size_t i = 0; i < d.image.pixels.size(); i += 4) {
           auto* p = &d.image.pixels[i];
           // Only clearly green pixels, with green above red and more than 15 above blue, turn
           // into their own average: (60, 120, 40) becomes 73 in all three channels. Brightness
           // stays roughly the same and other colours are untouched, so what is lost is the lawn's
           // green.
           if (p[1] > p[0] && p[1] > p[2] + 15) p[0] = p[1] = p[2] = static_cast<std::uint8_t>((p[0] + p[1] + p[2]) / 3);
         }
       },
       "FAIL ground"},
      {"no coin text",
       [](Drawn& d) {
         const auto& r = d.notes["widgets"]["HUD/Coins/Total"]["rect"];
         Fill(d.image, r[0], r[1], r[2], r[3], 40, 28, 18);
       },
       "FAIL coin text"},
      {"crosshair off colour",
       [](Drawn& d) {
         const auto& r = d.notes["widgets"]["HUD/Crosshair"]["rect"];
         Fill(d.image, r[0], r[1], r[2], r[3], 120, 120, 120);
       },
       "FAIL crosshair"},
      {"no notes", [](Drawn& d) { d.notes = Json::object(); }, "FAIL coin text"},
  };
  for (const Case& c : cases) {
    Drawn d = good;
    c.spoil(d);
    const auto r = framecheck::CheckFrame(d.image, d.notes);
    EXPECT_FALSE(r.ok) << c.name;
    // Other checks may fail as well, as one fault can upset several; the case only requires its
    // own to be among them.
    EXPECT_NE(Failures(r).find(c.failing), std::string::npos) << c.name << ":\n" << Failures(r);
  }

  // A lawn without leaves, and a HUD without its crosshair, fail.
  const Drawn bare = DrawYard(0);
  // These two are drawn that way rather than painted over, so their notes also come from the scene
  // that lacks the part.
  EXPECT_NE(Failures(framecheck::CheckFrame(bare.image, bare.notes)).find("FAIL leaves"), std::string::npos);
  const Drawn noCross = DrawYard(2000, false);
  EXPECT_NE(Failures(framecheck::CheckFrame(noCross.image, noCross.notes)).find("FAIL crosshair"), std::string::npos);
}

}  // namespace
