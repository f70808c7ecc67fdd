#include "player/helicopter_flight.h"

#include <algorithm>
#include <cmath>

#include "core/Game_Controller.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/world/collider.h"
#include "player/GPButtonsHandler.h"

namespace {
/// The altitude lever's rest, where the climb-rate rule leaves the height alone; its ends climb
/// and descend at full rate.
constexpr float kLeverRest = 0.5f;
/// The climb-rate rule's rate, m/s: the rotor works hardest climbing this fast.
constexpr float kLeverClimbRate = 10.0f;
constexpr std::string_view kUpKeys[] = {"Space", "Gamepad Right Trigger"};
constexpr std::string_view kDownKeys[] = {"Left Ctrl", "Gamepad Left Trigger"};
// How quickly the rotor's sound follows the flying, 1/s: a turbine spools up over a second or
// so, it does not jump.
constexpr float kRotorResponse = 1.5f;
// Forward speed weighs more than climbing in how hard the rotor sounds: a dash is the loudest.
constexpr float kRotorSpeedShare = 0.7f;
}  // namespace

void Helicopter_Flight::reflect(hf::Reflect<Helicopter_Flight>& r) {
  r.field("stick_name", &Helicopter_Flight::stick_name)
      .field("altitude_slider", &Helicopter_Flight::altitude_slider)
      .field("max_speed", &Helicopter_Flight::max_speed)
      .field("turn_speed", &Helicopter_Flight::turn_speed)
      .field("response", &Helicopter_Flight::response)
      .field("bank_degrees", &Helicopter_Flight::bank_degrees)
      .field("area_min", &Helicopter_Flight::area_min)
      .field("area_max", &Helicopter_Flight::area_max)
      .field("desktop_controls", &Helicopter_Flight::desktop_controls)
      .field("rotor_sound", &Helicopter_Flight::rotor_sound)
      .field("rotor_idle_pitch", &Helicopter_Flight::rotor_idle_pitch)
      .field("rotor_top_pitch", &Helicopter_Flight::rotor_top_pitch);
}

void Helicopter_Flight::on_first_run() {
  yaw_ = transform().euler_angles().y;
  last_height_ = transform().position().y;
  rotor_pitch_ = rotor_idle_pitch;
}

void Helicopter_Flight::spin_rotor(float dt) {
  if (dt <= 0.0f) return;
  const float height = transform().position().y;
  const float climb = std::min(std::fabs(height - last_height_) / dt / kLeverClimbRate, 1.0f);
  last_height_ = height;
  const float dash = max_speed > 0.0f ? std::min(std::fabs(speed_) / max_speed, 1.0f) : 0.0f;
  const float effort = kRotorSpeedShare * dash + (1.0f - kRotorSpeedShare) * climb;
  const float wanted = rotor_idle_pitch + (rotor_top_pitch - rotor_idle_pitch) * effort;
  rotor_pitch_ += (wanted - rotor_pitch_) * (1.0f - std::exp(-kRotorResponse * dt));
  if (hf::AudioSource* rotor = rotor_sound.get(); rotor != nullptr && rotor->loop) rotor->set_pitch(rotor_pitch_);
}

void Helicopter_Flight::on_enabled() {
  unsubscribe();
  const hf::Ref<Helicopter_Flight> self(this);
  move_id_ = hf::joystick::subscribe_move([self](const hf::joystick::JoystickMove& m) {
    if (Helicopter_Flight* h = self.get(); h != nullptr && m.joystick_name == h->stick_name) h->stick_ = m.axis;
  });
  end_id_ = hf::joystick::subscribe_move_end([self](const hf::joystick::JoystickMove& m) {
    if (Helicopter_Flight* h = self.get(); h != nullptr && m.joystick_name == h->stick_name) h->stick_ = {};
  });
}

void Helicopter_Flight::on_disabled() { unsubscribe(); }
void Helicopter_Flight::on_destroyed() { unsubscribe(); }

void Helicopter_Flight::unsubscribe() {
  hf::joystick::unsubscribe(move_id_);
  hf::joystick::unsubscribe(end_id_);
  move_id_ = end_id_ = 0;
  stick_ = {};
}

bool Helicopter_Flight::being_flown() const {
  const GPButtonsHandler* gp = Game_Controller::Instance().ref_gpButtonsHandler.get();
  return gp == nullptr || gp->flying();
}

void Helicopter_Flight::fly(glm::vec2 stick, float dt) {
  if (dt <= 0.0f) return;
  stick = glm::clamp(stick, glm::vec2(-1.0f), glm::vec2(1.0f));
  const float follow = 1.0f - std::exp(-response * dt);
  speed_ += (stick.y * max_speed - speed_) * follow;
  turn_ += (stick.x - turn_) * follow;
  yaw_ = std::fmod(yaw_ + turn_ * turn_speed * dt, 360.0f);

  glm::vec3 pos = transform().position();
  const float heading = glm::radians(yaw_);
  pos += glm::vec3(std::sin(heading), 0.0f, std::cos(heading)) * (speed_ * dt);
  pos.x = std::clamp(pos.x, area_min.x, area_max.x);
  pos.z = std::clamp(pos.z, area_min.y, area_max.y);
  transform().set_position(pos);
  const float pitch = max_speed > 0.0f ? bank_degrees * speed_ / max_speed : 0.0f;
  transform().set_rotation(hf::quat_from_euler_degrees({pitch, yaw_, -bank_degrees * turn_}));
}

void Helicopter_Flight::on_frame() {
  if (!being_flown()) {
    speed_ = turn_ = 0.0f;
    spin_rotor(engine().time().delta);
    return;
  }
  // A helicopter held up by code must not also fall under gravity.
  if (hf::Rigidbody* rb = object().get_component<hf::Rigidbody>(); rb != nullptr && !rb->is_kinematic)
    rb->set_kinematic(true);
  const float dt = engine().time().delta;
  glm::vec2 stick = stick_;
  hf::Input* in = desktop_controls ? hf::services().input : nullptr;
  if (in != nullptr) {
    stick.x += in->axis("Horizontal");
    stick.y += in->axis("Vertical");
    float climb = 0.0f;
    for (std::string_view k : kUpKeys) climb += in->key(k) ? 1.0f : 0.0f;
    for (std::string_view k : kDownKeys) climb -= in->key(k) ? 1.0f : 0.0f;
    // A key holds the lever at its end while it is down and lets go of it, back to rest, when
    // released: the same as a finger on the lever, whose release the introduction answers.
    if (hf::ui::ScrollBar* s = altitude_slider.get()) {
      if (climb != 0.0f) s->set_value(std::clamp(kLeverRest + kLeverRest * climb, 0.0f, 1.0f));
      else if (keys_hold_lever_) s->set_value(kLeverRest);
    }
    keys_hold_lever_ = climb != 0.0f;
  }
  fly(stick, dt);
  spin_rotor(dt);
}
