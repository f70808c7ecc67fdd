// Vehicle loops and birdsong. The loops are rendered a little long and cross-faded into
// themselves so the game can repeat them without a seam.

#include <algorithm>
#include <cmath>

#include "clips.h"

namespace hf::soundgen {
namespace {

constexpr double kLoopFade = 0.25;  ///< s; long enough to hide the seam in a steady drone.

Buffer car_engine_loop() {
  // A four-cylinder at about 2400 rpm fires 80 times a second; the uneven strength of each
  // firing and the exhaust resonance are what make it read as an engine, not a buzz.
  constexpr double kLoop = 2.0;
  constexpr double kFiring = 80.0;
  Rng rng(1901);
  SmoothNoise load(rng, 3.0);
  Biquad body, exhaust, rumble;
  body.lowpass(900, 1.2);
  exhaust.bandpass(240, 2.0);
  rumble.lowpass(200);
  Osc fire, half;
  Buffer b = silence(kLoop + kLoopFade);
  float strength = 1.0f;
  double last_phase = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double p = std::fmod(time_of(i) * kFiring, 1.0);
    if (p < last_phase) strength = static_cast<float>(0.75 + 0.25 * rng.uniform());
    last_phase = p;
    const double pulse = std::exp(-p * 7.0) * strength;  // each firing: a sharp push that dies away
    const double n = rng.bipolar();
    const double x = pulse * (0.7 + 0.3 * n) + 0.3 * half.sine(kFiring / 2) + 0.1 * fire.saw(kFiring);
    const double y = body.process(static_cast<float>(x)) * 0.8 + exhaust.process(static_cast<float>(x)) * 0.9 +
                     rumble.process(static_cast<float>(n)) * 0.3;
    b[i] = static_cast<float>(y * (0.9 + 0.1 * load.next()));
  }
  soft_clip(b, 1.5);
  Buffer out = make_loop(b, kLoop, kLoopFade);
  normalize(out, 0.75);
  return out;
}

Buffer helicopter_loop() {
  // Two-bladed main rotor at six turns a second: twelve blade slaps a second, the "wop wop",
  // over the tail rotor's buzz and the turbine's whine.
  constexpr double kLoop = 2.0;
  constexpr double kSlaps = 12.0;
  Buffer b = silence(kLoop + kLoopFade);
  for (int k = 0; k < static_cast<int>((kLoop + kLoopFade) * kSlaps); ++k) {
    const double at = k / kSlaps;
    add(b, noise_burst(0.07, 700, 0.9, 0.02, 2001 + static_cast<uint64_t>(k), 0.004), at, 0.9);
    add(b, thump(110, 60, 0.08, 0.03), at, 0.7);
  }
  Rng rng(2000);
  Osc tail, turbine;
  Biquad tail_lp, wash_lp;
  tail_lp.lowpass(500);
  wash_lp.lowpass(350);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = time_of(i);
    b[i] += static_cast<float>(tail_lp.process(tail.saw(68.0)) * 0.2);
    b[i] += static_cast<float>(turbine.sine(3150.0 + 20.0 * std::sin(kTwoPi * 0.5 * t)) * 0.03);
    b[i] += static_cast<float>(wash_lp.process(rng.bipolar()) * 0.5);  // the downwash roar
  }
  soft_clip(b, 1.3);
  Buffer out = make_loop(b, kLoop, kLoopFade);
  normalize(out, 0.75);
  return out;
}

/// One chirp: a pure tone sweeping between two pitches, loudest in its middle.
Buffer chirp(double from_hz, double to_hz, double seconds, double curve = 1.0) {
  Buffer b = silence(seconds);
  Osc o;
  for (size_t i = 0; i < b.size(); ++i) {
    const double x = time_of(i) / seconds;
    const double f = from_hz + (to_hz - from_hz) * std::pow(x, curve);
    const double env = std::sin(kPi * x);
    b[i] = static_cast<float>(o.sine(f) * env * env);
  }
  return b;
}

Buffer finish_birds(Buffer b) {
  b.resize(b.size() + frames(0.3), 0.0f);
  add(b, reverb(b, 0.6, 0.5), 0.0, 0.15);  // a hint of open woodland
  fade_edges(b, 0.002, 0.1);
  normalize(b, 0.6);
  return b;
}

Buffer birds_01() {  // three rising chirps
  Buffer b = silence(0.9);
  for (int k = 0; k < 3; ++k) add(b, chirp(2600 + 150 * k, 4600 + 200 * k, 0.09, 0.7), 0.18 * k, 1.0);
  return finish_birds(b);
}

Buffer birds_02() {  // a fast trill falling away
  Buffer b = silence(1.0);
  for (int k = 0; k < 9; ++k) add(b, chirp(4800 - 120 * k, 3600 - 120 * k, 0.045), 0.06 * k, 1.0 - 0.06 * k);
  return finish_birds(b);
}

Buffer birds_03() {  // "tee-oo, tee-oo": two-note whistled call, answered from further off
  Buffer b = silence(1.4);
  for (int k = 0; k < 2; ++k) {
    add(b, chirp(3900, 4300, 0.12), 0.3 * k, 1.0);
    add(b, chirp(3300, 2500, 0.16, 1.5), 0.3 * k + 0.13, 0.9);
  }
  add(b, chirp(3800, 4200, 0.12), 0.85, 0.35);
  add(b, chirp(3200, 2450, 0.16, 1.5), 0.98, 0.3);
  return finish_birds(b);
}

}  // namespace

std::vector<Recipe> ambience_recipes() {
  return {
      {"car_engine_loop", "jeep engine at cruising revs, seamless 2 s loop", car_engine_loop},
      {"helicopter_loop", "helicopter rotor wop-wop with turbine whine, seamless 2 s loop", helicopter_loop},
      {"birds_01", "birds: three rising chirps", birds_01},
      {"birds_02", "birds: fast falling trill", birds_02},
      {"birds_03", "birds: two-note call with a distant answer", birds_03},
  };
}

}  // namespace hf::soundgen
