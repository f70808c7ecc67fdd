/*
 * Checks which controls, cameras and objects are on while the player drives, flies or walks, and
 * what moves the game between those modes. Apart from the bird speed test, which has an engine of
 * its own, a test first calls load(), because the fixture's pointers are null until then. It then
 * acts through GPButtonsHandler or through touch, key and joystick input, and steps frames before
 * it reads the scene or counts trace events. Timed changes are pinned by a check shortly before
 * the due moment and another shortly after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/pref_keys.h"
#include "platform/anim/animator.h"
#include "platform/audio_source/audio_source.h"
#include "platform/kits/minimap/minimap.h"
#include "platform/kits/joystick/joystick_events.h"
#include "platform/ui/slider.h"
#include "player/helicopter_flight.h"
#include "player/Player_Handler.h"
#include "player/player_kit_hooks.h"
#include "player_fixture.h"

namespace hf::test {
namespace {

// One row of the mode table: what an item is in each of the four layouts. -1 is "unchanged".
struct Item {
  const char* name;
  // Both functions look the item up again at each call, so an Item holds no pointer into a scene
  // that the next load() replaces.
  std::function<bool(PlayerTest&)> get;
  std::function<void(PlayerTest&, bool)> set;
  // The order here must match the four numbers given to row() and the layout choice in the table
  // test; a swap in one place would check the wrong layout.
  int driving, on_foot_car, flying, on_foot_heli;
};

// The path must exist in the loaded level, since the result is used directly. The lookup also has
// to find inactive objects, because the table switches objects off and then reads them again.
template <class T>
T* comp(PlayerTest& t, const char* path) {
  return t.engine().find_path(path)->get_component<T>();
}

std::vector<Item> mode_table() {
  // Turns a function that finds a component into a reader and a writer of its enabled flag; row()
  // later splits the pair into get and set.
  auto enabled = [](auto getter) {
    return std::make_pair([getter](PlayerTest& t) { return getter(t)->enabled(); },
                          [getter](PlayerTest& t, bool v) { getter(t)->set_enabled(v); });
  };
  // Uses the object's own active flag, so an item under a hidden parent is still judged by itself.
  auto object = [](const char* path) {
    return std::make_pair([path](PlayerTest& t) { return t.engine().find_path(path)->active_self(); },
                          [path](PlayerTest& t, bool v) { t.engine().find_path(path)->set_active(v); });
  };
  // The heli slider's 0, 0, 1, 0 means on in Flying and off in the other three, while the heli
  // stick's -1, -1, 1, 0 means both car layouts leave it as it was.
  auto row = [](const char* name, auto gs, int a, int b, int c, int d) {
    return Item{name, gs.first, gs.second, a, b, c, d};
  };
  // The car's kinematic flag is written by the Driving layout alone. Freezing the car on the way
  // out is therefore the work of the switch itself, which does it while the layout is still
  // Driving.
  return {
      row("car controller", enabled([](PlayerTest& t) { return comp<CarController>(t, "Car"); }), 1, 0, 0, 0),
      row("Player_Handler", enabled([](PlayerTest& t) { return comp<Player_Handler>(t, "Car"); }), 1, 0, -1, -1),
      row("car kinematic",
          std::make_pair([](PlayerTest& t) { return comp<Rigidbody>(t, "Car")->is_kinematic; },
                         [](PlayerTest& t, bool v) { comp<Rigidbody>(t, "Car")->set_kinematic(v); }),
          0, -1, -1, -1),
      row("car camera", enabled([](PlayerTest& t) { return comp<scene::Camera>(t, "CarCamera"); }), 1, 0, 0, 0),
      row("shooter camera", enabled([](PlayerTest& t) { return comp<scene::Camera>(t, "FPSPlayer/Eye"); }), 0, 1, 0, 1),
      row("heli camera", enabled([](PlayerTest& t) { return comp<scene::Camera>(t, "HeliCamera"); }), -1, -1, 1, 0),
      row("heli sound", enabled([](PlayerTest& t) { return comp<AudioSource>(t, "HeliCamera"); }), -1, -1, 1, 1),
      row("car buttons", object("HUD/CarButtons"), 1, 0, 0, 0),
      row("shooter buttons", object("HUD/ShooterButtons"), 0, 1, 0, 1),
      row("heli stick", object("HUD/HeliStick"), -1, -1, 1, 0),
      row("heli slider", object("HUD/HeliSlider"), 0, 0, 1, 0),
      row("character", object("Character"), 1, 0, -1, -1),
      row("FPS_Shooter", object("FPSPlayer"), 0, 1, 0, 1),
      row("FPS_Weapons", object("FPSWeapons"), 0, 1, 0, 1),
      row("weapons component", enabled([](PlayerTest& t) { return comp<FpsWeapons>(t, "FPSWeapons"); }), 0, 1, -1, -1),
      row("player controls", object("PlayerControls"), 0, 1, -1, -1),
  };
}

class ModeTable : public PlayerTest {};

// Each layout is applied to items that all start off and again to items that all start on. One
// start could not tell "left alone" from "set to that value": the heli stick in OnFootCar must
// stay off in the first pass and on in the second.
TEST_F(ModeTable, EachLayoutSetsItsItemsAndLeavesTheUnchangedOnes) {
  using L = GPButtonsHandler::Layout;
  for (bool helicopter : {false, true}) {
    load(helicopter);
    for (L layout : {L::Driving, L::OnFootCar, L::Flying, L::OnFootHeli}) {
      for (bool before : {false, true}) {
        const std::vector<Item> items = mode_table();
        // Resetting all items first keeps the result of the previous layout out of this pass.
        for (const Item& it : items) it.set(*this, before);
        gp->apply_layout(layout);
        for (const Item& it : items) {
          const int want = layout == L::Driving     ? it.driving
                           : layout == L::OnFootCar ? it.on_foot_car
                           : layout == L::Flying    ? it.flying
                                                    : it.on_foot_heli;
          // A negative entry expects the starting value back. With want = 0 and before = true the
          // item must have been switched off, so false is expected.
          const bool expected = want < 0 ? before : want == 1;
          EXPECT_EQ(it.get(*this), expected)
              << it.name << " in layout " << static_cast<int>(layout) << " starting " << before;
        }
      }
    }
  }
}

// personactive is 1 in the car and 0 in the helicopter. isSteering and istilt belong to the class
// and not to an object, so they outlive a level and have to be right after each load.
TEST_F(ModeTable, ACarLevelStartsDrivingAndAHelicopterLevelFlying) {
  struct Case {
    bool helicopter;
    GPButtonsHandler::Layout layout;
    int32_t personactive;
  };
  for (const Case& c : {Case{false, GPButtonsHandler::Layout::Driving, 1},
                        Case{true, GPButtonsHandler::Layout::Flying, 0}}) {
    load(c.helicopter);
    EXPECT_EQ(gp->layout(), c.layout);
    EXPECT_EQ(gp->personactive, c.personactive);
    EXPECT_FALSE(camera("ThirdPersonCamera"));
    EXPECT_EQ(Game_Controller::Instance().ref_gpButtonsHandler.get(), gp);
    EXPECT_TRUE(GPButtonsHandler::isSteering) << "every level starts with the on-screen wheel";
    EXPECT_FALSE(GPButtonsHandler::istilt);
  }
}

class Switching : public PlayerTest {};

// The car freezes, the climbing animation starts and the crosshair appears at once, but the layout
// follows later: it is still Driving after 1.4 s (84 frames) and OnFootCar after 1.6 s (96
// frames).
TEST_F(Switching, LeavingTheCarTakesOneAndAHalfSecondsAndFreezesTheCar) {
  load(false);
  auto* character = at("Character")->get_component<Animator>();
  gp->Switch_Car_Control();
  EXPECT_TRUE(at("Car")->get_component<Rigidbody>()->is_kinematic) << "the car stops where it is";
  EXPECT_EQ(character->current_state(), "C_PickUP_Down");
  EXPECT_TRUE(player->crosshair_shown());
  seconds(1.4f);
  EXPECT_EQ(gp->layout(), GPButtonsHandler::Layout::Driving) << "the driving layout stays while climbing out";
  EXPECT_TRUE(camera("CarCamera"));
  // If this press began a switch of its own, that would fall due about 2.9 s after the first
  // press. The test runs on to 3.6 s to be past it, and expects the press to show up as one
  // ignored switch.
  gp->Switch_Car_Control();  // a second press while climbing out
  seconds(0.2f);
  EXPECT_EQ(gp->layout(), GPButtonsHandler::Layout::OnFootCar);
  EXPECT_EQ(gp->personactive, 2);
  seconds(2.0f);
  EXPECT_EQ(gp->layout(), GPButtonsHandler::Layout::OnFootCar) << "the second press did not bounce back in";
  EXPECT_EQ(traced("player_switch_ignored"), 1);

  gp->Switch_Car_Control();
  EXPECT_EQ(gp->layout(), GPButtonsHandler::Layout::Driving) << "getting in is at once";
  EXPECT_FALSE(at("Car")->get_component<Rigidbody>()->is_kinematic) << "and releases the car";
  EXPECT_EQ(character->current_state(), "idle");
  EXPECT_FALSE(player->crosshair_shown());
}

TEST_F(Switching, EachTimeOutOfTheCarStartsBesideItAgain) {
  load(false);
  SceneObject* shooter = at("FPSPlayer");
  gp->Switch_Car_Control();
  seconds(1.6f);
  const glm::vec3 door = shooter->transform().local_position();
  // Moving the shooter far off shows that the next exit places it afresh and does not reuse the
  // spot where it last stood.
  shooter->transform().set_local_position(door + glm::vec3(40.0f, 0.0f, -25.0f));  // a long walk
  gp->Switch_Car_Control();  // back in
  seconds(0.1f);
  gp->Switch_Car_Control();  // and out again
  seconds(1.6f);
  EXPECT_EQ(gp->layout(), GPButtonsHandler::Layout::OnFootCar);
  const glm::vec3 again = shooter->transform().local_position();
  // Only x and z are compared, so a difference in height does not count.
  EXPECT_NEAR(glm::distance(glm::vec2(again.x, again.z), glm::vec2(door.x, door.z)), 0.0f, 0.05f);
}

// current() is -1 until the first time on foot. The draw goes through a pulse on mouseWheel, which
// must be back at 0 afterwards, and onlyOnce marks it as done. The position drawn is 0 on a car
// level and 1 on a helicopter level, and a second trip out must keep it.
TEST_F(Switching, TheFirstTimeOnFootDrawsTheFirstWeaponOnlyOnce) {
  struct Case {
    bool helicopter;
    int first;
  };
  for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
    load(c.helicopter);
    EXPECT_EQ(weapons->current(), -1);
    gp->Switch_Car_Control();
    seconds(1.6f);
    EXPECT_TRUE(gp->onlyOnce);
    EXPECT_EQ(weapons->current(), c.first) << (c.helicopter ? "helicopter" : "car");
    EXPECT_FLOAT_EQ(in->mouseWheel, 0.0f) << "the pulse was seen and cleared";
    gp->Switch_Car_Control();  // back in
    seconds(0.1f);
    gp->Switch_Car_Control();  // out again
    seconds(1.6f);
    EXPECT_EQ(weapons->current(), c.first) << "no second selection";
  }
}

// No frames are stepped here, so both switches must finish inside the call. Two switches and three
// player_mode events mean that the starting layout is traced too.
TEST_F(Switching, HelicopterFlyingAndOnFootSwitchAtOnce) {
  load(true);
  gp->Switch_Car_Control();
  EXPECT_EQ(gp->layout(), GPButtonsHandler::Layout::OnFootHeli);
  EXPECT_TRUE(player->crosshair_shown());
  gp->Switch_Car_Control();
  EXPECT_EQ(gp->layout(), GPButtonsHandler::Layout::Flying);
  EXPECT_FALSE(player->crosshair_shown());
  EXPECT_EQ(traced("player_mode"), 3);
}

// The level starts on the wheel, so the calls give tilt, buttons and then the wheel again. A frame
// runs after each call before the car's own steering mode is read.
TEST_F(Switching, TheDriveModeCyclesButtonsWheelTiltAndTheCarFollows) {
  load(false);
  CarController* car = at("Car")->get_component<CarController>();
  const SteeringMode expected[] = {SteeringMode::kTilt, SteeringMode::kButtons, SteeringMode::kWheel};
  for (SteeringMode m : expected) {
    gp->ChangeDriveMode();
    frames(1);
    EXPECT_EQ(car->active_steering(), m);
  }
  EXPECT_EQ(gp->DriveMode, 3) << "three calls return to the starting input";
  gp->DriveMode = 7;
  gp->ChangeDriveMode();
  EXPECT_EQ(gp->DriveMode, 7) << "an unknown mode changes nothing";
}

// The resetstate pref arms the release: with 1 stored, a press on the pedal frees the body and
// stores 0. With 0 stored, the next press must not touch the body.
TEST_F(Switching, ThePedalReleasesTheCarHeldByTheCutSceneOnce) {
  load(false);
  Rigidbody* body = at("Car")->get_component<Rigidbody>();
  prefs().set_int(pref_keys::resetstate, 1);
  body->set_kinematic(true);
  finger_down(1, "HUD/CarButtons/Accelerate");
  frames(1);
  EXPECT_FALSE(body->is_kinematic);
  // The default of -1 keeps a missing key from passing as a stored 0.
  EXPECT_EQ(prefs().get_int(pref_keys::resetstate, -1), 0);
  finger_up(1);
  frames(1);
  body->set_kinematic(true);  // held again by something else: a later press leaves it
  finger_down(1, "HUD/CarButtons/Accelerate");
  frames(1);
  EXPECT_TRUE(body->is_kinematic);
  // Two counted presses prove that the second touch reached the pedal, so the car stayed held by
  // rule and not because the input was lost.
  EXPECT_EQ(at("HUD/CarButtons/Accelerate")->get_component<CarPedal>()->presses(), 2);
}

// DeactiveAll() hides the car and shooter sides together with the switch button but leaves
// Character in view. Active_Shooter() then swaps Character for the shooter and brings the button
// back.
TEST_F(Switching, TheCutSceneHidesBothModesThenPutsThePlayerOnFoot) {
  load(false);
  gp->DeactiveAll();
  for (const char* hidden : {"CarCamera", "HUD/CarButtons", "FPSPlayer", "FPSWeapons", "HUD/ShooterButtons",
                             "HUD/SwitchButton"})
    EXPECT_FALSE(shown(hidden)) << hidden;
  EXPECT_TRUE(shown("Character"));
  at("BlackImage")->set_active(true);
  gp->cutscene_refs().weapon_handling->set_enabled(true);  // the creature's cut-scene does this
  gp->Active_Shooter();
  EXPECT_FALSE(shown("Character"));
  EXPECT_TRUE(shown("FPSPlayer"));
  EXPECT_TRUE(camera("FPSPlayer/Eye"));
  EXPECT_TRUE(shown("HUD/SwitchButton"));
  // The black image outlasts the change of mode: it is still up 1.1 s after Active_Shooter() and
  // gone by 1.3 s.
  seconds(1.1f);
  EXPECT_TRUE(shown("BlackImage"));
  seconds(0.2f);
  EXPECT_FALSE(shown("BlackImage"));
  EXPECT_GE(weapons->current(), 0) << "a weapon is in hand after the cut-scene";
  const CutScene_Refs refs = gp->cutscene_refs();
  EXPECT_EQ(refs.PlayerCar.get(), at("Car"));
  EXPECT_EQ(refs.weapon_handling.get(), weapons);
}

TEST_F(Switching, AnOpenPanelHidesTheHelicopterControlsEveryFrame) {
  load(true);
  ASSERT_TRUE(shown("HUD/HeliStick"));
  for (const char* panel : {"Panels/Pause", "Panels/Complete", "Panels/Failed"}) {
    // The controls are shown again for each panel, and the panel is closed at the end of the pass,
    // so each panel has to hide them by itself.
    at("HUD/HeliStick")->set_active(true);
    at("HUD/HeliSlider")->set_active(true);
    at(panel)->set_active(true);
    frames(1);
    EXPECT_FALSE(shown("HUD/HeliStick")) << panel;
    EXPECT_FALSE(shown("HUD/HeliSlider")) << panel;
    at(panel)->set_active(false);
  }
}

TEST_F(Switching, TheMinimapFollowsTheCarWhileDrivingAndThePlayerOnFoot) {
  struct Case {
    bool helicopter;
    bool leave;
    const char* followed;
  };
  // On a helicopter level the map follows FPSPlayer in flight as well as on foot; Car is the
  // target only while driving.
  const Case cases[] = {
      {false, false, "Car"}, {false, true, "FPSPlayer"}, {true, false, "FPSPlayer"}, {true, true, "FPSPlayer"}};
  for (const Case& c : cases) {
    load(c.helicopter);
    if (c.leave) {
      gp->Switch_Car_Control();
      seconds(1.6f);
    }
    frames(1);
    EXPECT_EQ(at("Map")->get_component<Minimap>()->target(), at(c.followed))
        << (c.helicopter ? "helicopter" : "car") << (c.leave ? " on foot" : "");
  }
}

TEST_F(Switching, TheFKeyLeavesAndEntersWhileTheSwitchButtonIsShown) {
  load(false);
  input().press_key("F");
  frames(1);
  input().release_key("F");
  seconds(1.6f);
  EXPECT_EQ(gp->layout(), GPButtonsHandler::Layout::OnFootCar);
  gp->DeactiveAll();
  // Two frames are enough to catch a wrong switch, because getting back into the car takes effect
  // at once.
  input().press_key("F");
  frames(2);
  EXPECT_EQ(gp->layout(), GPButtonsHandler::Layout::OnFootCar) << "no switch while the button is hidden";
}

class Birds : public PlayerTest {};

// Counted from the load, the first bird leaves by 5.4 s and the third by 6.2 s. The second flock
// keeps the same pattern 15 s later, which makes six birds by 21.2 s.
TEST_F(Birds, FlocksLeaveBehindTheVehicleOnTimeAndAreRemoved) {
  load(false);
  seconds(4.9f);
  const float car_y = at("Car")->transform().position().y;
  EXPECT_EQ(traced("bird"), 0);
  seconds(0.5f);  // 5 s + 0.4 s: the first bird of the first flock
  EXPECT_EQ(traced("bird"), 1);
  seconds(0.8f);
  EXPECT_EQ(traced("bird"), 3);
  std::vector<float> xs;
  for (const Json& line : engine().tracer().captured())
    if (line.value("event", "") == "bird") {
      xs.push_back(line["position"][0].get<float>());
      EXPECT_NEAR(line["position"][1].get<float>(), car_y + 8.0f, 0.05f);
    }
  ASSERT_EQ(xs.size(), 3u);
  // The markers stand 6 apart, so birds 0, 1 and 2 are expected at x = -6, 0 and 6.
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(xs[i], -6.0f + 6.0f * static_cast<float>(i), 0.01f) << "one per marker, in order";
  seconds(15.0f);
  EXPECT_EQ(traced("bird"), 6) << "the next flock 15 s later";
  // This brings the clock to 31.2 s. The first flock is 25 s old by then, the second is still
  // flying, and a third would not start before about 35 s, so exactly three birds should be left.
  seconds(10.0f);
  EXPECT_LE(engine().find_with_tag("Untagged").size(), engine().object_count());
  int alive = 0;
  for (SceneObject* o : engine().roots())
    if (o->get_component<Flying_Handling>() != nullptr) ++alive;
  EXPECT_EQ(alive, 3) << "the first flock is gone 25 s after it left";
}

// Adding another Player_Handler must leave both the controller's reference and the static instance
// on the car that registered first.
TEST_F(Birds, ASecondMarkerNeverReplacesTheRegisteredPlayer) {
  load(false);
  Player_Handler* first = at("Car")->get_component<Player_Handler>();
  SceneObject* other = engine().create_object("OtherCar");
  other->add_component<Player_Handler>();
  EXPECT_EQ(Game_Controller::Instance().ref_Player.get(), first);
  EXPECT_EQ(Player_Handler::_instance.get(), first);
}

// The speed is there after the bird's first frame and lies between 3 and 6, both included. The
// range is asserted before the value is used as an index into seen.
TEST(Flying_Handling_Speed, DrawnFromThreeToSix) {
  TestEngine t;
  std::vector<int> seen(8, 0);
  for (int i = 0; i < 200; ++i) {
    SceneObject* o = t.engine.create_object("Bird");
    auto* f = o->add_component<Flying_Handling>();
    t.frames(1);
    ASSERT_GE(f->temp_fly, 3);
    ASSERT_LE(f->temp_fly, 6);
    ++seen[static_cast<size_t>(f->temp_fly)];
    const float z = o->transform().position().z;
    t.frames(1);
    // The speed is in units per second along z: at 3 a bird moves 0.05 in one frame of 1/60 s, at
    // 6 it moves 0.1.
    EXPECT_NEAR(o->transform().position().z - z, f->temp_fly / 60.0f, 1e-4f);
    t.engine.destroy(o);
  }
  // With 200 even draws from four values, missing one by chance is practically impossible.
  for (int s = 3; s <= 6; ++s) EXPECT_GT(seen[static_cast<size_t>(s)], 0) << s;
}

}  // namespace
}  // namespace hf::test

namespace hf::test {
namespace {

class Helicopter : public PlayerTest {};

// The flight moves and turns the helicopter but leaves its height alone, even with the altitude
// slider at full.
TEST_F(Helicopter, TheStickFliesItOverTheLevelAndTheKeysHoldTheAltitudeLever) {
  load(true);
  auto* flight = at("Car")->get_component<Helicopter_Flight>();
  auto* slider = at("HUD/HeliSlider")->get_component<ui::ScrollBar>();
  ASSERT_TRUE(flight->being_flown());
  const float height = at("Car")->transform().position().y;
  // One move event stands for a stick that is held: it keeps acting over the following seconds
  // until another move or an end event arrives.
  joystick::raise_move(joystick::JoystickMove{flight->stick_name, {0.0f, 1.0f}});
  slider->set_value(1.0f);
  seconds(5.0f);
  const glm::vec3 p = at("Car")->transform().position();
  EXPECT_GT(p.z, 40.0f) << "full stick forward flies forward";
  EXPECT_FLOAT_EQ(p.y, height) << "the height is the climb-rate rule's, not the flight's";
  joystick::raise_move(joystick::JoystickMove{flight->stick_name, {1.0f, 0.0f}});
  seconds(1.0f);
  EXPECT_GT(flight->yaw(), 10.0f) << "sideways stick turns it right";
  joystick::raise_move_end(joystick::JoystickMove{flight->stick_name, {}});

  // Space holds the lever up and Left Ctrl down while pressed; letting go puts it back to rest.
  slider->set_value(0.5f);
  // The lever was set to its rest value of 0.5 just before. Each key must drive it to its end
  // within half a second and let it return within 0.2 s of release.
  for (auto [key, held] : {std::pair{"Space", 1.0f}, std::pair{"Left Ctrl", 0.0f}}) {
    input().press_key(key);
    seconds(0.5f);
    EXPECT_FLOAT_EQ(slider->value(), held) << key;
    input().release_key(key);
    seconds(0.2f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f) << key;
  }

  gp->Switch_Car_Control();  // out onto the ground
  // The position is taken after the switch, and the full distance is compared, so drift in height
  // counts as well.
  const glm::vec3 parked = at("Car")->transform().position();
  seconds(1.0f);
  EXPECT_NEAR(glm::distance(at("Car")->transform().position(), parked), 0.0f, 1e-3f)
      << "it hovers where it was left while the player is on foot";
}

// The pitch eases towards its goal, so the test lets seconds pass before each reading. A hover
// sits near rotor_idle_pitch, and a dash must rise more than 0.15 above it.
TEST_F(Helicopter, TheRotorWorksHarderInADashAndEasesOffInAHover) {
  load(true);
  auto* flight = at("Car")->get_component<Helicopter_Flight>();
  auto* rotor = at("HeliCamera")->get_component<AudioSource>();
  rotor->loop = true;
  flight->rotor_sound = Ref<AudioSource>(rotor);
  seconds(4.0f);
  EXPECT_NEAR(flight->rotor_pitch(), flight->rotor_idle_pitch, 0.02f) << "a hover";
  joystick::raise_move(joystick::JoystickMove{flight->stick_name, {0.0f, 1.0f}});
  seconds(3.0f);
  const float dash = flight->rotor_pitch();
  EXPECT_GT(dash, flight->rotor_idle_pitch + 0.15f);
  EXPECT_FLOAT_EQ(rotor->pitch(), dash) << "the loop plays at it";
  joystick::raise_move_end(joystick::JoystickMove{flight->stick_name, {}});
  gp->Switch_Car_Control();  // on foot: the helicopter hovers where it was left
  seconds(4.0f);
  EXPECT_LT(flight->rotor_pitch(), flight->rotor_idle_pitch + 0.02f);
}

// The flight component is on the vehicle in a car level too, but it must not act there: the body
// stays under physics and close to the ground.
TEST_F(Helicopter, ACarLevelIgnoresTheFlightControls) {
  load(false);
  auto* flight = at("Car")->get_component<Helicopter_Flight>();
  EXPECT_FALSE(flight->being_flown());
  joystick::raise_move(joystick::JoystickMove{flight->stick_name, {0.0f, 1.0f}});
  seconds(1.0f);
  EXPECT_LT(at("Car")->transform().position().y, 2.0f) << "the car stays on its wheels";
  EXPECT_FALSE(at("Car")->get_component<Rigidbody>()->is_kinematic);
}

// Zoom works as a toggle on the press. The first press narrows the view, the release leaves it
// narrow, and the second press restores normal_fov.
TEST_F(Helicopter, ZoomNarrowsTheShooterCamera) {
  load(false);
  gp->Switch_Car_Control();
  seconds(1.6f);
  auto* cam = at("FPSPlayer/Eye")->get_component<scene::Camera>();
  const float normal = cam->fov;
  ui_c->weapon_Zoom_Down();
  frames(1);
  ui_c->weapon_Zoom_UP();
  EXPECT_LT(cam->fov, normal);
  ui_c->weapon_Zoom_Down();
  frames(1);
  EXPECT_FLOAT_EQ(cam->fov, weapons->normal_fov);
}

}  // namespace
}  // namespace hf::test
