/*
 * Plays a first-person shooter rig frame by frame and checks its weapons, movement, health,
 * pick-ups and camera. Tests write fields of the rig's input directly and run a fixed number of
 * frames; nothing here resets those fields, so a single press means setting one, running one frame
 * and clearing it. Results are read from the weapons and the player, from hooks that stand in for
 * the game, and from traced events. The frame step is 1/60 s, so 60 frames are one second and
 * distances can be compared with speeds. Each fixture differs in how much has run before the test
 * body starts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kit_world.h"

namespace hf::test {
namespace {

class Shooter : public KitWorld {
 protected:
  void SetUp() override {
    floor();
    r = rig();
    // Records the name of each character that is hit. A test that assigns this hook again replaces
    // the recorder, and hits then stays empty.
    fps_hooks().character_hit = [this](SceneObject& o) { hits.push_back(o.name()); };
    frames(1);
  }
  // Holds the trigger for exactly one frame. Leaving the flags set would fire again as soon as the
  // fire rate allows.
  void tap_fire() {
    r.input->firePress = r.input->fireHold = true;
    frames(1);
    r.input->firePress = r.input->fireHold = false;
  }
  Rig r;
  std::vector<std::string> hits;
};

TEST_F(Shooter, ARayShotReachesTheCharacterLayerThroughThePhysicsWorld) {
  struct Case {
    const char* what;
    int layer;
    bool wall_in_front;
    bool reaches_hook;
  };
  const Case cases[] = {
      {"a zone on the character layer", static_cast<int>(kCharacterLayer), false, true},
      {"a box on the default layer", 0, false, false},
      {"a zone behind a wall", static_cast<int>(kCharacterLayer), true, false},
  };
  for (const Case& c : cases) {
    hits.clear();
    SceneObject* target = zone(12.0f, "Target");
    target->set_layer(c.layer);
    // The collider was built under its earlier layer, so it is rebuilt to carry the new one into
    // the physics world.
    target->get_component<Collider>()->rebuild();
    SceneObject* wall = nullptr;
    if (c.wall_in_front) {
      // Stands at 6, halfway to the target at 12, so the ray meets it first.
      wall = make("Wall", {0, 1.6f, 6});
      box(wall, {4, 4, 0.5f});
      wall->set_active(true);
    }
    // Each case starts with the same magazine, whatever the earlier ones fired.
    r.weapons->weapons[0].bullets_left = 3;
    tap_fire();
    EXPECT_EQ(hits.size(), c.reaches_hook ? 1u : 0u) << c.what;
    // Both objects are removed before the next case, where a leftover wall would block the shot
    // and a leftover target could take it.
    engine().destroy(target);
    if (wall) engine().destroy(wall);
    frames(20);  // past the fire rate
  }
}

TEST_F(Shooter, OneShotPerPressWithinTheRateUntilTheMagazineRunsDryThenAReload) {
  zone(10.0f);
  r.input->firePress = true;  // a press nobody clears: the rate still spaces the shots
  frames(6);                  // 0.1 s at 10 shots a second
  EXPECT_EQ(r.weapons->shots_fired(), 1);
  frames(6);
  EXPECT_EQ(r.weapons->shots_fired(), 2);
  frames(6);
  EXPECT_EQ(r.weapons->shots_fired(), 3);
  // The magazine holds three rounds, so the third shot empties it and starts the reload with no
  // reload key pressed.
  EXPECT_EQ(r.weapons->in_hand()->bullets_left, 0);
  EXPECT_TRUE(r.weapons->reloading()) << "an empty magazine reloads by itself";
  frames(12);
  EXPECT_EQ(r.weapons->shots_fired(), 3) << "no shot while reloading";
  // Let go before the reload ends, otherwise the fresh rounds would be fired and the counts below
  // would be off.
  r.input->firePress = false;
  frames(30);
  EXPECT_FALSE(r.weapons->reloading());
  EXPECT_EQ(r.weapons->in_hand()->bullets_left, 3);
  // The reload moves three rounds out of a reserve of four, which leaves one.
  EXPECT_EQ(r.weapons->in_hand()->reserve_ammo, 1);
  EXPECT_EQ(hits.size(), 3u);
  EXPECT_EQ(traced("shot"), 3);
}

TEST_F(Shooter, AmmoCallbackReportsReserveAndMagazineEveryFrame) {
  std::vector<std::pair<float, float>> reports;
  fps_hooks().ammo = [&](float total, float left) { reports.emplace_back(total, left); };
  frames(2);
  tap_fire();
  // Two reports from the idle frames and one from the frame that fires. The fixture's own first
  // frame ran before this hook was set, so it is not counted.
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0], std::make_pair(4.0f, 3.0f));
  // The shot shows up in the report of the same frame. It comes out of the magazine, 3 to 2, and
  // leaves the reserve at 4.
  EXPECT_EQ(reports[2], std::make_pair(4.0f, 2.0f));
}

TEST_F(Shooter, AnArrowFliesUnderGravityAndHitsTheZoneItReaches) {
  zone(20.0f, "FarZone");
  ASSERT_TRUE(r.weapons->select(1));
  tap_fire();
  EXPECT_TRUE(hits.empty()) << "an arrow is not instant";
  frames(60);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], "FarZone");
  EXPECT_EQ(engine().find("Arrow"), nullptr) << "the arrow is gone after its hit";
}

TEST_F(Shooter, KitTargetsAreServedBeforeTheGameHook) {
  SceneObject* z = zone(8.0f);
  auto* t = z->add_component<FpsTarget>();
  t->health = 30.0f;
  // Keeps the target in the world even if the damage were to kill it, so its health can be read
  // afterwards.
  t->destroy_when_dead = false;
  std::vector<float> health_at_hook;
  // Looks up the target without a null check, so whatever is hit in this test must carry an
  // FpsTarget.
  fps_hooks().character_hit = [&](SceneObject& o) { health_at_hook.push_back(o.get_component<FpsTarget>()->health); };
  tap_fire();
  ASSERT_EQ(health_at_hook.size(), 1u);
  // The shot takes 25 of the 30 health. Reading 5 inside the hook proves that the damage was
  // applied before the game was told.
  EXPECT_FLOAT_EQ(health_at_hook[0], 5.0f);
}

TEST_F(Shooter, ZoomTogglesOnEachPressAndNarrowsTheView) {
  r.input->zoomPress = true;
  frames(1);
  // Cleared after one frame, so that the unchanged zoom in the next frame is a true no-press case.
  r.input->zoomPress = false;
  EXPECT_TRUE(r.weapons->zoomed());
  EXPECT_FLOAT_EQ(r.weapons->field_of_view(), r.weapons->in_hand()->zoom_fov);
  frames(1);
  EXPECT_TRUE(r.weapons->zoomed()) << "zoom stays until the next press";
  r.input->zoomPress = true;
  frames(1);
  EXPECT_FALSE(r.weapons->zoomed());
}

// Has no set-up of its own: the hooks and the weapon list must be in place before the first frame,
// when the weapons are given out.
class Setup : public KitWorld {};

TEST_F(Setup, TheGameDecidesWhichWeaponsAreCarriedAndWhichIsDrawnFirst) {
  floor();
  Rig r = rig();
  r.weapons->draw_on_start = false;
  FpsWeapon rifle;
  rifle.name = "rifle";
  r.weapons->weapons.push_back(rifle);
  // Position 0 keeps the kit's own answer, 1 is refused and 2 is granted, so the carried weapons
  // are 0 and 2.
  fps_hooks().weapon_available = [](int position, bool kit) { return position == 0 ? kit : position == 2; };
  fps_hooks().first_weapon = [] { return 2; };
  frames(1);
  EXPECT_TRUE(r.weapons->weapons[0].have);
  EXPECT_FALSE(r.weapons->weapons[1].have);
  EXPECT_TRUE(r.weapons->weapons[2].have);
  EXPECT_EQ(r.weapons->current(), -1) << "nothing in hand until the first next-weapon";
  r.input->mouseWheel = 0.1f;
  frames(1);
  EXPECT_EQ(r.weapons->current(), 2) << "the first request draws the first weapon";
  frames(1);
  // Going on from 2 wraps round to 0.
  EXPECT_EQ(r.weapons->current(), 0) << "a wheel held positive keeps cycling (the controls clear it)";
  r.input->mouseWheel = 0.0f;
  EXPECT_FALSE(r.weapons->select(1)) << "a weapon not carried cannot be taken";
  EXPECT_FALSE(r.weapons->select(7)) << "nor one that does not exist";
}

TEST_F(Setup, AFirstWeaponNotCarriedFallsBackToTheFirstCarried) {
  Rig r = rig();
  r.weapons->draw_on_start = true;
  // Refuses weapon 0, the very one first_weapon() asks for, so the draw has to move on to 1.
  fps_hooks().weapon_available = [](int position, bool) { return position == 1; };
  fps_hooks().first_weapon = [] { return 0; };
  frames(1);
  EXPECT_EQ(r.weapons->current(), 1);
}

class Body : public KitWorld {
 protected:
  void SetUp() override {
    floor();
    r = rig();
    frames(2);
  }
  Rig r;
};

TEST_F(Body, WalksSprintsAndStaysOnTheGround) {
  r.input->moveY = 1.0f;
  frames(60);
  // Sixty frames are one second, so the distance covered equals the speed. The tolerance is wide
  // enough for a few frames of walking.
  EXPECT_NEAR(r.body->transform().position().z, r.player->walk_speed, 0.15f);
  EXPECT_TRUE(r.player->grounded());
  EXPECT_NEAR(r.body->transform().position().y, 0.0f, 1e-3f);
  const float z0 = r.body->transform().position().z;
  r.input->sprintHold = true;
  frames(60);
  EXPECT_NEAR(r.body->transform().position().z - z0, r.player->sprint_speed, 0.15f);
  r.input->moveY = 0.0f;
  r.input->sprintHold = false;
  const float z1 = r.body->transform().position().z;
  frames(5);
  // Compared exactly: any glide after the key is let go would show within the five frames.
  EXPECT_FLOAT_EQ(r.body->transform().position().z, z1) << "letting go stops at once";
}

TEST_F(Body, AJumpLeavesTheGroundAndLandsAgain) {
  r.input->jumpPress = true;
  frames(1);
  r.input->jumpPress = false;
  EXPECT_FALSE(r.player->grounded());
  float highest = 0.0f;
  // Ninety frames are 1.5 s, long enough for the whole flight, so the landing checks after the
  // loop hold.
  for (int i = 0; i < 90; ++i) {
    frames(1);
    highest = std::max(highest, r.body->transform().position().y);
  }
  // The top of a throw straight up, v * v / (2 * g). The tolerance allows for the fixed frame
  // step.
  const float expected = r.player->jump_speed * r.player->jump_speed / (2.0f * r.player->gravity);
  EXPECT_NEAR(highest, expected, 0.1f);
  EXPECT_TRUE(r.player->grounded());
  EXPECT_NEAR(r.body->transform().position().y, 0.0f, 1e-3f);
}

TEST_F(Body, AWallStopsTheWalk) {
  SceneObject* wall = make("Wall", {0, 1, 2});
  box(wall, {6, 2, 0.4f});
  wall->set_active(true);
  r.input->moveY = 1.0f;
  frames(120);
  // The wall is 0.4 thick around z = 2, so its near face is at 1.8 and the player's centre stops
  // one radius short of that. The lower bound below shows that the player did walk up to it.
  EXPECT_LT(r.body->transform().position().z, 1.8f - r.player->radius + 0.05f);
  EXPECT_GT(r.body->transform().position().z, 1.0f);
}

TEST_F(Body, RidingInAVehiclesHierarchyTheVehicleStillStopsTheWalkButWhatThePlayerCarriesDoesNot) {
  // The shooter sits below the car it rides in; once out, the car is an obstacle like any other.
  // The chassis stands clear of the ground on its wheels: its underside is above the knee probe.
  SceneObject* car = make("Car");
  SceneObject* chassis = make("Chassis", {0, 1.05f, 2}, car);
  // With a height of 0.9 around y = 1.05 the underside is at 0.6, and the near face is again at z
  // = 1.8.
  box(chassis, {6, 0.9f, 0.4f});
  chassis->set_active(true);
  car->set_active(true);
  // The car stands at the origin, so the player keeps its place when it becomes a child.
  r.body->transform().set_parent(&car->transform());
  // Something the player carries, just ahead of it: it moves with the player and never blocks.
  SceneObject* shield = make("Shield", {0, 1, 0.6f}, r.body);
  // Spans z from 0.5 to 0.7, right in the path. If carried things blocked, the player would never
  // get past 1.0.
  box(shield, {1, 1, 0.2f});
  shield->set_active(true);
  r.input->moveY = 1.0f;
  frames(120);
  EXPECT_LT(r.body->transform().position().z, 1.8f - r.player->radius + 0.05f) << "walked through the car";
  EXPECT_GT(r.body->transform().position().z, 1.0f) << "stopped by its own shield";
}

TEST_F(Body, LookTurnsTheBodyAndPitchesTheEyeWithinItsLimits) {
  r.input->lookX = 450.0f;  // 90 degrees at 0.2 degrees a unit
  // At the same 0.2 degrees a unit this asks for 2000 degrees, far past the limit, so the pitch
  // has to end exactly at max_pitch.
  r.input->lookY = 10000.0f;
  frames(1);
  r.input->lookX = r.input->lookY = 0.0f;
  EXPECT_NEAR(r.player->yaw(), 90.0f, 1e-3f);
  EXPECT_FLOAT_EQ(r.player->pitch(), r.player->max_pitch);
  const glm::vec3 f = r.player->eye_forward();
  EXPECT_GT(f.x, 0.1f) << "turned right, towards +x";
  // An upward part above 0.9 means a pitch beyond about 64 degrees, while a sideways part above
  // 0.1 keeps it below about 84, so the yaw can still be read.
  EXPECT_GT(f.y, 0.9f) << "pitched up";
}

TEST_F(Body, DamageHealingInvulnerabilityAndDeath) {
  std::vector<float> reported;
  fps_hooks().damage = [&](float d) { reported.push_back(d); };
  r.player->invulnerable = true;
  EXPECT_FLOAT_EQ(r.player->apply_damage(30.0f), 0.0f);
  EXPECT_TRUE(reported.empty()) << "no call-back for damage that did not take effect";
  r.player->invulnerable = false;
  EXPECT_FLOAT_EQ(r.player->apply_damage(30.0f), 30.0f);
  // heal() returns what was actually restored: 50 is offered but only the 30 lost earlier fit.
  EXPECT_FLOAT_EQ(r.player->heal(50.0f), 30.0f) << "healing stops at the maximum";
  r.player->apply_damage(150.0f);
  EXPECT_TRUE(r.player->dead());
  EXPECT_TRUE(r.player->restarting);
  // Damage is reported as dealt: the full 150 appears although fewer hit points were left.
  EXPECT_EQ(reported, (std::vector<float>{30.0f, 150.0f}));
  EXPECT_FLOAT_EQ(r.player->apply_damage(10.0f), 0.0f) << "the dead take no more damage";
  // Two hits are traced out of four calls, since neither the invulnerable nor the dead player
  // counts as hit.
  EXPECT_EQ(traced("player_hit"), 2);
  EXPECT_EQ(traced("player_heal"), 1);

  zone(10.0f);
  // Both inputs stay on through these frames, so standing still without a shot can only come from
  // the restarting state.
  r.input->firePress = true;
  r.input->moveY = 1.0f;
  frames(2);
  EXPECT_EQ(r.weapons->shots_fired(), 0) << "a restarting player neither fires";
  EXPECT_FLOAT_EQ(r.body->transform().position().z, 0.0f) << "nor walks";
  r.player->reset_player({0, 0, 0});
  EXPECT_FALSE(r.player->restarting);
  EXPECT_FLOAT_EQ(r.player->hitPoints, r.player->maximumHitPoints);
}

TEST_F(Body, TheUseReticleFindsAPickUpAndUseTakesIt) {
  std::vector<bool> reticle;
  fps_hooks().use_reticle = [&](bool usable) { reticle.push_back(usable); };
  r.player->apply_damage(40.0f);
  SceneObject* kit = make("MedKit", {0, 1.6f, 2});
  // A trigger does not block movement, yet the search for something usable still finds it.
  box(kit, {0.4f, 0.4f, 0.4f})->is_trigger = true;
  auto* pick = kit->add_component<FpsPickup>();
  pick->kind = FpsPickup::Kind::Health;
  pick->amount = 25;
  kit->set_active(true);
  frames(1);
  ASSERT_FALSE(reticle.empty());
  EXPECT_TRUE(reticle.back());
  EXPECT_EQ(r.player->use_target(), pick);
  r.input->useHold = true;
  frames(1);
  r.input->useHold = false;
  // 100 less 40 damage plus 25 from the kit gives 85.
  EXPECT_FLOAT_EQ(r.player->hitPoints, 85.0f);
  // One more frame lets the removal take effect and the reticle be reported again. From here on
  // pick points to a destroyed component and must not be used.
  frames(1);
  EXPECT_EQ(engine().find("MedKit"), nullptr);
  EXPECT_FALSE(reticle.back()) << "nothing usable once it is taken";
}

TEST(FpsInputDeadZone, RadialZoneThenRescaled) {
  struct Case {
    glm::vec2 in;
    glm::vec2 out;
  };
  // The zone applies to the length of the stick vector, and what lies beyond it is stretched to
  // the full range: (0.625 - 0.25) / (1 - 0.25) = 0.5. {-0.6, 0.8} has length 1, so it comes back
  // unchanged in both length and direction.
  const Case cases[] = {
      {{0.0f, 0.0f}, {0.0f, 0.0f}},
      {{0.2f, 0.0f}, {0.0f, 0.0f}},
      {{0.0f, -0.24f}, {0.0f, 0.0f}},
      {{0.625f, 0.0f}, {0.5f, 0.0f}},
      {{0.0f, 1.0f}, {0.0f, 1.0f}},
      {{-0.6f, 0.8f}, {-0.6f, 0.8f}},
  };
  for (const Case& c : cases) {
    const glm::vec2 got = FpsInput::apply_deadzone(c.in, 0.25f);
    EXPECT_NEAR(got.x, c.out.x, 1e-5f) << c.in.x << "," << c.in.y;
    EXPECT_NEAR(got.y, c.out.y, 1e-5f) << c.in.x << "," << c.in.y;
  }
  // The stretch would divide by 1 - 1 here, so this pins down an exact zero instead of a
  // meaningless number.
  EXPECT_EQ(FpsInput::apply_deadzone({0.9f, 0.0f}, 1.0f), glm::vec2(0.0f)) << "a zone of 1 lets nothing through";
}

}  // namespace
}  // namespace hf::test

namespace hf::test {
namespace {

TEST_F(Body, TheViewToggleSwitchesToTheThirdPersonViewOncePerPress) {
  // Both objects are left switched off; from here on the toggle alone decides whether they are
  // active.
  SceneObject* view = make("View", {0, 0.35f, -3}, r.body);
  SceneObject* hunter = make("Hunter", {0, 0, 0}, r.body);
  r.player->third_person_view = ObjectRef(view);
  r.player->third_person_body = ObjectRef(hunter);
  struct Step {
    bool toggle;
    bool third_person;
  };
  // A press held over several frames (a button still down) toggles once; the next press again.
  const Step steps[] = {{true, true}, {true, true}, {true, true}, {false, true}, {true, false}, {false, false}};
  for (const Step& s : steps) {
    r.input->toggleCameraDown = s.toggle;
    frames(1);
    EXPECT_EQ(r.player->third_person(), s.third_person);
    EXPECT_EQ(view->active_self(), s.third_person) << "the camera behind the hunter";
    EXPECT_EQ(hunter->active_self(), s.third_person) << "and the body it shows";
  }
  int changes = 0;
  // The default passed to value() covers trace lines that have no event field.
  for (const Json& line : engine().tracer().captured()) changes += line.value("event", "") == "view_changed" ? 1 : 0;
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace hf::test
