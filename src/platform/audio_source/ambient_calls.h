#pragma once
// Now and then a call: a bird in a tree, a deer in the grass. Plays one of its clips, picked at
// random, as a one-shot on the AudioSource of its own object, every min_interval..max_interval
// seconds of game time (so calls stop while the game is paused). The first call comes at a
// random point of the first interval, so a herd or a wood placed all at once does not call in
// unison. Each object draws from its own generator seeded by its path: runs repeat, and the
// calls take nothing from the engine's random numbers.
//
//   { "type": "AmbientCalls", "fields": { "clips": ["birds_01", "birds_03"],
//     "min_interval": 3, "max_interval": 9 } }

#include <vector>

#include "platform/audio_source/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"

namespace hf {

class AmbientCalls : public Component {
 public:
  std::vector<AudioClipRef> clips;  ///< One is picked at random for each call.
  float min_interval = 4.0f;        ///< Shortest wait between calls, s. [Limit: > 0]
  float max_interval = 12.0f;       ///< Longest, s. [Limit: >= min_interval]

  /// Seconds of game time until the next call.
  float next_call_in() const { return wait_; }

  static void reflect(Reflect<AmbientCalls>& r);

 protected:
  void on_created() override;
  void on_enabled() override;
  void on_frame() override;

 private:
  float interval();

  Random rng_;
  float wait_ = 0.0f;
};

}  // namespace hf
