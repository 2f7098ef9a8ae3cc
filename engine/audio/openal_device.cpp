// The OpenAL devices: the system's default output, and the loopback device that mixes only
// when asked. One OpenAL source per voice (made on the AudioSource's first play); one buffer
// per clip, uploaded on its first play and kept until the clip is gone or the device closes.
#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>  // the loopback device (the browser's OpenAL has none)
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_device.h"

namespace ms::engine::audio {
namespace {

// OpenAL's frame is right-handed; the game's is left-handed with +Z forward.
void ToAl(Vec3 v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

template <class Base>
class OpenAlDevice : public Base {
 public:
  OpenAlDevice(ALCdevice* device, ALCcontext* context, const char* name)
      : device_(device), context_(context), name_(name) {}
  ~OpenAlDevice() override {
    MakeCurrent();
    for (Voice& v : voices_)
      if (v.used) alDeleteSources(1, &v.source);
    for (auto& [id, b] : buffers_) alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }
  const char* Name() const override { return name_; }

  VoiceId CreateVoice() override {
    MakeCurrent();
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;  // out of sources: this one stays silent
    size_t slot = 0;
    while (slot < voices_.size() && voices_[slot].used) ++slot;
    if (slot == voices_.size()) voices_.emplace_back();
    voices_[slot] = Voice{true, source, nullptr};
    return static_cast<VoiceId>(slot + 1);
  }
  void DestroyVoice(VoiceId id) override {
    Voice* v = Find(id);
    if (!v) return;
    MakeCurrent();
    alSourceStop(v->source);
    alDeleteSources(1, &v->source);
    *v = Voice{};
  }
  void Play(VoiceId id, const std::shared_ptr<const ClipData>& clip,
            const VoiceParams& p) override {
    Voice* v = Find(id);
    if (!v) return;
    MakeCurrent();
    alSourceStop(v->source);
    if (!clip || clip->Frames() == 0) return;
    const ALuint buffer = BufferFor(clip);
    if (buffer == 0) return;
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
    v->clip = clip;
    Apply(v->source, p);
    alSourcePlay(v->source);
  }
  void Update(VoiceId id, const VoiceParams& p) override {
    if (Voice* v = Find(id)) {
      MakeCurrent();
      Apply(v->source, p);
    }
  }
  void Stop(VoiceId id) override {
    if (Voice* v = Find(id)) {
      MakeCurrent();
      alSourceStop(v->source);
    }
  }
  bool IsPlaying(VoiceId id) const override {
    const Voice* v = Find(id);
    if (!v) return false;
    MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }
  void SetListener(Vec3 position, Vec3 forward, Vec3 up) override {
    MakeCurrent();
    ALfloat pos[3], orient[6];
    ToAl(position, pos);
    ToAl(forward, orient);
    ToAl(up, orient + 3);
    alListenerfv(AL_POSITION, pos);
    alListenerfv(AL_ORIENTATION, orient);
  }
  int VoiceCount() const override {
    int n = 0;
    for (const Voice& v : voices_) n += v.used ? 1 : 0;
    return n;
  }

 protected:
  void MakeCurrent() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  }
  ALCdevice* device_;

 private:
  struct Voice {
    bool used = false;
    ALuint source = 0;
    std::shared_ptr<const ClipData> clip;  // what its buffer holds
  };
  struct CachedBuffer {
    std::weak_ptr<const ClipData> clip;
    ALuint buffer = 0;
  };

  static void Apply(ALuint s, const VoiceParams& p) {
    alSourcef(s, AL_GAIN, p.volume > 0.f ? p.volume : 0.f);
    alSourcef(s, AL_PITCH, p.pitch > 0.01f ? p.pitch : 0.01f);
    alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    ALfloat pos[3] = {0, 0, 0};
    if (p.spatial) ToAl(p.position, pos);
    alSourcei(s, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
    alSourcefv(s, AL_POSITION, pos);
  }

  ALuint BufferFor(const std::shared_ptr<const ClipData>& clip) {
    if (auto it = buffers_.find(clip->id); it != buffers_.end()) return it->second.buffer;
    // Clips that are gone are held by no voice, so their buffers are attached nowhere.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.buffer);
        it = buffers_.erase(it);
      } else {
        ++it;
      }
    }
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(buffer, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 clip->samples.data(),
                 static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)),
                 clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      std::fprintf(stderr, "warning: %s: the sound device refused the clip\n",
                   clip->name.c_str());
      return 0;
    }
    buffers_.emplace(clip->id, CachedBuffer{clip, buffer});
    return buffer;
  }

  Voice* Find(VoiceId id) {
    return id >= 1 && id <= voices_.size() && voices_[id - 1].used ? &voices_[id - 1] : nullptr;
  }
  const Voice* Find(VoiceId id) const { return const_cast<OpenAlDevice*>(this)->Find(id); }

  ALCcontext* context_;
  const char* name_;
  std::vector<Voice> voices_;
  std::unordered_map<std::uint64_t, CachedBuffer> buffers_;
};

#ifndef __EMSCRIPTEN__
class OpenAlLoopback final : public OpenAlDevice<LoopbackDevice> {
 public:
  OpenAlLoopback(ALCdevice* d, ALCcontext* c, int rate, LPALCRENDERSAMPLESSOFT render)
      : OpenAlDevice(d, c, "loopback"), rate_(rate), render_(render) {}
  int SampleRate() const override { return rate_; }
  void Render(float* out, int frames) override { render_(device_, out, frames); }

 private:
  int rate_;
  LPALCRENDERSAMPLESSOFT render_;
};
#endif

}  // namespace

std::shared_ptr<AudioDevice> OpenDefaultDevice() {
  // OpenAL and ALSA tell of a missing sound card in many lines of their own; the game says it
  // in one (below). Without /dev/snd ALSA and OSS cannot play, so they are not tried. A
  // player's own settings of these variables win.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  if (!std::filesystem::exists("/dev/snd")) setenv("ALSOFT_DRIVERS", "-alsa,-oss", 0);
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    std::fprintf(stderr, "audio: no sound device could be opened; the game goes on silently\n");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context) {
    alcCloseDevice(device);
    std::fprintf(stderr,
                 "audio: the sound device gave no playback context; the game goes on "
                 "silently\n");
    return nullptr;
  }
  return std::make_shared<OpenAlDevice<AudioDevice>>(device, context, "OpenAL");
}

#ifdef __EMSCRIPTEN__
// The browser's OpenAL plays through Web Audio only; tests render sound on the desktop build.
bool LoopbackAvailable() { return false; }
std::shared_ptr<LoopbackDevice> OpenLoopbackDevice(int) { return nullptr; }
#else
bool LoopbackAvailable() { return alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_TRUE; }

std::shared_ptr<LoopbackDevice> OpenLoopbackDevice(int sampleRate) {
  if (!LoopbackAvailable()) return nullptr;
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto render =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !supported || !render) return nullptr;
  ALCdevice* device = open(nullptr);
  if (!device) return nullptr;
  if (!supported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(device);
    return nullptr;
  }
  // Float output is never dithered; the limiter and HRTF would change what a test measures.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,     ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,            sampleRate,
                          ALC_HRTF_SOFT,            ALC_FALSE,
                          ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,
                          0};
  ALCcontext* context = alcCreateContext(device, attrs);
  if (!context) {
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_shared<OpenAlLoopback>(device, context, sampleRate, render);
}
#endif

}  // namespace ms::engine::audio
