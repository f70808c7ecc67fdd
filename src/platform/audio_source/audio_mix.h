#pragma once
// The mix of world sounds: where the listener is, and how loud the world is under a voice-over.
// install_audio_mix adds a Late-phase step (after cameras have moved) that places every
// spatial AudioSource for the listener, so a roar behind and to the left is heard there, and
// eases the duck. The listener is whatever object the app names, in the game the camera on
// screen; with none, spatial sources play as if at the listener.

#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/spatial.h"
#include "platform/core/engine.h"

namespace hf {

/// Gain of world sounds under a voice-over: about -7 dB, enough for a voice to sit on top of
/// an engine and birds without the world dropping out.
inline constexpr float kDuckGain = 0.45f;
/// Seconds to dip and to come back. A fast dip so the first syllable is clear, a slower return
/// so the world swells back rather than jumping.
inline constexpr double kDuckAttack = 0.08;
inline constexpr double kDuckRelease = 0.5;

struct Listener {
  glm::vec3 position{0.0f};
  glm::vec3 right{1.0f, 0.0f, 0.0f};  ///< Unit; a sound on this side pans right.
};

/// A sound in the world as the mix sees it. Each one joins the mix while it lives, in the order
/// they were made, and the mix step places those that ask to be placed; `AudioSource` is one.
/// The mix owns this so that it needs nothing of the component above it.
class WorldSound {
 public:
  WorldSound(const WorldSound&) = delete;
  WorldSound& operator=(const WorldSound&) = delete;

  /// Whether this step should place it (a spatial source, alive, active and enabled).
  virtual bool wants_placing() const = 0;
  /// Places it for the listener, the duck and the sound switch as of the last mix step.
  virtual void place() = 0;

 protected:
  WorldSound();
  virtual ~WorldSound();
};

/// Installs the step; `listener` is asked for the hearing object every frame (null for none).
/// Starts with no duck and no listener. Returns the system's id.
int install_audio_mix(Engine& engine, std::function<const SceneObject*()> listener);

/// Dips world (spatial) sounds to kDuckGain for `seconds` of real time from now, easing in and
/// out. A second call while ducked extends it. [Limit: seconds >= 0]
void duck_world_sounds(double seconds);
/// The duck's gain now, kDuckGain..1.
float world_duck();
/// Whether world (spatial) sounds are heard at all: the game's sound switch, which silences
/// engines and animal calls as well as its own effects. Asked at every mix step and kept until
/// replaced (installing the mix keeps it); with none set they always are.
void set_world_sounds_on(std::function<bool()> on);
/// 1 while world sounds are on as of the last mix step, 0 while they are switched off.
float world_gate();
/// The listener as of the last mix step, if there was one.
std::optional<Listener> audio_listener();

/// Gain and pan of a sound at `at` for `listener`, before the duck.
struct Placement {
  float gain = 1.0f;
  float pan = 0.0f;
};
Placement place_for(const Listener& listener, glm::vec3 at, float min_distance, float max_distance, Rolloff rolloff);

}  // namespace hf
