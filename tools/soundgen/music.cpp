// The two music loops. Both are built bar by bar on a four-chord progression, rendered with a
// tail and wrapped, so notes and reverb ringing over the end carry on into the start.

#include <algorithm>
#include <array>
#include <cmath>

#include "clips.h"

namespace hf::soundgen {
namespace {

using Chord = std::array<int, 3>;  ///< MIDI notes.

Buffer pad_note(double hz, double seconds, double attack, double release, double cutoff) {
  Osc a, b(0.37), sub;
  Biquad lp;
  lp.lowpass(cutoff, 0.8);
  Buffer out = silence(seconds + release);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = time_of(i);
    const double env = t < seconds ? std::min(1.0, t / attack) : std::max(0.0, 1.0 - (t - seconds) / release);
    // Two saws a few cents apart beat slowly against each other: the warmth of a string pad.
    const double x = a.saw(hz * 1.0025) + b.saw(hz * 0.9975) + 0.5 * sub.sine(hz * 0.5);
    out[i] = static_cast<float>(lp.process(static_cast<float>(x)) * env * 0.3);
  }
  return out;
}

Buffer bass_note(double hz, double seconds) {
  Osc s, tri;
  Biquad lp;
  lp.lowpass(500);
  Buffer out = silence(seconds + 0.05);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = time_of(i);
    const double env = std::min(1.0, t / 0.005) * std::exp(-t / (seconds * 0.8)) * (t < seconds ? 1.0 : std::max(0.0, 1.0 - (t - seconds) / 0.05));
    out[i] = static_cast<float>(lp.process(static_cast<float>(s.sine(hz) + 0.4 * tri.triangle(hz))) * env);
  }
  return out;
}

Buffer kick() { return thump(130, 45, 0.35, 0.12); }
Buffer snare(uint64_t seed) {
  Buffer b = noise_burst(0.25, 1900, 0.7, 0.07, seed, 0.001);
  add(b, thump(230, 180, 0.12, 0.04), 0.0, 0.5);
  return b;
}
Buffer hat(uint64_t seed, double decay) { return noise_burst(0.2, 8000, 1.2, decay, seed, 0.0005); }

void finish_loop(Buffer& body, const Buffer& wet_bus, double loop_seconds, Buffer& out) {
  Buffer mix = body;
  add(mix, wet_bus, 0.0, 1.0);
  add(mix, reverb(wet_bus, 0.82, 0.35), 0.0, 0.35);
  out = wrap_loop(mix, loop_seconds);
  soft_clip(out, 1.2);
  normalize(out, 0.8);
}

Buffer music_loop() {
  // 120 bpm, twelve bars of I-V-vi-IV in C: 24 s. A bell melody joins on the second pass and
  // climbs on the third, so the loop has a shape rather than a wallpaper hum.
  constexpr double kBeat = 0.5;
  constexpr int kBars = 12;
  constexpr double kLoop = kBars * 4 * kBeat;
  const Chord chords[] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69}};
  const int roots[] = {36, 43, 45, 41};
  // Quarter-note melody per bar of passes two and three; 0 is a rest.
  const int melody[2][4][4] = {
      {{76, 79, 81, 79}, {74, 0, 71, 74}, {72, 76, 81, 79}, {77, 76, 72, 0}},
      {{79, 81, 84, 81}, {83, 79, 74, 0}, {84, 83, 81, 76}, {77, 81, 79, 0}},
  };
  Rng rng(2101);
  Buffer dry = silence(kLoop + 3.0), wet = silence(kLoop + 3.0);
  uint64_t seed = 2200;
  for (int bar = 0; bar < kBars; ++bar) {
    const int c = bar % 4;
    const double t0 = bar * 4 * kBeat;
    for (int note : chords[c]) add(wet, pad_note(midi_hz(note), 4 * kBeat, 0.15, 0.4, 1400), t0, 0.22);
    const double bass_at[] = {0.0, 1.5, 2.0, 3.5};
    const double bass_len[] = {0.9, 0.4, 0.9, 0.4};
    for (int k = 0; k < 4; ++k) add(dry, bass_note(midi_hz(roots[c]), bass_len[k] * kBeat), t0 + bass_at[k] * kBeat, 0.5);
    const int arp[] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int k = 0; k < 8; ++k) {
      add(wet, pluck(midi_hz(chords[c][static_cast<size_t>(arp[k])] + 12), 0.6, 0.995, rng, 0.5), t0 + k * kBeat / 2,
          k % 2 ? 0.16 : 0.22);
    }
    for (int beat = 0; beat < 4; ++beat) {
      const double tb = t0 + beat * kBeat;
      if (beat % 2 == 0) add(dry, kick(), tb, 0.8);
      if (beat % 2 == 1) add(dry, snare(seed++), tb, 0.35);
      const bool open = c == 3 && beat == 3;
      add(dry, hat(seed++, 0.02), tb, 0.08);
      add(dry, hat(seed++, open ? 0.12 : 0.025), tb + kBeat / 2, open ? 0.12 : 0.12);
    }
    if (bar >= 4) {
      for (int q = 0; q < 4; ++q) {
        const int note = melody[bar / 4 - 1][c][q];
        if (note != 0) add(wet, bell(midi_hz(note), 1.0, 0.45, 0.35), t0 + q * kBeat, 0.3);
      }
    }
  }
  Buffer out;
  finish_loop(dry, wet, kLoop, out);
  return out;
}

Buffer menu_music_loop() {
  // 96 bpm, eight bars of vi-IV-I-V in A minor: 20 s, softer and slower than the level music,
  // with no snare so it sits under the menu's clicks.
  constexpr double kBeat = 60.0 / 96.0;
  constexpr int kBars = 8;
  constexpr double kLoop = kBars * 4 * kBeat;
  const Chord chords[] = {{57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62}};
  const int roots[] = {45, 41, 48, 43};
  // Half-beat melody over the second half; 0 is a rest.
  const int melody[4][8] = {
      {81, 0, 84, 83, 81, 0, 76, 0},
      {77, 0, 81, 0, 79, 77, 76, 0},
      {76, 0, 79, 0, 84, 0, 83, 81},
      {79, 0, 74, 76, 79, 0, 0, 0},
  };
  Buffer dry = silence(kLoop + 3.0), wet = silence(kLoop + 3.0);
  uint64_t seed = 2300;
  for (int bar = 0; bar < kBars; ++bar) {
    const int c = bar % 4;
    const double t0 = bar * 4 * kBeat;
    for (int note : chords[c]) add(wet, pad_note(midi_hz(note), 4 * kBeat, 0.5, 0.8, 1000), t0, 0.25);
    add(dry, bass_note(midi_hz(roots[c]), 1.8 * kBeat), t0, 0.45);
    add(dry, bass_note(midi_hz(roots[c]), 1.8 * kBeat), t0 + 2 * kBeat, 0.35);
    const int arp[] = {0, 1, 2, 1, 2, 1, 0, 1};
    for (int k = 0; k < 8; ++k) {
      add(wet, bell(midi_hz(chords[c][static_cast<size_t>(arp[k])] + 12), 0.8, 0.35, 0.25), t0 + k * kBeat / 2, 0.14);
    }
    for (int beat = 0; beat < 4; ++beat) {
      const double tb = t0 + beat * kBeat;
      if (beat == 0 || beat == 2) add(dry, kick(), tb, 0.45);
      add(dry, hat(seed++, 0.015), tb + kBeat / 2, 0.06);  // a soft shaker on the off-beats
    }
    if (bar >= 4) {
      for (int k = 0; k < 8; ++k) {
        const int note = melody[c][k];
        if (note != 0) add(wet, bell(midi_hz(note), 1.4, 0.6, 0.3), t0 + k * kBeat / 2, 0.28);
      }
    }
  }
  Buffer out;
  finish_loop(dry, wet, kLoop, out);
  return out;
}

}  // namespace

std::vector<Recipe> music_recipes() {
  return {
      {"music_loop", "level music: 24 s loop, 120 bpm, I-V-vi-IV in C with drums and bell melody", music_loop},
      {"menu_music_loop", "menu music: 20 s loop, 96 bpm, vi-IV-I-V in A minor, soft", menu_music_loop},
  };
}

}  // namespace hf::soundgen
