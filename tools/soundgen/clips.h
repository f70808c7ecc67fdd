#pragma once
// The recipe book: every clip the game ships, by file stem.

#include <string>
#include <vector>

#include "dsp.h"

namespace hf::soundgen {

struct Recipe {
  std::string name;         ///< File stem under assets/sounds.
  std::string description;  ///< One line for the listing.
  Buffer (*make)();         ///< Renders the clip, already normalised, at kRate.
};

// Shared building blocks of the recipe files.

/// A voiced call: a buzzy or pure source shaped by moving formants. Animals and the voice
/// stand-ins are all made from it with different settings.
struct Call {
  double seconds = 1.0;
  Env pitch{150.0};         ///< Hz over time.
  Env amp{1.0};             ///< 0..1 over time.
  Env vowel_pos{0.0};       ///< Position in `vowels`, fractional values blend neighbours.
  std::string vowels = "a";
  double formant_shift = 1.0;  ///< >1 smaller throat, <1 bigger.
  double formant_q = 6.0;
  double breath = 0.15;        ///< Noise share of the source, 0..1.
  double rough = 0.0;          ///< Depth of irregular amplitude flutter, 0..1 (growl).
  double rough_rate = 30.0;    ///< Hz.
  double subharmonic = 0.0;    ///< Level of a component an octave down (period doubling).
  double jitter = 0.01;        ///< Relative pitch wander.
  double vibrato = 0.0;        ///< Relative depth.
  double vibrato_rate = 5.0;   ///< Hz.
  double tone = 0.0;           ///< 0 buzzy saw .. 1 pure sine.
  double lowpass = 5000.0;     ///< Hz.
  double dry = 0.15;           ///< Unfiltered source mixed back in.
  double drive = 1.5;          ///< tanh saturation.
};
Buffer call(const Call& c, uint64_t seed);

/// Noise through a band-pass with an exponential decay: snorts, clicks, slaps, cracks.
Buffer noise_burst(double seconds, double hz, double q, double decay_seconds, uint64_t seed,
                   double attack_seconds = 0.002);
/// A sine sweeping from `from_hz` to `to_hz` with an exponential decay: kicks, thuds, booms.
Buffer thump(double from_hz, double to_hz, double seconds, double decay_seconds);
/// A struck-metal tone from inharmonic partials.
Buffer clang(double base_hz, double seconds, double decay_seconds);
/// A bell or marimba-like note, used by the jingles and the music.
Buffer bell(double hz, double seconds, double decay_seconds, double brightness = 0.5);

std::vector<Recipe> animal_recipes();
std::vector<Recipe> weapon_recipes();
std::vector<Recipe> interface_recipes();
std::vector<Recipe> voice_recipes();
std::vector<Recipe> ambience_recipes();
std::vector<Recipe> music_recipes();

}  // namespace hf::soundgen
