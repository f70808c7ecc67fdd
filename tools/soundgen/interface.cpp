// Menu and game-state sounds: the click, the two jingles, the referee whistles and the few
// event stingers the sound manager carries.

#include <algorithm>
#include <cmath>

#include "clips.h"

namespace hf::soundgen {
namespace {

Buffer button_click() {
  Buffer b = silence(0.07);
  add(b, noise_burst(0.01, 6000, 1.5, 0.0015, 1401, 0.0002), 0.0, 0.5);
  add(b, bell(1760, 0.07, 0.02, 0.2), 0.0, 0.7);  // a short bright "tock"
  add(b, bell(880, 0.07, 0.015, 0.1), 0.0, 0.4);
  fade_edges(b, 0.0003, 0.01);
  normalize(b, 0.7);
  return b;
}

Buffer with_room(Buffer b, double wet) {
  b.resize(b.size() + frames(0.6), 0.0f);
  add(b, reverb(b, 0.8, 0.35), 0.0, wet);
  return b;
}

Buffer level_complete() {
  // A rising C major arpeggio that lands on the full chord, with a sparkle on top.
  Buffer b = silence(2.0);
  const double notes[] = {72, 76, 79, 84};
  for (int k = 0; k < 4; ++k) add(b, bell(midi_hz(notes[k]), 0.5, 0.25, 0.45), 0.11 * k, 0.6);
  for (double n : {72.0, 76.0, 79.0, 84.0}) add(b, bell(midi_hz(n), 1.5, 0.7, 0.4), 0.5, 0.45);
  add(b, bell(midi_hz(48), 1.5, 0.8, 0.3), 0.5, 0.6);
  for (int k = 0; k < 5; ++k) add(b, bell(midi_hz(91 + (k % 2) * 5), 0.3, 0.1, 0.2), 0.55 + 0.07 * k, 0.15);
  b = with_room(b, 0.35);
  fade_edges(b, 0.002, 0.2);
  normalize(b, 0.85);
  return b;
}

Buffer muted_brass(double hz, double seconds, double vibrato) {
  Osc osc;
  Biquad lp;
  Buffer b = silence(seconds);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = time_of(i);
    const double x = t / seconds;
    // The "wah": a plunger mute opening then closing over each note.
    lp.lowpass(350 + 1500 * std::sin(kPi * std::min(1.0, x * 1.3)), 2.0);
    const double f = hz * (1.0 + vibrato * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.3));
    const double env = std::min(1.0, t / 0.03) * (x > 0.85 ? (1.0 - x) / 0.15 : 1.0);
    b[i] = static_cast<float>(lp.process(osc.saw(f)) * env);
  }
  return b;
}

Buffer level_failed() {
  // The sad trombone: three falling semitones and a long drooping last note.
  Buffer b = silence(2.3);
  const double notes[] = {67, 66, 65};
  for (int k = 0; k < 3; ++k) add(b, muted_brass(midi_hz(notes[k] - 12), 0.38, 0.0), 0.4 * k, 0.8);
  add(b, muted_brass(midi_hz(64 - 12), 1.1, 0.03), 1.2, 0.8);
  b = with_room(b, 0.25);
  fade_edges(b, 0.002, 0.2);
  normalize(b, 0.85);
  return b;
}

/// A pea whistle: the ball inside chops the tone into a fast warble, over a breathy hiss.
Buffer whistle(double hz, std::initializer_list<std::pair<double, double>> blasts, double seconds, uint64_t seed) {
  Rng rng(seed);
  SmoothNoise wobble(rng, 12);
  Osc tone, trill;
  Biquad air;
  air.bandpass(hz, 3.0);
  Buffer b = silence(seconds);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = time_of(i);
    double env = 0.0;
    for (const auto& [start, length] : blasts) {
      if (t >= start && t < start + length) {
        const double u = t - start;
        env = std::min({1.0, u / 0.015, (start + length - t) / 0.03});
      }
    }
    if (env <= 0.0) {
      air.process(0.0f);
      continue;
    }
    const double warble = trill.sine(32.0 + 4.0 * wobble.next());
    const double f = hz * (1.0 + 0.04 * warble);
    const double am = 0.75 + 0.25 * warble;
    b[i] = static_cast<float>(env * (tone.sine(f) * am * 0.8 + air.process(rng.bipolar()) * 0.5));
  }
  fade_edges(b, 0.001, 0.02);
  normalize(b, 0.8);
  return b;
}

Buffer whistle_01() { return whistle(2900, {{0.02, 0.45}}, 0.55, 1501); }
Buffer whistle_02() { return whistle(2750, {{0.02, 1.1}}, 1.2, 1502); }
Buffer whistle_03() { return whistle(3050, {{0.02, 0.22}, {0.34, 0.22}}, 0.65, 1503); }

Buffer cage_hit() {
  Buffer b = silence(1.0);
  add(b, clang(420, 1.0, 0.35), 0.0, 1.0);
  add(b, clang(613, 1.0, 0.25), 0.0, 0.6);  // a second bar of the cage rattling along
  add(b, noise_burst(0.05, 3000, 1.0, 0.01, 1601), 0.0, 0.8);
  fade_edges(b, 0.0005, 0.1);
  normalize(b, 0.85);
  return b;
}

Buffer beep(double hz, double seconds) {
  Buffer b = silence(seconds);
  Osc o;
  for (size_t i = 0; i < b.size(); ++i) b[i] = o.square(hz) * 0.5f;
  fade_edges(b, 0.003, 0.01);
  return b;
}

Buffer bomb_planted() {
  Buffer b = silence(1.1);
  for (int k = 0; k < 3; ++k) add(b, beep(1200, 0.09), 0.25 * k, 0.8);
  add(b, clang(300, 0.4, 0.1), 0.8, 0.5);  // the arming clunk
  add(b, thump(160, 70, 0.3, 0.08), 0.8, 0.6);
  fade_edges(b, 0.001, 0.05);
  normalize(b, 0.8);
  return b;
}

Buffer bomb_defused() {
  Buffer b = silence(1.0);
  add(b, noise_burst(0.03, 3500, 2.5, 0.004, 1701, 0.0003), 0.0);  // the wire cut
  for (int k = 0; k < 3; ++k) add(b, beep(880.0 * std::pow(1.26, k), 0.12), 0.2 + 0.14 * k, 0.7);
  add(b, bell(midi_hz(84), 0.5, 0.25, 0.4), 0.62, 0.6);
  fade_edges(b, 0.001, 0.05);
  normalize(b, 0.8);
  return b;
}

Buffer enemy_win() {
  // A low minor chord swelling on brass: the other side has it.
  Buffer b = silence(2.2);
  for (double n : {45.0, 48.0, 52.0, 57.0}) add(b, muted_brass(midi_hz(n), 1.8, 0.01), 0.05, 0.5);
  add(b, thump(80, 40, 1.5, 0.6), 0.05, 0.8);
  b = with_room(b, 0.3);
  fade_edges(b, 0.002, 0.3);
  normalize(b, 0.85);
  return b;
}

}  // namespace

std::vector<Recipe> interface_recipes() {
  return {
      {"button_click", "menu button: soft bright tock", button_click},
      {"level_complete", "win jingle: rising major arpeggio into a chord", level_complete},
      {"level_failed", "lose jingle: sad muted trombone", level_failed},
      {"whistle_01", "referee pea whistle: one short blast", whistle_01},
      {"whistle_02", "referee pea whistle: one long blast", whistle_02},
      {"whistle_03", "referee pea whistle: two short blasts", whistle_03},
      {"cage_hit", "metal cage struck", cage_hit},
      {"bomb_planted", "three beeps and an arming clunk", bomb_planted},
      {"bomb_defused", "cut click and rising beeps", bomb_defused},
      {"enemy_win", "low minor brass swell", enemy_win},
  };
}

}  // namespace hf::soundgen
