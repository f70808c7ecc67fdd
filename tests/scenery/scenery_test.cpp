/*
 * Checks the small scenery behaviours: spinning parts, moving and aiming objects, blinking lights,
 * random materials and a timed cycle of animation clips. Each test builds its objects in code,
 * steps frames of a chosen length and compares the result with a rate or a timetable. Several
 * tests then set the time scale to 0 and step on, which separates what runs on game time and must
 * hold still from what advances once per frame and must not.
 */
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtx/quaternion.hpp>

#include "platform/anim/clip_animation.h"
#include "scenery/ArrowMove.h"
#include "scenery/Light_Effects.h"
#include "scenery/MoveTargetss.h"
#include "scenery/MultipleAnimations.h"
#include "scenery/Rotate_Object.h"
#include "platform/scene_render/components.h"
#include "scenery/change_Material.h"
#include "scenery/moveforward.h"
#include "support/game_fixture.h"

namespace hf::test {
namespace {

using Kind = Rotate_Object::object_type;

// Degrees turned about `axis` between two rotations (small steps add up frame by frame).
float degrees_between(const glm::quat& a, const glm::quat& b) {
  // This is the angle of the rotation that leads from a to b. It tells how far the object turned,
  // not about which axis.
  return glm::degrees(glm::angle(glm::inverse(a) * b));
}

class Scenery : public GameTest {
 protected:
  // Steps `seconds` of real time at `fps`, summing the turn of `spun` frame by frame so full
  // revolutions are counted.
  float turned(SceneObject& spun, float seconds, int fps) {
    // Comparing only start and end would lose whole turns: 1200 degrees would look like 120.
    // Adding up single frames keeps them, as long as one frame turns less than half a circle.
    float total = 0.0f;
    const int n = static_cast<int>(std::lround(seconds * static_cast<float>(fps)));
    for (int i = 0; i < n; ++i) {
      const glm::quat before = spun.transform().local_rotation();
      frames(1, 1.0f / static_cast<float>(fps));
      total += degrees_between(before, spun.transform().local_rotation());
    }
    return total;
  }
  // The component sits on a separate object and turns the rotor through its reference, so the
  // rotor is what gets returned and measured.
  SceneObject& spinner(Kind kind) {
    SceneObject* rotor = engine().create_object("Rotor");
    auto* r = engine().create_object("Spinner")->add_component<Rotate_Object>();
    r->Object = rotor->ref();
    r->ref_ojbect_type = kind;
    return *rotor;
  }
};

// degrees_per_second is counted per second of stepped frames, whatever the time scale; a scale of
// 0 is a paused game.
struct SpinCase {
  Kind kind;
  int fps;
  float time_scale;
  float degrees_per_second;
};

class Spin : public Scenery, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(Spin, FollowsFramesOrGameTime) {
  const SpinCase& c = GetParam();
  SceneObject& rotor = spinner(c.kind);
  // The first run happens at normal speed and outside the measured second.
  frames(1);  // first run
  engine().set_time_scale(c.time_scale);
  EXPECT_NEAR(turned(rotor, 1.0f, c.fps), c.degrees_per_second, 0.5f);
}

// heli and rarefan turn 40 degrees a frame, so 30 frames give 1200 and 60 give 2400, paused or
// not. car turns 20 degrees and heli_Parent 2 degrees per second of game time, which comes to 0
// when paused.
INSTANTIATE_TEST_SUITE_P(
    Table, Spin,
    ::testing::Values(SpinCase{Kind::heli, 30, 1.0f, 1200.0f}, SpinCase{Kind::heli, 60, 1.0f, 2400.0f},
                      SpinCase{Kind::rarefan, 30, 1.0f, 1200.0f},
                      // Rotors and fans step per frame, so a paused game keeps them spinning.
                      SpinCase{Kind::heli, 60, 0.0f, 2400.0f}, SpinCase{Kind::rarefan, 60, 0.0f, 2400.0f},
                      SpinCase{Kind::car, 30, 1.0f, 20.0f}, SpinCase{Kind::car, 60, 1.0f, 20.0f},
                      SpinCase{Kind::car, 60, 0.0f, 0.0f}, SpinCase{Kind::heli_Parent, 60, 1.0f, 2.0f},
                      SpinCase{Kind::heli_Parent, 60, 0.0f, 0.0f}, SpinCase{Kind::none, 60, 1.0f, 0.0f}),
    [](const auto& info) {
      // Builds names such as heli_60fps_paused. Kind, frame rate and pause together keep the names
      // distinct, which GoogleTest requires.
      std::string kind;
      for (const auto& [name, value] : EnumNames<Kind>::names())
        if (value == static_cast<int32_t>(info.param.kind)) kind = name;
      return kind + "_" + std::to_string(info.param.fps) + "fps" + (info.param.time_scale == 0.0f ? "_paused" : "");
    });

TEST_F(Scenery, RotorsTurnAboutTheirOwnAxes) {
  SceneObject& heli = spinner(Kind::heli);
  SceneObject& fan = spinner(Kind::rarefan);
  // Some turn must have happened first, since an unrotated object has no axis of its own. The
  // checks take absolute values because either direction of spin is fine.
  frames(2);
  const glm::vec3 heli_axis = glm::axis(heli.transform().local_rotation());
  const glm::vec3 fan_axis = glm::axis(fan.transform().local_rotation());
  EXPECT_NEAR(std::abs(heli_axis.z), 1.0f, 1e-4f);
  EXPECT_NEAR(std::abs(fan_axis.x), 1.0f, 1e-4f);
}

TEST_F(Scenery, MoversStopWithGameTime) {
  SceneObject* arrow = engine().create_object("Arrow");
  auto* renderer = arrow->add_component<scene::MeshRenderer>();
  arrow->add_component<ArrowMove>()->rend = renderer;
  SceneObject* walker = engine().create_object("Walker");
  walker->add_component<moveforward>()->isrunning = false;
  SceneObject* runner = engine().create_object("Runner");
  runner->transform().set_euler_angles({0, 90, 0});
  runner->add_component<moveforward>()->isrunning = true;

  // After 1 s of game time the texture offset is -0.5, the walker has gone 2 units and the runner
  // 4. The runner is turned by 90 degrees, so its way forward is along x. fmod keeps the sign, so
  // the offset stays between -1 and 0.
  frames(60);
  const double t = engine().time().time;
  EXPECT_NEAR(renderer->main_texture_offset.x, static_cast<float>(std::fmod(t * -0.5, 1.0)), 1e-5f);
  EXPECT_EQ(renderer->main_texture_offset.y, 0.0f);
  EXPECT_NEAR(glm::length(walker->transform().position()), 2.0f * t, 1e-3f);
  EXPECT_NEAR(runner->transform().position().x, 4.0f * t, 1e-3f) << "along its own forward";

  engine().set_time_scale(0.0f);
  const glm::vec2 offset = renderer->main_texture_offset;
  const glm::vec3 walked = walker->transform().position();
  frames(60);
  EXPECT_EQ(renderer->main_texture_offset, offset);
  EXPECT_EQ(walker->transform().position(), walked);
}

TEST_F(Scenery, ATurretTurnsTowardsItsTargetAndStopsWhenPaused) {
  SceneObject* target = engine().create_object("Target");
  target->transform().set_position({10, 0, 0});
  SceneObject* turret = engine().create_object("Turret");
  auto* aim = turret->add_component<MoveTargetss>();
  aim->Target = target->ref();
  aim->RotationSpeed = 3.0f;
  frames(1);
  EXPECT_NEAR(aim->_direction.x, 1.0f, 1e-5f);

  engine().set_time_scale(0.0f);
  const glm::quat held = turret->transform().rotation();
  frames(30);
  EXPECT_EQ(turret->transform().rotation(), held);

  engine().set_time_scale(1.0f);
  // Three seconds at speed 3 must bring the turret to within about 2.6 degrees of the target,
  // which is what a dot product of 0.999 allows.
  frames(180);
  EXPECT_NEAR(glm::dot(turret->transform().forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-3f);
}

TEST_F(Scenery, LightsBlinkTogetherOnGameTime) {
  SceneObject* a = engine().create_object("Light A");
  SceneObject* b = engine().create_object("Light B");
  b->set_active(false);  // out of step at first: it follows Light1 from the first blink on
  auto* lights = engine().create_object("Lights")->add_component<Light_Effects>();
  lights->Light1 = a->ref();
  lights->Light2 = b->ref();
  const float dt = 0.1f;
  std::vector<bool> seen;
  // The first blink is due 1 s after the first run (frame 0, at 0.1 s): samples fall between.
  for (int i = 0; i < 50; ++i) {
    frames(1, dt);
    // Picks frames 15, 25, 35 and 45, which end at 1.6, 2.6, 3.6 and 4.6 s, midway between blinks
    // at 1.1, 2.1, 3.1 and 4.1 s. Frame 5 is left out because the lights still differ before the
    // first blink.
    if (i >= 15 && i % 10 == 5) {
      seen.push_back(a->active_self());
      EXPECT_EQ(a->active_self(), b->active_self()) << "frame " << i;
    }
  }
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
  engine().set_time_scale(0.0f);
  const bool held = a->active_self();
  frames(40, dt);
  EXPECT_EQ(a->active_self(), held);
}

TEST_F(Scenery, AModelPicksOneOfItsMaterials) {
  auto model = [&](std::vector<std::string> materials) {
    SceneObject* o = engine().create_object("Zebra");
    auto* skin = o->add_component<scene::MeshRenderer>();
    skin->model = "zebra";
    o->add_component<change_Material>()->ref_matType = std::move(materials);
    return skin;
  };
  scene::MeshRenderer* single = model({"zebra_a"});
  std::vector<scene::MeshRenderer*> herd;
  // With 60 even picks from three materials, one being left out is practically impossible. A value
  // from outside the list would show up as a fourth key in looks.
  for (int i = 0; i < 60; ++i) herd.push_back(model({"a", "b", "c"}));
  scene::MeshRenderer* none = model({});
  frames(1);
  EXPECT_EQ(single->material, "zebra_a");
  std::map<std::string, int> looks;
  for (auto* skin : herd) ++looks[skin->material];
  EXPECT_EQ(looks.size(), 3u) << "every look is used, none beyond the list";
  EXPECT_EQ(none->material, "");
}

TEST_F(Scenery, TheShowcaseCycleKeepsItsTimetable) {
  SceneObject* model = engine().create_object("Lion");
  // The model stays inactive until its clips are in place, so the cycle cannot start on a
  // half-built list.
  model->set_active(false);
  auto* clips = model->add_component<ClipAnimation>();
  for (const char* name : {"idle", "walk", "run", "attack"}) {
    AnimClip clip;
    clip.name = name;
    clip.loop = true;
    clips->clips.push_back(clip);
  }
  clips->play_automatically = false;
  model->add_component<MultipleAnimations>();
  model->set_active(true);

  // Sampled half a second into each 3 s step, once the cross-fade is over.
  const std::vector<std::string> expected{"idle", "walk", "run", "attack", "idle", "idle", "walk", "run"};
  const float dt = 0.05f;
  frames(1, dt);  // first run: the cycle starts at time 0
  const double start = engine().time().time;
  std::vector<std::string> seen;
  for (size_t step = 0; step < expected.size(); ++step) {
    const double sample = start + 3.0 * static_cast<double>(step) + 0.5;
    while (engine().time().time < sample) frames(1, dt);
    seen.emplace_back(clips->current_clip());
  }
  EXPECT_EQ(seen, expected);

  engine().set_time_scale(0.0f);
  const int position = model->get_component<MultipleAnimations>()->animation_no;
  // These frames add up to 10 s, more than three steps of the cycle, so a cycle that ignored the
  // pause would have moved on.
  frames(200, dt);
  EXPECT_EQ(model->get_component<MultipleAnimations>()->animation_no, position) << "the cycle waits on game time";
}

}  // namespace
}  // namespace hf::test
