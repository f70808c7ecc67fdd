/*
 * Drives a car on Bullet's raycast vehicle, together with the on-screen pedals and wheel that feed
 * it and a camera that follows it. Each frame the controller gathers input, makes sure a vehicle
 * exists for the body its Collider currently has, then sets steering, engine force and brakes per
 * wheel and adjusts the engine sound's pitch. The car itself moves when the physics world steps
 * and runs the registered action. Pedals and steering wheel only hold state for the controller to
 * read, while the shared hooks let the game override steering mode and tilt and hear of presses.
 */
#include "platform/kits/car/car_kit.h"

#include <algorithm>
#include <cmath>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#include <spdlog/spdlog.h>

#include "platform/audio_source/audio_source.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/world/collider.h"

namespace hf {

namespace {

// Bullet's own default of 6000 N cannot hold up a car of a tonne and more on four springs.
constexpr float kMaxSuspensionForce = 60000.0f;
// Below this speed the brake pedal reverses instead of braking, as car games do.
constexpr float kReverseBelowKmh = 2.0f;
constexpr float kMetresPerSecondToKmh = 3.6f;

// Wheels see the ground and everything solid, but never the chassis they hang from nor a
// trigger volume: the car must not ride on its own body or on an invisible pick-up zone.
class GroundRaycaster final : public btVehicleRaycaster {
 public:
  GroundRaycaster(btDynamicsWorld& world, const btCollisionObject* chassis) : world_(world), chassis_(chassis) {}

  // A non-null return tells btRaycastVehicle that the wheel touches something. The hit fraction,
  // from 0 at the start of the ray to 1 at its end, gives it the current suspension length.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
      Callback(const btVector3& a, const btVector3& b, const btCollisionObject* self)
          : ClosestRayResultCallback(a, b), self_(self) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Filtering happens during the ray test, not on its result, so a ray that crosses a
        // trigger carries on to the ground behind it instead of ending with no contact.
        if (o == self_ || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
      }
      const btCollisionObject* self_;
    } cb(from, to, chassis_);
    world_.rayTest(from, to, cb);
    if (!cb.hasHit() || cb.m_collisionObject == nullptr) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.safeNormalize();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }

 private:
  btDynamicsWorld& world_;
  const btCollisionObject* chassis_;
};

// Steps the vehicle only while its chassis body still exists: the Collider that owns the body
// may be disabled or rebuilt in the middle of a frame, before this controller hears of it.
class GuardedAction final : public btActionInterface {
 public:
  GuardedAction(PhysicsWorld& physics, BodyHandle body, btRaycastVehicle& vehicle)
      : physics_(physics), body_(body), vehicle_(vehicle) {}
  void updateAction(btCollisionWorld* world, btScalar dt) override {
    // The vehicle keeps a raw pointer to the chassis, so stepping it after the body is gone would
    // touch freed memory.
    if (physics_.is_alive(body_)) vehicle_.updateAction(world, dt);
  }
  void debugDraw(btIDebugDraw*) override {}

 private:
  PhysicsWorld& physics_;
  BodyHandle body_;
  btRaycastVehicle& vehicle_;
};

// Steps towards the target without overshooting: from 10 to 4 with a step of 2 gives 8, while from
// 5 to 4 gives exactly 4.
float move_towards(float current, float target, float max_step) {
  if (std::fabs(target - current) <= max_step) return target;
  return current + (target > current ? max_step : -max_step);
}

// Brings an angle into the range from -180 up to 180: 350 becomes -10 and -190 becomes 170. fmod
// keeps the sign of its input, hence the extra 360 for negative remainders.
float wrap180(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0.0f) degrees += 360.0f;
  return degrees - 180.0f;
}

}  // namespace

// One set of hooks, created on first use and shared by all cars and pedals. A hook may be left
// unset, so callers test it before calling.
CarHooks& car_hooks() {
  static CarHooks hooks;
  return hooks;
}

// One built vehicle, tied to the physics world and body it was made for; ensure_vehicle compares
// both to notice when it has gone stale.
struct CarController::Vehicle {
  PhysicsWorld* physics = nullptr;
  BodyHandle body;
  btRaycastVehicle::btVehicleTuning tuning;
  // Keep this order: the vehicle points at the raycaster and the action refers to the vehicle, and
  // members are destroyed last to first.
  std::unique_ptr<GroundRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  std::unique_ptr<GuardedAction> action;
  size_t steered = 2;  ///< Wheels 0..steered-1 steer; the others drive.
};

void CarController::reflect(Reflect<CarController>& r) {
  r.field("wheel_points", &CarController::wheel_points)
      .field("wheel_base", &CarController::wheel_base)
      .field("track", &CarController::track)
      .field("wheel_height", &CarController::wheel_height)
      .field("wheel_radius", &CarController::wheel_radius)
      .field("suspension_rest", &CarController::suspension_rest)
      .field("suspension_stiffness", &CarController::suspension_stiffness)
      .field("suspension_damping", &CarController::suspension_damping)
      .field("suspension_relaxation", &CarController::suspension_relaxation)
      .field("wheel_friction", &CarController::wheel_friction)
      .field("roll_influence", &CarController::roll_influence)
      .field("max_engine_force", &CarController::max_engine_force)
      .field("max_brake_force", &CarController::max_brake_force)
      .field("idle_brake", &CarController::idle_brake)
      .field("max_steer_angle", &CarController::max_steer_angle)
      .field("steer_speed", &CarController::steer_speed)
      .field("steering_mode", &CarController::steering_mode)
      .field("keyboard", &CarController::keyboard)
      .field("accelerate_pedal", &CarController::accelerate_pedal)
      .field("brake_pedal", &CarController::brake_pedal)
      .field("left_pedal", &CarController::left_pedal)
      .field("right_pedal", &CarController::right_pedal)
      .field("steering_wheel", &CarController::steering_wheel)
      .field("engine_idle_pitch", &CarController::engine_idle_pitch)
      .field("engine_top_pitch", &CarController::engine_top_pitch)
      .field("engine_top_speed", &CarController::engine_top_speed)
      .field("engine_throttle_pitch", &CarController::engine_throttle_pitch)
      .field("engine_response", &CarController::engine_response);
}

CarController::CarController() = default;
CarController::~CarController() { drop_vehicle(); }

// Returns true when a vehicle matching the current world and body exists, building one if needed.
// The wheel layout, suspension and friction fields are read only while building, so changing them
// later has no effect until the vehicle is rebuilt.
bool CarController::ensure_vehicle() {
  PhysicsWorld* physics = services().physics;
  Collider* collider = object().get_component<Collider>();
  // A missing or disabled Collider yields the empty handle, which differs from the stored one and
  // so drops the old vehicle below.
  const BodyHandle body = collider != nullptr && collider->active_and_enabled() ? collider->body() : BodyHandle{};
  if (vehicle_ && (vehicle_->physics != physics || vehicle_->body != body)) drop_vehicle();
  if (vehicle_) return true;
  if (physics == nullptr || body == BodyHandle{}) {
    // Runs each frame while the body is missing, so the flag limits it to one warning until a body
    // has been found again.
    if (!warned_)
      spdlog::warn("{}: the car needs a physics world and a Collider with a body on its object", object().path());
    warned_ = true;
    return false;
  }
  btRigidBody* chassis = physics->native_body(body);
  if (chassis == nullptr) return false;
  warned_ = false;

  auto v = std::make_unique<Vehicle>();
  v->physics = physics;
  v->body = body;
  v->tuning.m_suspensionStiffness = suspension_stiffness;
  // Bullet's compression value damps the spring as it is pushed in and its damping value as it
  // extends again, so suspension_damping feeds the first and suspension_relaxation the second.
  v->tuning.m_suspensionCompression = suspension_damping;
  v->tuning.m_suspensionDamping = suspension_relaxation;
  v->tuning.m_frictionSlip = wheel_friction;
  v->tuning.m_maxSuspensionForce = kMaxSuspensionForce;
  btDiscreteDynamicsWorld& world = physics->native_world();
  v->raycaster = std::make_unique<GroundRaycaster>(world, chassis);
  v->vehicle = std::make_unique<btRaycastVehicle>(v->tuning, chassis, v->raycaster.get());
  // Axis indices for right, up and forward: X, Y and Z.
  v->vehicle->setCoordinateSystem(0, 1, 2);

  std::vector<glm::vec3> points = wheel_points;
  // Without explicit points the wheels form a rectangle, front pair first: a wheel base of 2.6 and
  // a track of 1.5 give x of 0.75 and z of 1.3 either side of the centre. Custom points must also
  // list the steered wheels first, since steering goes by index.
  if (points.empty()) {
    const float z = wheel_base * 0.5f;
    const float x = track * 0.5f;
    points = {{-x, wheel_height, z}, {x, wheel_height, z}, {-x, wheel_height, -z}, {x, wheel_height, -z}};
  }
  const btVector3 down(0, -1, 0);
  // With +Z forward and +Y up the axle must point to -X for a positive engine force to drive
  // the car forwards and a positive steering angle to turn it right.
  const btVector3 axle(-1, 0, 0);
  for (size_t i = 0; i < points.size(); ++i) {
    const glm::vec3& p = points[i];
    btWheelInfo& w = v->vehicle->addWheel(btVector3(p.x, p.y, p.z), down, axle, suspension_rest, wheel_radius,
                                          v->tuning, i < v->steered);
    // Set at once because the reference points into Bullet's wheel array, which may move when the
    // next wheel is added.
    w.m_rollInfluence = roll_influence;
  }
  v->action = std::make_unique<GuardedAction>(*physics, body, *v->vehicle);
  // The world stores only the raw pointer, so drop_vehicle has to remove the action before freeing
  // it.
  world.addAction(v->action.get());
  vehicle_ = std::move(v);
  return true;
}

// May be called repeatedly; with no vehicle it does nothing, so on_destroyed and the destructor
// can both use it.
void CarController::drop_vehicle() {
  if (!vehicle_) return;
  // A world that is gone (or replaced) took its actions with it.
  if (services().physics == vehicle_->physics && vehicle_->physics != nullptr)
    vehicle_->physics->native_world().removeAction(vehicle_->action.get());
  vehicle_.reset();
}

// Signed speed along the car's forward axis: 10 m/s ahead gives 36, rolling back gives a negative
// value, and sideways sliding adds nothing. Without a live vehicle it is 0.
float CarController::speed_kmh() const {
  if (!vehicle_ || !vehicle_->physics->is_alive(vehicle_->body)) return 0.0f;
  const auto v = vehicle_->physics->get_linear_velocity(vehicle_->body);
  if (!v) return 0.0f;
  return glm::dot(*v, transform().forward()) * kMetresPerSecondToKmh;
}

// Merges pedals, keys and the chosen steering control into one input, where a negative throttle
// means reverse.
CarInput CarController::gather_input() {
  CarInput in;
  const CarHooks& hooks = car_hooks();
  active_mode_ = hooks.steering_mode ? hooks.steering_mode() : steering_mode;
  const float speed = speed_kmh();

  // At 30 km/h this brakes; at 2 km/h or less, or when already rolling back, it reverses. Taking
  // the minimum lets reverse win over an accelerate pedal held at the same time.
  auto brake_or_reverse = [&](float amount) {
    if (speed > kReverseBelowKmh) in.brake = std::max(in.brake, amount);
    else in.throttle = std::min(in.throttle, -amount);
  };
  if (CarPedal* p = accelerate_pedal.get(); p != nullptr && p->held()) in.throttle = 1.0f;
  if (CarPedal* p = brake_pedal.get(); p != nullptr && p->held()) brake_or_reverse(1.0f);

  float keys_steer = 0.0f;
  Input* device = keyboard ? services().input : nullptr;
  bool keys_driving = false;
  if (device != nullptr) {
    const float vertical = device->axis("Vertical");
    if (vertical > 0.0f) in.throttle = std::max(in.throttle, vertical);
    if (vertical < 0.0f) brake_or_reverse(-vertical);
    keys_steer = device->axis("Horizontal");
    // Compared with the last frame below, so the hook fires once when a key goes down and not
    // again while it is held.
    keys_driving = vertical != 0.0f;
  }
  // A key press wakes the car like a pedal press does (the game may hold the car until then).
  if (keys_driving && !keys_were_driving_ && hooks.pedal_pressed) hooks.pedal_pressed();
  keys_were_driving_ = keys_driving;

  switch (active_mode_) {
    case SteeringMode::kButtons: {
      const CarPedal* l = left_pedal.get();
      const CarPedal* r = right_pedal.get();
      // Holding both buttons cancels out to 0.
      in.steer = (r != nullptr && r->held() ? 1.0f : 0.0f) - (l != nullptr && l->held() ? 1.0f : 0.0f);
      break;
    }
    case SteeringMode::kWheel:
      if (const SteeringWheel* w = steering_wheel.get()) in.steer = w->value();
      break;
    case SteeringMode::kTilt: {
      // The device's own tilt unless the game supplies one.
      const Input* sensors = services().input;
      std::optional<float> tilt = hooks.accelerometer_x ? hooks.accelerometer_x()
                                  : sensors != nullptr  ? sensors->tilt()
                                                        : std::nullopt;
      // A tilt reading replaces the keys, which steer only when there is none. Clearing keys_steer
      // next stops them from being added twice, which would turn 0.5 into 1.
      in.steer = tilt ? std::clamp(*tilt, -1.0f, 1.0f) : keys_steer;
      keys_steer = 0.0f;  // the keys already are the tilt
      break;
    }
  }
  // Keys add to the buttons or the wheel: a wheel at 0.7 with keys at -1 gives -0.3.
  if (keys_steer != 0.0f) in.steer = std::clamp(in.steer + keys_steer, -1.0f, 1.0f);
  return in;
}

// Needs the vehicle that ensure_vehicle has just confirmed. The steering angle is kept in degrees
// and turns at a limited rate: at 60 degrees per second, a frame of 0.1 s moves it by at most 6.
void CarController::apply(const CarInput& in, float dt) {
  btRaycastVehicle& v = *vehicle_->vehicle;
  steer_angle_ = move_towards(steer_angle_, in.steer * max_steer_angle, steer_speed * dt);
  const float engine = in.throttle * max_engine_force;
  // A pressed brake scales the full force, coasting applies idle_brake, and throttle in either
  // direction releases the brakes.
  const float brake = in.brake > 0.0f ? in.brake * max_brake_force : (in.throttle == 0.0f ? idle_brake : 0.0f);
  for (int i = 0; i < v.getNumWheels(); ++i) {
    const bool steers = static_cast<size_t>(i) < vehicle_->steered;
    v.setSteeringValue(steers ? glm::radians(steer_angle_) : 0.0f, i);
    // Each driven wheel gets the whole engine force, so a four-wheeled car is pushed with twice
    // max_engine_force. With two wheels or fewer all of them steer and none drives.
    v.applyEngineForce(steers ? 0.0f : engine, i);
    v.setBrake(brake, i);
  }
  // Bullet lets a resting body fall asleep and then ignores wheel forces, so throttle or steering
  // has to wake it.
  if (engine != 0.0f || in.steer != 0.0f) v.getRigidBody()->activate(true);
}

void CarController::rev_engine(float dt) {
  AudioSource* sound = object().get_component<AudioSource>();
  const float top = engine_top_speed > 0.0f ? engine_top_speed : 1.0f;
  const float load = std::min(std::fabs(speed_kmh()) / top, 1.0f);
  // Pitch rises with speed and throttle: idle 0.8, top 2.0, half of top speed and full throttle
  // worth 0.2 give 0.8 + 0.6 + 0.2 = 1.6.
  const float wanted = engine_idle_pitch + (engine_top_pitch - engine_idle_pitch) * load +
                       engine_throttle_pitch * std::fabs(input_.throttle);
  // Exponential smoothing, so the pitch settles at the same pace at any frame rate. The floor of
  // 0.01 keeps it approaching the target when engine_response is zero or negative.
  engine_pitch_ += (wanted - engine_pitch_) * (1.0f - std::exp(-std::max(engine_response, 0.01f) * dt));
  if (sound != nullptr && sound->loop) sound->set_pitch(engine_pitch_);
}

void CarController::on_frame() {
  // Input is gathered before the vehicle check, so a key press reaches the pedal hook even while
  // the car has no body. Speed then reads as 0, and the brake counts as reverse.
  input_ = gather_input();
  if (!ensure_vehicle()) return;
  apply(input_, engine().time().delta);
  rev_engine(engine().time().delta);
}

void CarController::on_disabled() {
  // Clearing the key state means a key still held when the car is enabled again counts as a new
  // press.
  input_ = CarInput{};
  keys_were_driving_ = false;
  // Nobody at the wheel: the engine ticks over, whatever it was doing when the driver got out.
  engine_pitch_ = engine_idle_pitch;
  if (AudioSource* sound = object().get_component<AudioSource>(); sound != nullptr && sound->loop)
    sound->set_pitch(engine_pitch_);
  // The vehicle stays in the world so the car keeps standing on its springs. Bullet holds on to
  // the last wheel forces, so without this reset the car would drive on by itself.
  if (vehicle_ && vehicle_->physics->is_alive(vehicle_->body)) {
    btRaycastVehicle& v = *vehicle_->vehicle;
    for (int i = 0; i < v.getNumWheels(); ++i) {
      v.applyEngineForce(0.0f, i);
      v.setBrake(idle_brake, i);
    }
  }
}

void CarController::on_destroyed() { drop_vehicle(); }

// ---------------------------------------------------------------------------------------------

void CarPedal::reflect(Reflect<CarPedal>& r) {
  r.inherit<ui::Selectable>();
  r.field("kind", &CarPedal::kind);
}

// Each press is counted and reported as the event arrives, without waiting for the controller's
// frame.
void CarPedal::pointer_down(const ui::PointerEvent& e) {
  Selectable::pointer_down(e);
  ++presses_;
  if (car_hooks().pedal_pressed) car_hooks().pedal_pressed();
}

void SteeringWheel::reflect(Reflect<SteeringWheel>& r) {
  r.inherit<ui::Selectable>();
  r.field("max_turn", &SteeringWheel::max_turn)
      .field("return_speed", &SteeringWheel::return_speed)
      .field("knob", &SteeringWheel::knob);
}

namespace {
// Clockwise angle of `p` about `centre`, degrees from straight up, in y-down screen pixels.
float finger_angle(glm::vec2 p, glm::vec2 centre) {
  // The swapped atan2 arguments put 0 at the top: a finger directly right of the centre gives 90,
  // directly left gives -90.
  return glm::degrees(std::atan2(p.x - centre.x, centre.y - p.y));
}
}  // namespace

// Share of the full turn: 60 degrees with a max_turn of 120 gives 0.5. A max_turn of 0 gives 0 and
// avoids a division by zero.
float SteeringWheel::value() const { return max_turn > 0.0f ? std::clamp(angle_ / max_turn, -1.0f, 1.0f) : 0.0f; }

void SteeringWheel::pointer_down(const ui::PointerEvent& e) {
  Selectable::pointer_down(e);
  // The first finger keeps the wheel until it lifts; further fingers are ignored.
  if (finger_) return;
  finger_ = e.pointer;
  // Only the grab angle is stored, so the wheel does not jump to the finger and can be caught
  // while it is turning back.
  grab_angle_ = finger_angle(e.position, e.rect.center());
}

void SteeringWheel::pointer_move(const ui::PointerEvent& e) {
  if (finger_ != e.pointer) return;
  const float a = finger_angle(e.position, e.rect.center());
  // Adding up small changes allows turns beyond half a circle. The wrap handles the bottom of the
  // wheel, where going from 179 to -179 is a raw change of -358 but a real one of 2.
  angle_ = std::clamp(angle_ + wrap180(a - grab_angle_), -max_turn, max_turn);
  // Updated even when the wheel is at its stop, so turning back responds at once instead of first
  // undoing the extra travel.
  grab_angle_ = a;
}

void SteeringWheel::pointer_up(const ui::PointerEvent& e, bool inside) {
  Selectable::pointer_up(e, inside);
  // Lifting the finger outside the wheel releases it too.
  if (finger_ == e.pointer) finger_.reset();
}

void SteeringWheel::on_frame() {
  // Uses unscaled time, so the wheel returns to centre at its usual pace whatever the game's time
  // scale.
  if (!finger_) angle_ = move_towards(angle_, 0.0f, return_speed * engine().time().unscaled_delta);
  place_knob();
}

void SteeringWheel::place_knob() {
  SceneObject* k = knob.get();
  ui::UIRect* rect = k != nullptr ? k->get_component<ui::UIRect>() : nullptr;
  if (rect == nullptr) return;
  // The rest position is captured once and each frame rotates from it, so rounding errors cannot
  // build up. Later moves of the knob by other code are overwritten.
  if (!knob_rest_) knob_rest_ = rect->anchored_position;
  // Clockwise on a y-down screen.
  const float a = glm::radians(angle_);
  const glm::vec2 r = *knob_rest_;
  // A knob resting at (0, -50), above the centre, lands at (50, 0) to the right after a 90 degree
  // turn.
  rect->anchored_position = {r.x * std::cos(a) - r.y * std::sin(a), r.x * std::sin(a) + r.y * std::cos(a)};
}

// ---------------------------------------------------------------------------------------------

void CarCamera::reflect(Reflect<CarCamera>& r) {
  r.field("target", &CarCamera::target)
      .field("distance", &CarCamera::distance)
      .field("height", &CarCamera::height)
      .field("look_height", &CarCamera::look_height)
      .field("position_damping", &CarCamera::position_damping);
}

// A point behind and above the target: for a car at the origin facing +Z, distance 6 and height
// 2.5 give (0, 2.5, -6). Without a target the camera's own position is returned.
glm::vec3 CarCamera::wanted_position() const {
  const SceneObject* t = target.get();
  if (t == nullptr) return transform().position();
  glm::vec3 back = t->transform().forward();
  // Flattening the direction keeps slopes from lifting or sinking the camera. A car pointing
  // straight up or down leaves almost no length to normalise, so +Z stands in.
  back.y = 0.0f;
  back = glm::length(back) > 1e-4f ? glm::normalize(back) : glm::vec3(0.0f, 0.0f, 1.0f);
  return t->transform().position() - back * distance + glm::vec3(0.0f, height, 0.0f);
}

// Takes the wanted position at once, skipping the damping that would otherwise sweep the camera
// across the scene after the target jumps.
void CarCamera::snap() {
  const SceneObject* t = target.get();
  if (t == nullptr) return;
  transform().set_position(wanted_position());
  transform().look_at(t->transform().position() + glm::vec3(0.0f, look_height, 0.0f));
}

void CarCamera::on_late_frame() {
  const SceneObject* t = target.get();
  if (t == nullptr) return;
  const float dt = engine().time().delta;
  // The share of the gap closed this frame, independent of frame rate: damping 4 over 0.25 s
  // closes about 63 percent, as do two steps of half that length.
  const float follow = 1.0f - std::exp(-position_damping * dt);
  const glm::vec3 pos = transform().position();
  transform().set_position(pos + (wanted_position() - pos) * follow);
  // Only the position lags; the aim is exact each frame, so the car stays centred in view.
  transform().look_at(t->transform().position() + glm::vec3(0.0f, look_height, 0.0f));
}

}  // namespace hf
