/*
 * Feeds simulated touches, keys, mouse and gamepad axes and joystick events into the loaded player
 * scene and checks what comes out: the InputControl flags, the kit's shots, zoom and movement, and
 * the HUD. Touches, keys and axes take effect when frames() or seconds() runs the next frame,
 * while joystick events reach the flags at once. The OnFoot tests first leave the car, since the
 * on-foot buttons are hidden while driving. The carousel test needs no player scene and builds its
 * own small engine.
 */
#include <gtest/gtest.h>

#include "core/pref_keys.h"
#include "platform/input/input_mapping.h"
#include "platform/kits/fps/fps_hooks.h"
#include "platform/kits/fps/fps_items.h"
#include "platform/kits/joystick/joystick_events.h"
#include "player/desktop_controls.h"
#include "player/player_kit_hooks.h"
#include "player/Joystic_Controller.h"
#include "player/RotatingExample.h"
#include "player/Change_Weapons_Button.h"
#include "play/player_health.h"
#include "player_fixture.h"

namespace hf::test {
namespace {

// Starts each test out of the car with weapon 0 in hand. The asserts stop a test early if the
// switch did not get that far, so later failures are about the controls themselves.
class OnFoot : public PlayerTest {
 protected:
  void SetUp() override {
    load(false);
    gp->Switch_Car_Control();
    // Leaving the car takes time; the layout is checked once the switch has had 1.6 s to finish.
    seconds(1.6f);
    ASSERT_EQ(gp->layout(), GPButtonsHandler::Layout::OnFootCar);
    ASSERT_EQ(weapons->current(), 0);
    // A baseline: the tests expect shots + 1 or shots + 2, whatever the count was after loading.
    shots = weapons->shots_fired();
  }
  int shots = 0;
};

TEST_F(OnFoot, ATapPressedBeforeFrameNIsSeenByTheKitInFrameN) {
  finger_down(3, "HUD/ShooterButtons/Fire");
  // Taken after the finger goes down but before a frame runs, so n is the very next frame. A shot
  // handled one frame late would be traced at n + 1 and fail.
  const uint64_t n = engine().time().frame + 1;
  frames(1);
  EXPECT_EQ(first_frame_of("shot", n - 1), n) << "the shot goes off in the frame of the tap";
  EXPECT_EQ(weapons->shots_fired(), shots + 1);
}

TEST_F(OnFoot, AHeldFireButtonFiresOnceAndANewTapFiresAgain) {
  finger_down(3, "HUD/ShooterButtons/Fire");
  seconds(2.0f);
  EXPECT_EQ(weapons->shots_fired(), shots + 1) << "holding does not repeat";
  EXPECT_FALSE(in->firePress) << "cleared after the kit saw it";
  // can_Fire works as a latch: false from the press until the finger lifts, which is what stops a
  // held button from firing again. The release and one frame set it back to true.
  EXPECT_FALSE(ui_c->can_Fire);
  finger_up(3);
  frames(1);
  EXPECT_TRUE(ui_c->can_Fire);
  finger_down(3, "HUD/ShooterButtons/Fire");
  frames(1);
  EXPECT_EQ(weapons->shots_fired(), shots + 2);
  EXPECT_EQ(traced("shot"), 2);
}

TEST_F(OnFoot, EveryButtonIsAOneFramePulse) {
  // The flag function gives one yes or no for a button, whether it sets a press, a hold or a wheel
  // value.
  struct Case {
    const char* button;
    std::function<bool(const InputControl&)> flag;
  };
  const Case cases[] = {
      {"HUD/ShooterButtons/Jump", [](const InputControl& s) { return s.jumpPress || s.jumpHold; }},
      {"HUD/ShooterButtons/Zoom", [](const InputControl& s) { return s.zoomPress || s.zoomHold; }},
      {"HUD/ShooterButtons/Switch", [](const InputControl& s) { return s.mouseWheel > 0.0f; }},
  };
  for (const Case& c : cases) {
    bool seen_by_kit = false;
    // The pulse is already cleared when frames(1) returns, so it has to be observed from inside
    // the frame. This stands in for the kit's ammo hook and remembers whether the flag was set at
    // that moment.
    fps_hooks().ammo = [&](float, float) { seen_by_kit = seen_by_kit || c.flag(*in); };
    finger_down(4, c.button);
    frames(1);
    EXPECT_TRUE(seen_by_kit) << c.button << ": the kit read it in the frame of the press";
    EXPECT_FALSE(c.flag(*in)) << c.button << ": and it is cleared after that frame";
    // Starts the second half of the case with the finger still down: three more frames must not
    // raise the flag again.
    seen_by_kit = false;
    frames(3);
    EXPECT_FALSE(seen_by_kit) << c.button << ": holding yields nothing more";
    finger_up(4);
    frames(1);
  }
  // The probe left in the ammo hook refers to a local of a finished loop pass, so the hooks are
  // installed again before another frame can call it.
  player_kit_hooks::install();
}

TEST_F(OnFoot, ThePickUpButtonHidesAfterItsPressAndReturnsOverAUsableItem) {
  frames(1);
  EXPECT_FALSE(shown("HUD/ShooterButtons/PickUp")) << "the kit hides it: nothing usable ahead";
  SceneObject* item = engine().create_object("Ammo");
  // Kept inactive until its place, collider and amount are set, so it enters play complete.
  item->set_active(false);
  // On the line of sight, 1.5 units from the eye, so the kit finds something usable ahead and
  // shows the button.
  item->transform().set_position(player->eye_position() + player->eye_forward() * 1.5f);
  item->add_component<Collider>()->size = {0.5f, 0.5f, 0.5f};
  item->add_component<FpsPickup>()->amount = 10;
  item->set_active(true);
  frames(1);
  EXPECT_TRUE(shown("HUD/ShooterButtons/PickUp"));
  const int reserve = weapons->in_hand()->reserve_ammo;
  ui_c->invenotry_Pick_Down();
  frames(1);
  EXPECT_EQ(weapons->in_hand()->reserve_ammo, reserve + 10);
  EXPECT_FALSE(shown("HUD/ShooterButtons/PickUp")) << "hidden on the frame of the pick-up";
  EXPECT_FALSE(in->useHold);
  frames(1);
  EXPECT_FALSE(shown("HUD/ShooterButtons/PickUp")) << "the item is gone";
  // The release half of the button; it must leave can_pick true so that a later press counts.
  ui_c->invenotry_Pick_Up();
  EXPECT_TRUE(ui_c->can_pick);
}

TEST_F(OnFoot, TheAmmunitionLabelFollowsTheWeaponInHand) {
  frames(1);
  EXPECT_EQ(at("HUD/Bullets")->get_component<ui::Text>()->text, "12/60");
  finger_down(3, "HUD/ShooterButtons/Fire");
  frames(1);
  // One shot lowers the first number and leaves the second, so the label reads rounds in the
  // magazine, then the reserve.
  EXPECT_EQ(at("HUD/Bullets")->get_component<ui::Text>()->text, "11/60");
}

TEST_F(OnFoot, DesktopKeysDriveTheSameState) {
  input().press_key("Mouse 0");
  frames(1);
  EXPECT_EQ(weapons->shots_fired(), shots + 1) << "a click fires once";
  // Ten more frames with the button still down must add no shot.
  frames(10);
  EXPECT_EQ(weapons->shots_fired(), shots + 1);
  input().release_key("Mouse 0");
  frames(1);
  EXPECT_TRUE(ui_c->can_Fire);

  input().set_axis("Mouse ScrollWheel", 0.1f);
  frames(1);
  EXPECT_EQ(weapons->current(), 1) << "the wheel selects the next weapon";
  // A second frame after the notch: a wheel value left standing would move the selection on again.
  frames(1);
  EXPECT_EQ(weapons->current(), 1) << "once per notch";
  input().press_key("Q");
  frames(1);
  input().release_key("Q");
  frames(2);
  EXPECT_EQ(weapons->current(), 0) << "Q cycles, past the last weapon owned back to the first";

  // Over one second the distance covered equals the speed, so the change in z compares directly
  // with sprint_speed. This relies on the player facing along z.
  const float z = player->transform().position().z;
  input().press_key("W");
  input().press_key("Left Shift");
  seconds(1.0f);
  EXPECT_NEAR(player->transform().position().z - z, player->sprint_speed, 0.3f) << "W walks, shift sprints";
  input().release_key("W");
  input().release_key("Left Shift");
  frames(1);
  EXPECT_FALSE(in->sprintHold);

  input().press_key("Space");
  frames(1);
  input().release_key("Space");
  EXPECT_FALSE(player->grounded()) << "space jumps";
}

TEST_F(OnFoot, FireHeldKeepsAnAutomaticWeaponFiringAtItsRateButATouchHeldFiresOnce) {
  // Changes the weapon in hand itself. At 10 shots a second, one second of fire uses about 10 of
  // the 100 rounds, so an empty magazine cannot cut the count short.
  FpsWeapon& gun = *weapons->in_hand();
  gun.automatic = true;
  gun.fire_rate = 10.0f;
  gun.magazine_size = gun.bullets_left = 100;
  input().press_key("Mouse 0");
  seconds(1.0f);
  EXPECT_NEAR(weapons->shots_fired() - shots, 10, 1) << "held, the mouse fires at the weapon's rate";
  input().release_key("Mouse 0");
  frames(2);
  // Baseline for the rest of the test: the touch held for a second brings it to + 1, and the
  // single-shot mouse press to + 2.
  const int after_mouse = weapons->shots_fired();
  seconds(0.5f);
  EXPECT_EQ(weapons->shots_fired(), after_mouse) << "and stops when let go";

  finger_down(3, "HUD/ShooterButtons/Fire");
  seconds(1.0f);
  EXPECT_EQ(weapons->shots_fired(), after_mouse + 1) << "the on-screen button stays one shot per tap";
  finger_up(3);
  frames(1);

  // The same mouse hold as at the start, now with the weapon's automatic flag off, shows that the
  // repeat depends on the weapon and not just on the mouse.
  gun.automatic = false;
  input().press_key("Mouse 0");
  seconds(1.0f);
  EXPECT_EQ(weapons->shots_fired(), after_mouse + 2) << "a single-shot weapon fires once however long it is held";
  input().release_key("Mouse 0");
  frames(1);
}

TEST_F(OnFoot, ZoomLastsWhileTheRightButtonIsHeld) {
  input().press_key("Mouse 1");
  frames(1);
  EXPECT_TRUE(weapons->zoomed());
  EXPECT_TRUE(player->crosshair_shown()) << "the aiming mark stays; it shows the zoomed weapon's own mark";
  frames(30);
  EXPECT_TRUE(weapons->zoomed()) << "held, it stays zoomed";
  input().release_key("Mouse 1");
  frames(2);
  EXPECT_FALSE(weapons->zoomed()) << "let go, it zooms back out";
  EXPECT_TRUE(player->crosshair_shown());
  EXPECT_TRUE(ui_c->can_Zoom);

  // Second part: the zoom ends while the button is still down. If the release simply toggled the
  // zoom, it would zoom back in here.
  input().press_key("Mouse 1");
  frames(1);
  // Leaves room in the magazine, so that R has something to reload.
  weapons->in_hand()->bullets_left = 1;
  input().press_key("R");
  frames(1);
  input().release_key("R");
  ASSERT_FALSE(weapons->zoomed()) << "a reload comes out of the zoom by itself";
  input().release_key("Mouse 1");
  frames(2);
  EXPECT_FALSE(weapons->zoomed()) << "letting go then must not zoom in again";
}

TEST_F(OnFoot, TheSensitivitySettingScalesTheLookAndAChangeCountsFromTheResume) {
  // Turns the view by a mouse movement given in pixels and returns the change in yaw after one
  // frame. The axis takes its own units, hence the factor.
  auto turn_by_mouse = [&](float pixels) {
    const float yaw = player->yaw();
    input().set_axis("Mouse X", pixels * input_map::kMouseAxisPerPixel);
    frames(1);
    return player->yaw() - yaw;
  };
  EXPECT_NEAR(turn_by_mouse(50.0f), 50.0f * player->look_sensitivity, 1e-3f) << "the default setting is the kit's own look";

  // A setting of 1.0 gives a look scale of 2.0, so 50 pixels turn the view as far as 100 did at
  // the default. The frame run at time scale 0 lets the pause be noticed, and the frame after it
  // is where the new value is picked up.
  prefs().set_float(pref_keys::Rotation_Sensitivity, 1.0f);
  engine().set_time_scale(0.0f);  // the pause panel, where the slider is
  frames(1);
  engine().set_time_scale(1.0f);
  frames(1);
  EXPECT_FLOAT_EQ(in->look_scale, 2.0f);
  EXPECT_NEAR(turn_by_mouse(50.0f), 2.0f * 50.0f * player->look_sensitivity, 1e-3f);

  prefs().set_float(pref_keys::Rotation_Sensitivity, -3.0f);  // a hand-edited file
  // Getting into the car and out again is the other way the setting is read anew. The scale was
  // 2.0 before, so the 1.0 expected below shows that the bad value was replaced and not merely
  // skipped.
  gp->Switch_Car_Control();
  frames(1);
  gp->Switch_Car_Control();
  seconds(1.6f);
  EXPECT_FLOAT_EQ(in->look_scale, 1.0f) << "a value that is no sensitivity leaves the look as it is";
}

TEST_F(OnFoot, TheShooterIsInPlayOnlyWhileTimeRunsAndNoPanelIsUp) {
  frames(1);
  EXPECT_TRUE(desktop_controls::shooter_in_play());
  engine().set_time_scale(0.0f);
  // Checked without running a frame: the answer follows the current time scale and panels, not a
  // state stored by an update.
  EXPECT_FALSE(desktop_controls::shooter_in_play()) << "paused";
  engine().set_time_scale(1.0f);
  at("Panels/Complete")->set_active(true);
  EXPECT_FALSE(desktop_controls::shooter_in_play()) << "an end panel is up";
  // Hidden again so that the last check can fail for one reason alone, the car.
  at("Panels/Complete")->set_active(false);
  gp->Switch_Car_Control();
  frames(1);
  EXPECT_FALSE(desktop_controls::shooter_in_play()) << "back in the car";
}

TEST_F(OnFoot, TheHealKeyUsesAMedicalKit) {
  prefs().set_int(pref_keys::Madikit, 2);
  // The damage comes first because a full bar spends no kit.
  ui_c->damage_HealthBAR(50.0f);
  input().press_key("H");
  frames(1);
  input().release_key("H");
  EXPECT_EQ(prefs().get_int(pref_keys::Madikit), 1);
  EXPECT_EQ(traced("pain_killer"), 1);
}

TEST_F(OnFoot, AMouseClickOnAnotherButtonDoesNotAlsoFire) {
  // A mouse click arrives twice, as a touch under kMouseTouchId and as the key Mouse 0. When the
  // touch lands on a button, the key must not fire as well.
  input().touch_down(kMouseTouchId, centre_of("HUD/ShooterButtons/Jump"));
  input().press_key("Mouse 0");
  frames(1);
  EXPECT_EQ(weapons->shots_fired(), shots);
  EXPECT_FALSE(player->grounded()) << "the click pressed the jump button";
}

TEST_F(OnFoot, TheAimAreaTurnsTheViewByTheSmoothedDrag) {
  const float yaw = player->yaw();
  // The drag of 100 pixels gives lookX 100 in its own frame and 50 in the next, when the finger
  // rests. The view has then turned by 100 + 50 = 150 times the sensitivity.
  input().touch_down(5, {100, 300});
  frames(1);
  input().touch_move(5, {200, 300});
  frames(1);
  EXPECT_FLOAT_EQ(in->lookX, 100.0f);
  frames(1);
  EXPECT_FLOAT_EQ(in->lookX, 50.0f) << "a finger that stops yields half as much each frame";
  EXPECT_NEAR(player->yaw() - yaw, 150.0f * player->look_sensitivity, 1e-3f);
  input().touch_up(5);
  frames(1);
  input().touch_down(6, {1200, 300});  // the right sixth is not aim area
  frames(1);
  // Inside the aim area this drag of 50 pixels would give a lookX other than zero.
  input().touch_move(6, {1250, 300});
  frames(1);
  EXPECT_FLOAT_EQ(in->lookX, 0.0f);
}

TEST_F(OnFoot, GamepadDpadHoldsPressesAndLatches) {
  // The steps share one running state, so their order matters. Press is true just on the step
  // where a side is newly reached: 1, 1 presses once, going straight from 1 to -1 presses left and
  // drops right, and after 0 the right side can press again.
  struct Step {
    float x;
    bool right_hold, right_press, left_hold, left_press;
  };
  const Step steps[] = {
      {1.0f, true, true, false, false},   {1.0f, true, false, false, false}, {-1.0f, false, false, true, true},
      {-1.0f, false, false, true, false}, {0.0f, false, false, false, false}, {1.0f, true, true, false, false},
  };
  for (const Step& s : steps) {
    input().set_axis("Xbox Dpad X", s.x);
    frames(1);
    EXPECT_EQ(in->xboxDpadRightHold, s.right_hold) << s.x;
    EXPECT_EQ(in->xboxDpadRightPress, s.right_press) << s.x;
    EXPECT_EQ(in->xboxDpadLeftHold, s.left_hold) << s.x;
    EXPECT_EQ(in->xboxDpadLeftPress, s.left_press) << s.x;
  }
}

// Stays in the car after loading and raises the joystick events by hand, so the flags can be read
// right after each call.
class Stick : public PlayerTest {
 protected:
  void SetUp() override { load(false); }
  void move(glm::vec2 axis, const char* name = Joystic_Controller::kStickName) {
    joystick::raise_move(joystick::JoystickMove{name, axis});
  }
};

TEST_F(Stick, ThresholdsAndDeadBands) {
  struct Case {
    const char* what;
    glm::vec2 axis;
    bool forward, back, left, right, sprint;
  };
  // Each case starts from every flag clear; min 0.2, max 0.8 on both axes.
  const Case cases[] = {
      {"inside the inner dead band", {0.1f, 0.1f}, false, false, false, false, false},
      {"walk forward", {0.0f, 0.5f}, true, false, false, false, false},
      {"exactly at max: neither walk nor sprint", {0.0f, 0.8f}, false, false, false, false, false},
      {"sprint forward", {0.0f, 0.9f}, true, false, false, false, true},
      {"walk back", {0.0f, -0.5f}, false, true, false, false, false},
      {"sprint back", {0.0f, -0.95f}, false, true, false, false, true},
      {"walk right", {0.5f, 0.0f}, false, false, false, true, false},
      {"sprint left", {-0.9f, 0.0f}, false, false, true, false, true},
      {"diagonal", {0.5f, 0.5f}, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    // Values in a dead band leave the flags as they were, so without this a case would inherit the
    // result of the one before.
    in->forwardHold = in->backHold = in->leftHold = in->rightHold = in->sprintHold = false;
    move(c.axis);
    EXPECT_EQ(in->forwardHold, c.forward) << c.what;
    EXPECT_EQ(in->backHold, c.back) << c.what;
    EXPECT_EQ(in->leftHold, c.left) << c.what;
    EXPECT_EQ(in->rightHold, c.right) << c.what;
    EXPECT_EQ(in->sprintHold, c.sprint) << c.what;
  }
}

TEST_F(Stick, FlagsStayInADeadBandAndAllClearWhenTheStickIsLetGo) {
  move({0.5f, 0.9f});
  move({0.1f, 0.8f});  // both axes in dead bands: nothing changes
  EXPECT_TRUE(in->forwardHold);
  EXPECT_TRUE(in->sprintHold);
  EXPECT_TRUE(in->rightHold);
  // x = -0.1 lies between -0.2 and 0.2, so it is too small to count as left and right is kept; at
  // -0.3 below, left takes over and right is cleared.
  move({-0.1f, 0.5f});
  EXPECT_TRUE(in->rightHold) << "right stays until x falls below -minX";
  move({-0.3f, 0.5f});
  EXPECT_TRUE(in->leftHold);
  EXPECT_FALSE(in->rightHold);
  // From the controller's own stick, y = -0.5 would set back and clear forward.
  move({0.0f, -0.5f}, "SomeOtherStick");
  EXPECT_TRUE(in->forwardHold) << "other sticks are ignored";
  // Unlike a move, the end of a move is not filtered by stick name.
  joystick::raise_move_end(joystick::JoystickMove{"SomeOtherStick", {}});
  EXPECT_FALSE(in->forwardHold || in->backHold || in->leftHold || in->rightHold || in->sprintHold)
      << "any stick's move end clears every walking flag";
}

TEST_F(Stick, ADisabledControllerDrivesNothing) {
  // The component stays in the scene; being disabled is enough to stop it from reacting, and
  // enabling it makes it react again.
  engine().find_path("Stick")->get_component<Joystic_Controller>()->set_enabled(false);
  move({0.0f, 0.5f});
  EXPECT_FALSE(in->forwardHold);
  engine().find_path("Stick")->get_component<Joystic_Controller>()->set_enabled(true);
  move({0.0f, 0.5f});
  EXPECT_TRUE(in->forwardHold);
}

TEST_F(Stick, TheStickWalksTheKitPlayer) {
  gp->Switch_Car_Control();
  seconds(1.6f);
  const glm::vec3 start = player->transform().position();
  // 0.5 is between the minimum of 0.2 and the maximum of 0.8, so this is a walk and not a sprint.
  // Projecting the path onto the player's right side gives the sideways distance, which after one
  // second equals walk_speed.
  move({0.5f, 0.0f});
  seconds(1.0f);
  const glm::vec3 d = player->transform().position() - start;
  EXPECT_NEAR(glm::dot(d, player->transform().right()), player->walk_speed, 0.2f) << "pushed right, walks right";
  joystick::raise_move_end(joystick::JoystickMove{Joystic_Controller::kStickName, {}});
  // Taken before the next frame, so sliding on after the release would show as distance.
  const glm::vec3 stop = player->transform().position();
  frames(5);
  EXPECT_NEAR(glm::distance(player->transform().position(), stop), 0.0f, 1e-4f) << "let go, it stops at once";
}

TEST_F(Stick, JoystickWatchersPublishThroughTheHub) {
  SceneObject* o = engine().create_object("Watchers");
  auto* turn = o->add_component<RotatingExample>();
  auto* heli = o->add_component<JoystickEvent>();
  // The watcher is found in the hub after it has had a frame to start.
  frames(1);
  EXPECT_EQ(Game_Controller::Instance().ref_RotatingExample.get(), turn);
  joystick::raise_move(joystick::JoystickMove{RotatingExample::kStickName, {0.5f, 0.0f}});
  EXPECT_FALSE(turn->canMOVE);
  joystick::raise_move_end(joystick::JoystickMove{RotatingExample::kStickName, {}});
  EXPECT_TRUE(turn->canMOVE);
  // Uses the name held by the component, so the event matches it whatever that name is.
  joystick::raise_move(joystick::JoystickMove{heli->joystick_name, {0.5f, 0.0f}});
  EXPECT_FALSE(Game_Controller::Instance().is_heli_Camera_reset);
  joystick::raise_move_end(joystick::JoystickMove{heli->joystick_name, {}});
  EXPECT_TRUE(Game_Controller::Instance().is_heli_Camera_reset);
}

// Keeps the bar's image at hand; PlayerHealth::of works on that image, so its fill and colour show
// the health directly.
class Health : public PlayerTest {
 protected:
  void SetUp() override {
    load(false);
    bar = at("HUD/Health")->get_component<ui::Image>();
  }
  ui::Image* bar = nullptr;
};

TEST_F(Health, APainKillerAtNineTenthsFillsTheBarHealsAndSpendsAKit) {
  PlayerHealth::of(*bar).set_fill(0.9f);
  player->hitPoints = 50.0f;
  finger_down(7, "HUD/ShooterButtons/PainKillerButton");
  gp->Switch_Car_Control();  // the on-foot buttons are hidden while driving
  seconds(1.6f);
  PlayerHealth::of(*bar).set_fill(0.9f);
  // The kit adds 25 hit points, 50 to 75, while the bar goes from 0.9 to 1.0 and stops there.
  ui_c->consume_Health();
  EXPECT_FLOAT_EQ(bar->fill_amount(), 1.0f);
  EXPECT_EQ(bar->color, PlayerHealth::kGreen);
  EXPECT_FLOAT_EQ(player->hitPoints, 75.0f);
  // The fallback of -1 tells a stored 0 apart from a count that was not written at all.
  EXPECT_EQ(prefs().get_int(pref_keys::Madikit, -1), 0) << "the absent count reads 1 in a level";
  EXPECT_EQ(at("HUD/PainKiller")->get_component<ui::Text>()->text, "0");
  PlayerHealth::of(*bar).set_fill(0.5f);
  ui_c->consume_Health();
  EXPECT_FLOAT_EQ(bar->fill_amount(), 0.5f) << "no kit left: nothing happens";
  prefs().set_int(pref_keys::Madikit, 3);
  PlayerHealth::of(*bar).set_fill(1.0f);
  ui_c->consume_Health();
  EXPECT_EQ(prefs().get_int(pref_keys::Madikit, -1), 3) << "a full bar spends nothing";
}

TEST_F(Health, DamageColoursTheBarAndTheSplashHidesTwoSecondsAfterTheFirstOfTwoHits) {
  ui_c->damage_HealthBAR(20.0f);
  EXPECT_TRUE(shown("HUD/Pain"));
  EXPECT_FLOAT_EQ(bar->fill_amount(), 0.8f);
  EXPECT_EQ(bar->color, PlayerHealth::kGreen) << "above 0.7 damage leaves the colour";
  seconds(1.0f);
  ui_c->damage_HealthBAR(20.0f);
  EXPECT_EQ(bar->color, PlayerHealth::kYellow);
  seconds(0.9f);
  EXPECT_TRUE(shown("HUD/Pain"));
  seconds(0.2f);
  EXPECT_FALSE(shown("HUD/Pain")) << "2 s after the first hit, not the second";
  ui_c->damage_HealthBAR(30.0f);
  EXPECT_EQ(bar->color, PlayerHealth::kRed);
  ui_c->damage_HealthBAR(500.0f);
  EXPECT_FLOAT_EQ(bar->fill_amount(), 0.0f) << "never below empty";
}

TEST_F(Health, TheKitsDamageReachesTheBarOnlyWhenItTakesEffect) {
  player->invulnerable = true;
  // The blocked hit must leave no trace either: the count at the end is 1 after two calls.
  player->apply_damage(30.0f);
  EXPECT_FLOAT_EQ(bar->fill_amount(), 1.0f);
  player->invulnerable = false;
  player->apply_damage(30.0f);
  EXPECT_FLOAT_EQ(bar->fill_amount(), 0.7f);
  EXPECT_EQ(traced("player_hit"), 1);
}

TEST_F(Health, ThePanelButtonsActAfterATenthOfASecondOfRealTime) {
  ui_c->ButtonClicked("Pause");
  // Nothing happens at the click itself; 0.15 s is enough for the delay to pass.
  EXPECT_FLOAT_EQ(engine().time_scale(), 1.0f);
  seconds(0.15f);
  EXPECT_FLOAT_EQ(engine().time_scale(), 0.0f);
  // The time scale is 0 here, so a delay counted in game time would not end and the game would
  // stay paused.
  ui_c->ButtonClicked("Resume");
  seconds(0.15f);
  EXPECT_FLOAT_EQ(engine().time_scale(), 1.0f) << "resume completes while paused";
  ui_c->ButtonClicked("Nonsense");
  seconds(0.15f);
  EXPECT_FLOAT_EQ(engine().time_scale(), 1.0f);
}

TEST(Carousel, NextAndBackWrapAndShowExactlyOne) {
  TestEngine t;
  SceneObject* holder = t.engine.create_object("Carousel");
  auto* c = holder->add_component<Change_Weapons_Button>();
  std::vector<SceneObject*> buttons;
  for (int i = 0; i < 3; ++i) {
    SceneObject* b = t.engine.create_object("B" + std::to_string(i), holder);
    b->set_active(false);
    buttons.push_back(b);
    c->weapons_Buttons.push_back(ObjectRef(b));
  }
  t.frames(1);
  // Gives the index of the visible button, or -1 when none or several are visible, so one
  // comparison checks both which button is shown and that it is alone.
  auto shown_index = [&] {
    int n = 0, which = -1;
    for (int i = 0; i < 3; ++i)
      if (buttons[static_cast<size_t>(i)]->active_self()) {
        ++n;
        which = i;
      }
    return n == 1 ? which : -1;
  };
  EXPECT_EQ(shown_index(), 0);
  c->Back_button();
  EXPECT_EQ(shown_index(), 2) << "back on the first shows the last";
  c->Next_button();
  EXPECT_EQ(shown_index(), 0) << "next on the last shows the first";
  c->Next_button();
  EXPECT_EQ(shown_index(), 1);
  // No check follows: the call passes by returning with no button to step to.
  c->weapons_Buttons.clear();
  c->Next_button();  // an empty carousel does nothing
}

}  // namespace
}  // namespace hf::test
