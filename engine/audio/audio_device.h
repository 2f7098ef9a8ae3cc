#pragma once
// The sound device behind the audio service (engine-internal).
//
// A device plays clips on voices. A voice is made for an AudioSource on its first play and
// lives until the source is destroyed. Three devices implement this:
//   - the null device (headless, or when no sound device opens): plays nothing, but a clip
//     "plays" for its length divided by its pitch of game time, and a loop until stopped;
//   - the OpenAL device (the window): alcOpenDevice(NULL), buffers cached per clip;
//   - the OpenAL loopback device (tests): mixes only when asked, into a float buffer.
// Positions and directions are in the game's frame (left-handed, +Z forward).
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "platform/math.h"

namespace ms::engine::audio {

using VoiceId = std::uint32_t;  // 0 is no voice

struct VoiceParams {
  float volume = 1.f;
  float pitch = 1.f;  // kept above 0.01
  bool loop = false;
  bool spatial = false;  // heard from `position` (else beside the listener)
  Vec3 position{0};
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual const char* Name() const = 0;

  virtual VoiceId CreateVoice() = 0;
  // Stops and frees a voice; unknown ids are ignored.
  virtual void DestroyVoice(VoiceId v) = 0;
  // Starts `clip` from its beginning on the voice. A clip of length 0 does not play.
  virtual void Play(VoiceId v, const std::shared_ptr<const ClipData>& clip,
                    const VoiceParams& p) = 0;
  // Changes volume, pitch, loop or position of what the voice is playing.
  virtual void Update(VoiceId v, const VoiceParams& p) = 0;
  virtual void Stop(VoiceId v) = 0;
  virtual bool IsPlaying(VoiceId v) const = 0;
  // Where the sound is heard from (the main camera).
  virtual void SetListener(Vec3 position, Vec3 forward, Vec3 up) {}
  // Voices made and not yet destroyed.
  virtual int VoiceCount() const = 0;
};

// A device that mixes only when asked to.
class LoopbackDevice : public AudioDevice {
 public:
  virtual int SampleRate() const = 0;
  // Mixes the next `frames` frames of stereo float samples (2 * frames values) into `out`.
  virtual void Render(float* out, int frames) = 0;
};

// The null device; `now` gives the game time in seconds.
std::shared_ptr<AudioDevice> MakeNullDevice(std::function<double()> now);
// The system's default sound device through OpenAL, or nullptr (with one line on standard
// error) when it does not open.
std::shared_ptr<AudioDevice> OpenDefaultDevice();
// Whether OpenAL offers the loopback extension.
bool LoopbackAvailable();
// An OpenAL loopback device rendering stereo float at `sampleRate` (no dithering, no output
// limiter), or nullptr when the extension is missing.
std::shared_ptr<LoopbackDevice> OpenLoopbackDevice(int sampleRate = 44100);

}  // namespace ms::engine::audio
