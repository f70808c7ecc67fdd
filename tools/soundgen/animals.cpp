// Animal attack and death calls. Attacks are loud, rising and rough; deaths fall in pitch and
// fade into breath, so a player can tell them apart without seeing the animal.

#include "clips.h"

namespace hf::soundgen {
namespace {

// Fades come before the level change, so the peak is measured on the samples as they will be kept;
// normalising first would leave a clip whose loudest sample sits in a fade below `peak`. The last
// sample ends at exactly zero, which avoids a click. Because the whole mix is rescaled here, the
// gains in the recipes below only set the balance between layers and may add up past 1.
Buffer finish(Buffer b, double peak = 0.9) {
  fade_edges(b, 0.004, 0.06);
  normalize(b, peak);
  return b;
}

Buffer bear_attack() {
  Call c;
  c.seconds = 1.4;
  c.pitch = Env{{0.0, 85}, {0.25, 140}, {0.8, 120}, {1.4, 80}};
  c.amp = Env{{0.0, 0}, {0.08, 1}, {0.9, 0.9}, {1.4, 0}};
  c.vowels = "oao";
  c.vowel_pos = Env{{0.0, 0}, {0.3, 1}, {1.4, 2}};
  c.formant_shift = 0.62;
  c.breath = 0.3;
  c.rough = 0.75;
  c.rough_rate = 34;
  // Adds a sine at half the pitch, so the 140 Hz peak also carries 70 Hz.
  c.subharmonic = 0.4;
  c.lowpass = 3000;
  c.drive = 2.5;
  Buffer b = call(c, 101);
  add(b, noise_burst(0.3, 500, 1.2, 0.12, 102), 0.0, 0.3);  // the huff before the growl
  return finish(b);
}

// The breath starts at 1.3 s, where the amplitude track has dropped to 0.4 on its way from 0.7 to
// 0.3. Its 0.6 s run out together with the 1.9 s groan, so the clip keeps its length.
Buffer bear_death() {
  Call c;
  c.seconds = 1.9;
  c.pitch = Env{{0.0, 130}, {0.4, 115}, {1.9, 55}};
  c.amp = Env{{0.0, 0}, {0.06, 1}, {0.7, 0.7}, {1.5, 0.3}, {1.9, 0}};
  c.vowels = "aou";
  c.vowel_pos = Env{{0.0, 0}, {1.9, 2}};
  c.formant_shift = 0.62;
  c.breath = 0.4;
  c.rough = 0.5;
  c.rough_rate = 22;
  c.vibrato = 0.04;
  c.vibrato_rate = 6;
  c.lowpass = 2500;
  c.drive = 2.0;
  Buffer b = call(c, 111);
  add(b, noise_burst(0.6, 700, 0.8, 0.3, 112), 1.3, 0.25);  // the last breath
  return finish(b);
}

// Pitch and mouth open together: at 0.4 s the pitch reaches 230 Hz and the vowel position reaches
// 1, a full 'a'. Those two points should move as a pair.
Buffer lion_attack() {
  Call c;
  c.seconds = 1.9;
  c.pitch = Env{{0.0, 110}, {0.4, 230}, {0.9, 170}, {1.9, 85}};
  c.amp = Env{{0.0, 0}, {0.15, 1}, {1.2, 0.8}, {1.9, 0}};
  c.vowels = "uao";
  c.vowel_pos = Env{{0.0, 0}, {0.4, 1}, {1.9, 2}};
  c.formant_shift = 0.72;
  c.breath = 0.35;
  c.rough = 0.5;
  c.rough_rate = 45;
  c.subharmonic = 0.3;
  c.lowpass = 3500;
  c.drive = 3.0;
  return finish(call(c, 201));
}

// The grunts lengthen as they drop: 0.45 s from 190 Hz, 0.6 s from 150 Hz and 0.75 s from 110 Hz,
// each sliding to 0.6 of its starting pitch. They begin half a second apart, so the second
// overlaps the third by 0.1 s, and the last ends at 1.75 s, inside the 1.8 s buffer.
Buffer lion_death() {
  // Three grunts falling away, each weaker and lower.
  Buffer b = silence(1.8);
  for (int k = 0; k < 3; ++k) {
    Call c;
    // Must be set before the tracks below, which read their end points from it.
    c.seconds = 0.45 + 0.15 * k;
    const double f = 190.0 - 40.0 * k;
    c.pitch = Env{{0.0, f}, {c.seconds, f * 0.6}};
    c.amp = Env{{0.0, 0}, {0.04, 1}, {c.seconds, 0}};
    c.vowels = "ao";
    c.vowel_pos = Env{{0.0, 0}, {c.seconds, 1}};
    c.formant_shift = 0.75;
    c.breath = 0.4;
    c.rough = 0.4;
    c.rough_rate = 30;
    c.lowpass = 3000;
    c.drive = 2.0;
    // A separate seed gives each grunt its own noise; the gains are 1, 0.75 and 0.5.
    add(b, call(c, 211 + static_cast<uint64_t>(k)), 0.5 * k, 1.0 - 0.25 * k);
  }
  return finish(b);
}

// A formant_q below the default 6 widens the resonances, and a dry level of 0.4 lets more of the
// raw source through, which gives the trumpet its blare. The rumble is a second call because its
// 45 Hz pitch and 400 Hz low-pass cannot share the trumpet's settings. Both last 1.5 s.
Buffer elephant_attack() {
  Call c;
  c.seconds = 1.5;
  c.pitch = Env{{0.0, 380}, {0.15, 560}, {0.9, 620}, {1.5, 480}};
  c.amp = Env{{0.0, 0}, {0.05, 1}, {1.1, 0.9}, {1.5, 0}};
  c.vowels = "ei";
  c.vowel_pos = Env{{0.0, 0}, {1.5, 1}};
  c.formant_shift = 1.3;
  c.formant_q = 4.0;
  c.breath = 0.2;
  c.rough = 0.2;
  c.rough_rate = 60;
  c.vibrato = 0.025;
  c.vibrato_rate = 7;
  c.lowpass = 6500;
  c.dry = 0.4;
  c.drive = 2.5;
  Buffer b = call(c, 301);
  Call rumble;  // the chest rumble under the trunk's blast
  rumble.seconds = 1.5;
  rumble.pitch = Env{{0.0, 45}, {1.5, 40}};
  rumble.amp = Env{{0.0, 0}, {0.2, 1}, {1.5, 0}};
  // A single vowel needs no vowel_pos: call() clamps the position to the last index, here 0.
  rumble.vowels = "u";
  rumble.formant_shift = 0.5;
  rumble.tone = 0.5;
  rumble.lowpass = 400;
  add(b, call(rumble, 302), 0.0, 0.35);
  return finish(b);
}

Buffer elephant_death() {
  Call c;
  c.seconds = 2.0;
  c.pitch = Env{{0.0, 520}, {0.6, 430}, {1.4, 220}, {2.0, 160}};
  c.amp = Env{{0.0, 0}, {0.05, 1}, {1.0, 0.7}, {2.0, 0}};
  c.vowels = "eao";
  c.vowel_pos = Env{{0.0, 0}, {2.0, 2}};
  c.formant_shift = 1.2;
  c.formant_q = 4.0;
  c.breath = 0.25;
  c.rough = 0.3;
  c.rough_rate = 40;
  c.vibrato = 0.06;
  c.vibrato_rate = 5;
  c.lowpass = 5000;
  c.dry = 0.35;
  c.drive = 2.0;
  Buffer b = call(c, 311);
  // Runs from 1.1 to 2.1 s, past the 2.0 s trumpet, so add() grows the buffer by 0.1 s and the
  // closing fade falls on the thud.
  add(b, thump(70, 35, 1.0, 0.5), 1.1, 0.5);  // the body hitting the ground
  return finish(b);
}

// The buffer starts as long as the snarl and grows with each bark. The barks start at 0.72 and
// 1.02 s, the first just 0.02 s after the snarl stops, and the second ends the clip at 1.24 s.
Buffer wolf_attack() {
  Call snarl;
  snarl.seconds = 0.7;
  snarl.pitch = Env{{0.0, 150}, {0.7, 180}};
  snarl.amp = Env{{0.0, 0}, {0.05, 0.8}, {0.6, 1}, {0.7, 0}};
  snarl.vowels = "ea";
  snarl.vowel_pos = Env{{0.0, 0}, {0.7, 1}};
  snarl.formant_shift = 1.0;
  snarl.breath = 0.45;
  snarl.rough = 0.8;
  snarl.rough_rate = 40;
  snarl.lowpass = 4500;
  snarl.drive = 2.5;
  Buffer b = call(snarl, 401);
  for (int k = 0; k < 2; ++k) {
    Call bark;
    bark.seconds = 0.22;
    bark.pitch = Env{{0.0, 520.0 - 30 * k}, {0.22, 330}};
    bark.amp = Env{{0.0, 0}, {0.015, 1}, {0.22, 0}};
    bark.vowels = "ao";
    bark.vowel_pos = Env{{0.0, 0}, {0.22, 1}};
    bark.formant_shift = 1.05;
    bark.breath = 0.3;
    bark.rough = 0.3;
    bark.lowpass = 5000;
    bark.drive = 3.0;
    // A gain of 1.1 can push the mix past full scale; the samples are floats, and finish() brings
    // the peak back to 0.9.
    add(b, call(bark, 402 + static_cast<uint64_t>(k)), 0.72 + 0.3 * k, 1.1);
  }
  return finish(b);
}

Buffer wolf_death() {
  Buffer b = silence(1.6);
  for (int k = 0; k < 2; ++k) {  // two sharp yelps
    Call yelp;
    yelp.seconds = 0.18;
    // The first yelp starts at 950 Hz and the second at 870; both drop to 560 within 0.18 s.
    yelp.pitch = Env{{0.0, 950.0 - 80 * k}, {0.18, 560}};
    yelp.amp = Env{{0.0, 0}, {0.01, 1}, {0.18, 0}};
    yelp.vowels = "i";
    yelp.formant_shift = 1.2;
    yelp.tone = 0.5;
    yelp.breath = 0.15;
    yelp.lowpass = 6000;
    add(b, call(yelp, 411 + static_cast<uint64_t>(k)), 0.22 * k, 1.0);
  }
  Call whine;  // then a fading whimper
  whine.seconds = 1.1;
  whine.pitch = Env{{0.0, 640}, {0.5, 560}, {1.1, 380}};
  // The 0.6 does not make the whimper quieter: call() rescales its output to a peak of 1, so the
  // loudness comes from the 0.7 passed to add().
  whine.amp = Env{{0.0, 0}, {0.08, 0.6}, {1.1, 0}};
  whine.vowels = "iu";
  whine.vowel_pos = Env{{0.0, 0}, {1.1, 1}};
  whine.formant_shift = 1.2;
  whine.tone = 0.7;
  whine.vibrato = 0.03;
  whine.vibrato_rate = 9;
  whine.breath = 0.25;
  whine.lowpass = 5000;
  add(b, call(whine, 413), 0.5, 0.7);
  return finish(b);
}

// With tone at 0.75 only a quarter of the voice is saw, so the howl is close to a pure whistle,
// and the low breath and zero roughness keep it smooth.
Buffer wolf_howl() {
  Call c;
  c.seconds = 2.4;
  c.pitch = Env{{0.0, 380}, {0.35, 640}, {1.6, 700}, {2.4, 480}};
  c.amp = Env{{0.0, 0}, {0.3, 1}, {1.8, 0.9}, {2.4, 0}};
  c.vowels = "uou";
  c.vowel_pos = Env{{0.0, 0}, {0.5, 1}, {2.4, 2}};
  c.formant_shift = 1.1;
  c.tone = 0.75;
  c.breath = 0.12;
  c.vibrato = 0.012;
  c.vibrato_rate = 5.5;
  c.lowpass = 4000;
  c.drive = 1.2;
  Buffer b = call(c, 421);
  // The reverb is rendered in full from the dry howl before add() changes b, so the two uses of b
  // do not interfere. It is as long as its input, so the echo stops with the howl at 2.4 s; a
  // longer tail would need silence appended first.
  add(b, reverb(b, 0.85, 0.4), 0.0, 0.5);
  return finish(b);
}

Buffer rhino_attack() {
  Buffer b = silence(1.5);
  add(b, noise_burst(0.25, 450, 1.5, 0.08, 501), 0.0, 0.9);   // two snorts
  add(b, noise_burst(0.25, 520, 1.5, 0.08, 502), 0.22, 0.9);
  Call grunt;
  grunt.seconds = 0.8;
  grunt.pitch = Env{{0.0, 75}, {0.3, 95}, {0.8, 70}};
  grunt.amp = Env{{0.0, 0}, {0.05, 1}, {0.6, 0.8}, {0.8, 0}};
  grunt.vowels = "ou";
  grunt.vowel_pos = Env{{0.0, 0}, {0.8, 1}};
  grunt.formant_shift = 0.6;
  grunt.breath = 0.35;
  grunt.rough = 0.6;
  grunt.rough_rate = 25;
  grunt.lowpass = 2200;
  grunt.drive = 2.5;
  add(b, call(grunt, 503), 0.45, 0.9);
  // Stomps land at 0.5, 0.72, 0.94 and 1.16 s, the last ending at 1.41 s. thump() takes no seed,
  // so the four are identical.
  for (int k = 0; k < 4; ++k) add(b, thump(90, 40, 0.25, 0.08), 0.5 + 0.22 * k, 0.6);  // the charge
  return finish(b);
}

Buffer rhino_death() {
  Call c;
  c.seconds = 1.7;
  c.pitch = Env{{0.0, 95}, {0.4, 85}, {1.7, 42}};
  c.amp = Env{{0.0, 0}, {0.05, 1}, {1.2, 0.5}, {1.7, 0}};
  c.vowels = "ou";
  c.vowel_pos = Env{{0.0, 0}, {1.7, 1}};
  c.formant_shift = 0.6;
  c.breath = 0.4;
  c.rough = 0.55;
  c.rough_rate = 18;
  c.lowpass = 2000;
  c.drive = 2.0;
  Buffer b = call(c, 511);
  add(b, noise_burst(0.5, 400, 1.0, 0.25, 512), 1.2, 0.5);  // a last snort out
  // The snort ends with the groan at 1.7 s, but this thud runs on to 1.8 s and lengthens the clip.
  add(b, thump(60, 30, 0.8, 0.4), 1.0, 0.5);
  return finish(b);
}

// The roars start 0.75 s apart and last 0.65 s, leaving 0.1 s between them and 0.2 s of silence
// after the second.
Buffer stag_attack() {
  // Rutting stags roar in a couple of hard bursts.
  Buffer b = silence(1.6);
  for (int k = 0; k < 2; ++k) {
    Call c;
    c.seconds = 0.65;
    c.pitch = Env{{0.0, 110}, {0.2, 185}, {0.65, 130}};
    c.amp = Env{{0.0, 0}, {0.06, 1}, {0.5, 0.8}, {0.65, 0}};
    c.vowels = "oa";
    // Reaches 'a' at 0.25 s and stays there, since Env holds its last value.
    c.vowel_pos = Env{{0.0, 0}, {0.25, 1}};
    c.formant_shift = 0.8;
    c.breath = 0.3;
    c.rough = 0.6;
    c.rough_rate = 32;
    c.subharmonic = 0.3;
    c.lowpass = 3500;
    c.drive = 3.0;
    add(b, call(c, 601 + static_cast<uint64_t>(k)), 0.75 * k, 1.0 - 0.15 * k);
  }
  return finish(b);
}

// Two slow modulations make the tremble: vibrato moves the pitch 3 percent either way 11 times a
// second, about 16 Hz at 520 Hz, and the low rough_rate makes the loudness waver instead of growl.
Buffer stag_death() {
  Call c;  // a high bleat with the tremble of a deer's call
  c.seconds = 1.0;
  c.pitch = Env{{0.0, 520}, {0.3, 480}, {1.0, 300}};
  c.amp = Env{{0.0, 0}, {0.03, 1}, {0.6, 0.6}, {1.0, 0}};
  c.vowels = "ea";
  c.vowel_pos = Env{{0.0, 0}, {1.0, 1}};
  c.formant_shift = 1.2;
  c.breath = 0.25;
  c.rough = 0.55;
  c.rough_rate = 6;
  c.vibrato = 0.03;
  c.vibrato_rate = 11;
  c.lowpass = 5000;
  c.drive = 1.8;
  return finish(call(c, 611));
}

// The barks start at 0 and 0.55 s; the snort follows at 0.95 s, 0.22 s after the second bark ends.
Buffer deer_call() {
  // A wandering deer's alarm: two short, hoarse barks and a snort, as a hind gives when it
  // catches a scent. Quieter and higher than the rutting stag, so it never passes for the hunt.
  Buffer b = silence(1.3);
  for (int k = 0; k < 2; ++k) {
    Call c;
    c.seconds = 0.18;
    c.pitch = Env{{0.0, 360}, {0.05, 420}, {0.18, 290}};
    c.amp = Env{{0.0, 0}, {0.015, 1}, {0.09, 0.7}, {0.18, 0}};
    c.vowels = "ao";
    c.vowel_pos = Env{{0.0, 0}, {0.18, 1}};
    c.formant_shift = 1.15;
    c.breath = 0.45;
    c.rough = 0.35;
    c.rough_rate = 24;
    c.lowpass = 4200;
    c.drive = 2.2;
    add(b, call(c, 621 + static_cast<uint64_t>(k)), 0.55 * k, 1.0 - 0.2 * k);
  }
  add(b, noise_burst(0.2, 900, 1.0, 0.07, 623), 0.95, 0.35);
  return finish(b);
}

// The last 0.05 s of the snort overlap the bellow, which runs from 0.25 to 1.55 s.
Buffer bull_attack() {
  Buffer b = silence(1.6);
  add(b, noise_burst(0.3, 380, 1.2, 0.1, 701), 0.0, 0.8);  // snort, then bellow
  Call c;
  c.seconds = 1.3;
  c.pitch = Env{{0.0, 105}, {0.35, 165}, {1.0, 140}, {1.3, 100}};
  c.amp = Env{{0.0, 0}, {0.1, 1}, {1.0, 0.85}, {1.3, 0}};
  c.vowels = "uao";
  c.vowel_pos = Env{{0.0, 0}, {0.4, 1}, {1.3, 2}};
  c.formant_shift = 0.75;
  c.breath = 0.25;
  c.rough = 0.3;
  c.rough_rate = 28;
  c.lowpass = 3000;
  c.drive = 2.5;
  add(b, call(c, 702), 0.25, 1.0);
  return finish(b);
}

// The mouth closes as the pitch sinks: going from 'a' to 'u' takes the shifted first formant from
// 600 Hz to about 248, so the moan darkens as it fades.
Buffer bull_death() {
  Call c;
  c.seconds = 1.8;
  c.pitch = Env{{0.0, 150}, {0.6, 135}, {1.8, 65}};
  c.amp = Env{{0.0, 0}, {0.1, 1}, {1.2, 0.6}, {1.8, 0}};
  c.vowels = "aou";
  c.vowel_pos = Env{{0.0, 0}, {1.8, 2}};
  c.formant_shift = 0.75;
  c.breath = 0.3;
  c.rough = 0.35;
  c.rough_rate = 20;
  c.vibrato = 0.03;
  c.vibrato_rate = 4;
  c.lowpass = 2800;
  c.drive = 2.0;
  return finish(call(c, 711));
}

// Six beats of 0.18 s placed 0.11 s apart overlap into a roll that ends at 0.73 s, just ahead of
// the roar at 0.75 s. More or slower beats would run into the roar unless its start moves with
// them.
Buffer kingkong_attack() {
  Buffer b = silence(2.4);
  for (int k = 0; k < 6; ++k) {  // chest beats: hollow low knocks
    // Knock and noise are joined first, so one gain scales both; the alternating 1.0 and 0.8
    // suggest two fists.
    Buffer beat = thump(140, 85, 0.18, 0.06);
    add(beat, noise_burst(0.08, 300, 2.0, 0.02, 801 + static_cast<uint64_t>(k)), 0.0, 0.6);
    add(b, beat, 0.11 * k, k % 2 ? 0.8 : 1.0);
  }
  Call roar;
  roar.seconds = 1.6;
  roar.pitch = Env{{0.0, 75}, {0.4, 135}, {1.1, 110}, {1.6, 70}};
  roar.amp = Env{{0.0, 0}, {0.12, 1}, {1.2, 0.85}, {1.6, 0}};
  roar.vowels = "oao";
  roar.vowel_pos = Env{{0.0, 0}, {0.4, 1}, {1.6, 2}};
  roar.formant_shift = 0.55;
  roar.breath = 0.35;
  roar.rough = 0.7;
  roar.rough_rate = 30;
  roar.subharmonic = 0.5;
  roar.lowpass = 2800;
  roar.drive = 3.0;
  add(b, call(roar, 810), 0.75, 1.0);
  return finish(b);
}

Buffer kingkong_death() {
  Call c;
  c.seconds = 2.1;
  c.pitch = Env{{0.0, 110}, {0.5, 95}, {2.1, 42}};
  c.amp = Env{{0.0, 0}, {0.1, 1}, {1.3, 0.6}, {2.1, 0}};
  c.vowels = "aou";
  c.vowel_pos = Env{{0.0, 0}, {2.1, 2}};
  c.formant_shift = 0.55;
  c.breath = 0.4;
  c.rough = 0.45;
  c.rough_rate = 4;  // slow heaving rather than a growl
  c.subharmonic = 0.4;
  c.lowpass = 2200;
  c.drive = 2.0;
  Buffer b = call(c, 811);
  // Sounds until 2.3 s, 0.2 s beyond the groan, and so sets the clip's length.
  add(b, thump(55, 28, 1.0, 0.45), 1.3, 0.7);
  return finish(b);
}

// Hiss and hum overlap from 0.25 to 0.35 s but lie far apart, noise around 1800 Hz against a tone
// near 95 Hz, so they stay distinct.
Buffer giraffe_attack() {
  Buffer b = silence(1.0);
  add(b, noise_burst(0.35, 1800, 1.0, 0.14, 901), 0.0, 1.0);  // a hissing snort
  Call hum;  // and the low hum giraffes make
  hum.seconds = 0.7;
  hum.pitch = Env{{0.0, 95}, {0.7, 85}};
  hum.amp = Env{{0.0, 0}, {0.08, 1}, {0.7, 0}};
  hum.vowels = "u";
  hum.formant_shift = 0.8;
  hum.tone = 0.5;
  hum.rough = 0.3;
  hum.rough_rate = 15;
  hum.lowpass = 1500;
  add(b, call(hum, 902), 0.25, 0.8);
  return finish(b);
}

// rough stays at its default 0, so call() applies no flutter and the hum fades smoothly under amp
// alone. The thud ends at 1.7 s, which extends the 1.5 s call.
Buffer giraffe_death() {
  Call c;
  c.seconds = 1.5;
  c.pitch = Env{{0.0, 115}, {1.5, 65}};
  c.amp = Env{{0.0, 0}, {0.15, 1}, {1.0, 0.6}, {1.5, 0}};
  c.vowels = "ou";
  c.vowel_pos = Env{{0.0, 0}, {1.5, 1}};
  c.formant_shift = 0.8;
  c.tone = 0.55;
  c.breath = 0.35;
  c.vibrato = 0.04;
  c.vibrato_rate = 3;
  c.lowpass = 1800;
  Buffer b = call(c, 911);
  add(b, thump(65, 30, 0.7, 0.3), 1.0, 0.6);
  return finish(b);
}

Buffer zebra_attack() {
  // A zebra's bark is a braying "kwa-ha-ha", pulses alternating between two pitches.
  Buffer b = silence(1.2);
  for (int k = 0; k < 5; ++k) {
    Call c;
    c.seconds = 0.15;
    // Pulses 0, 2 and 4 start at 720 Hz, 1 and 3 at 420; each drops 15 percent, to 612 or 357 Hz.
    const double f = k % 2 ? 420 : 720;
    c.pitch = Env{{0.0, f}, {0.15, f * 0.85}};
    c.amp = Env{{0.0, 0}, {0.01, 1}, {0.15, 0}};
    c.vowels = "a";
    c.formant_shift = 1.3;
    c.breath = 0.35;
    c.rough = 0.35;
    c.lowpass = 6000;
    c.drive = 2.5;
    // Pulses of 0.15 s start every 0.19 s, and the 0.04 s gaps keep them separate. The fifth plays
    // at 0.68 and ends at 0.91 s.
    add(b, call(c, 1001 + static_cast<uint64_t>(k)), 0.19 * k, 1.0 - 0.08 * k);
  }
  return finish(b);
}

// The vowel opens while the pitch falls: the shifted first formant climbs from 390 to 1040 Hz as
// the pitch drops from 820 to 290.
Buffer zebra_death() {
  Call c;
  c.seconds = 1.1;
  c.pitch = Env{{0.0, 820}, {0.2, 760}, {1.1, 290}};
  c.amp = Env{{0.0, 0}, {0.02, 1}, {0.7, 0.5}, {1.1, 0}};
  c.vowels = "ia";
  c.vowel_pos = Env{{0.0, 0}, {1.1, 1}};
  c.formant_shift = 1.3;
  c.breath = 0.3;
  c.rough = 0.5;
  c.rough_rate = 20;
  c.lowpass = 6000;
  c.drive = 2.2;
  return finish(call(c, 1011));
}

// mid copies low and high copies mid, so a change to low's length, amp, breath, rough_rate or
// drive reaches all three; only the lines after each copy set them apart. The pitches peak
// together at 0.5 s, at 92, 330 and 1300 Hz.
Buffer dino_attack() {
  // Three layers an octave and more apart make it sound larger than any living animal.
  Call low;
  low.seconds = 2.3;
  low.pitch = Env{{0.0, 55}, {0.5, 92}, {1.4, 80}, {2.3, 48}};
  low.amp = Env{{0.0, 0}, {0.2, 1}, {1.6, 0.9}, {2.3, 0}};
  low.vowels = "oao";
  low.vowel_pos = Env{{0.0, 0}, {0.5, 1}, {2.3, 2}};
  low.formant_shift = 0.45;
  low.breath = 0.35;
  low.rough = 0.8;
  low.rough_rate = 26;
  low.subharmonic = 0.6;
  low.lowpass = 2000;
  low.drive = 4.0;
  Call mid = low;
  mid.pitch = Env{{0.0, 210}, {0.5, 330}, {1.4, 290}, {2.3, 190}};
  mid.formant_shift = 0.9;
  mid.rough = 0.5;
  // Drops the half-pitch sine, which would reach 165 Hz here; high inherits the zero.
  mid.subharmonic = 0.0;
  mid.lowpass = 4000;
  Call high = mid;
  high.pitch = Env{{0.0, 850}, {0.5, 1300}, {1.4, 1150}, {2.3, 800}};
  high.formant_shift = 1.5;
  // Must keep three letters, because the inherited vowel_pos still runs from 0 to 2.
  high.vowels = "eie";
  high.lowpass = 6000;
  Buffer b = call(low, 1101);
  add(b, call(mid, 1102), 0.0, 0.6);
  add(b, call(high, 1103), 0.05, 0.18);
  // Comes after the three layers so the echo covers the whole roar.
  add(b, reverb(b, 0.7, 0.5), 0.0, 0.25);
  return finish(b);
}

Buffer dino_death() {
  Call low;
  low.seconds = 2.3;
  low.pitch = Env{{0.0, 100}, {0.4, 90}, {2.3, 38}};
  low.amp = Env{{0.0, 0}, {0.1, 1}, {1.4, 0.6}, {2.3, 0}};
  low.vowels = "aou";
  low.vowel_pos = Env{{0.0, 0}, {2.3, 2}};
  low.formant_shift = 0.45;
  low.breath = 0.4;
  low.rough = 0.6;
  low.rough_rate = 12;  // a slow gurgle
  low.subharmonic = 0.5;
  low.lowpass = 1800;
  low.drive = 3.0;
  // Keeps low's subharmonic, so this layer also sounds at half its pitch, 180 Hz under the opening
  // 360.
  Call mid = low;
  mid.pitch = Env{{0.0, 360}, {0.4, 320}, {2.3, 140}};
  mid.formant_shift = 0.9;
  mid.lowpass = 3500;
  Buffer b = call(low, 1111);
  add(b, call(mid, 1112), 0.0, 0.45);
  // The fall lasts until 2.7 s, 0.4 s after the voices stop, so the clip ends on the thud alone.
  add(b, thump(50, 25, 1.2, 0.55), 1.5, 0.8);
  return finish(b);
}

}  // namespace

// Rows hold function pointers, so building the list renders nothing; a clip is made when its make
// is called. The functions above are local to this source file, so a new one also needs a row here
// to be reachable, with a name no other clip uses, as it becomes the file stem.
std::vector<Recipe> animal_recipes() {
  return {
      {"bear_attack", "bear: huff and rough low growl", bear_attack},
      {"bear_death", "bear: falling groan into a last breath", bear_death},
      {"lion_attack", "lion: rising full roar", lion_attack},
      {"lion_death", "lion: three weakening grunts", lion_death},
      {"elephant_attack", "elephant: trunk trumpet over a chest rumble", elephant_attack},
      {"elephant_death", "elephant: sagging trumpet and a fall", elephant_death},
      {"wolf_attack", "wolf: snarl and two barks", wolf_attack},
      {"wolf_death", "wolf: two yelps and a whimper", wolf_death},
      {"wolf_howl", "wolf: long howl with room echo (ambience)", wolf_howl},
      {"rhino_attack", "rhino: snorts, grunt and charging stomps", rhino_attack},
      {"rhino_death", "rhino: heavy groan, snort and fall", rhino_death},
      {"stag_attack", "stag: two rutting roars", stag_attack},
      {"stag_death", "stag: trembling bleat", stag_death},
      {"deer_call", "wandering deer: two hoarse alarm barks and a snort (ambience)", deer_call},
      {"bull_attack", "bull: snort and bellow", bull_attack},
      {"bull_death", "bull: long falling moan", bull_death},
      {"kingkong_attack", "giant ape: chest beats and deep roar", kingkong_attack},
      {"kingkong_death", "giant ape: heaving groan and a fall", kingkong_death},
      {"giraffe_attack", "giraffe: hissing snort and low hum", giraffe_attack},
      {"giraffe_death", "giraffe: fading hum and a fall", giraffe_death},
      {"zebra_attack", "zebra: braying bark", zebra_attack},
      {"zebra_death", "zebra: falling squeal", zebra_death},
      {"dino_attack", "dinosaur: three-layer roar with echo", dino_attack},
      {"dino_death", "dinosaur: gurgling collapse", dino_death},
  };
}

}  // namespace hf::soundgen
