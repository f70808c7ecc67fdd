// Gunshots, bows and the reload. Every shot is the same four layers in different proportions:
// the supersonic crack, the muzzle blast's body, a low thump and the tail the landscape throws
// back. A pistol is all crack and little tail; a sniper rifle rolls on for more than a second.

#include <algorithm>
#include <cmath>

#include "clips.h"

namespace hf::soundgen {
namespace {

struct Shot {
  double seconds;
  double crack_decay;   ///< s
  double crack_hp;      ///< Hz
  double body_lp;       ///< Hz
  double body_decay;    ///< s
  double thump_from, thump_to, thump_decay;  ///< Hz, Hz, s
  double tail_level, tail_decay;             ///< 0..1, s
  double echo_delay, echo_level;             ///< s, 0..1 (0 = none)
  double drive;
  uint64_t seed;
};

Buffer gunshot(const Shot& s) {
  Rng rng(s.seed);
  Biquad hp, lp, tail_lp;
  hp.highpass(s.crack_hp);
  lp.lowpass(s.body_lp);
  tail_lp.lowpass(700);
  Buffer b = silence(s.seconds);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = time_of(i);
    const double n = rng.bipolar();
    const double crack = hp.process(static_cast<float>(n)) * std::exp(-t / s.crack_decay);
    const double body = lp.process(static_cast<float>(n)) * std::exp(-t / s.body_decay);
    const double tail = tail_lp.process(static_cast<float>(n)) * s.tail_level *
                        std::min(1.0, t / 0.02) * std::exp(-t / s.tail_decay);
    b[i] = static_cast<float>(crack * 1.2 + body * 1.0 + tail * 2.0);
  }
  add(b, thump(s.thump_from, s.thump_to, s.seconds, s.thump_decay), 0.0, 0.9);
  if (s.echo_level > 0.0) {
    Buffer echo = b;
    Biquad dull;  // far-off reflections lose their top end
    dull.lowpass(1200);
    for (float& v : echo) v = dull.process(v);
    for (int k = 1; k <= 2; ++k) add(b, echo, s.echo_delay * k, std::pow(s.echo_level, k));
    b.resize(frames(s.seconds));
  }
  soft_clip(b, s.drive);
  fade_edges(b, 0.0005, 0.08);
  normalize(b, 0.95);
  return b;
}

Buffer pistol() { return gunshot({0.55, 0.010, 2000, 3000, 0.035, 200, 60, 0.05, 0.25, 0.15, 0, 0, 2.0, 1201}); }
Buffer rifle() { return gunshot({1.0, 0.008, 2500, 2600, 0.07, 150, 45, 0.08, 0.35, 0.3, 0.28, 0.3, 2.5, 1202}); }
Buffer shotgun() { return gunshot({1.0, 0.012, 1500, 1800, 0.12, 110, 38, 0.12, 0.45, 0.35, 0.3, 0.25, 3.5, 1203}); }
Buffer sniper() { return gunshot({1.7, 0.006, 3000, 2800, 0.06, 130, 35, 0.1, 0.4, 0.6, 0.38, 0.4, 2.5, 1204}); }
Buffer smg() { return gunshot({0.3, 0.006, 2200, 3500, 0.022, 230, 80, 0.03, 0.15, 0.07, 0, 0, 2.0, 1205}); }
Buffer assault() { return gunshot({0.6, 0.007, 2300, 3000, 0.045, 170, 55, 0.06, 0.3, 0.18, 0.2, 0.2, 2.5, 1206}); }

Buffer whoosh(double seconds, double from_hz, double to_hz, uint64_t seed) {
  Rng rng(seed);
  Biquad bp;
  Buffer b = silence(seconds);
  for (size_t i = 0; i < b.size(); ++i) {
    const double x = time_of(i) / seconds;
    bp.bandpass(from_hz + (to_hz - from_hz) * x, 2.0);
    b[i] = static_cast<float>(bp.process(rng.bipolar()) * std::sin(kPi * x));
  }
  return b;
}

Buffer bow() {
  Rng rng(1207);
  Buffer b = silence(0.8);
  Buffer str = pluck(98, 0.6, 0.996, rng, 0.6);
  // A bow string is thick and loose: its pitch sags as the vibration settles.
  Buffer bent(str.size());
  for (size_t i = 0; i < str.size(); ++i) {
    const double sag = 1.0 - 0.06 * (1.0 - std::exp(-time_of(i) / 0.1));
    const double src = std::min(static_cast<double>(str.size() - 1), static_cast<double>(i) * sag);
    bent[i] = str[static_cast<size_t>(src)];
  }
  add(b, bent, 0.0, 1.0);
  add(b, noise_burst(0.05, 2500, 1.0, 0.008, 1208), 0.0, 0.8);  // the release slap
  add(b, whoosh(0.35, 2200, 700, 1209), 0.03, 0.35);
  fade_edges(b, 0.001, 0.1);
  normalize(b, 0.9);
  return b;
}

Buffer crossbow() {
  Rng rng(1210);
  Buffer b = silence(0.6);
  add(b, noise_burst(0.02, 5000, 2.0, 0.003, 1211), 0.0, 1.0);  // trigger sear
  Buffer str = pluck(150, 0.35, 0.99, rng, 0.8);
  add(b, str, 0.004, 0.9);
  add(b, noise_burst(0.12, 1200, 0.8, 0.03, 1212), 0.004, 0.9);  // limbs slamming forward
  add(b, clang(1900, 0.15, 0.03), 0.004, 0.2);
  add(b, whoosh(0.25, 2600, 900, 1213), 0.02, 0.3);
  fade_edges(b, 0.0005, 0.08);
  normalize(b, 0.9);
  return b;
}

Buffer click(uint64_t seed, double hz, double level) {
  Buffer c = noise_burst(0.03, hz, 2.5, 0.004, seed, 0.0003);
  add(c, clang(hz * 0.55, 0.06, 0.012), 0.0, 0.35);
  scale(c, level);
  return c;
}

Buffer reload() {
  Buffer b = silence(1.3);
  add(b, click(1301, 4200, 0.8), 0.05);                              // magazine release
  add(b, noise_burst(0.12, 1600, 1.5, 0.06, 1302, 0.02), 0.12, 0.4);  // magazine slides out
  add(b, noise_burst(0.1, 1400, 1.5, 0.05, 1303, 0.02), 0.48, 0.4);   // new one slides in
  add(b, click(1304, 3000, 1.0), 0.6);                               // and seats
  add(b, thump(260, 140, 0.08, 0.02), 0.6, 0.5);
  add(b, noise_burst(0.14, 2200, 1.2, 0.07, 1305, 0.03), 0.86, 0.5);  // bolt drawn back
  add(b, click(1306, 3600, 0.9), 0.95);
  add(b, click(1307, 2800, 1.0), 1.08);                              // and let fly home
  fade_edges(b, 0.001, 0.05);
  normalize(b, 0.85);
  return b;
}

}  // namespace

std::vector<Recipe> weapon_recipes() {
  return {
      {"gun_pistol", "pistol: short sharp shot", pistol},
      {"gun_rifle", "hunting rifle: crack, boom and echo", rifle},
      {"gun_shotgun", "shotgun: wide heavy blast", shotgun},
      {"gun_sniper", "sniper rifle: hard crack and long rolling echo", sniper},
      {"gun_smg", "submachine gun: one short shot, made to repeat", smg},
      {"gun_assault", "assault rifle: mid-weight shot", assault},
      {"gun_bow", "bow: sagging string twang and arrow whoosh", bow},
      {"gun_crossbow", "crossbow: sear click, short string and bolt whoosh", crossbow},
      {"reload", "magazine out, in, bolt racked", reload},
  };
}

}  // namespace hf::soundgen
