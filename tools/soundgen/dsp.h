#pragma once
// Small offline synthesis kit for the clip recipes: oscillators, filters, envelopes, a reverb
// and a WAV writer. Everything runs at one rate and is deterministic, so rerunning the tool
// rebuilds byte-identical files.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../common/splitmix64.h"

namespace hf::soundgen {

/// The game's clip rate: everything it plays is short effects and lo-fi music where 11 kHz of
/// bandwidth is plenty, and half of 44.1 kHz keeps the shipped folder small.
inline constexpr int kRate = 22050;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<float>;

inline size_t frames(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }
inline double time_of(size_t i) { return static_cast<double>(i) / kRate; }
inline Buffer silence(double seconds) { return Buffer(frames(seconds), 0.0f); }

/// The sound generator's random numbers, drawn from the tools' one generator.
class Rng : public hf_tools::SplitMix64 {
 public:
  using SplitMix64::SplitMix64;
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }  ///< [0, 1)
  float bipolar() { return static_cast<float>(uniform() * 2.0 - 1.0); }                       ///< [-1, 1)
};

/// Piecewise-linear curve through (time s, value) points; held flat outside them.
class Env {
 public:
  Env(std::initializer_list<std::pair<double, double>> points) : pts_(points) {}
  explicit Env(double constant) : pts_{{0.0, constant}} {}
  double at(double t) const;

 private:
  std::vector<std::pair<double, double>> pts_;
};

/// Random values picked `rate` times a second and joined by cosine ramps: jitter, wobble and
/// the irregular pulsing that makes a growl rough.
class SmoothNoise {
 public:
  SmoothNoise(Rng& rng, double rate) : rng_(rng), step_(rate / kRate), a_(rng.bipolar()), b_(rng.bipolar()) {}
  float next();

 private:
  Rng& rng_;
  double step_;
  double pos_ = 0.0;
  float a_, b_;
};

/// Phase accumulator with band-limited saw and square (polyBLEP) so bright tones do not alias
/// at the low clip rate.
class Osc {
 public:
  explicit Osc(double phase = 0.0) : phase_(phase) {}
  float sine(double hz) { return static_cast<float>(std::sin(kTwoPi * advance(hz))); }
  float saw(double hz);
  float square(double hz);
  float triangle(double hz);

 private:
  double advance(double hz);
  double phase_;
  double dt_ = 0.0;
};

/// RBJ-cookbook biquad. Coefficients can be changed every sample for sweeps.
class Biquad {
 public:
  void lowpass(double hz, double q = 0.7071);
  void highpass(double hz, double q = 0.7071);
  void bandpass(double hz, double q);  ///< 0 dB at the centre.
  float process(float x);

 private:
  void set(double b0, double b1, double b2, double a0, double a1, double a2);
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_ = 0, z2_ = 0;
};

/// Formants (Hz) of the vowels the voices move between.
struct Vowel {
  double f1, f2, f3;
};
Vowel vowel(char name);  ///< 'a', 'e', 'i', 'o', 'u'.
Vowel mix(const Vowel& a, const Vowel& b, double t);

/// Three parallel formant band-passes: turns a buzzy source into a vowel.
class FormantFilter {
 public:
  explicit FormantFilter(double q = 8.0) : q_(q) {}
  float process(float x, const Vowel& v, double shift = 1.0);

 private:
  double q_;
  Biquad bands_[3];
};

/// Karplus-Strong plucked string: a noise burst circulating in a damped delay line.
Buffer pluck(double hz, double seconds, double damping, Rng& rng, double brightness = 0.5);

/// Schroeder reverb (four combs, two all-passes), returned wet only.
Buffer reverb(const Buffer& in, double room = 0.8, double damp = 0.3);

// Mixing helpers.
void add(Buffer& dst, const Buffer& src, double at_seconds = 0.0, double gain = 1.0);
void scale(Buffer& b, double gain);
void soft_clip(Buffer& b, double drive);
void normalize(Buffer& b, double peak);
/// Short linear ramps at both ends so a clip never starts or stops on a click.
void fade_edges(Buffer& b, double in_seconds, double out_seconds);
/// Turns `body` (at least loop + fade long) into a seamless loop of `loop_seconds`: the part
/// past the loop end is cross-faded into the start, so the last sample flows into the first.
Buffer make_loop(const Buffer& body, double loop_seconds, double fade_seconds);
/// For material that is periodic by construction (music): everything rendered past the loop
/// end (ringing notes, reverb) is added back onto the start.
Buffer wrap_loop(const Buffer& body, double loop_seconds);

/// 16-bit mono PCM WAV at kRate. Returns false (and says why on stderr) when the file cannot be written.
bool write_wav(const std::filesystem::path& path, const Buffer& b);

inline double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

}  // namespace hf::soundgen
