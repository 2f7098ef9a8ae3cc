// The WAV reader: RIFF/WAVE with a "fmt " chunk (PCM, or the extensible header with a PCM
// sub-format) and a "data" chunk; other chunks are skipped.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/audio_clip.h"

namespace ms::engine::audio {
namespace {

// Turns WAV bytes into clips of 16-bit samples. LoadWavFile reads a whole file and hands it to
// ParseWav, which walks the chunks, remembers the format and ends in MakeClip at the first "data"
// chunk. ParseWav reports failure as null plus an error text; LoadWavFile turns that into a
// warning and a silent clip, so its callers need no null check. Clips made here take their ids
// from one atomic counter, starting at 1, and the OpenAL device finds its buffers by that id.
std::uint64_t NextClipId() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// Little-endian, put together byte by byte, so neither the machine's byte order nor the pointer's
// alignment matters: 44 AC 00 00 gives 44100. Widening before the shift keeps the top byte out of
// a signed int's sign bit.
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::shared_ptr<ClipData> SilentClip(const std::string& name) {
  auto d = std::make_shared<ClipData>();
  d->id = NextClipId();
  d->name = name;
  return d;
}

std::shared_ptr<ClipData> MakeClip(const std::string& name, int sampleRate, int channels,
                                   std::vector<std::int16_t> samples) {
  auto d = std::make_shared<ClipData>();
  d->id = NextClipId();
  d->name = name;
  d->sampleRate = sampleRate;
  d->channels = channels;
  d->samples = std::move(samples);
  // Drops the samples of an incomplete last frame: 7 stereo samples become 6. The channel count
  // must not be zero here; ParseWav lets through 1 or 2.
  d->samples.resize(d->samples.size() - d->samples.size() % static_cast<size_t>(channels));
  return d;
}

std::shared_ptr<ClipData> ParseWav(std::span<const std::uint8_t> b, const std::string& name,
                                   std::string& error) {
  // The size test comes first, so the comparisons never read past a short buffer. Bytes 4 to 7,
  // the declared file size, are not looked at.
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return nullptr;
  }
  bool haveFmt = false;
  std::uint16_t format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  size_t pos = 12;
  // A whole 8-byte chunk header must be left, which also keeps the subtraction for the size below
  // from wrapping around.
  while (pos + 8 <= b.size()) {
    const std::uint8_t* h = b.data() + pos;
    const std::uint32_t declared = U32(h + 4);
    const size_t body = pos + 8;
    // A writer that streamed its output may leave the size too large: take what is there.
    const size_t size = std::min<size_t>(declared, b.size() - body);
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (size < 16) {
        error = "\"fmt \" chunk too short";
        return nullptr;
      }
      const std::uint8_t* f = b.data() + body;
      format = U16(f);
      channels = U16(f + 2);
      rate = U32(f + 4);
      bits = U16(f + 14);
      if (format == kFormatExtensible) {
        if (size < 40) {
          error = "extensible \"fmt \" chunk too short";
          return nullptr;
        }
        format = U16(f + 24);  // the first two bytes of the sub-format GUID
      }
      haveFmt = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      // The format is checked here, against the latest "fmt " chunk read so far. A file with an
      // odd format and no "data" chunk therefore reports the missing chunk.
      if (!haveFmt) {
        error = "\"data\" chunk before \"fmt \"";
        return nullptr;
      }
      if (format != kFormatPcm) {
        error = "format " + std::to_string(format) + " is not PCM";
        return nullptr;
      }
      if (bits != 16) {
        error = std::to_string(bits) + "-bit samples (16-bit expected)";
        return nullptr;
      }
      if (channels != 1 && channels != 2) {
        error = std::to_string(channels) + " channels (mono or stereo expected)";
        return nullptr;
      }
      if (rate == 0) {
        error = "sample rate 0";
        return nullptr;
      }
      // An odd last byte is left out: 5 bytes give 2 samples.
      std::vector<std::int16_t> samples(size / 2);
      const std::uint8_t* s = b.data() + body;
      for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(U16(s + 2 * i));
      return MakeClip(name, static_cast<int>(rate), channels, std::move(samples));
    }
    // With a 16-byte "fmt " chunk at 12, the body starts at 20 and the next chunk at 36. A 5-byte
    // body at 20 puts the next one at 26. The step may pass the end, which ends the loop.
    pos = body + size + (size & 1);  // chunks are padded to an even size
  }
  error = haveFmt ? "no \"data\" chunk" : "no \"fmt \" chunk";
  return nullptr;
}

std::shared_ptr<ClipData> LoadWavFile(const std::string& file, const std::string& name) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "warning: %s: cannot open sound file; playing it is silent\n",
                 file.c_str());
    return SilentClip(name);
  }
  // Read in one go (byte by byte through a stream iterator, the game's sounds took about 10 ms
  // of the frame that builds the game scene).
  std::vector<std::uint8_t> bytes;
  in.seekg(0, std::ios::end);
  // A failed tellg gives -1, so the test below skips the read. The empty buffer then fails in
  // ParseWav and ends as a silent clip.
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0 && in) {
    bytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // Keeps the bytes that really arrived, so a short read is not parsed as if zeros followed it.
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  }
  std::string error;
  if (auto clip = ParseWav(bytes, name, error)) return clip;
  std::fprintf(stderr, "warning: %s: %s; playing it is silent\n", file.c_str(), error.c_str());
  return SilentClip(name);
}

}  // namespace ms::engine::audio
