#pragma once
// The car-controller kit: a car that drives on Bullet's raycast vehicle, its on-screen pedals
// and steering wheel, and a camera that follows it.
//
// A CarController sits on an object that also carries a Collider (the chassis shape) and a
// dynamic Rigidbody; it hangs four (or more) ray-cast wheels under that body. Throttle, brake
// and steering come from its pedal buttons, its on-screen wheel or the device's tilt, whichever
// the steering mode says, and from the keyboard and gamepad axes "Vertical" and "Horizontal".
// A disabled controller takes no input: the car rolls out and the brakes hold it.
//
// The game steers the kit through car_hooks(): which steering input to use every frame, what a
// pedal press does besides driving, and an accelerometer where the device has one.
//
// A looping AudioSource on the car's object is its engine: the controller sets the loop's
// pitch from the car's speed and the throttle, so the engine revs as the player presses on and
// settles to idle when the car stands.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/selectable.h"

namespace hf {

class CarPedal;
class SteeringWheel;

enum class SteeringMode : int32_t {
  kButtons = 0,  ///< Left and right pedal buttons.
  kWheel = 1,    ///< The on-screen steering wheel.
  kTilt = 2,     ///< Tilting the device (the keyboard's left and right without an accelerometer).
};

struct CarHooks {
  /// Every frame: which input steers. Without it the controller's own steering_mode holds.
  std::function<SteeringMode()> steering_mode;
  /// After each press of a pedal button or of a driving key, once the press was recorded.
  std::function<void()> pedal_pressed;
  /// Sideways tilt of the device, -1 (left) .. 1 (right), or nothing on a device without one.
  /// Without it the controller reads Input::tilt().
  std::function<std::optional<float>()> accelerometer_x;
};
CarHooks& car_hooks();

struct CarInput {
  float throttle = 0.0f;  ///< -1 full reverse .. 1 full ahead.
  float brake = 0.0f;     ///< 0..1.
  float steer = 0.0f;     ///< -1 full left .. 1 full right.
};

class CarController : public Component {
 public:
  // ---- set by the scene
  std::vector<glm::vec3> wheel_points;   ///< Suspension tops in the chassis's local space, m; the first two steer. Empty: four from wheel_base and track.
  float wheel_base = 2.6f;               ///< Front to rear axle, m (for the default wheels). [Limit: > 0]
  float track = 1.6f;                    ///< Left to right wheel, m (for the default wheels). [Limit: > 0]
  float wheel_height = 0.0f;             ///< Height of the default suspension tops, m in chassis space.
  float wheel_radius = 0.4f;             ///< m. [Limit: > 0]
  float suspension_rest = 0.35f;         ///< Rest length, m. [Limit: > 0]
  float suspension_stiffness = 30.0f;    ///< Bullet's stiffness (spring per unit mass). [Limit: > 0]
  float suspension_damping = 4.4f;       ///< Compression damping. [Limit: >= 0]
  float suspension_relaxation = 2.3f;    ///< Rebound damping. [Limit: >= 0]
  float wheel_friction = 2.5f;           ///< Tyre friction slip. [Limit: > 0]
  float roll_influence = 0.1f;           ///< Keeps a cornering car from rolling over. [Limit: 0..1]
  float max_engine_force = 4000.0f;      ///< N at each driven (rear) wheel. [Limit: >= 0]
  float max_brake_force = 120.0f;        ///< Bullet brake impulse per wheel. [Limit: >= 0]
  float idle_brake = 10.0f;              ///< Brake applied with no throttle, so a parked car stays. [Limit: >= 0]
  float max_steer_angle = 32.0f;         ///< Degrees. [Limit: 0..60]
  float steer_speed = 120.0f;            ///< How fast the front wheels turn, degrees per second. [Limit: > 0]
  SteeringMode steering_mode = SteeringMode::kButtons;
  bool keyboard = true;                  ///< Also drive from the "Vertical" and "Horizontal" axes.
  Ref<CarPedal> accelerate_pedal;
  Ref<CarPedal> brake_pedal;
  Ref<CarPedal> left_pedal;
  Ref<CarPedal> right_pedal;
  Ref<SteeringWheel> steering_wheel;
  float engine_idle_pitch = 0.8f;      ///< Engine loop's playback rate standing still. [Limit: kMinPitch..kMaxPitch]
  float engine_top_pitch = 1.6f;       ///< Its rate at engine_top_speed and above. [Limit: kMinPitch..kMaxPitch]
  float engine_top_speed = 80.0f;      ///< km/h at which the engine sounds flat out. [Limit: > 0]
  float engine_throttle_pitch = 0.15f; ///< Added with the throttle held: a press is heard before the car gets going.
  float engine_response = 4.0f;        ///< How quickly the revs follow, 1/s. [Limit: > 0]

  /// What drove the car this frame.
  const CarInput& last_input() const { return input_; }
  SteeringMode active_steering() const { return active_mode_; }
  /// Forward speed, km/h (negative backwards).
  float speed_kmh() const;
  /// Front wheel angle now, degrees, + right.
  float steer_angle() const { return steer_angle_; }
  bool has_vehicle() const { return vehicle_ != nullptr; }
  /// Gathers input as the controller would this frame (tests and the HUD use it).
  CarInput gather_input();
  /// Playback rate the engine loop is at now.
  float engine_pitch() const { return engine_pitch_; }

  CarController();
  ~CarController() override;
  static void reflect(Reflect<CarController>& r);

 protected:
  void on_frame() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  struct Vehicle;
  bool ensure_vehicle();
  void drop_vehicle();
  void apply(const CarInput& in, float dt);
  void rev_engine(float dt);

  std::unique_ptr<Vehicle> vehicle_;
  CarInput input_;
  SteeringMode active_mode_ = SteeringMode::kButtons;
  float steer_angle_ = 0.0f;
  float engine_pitch_ = 0.8f;
  bool keys_were_driving_ = false;
  bool warned_ = false;
};

/// An on-screen pedal or steering button. Held while a finger is on it.
class CarPedal : public ui::Selectable {
 public:
  enum class Kind : int32_t { kAccelerate = 0, kBrake = 1, kLeft = 2, kRight = 3 };
  Kind kind = Kind::kAccelerate;

  bool held() const { return is_pressed(); }
  /// Presses since the scene started.
  int32_t presses() const { return presses_; }

  void pointer_down(const ui::PointerEvent& e) override;
  static void reflect(Reflect<CarPedal>& r);

 private:
  int32_t presses_ = 0;
};

/// An on-screen wheel turned by dragging a finger around its centre. Its value springs back to
/// 0 once the finger lifts. Its knob, when it has one, goes round with it, so the wheel's turn
/// can be seen.
class SteeringWheel : public ui::Selectable {
 public:
  float max_turn = 180.0f;      ///< Degrees of wheel turn for full lock. [Limit: > 0]
  float return_speed = 540.0f;  ///< Degrees per second back to centre when let go. [Limit: >= 0]
  ObjectRef knob;               ///< Optional: a child with a UIRect, placed on the rim at rest; turned with the wheel.

  /// -1 full left .. 1 full right.
  float value() const;
  float angle() const { return angle_; }  ///< Degrees, + clockwise (right).

  void pointer_down(const ui::PointerEvent& e) override;
  void pointer_move(const ui::PointerEvent& e) override;
  void pointer_up(const ui::PointerEvent& e, bool inside) override;
  static void reflect(Reflect<SteeringWheel>& r);

 protected:
  void on_frame() override;

 private:
  void place_knob();

  std::optional<int> finger_;
  std::optional<glm::vec2> knob_rest_;  ///< The knob's anchored position at rest.
  float grab_angle_ = 0.0f;   ///< Finger's angle about the centre when it landed, degrees.
  float angle_at_grab_ = 0.0f;
  float angle_ = 0.0f;
};

/// Follows a target from behind and above, easing towards it so bumps do not shake the view.
class CarCamera : public Component {
 public:
  ObjectRef target;
  float distance = 7.0f;            ///< Behind the target, m. [Limit: > 0]
  float height = 2.8f;              ///< Above the target, m.
  float look_height = 1.0f;         ///< Point above the target's origin looked at, m.
  float position_damping = 6.0f;    ///< 1/s; higher follows tighter. [Limit: > 0]

  /// Where the camera wants to be for the target's current pose.
  glm::vec3 wanted_position() const;
  /// Jumps to the wanted pose at once (a cut to this camera).
  void snap();

  static void reflect(Reflect<CarCamera>& r);

 protected:
  void on_enabled() override { snap(); }
  void on_late_frame() override;
};

}  // namespace hf

HF_ENUM_NAMES(hf::SteeringMode, {"buttons", 0}, {"wheel", 1}, {"tilt", 2});
HF_ENUM_NAMES(hf::CarPedal::Kind, {"accelerate", 0}, {"brake", 1}, {"left", 2}, {"right", 3});
