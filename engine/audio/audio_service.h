#pragma once
// The audio service of a world: the sound device, the clip cache and the listener.
//
// The device is chosen on first use: the null device when the world is headless, else the
// system's default device through OpenAL, falling back to the null device (one line on
// standard error) when none opens. A test may install a loopback device instead.
// AudioSources make their voice on the device at their first play.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/world.h"
#include "platform/audio.h"

namespace ms::engine {

class AudioService : public Service {
 public:
  AudioService();
  ~AudioService() override;

  // The device in use (chosen on first call).
  const std::shared_ptr<audio::AudioDevice>& Device();
  // Replaces the device; sounds of the old one end, and sources make new voices on their next
  // play. Install before playing anything.
  void InstallDevice(std::shared_ptr<audio::AudioDevice> device);

  // The clip at content/<path> (".wav" added when the path has no extension), cached.
  ClipRef LoadClip(const std::string& resourcePath);

  // Internal: an AudioSource made its voice.
  void TrackSource(AudioSource* s);

  // Moves the listener to the main camera and spatial sources to their objects.
  void OnEndOfFrame() override;

 private:
  World* world_;
  std::shared_ptr<audio::AudioDevice> device_;
  std::unordered_map<std::string, ClipRef> clips_;
  std::vector<Ref<AudioSource>> sources_;
};

}  // namespace ms::engine
