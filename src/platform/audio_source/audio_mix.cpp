#include "platform/audio_source/audio_mix.h"

#include <algorithm>
#include <cmath>

namespace hf {
namespace {

struct MixState {
  std::optional<Listener> listener;
  double duck_until = -1.0;  ///< Unscaled engine time the duck is held to.
  float duck = 1.0f;
  float gate = 1.0f;
  double last_step = -1.0;   ///< Unscaled time of the last step, for the envelope.
};

MixState& mix() {
  static MixState state;
  return state;
}

// Apart from the mix's state: the game sets it once at start-up, before a mix is installed.
std::function<bool()>& world_on() {
  static std::function<bool()> on;
  return on;
}

std::vector<WorldSound*>& world_sounds() {
  static std::vector<WorldSound*> sounds;
  return sounds;
}

double now() { return Engine::current().time().unscaled_time; }

void ease_duck(double t) {
  MixState& m = mix();
  const double dt = m.last_step < 0.0 ? 0.0 : std::max(0.0, t - m.last_step);
  m.last_step = t;
  const bool held = t < m.duck_until;
  const double span = 1.0 - kDuckGain;
  if (held) {
    m.duck = static_cast<float>(std::max<double>(kDuckGain, m.duck - span * dt / kDuckAttack));
  } else {
    m.duck = static_cast<float>(std::min<double>(1.0, m.duck + span * dt / kDuckRelease));
  }
}

}  // namespace

WorldSound::WorldSound() { world_sounds().push_back(this); }
WorldSound::~WorldSound() { std::erase(world_sounds(), this); }

Placement place_for(const Listener& listener, glm::vec3 at, float min_distance, float max_distance, Rolloff rolloff) {
  const glm::vec3 to = at - listener.position;
  const float d = glm::length(to);
  Placement p;
  p.gain = distance_gain(d, min_distance, max_distance, rolloff);
  // Within a hand's breadth there is no direction to speak of: centred, as the player's own
  // vehicle heard from its seat.
  p.pan = d > 0.1f ? std::clamp(glm::dot(to / d, listener.right), -1.0f, 1.0f) : 0.0f;
  return p;
}

int install_audio_mix(Engine& engine, std::function<const SceneObject*()> listener) {
  mix() = MixState{};
  return engine.add_system(SystemPhase::Late, "audio mix", [find = std::move(listener)](float) {
    MixState& m = mix();
    m.listener.reset();
    if (const SceneObject* o = find ? find() : nullptr) {
      const Transform& t = o->transform();
      m.listener = Listener{t.position(), glm::normalize(t.right())};
    }
    ease_duck(now());
    m.gate = (!world_on() || world_on()()) ? 1.0f : 0.0f;
    for (WorldSound* s : world_sounds())
      if (s->wants_placing()) s->place();
  });
}

void duck_world_sounds(double seconds) {
  if (!(seconds >= 0.0)) return;
  MixState& m = mix();
  m.duck_until = std::max(m.duck_until, now() + seconds);
}

float world_duck() { return mix().duck; }

void set_world_sounds_on(std::function<bool()> on) { world_on() = std::move(on); }

float world_gate() { return mix().gate; }

std::optional<Listener> audio_listener() { return mix().listener; }

}  // namespace hf
