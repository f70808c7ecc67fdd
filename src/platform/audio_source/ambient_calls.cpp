/*
 * Counts wait_ down by each frame's delta and, when it runs out, plays a random clip through the
 * AudioSource on the same object. The generator is seeded before the first wait is drawn from it,
 * so that wait repeats from run to run. The component keeps no pointer to the source but looks it
 * up for each call.
 */
#include "platform/audio_source/ambient_calls.h"

#include <algorithm>
#include <functional>

#include <spdlog/spdlog.h>

namespace hf {

void AmbientCalls::reflect(Reflect<AmbientCalls>& r) {
  r.field("clips", &AmbientCalls::clips)
      .field("min_interval", &AmbientCalls::min_interval)
      .field("max_interval", &AmbientCalls::max_interval);
}

void AmbientCalls::on_created() {
  rng_.seed(std::hash<std::string>{}(object().path()));
  if (object().get_component<AudioSource>() == nullptr)
    spdlog::warn("{}: AmbientCalls needs an AudioSource on its object; it stays quiet", object().path());
  if (!(min_interval > 0.0f) || max_interval < min_interval)
    spdlog::warn("{}: AmbientCalls interval {} .. {} s is out of order; calls come every {} s", object().path(),
                 min_interval, max_interval, std::max(min_interval, 0.5f));
}

float AmbientCalls::interval() {
  const float lo = std::max(min_interval, 0.5f);
  return rng_.range(lo, std::max(max_interval, lo));
}

void AmbientCalls::on_enabled() { wait_ = rng_.value() * interval(); }

void AmbientCalls::on_frame() {
  wait_ -= engine().time().delta;
  if (wait_ > 0.0f) return;
  // Added to the overshoot, not set: a wait that ended at -0.02 with a 5 s draw becomes 4.98.
  wait_ += interval();
  if (clips.empty()) return;
  if (AudioSource* source = object().get_component<AudioSource>())
    source->play_one_shot(clips[static_cast<size_t>(rng_.range(0, static_cast<int>(clips.size())))]);
}

}  // namespace hf
