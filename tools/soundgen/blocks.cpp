/*
 * Turns a few settings into mono sample buffers by stepping oscillators, noise and filters one
 * sample at a time. A voiced call runs from pitch and breath through the formants and a low-pass
 * to the amplitude track, and is then levelled and saturated to a peak of 1. The bursts, thumps
 * and struck tones come back at their raw level, so callers balance them by gain. Noise comes from
 * generators seeded by the caller, which keeps renders repeatable.
 */
#include <algorithm>
#include <cmath>

#include "clips.h"

namespace hf::soundgen {

Buffer call(const Call& c, uint64_t seed) {
  Rng rng(seed);
  SmoothNoise wander(rng, 6.0);
  SmoothNoise flutter(rng, c.rough_rate * 2.0);
  Osc buzz, pure(0.25), sub;
  FormantFilter formants(c.formant_q);
  Biquad lp;
  lp.lowpass(c.lowpass);
  Biquad breath_hp;  // breath noise without rumble, so it reads as air
  breath_hp.highpass(300.0);

  Buffer out = silence(c.seconds);
  // vowels must hold at least one letter, as size() - 1 wraps round on an empty string.
  const double last_vowel = static_cast<double>(c.vowels.size() - 1);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = time_of(i);
    const double f = c.pitch.at(t) * (1.0 + c.jitter * wander.next() + c.vibrato * std::sin(kTwoPi * c.vibrato_rate * t));
    const double voiced = (1.0 - c.tone) * buzz.saw(f) + c.tone * pure.sine(f) + c.subharmonic * sub.sine(f * 0.5);
    const double air = breath_hp.process(rng.bipolar());
    const double source = voiced * (1.0 - c.breath) + air * c.breath * 1.5;

    const double pos = std::clamp(c.vowel_pos.at(t), 0.0, last_vowel);
    const size_t k = static_cast<size_t>(pos);
    // With "aou" and a position of 1.25, k is 1 and the result is three quarters 'o' and one
    // quarter 'u'. At the last position there is no right-hand neighbour, so the letter is used
    // alone.
    const Vowel v = k + 1 <= static_cast<size_t>(last_vowel)
                        ? mix(vowel(c.vowels[k]), vowel(c.vowels[k + 1]), pos - static_cast<double>(k))
                        : vowel(c.vowels[k]);
    double y = formants.process(static_cast<float>(source), v, c.formant_shift) + c.dry * source;
    y = lp.process(static_cast<float>(y));
    const double am = 1.0 - c.rough * (0.5 + 0.5 * flutter.next());
    out[i] = static_cast<float>(y * c.amp.at(t) * am);
  }
  // Levelling first makes drive act equally on quiet and loud settings; the peak of 1 survives the
  // clipping.
  normalize(out, 1.0);
  soft_clip(out, c.drive);
  return out;
}

Buffer noise_burst(double seconds, double hz, double q, double decay_seconds, uint64_t seed, double attack_seconds) {
  Rng rng(seed);
  Biquad bp;
  bp.bandpass(hz, q);
  Buffer out = silence(seconds);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = time_of(i);
    // The floor of 0.1 ms avoids dividing by zero when no attack is wanted.
    const double env = std::min(1.0, t / std::max(attack_seconds, 1e-4)) * std::exp(-t / decay_seconds);
    out[i] = static_cast<float>(bp.process(rng.bipolar()) * env);
  }
  return out;
}

Buffer thump(double from_hz, double to_hz, double seconds, double decay_seconds) {
  Buffer out = silence(seconds);
  Osc osc;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = time_of(i);
    // The pitch settles faster than the sound fades: for 90 to 40 Hz with a 0.08 s decay it is
    // down to about 58 Hz after 24 ms.
    const double f = to_hz + (from_hz - to_hz) * std::exp(-t / (decay_seconds * 0.3));
    const double attack = std::min(1.0, t / 0.002);
    out[i] = static_cast<float>(osc.sine(f) * attack * std::exp(-t / decay_seconds));
  }
  return out;
}

Buffer clang(double base_hz, double seconds, double decay_seconds) {
  // Ratios of a free metal bar's modes: far from harmonic, which is what makes it sound struck.
  static constexpr double kRatios[] = {1.0, 2.76, 5.40, 8.93};
  static constexpr double kLevels[] = {1.0, 0.6, 0.35, 0.2};
  Buffer out = silence(seconds);
  for (size_t p = 0; p < 4; ++p) {
    Osc osc(0.1 * static_cast<double>(p));
    // Higher partials die sooner, so the clang mellows as it rings.
    const double tau = decay_seconds / (1.0 + 0.6 * static_cast<double>(p));
    for (size_t i = 0; i < out.size(); ++i) {
      const double t = time_of(i);
      out[i] += static_cast<float>(osc.sine(base_hz * kRatios[p]) * kLevels[p] * std::exp(-t / tau));
    }
  }
  return out;
}

Buffer bell(double hz, double seconds, double decay_seconds, double brightness) {
  static constexpr double kRatios[] = {1.0, 2.0, 3.0, 4.07, 5.2};
  Buffer out = silence(seconds);
  for (size_t p = 0; p < 5; ++p) {
    // The ratios ascend, so the first partial too close to half the sample rate ends the loop
    // before it can alias.
    if (hz * kRatios[p] > kRate * 0.45) break;
    Osc osc;
    const double level = std::pow(brightness, static_cast<double>(p));
    const double tau = decay_seconds / (1.0 + static_cast<double>(p));
    for (size_t i = 0; i < out.size(); ++i) {
      const double t = time_of(i);
      const double attack = std::min(1.0, t / 0.003);
      out[i] += static_cast<float>(osc.sine(hz * kRatios[p]) * level * attack * std::exp(-t / tau));
    }
  }
  return out;
}

}  // namespace hf::soundgen
