#pragma once
// Frame time. Scaled time stops while the global time scale is 0 (pause, level end panels);
// unscaled and real time keep running, which is what real-time waits and fades rely on.

#include <cstdint>

namespace hf {

struct Time {
  float delta = 0.0f;                  ///< Scaled seconds of the current frame. [Limit: >= 0]
  float unscaled_delta = 0.0f;         ///< Seconds of the current frame ignoring the time scale.
  double time = 0.0;                   ///< Scaled seconds since the engine started.
  double unscaled_time = 0.0;          ///< Unscaled seconds since the engine started.
  double realtime_since_startup = 0.0; ///< Real seconds since start (the clock, or the sum of fixed frame times headless).
  double time_since_scene_load = 0.0;  ///< Scaled seconds since the active scene was loaded.
  float time_scale = 1.0f;             ///< Global time scale. [Limit: >= 0]
  uint64_t frame = 0;                  ///< Frames stepped so far; the frame being stepped while it runs.
};

}  // namespace hf
