#pragma once
// Sound data as the devices play it, and the WAV reader that makes it.
//
// A clip is 16-bit PCM, mono or stereo, at any sample rate, kept in memory. A clip that could
// not be read is silent: no samples, length 0.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace ms {

struct AudioClip::Data {
  std::uint64_t id = 0;  // unique in the process; keys the devices' buffer caches
  std::string name;      // the resource path (or file) it came from
  int sampleRate = 0;
  int channels = 0;                   // 1 or 2 (0 for a silent clip)
  std::vector<std::int16_t> samples;  // interleaved frames

  std::int64_t Frames() const { return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
  float Length() const {
    return sampleRate > 0 ? static_cast<float>(static_cast<double>(Frames()) / sampleRate) : 0.f;
  }
};

}  // namespace ms

namespace ms::engine::audio {

using ClipData = AudioClip::Data;

// A clip without samples (length 0) under `name`.
std::shared_ptr<ClipData> SilentClip(const std::string& name);

// A clip from sample data (the id is assigned here).
std::shared_ptr<ClipData> MakeClip(const std::string& name, int sampleRate, int channels,
                                   std::vector<std::int16_t> samples);

// Reads a WAV image. Returns nullptr and sets `error` when it is not 16-bit PCM mono or stereo.
std::shared_ptr<ClipData> ParseWav(std::span<const std::uint8_t> bytes, const std::string& name,
                                   std::string& error);

// Reads a WAV file. A missing or unreadable file gives a silent clip and one warning line on
// standard error naming the file.
std::shared_ptr<ClipData> LoadWavFile(const std::string& file, const std::string& name);

}  // namespace ms::engine::audio
