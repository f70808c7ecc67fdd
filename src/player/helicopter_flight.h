#pragma once
// Flies the player's helicopter while the mode switcher says it is being flown: the helicopter
// stick (the joystick kit's stick named by stick_name) pushes it forward and back and turns it.
// Its height is not ours: the level introduction's climb-rate rule moves it while the altitude
// lever is pushed off its rest and holds it between 30 and 90 m (Introduction_Scene_Controller).
// On a desktop the move keys and the left gamepad stick fly it too, and Space / Left Ctrl (or
// the gamepad triggers) hold the altitude lever up or down as a finger would, letting it back
// to rest when released. It eases towards what it is asked, so it banks into turns.
// Its rotor_sound (a looping AudioSource) works harder, and sounds it, the faster the
// helicopter flies and climbs.

#include <string>

#include <glm/glm.hpp>

#include "platform/audio_source/audio_source.h"
#include "platform/core/engine.h"
#include "platform/kits/joystick/joystick_events.h"
#include "platform/ui/slider.h"

class Helicopter_Flight : public hf::Component {
 public:
  std::string stick_name = "HeliStick";       ///< The helicopter stick's name in the joystick kit.
  hf::Ref<hf::ui::ScrollBar> altitude_slider; ///< The altitude lever the desktop keys push; rest 0.5.
  float max_speed = 24.0f;      ///< Forward speed at full stick, m/s. [Limit: >= 0]
  float turn_speed = 60.0f;     ///< Turn at full sideways stick, degrees per second. [Limit: >= 0]
  float response = 1.8f;        ///< How quickly speed follows the stick, 1/s. [Limit: > 0]
  float bank_degrees = 12.0f;   ///< Lean into a full turn or a full-speed dash, degrees.
  glm::vec2 area_min{-1000.0f, -1000.0f};  ///< The level's edges (x, z), m: it stays over the level.
  glm::vec2 area_max{1000.0f, 1000.0f};
  bool desktop_controls = true;
  hf::Ref<hf::AudioSource> rotor_sound;  ///< The rotor's loop; its pitch follows the flying.
  float rotor_idle_pitch = 0.9f;  ///< Rotor loop's playback rate in a hover. [Limit: kMinPitch..kMaxPitch]
  float rotor_top_pitch = 1.2f;   ///< Its rate at full speed and full climb together. [Limit: kMinPitch..kMaxPitch]

  /// The stick as last reported, x right, y forward.
  glm::vec2 stick() const { return stick_; }
  float speed() const { return speed_; }         ///< Forward speed now, m/s.
  float yaw() const { return yaw_; }             ///< Heading, degrees.
  /// One flight step of `dt` seconds with the stick at `stick` (tests drive it directly).
  void fly(glm::vec2 stick, float dt);
  /// Flown now: the mode switcher says so, or there is none.
  bool being_flown() const;
  /// Playback rate the rotor loop is at now.
  float rotor_pitch() const { return rotor_pitch_; }

  static void reflect(hf::Reflect<Helicopter_Flight>& r);

 protected:
  void on_first_run() override;
  void on_enabled() override;
  void on_disabled() override;
  void on_destroyed() override;
  void on_frame() override;

 private:
  void unsubscribe();
  void spin_rotor(float dt);

  glm::vec2 stick_{0.0f};
  float speed_ = 0.0f;
  float turn_ = 0.0f;
  float yaw_ = 0.0f;
  bool keys_hold_lever_ = false;  ///< An altitude key held the lever off its rest last frame.
  float rotor_pitch_ = 0.9f;
  float last_height_ = 0.0f;
  hf::joystick::SubscriptionId move_id_ = 0;
  hf::joystick::SubscriptionId end_id_ = 0;
};
