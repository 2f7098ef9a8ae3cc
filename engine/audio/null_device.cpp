// The null device: no sound, only the clock. A voice's clip position advances with game time
// times its pitch; a one-shot ends when the position reaches the clip's length.
#include <cmath>
#include <vector>

#include "engine/audio/audio_device.h"

namespace ms::engine::audio {
namespace {

// Keeps a table of voices and works out each position on demand from the clock function it was
// given, without a tick of its own. Play and Update store a position with the time it was taken,
// and Position() carries it forward from there at the voice's pitch. Anything that changes the
// pitch must therefore first bring the stored pair up to the present, as Update does. A voice id
// is its slot index plus one, so ids stay good when the table grows.
class NullDevice final : public AudioDevice {
 public:
  explicit NullDevice(std::function<double()> now) : now_(std::move(now)) {}
  const char* Name() const override { return "null"; }

  VoiceId CreateVoice() override {
    // The lowest free slot is taken first: with voices 1, 2 and 3, destroying 2 makes the next id
    // 2 again. Id 0 is never handed out, and Find refuses it.
    for (size_t i = 0; i < voices_.size(); ++i) {
      if (!voices_[i].used) {
        voices_[i] = Voice{};
        voices_[i].used = true;
        return static_cast<VoiceId>(i + 1);
      }
    }
    voices_.push_back(Voice{});
    voices_.back().used = true;
    return static_cast<VoiceId>(voices_.size());
  }
  void DestroyVoice(VoiceId v) override {
    if (Voice* s = Find(v)) *s = Voice{};
  }
  void Play(VoiceId v, const std::shared_ptr<const ClipData>& clip,
            const VoiceParams& p) override {
    Voice* s = Find(v);
    if (!s) return;
    s->clip = clip;
    s->params = p;
    s->position = 0;
    s->since = now_();
    // Update and IsPlaying use the clip without a null check when this is true, and Update divides
    // by its length in fmod, so null and empty clips must leave it false.
    s->playing = clip && clip->Length() > 0.f;
  }
  void Update(VoiceId v, const VoiceParams& p) override {
    Voice* s = Find(v);
    if (!s || !s->playing) return;
    const double now = now_();
    // The time gone by is counted at the old pitch: from position 1, two seconds at pitch 1.5 give
    // 4. Storing the new params first would apply their pitch to the past.
    s->position = Position(*s, now);
    s->since = now;
    const double length = s->clip->Length();
    if (!s->params.loop && s->position >= length) {
      s->playing = false;  // it ended before this change
      return;
    }
    // A looping position is not wrapped as it grows. When the loop is switched off 7 s into a 3 s
    // clip, it becomes 1 s, so the last round plays out instead of counting as ended.
    if (s->params.loop && !p.loop) s->position = std::fmod(s->position, length);
    s->params = p;
  }
  void Stop(VoiceId v) override {
    if (Voice* s = Find(v)) s->playing = false;
  }
  bool IsPlaying(VoiceId v) const override {
    const Voice* s = Find(v);
    if (!s || !s->playing) return false;
    if (s->params.loop) return true;
    return Position(*s, now_()) < s->clip->Length();
  }
  int VoiceCount() const override {
    int n = 0;
    for (const Voice& s : voices_) n += s.used ? 1 : 0;
    return n;
  }

 private:
  struct Voice {
    bool used = false;
    bool playing = false;
    std::shared_ptr<const ClipData> clip;
    VoiceParams params;
    double position = 0;  // clip seconds played as of `since`
    double since = 0;     // game time
  };
  // The floor keeps time moving forward, so a one-shot with pitch zero or below still reaches its
  // end.
  static double Pitch(const Voice& s) { return s.params.pitch > 0.01f ? s.params.pitch : 0.01; }
  static double Position(const Voice& s, double now) {
    return s.position + (now - s.since) * Pitch(s);
  }
  Voice* Find(VoiceId v) {
    return v >= 1 && v <= voices_.size() && voices_[v - 1].used ? &voices_[v - 1] : nullptr;
  }
  const Voice* Find(VoiceId v) const { return const_cast<NullDevice*>(this)->Find(v); }

  std::function<double()> now_;
  std::vector<Voice> voices_;
};

}  // namespace

std::shared_ptr<AudioDevice> MakeNullDevice(std::function<double()> now) {
  return std::make_shared<NullDevice>(std::move(now));
}

}  // namespace ms::engine::audio
