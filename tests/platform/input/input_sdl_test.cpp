// The SDL feeder, one event kind at a time, with events built by hand (no window, no SDL_Init).

#include <cmath>

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/input.h"
#include "platform/input/input_mapping.h"

namespace hf {
namespace {

// The zeroed event leaves every field not set here at 0. The keycode is only the scancode with
// SDL's mask bit added, so for W it is not SDLK_w: the feeder has to recognise letters by
// scancode.
SDL_Event key_event(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_SCANCODE_TO_KEYCODE(code);
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// SDL counts y downwards from the top of the window, while Input reports it upwards from the
// bottom. The last argument names the mouse; SDL_TOUCH_MOUSEID marks an event SDL made up from a
// finger.
SDL_Event mouse_button(uint8_t button, bool down, int x, int y, uint32_t which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

// Position and relative motion are given separately and need not agree. Some tests use this to
// send a large movement while the pointer hardly changes place, as happens under pointer lock.
SDL_Event mouse_motion(int x, int y, int dx, int dy, uint32_t which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  e.motion.which = which;
  return e;
}

// Finger positions are fractions of the window from 0 to 1, with y downwards. The device tells
// real touches from those made up from the mouse, which carry SDL_MOUSE_TOUCHID.
SDL_Event finger(uint32_t type, int64_t finger_id, float x, float y, int64_t device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger_id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Sticks run from -32768 to 32767 with positive y pulled down; triggers run from 0 to 32767.
SDL_Event pad_axis(SDL_GameControllerAxis axis, int16_t value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<uint8_t>(axis);
  e.caxis.value = value;
  return e;
}

SDL_Event pad_button(SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<uint8_t>(button);
  return e;
}

// The two data values are a width and height only for size events; the others leave them 0.
SDL_Event window_event(SDL_WindowEventID id, int w = 0, int h = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<uint8_t>(id);
  e.window.data1 = w;
  e.window.data2 = h;
  return e;
}

// Gives each test a fresh Input on an 800 by 600 screen, the size behind the pixel values expected
// below. Events are fed first and begin_frame then makes keys, axes and touches visible, so a
// check placed before begin_frame would still see the previous frame.
class SdlFeed : public ::testing::Test {
 protected:
  SdlFeed() { in.set_screen_size(800, 600); }
  // Also checks that the feeder claims the event, even one it deliberately ignores. Tests that
  // expect a refusal call feed_sdl_event directly.
  void feed(const SDL_Event& e) { EXPECT_TRUE(in.feed_sdl_event(e)); }
  Input in;
};

// The desktop controls a player expects, written out as a player would list them.
TEST_F(SdlFeed, DesktopKeysMoveTheSameAxesAsTheSticks) {
  struct Case {
    SDL_Scancode key;
    const char* axis;
    const char* twin;
    float value;
  };
  const Case cases[] = {
      {SDL_SCANCODE_W, "Joystick Move Y", "Vertical", 1},      {SDL_SCANCODE_UP, "Joystick Move Y", "Vertical", 1},
      {SDL_SCANCODE_S, "Joystick Move Y", "Vertical", -1},     {SDL_SCANCODE_DOWN, "Joystick Move Y", "Vertical", -1},
      {SDL_SCANCODE_A, "Joystick Move X", "Horizontal", -1},   {SDL_SCANCODE_LEFT, "Joystick Move X", "Horizontal", -1},
      {SDL_SCANCODE_D, "Joystick Move X", "Horizontal", 1},    {SDL_SCANCODE_RIGHT, "Joystick Move X", "Horizontal", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    feed(key_event(c.key, true));
    in.begin_frame();
    EXPECT_EQ(in.axis(c.axis), c.value);
    EXPECT_EQ(in.axis(c.twin), c.value);
    // Released within the case, so the next key starts from a centred axis and cannot cancel
    // against this one.
    feed(key_event(c.key, false));
    in.begin_frame();
    EXPECT_EQ(in.axis(c.axis), 0.0f);
  }
}

TEST_F(SdlFeed, ActionKeysArriveByTheirNames) {
  // Escape appears twice because the Android back button arrives as SDL_SCANCODE_AC_BACK and has
  // to act as the same key.
  const std::pair<SDL_Scancode, const char*> cases[] = {
      {SDL_SCANCODE_SPACE, "Space"}, {SDL_SCANCODE_LSHIFT, "Left Shift"}, {SDL_SCANCODE_E, "E"},
      {SDL_SCANCODE_F, "F"},         {SDL_SCANCODE_R, "R"},               {SDL_SCANCODE_Q, "Q"},
      {SDL_SCANCODE_ESCAPE, "Escape"}, {SDL_SCANCODE_AC_BACK, "Escape"},
  };
  for (const auto& [code, name] : cases) {
    SCOPED_TRACE(name);
    feed(key_event(code, true));
    // A repeat in the same frame as the press must not hide it; the one fed in the next frame must
    // not look like a second press.
    feed(key_event(code, true, /*repeat=*/true));
    in.begin_frame();
    EXPECT_TRUE(in.key_down(name));
    feed(key_event(code, true, true));
    in.begin_frame();
    EXPECT_FALSE(in.key_down(name)) << "a key repeat is no new press";
    EXPECT_TRUE(in.key(name));
    feed(key_event(code, false));
    in.begin_frame();
    EXPECT_TRUE(in.key_up(name));
  }
}

TEST_F(SdlFeed, TheLeftButtonPlaysATouchInBottomLeftPixels) {
  feed(mouse_button(SDL_BUTTON_LEFT, true, 100, 50));
  in.begin_frame();
  EXPECT_TRUE(in.key_down("Mouse 0"));
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touch(0).id, kMouseTouchId);
  // The y is flipped against the window height: 600 - 50 = 550.
  EXPECT_EQ(in.touch(0).position, glm::vec2(100, 550));
  EXPECT_EQ(in.mouse_position(), glm::vec2(100, 550));

  feed(mouse_motion(120, 40, 20, -10));
  in.begin_frame();
  EXPECT_EQ(in.touch(0).phase, TouchPhase::kMoved);
  // SDL's -10 is a movement up the screen, so it becomes +10 here.
  EXPECT_EQ(in.touch(0).delta, glm::vec2(20, 10));
  EXPECT_EQ(in.axis("Mouse X"), 0.0f) << "no look without the right button";

  feed(mouse_button(SDL_BUTTON_LEFT, false, 120, 40));
  in.begin_frame();
  EXPECT_TRUE(in.key_up("Mouse 0"));
  // An ended touch stays listed for one frame, so game code can see the release.
  EXPECT_EQ(in.touch(0).phase, TouchPhase::kEnded);
}

TEST_F(SdlFeed, MouseLooksWhileTheRightButtonIsHeldOrThePointerIsLocked) {
  feed(mouse_button(SDL_BUTTON_RIGHT, true, 10, 10));
  feed(mouse_motion(20, 5, 10, -5));
  feed(mouse_motion(22, 5, 2, 0));
  in.begin_frame();
  EXPECT_TRUE(in.key("Mouse 1"));
  EXPECT_EQ(in.touch_count(), 0) << "only the left button plays a touch";
  // Movements within a frame add up: 10 + 2 = 12 across, and -5 + 0 flipped gives 5 up.
  EXPECT_FLOAT_EQ(in.axis("Mouse X"), 12 * input_map::kMouseAxisPerPixel);
  EXPECT_FLOAT_EQ(in.axis("Mouse Y"), 5 * input_map::kMouseAxisPerPixel);
  EXPECT_FLOAT_EQ(in.axis("Joystick Look X"), 12 * input_map::kMouseLookPerPixel);
  EXPECT_FLOAT_EQ(in.axis("Joystick Look Y"), 5 * input_map::kMouseLookPerPixel);
  // Mouse axes hold one frame's movement, so a frame without motion reads zero, unlike a stick
  // that is held over.
  in.begin_frame();
  EXPECT_EQ(in.axis("Mouse X"), 0.0f);
  EXPECT_EQ(in.axis("Joystick Look X"), 0.0f);

  feed(mouse_button(SDL_BUTTON_RIGHT, false, 22, 5));
  // With the button up and no lock, these 100 pixels must be dropped, not saved for the next look.
  feed(mouse_motion(30, 5, 100, 0));
  in.begin_frame();
  EXPECT_EQ(in.axis("Mouse X"), 0.0f);

  in.set_pointer_lock(true);
  feed(mouse_motion(30, 5, 100, 0));
  feed(mouse_button(SDL_BUTTON_LEFT, true, 30, 5));
  in.begin_frame();
  EXPECT_FLOAT_EQ(in.axis("Mouse X"), 100 * input_map::kMouseAxisPerPixel);
  EXPECT_EQ(in.axis("Joystick Look X"), 1.0f) << "a look axis never passes a full stick";
  EXPECT_TRUE(in.key("Mouse 0")) << "the locked left button still fires";
  EXPECT_EQ(in.touch_count(), 0) << "but a hidden cursor presses nothing on screen";
}

TEST_F(SdlFeed, MouseEventsMadeUpFromFingersAreNotCountedTwice) {
  // SDL can report one finger both as a touch and as a mouse press, and one mouse press also as a
  // finger. Only the real finger may count, and it gets id 0, not SDL's 77.
  feed(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
  feed(mouse_button(SDL_BUTTON_LEFT, true, 400, 300, SDL_TOUCH_MOUSEID));
  feed(mouse_motion(410, 300, 10, 0, SDL_TOUCH_MOUSEID));
  // ... and fingers made up from the mouse neither.
  feed(finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));
  in.begin_frame();
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touch(0).id, 0);
  EXPECT_FALSE(in.key("Mouse 0"));
}

TEST_F(SdlFeed, WheelNotchesStepTheScrollAxis) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 1;
  e.wheel.preciseY = 1.0f;
  feed(e);
  in.begin_frame();
  EXPECT_FLOAT_EQ(in.axis("Mouse ScrollWheel"), input_map::kWheelPerNotch);
  // The event is reused, so wheel.y is still 1 while preciseY is now 2: the expected two notches
  // can only come from preciseY. The flipped direction turns their sign.
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  e.wheel.preciseY = 2.0f;
  feed(e);
  in.begin_frame();
  EXPECT_FLOAT_EQ(in.axis("Mouse ScrollWheel"), -2 * input_map::kWheelPerNotch);
  in.begin_frame();
  EXPECT_EQ(in.axis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(SdlFeed, FingersTakeTheLowestFreeIdAndWindowPixels) {
  feed(finger(SDL_FINGERDOWN, 900, 0.25f, 0.25f));
  feed(finger(SDL_FINGERDOWN, 901, 0.75f, 1.0f));
  in.begin_frame();
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touch(0).id, 0);
  // 0.25 * 800 = 200 across and 600 - 0.25 * 600 = 450 up. The second finger, at y 1.0, lies on
  // the bottom edge and so reads 0.
  EXPECT_EQ(in.touch(0).position, glm::vec2(200, 450));
  EXPECT_EQ(in.touch(1).id, 1);
  EXPECT_EQ(in.touch(1).position, glm::vec2(600, 0));

  feed(finger(SDL_FINGERUP, 900, 0.25f, 0.25f));
  feed(finger(SDL_FINGERMOTION, 901, 0.5f, 1.0f));
  in.begin_frame();
  // Looked up by id, because a touch's place in the list is not its identity.
  EXPECT_EQ(in.find_touch(0)->phase, TouchPhase::kEnded);
  // From 0.75 to 0.5 of the width is -0.25 * 800 = -200 pixels.
  EXPECT_EQ(in.find_touch(1)->delta, glm::vec2(-200, 0));

  feed(finger(SDL_FINGERDOWN, 902, 0.0f, 0.0f));
  in.begin_frame();
  ASSERT_NE(in.find_touch(0), nullptr);
  EXPECT_EQ(in.find_touch(0)->phase, TouchPhase::kBegan) << "id 0 is free again";
  // Motion of a finger that never went down is nobody's.
  feed(finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f));
  in.begin_frame();
  // The two are fingers 901 and 902; the stray motion added none.
  EXPECT_EQ(in.touch_count(), 2);
}

TEST_F(SdlFeed, GamepadSticksDpadAndButtons) {
  feed(pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
  feed(pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -32768));  // pushed up
  feed(pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, -16384));
  feed(pad_axis(SDL_CONTROLLER_AXIS_RIGHTY, 16384));  // pulled down
  feed(pad_button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true));
  feed(pad_button(SDL_CONTROLLER_BUTTON_DPAD_UP, true));
  feed(pad_button(SDL_CONTROLLER_BUTTON_A, true));
  in.begin_frame();
  EXPECT_EQ(in.axis("Joystick Move X"), 1.0f);
  EXPECT_EQ(in.axis("Horizontal"), 1.0f);
  // Pushed up is negative in SDL and positive here. The full -32768 must read exactly 1, although
  // 32768 / 32767 is slightly more.
  EXPECT_EQ(in.axis("Joystick Move Y"), 1.0f);
  // -16384 / 32767 is about -0.50002, hence the tolerance. On the look y axis, pulling down gives
  // the minus sign.
  EXPECT_NEAR(in.axis("Joystick Look X"), -0.5f, 1e-3);
  EXPECT_NEAR(in.axis("Joystick Look Y"), -0.5f, 1e-3);
  EXPECT_EQ(in.axis("Xbox Dpad X"), -1.0f);
  EXPECT_EQ(in.axis("Xbox Dpad Y"), 1.0f);
  EXPECT_TRUE(in.key_down("Gamepad A"));
  EXPECT_TRUE(in.key("Gamepad Dpad Left"));

  feed(pad_button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false));
  // Up is still held from before, so both directions are now down at once.
  feed(pad_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
  in.begin_frame();
  EXPECT_EQ(in.axis("Xbox Dpad X"), 0.0f);
  EXPECT_EQ(in.axis("Xbox Dpad Y"), 0.0f) << "up and down held together cancel";
}

TEST_F(SdlFeed, TriggersPressTheirKeysWithAGap) {
  // The rows build on each other, since the key's state depends on the way travelled. 25000
  // presses it, 16000 still holds it, 12000 lets go, and 18000 on the way back up is not enough to
  // press it again. Without the gap, a trigger resting near a single threshold would flicker.
  const std::pair<int16_t, bool> travel[] = {{10000, false}, {25000, true}, {16000, true}, {12000, false}, {18000, false}};
  for (const auto& [value, held] : travel) {
    feed(pad_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, value));
    in.begin_frame();
    EXPECT_EQ(in.key("Gamepad Right Trigger"), held) << value;
    // The analog value follows the travel directly and knows nothing of the gap: 10000 reads about
    // 0.305 while the key is up.
    EXPECT_NEAR(in.axis("Gamepad Right Trigger"), value / 32767.0f, 1e-4);
  }
}

TEST_F(SdlFeed, ALostGamepadLetsGoOfEverything) {
  feed(pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -32768));
  feed(pad_button(SDL_CONTROLLER_BUTTON_X, true));
  in.begin_frame();
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  // The hand-built pad events leave their device id at 0 too, so this removes the pad that sent
  // them. No release or centring event follows, so the removal alone has to clear the stick and
  // the button.
  e.cdevice.which = 0;
  feed(e);
  in.begin_frame();
  EXPECT_EQ(in.axis("Joystick Move Y"), 0.0f);
  EXPECT_TRUE(in.key_up("Gamepad X"));
}

TEST_F(SdlFeed, WindowEventsSetTheScreenAndFocusLossLetsGo) {
  feed(window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 1920, 1080));
  // The size applies as soon as the event is fed, with no begin_frame between.
  EXPECT_EQ(in.screen_size(), glm::ivec2(1920, 1080));
  feed(window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 1080));  // nonsense keeps the old size
  EXPECT_EQ(in.screen_size(), glm::ivec2(1920, 1080));

  feed(key_event(SDL_SCANCODE_W, true));
  feed(mouse_button(SDL_BUTTON_LEFT, true, 5, 5));
  in.begin_frame();
  feed(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
  in.begin_frame();
  EXPECT_TRUE(in.key_up("W"));
  EXPECT_EQ(in.axis("Joystick Move Y"), 0.0f);
  // Cancelled and not ended, so that leaving the window can be told from lifting the finger.
  EXPECT_EQ(in.touch(0).phase, TouchPhase::kCancelled);
  // The button's release comes back after focus returns; it must not lift a new touch.
  feed(mouse_button(SDL_BUTTON_LEFT, false, 5, 5));
  in.begin_frame();
  EXPECT_EQ(in.touch_count(), 0);
}

TEST_F(SdlFeed, EveryWayOfLeavingTheGameIsOneFocusLossForOneFrame) {
  // The window id matters only in rows whose type is SDL_WINDOWEVENT; the app events carry none.
  const struct {
    const char* what;
    uint32_t type;
    SDL_WindowEventID window;
  } leaving[] = {
      {"another window took focus", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST},
      {"minimised", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED},
      {"the app goes to the background", SDL_APP_WILLENTERBACKGROUND, SDL_WINDOWEVENT_NONE},
      {"the app is in the background", SDL_APP_DIDENTERBACKGROUND, SDL_WINDOWEVENT_NONE},
  };
  for (const auto& c : leaving) {
    SCOPED_TRACE(c.what);
    // Pressed anew in each case, because the focus loss of the case before has let it go.
    feed(key_event(SDL_SCANCODE_W, true));
    in.begin_frame();
    SDL_Event e = c.type == SDL_WINDOWEVENT ? window_event(c.window) : SDL_Event{};
    e.type = c.type;
    feed(e);
    EXPECT_FALSE(in.focus_lost()) << "seen only from the next frame on";
    in.begin_frame();
    EXPECT_TRUE(in.focus_lost());
    EXPECT_TRUE(in.key_up("W")) << "keys let go while away never arrive";
    in.begin_frame();
    EXPECT_FALSE(in.focus_lost());
  }
  for (SDL_WindowEventID back : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN}) {
    // Fed directly, since whether the feeder claims these events is not part of this check.
    in.feed_sdl_event(window_event(back));
    in.begin_frame();
    EXPECT_FALSE(in.focus_lost()) << "coming back unpauses nothing by itself";
  }
}

// The first three values are x, y and z in m/s² along the device's own axes, which do not turn
// with the picture.
SDL_Event sensor_update(int32_t sensor, glm::vec3 reading) {
  SDL_Event e{};
  e.type = SDL_SENSORUPDATE;
  e.sensor.which = sensor;
  e.sensor.data[0] = reading.x;
  e.sensor.data[1] = reading.y;
  e.sensor.data[2] = reading.z;
  return e;
}

SDL_Event display_orientation(int orientation) {
  SDL_Event e{};
  e.type = SDL_DISPLAYEVENT;
  e.display.event = SDL_DISPLAYEVENT_ORIENTATION;
  e.display.data1 = orientation;
  return e;
}

// What the device's accelerometer reads when the screen, as the player sees it, is turned
// `roll` degrees clockwise and tipped back by `pitch` degrees.
glm::vec3 device_reading(ScreenOrientation o, float roll, float pitch) {
  constexpr float g = 9.81f;
  const float r = glm::radians(roll);
  const float p = glm::radians(pitch);
  // At rest an accelerometer reads about 9.81 upwards, so a level, upright screen gives (0, g, 0).
  // Pitch only shares the rest between y and z and leaves x alone. Roll 30 with pitch 60 gives
  // about (-4.9, 4.2, 7.4): an angle taken from x and y alone would come out near 49 degrees, not
  // 30.
  const glm::vec3 screen{-std::sin(r) * g, std::cos(r) * std::cos(p) * g, std::cos(r) * std::sin(p) * g};
  // Turns the reading from the screen's axes back to the device's. Held level in landscape,
  // gravity's pull shows on the device's x: (g, 0, 0).
  switch (o) {
    case ScreenOrientation::kLandscape: return {screen.y, -screen.x, screen.z};
    case ScreenOrientation::kLandscapeFlipped: return {-screen.y, screen.x, screen.z};
    case ScreenOrientation::kPortraitFlipped: return {-screen.x, -screen.y, screen.z};
    default: return screen;
  }
}

TEST_F(SdlFeed, TheAccelerometerSteersLikeAWheelWhicheverWayTheScreenIsTurned) {
  EXPECT_FALSE(in.tilt().has_value()) << "a desktop has no accelerometer";
  constexpr int32_t kAccelerometer = 7;
  EXPECT_FALSE(in.feed_sdl_event(sensor_update(kAccelerometer, {0.0f, 9.81f, 0.0f}))) << "not opened as one";
  in.add_accelerometer(kAccelerometer);

  // Taken from the mapping's own constants, so the rows below still hold when the tuning changes.
  const float full = input_map::kTiltFullLockDegrees;
  const float dead = input_map::kTiltDeadZoneDegrees;
  // Steering grows evenly from 0 at the dead zone's edge to 1 at full lock: a roll of dead + (full
  // - dead) * s must give s. Past full lock it stays at 1, and a roll to the other side changes
  // only the sign.
  const struct {
    float roll, pitch, steer;
  } turns[] = {
      {0.0f, 40.0f, 0.0f},
      {dead * 0.5f, 20.0f, 0.0f},  // held roughly level: straight on
      {dead + (full - dead) * 0.5f, 0.0f, 0.5f},
      {dead + (full - dead) * 0.5f, 60.0f, 0.5f},  // tipped far back, the same turn
      {-(dead + (full - dead) * 0.25f), 30.0f, -0.25f},
      {full + 20.0f, 30.0f, 1.0f},
      {-90.0f, 0.0f, -1.0f},
  };
  for (int o = SDL_ORIENTATION_LANDSCAPE; o <= SDL_ORIENTATION_PORTRAIT_FLIPPED; ++o) {
    // The cast relies on ScreenOrientation using the same numbers as SDL's enum, which the
    // orientation check below confirms.
    const auto orientation = static_cast<ScreenOrientation>(o);
    feed(display_orientation(o));
    EXPECT_EQ(in.orientation(), orientation);
    for (const auto& t : turns) {
      SCOPED_TRACE(::testing::Message() << "orientation " << o << ", roll " << t.roll << ", pitch " << t.pitch);
      feed(sensor_update(kAccelerometer, device_reading(orientation, t.roll, t.pitch)));
      in.begin_frame();
      ASSERT_TRUE(in.tilt().has_value());
      EXPECT_NEAR(*in.tilt(), t.steer, 1e-3f);
    }
  }
  // This reading is only about 0.22 long against the usual 9.81, so it has no usable direction.
  // The result is a tilt of 0, not an absent one, because the sensor is still there.
  feed(sensor_update(kAccelerometer, {0.1f, 0.2f, 0.0f}));
  in.begin_frame();
  EXPECT_EQ(in.tilt(), 0.0f) << "no gravity to steer by";
  EXPECT_FALSE(in.feed_sdl_event(display_orientation(9))) << "an orientation SDL does not have";
}

// The false result tells the caller that the event was not input and is still its own to handle.
TEST_F(SdlFeed, OtherEventsAreLeftAlone) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  EXPECT_FALSE(in.feed_sdl_event(e));
  e.type = SDL_TEXTINPUT;
  EXPECT_FALSE(in.feed_sdl_event(e));
}

}  // namespace
}  // namespace hf
