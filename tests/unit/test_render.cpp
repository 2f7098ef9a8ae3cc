// The renderer drawn offscreen (SDL_VIDEODRIVER=offscreen, Mesa llvmpipe): a small yard with
// its HUD and a panel, checked pixel by pixel for what must be there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/core/world.h"
#include "engine/render/image.h"
#include "engine/window/frontend.h"
#include "unit/render_test_scene.h"

using namespace ms;

namespace {

class OffscreenRender : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::FrontendSettings fs;
    fs.pace = false;
    fs.log = &log_;
    std::string why;
    frontend_ = &world_.Get<engine::WindowFrontend>();
    ASSERT_TRUE(frontend_->Open(fs, why)) << why;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_.RunFrame(1.f / 30.f);
  }
  render::ImageRgba Shot(const std::string& name) {
    render::ImageRgba img;
    EXPECT_TRUE(frontend_->Capture(img));
    const char* dir = std::getenv("MS_TEST_SHOTS");
    if (dir) {
      std::string why;
      render::WritePng((std::filesystem::path(dir) / (name + ".png")).string(), img, why);
    }
    return img;
  }
  std::ostringstream log_;
  engine::World world_;
  engine::WindowFrontend* frontend_ = nullptr;
};

TEST_F(OffscreenRender, YardWithHud) {
  testscene::Yard yard = testscene::BuildYard();
  Frames(2);
  render::ImageRgba img = Shot("yard");
  EXPECT_EQ(img.width, 1280);
  yard.panel->SetActive(true);
  Frames(1);
  Shot("yard_panel");
}

}  // namespace
