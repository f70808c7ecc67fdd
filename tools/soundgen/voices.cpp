// Voice-over stand-ins: short phrases in a formant "voice" with the rhythm, pitch contour and
// consonant hiss of speech ("great shot", "go go go"), but no actual words to translate.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "clips.h"

namespace hf::soundgen {
namespace {

struct Syllable {
  std::string onset;   ///< Consonant before the vowel: "", "s", "sh", "t", "k", "g", "d", "h", "n", "w".
  std::string vowels;  ///< Vowel glide, e.g. "ei".
  double seconds;      ///< Vowel length.
  double pitch_from, pitch_to;  ///< Hz.
  std::string coda;    ///< Consonant after the vowel.
};

struct Speaker {
  double pitch_scale = 1.0;
  double breath = 0.08;
  double rough = 0.0;
  double vibrato = 0.0;
};

Buffer hiss(double seconds, double hz, double q, uint64_t seed) {
  Buffer b = noise_burst(seconds, hz, q, 10.0, seed, 0.0);
  for (size_t i = 0; i < b.size(); ++i) b[i] *= static_cast<float>(std::sin(kPi * time_of(i) / seconds));
  return b;
}

/// Renders one consonant at `at`; returns how long it holds the vowel back.
double consonant(Buffer& out, const std::string& c, double at, uint64_t seed) {
  struct Noise {
    const char* name;
    double seconds, hz, q, decay;  ///< decay 0: a held hiss rather than a burst.
    double delay, level, holds;    ///< s, 0..1, s
  };
  // Fricatives are held, band-limited hiss; plosives a short burst after a moment of closure.
  static constexpr Noise kNoises[] = {
      {"s", 0.11, 5800, 1.2, 0, 0, 0.35, 0.09},      {"sh", 0.13, 2700, 1.0, 0, 0, 0.4, 0.11},
      {"h", 0.07, 1500, 0.6, 0, 0, 0.25, 0.05},      {"t", 0.04, 4200, 1.0, 0.01, 0.02, 0.5, 0.05},
      {"k", 0.05, 2000, 1.2, 0.015, 0.02, 0.5, 0.06}, {"g", 0.03, 1700, 1.2, 0.008, 0.015, 0.35, 0.035},
      {"d", 0.03, 3000, 1.2, 0.008, 0.015, 0.35, 0.035},
  };
  for (const Noise& n : kNoises) {
    if (c != n.name) continue;
    add(out, n.decay > 0 ? noise_burst(n.seconds, n.hz, n.q, n.decay, seed, 0.0005) : hiss(n.seconds, n.hz, n.q, seed),
        at + n.delay, n.level);
    return n.holds;
  }
  if (c == "n") {
    Call m;
    m.seconds = 0.08;
    m.pitch = Env(130.0);
    m.vowels = "n";
    m.tone = 0.5;
    m.amp = Env{{0.0, 0}, {0.02, 1}, {0.08, 1}};
    add(out, call(m, seed), at, 0.25);
    return 0.07;
  }
  return 0.0;  // "", "w" and "l" are glides, made by the vowel itself
}

Buffer phrase(const std::vector<Syllable>& syllables, const Speaker& who, uint64_t seed) {
  Buffer out = silence(0.1);
  double t = 0.03;
  for (const Syllable& s : syllables) {
    t += consonant(out, s.onset, t, seed++);
    Call v;
    v.seconds = s.seconds;
    v.pitch = Env{{0.0, s.pitch_from * who.pitch_scale}, {s.seconds, s.pitch_to * who.pitch_scale}};
    std::string glide = s.vowels;
    if (s.onset == "w") glide.insert(glide.begin(), 'u');
    v.vowels = glide;
    v.vowel_pos = Env{{0.0, 0.0}, {s.seconds * 0.8, static_cast<double>(glide.size() - 1)}};
    v.amp = Env{{0.0, 0.0}, {0.025, 1.0}, {s.seconds * 0.75, 0.85}, {s.seconds, 0.0}};
    v.formant_q = 9.0;
    v.breath = who.breath;
    v.rough = who.rough;
    v.rough_rate = 25;
    v.vibrato = who.vibrato;
    v.jitter = 0.015;
    v.lowpass = 4800;
    v.dry = 0.05;
    v.drive = 1.2;
    add(out, call(v, seed++), t, 1.0);
    t += s.seconds;
    t += consonant(out, s.coda, t - 0.02, seed++);
    t += 0.03;  // the gap between syllables
  }
  out.resize(frames(t + 0.08), 0.0f);
  fade_edges(out, 0.003, 0.04);
  normalize(out, 0.85);
  return out;
}

Buffer vo_01() {  // "great shot!"
  return phrase({{"g", "ei", 0.24, 130, 150, "t"}, {"sh", "o", 0.3, 155, 105, "t"}}, {}, 1801);
}
Buffer vo_02() {  // "well done"
  return phrase({{"w", "e", 0.26, 135, 142, ""}, {"d", "a", 0.36, 148, 100, "n"}}, {}, 1811);
}
Buffer vo_03() {  // "head shot!"
  return phrase({{"h", "e", 0.2, 145, 152, "d"}, {"sh", "o", 0.32, 160, 105, "t"}}, {1.05}, 1821);
}
Buffer vo_04() {  // "go, go, go!"
  return phrase({{"g", "ou", 0.17, 128, 132, ""}, {"g", "ou", 0.17, 142, 146, ""}, {"g", "ou", 0.3, 165, 140, ""}},
                {1.0, 0.1}, 1831);
}
Buffer vo_05() {  // "nice one"
  return phrase({{"n", "ai", 0.28, 140, 152, "s"}, {"w", "a", 0.26, 140, 100, "n"}}, {}, 1841);
}
Buffer vo_06() {  // "excellent!"
  return phrase({{"", "e", 0.13, 152, 158, "k"}, {"s", "e", 0.12, 150, 145, ""}, {"", "ae", 0.2, 140, 102, "t"}},
                {}, 1851);
}
Buffer vo_death_01() {  // "ugh!"
  return phrase({{"", "ao", 0.35, 170, 95, "h"}}, {1.0, 0.25, 0.4}, 1861);
}
Buffer vo_death_02() {  // "oh no..."
  return phrase({{"", "ou", 0.3, 150, 125, ""}, {"n", "ou", 0.5, 140, 85, ""}}, {1.0, 0.15}, 1871);
}
Buffer vo_death_03() {  // "aaah!"
  return phrase({{"h", "ao", 0.75, 200, 105, ""}}, {1.0, 0.3, 0.2, 0.03}, 1881);
}

}  // namespace

std::vector<Recipe> voice_recipes() {
  return {
      {"vo_01", "voice stand-in: \"great shot!\"", vo_01},
      {"vo_02", "voice stand-in: \"well done\"", vo_02},
      {"vo_03", "voice stand-in: \"head shot!\"", vo_03},
      {"vo_04", "voice stand-in: \"go, go, go!\"", vo_04},
      {"vo_05", "voice stand-in: \"nice one\"", vo_05},
      {"vo_06", "voice stand-in: \"excellent!\"", vo_06},
      {"vo_death_01", "death voice stand-in: pained grunt", vo_death_01},
      {"vo_death_02", "death voice stand-in: \"oh no...\"", vo_death_02},
      {"vo_death_03", "death voice stand-in: falling cry", vo_death_03},
  };
}

}  // namespace hf::soundgen
