// synth_sounds: makes every sound of the game from noise, tones and envelopes, and writes
// them as 16-bit mono WAV files (effects at 44.1 kHz, the music loop at 22.05 kHz).
//
//   synth_sounds [OUT_DIR]      (default: content/Sounds)
//
// The output is the same on every run (fixed seeds, no clock). Each sound is scaled to its
// own peak level; the program fails if any sample would clip, and prints length, peak and RMS
// of each file so levels can be compared.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFxRate = 44100;
constexpr int kMusicRate = 22050;

using Buffer = std::vector<double>;

// ---- building blocks -----------------------------------------------------------------------

// Deterministic white noise in [-1, 1] (splitmix64).
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : x_(seed) {}
  double operator()() {
    x_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / 4503599627370496.0 - 1.0;  // 2^52
  }
  double Uniform(double a, double b) { return a + (b - a) * (0.5 * ((*this)() + 1.0)); }

 private:
  std::uint64_t x_;
};

// A second-order filter (the usual audio-cookbook forms); coefficients may change per sample.
class Biquad {
 public:
  enum Kind { kLowPass, kHighPass, kBandPass };
  void Set(Kind kind, double freq, double q, int rate) {
    double w = 2 * kPi * std::clamp(freq, 10.0, rate * 0.45) / rate;
    double cw = std::cos(w), alpha = std::sin(w) / (2 * q);
    double b0, b1, b2;
    switch (kind) {
      case kLowPass: b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2; break;
      case kHighPass: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2; break;
      default: b0 = alpha; b1 = 0; b2 = -alpha; break;  // band pass, 0 dB peak
    }
    double a0 = 1 + alpha;
    b0_ = b0 / a0; b1_ = b1 / a0; b2_ = b2 / a0;
    a1_ = -2 * cw / a0; a2_ = (1 - alpha) / a0;
  }
  double operator()(double x) {
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_; x1_ = x; y2_ = y1_; y1_ = y;
    return y;
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Pink-ish noise (Paul Kellet's economy filter over white noise): softer than white, like air.
class PinkNoise {
 public:
  explicit PinkNoise(std::uint64_t seed) : white_(seed) {}
  double operator()() {
    double w = white_();
    b0_ = 0.99765 * b0_ + w * 0.0990460;
    b1_ = 0.96300 * b1_ + w * 0.2965164;
    b2_ = 0.57000 * b2_ + w * 1.0526913;
    return (b0_ + b1_ + b2_ + w * 0.1848) * 0.25;
  }

 private:
  Noise white_;
  double b0_ = 0, b1_ = 0, b2_ = 0;
};

double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Attack-then-exponential-decay envelope: 0 at t = 0, 1 at `attack`, then e^(-(t-attack)/tau).
double Pluck(double t, double attack, double tau) {
  if (t < 0) return 0;
  if (t < attack) return std::sin(0.5 * kPi * t / attack);
  return std::exp(-(t - attack) / tau);
}

// Smooth 0..1 ramp (raised cosine).
double Smooth(double x) { return x <= 0 ? 0 : x >= 1 ? 1 : 0.5 - 0.5 * std::cos(kPi * x); }

// Fades the first and last few milliseconds so a sound starts and ends at rest.
void EdgeFades(Buffer& b, int rate, double inMs = 2, double outMs = 8) {
  size_t in = static_cast<size_t>(rate * inMs / 1000), out = static_cast<size_t>(rate * outMs / 1000);
  for (size_t i = 0; i < in && i < b.size(); ++i) b[i] *= Smooth(double(i) / in);
  for (size_t i = 0; i < out && i < b.size(); ++i) b[b.size() - 1 - i] *= Smooth(double(i) / out);
}

void RemoveDc(Buffer& b) {
  double mean = 0;
  for (double v : b) mean += v;
  mean /= std::max<size_t>(1, b.size());
  for (double& v : b) v -= mean;
}

void Normalize(Buffer& b, double peak) {
  double m = 0;
  for (double v : b) m = std::max(m, std::fabs(v));
  if (m > 0) for (double& v : b) v *= peak / m;
}

struct Sound {
  std::string name;
  int rate;
  Buffer samples;
};

bool WriteWav(const std::filesystem::path& path, const Sound& s) {
  std::vector<std::int16_t> pcm(s.samples.size());
  for (size_t i = 0; i < pcm.size(); ++i) {
    double v = s.samples[i];
    if (!(std::fabs(v) <= 1.0)) {
      std::fprintf(stderr, "%s: sample %zu is %g: it would clip\n", path.c_str(), i, v);
      return false;
    }
    pcm[i] = static_cast<std::int16_t>(std::lround(v * 32767.0));
  }
  auto u32 = [](std::ofstream& o, std::uint32_t v) {
    char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    o.write(b, 4);
  };
  auto u16 = [](std::ofstream& o, std::uint16_t v) {
    char b[2] = {char(v), char(v >> 8)};
    o.write(b, 2);
  };
  std::ofstream o(path, std::ios::binary);
  if (!o) {
    std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
    return false;
  }
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
  o.write("RIFF", 4); u32(o, 36 + dataBytes); o.write("WAVE", 4);
  o.write("fmt ", 4); u32(o, 16); u16(o, 1); u16(o, 1);            // PCM, mono
  u32(o, s.rate); u32(o, s.rate * 2); u16(o, 2); u16(o, 16);        // byte rate, align, bits
  o.write("data", 4); u32(o, dataBytes);
  for (std::int16_t v : pcm) u16(o, static_cast<std::uint16_t>(v));
  return static_cast<bool>(o);
}

Buffer Make(double seconds, int rate) { return Buffer(static_cast<size_t>(seconds * rate + 0.5), 0.0); }

// ---- the effects ---------------------------------------------------------------------------

// A soft airy whoosh rising in pitch, closed by a small rounded pop.
Sound LeafCollect() {
  const int r = kFxRate;
  Buffer b = Make(0.26, r);
  Noise n(101);
  Biquad bp;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / r;
    double sweep = 700 + 2600 * std::pow(std::min(t / 0.18, 1.0), 1.5);
    bp.Set(Biquad::kBandPass, sweep, 1.6, r);
    double env = Smooth(t / 0.05) * std::exp(-std::max(0.0, t - 0.05) / 0.05);
    b[i] = 0.9 * bp(n()) * env;
    // the pop: a short sine that glides up, near the end of the whoosh
    double tp = t - 0.12;
    if (tp >= 0) {
      double f = 520 + 380 * (1 - std::exp(-tp / 0.02));
      b[i] += 0.35 * std::sin(2 * kPi * f * tp) * Pluck(tp, 0.004, 0.035);
    }
  }
  EdgeFades(b, r);
  Normalize(b, 0.7);
  return {"LeafCollect", r, b};
}

// A bell-like tone: the fundamental with a few soft partials, each dying a little faster.
double Bell(double f, double t, double tau) {
  return (std::sin(2 * kPi * f * t) + 0.35 * std::sin(2 * kPi * 2 * f * t) * std::exp(-t / (tau * 0.5)) +
          0.12 * std::sin(2 * kPi * 3.01 * f * t) * std::exp(-t / (tau * 0.3))) *
         Pluck(t, 0.003, tau);
}

// Two bright notes a fourth apart, the second one ringing.
Sound CoinCollect() {
  const int r = kFxRate;
  Buffer b = Make(0.5, r);
  const double f1 = MidiToHz(83), f2 = MidiToHz(88);  // B5, E6
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / r;
    double first = t < 0.085 ? Bell(f1, t, 0.06) * Smooth((0.085 - t) / 0.01) : 0;
    double second = Bell(f2, t - 0.075, 0.16) * (t >= 0.075 ? 1 : 0);
    b[i] = 0.8 * first + second;
  }
  EdgeFades(b, r);
  Normalize(b, 0.75);
  return {"CoinCollect", r, b};
}

// Leaves poured out (a falling rustle), then a soft low chime.
Sound SellTrash() {
  const int r = kFxRate;
  Buffer b = Make(0.55, r);
  Noise n(303);
  Biquad bp, lp;
  lp.Set(Biquad::kLowPass, 5000, 0.7, r);
  double grain = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / r;
    bp.Set(Biquad::kBandPass, 2600 - 1800 * std::min(t / 0.35, 1.0), 1.2, r);
    // rustle: noise with a crackly, randomly retriggered amplitude
    if (n() > 0.985) grain = 1.0;
    grain *= 0.9975;
    double env = Smooth(t / 0.03) * std::exp(-t / 0.16);
    double rustle = lp(bp(n())) * (0.35 + 0.65 * grain) * env;
    double tc = t - 0.16;
    double chime = tc >= 0 ? 0.5 * Bell(MidiToHz(76), tc, 0.12) + 0.35 * Bell(MidiToHz(83), tc - 0.06, 0.14) * (tc >= 0.06)
                           : 0;
    b[i] = rustle + 0.5 * chime;
  }
  EdgeFades(b, r);
  Normalize(b, 0.7);
  return {"SellTrash", r, b};
}

// Two short low buzzes: the bag will not take more.
Sound BagFull() {
  const int r = kFxRate;
  Buffer b = Make(0.34, r);
  Biquad lp;
  lp.Set(Biquad::kLowPass, 900, 0.9, r);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / r;
    double f = 110 * (1 + 0.01 * std::sin(2 * kPi * 28 * t));
    phase += f / r;
    phase -= std::floor(phase);
    // a band-limited-ish saw: a few harmonics summed
    double saw = 0;
    for (int h = 1; h <= 12; ++h) saw += std::sin(2 * kPi * h * phase) / h;
    double gate = 0;
    for (double start : {0.0, 0.17}) {
      double u = t - start;
      if (u >= 0 && u < 0.14) gate += Smooth(u / 0.01) * Smooth((0.14 - u) / 0.025);
    }
    b[i] = lp(saw * gate);
  }
  EdgeFades(b, r);
  Normalize(b, 0.45);  // dense: as loud as the others at a lower peak
  return {"BagFull", r, b};
}

// A rising major arpeggio, each note ringing into the next.
Sound UpgradeButton() {
  const int r = kFxRate;
  Buffer b = Make(0.6, r);
  const double notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / r;
    double v = 0;
    for (int k = 0; k < 4; ++k) {
      double u = t - 0.075 * k;
      if (u >= 0) v += (k == 3 ? 1.0 : 0.8) * Bell(MidiToHz(notes[k]), u, k == 3 ? 0.16 : 0.09);
    }
    b[i] = v;
  }
  EdgeFades(b, r);
  Normalize(b, 0.75);
  return {"UpgradeButton", r, b};
}

// Two seconds of steady air from the blower's nozzle. It loops without a seam: the noise is
// made a little longer than the loop and its tail is cross-faded (equal power) into its head,
// and the slow wobble has a whole number of cycles in the loop.
Sound Blow() {
  const int r = kFxRate;
  const size_t len = 2 * r, fade = r / 4;
  Buffer raw(len + fade);
  PinkNoise pink(505);
  Noise white(506);
  Biquad lp, hp, bp;
  lp.Set(Biquad::kLowPass, 2400, 0.6, r);
  hp.Set(Biquad::kHighPass, 120, 0.7, r);
  bp.Set(Biquad::kBandPass, 1100, 0.9, r);
  // Let the filters settle before the kept part starts.
  for (int i = 0; i < r / 2; ++i) hp(lp(pink())), bp(white());
  for (double& v : raw) v = hp(lp(pink())) + 0.08 * bp(white());
  Buffer b(len);
  for (size_t i = 0; i < len; ++i) {
    if (i < fade) {
      double x = double(i) / fade;
      b[i] = raw[i] * std::sin(0.5 * kPi * x) + raw[len + i] * std::cos(0.5 * kPi * x);
    } else {
      b[i] = raw[i];
    }
  }
  for (size_t i = 0; i < len; ++i) {
    double t = double(i) / len;  // 0..1 over the loop
    b[i] *= 1 + 0.12 * std::sin(2 * kPi * 3 * t) + 0.06 * std::sin(2 * kPi * 5 * t + 1.3);
  }
  RemoveDc(b);
  Normalize(b, 0.55);
  return {"Blow", r, b};
}

// Tines dragged over grass: a rattle of short scratchy grains in a band of noise.
Sound Rake() {
  const int r = kFxRate;
  Buffer b = Make(0.42, r);
  Noise n(606), jitter(607);
  Biquad bp, hp, lp;
  hp.Set(Biquad::kHighPass, 400, 0.7, r);
  lp.Set(Biquad::kLowPass, 4500, 0.7, r);
  double nextGrain = 0, grainAt = -1;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / r;
    if (t >= nextGrain) {
      grainAt = t;
      nextGrain = t + jitter.Uniform(0.012, 0.03);
    }
    bp.Set(Biquad::kBandPass, 1500 + 500 * std::sin(2 * kPi * 3 * t), 1.1, r);
    double grain = std::exp(-(t - grainAt) / 0.006);
    double env = Smooth(t / 0.03) * Smooth((0.42 - t) / 0.12);
    b[i] = lp(hp(bp(n()) * (0.3 + 0.7 * grain) * env));
  }
  EdgeFades(b, r);
  Normalize(b, 0.7);
  return {"Rake", r, b};
}

// A few quick chirps: whistled tones that sweep up and warble.
Sound Birds() {
  const int r = kFxRate;
  Buffer b = Make(0.6, r);
  struct Chirp { double start, len, f0, f1; };
  const Chirp chirps[] = {{0.00, 0.07, 3200, 4600}, {0.10, 0.06, 3500, 5000},
                          {0.19, 0.09, 4200, 3100}, {0.38, 0.08, 3300, 4800}};
  for (const Chirp& c : chirps) {
    double phase = 0;
    size_t from = static_cast<size_t>(c.start * r), to = static_cast<size_t>((c.start + c.len) * r);
    for (size_t i = from; i < to && i < b.size(); ++i) {
      double u = double(i - from) / (to - from);
      double f = c.f0 + (c.f1 - c.f0) * u + 180 * std::sin(2 * kPi * 45 * u * c.len);
      phase += f / r;
      double env = std::sin(kPi * u);
      b[i] += std::sin(2 * kPi * phase) * env * env;
    }
  }
  EdgeFades(b, r);
  Normalize(b, 0.4);
  return {"Birds", r, b};
}

// A soft footstep on lawn: a low thump and a little crunch of dry leaves.
Sound Steps() {
  const int r = kFxRate;
  Buffer b = Make(0.18, r);
  Noise n(808);
  Biquad lp, bp;
  lp.Set(Biquad::kLowPass, 380, 0.8, r);
  bp.Set(Biquad::kBandPass, 3000, 1.0, r);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / r;
    double thump = std::sin(2 * kPi * (70 + 40 * std::exp(-t / 0.02)) * t) * Pluck(t, 0.004, 0.03);
    double body = lp(n()) * Pluck(t, 0.006, 0.035) * 2.5;
    double crunch = bp(n()) * Pluck(t - 0.01, 0.003, 0.025) * (t >= 0.01);
    b[i] = 0.6 * thump + body + 0.2 * crunch;
  }
  EdgeFades(b, r);
  Normalize(b, 0.55);
  return {"Steps", r, b};
}

// A short soft click for buttons and panels.
Sound UIbutton() {
  const int r = kFxRate;
  Buffer b = Make(0.08, r);
  Noise n(909);
  Biquad hp;
  hp.Set(Biquad::kHighPass, 2000, 0.7, r);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / r;
    double tone = std::sin(2 * kPi * 1750 * t) * Pluck(t, 0.001, 0.012) +
                  0.4 * std::sin(2 * kPi * 2620 * t) * Pluck(t, 0.001, 0.007);
    double tick = hp(n()) * Pluck(t, 0.0005, 0.003);
    b[i] = tone + 0.5 * tick;
  }
  EdgeFades(b, r, 0.5, 10);
  Normalize(b, 0.55);
  return {"UIbutton", r, b};
}

// ---- the music -----------------------------------------------------------------------------

// Eight bars at 80 beats a minute (24 s) over C, Am, F, G twice: a warm pad, a plucked bass
// and a plucked melody. Everything is laid into a ring the length of the loop, so the tails
// of the last notes sound over the first beats and the loop has no seam.
Sound Music() {
  const int r = kMusicRate;
  const double beat = 60.0 / 80.0;
  const int bars = 8;
  const size_t len = static_cast<size_t>(bars * 4 * beat * r);
  Buffer b(len, 0.0);
  auto add = [&](double start, double seconds, const std::function<double(double)>& voice) {
    size_t from = static_cast<size_t>(start * r), n = static_cast<size_t>(seconds * r);
    for (size_t k = 0; k < n; ++k) b[(from + k) % len] += voice(double(k) / r);
  };

  struct Chord { int root; int notes[3]; };
  const Chord chords[4] = {{48, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {53, 57, 60}}, {43, {55, 59, 62}}};
  for (int bar = 0; bar < bars; ++bar) {
    const Chord& c = chords[bar % 4];
    double t0 = bar * 4 * beat, barLen = 4 * beat;
    // pad: two slightly detuned soft tones per chord note, slow swell in and out
    for (int note : c.notes) {
      double f = MidiToHz(note);
      add(t0, barLen + 0.8, [=](double t) {
        double env = Smooth(t / 0.5) * Smooth((barLen + 0.8 - t) / 0.9);
        double s = std::sin(2 * kPi * f * 0.9985 * t) + std::sin(2 * kPi * f * 1.0015 * t) +
                   0.25 * std::sin(2 * kPi * 2 * f * t);
        return 0.045 * s * env;
      });
    }
    // bass: the root on beats 1 and 3
    for (int k = 0; k < 2; ++k) {
      double f = MidiToHz(c.root);
      add(t0 + 2 * k * beat, 1.8, [=](double t) {
        double s = std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * 2 * f * t) * std::exp(-t / 0.2);
        return 0.22 * s * Pluck(t, 0.01, 0.45) * Smooth((1.8 - t) / 0.3);
      });
    }
  }
  struct Note { double at, midi, beats; };
  const Note melody[] = {
      {0, 64, 1},    {1, 67, 1},    {2, 72, 2},                     // C
      {4, 71, 1},    {5, 69, 1},    {6, 64, 2},                     // Am
      {8, 65, 1},    {9, 69, 1},    {10, 72, 1},   {11, 69, 1},     // F
      {12, 67, 1.5}, {13.5, 69, 0.5}, {14, 71, 1}, {15, 74, 1},     // G
      {16, 76, 1},   {17, 74, 0.5}, {17.5, 72, 0.5}, {18, 67, 2},   // C
      {20, 69, 1},   {21, 72, 1},   {22, 76, 1},   {23, 74, 1},     // Am
      {24, 72, 1},   {25, 69, 1},   {26, 65, 1},   {27, 69, 1},     // F
      {28, 71, 1},   {29, 74, 1},   {30, 67, 2},                    // G
  };
  for (const Note& n : melody) {
    double f = MidiToHz(n.midi), hold = n.beats * beat, total = hold + 0.9;
    add(n.at * beat, total, [=](double t) {
      double s = std::sin(2 * kPi * f * t) + 0.45 * std::sin(2 * kPi * 2 * f * t) * std::exp(-t / 0.15) +
                 0.15 * std::sin(2 * kPi * 3 * f * t) * std::exp(-t / 0.08);
      double release = t < hold ? 1.0 : std::exp(-(t - hold) / 0.18);
      return 0.2 * s * Pluck(t, 0.006, 0.7) * release * Smooth((total - t) / 0.2);
    });
  }
  RemoveDc(b);
  Normalize(b, 0.7);
  return {"Music", r, b};
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out = argc > 1 ? argv[1] : "content/Sounds";
  if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
    std::fprintf(stderr, "usage: synth_sounds [OUT_DIR]   (default content/Sounds)\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot create the folder: %s\n", out.c_str(), ec.message().c_str());
    return 2;
  }
  const std::function<Sound()> makers[] = {LeafCollect, CoinCollect, SellTrash, BagFull,
                                           UpgradeButton, Blow, Rake, Birds, Steps, UIbutton,
                                           Music};
  for (const auto& make : makers) {
    Sound s = make();
    std::filesystem::path file = out / (s.name + ".wav");
    if (!WriteWav(file, s)) return 1;
    double peak = 0, sq = 0;
    for (double v : s.samples) {
      peak = std::max(peak, std::fabs(v));
      sq += v * v;
    }
    double rms = std::sqrt(sq / std::max<size_t>(1, s.samples.size()));
    std::printf("%-24s %6.3f s  %5d Hz  peak %6.1f dBFS  rms %6.1f dBFS\n", file.filename().c_str(),
                double(s.samples.size()) / s.rate, s.rate, 20 * std::log10(peak), 20 * std::log10(rms));
  }
  return 0;
}
