// Synthesises the game's three sound effects as 16-bit mono WAV files, so the build makes them from
// nothing: a wooden click for a move, a sharper double knock for a capture and a short rising jingle for a
// win. Everything is deterministic (fixed noise seed), so every build produces the same bytes.
//
// Usage: tazra_make_sounds <output folder>   (writes move.wav, capture.wav, win.wav)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

// A struck resonance: one partial with an exponential decay.
struct Mode {
  double freq;
  double gain;
  double decayMs;
};

// Tiny linear congruential generator: the same noise on every machine and compiler.
class Noise {
 public:
  double next() {
    _state = _state * 1664525u + 1013904223u;
    return static_cast<double>(_state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
  }

 private:
  uint32_t _state = 0x7a2a5eedu;
};

Samples silence(double seconds) {
  return Samples(static_cast<size_t>(seconds * kRate), 0.0);
}

// Adds a percussive strike at `startMs`: decaying partials plus a short burst of brightened noise that
// gives the attack its "tock". The first half millisecond ramps in so the onset does not pop.
void strike(Samples& out, double startMs, const std::vector<Mode>& modes, double noiseGain, double noiseMs,
            double gain, Noise& noise) {
  const auto start = static_cast<size_t>(startMs * kRate / 1000.0);
  double longest = noiseMs;
  for (const Mode& m : modes) longest = std::max(longest, m.decayMs);
  const auto length = static_cast<size_t>(longest * 8.0 * kRate / 1000.0);
  double previousNoise = 0.0;
  for (size_t i = 0; i < length && start + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double tMs = t * 1000.0;
    double v = 0.0;
    for (const Mode& m : modes) v += m.gain * std::exp(-tMs / m.decayMs) * std::sin(2.0 * kPi * m.freq * t);
    // First difference of white noise: a high-passed rustle, like the fibre of the wood.
    const double n = noise.next();
    v += noiseGain * std::exp(-tMs / noiseMs) * (n - previousNoise) * 0.5;
    previousNoise = n;
    const double ramp = std::min(1.0, tMs / 0.5);
    out[start + i] += gain * ramp * v;
  }
}

// Adds a bell-like note: a few harmonics whose upper partials fade faster, with a soft 6 ms attack.
void note(Samples& out, double startMs, double freq, double decayMs, double gain) {
  static const struct {
    double ratio, gain;
  } partials[] = {{1.0, 1.0}, {2.0, 0.32}, {3.0, 0.12}, {4.01, 0.06}};
  const auto start = static_cast<size_t>(startMs * kRate / 1000.0);
  const auto length = static_cast<size_t>(decayMs * 6.0 * kRate / 1000.0);
  for (size_t i = 0; i < length && start + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double tMs = t * 1000.0;
    double v = 0.0;
    for (const auto& p : partials)
      v += p.gain * std::exp(-tMs * p.ratio / decayMs) * std::sin(2.0 * kPi * freq * p.ratio * t);
    const double attack = std::min(1.0, tMs / 6.0);
    out[start + i] += gain * attack * v;
  }
}

// Scales to the wanted peak and fades the tail out so the sound never ends on a step.
void finish(Samples& s, double peak, double fadeMs) {
  double maxAbs = 0.0;
  for (double v : s) maxAbs = std::max(maxAbs, std::abs(v));
  if (maxAbs > 0.0)
    for (double& v : s) v *= peak / maxAbs;
  const auto fade = std::min(s.size(), static_cast<size_t>(fadeMs * kRate / 1000.0));
  for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
}

Samples moveSound() {
  Noise noise;
  Samples s = silence(0.14);
  // A hollow wooden block: low inharmonic partials that die within a few tens of milliseconds.
  strike(s, 0.0, {{690, 1.0, 20}, {1270, 0.5, 13}, {2210, 0.28, 8}, {3480, 0.14, 5}}, 0.55, 1.6, 1.0, noise);
  finish(s, 0.80, 25);
  return s;
}

Samples captureSound() {
  Noise noise;
  Samples s = silence(0.26);
  // Harder, brighter knocks; the second comes a touch higher and louder, like a piece taken off the board.
  const std::vector<Mode> knock = {{1020, 1.0, 15}, {1990, 0.6, 9}, {3270, 0.42, 6}, {5150, 0.22, 3}};
  std::vector<Mode> second = knock;
  for (Mode& m : second) m.freq *= 1.12;
  strike(s, 0.0, knock, 0.85, 1.1, 0.8, noise);
  strike(s, 85.0, second, 0.85, 1.1, 1.0, noise);
  finish(s, 0.90, 30);
  return s;
}

Samples winSound() {
  Samples s = silence(1.25);
  // C major arpeggio C5 E5 G5 rising to C6, which rings on over a soft chord of the notes below it.
  const double c5 = 523.25, e5 = 659.26, g5 = 783.99, c6 = 1046.50;
  note(s, 0, c5, 220, 0.8);
  note(s, 110, e5, 220, 0.8);
  note(s, 220, g5, 220, 0.85);
  note(s, 330, c6, 520, 1.0);
  note(s, 330, g5, 480, 0.3);
  note(s, 330, e5, 480, 0.25);
  finish(s, 0.85, 180);
  return s;
}

void put16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v & 0xff));
  b.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& b, uint32_t v) {
  put16(b, static_cast<uint16_t>(v & 0xffff));
  put16(b, static_cast<uint16_t>(v >> 16));
}

bool writeWav(const std::string& path, const Samples& s) {
  const auto dataBytes = static_cast<uint32_t>(s.size() * 2);
  std::string b;
  b += "RIFF";
  put32(b, 36 + dataBytes);
  b += "WAVEfmt ";
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, kRate);
  put32(b, kRate * 2);
  put16(b, 2);
  put16(b, 16);
  b += "data";
  put32(b, dataBytes);
  for (double v : s) {
    const double clamped = std::clamp(v, -1.0, 1.0);
    put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0))));
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(b.data(), static_cast<std::streamsize>(b.size()));
  f.close();
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const struct {
    const char* name;
    Samples samples;
  } sounds[] = {{"move.wav", moveSound()}, {"capture.wav", captureSound()}, {"win.wav", winSound()}};
  for (const auto& sound : sounds) {
    const std::string path = dir + "/" + sound.name;
    if (!writeWav(path, sound.samples)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
