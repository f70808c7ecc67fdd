/*
 * Checks the touch and mouse cameras on two levels: the pure step and clamp functions, fed with
 * finger positions directly, and the components, run in an engine with scripted touches. The pinch
 * tests pass one PinchMemory and one OrthoView through successive frames, because a step measures
 * against the fingers remembered from the step before. The component tests likewise step a frame
 * between landing and moving a finger, so that there is a motion to measure. The last test puts
 * objects in front of a camera and reads the crosshair's colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/ui/slider.h"
#include "player/touch_cameras.h"
#include "player_fixture.h"

namespace hf::test {
namespace {

using touch_cameras::OrthoView;
using touch_cameras::PinchMemory;

// At size 5 the 720 pixels of height show 10 world units, so 72 pixels are one unit.
OrthoView full_screen(float size = 5.0f) {
  OrthoView v;
  v.ortho_size = size;
  v.pixel_size = {1280.0f, 720.0f};
  return v;
}

// Plays one frame of touches. Fingers carry no identity beyond their place in the list, and an
// empty list means that all are lifted.
void frame(PinchMemory& m, OrthoView& v, std::vector<glm::vec2> fingers) {
  touch_cameras::touch_camera_step(m, fingers, v);
}

// The turn about the viewing axis in degrees, signed.
float twist_of(const OrthoView& v) { return glm::degrees(glm::roll(v.local_rotation)); }

TEST(TouchCameraMaths, AFullHeightDragMovesTheCameraByTheVisibleHeight) {
  PinchMemory m;
  OrthoView v = full_screen(5.0f);
  frame(m, v, {{640, 0}});
  EXPECT_EQ(v.position, glm::vec3(0.0f)) << "the first frame of a finger only anchors";
  frame(m, v, {{640, 720}});
  EXPECT_NEAR(v.position.y, -10.0f, 1e-4f) << "twice the orthographic size, against the drag";
  EXPECT_NEAR(v.position.x, 0.0f, 1e-5f);
  // The empty frame drops the anchor. Without it the jump from 720 back to 0 would count as a drag
  // and take the camera back to 0.
  frame(m, v, {});
  frame(m, v, {{640, 0}});
  EXPECT_NEAR(v.position.y, -10.0f, 1e-4f) << "lifting and landing again re-anchors without a jump";
}

// Each case puts down one finger, adds the second and then moves both about the fixed midpoint
// (640, 360).
TEST(TouchCameraMaths, PinchTwistAndTheSecondFingerArriving) {
  struct Case {
    const char* what;
    glm::vec2 p0, q0, p1, q1;
    float size_after;
    float twist_after;
  };
  // The size scales with old distance over new: 5 * 200 / 400 = 2.5 for the spread and 5 * 400 /
  // 200 = 10 for the pinch. The turn never exceeds a quarter circle: 120 degrees gives 60, in
  // keeping with sin 120 = sin 60.
  const Case cases[] = {
      {"spread to twice the distance halves the size", {540, 360}, {740, 360}, {440, 360}, {840, 360}, 2.5f, 0.0f},
      {"pinch to half doubles it", {440, 360}, {840, 360}, {540, 360}, {740, 360}, 10.0f, 0.0f},
      {"a 30 degree twist turns 30", {740, 360}, {540, 360},
       {640 + 100 * std::cos(glm::radians(30.0f)), 360 + 100 * std::sin(glm::radians(30.0f))},
       {640 - 100 * std::cos(glm::radians(30.0f)), 360 - 100 * std::sin(glm::radians(30.0f))}, 5.0f, -30.0f},
      {"a 120 degree twist turns 180 - 120", {740, 360}, {540, 360},
       {640 + 100 * std::cos(glm::radians(120.0f)), 360 + 100 * std::sin(glm::radians(120.0f))},
       {640 - 100 * std::cos(glm::radians(120.0f)), 360 - 100 * std::sin(glm::radians(120.0f))}, 5.0f, -60.0f},
  };
  for (const Case& c : cases) {
    PinchMemory m;
    OrthoView v = full_screen(5.0f);
    frame(m, v, {c.p0});
    frame(m, v, {c.p0, c.q0});
    EXPECT_FLOAT_EQ(v.ortho_size, 5.0f) << c.what << ": the arrival frame only anchors";
    frame(m, v, {c.p1, c.q1});
    EXPECT_NEAR(v.ortho_size, c.size_after, 1e-4f) << c.what;
    EXPECT_NEAR(twist_of(v), c.twist_after, 1e-3f) << c.what;
    if (c.twist_after == 0.0f) {
      EXPECT_NEAR(glm::length(v.position), 0.0f, 1e-4f) << c.what << ": the midpoint stays put";
    }
  }
}

// Walks through each way a zero distance can arise: staying at zero, leaving it and returning to
// it. With size times old over new distance, leaving would give a size of 0 and returning an
// infinite one, so such frames must leave the size alone.
TEST(TouchCameraMaths, TwoFingersOnOnePixelLeaveTheCameraUnharmed) {
  PinchMemory m;
  OrthoView v = full_screen(5.0f);
  frame(m, v, {{640, 360}, {640, 360}});
  frame(m, v, {{640, 360}, {640, 360}});
  frame(m, v, {{600, 360}, {700, 360}});
  frame(m, v, {{650, 360}, {650, 360}});
  EXPECT_FLOAT_EQ(v.ortho_size, 5.0f);
  EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
  EXPECT_TRUE(std::isfinite(v.local_rotation.w));
  frame(m, v, {{600, 360}, {700, 360}});
  EXPECT_FLOAT_EQ(v.ortho_size, 5.0f) << "coming out of the point re-anchors";
  // The distance grows from 100 to 200 pixels, so the size halves to 2.5.
  frame(m, v, {{550, 360}, {750, 360}});
  EXPECT_NEAR(v.ortho_size, 2.5f, 1e-4f) << "and pinching works again";
}

// The sum is clamped, not wrapped: 350 + 20 stops at 360 and does not become 10, and 55 + 10 stops
// at 60.
TEST(LookMaths, AccumulatedAnglesStayWithinTheirLimits) {
  struct Case {
    glm::vec2 start, delta, expected;
  };
  const Case cases[] = {
      {{0, 0}, {10, 10}, {10, 10}},
      {{0, 55}, {0, 10}, {0, 60}},
      {{0, -55}, {0, -30}, {0, -60}},
      {{350, 0}, {20, 0}, {360, 0}},
  };
  for (const Case& c : cases) {
    const glm::vec2 got = touch_cameras::clamp_look(c.start, c.delta, {-360, 360}, {-60, 60});
    EXPECT_EQ(got, c.expected) << c.start.x << "," << c.start.y;
  }
}

class Looks : public PlayerTest {
 protected:
  void SetUp() override { load(false); }
};

TEST_F(Looks, SmoothCameraMovementTakesTheLeftSevenTenthsAndTheSlidersSensitivity) {
  SceneObject* slider_obj = engine().create_object("Sensitivity");
  auto* slider = slider_obj->add_component<ui::Slider>();
  slider->max_value = 100.0f;
  SceneObject* cam = engine().create_object("LookCam");
  auto* look = cam->add_component<Smooth_Camera_Movement>();
  look->sliderObj = ObjectRef(slider_obj);
  frames(1);
  // The turning area is 896 pixels wide, which puts the finger at x = 1100 further down outside
  // it.
  EXPECT_FLOAT_EQ(look->scwidth, 1280.0f * 0.7f);
  slider->set_value(0.0f);
  input().touch_down(2, {100, 100});
  frames(1);
  input().touch_move(2, {300, 500});
  frames(1);
  EXPECT_FLOAT_EQ(look->rotationX, 0.0f) << "the slider at 0 does not turn";
  slider->set_value(20.0f);
  input().touch_move(2, {500, 700});
  frames(1);
  EXPECT_GT(look->rotationX, 0.0f);
  frames(30);
  EXPECT_LE(look->rotationY, 60.0f);
  EXPECT_GE(look->rotationY, -60.0f);
  input().touch_up(2);
  frames(1);
  // Read after the finger is lifted, so any change that follows can only come from the finger on
  // the right.
  const float x = look->rotationX;
  input().touch_down(3, {1100, 300});
  frames(1);
  input().touch_move(3, {1250, 300});
  frames(2);
  EXPECT_FLOAT_EQ(look->rotationX, x) << "a finger on the right three tenths does not turn it";
}

// Aim stores a direction that is applied again on each frame, at 15 degrees a frame for a full
// deflection: 45 after 3 frames and 195 after 13, while the vertical angle stops at 60. Aiming at
// zero halts the turn and keeps the angles.
TEST_F(Looks, MouseLookKeepsTurningUntilTheNextAim) {
  SceneObject* cam = engine().create_object("MouseCam");
  auto* look = cam->add_component<MouseLook_c>();
  look->Aim({1.0f, 1.0f});
  frames(3);
  EXPECT_FLOAT_EQ(look->rotationX, 45.0f);
  frames(10);
  EXPECT_FLOAT_EQ(look->rotationY, 60.0f) << "clamped";
  look->Aim({0.0f, 0.0f});
  frames(2);
  EXPECT_FLOAT_EQ(look->rotationX, 195.0f);
}

TEST_F(Looks, CameraMovementFollowsTheFirstFingersMotionWithinFortyFiveDegrees) {
  SceneObject* cam = engine().create_object("DragCam");
  auto* look = cam->add_component<CameraMovement>();
  input().touch_down(1, {100, 100});
  frames(1);
  EXPECT_FLOAT_EQ(look->rotationX, 0.0f) << "a finger that just landed has not moved";
  input().touch_move(1, {106, 700});
  frames(1);
  // The 6 pixels moved in one frame of 1/60 s give 6 * 100 / 60 = 10 degrees; the 600 vertical
  // pixels would give 1000 and are held at 45.
  EXPECT_NEAR(look->rotationX, 6.0f * 100.0f / 60.0f, 1e-3f);
  EXPECT_FLOAT_EQ(look->rotationY, 45.0f);
  const glm::vec3 e = cam->transform().euler_angles();
  EXPECT_NEAR(e.y, look->rotationX, 1e-3f);
}

TEST_F(Looks, TheCrosshairIsRedOnlyOverSomethingWhoseRootIsAnEnemy) {
  SceneObject* hud = engine().create_object("Cross");
  auto* cross_img = hud->add_component<ui::Image>();
  auto* alert = hud->add_component<Camera_CrossAlerter>();
  alert->ref_crossHair = Ref<ui::Image>(cross_img);
  SceneObject* cam = engine().create_object("MainCam");
  cam->add_component<scene::Camera>()->depth = 10.0f;
  cam->transform().set_position({0, 50, 0});
  struct Case {
    const char* what;
    // Null means that no object is created; otherwise the tag goes on the root, even when the
    // collider sits on the child.
    const char* root_tag;
    bool child;
    glm::vec4 colour;
  };
  const Case cases[] = {
      {"nothing ahead", nullptr, false, Camera_CrossAlerter::kSafe},
      {"a child of an enemy", "Enemy", true, Camera_CrossAlerter::kOnEnemy},
      {"an enemy root itself", "Enemy", false, Camera_CrossAlerter::kOnEnemy},
      {"a child of a rock", "Untagged", true, Camera_CrossAlerter::kSafe},
  };
  for (const Case& c : cases) {
    SceneObject* root = nullptr;
    if (c.root_tag != nullptr) {
      root = engine().create_object("Thing");
      // Kept inactive until tag, position and collider are in place, so that the object enters the
      // scene complete.
      root->set_active(false);
      root->set_tag(c.root_tag);
      root->transform().set_position({0, 50, 10});
      SceneObject* hit = c.child ? engine().create_object("Part", root) : root;
      hit->add_component<Collider>()->size = {2, 2, 2};
      root->set_active(true);
    }
    frames(1);
    EXPECT_EQ(cross_img->color, c.colour) << c.what;
    if (root != nullptr) engine().destroy(root);
    // Gives the destroyed object a frame to disappear, so that an enemy from one case cannot
    // colour the next.
    frames(1);
  }
}

}  // namespace
}  // namespace hf::test
