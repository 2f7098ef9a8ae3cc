// Audio: reading WAV files, the null device's game-time playback, and real mixing through the
// OpenAL loopback device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_service.h"
#include "engine/core/world.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "frame_step.h"

using namespace ms;
namespace au = ms::engine::audio;
namespace fs = std::filesystem;

namespace {


// A WAV image written byte by byte, so a fault in the reader cannot hide behind a writer that
// shares it.
struct Wav {
  // The defaults describe plain 16-bit mono PCM at 44.1 kHz, so a test sets only the fields its
  // case is about. Nothing checks the fields against each other; a deliberately impossible header
  // can be built.
  std::uint16_t format = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 44100;
  // This changes the header fields only. Bytes writes every sample as two bytes whatever the
  // value, so 8 or 32 gives a header that disagrees with the data, which is enough for a test that
  // expects the header to be refused.
  std::uint16_t bits = 16;
  bool extensible = false;
  bool oddChunkFirst = false;  // a chunk of odd size (padded) before "fmt "
  std::vector<std::int16_t> samples;

  // Appends the chunks in file order (RIFF header, optional LIST, "fmt ", "data") and fills in the
  // overall size last. Numbers are written low byte first by shifting, so the result does not
  // depend on the byte order of the machine running the test.
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> b;
    // For example 44100 is 0xAC44 and comes out as 44 AC 00 00.
    auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
      b.push_back(static_cast<std::uint8_t>(v));
      b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    // The total size is known only once all chunks are appended, so four zero bytes hold its
    // place.
    u32(0);  // patched below
    tag("WAVE");
    if (oddChunkFirst) {
      tag("LIST");
      // The size field leaves out the pad byte. A reader that skips 3 bytes instead of 4 lands on
      // the zero and never sees "fmt " where it expects it.
      u32(3);
      b.insert(b.end(), {'a', 'b', 'c', 0});  // 3 bytes and the pad byte
    }
    tag("fmt ");
    // The extensible form is the 16 basic bytes, a 2-byte extension length and the 22 bytes of
    // extension: 40.
    u32(extensible ? 40 : 16);
    // In the extensible form the usual format field holds only a marker. The real format code is
    // moved into the sub-format below, and a reader has to look for it there.
    u16(extensible ? 0xFFFE : format);
    u16(channels);
    u32(rate);
    // Bytes per second: 44100 Hz, mono, 16 bits gives 44100 * 1 * 16 / 8 = 88200. The next field
    // is the same sum for one frame, here 2.
    u32(rate * channels * bits / 8);
    u16(static_cast<std::uint16_t>(channels * bits / 8));
    u16(bits);
    if (extensible) {
      u16(22);
      u16(bits);
      u32(channels == 2 ? 3 : 4);
      u16(format);  // the sub-format GUID starts with the format code
      // These 14 bytes complete the 16-byte GUID that the two bytes of the format code began.
      b.insert(b.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38,
                         0x9B, 0x71});
    }
    tag("data");
    // Always two bytes a sample, to match what the loop below writes, even when `bits` says
    // otherwise.
    u32(static_cast<std::uint32_t>(samples.size() * 2));
    for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
    // The RIFF size leaves out its own tag and size field, hence the 8. A plain file of n samples
    // has 44 header bytes, so the value is 36 + 2n.
    const std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    return b;
  }
};

// A sine tone of `seconds` at `rate`, the same on every channel.
std::vector<std::int16_t> Tone(double seconds, int rate, int channels, double hz = 440,
                               double amplitude = 12000) {
  // Rounded, because a product such as 0.1 * 44100 may land just under a whole number and
  // truncation would then lose a frame.
  const int frames = static_cast<int>(std::lround(seconds * rate));
  std::vector<std::int16_t> s;
  s.reserve(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i) {
    // The default amplitude of 12000 leaves headroom: two such tones in phase reach 24000, still
    // inside the 16-bit limit of 32767, so the mixing test can compare levels without clipping.
    const auto v = static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * hz * i / rate));
    for (int c = 0; c < channels; ++c) s.push_back(v);
  }
  return s;
}

// A fresh folder under the system's temporary folder, removed afterwards.
struct WavDir {
  fs::path path;
  WavDir() {
    // mkdtemp replaces the X's in place, so it needs a writable string; the unique name keeps
    // tests that run at the same time out of each other's files.
    std::string tmpl = (fs::temp_directory_path() / "ms_audio_XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~WavDir() {
    // With an error code remove_all reports a failed removal instead of throwing, which must not
    // happen in a destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    // Lets `name` contain folders, as in "Sounds/Blip.wav".
    fs::create_directories((path / name).parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return (path / name).string();
  }
};

// Wraps the engine's raw sample data in the clip type that an AudioSource takes.
ClipRef ClipOf(std::shared_ptr<au::ClipData> d) { return std::make_shared<AudioClip>(std::move(d)); }

ClipRef ToneClip(double seconds, int rate = 44100) {
  return ClipOf(au::MakeClip("tone", rate, 1, Tone(seconds, rate, 1)));
}

// CreateObject takes no world argument, so each test builds its world before calling this. The
// returned pointer is not the caller's to delete; tests remove the source by passing its object to
// Destroy.
AudioSource* NewSource(ClipRef clip) {
  auto* s = CreateObject("speaker")->AddComponent<AudioSource>();
  s->clip = std::move(clip);
  return s;
}

// Frames run until the source stops (up to `limit`).
int FramesUntilStopped(engine::World& w, const AudioSource& s, int limit = 1000) {
  int n = 0;
  // The state is checked before each frame, so a source that is already silent gives 0, and a
  // result equal to `limit` means it was still playing or stopped only in the last frame.
  while (s.IsPlaying() && n < limit) {
    w.RunFrame(kStep);
    ++n;
  }
  return n;
}

// Counts newline characters, so a warning counts as one only if it ends its line.
int CountLines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// WAV files.

TEST(WavReading, AcceptsSixteenBitPcmAtAnyRate) {
  struct Case {
    const char* what;
    std::uint16_t channels;
    std::uint32_t rate;
    bool extensible;
    bool oddChunkFirst;
  };
  for (Case c : {Case{"mono 44.1 kHz", 1, 44100, false, false},
                 Case{"stereo 22.05 kHz", 2, 22050, false, false},
                 Case{"mono 8 kHz after a padded odd-sized chunk", 1, 8000, false, true},
                 Case{"stereo 48 kHz, extensible header", 2, 48000, true, false}}) {
    SCOPED_TRACE(c.what);
    Wav wav;
    wav.channels = c.channels;
    wav.rate = c.rate;
    wav.extensible = c.extensible;
    wav.oddChunkFirst = c.oddChunkFirst;
    // The count covers all channels: stereo at 22050 Hz gives 4410 frames but 8820 values. Length
    // must divide by the channels as well as the rate to come back to 0.2 s.
    wav.samples = Tone(0.2, static_cast<int>(c.rate), c.channels);
    std::string error;
    auto clip = au::ParseWav(wav.Bytes(), "Sounds/T", error);
    // Must be an ASSERT, since the lines below read through the pointer.
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->channels, c.channels);
    EXPECT_EQ(clip->sampleRate, static_cast<int>(c.rate));
    // Comparing every sample exactly also catches a reader that starts one byte off or swaps the
    // bytes.
    EXPECT_EQ(clip->samples, wav.samples);
    EXPECT_FLOAT_EQ(clip->Length(), 0.2f);
    EXPECT_EQ(clip->name, "Sounds/T");
  }
}

TEST(WavReading, TakesTheSamplesThereWhenTheDataSizeOverstates) {
  Wav wav;
  wav.samples = Tone(0.1, 44100, 1);
  std::vector<std::uint8_t> b = wav.Bytes();
  // Guards the erase below, which would be undefined on a shorter buffer. Here the image has 44 +
  // 2 * 4410 = 8864 bytes.
  ASSERT_GT(b.size(), 200u);
  b.erase(b.end() - 200, b.end());  // cut 100 samples off the end; the header still claims them
  std::string error;
  auto clip = au::ParseWav(b, "cut", error);
  ASSERT_NE(clip, nullptr) << error;
  // 200 bytes are 100 samples, so 4310 of the 4410 must remain.
  EXPECT_EQ(clip->samples.size(), wav.samples.size() - 100);
}

TEST(WavReading, RejectsWhatIsNotSixteenBitMonoOrStereoPcm) {
  struct Case {
    const char* what;
    Wav wav;
    // Text the error has to contain, so that a case passes only when it is refused for its own
    // reason and not for some other one.
    const char* mentions;
  };
  Wav eightBit;
  eightBit.bits = 8;
  Wav surround;
  surround.channels = 6;
  Wav floats;
  floats.format = 3;
  floats.bits = 32;
  // Here the main format field no longer says float; the reader must take the code from the
  // sub-format to refuse it.
  Wav floatsExt = floats;
  floatsExt.extensible = true;
  for (const Case& c : {Case{"8-bit", eightBit, "8-bit"}, Case{"six channels", surround, "6 channels"},
                        Case{"float samples", floats, "not PCM"},
                        Case{"float in an extensible header", floatsExt, "not PCM"}}) {
    SCOPED_TRACE(c.what);
    std::string error;
    Wav w = c.wav;
    // One whole frame for six channels, so no case is refused merely for having no data.
    w.samples = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(au::ParseWav(w.Bytes(), "x", error), nullptr);
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
  const std::vector<std::uint8_t> notRiff = {'O', 'g', 'g', 'S', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  // The size of 4 covers just the "WAVE" tag: a well-formed start with no chunks after it. The
  // other two inputs have a wrong first tag and no bytes at all.
  const std::vector<std::uint8_t> noData = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const auto& bytes : {notRiff, noData, std::vector<std::uint8_t>{}}) {
    std::string error;
    EXPECT_EQ(au::ParseWav(bytes, "x", error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

TEST(WavReading, MissingOrBrokenFileGivesSilentClipAndOneWarningNamingIt) {
  WavDir dir;
  // The right first tag, but the file ends after eight bytes, before "WAVE" could appear.
  const std::string broken = dir.Write("broken.wav", {'R', 'I', 'F', 'F', 'n', 'o', 'p', 'e'});
  const std::string missing = (dir.path / "missing.wav").string();
  for (const std::string& file : {missing, broken}) {
    SCOPED_TRACE(file);
    testing::internal::CaptureStderr();
    auto clip = au::LoadWavFile(file, "Sounds/X");
    const std::string err = testing::internal::GetCapturedStderr();
    // A failed load still has to give a usable object: length zero and no samples, never null.
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Length(), 0.f);
    EXPECT_TRUE(clip->samples.empty());
    EXPECT_EQ(CountLines(err), 1) << err;
    EXPECT_NE(err.find(file), std::string::npos) << err;
  }
}

TEST(LoadClip, ResolvesUnderTheContentRootAndCachesPerWorld) {
  WavDir dir;
  Wav wav;
  wav.samples = Tone(0.5, 44100, 1);
  dir.Write("Sounds/Blip.wav", wav.Bytes());
  engine::WorldOptions opts;
  opts.contentDir = dir.path.string();
  {
    engine::World w(opts);
    // The name carries neither the content folder nor the extension; both are added in the lookup.
    // The call with ".wav" further down checks that the extension is not added twice.
    ClipRef a = Audio::LoadClip("Sounds/Blip");
    EXPECT_FLOAT_EQ(a->Length(), 0.5f);
    EXPECT_EQ(a->Name(), "Sounds/Blip");
    // Compares the pointers, not the contents: the second request must return the very same clip.
    EXPECT_EQ(Audio::LoadClip("Sounds/Blip"), a);
    EXPECT_FLOAT_EQ(Audio::LoadClip("Sounds/Blip.wav")->Length(), 0.5f);

    // A missing clip warns once, however often it is asked for.
    testing::internal::CaptureStderr();
    ClipRef m1 = Audio::LoadClip("Sounds/Nope");
    ClipRef m2 = Audio::LoadClip("Sounds/Nope");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m1, m2);
    EXPECT_EQ(m1->Length(), 0.f);
    EXPECT_EQ(CountLines(err), 1) << err;
    EXPECT_NE(err.find("Nope.wav"), std::string::npos) << err;
  }
  {
    // The first world's block has ended by now, so the two worlds never exist together.
    engine::World other(opts);
    testing::internal::CaptureStderr();
    Audio::LoadClip("Sounds/Nope");  // a new world has its own cache: it warns again
    EXPECT_EQ(CountLines(testing::internal::GetCapturedStderr()), 1);
  }
}

TEST(LoadClip, EveryContentSoundLoadsWithoutWarning) {
  engine::World w;
  const fs::path folder = fs::path(Resources::ContentRoot()) / "Sounds";
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  int loaded = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".wav") continue;
    SCOPED_TRACE(entry.path().string());
    testing::internal::CaptureStderr();
    // The stem drops ".wav", so each sound is loaded by the short form of its name.
    ClipRef clip = Audio::LoadClip("Sounds/" + entry.path().stem().string());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GT(clip->Length(), 0.f);
    ++loaded;
  }
  // Without this an empty folder would pass, because the loop would check nothing.
  EXPECT_GT(loaded, 0);
}

// ---------------------------------------------------------------------------------------------
// The null device (headless): clips play for their length of game time.

TEST(NullDevice, HeadlessWorldsUseIt) {
  engine::World w;
  EXPECT_STREQ(w.Get<engine::AudioService>().Device()->Name(), "null");
}

TEST(NullDevice, WindowWorldFallsBackToItWhenNoSoundDeviceOpens) {
  engine::WorldOptions opts;
  opts.headless = false;
  engine::World w(opts);
  // The capture starts after the world is built, so the test counts on the device being opened,
  // and the warning printed, by the calls on the next line and not by the world's constructor.
  testing::internal::CaptureStderr();
  const std::string name = w.Get<engine::AudioService>().Device()->Name();
  const std::string err = testing::internal::GetCapturedStderr();
  if (name == "OpenAL") GTEST_SKIP() << "this machine has a sound device";
  EXPECT_EQ(name, "null");
  EXPECT_NE(err.find("no sound device"), std::string::npos) << err;
  auto* s = NewSource(ToneClip(0.5));
  s->Play();
  EXPECT_TRUE(s->IsPlaying());  // the silent game still keeps time
}

TEST(NullDevice, OneShotPlaysForItsLengthDividedByPitch) {
  struct Case {
    float pitch;
    int frames;  // at 30 frames a second
  };
  // The clip lasts 0.5 s, or 15 frames, at normal pitch. At pitch 2 it lasts 0.25 s, which is 7.5
  // frames and so ends in the eighth; at 0.5 it lasts a full second, 30 frames.
  for (Case c : {Case{1.f, 15}, Case{2.f, 8}, Case{0.5f, 30}}) {
    SCOPED_TRACE(c.pitch);
    engine::World w;
    auto* s = NewSource(ToneClip(0.5));
    s->pitch = c.pitch;
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(FramesUntilStopped(w, *s), c.frames);
  }
}

TEST(NullDevice, PlayingAgainStartsFromTheBeginning) {
  engine::World w;
  auto* s = NewSource(ToneClip(0.5));
  s->Play();
  for (int i = 0; i < 10; ++i) w.RunFrame(kStep);
  s->Play();
  // Ten frames have used a third of a second. Resuming would leave 5 frames, while a restart gives
  // the full 15 again.
  EXPECT_EQ(FramesUntilStopped(w, *s), 15);
}

TEST(NullDevice, LoopPlaysUntilStopped) {
  engine::World w;
  auto* s = NewSource(ToneClip(0.5));
  s->loop = true;
  s->Play();
  // 300 frames are 10 s, or twenty passes of the clip.
  for (int i = 0; i < 300; ++i) w.RunFrame(kStep);
  EXPECT_TRUE(s->IsPlaying());
  s->Stop();
  EXPECT_FALSE(s->IsPlaying());
  // Stop works at once, without a frame; this frame checks that the loop does not start up again.
  w.RunFrame(kStep);
  EXPECT_FALSE(s->IsPlaying());
}

TEST(NullDevice, RefreshAppliesLoopAndPitchToThePlayingSound) {
  engine::World w;
  // 0.45 s is 13.5 frames, so the wrap falls inside a frame and the half frame left over has to
  // count towards the second pass.
  auto* s = NewSource(ToneClip(0.45));
  s->loop = true;
  s->Play();
  for (int i = 0; i < 18; ++i) w.RunFrame(kStep);  // 0.6 s: 0.15 s into the second pass
  s->loop = false;
  s->pitch = 2.f;
  s->Refresh();
  // 0.3 s of clip left at double speed: 0.15 s, so it ends in the fifth frame.
  EXPECT_EQ(FramesUntilStopped(w, *s), 5);
  // A one-shot that has ended is not revived by turning the loop on.
  s->loop = true;
  s->Refresh();
  EXPECT_FALSE(s->IsPlaying());
}

TEST(NullDevice, SilentOrMissingClipNeverPlays) {
  engine::World w;
  for (ClipRef clip : {ClipRef(), ClipOf(au::SilentClip("none"))}) {
    // The looping case matters on its own: a clip of no length has no end to reach, so it must be
    // refused at Play.
    for (bool loop : {false, true}) {
      auto* s = NewSource(clip);
      s->loop = loop;
      s->Play();
      EXPECT_FALSE(s->IsPlaying());
    }
  }
}

TEST(NullDevice, PlayOnStartBeginsInTheFirstFrame) {
  engine::World w;
  auto* s = NewSource(ToneClip(0.5));
  // The flag is set after AddComponent has returned, so it must be read when the first frame runs
  // and not when the component is added.
  s->playOnStart = true;
  EXPECT_FALSE(s->IsPlaying());
  w.RunFrame(kStep);
  EXPECT_TRUE(s->IsPlaying());
}

TEST(NullDevice, DisablingStopsAndDestroyingFreesTheVoice) {
  engine::World w;
  const auto& device = w.Get<engine::AudioService>().Device();
  auto* s = NewSource(ToneClip(0.5));
  // Looping, so that a stop seen below can only come from the change of state and not from the
  // clip running out.
  s->loop = true;
  EXPECT_EQ(device->VoiceCount(), 0) << "voices are made on the first play";
  s->Play();
  EXPECT_EQ(device->VoiceCount(), 1);
  s->Object().SetActive(false);
  EXPECT_FALSE(s->IsPlaying());
  s->Play();
  EXPECT_FALSE(s->IsPlaying()) << "an inactive source plays nothing";
  s->Object().SetActive(true);
  s->Play();
  EXPECT_TRUE(s->IsPlaying());
  Destroy(&s->Object());
  // The test lets a frame pass before counting, since Destroy is only relied on to have finished
  // by the end of the next frame.
  w.RunFrame(kStep);
  EXPECT_EQ(device->VoiceCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// The loopback device: what OpenAL really mixes.

namespace {

// In these tests sound time moves when output is rendered, not when frames run. RunFrame is called
// only where the world has work to do, such as moving the listener or finishing a Destroy.
class Loopback : public testing::Test {
 protected:
  void SetUp() override {
    device_ = au::OpenLoopbackDevice(kRate);
    // A skip in SetUp also keeps the test body from running, so the bodies can use `device_`
    // without checking it.
    if (!device_) GTEST_SKIP() << "OpenAL's loopback device is not available";
    world_.Get<engine::AudioService>().InstallDevice(device_);
  }
  // The loudest sample of the next `seconds` of output.
  float Peak(double seconds) {
    // Two floats a frame, left then right: 0.1 s is 4410 frames and 8820 values.
    buffer_.resize(static_cast<size_t>(2 * std::lround(seconds * kRate)));
    // Each call carries on where the last one ended, so tests also call Peak and ignore the result
    // just to let sound time pass.
    device_->Render(buffer_.data(), static_cast<int>(buffer_.size() / 2));
    float peak = 0;
    for (float v : buffer_) peak = std::max(peak, std::fabs(v));
    return peak;
  }
  // The loudest left and right samples of the next `seconds` of output.
  std::pair<float, float> ChannelPeaks(double seconds) {
    // Called for the buffer it fills; the combined peak is not needed.
    Peak(seconds);
    float left = 0, right = 0;
    for (size_t i = 0; i + 1 < buffer_.size(); i += 2) {
      left = std::max(left, std::fabs(buffer_[i]));
      right = std::max(right, std::fabs(buffer_[i + 1]));
    }
    return {left, right};
  }
  static constexpr int kRate = 44100;
  // Float output is never dithered: silence is exactly 0, so a tiny threshold suffices.
  static constexpr float kSilent = 1e-4f;
  engine::World world_;
  std::shared_ptr<au::LoopbackDevice> device_;
  std::vector<float> buffer_;
};

}  // namespace

TEST_F(Loopback, SynthesizedClipFromAWavFileSounds) {
  WavDir dir;
  Wav wav;
  wav.rate = 22050;  // the device resamples
  wav.samples = Tone(0.3, 22050, 1);
  const std::string file = dir.Write("tone.wav", wav.Bytes());
  auto* s = NewSource(ClipOf(au::LoadWavFile(file, "tone")));
  EXPECT_LT(Peak(0.05), kSilent) << "nothing plays yet";
  s->Play();
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_GT(Peak(0.1), 0.1f);
  // The rest of the clip, then silence: a one-shot ends by itself.
  Peak(0.25);
  // 0.1 + 0.25 = 0.35 s has been rendered since Play, more than the 0.3 s clip. No frame has run,
  // so the answer must come from the device's own progress.
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_LT(Peak(0.1), kSilent);
}

TEST_F(Loopback, StopSilencesALoop) {
  auto* s = NewSource(ToneClip(0.1));
  s->loop = true;
  s->Play();
  EXPECT_GT(Peak(0.5), 0.1f);  // five passes of a 0.1 s clip
  EXPECT_TRUE(s->IsPlaying());
  s->Stop();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_LT(Peak(0.2), kSilent);
}

TEST_F(Loopback, VolumeScalesTheOutputAndRefreshAppliesIt) {
  auto* s = NewSource(ToneClip(1.0));
  s->loop = true;
  s->Play();
  const float full = Peak(0.1);
  // Guards the division below. Volumes are compared as a ratio because the absolute level depends
  // on the mixer.
  ASSERT_GT(full, 0.1f);
  s->volume = 0.25f;
  s->Refresh();
  Peak(0.02);  // the gain change settles over a few samples
  EXPECT_NEAR(Peak(0.1) / full, 0.25f, 0.02f);
  s->volume = 0.f;
  s->Refresh();
  Peak(0.02);
  EXPECT_LT(Peak(0.1), kSilent);
}

TEST_F(Loopback, TwoSourcesOfOneClipMixAndFreeTheirVoices) {
  ClipRef clip = ToneClip(0.2);
  auto* a = NewSource(clip);
  auto* b = NewSource(clip);
  a->Play();
  b->Play();
  EXPECT_EQ(device_->VoiceCount(), 2);
  // Both sources were started before anything was rendered, so they begin on the same sample and
  // stay in phase.
  const float both = Peak(0.05);
  b->Stop();
  const float one = Peak(0.05);
  // Two sources in phase sum to twice the amplitude of one.
  EXPECT_NEAR(both / one, 2.f, 0.1f);
  Destroy(&a->Object());
  Destroy(&b->Object());
  world_.RunFrame(kStep);
  EXPECT_EQ(device_->VoiceCount(), 0);
  EXPECT_LT(Peak(0.05), kSilent);
}

TEST_F(Loopback, SpatialSourceIsHeardFromTheMainCamera) {
  GameObject* cam = CreateObject("camera");
  cam->AddComponent<Camera>();
  auto* s = NewSource(ToneClip(1.0));
  s->GetTransform().SetPosition(Vec3(3, 0, 0));  // to the right of a camera facing +Z
  s->spatial = true;
  s->loop = true;
  s->Play();
  world_.RunFrame(kStep);  // the listener follows the camera at the end of the frame
  // Skips the short stretch in which the mixer may still be moving to the new position, so that it
  // does not count towards the peaks.
  Peak(0.02);
  auto [left, right] = ChannelPeaks(0.1);
  EXPECT_GT(right, 2 * left) << "left " << left << " right " << right;

  // Only the camera turns, so the swap of sides shows that the listener takes its rotation as well
  // as its position.
  cam->GetTransform().SetRotation(math::Euler(0, 180, 0));  // now facing -Z: the source is left
  world_.RunFrame(kStep);
  Peak(0.02);
  std::tie(left, right) = ChannelPeaks(0.1);
  EXPECT_GT(left, 2 * right) << "left " << left << " right " << right;

  s->GetTransform().SetPosition(Vec3(0, 0, -60));  // far ahead: quieter
  world_.RunFrame(kStep);
  Peak(0.02);
  auto [farLeft, farRight] = ChannelPeaks(0.1);
  // The distance grows from 3 to 60, twenty times, so a drop below a fifth leaves room for
  // different falloff curves.
  EXPECT_LT(std::max(farLeft, farRight), 0.2f * std::max(left, right));
}
