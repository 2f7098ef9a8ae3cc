// The game's sounds really sound: the audio manager with the game's own sound table, playing
// through OpenAL's loopback device (which mixes only when asked, so the samples can be read).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Scripts/Audio/AudioManager.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_service.h"
#include "engine/core/world.h"

using namespace ms;

namespace {

class GameSound : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = engine::audio::OpenLoopbackDevice(kRate);
    if (!device_) GTEST_SKIP() << "OpenAL's loopback device is not available";
    world_.Get<engine::AudioService>().InstallDevice(device_);
    const SoundTable table = SoundTable::Load("Data/Sounds");
    world_.BeginBuild();
    GameObject* o = CreateObject("Audio");
    auto* music = CreateObject("Music", &o->GetTransform())->AddComponent<AudioSource>();
    am_ = o->AddComponent<AudioManager>();
    am_->sounds = table.sounds;
    am_->playAmbientBirds = false;  // nothing plays unless asked
    am_->_musicSource = music;
    world_.EndBuild();
    world_.RunFrame(1.f / 30.f);
  }
  // The loudest sample of the next `seconds` of the mix (frames of the world run alongside).
  float Peak(double seconds) {
    float peak = 0;
    const int frames = std::max(1, static_cast<int>(std::lround(seconds * 30)));
    buffer_.resize(static_cast<size_t>(2 * (kRate / 30)));
    for (int f = 0; f < frames; ++f) {
      world_.RunFrame(1.f / 30.f);
      device_->Render(buffer_.data(), kRate / 30);
      for (float v : buffer_) peak = std::max(peak, std::fabs(v));
    }
    return peak;
  }
  static constexpr int kRate = 44100;
  static constexpr float kSilent = 1e-4f;  // float output is not dithered: silence is 0
  engine::World world_;
  std::shared_ptr<engine::audio::LoopbackDevice> device_;
  AudioManager* am_ = nullptr;
  std::vector<float> buffer_;
};

TEST_F(GameSound, LeafCollectIsHeard) {
  EXPECT_LT(Peak(0.2), kSilent) << "quiet before anything plays";
  am_->PlaySound(SoundType::LeafCollect);
  EXPECT_GT(Peak(0.3), 0.02f);
}

TEST_F(GameSound, TheBlowerLoopsUntilStopSoundSilencesIt) {
  am_->PlaySound(SoundType::Blow);
  EXPECT_GT(Peak(0.5), 0.02f);
  // Long past the clip's own length it still sounds: it loops.
  float clipLength = 0;
  for (const SoundData& d : am_->sounds)
    if (d.soundType == SoundType::Blow) clipLength = d.clips.at(0)->Length();
  ASSERT_GT(clipLength, 0.f);
  Peak(clipLength + 0.2);
  EXPECT_GT(Peak(0.3), 0.02f);
  am_->StopSound(SoundType::Blow);
  EXPECT_LT(Peak(0.3), kSilent);
}

}  // namespace
