/*
 * Drives a simulated car through pedals, keys, a steering wheel and tilt, and checks how it moves,
 * sounds and is filmed. The fixture builds the car on a floor, links the controls to its
 * controller and lets it settle before a test starts. Pointer events go straight to the pedals and
 * the wheel, while keys and axes pass through an Input that must be latched before each engine
 * frame. Most expectations are ranges rather than exact values, because the motion comes out of
 * the physics simulation.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio/silent_audio_backend.h"
#include "platform/audio_source/audio_source.h"
#include "platform/input/input.h"
#include "platform/kits/fps/kit_world.h"

namespace hf::test {
namespace {

class Car : public KitWorld {
 protected:
  void SetUp() override {
    floor();
    car = make("Car", {0, 1.2f, 0});
    box(car, {1.8f, 0.8f, 4.0f});
    body = car->add_component<Rigidbody>();
    body->mass = 1200.0f;
    controller = car->add_component<CarController>();
    accelerate = pedal("Accelerate", CarPedal::Kind::kAccelerate);
    brake = pedal("Brake", CarPedal::Kind::kBrake);
    left = pedal("Left", CarPedal::Kind::kLeft);
    right = pedal("Right", CarPedal::Kind::kRight);
    SceneObject* w = make("Wheel");
    wheel = w->add_component<SteeringWheel>();
    w->set_active(true);
    // The controls are linked while the car is still switched off, so the controller has all of
    // them by the time it is activated.
    controller->accelerate_pedal = Ref<CarPedal>(accelerate);
    controller->brake_pedal = Ref<CarPedal>(brake);
    controller->left_pedal = Ref<CarPedal>(left);
    controller->right_pedal = Ref<CarPedal>(right);
    controller->steering_wheel = Ref<SteeringWheel>(wheel);
    car->set_active(true);
    // Set before the settling frames, so the controller finds an input from its first frame on.
    services().input = &input;
    frames(60);  // settle on the springs
  }
  CarPedal* pedal(const char* name, CarPedal::Kind kind) {
    SceneObject* o = make(name);
    auto* p = o->add_component<CarPedal>();
    p->kind = kind;
    o->set_active(true);
    return p;
  }
  // Hands the event straight to the pedal, with no UI in between. The press lasts until lift() is
  // called with the same pointer id, however many frames pass.
  static void press(CarPedal* p) { p->pointer_down(ui::PointerEvent{1, ui::PointerPhase::kDown, {0, 0}, {}, {}}); }
  static void lift(CarPedal* p) { p->pointer_up(ui::PointerEvent{1, ui::PointerPhase::kUp, {0, 0}, {}, {}}, true); }
  // Use this rather than frames() when keys or axes matter: without begin_frame() first, what was
  // fed would not become visible to the controller.
  void step(int n) {
    for (int i = 0; i < n; ++i) {
      input.begin_frame();
      frames(1);
    }
  }

  Input input;
  SceneObject* car = nullptr;
  Rigidbody* body = nullptr;
  CarController* controller = nullptr;
  CarPedal* accelerate = nullptr;
  CarPedal* brake = nullptr;
  CarPedal* left = nullptr;
  CarPedal* right = nullptr;
  SteeringWheel* wheel = nullptr;
};

TEST_F(Car, RestsOnItsWheelsThenDrivesForwardAndBrakes) {
  ASSERT_TRUE(controller->has_vehicle());
  const glm::vec3 rest = car->transform().position();
  EXPECT_GT(rest.y, 0.5f) << "held up by the suspension, not lying on the floor";
  EXPECT_NEAR(rest.z, 0.0f, 0.05f) << "a parked car stays put";
  press(accelerate);
  step(120);
  // Taken before the brake is applied, so that the later limit is relative: 60 frames of braking
  // must shed more than half of whatever speed 120 frames of driving gave.
  const float fast = controller->speed_kmh();
  EXPECT_GT(fast, 20.0f);
  EXPECT_GT(car->transform().position().z, 5.0f) << "forward is +z";
  lift(accelerate);
  press(brake);
  step(60);
  EXPECT_LT(controller->speed_kmh(), fast * 0.5f);
}

TEST_F(Car, ADisabledControllerTakesNoInput) {
  controller->set_enabled(false);
  // The pedal goes down while the controller is off and is not lifted again. The second half
  // relies on that same press still being held.
  press(accelerate);
  step(90);
  EXPECT_NEAR(car->transform().position().z, 0.0f, 0.05f);
  controller->set_enabled(true);
  step(90);
  EXPECT_GT(car->transform().position().z, 1.0f) << "a held pedal drives once it is on again";
}

TEST_F(Car, TheSteeringModeChoosesTheInputThatSteers) {
  // The left pedal stays down and the wheel stays turned through all the cases, so the inputs
  // compete and the mode alone picks the result.
  press(left);
  // The wheel's centre is {50,50}. Going from the top, {50,0}, to the right edge, {100,50}, is 90
  // degrees clockwise, and 90 of a 180 degree lock is 0.5.
  wheel->pointer_down(ui::PointerEvent{2, ui::PointerPhase::kDown, {50, 0}, {}, ui::ScreenRect{0, 0, 100, 100}});
  wheel->pointer_move(ui::PointerEvent{2, ui::PointerPhase::kMove, {100, 50}, {}, ui::ScreenRect{0, 0, 100, 100}});
  ASSERT_NEAR(wheel->value(), 0.5f, 1e-4f) << "a quarter turn clockwise of a half-turn lock";
  std::optional<float> tilt;
  SteeringMode mode = SteeringMode::kButtons;
  // Both hooks capture locals by reference, so the loop changes their answers by assigning to mode
  // and tilt.
  car_hooks().steering_mode = [&] { return mode; };
  car_hooks().accelerometer_x = [&] { return tilt; };
  struct Case {
    SteeringMode mode;
    std::optional<float> tilt;
    float keys;
    float steer;
  };
  // The last case has no accelerometer reading, so tilt steering falls back to the Horizontal
  // axis, yet tilt is still reported as the active mode.
  const Case cases[] = {
      {SteeringMode::kButtons, std::nullopt, 0.0f, -1.0f},
      {SteeringMode::kWheel, std::nullopt, 0.0f, 0.5f},
      {SteeringMode::kTilt, 0.3f, 0.0f, 0.3f},
      {SteeringMode::kTilt, std::nullopt, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    mode = c.mode;
    tilt = c.tilt;
    input.set_axis("Horizontal", c.keys);
    input.begin_frame();
    // Called directly rather than through an engine frame, so the steering is read without moving
    // the car.
    EXPECT_FLOAT_EQ(controller->gather_input().steer, c.steer) << static_cast<int>(c.mode);
    EXPECT_EQ(controller->active_steering(), c.mode);
  }
}

TEST_F(Car, EveryPedalPressAndEveryDrivingKeyPressReachesTheHook) {
  int presses = 0;
  car_hooks().pedal_pressed = [&] { ++presses; };
  press(accelerate);
  lift(accelerate);
  press(brake);
  EXPECT_EQ(presses, 2);
  // The pedal counts its own presses, apart from the hook's total, and lifting it adds nothing to
  // either.
  EXPECT_EQ(accelerate->presses(), 1);
  input.press_key("W");
  step(3);
  EXPECT_EQ(presses, 3) << "holding a key is one press";
  input.release_key("W");
  step(1);
  input.press_key("S");
  step(1);
  EXPECT_EQ(presses, 4);
}

TEST_F(Car, ARebuiltChassisIsPickedUpAndARemovedOneIsSurvived) {
  Collider* chassis = car->get_component<Collider>();
  chassis->set_enabled(false);
  step(5);
  // Without its collider the car has no vehicle, but the controller stays enabled through those
  // frames. That is what lets it pick up the chassis again later with no further call.
  EXPECT_FALSE(controller->has_vehicle());
  chassis->set_enabled(true);
  press(accelerate);
  step(60);
  EXPECT_TRUE(controller->has_vehicle());
  EXPECT_GT(controller->speed_kmh(), 5.0f);
}

TEST_F(Car, TheFollowCameraSettlesBehindAndAboveTheCar) {
  // The start is ahead of the car and off to one side, so the camera has to travel to end up
  // behind it.
  SceneObject* cam = make("CarCam", {30, 30, 30});
  auto* follow = cam->add_component<CarCamera>();
  follow->target = ObjectRef(car);
  cam->set_active(true);
  press(accelerate);
  step(120);
  const glm::vec3 c = cam->transform().position();
  const glm::vec3 p = car->transform().position();
  EXPECT_LT(c.z, p.z) << "behind";
  EXPECT_GT(c.y, p.y) << "above";
  EXPECT_GT(glm::dot(cam->transform().forward(), p - c), 0.0f) << "looking at it";
}

TEST_F(Car, TheEngineRevsWithTheSpeedAndTicksOverWhenNobodyDrives) {
  static SilentAudioBackend audio;  // outlives the car, which the fixture clears away last
  services().audio = &audio;
  // Switched off while the sound is added, so the source has its clip and flags by the time
  // activation triggers play_on_awake.
  car->set_active(false);
  auto* engine_sound = car->add_component<AudioSource>();
  engine_sound->clip = AudioClipRef{"engine", AudioClip::from_samples("engine", std::vector<int16_t>(800), 4000, 1).value()};
  // Looping keeps the voice alive, so there is still one to inspect after all the frames below.
  engine_sound->loop = engine_sound->play_on_awake = true;
  car->set_active(true);
  step(30);
  const float idle = controller->engine_pitch();
  EXPECT_NEAR(idle, controller->engine_idle_pitch, 0.02f);

  press(accelerate);
  std::vector<float> revs;
  for (int i = 0; i < 4; ++i) {
    step(30);
    revs.push_back(controller->engine_pitch());
  }
  // is_sorted() accepts equal neighbours, so a pitch that never moved would pass here. The next
  // line demands a real rise.
  EXPECT_TRUE(std::is_sorted(revs.begin(), revs.end())) << "the pitch climbs as the car gathers speed";
  EXPECT_GT(revs.back(), idle + 0.3f);
  ASSERT_EQ(audio.voices().size(), 1u);
  EXPECT_FLOAT_EQ(audio.voices()[0].pitch, engine_sound->pitch()) << "and the loop plays at it";

  lift(accelerate);
  controller->set_enabled(false);  // the driver got out
  // No frame runs in between: disabling the controller puts the loop back to idle pitch at once.
  EXPECT_FLOAT_EQ(audio.voices()[0].pitch, controller->engine_idle_pitch);
  // The car goes off first, while the audio service its source plays through is still set.
  car->set_active(false);
  services().audio = nullptr;
}

}  // namespace
}  // namespace hf::test
