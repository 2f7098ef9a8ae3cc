#pragma once
// Audio: clips loaded from WAV files and sources that play them.
//
// When no sound device opens the game runs silently (one line on standard error). Headless,
// a null device plays each clip for its length of game time, so IsPlaying() behaves as in the
// window.
#include <memory>
#include <string>

#include "platform/scene.h"

namespace ms {

class AudioClip {
 public:
  struct Data;
  explicit AudioClip(std::shared_ptr<Data> d) : d_(std::move(d)) {}
  const std::string& Name() const;
  float Length() const;  // seconds
  const std::shared_ptr<Data>& data() const { return d_; }

 private:
  std::shared_ptr<Data> d_;
};
using ClipRef = std::shared_ptr<AudioClip>;

namespace Audio {
// Loads content/<path> (a WAV file; cached). A missing or unreadable file gives a silent clip
// of length 0 and one warning line.
ClipRef LoadClip(const std::string& resourcePath);
}  // namespace Audio

class AudioSource : public Component {
 public:
  ClipRef clip;
  float volume = 1.f;
  float pitch = 1.f;
  bool loop = false;
  bool playOnStart = false;
  // Heard from its object's position by the main camera (else as if beside the listener).
  bool spatial = false;
  void Play();
  void Stop();
  bool IsPlaying() const;
  // Applies changed volume, pitch or loop to a playing sound.
  void Refresh();
  void OnStart() override;
  void OnDisable() override;
  void OnDestroy() override;
  AudioSource();
  ~AudioSource() override;
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  friend struct AudioSourceAccess;
};

}  // namespace ms
