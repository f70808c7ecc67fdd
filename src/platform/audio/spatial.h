#pragma once
// How loud a sound in the world is for the listener, and how it is split between the ears. The
// audio sources compute a placement (a gain from distance, a pan from direction) with these and
// hand it to the backend, which applies it to everything the source plays. Plain functions, so
// the curves are the same on every backend and can be checked without a device.

#include <cstdint>

namespace hf {

/// How a sound fades between its minimum and maximum distance.
enum class Rolloff : int32_t {
  kLogarithmic = 0,  ///< Inverse-distance, the way sound falls off outdoors, eased to 0 at max.
  kLinear = 1,       ///< A straight line from full at min to silence at max.
};

/// Gain of a sound `distance` m from the listener: 1 within `min_distance`, 0 at and beyond
/// `max_distance`. A max not beyond min is taken as min plus a metre, so bad data still fades.
float distance_gain(float distance, float min_distance, float max_distance, Rolloff rolloff);

/// Share of the far ear that a sound hard to one side loses. Not 1: outdoors a sound on the
/// right still reaches the left ear, and a fully one-sided sound tires the ears in headphones.
inline constexpr float kPanDepth = 0.75f;

struct StereoGains {
  float left = 1.0f;   ///< 0..1.
  float right = 1.0f;  ///< 0..1.
};

/// Ear gains for `pan` -1 (hard left) .. 1 (hard right). The near ear stays at 1 and the far
/// one falls to 1 - kPanDepth, so a sound keeps its loudness wherever it is placed.
StereoGains stereo_gains(float pan);

/// Playback rates a source's own loop may be set to: two octaves down to two up is far more
/// than any engine needs, and keeps the resampler's step bounded.
inline constexpr float kMinPitch = 0.25f;
inline constexpr float kMaxPitch = 4.0f;

}  // namespace hf
