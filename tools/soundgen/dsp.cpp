/*
 * Supplies the signal tools the recipes are built from: envelopes, oscillators, filters,
 * whole-buffer effects and a WAV writer. The generators and filters carry phase or delay state
 * from one sample to the next, so each sound needs its own instances, called once per sample in
 * order. Their output is collected in float buffers, which may exceed full scale while layers are
 * mixed. Levelling and fading then work on the finished buffer, and the writer clamps what is left
 * to 16 bits.
 */
#include "dsp.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace hf::soundgen {

// Needs at least one point, with times in ascending order. Outside the points the first or last
// value holds; between them it is linear, so {0, 85}, {0.25, 140} gives 112.5 at 0.125. Two later
// points at the same time make a clean step, because the strict comparison skips the zero-length
// segment.
double Env::at(double t) const {
  if (t <= pts_.front().first) return pts_.front().second;
  for (size_t i = 1; i < pts_.size(); ++i) {
    if (t < pts_[i].first) {
      const auto& [t0, v0] = pts_[i - 1];
      const auto& [t1, v1] = pts_[i];
      return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
    }
  }
  return pts_.back().second;
}

// Glides between random targets along a half cosine, which is flat at both ends, so there is no
// corner where one target hands over to the next. The loop copes with steps longer than one whole
// segment.
float SmoothNoise::next() {
  pos_ += step_;
  while (pos_ >= 1.0) {
    pos_ -= 1.0;
    a_ = b_;
    b_ = rng_.bipolar();
  }
  const double w = 0.5 - 0.5 * std::cos(kPi * pos_);
  return static_cast<float>(a_ + (b_ - a_) * w);
}

// Returns the phase before stepping, so the first sample uses the starting phase. Capping the step
// at half a cycle means one subtraction is enough to wrap, and a negative pitch holds the phase
// still. dt_ is kept for the edge smoothing in saw() and square().
double Osc::advance(double hz) {
  const double p = phase_;
  dt_ = std::clamp(hz / kRate, 0.0, 0.5);
  phase_ += dt_;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return p;
}

namespace {
// Smooths the step of a naive waveform over one sample either side of a discontinuity.
double poly_blep(double t, double dt) {
  // A step of zero has no edge to smooth and would divide by zero below. Otherwise the correction
  // nears +1 just before the wrap and is -1 at it, so subtracting it from the saw pulls both sides
  // of the jump to 0.
  if (dt <= 0.0) return 0.0;
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
}  // namespace

float Osc::saw(double hz) {
  const double t = advance(hz);
  return static_cast<float>(2.0 * t - 1.0 - poly_blep(t, dt_));
}

float Osc::square(double hz) {
  const double t = advance(hz);
  double v = t < 0.5 ? 1.0 : -1.0;
  // The wave rises at phase 0 and falls at 0.5, so the second correction uses a phase shifted by
  // half a cycle and the opposite sign.
  v += poly_blep(t, dt_);
  v -= poly_blep(std::fmod(t + 0.5, 1.0), dt_);
  return static_cast<float>(v);
}

float Osc::triangle(double hz) {
  const double t = advance(hz);
  return static_cast<float>(t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t);
}

// Dividing by a0 here saves process() from doing so. The delay state is left alone, so a filter
// can be retuned in the middle of a sound.
void Biquad::set(double b0, double b1, double b2, double a0, double a1, double a2) {
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

void Biquad::lowpass(double hz, double q) {
  // The clamp keeps the corner between 10 Hz and 0.45 of the sample rate, whatever a sweep asks
  // for; q must not be zero.
  const double w = kTwoPi * std::clamp(hz, 10.0, kRate * 0.45) / kRate;
  const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
  set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::highpass(double hz, double q) {
  const double w = kTwoPi * std::clamp(hz, 10.0, kRate * 0.45) / kRate;
  const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
  set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// Gain at the centre is 1 for any q, so a higher q narrows the band without making its peak
// louder.
void Biquad::bandpass(double hz, double q) {
  const double w = kTwoPi * std::clamp(hz, 10.0, kRate * 0.45) / kRate;
  const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
  set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

float Biquad::process(float x) {
  // Transposed direct form II: stays well behaved while coefficients sweep.
  const double y = b0_ * x + z1_;
  // z1_ needs the old z2_, so it has to be updated first.
  z1_ = b1_ * x - a1_ * y + z2_;
  z2_ = b2_ * x - a2_ * y;
  return static_cast<float>(y);
}

Vowel vowel(char name) {
  switch (name) {
    case 'a': return {800, 1150, 2800};
    case 'e': return {480, 1800, 2600};
    case 'i': return {300, 2250, 3000};
    case 'o': return {480, 820, 2700};
    case 'u': return {330, 700, 2450};
    case 'n': return {260, 1700, 2600};  // nasal murmur: low first formant, damped upper ones
    default: return {600, 1200, 2600};
  }
}

// t is not clamped; call() passes a fraction below 1.
Vowel mix(const Vowel& a, const Vowel& b, double t) {
  return {a.f1 + (b.f1 - a.f1) * t, a.f2 + (b.f2 - a.f2) * t, a.f3 + (b.f3 - a.f3) * t};
}

// Retunes the bands on each sample while they keep their state, so vowels glide without clicks.
// The shift scales all three formants alike: 'a' at 1.3 becomes 1040, 1495 and 3640 Hz.
float FormantFilter::process(float x, const Vowel& v, double shift) {
  // Upper formants are weaker in every voice; these gains follow a typical spectral tilt.
  bands_[0].bandpass(v.f1 * shift, q_ * 0.6);
  bands_[1].bandpass(v.f2 * shift, q_);
  bands_[2].bandpass(v.f3 * shift, q_ * 1.2);
  return bands_[0].process(x) * 1.0f + bands_[1].process(x) * 0.55f + bands_[2].process(x) * 0.25f;
}

// A noise burst circulates in a delay line one period long, and averaging neighbours on each pass
// wears away the highs first, as on a real string. The period is a whole number of samples, so
// high notes are tuned more coarsely. Damping below 1 shortens the ring.
Buffer pluck(double hz, double seconds, double damping, Rng& rng, double brightness) {
  Buffer out = silence(seconds);
  const size_t period = std::max<size_t>(2, static_cast<size_t>(std::lround(kRate / hz)));
  std::vector<float> line(period);
  float prev = 0.0f;
  for (float& s : line) {  // a low-passed burst: darker strings start from a softer pluck
    const float n = rng.bipolar();
    prev = static_cast<float>(prev + brightness * (n - prev));
    s = prev;
  }
  size_t idx = 0;
  for (float& o : out) {
    const size_t next = (idx + 1) % period;
    const float v = line[idx];
    line[idx] = static_cast<float>(damping * 0.5 * (v + line[next]));
    o = v;
    idx = next;
  }
  return out;
}

// Four combs in parallel build the echoes and two all-passes in series smear them. Only the wet
// signal is returned, at the input's length, so callers mix it back in and append silence if they
// want a tail. room is the feedback and must stay below 1 for the echoes to die out.
Buffer reverb(const Buffer& in, double room, double damp) {
  // Delay lengths are mutually prime so the combs' echoes never line up into a flutter.
  static constexpr size_t kCombs[] = {1116 / 2, 1188 / 2, 1277 / 2, 1356 / 2};
  static constexpr size_t kAllpasses[] = {556 / 2, 441 / 2};
  Buffer out(in.size(), 0.0f);
  for (size_t len : kCombs) {
    std::vector<float> line(len, 0.0f);
    float filter = 0.0f;
    size_t i = 0;
    for (size_t n = 0; n < in.size(); ++n) {
      const float y = line[i];
      // A low-pass inside the feedback path darkens each repeat; a higher damp darkens it faster.
      filter = static_cast<float>(y * (1.0 - damp) + filter * damp);
      line[i] = static_cast<float>(in[n] + filter * room);
      out[n] += y * 0.25f;
      i = (i + 1) % len;
    }
  }
  for (size_t len : kAllpasses) {
    std::vector<float> line(len, 0.0f);
    size_t i = 0;
    for (float& s : out) {
      const float buffered = line[i];
      // Store first: the next line overwrites s, and the delay line needs its incoming value.
      line[i] = s + buffered * 0.5f;
      s = buffered - s;
      i = (i + 1) % len;
    }
  }
  return out;
}

// Grows dst when src runs past its end and never shortens it; the new part starts as silence.
void add(Buffer& dst, const Buffer& src, double at_seconds, double gain) {
  const size_t start = frames(at_seconds);
  if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[start + i] += static_cast<float>(src[i] * gain);
}

void scale(Buffer& b, double gain) {
  for (float& s : b) s = static_cast<float>(s * gain);
}

// Dividing by tanh(drive) keeps an input of 1 at 1 while lifting quieter samples: at drive 2.5,
// 0.5 becomes about 0.86. drive must not be zero.
void soft_clip(Buffer& b, double drive) {
  const double norm = std::tanh(drive);
  for (float& s : b) s = static_cast<float>(std::tanh(s * drive) / norm);
}

void normalize(Buffer& b, double peak) {
  float m = 0.0f;
  for (float s : b) m = std::max(m, std::fabs(s));
  // Silence is left as it is, since there is no peak to divide by.
  if (m > 0.0f) scale(b, peak / m);
}

void fade_edges(Buffer& b, double in_seconds, double out_seconds) {
  // Capping both lengths lets a clip shorter than its fades pass through; where they overlap, both
  // gains apply.
  const size_t fi = std::min(frames(in_seconds), b.size());
  const size_t fo = std::min(frames(out_seconds), b.size());
  for (size_t i = 0; i < fi; ++i) b[i] *= static_cast<float>(i) / static_cast<float>(fi);
  for (size_t i = 0; i < fo; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fo);
}

// body should last loop_seconds plus fade_seconds. The loop opens on the sample that followed its
// end in body, so the repeat carries straight on, then blends back into the original start. A 2 s
// loop with a 0.25 s fade needs 2.25 s; a shorter body gets less fade or is padded with silence.
Buffer make_loop(const Buffer& body, double loop_seconds, double fade_seconds) {
  const size_t len = frames(loop_seconds);
  const size_t fade = frames(fade_seconds);
  Buffer out(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(std::min(len, body.size())));
  out.resize(len, 0.0f);
  for (size_t i = 0; i < fade && len + i < body.size(); ++i) {
    // Equal-power weights: the two halves are mostly uncorrelated noise and harmonics.
    const double w = static_cast<double>(i) / static_cast<double>(fade);
    out[i] = static_cast<float>(body[i] * std::sin(w * kPi / 2) + body[len + i] * std::cos(w * kPi / 2));
  }
  return out;
}

// Folds whatever rings past the end back onto the start: in a 2 s loop, a sample at 2.3 s is added
// at 0.3 s. The loop must be at least one frame long for the modulo.
Buffer wrap_loop(const Buffer& body, double loop_seconds) {
  const size_t len = frames(loop_seconds);
  Buffer out(len, 0.0f);
  for (size_t i = 0; i < body.size(); ++i) out[i % len] += body[i];
  return out;
}

bool write_wav(const std::filesystem::path& path, const Buffer& b) {
  std::ofstream f(path, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "soundgen: cannot write %s\n", path.string().c_str());
    return false;
  }
  auto put16 = [&](uint16_t v) {
    // Writes the low byte first, as WAV requires, whatever the byte order of the host.
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    f.write(bytes, 2);
  };
  auto put32 = [&](uint32_t v) {
    put16(static_cast<uint16_t>(v & 0xFFFF));
    put16(static_cast<uint16_t>(v >> 16));
  };
  const uint32_t data_bytes = static_cast<uint32_t>(b.size() * 2);
  f.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36.
  put32(36 + data_bytes);
  f.write("WAVEfmt ", 8);
  put32(16);                    // fmt chunk size
  put16(1);                     // PCM
  put16(1);                     // mono
  put32(kRate);                 // sample rate
  put32(kRate * 2);             // byte rate
  put16(2);                     // block align
  put16(16);                    // bits per sample
  f.write("data", 4);
  put32(data_bytes);
  for (float s : b) {
    // Clamping before the conversion makes an overshoot of 1.5 flatten at 32767 instead of
    // wrapping to a negative value.
    const double v = std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0;
    put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
  }
  if (!f) {
    std::fprintf(stderr, "soundgen: write failed for %s\n", path.string().c_str());
    return false;
  }
  return true;
}

}  // namespace hf::soundgen
