// Procedural clips: that they move the parts the way an animal, a soldier, a car and a
// helicopter move.

#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene_render/pose.h"

namespace hf::scene {
namespace {

// Signed angle of a rotation about one axis, radians.
float angle_about(const glm::quat& q, glm::vec3 axis) {
  // A unit quaternion stores axis times sin(half angle) in x, y, z and cos(half angle) in w, so
  // the dot product is the signed half-angle sine and atan2 recovers the half angle. For 0.5 rad
  // about kX, s = sin(0.25) and w = cos(0.25), giving 0.5. The axis must be unit length, and a
  // turn about a perpendicular axis reads as zero.
  const float s = glm::dot(glm::vec3(q.x, q.y, q.z), axis);
  return 2.0f * std::atan2(s, q.w);
}
constexpr glm::vec3 kX{1, 0, 0};
constexpr glm::vec3 kY{0, 1, 0};
constexpr glm::vec3 kZ{0, 0, 1};

TEST(ClipNames, AnimationStatesOfAnyNameMapToTheNearestClip) {
  struct Case {
    const char* name;
    Clip clip;
  };
  // Matching ignores case and finds a word inside a longer name, as in canFire_Stand. Empty and
  // unknown names fall back to idle.
  const Case cases[] = {
      {"idle", Clip::kIdle},          {"walk", Clip::kWalk},        {"run", Clip::kRun},
      {"attack", Clip::kAttack},      {"hit", Clip::kHit},          {"death", Clip::kDeath},
      {"Idle", Clip::kIdle},          {"Fire_Stand", Clip::kAttack}, {"canFire_Stand", Clip::kAttack},
      {"Death_Back", Clip::kDeath},   {"die", Clip::kDeath},         {"Run_Fwd", Clip::kRun},
      {"Chase", Clip::kRun},          {"Patrol", Clip::kWalk},       {"TakeDamage", Clip::kHit},
      {"", Clip::kIdle},              {"whatever", Clip::kIdle},
  };
  for (const Case& c : cases) EXPECT_EQ(clip_from_name(c.name), c.clip) << c.name;
  EXPECT_FALSE(clip_named("Fire_Stand").has_value()) << "only the six clip names are exact";
  for (Clip c : {Clip::kIdle, Clip::kWalk, Clip::kRun, Clip::kAttack, Clip::kHit, Clip::kDeath})
    EXPECT_EQ(clip_named(clip_name(c)), c);
}

// Both clocks get the same t, as if the clip began at time zero, so a pose depends only on the
// arguments given here.
PoseInput at(Clip clip, float t, float size = 1.0f) {
  PoseInput in;
  in.clip = clip;
  in.clip_time = t;
  in.time = t;
  in.size = size;
  return in;
}

float leg(PartRole role, const PoseInput& in) {
  return angle_about(pose_part(ModelKind::kQuadruped, role, in).rotation, kX);
}

TEST(Pose, AWalkMovesDiagonalLegPairsTogetherAndARunSwingsWider) {
  float widest_walk = 0.0f;
  float widest_run = 0.0f;
  bool legs_moved_apart = false;
  for (float t = 0.0f; t < 2.0f; t += 0.05f) {
    const PoseInput walk = at(Clip::kWalk, t);
    EXPECT_NEAR(leg(PartRole::kLegFrontLeft, walk), leg(PartRole::kLegBackRight, walk), 1e-4f) << t;
    EXPECT_NEAR(leg(PartRole::kLegFrontRight, walk), leg(PartRole::kLegBackLeft, walk), 1e-4f) << t;
    // With the two diagonal checks above, this ties all four legs to one angle: when front left is
    // at +0.3, back right is too, and the other two are at -0.3.
    EXPECT_NEAR(leg(PartRole::kLegFrontLeft, walk), -leg(PartRole::kLegFrontRight, walk), 1e-4f) << t;
    // Legs that never moved would satisfy all three equalities, so one real swing must also be
    // seen.
    legs_moved_apart = legs_moved_apart || std::abs(leg(PartRole::kLegFrontLeft, walk)) > 0.2f;
    // The widest swings over the whole window are compared, not single instants, because walk and
    // run need not peak at the same t.
    widest_walk = std::max(widest_walk, std::abs(leg(PartRole::kLegFrontLeft, walk)));
    widest_run = std::max(widest_run, std::abs(leg(PartRole::kLegFrontLeft, at(Clip::kRun, t))));
  }
  EXPECT_TRUE(legs_moved_apart);
  EXPECT_GT(widest_run, widest_walk * 1.4f);
  // Standing still, legs stay under the body.
  EXPECT_NEAR(leg(PartRole::kLegFrontLeft, at(Clip::kIdle, 0.7f)), 0.0f, 1e-5f);
}

TEST(Pose, BigAnimalsStepMoreSlowly) {
  // Count leg reversals over 4 s: an elephant-sized animal takes fewer strides than a wolf.
  const auto strides = [](float size) {
    int reversals = 0;
    float prev = 0.0f;
    for (float t = 0.0f; t < 4.0f; t += 0.01f) {
      const float a = leg(PartRole::kLegFrontLeft, at(Clip::kWalk, t, size));
      // Zero counts as not positive, so a first swing to the positive side adds one reversal.
      if ((a > 0.0f) != (prev > 0.0f)) ++reversals;
      prev = a;
    }
    return reversals;
  };
  EXPECT_LT(strides(2.2f), strides(0.6f));
}

TEST(Pose, DeathLaysTheBodyDownAndHoldsIt) {
  struct Case {
    ModelKind kind;
    // Four-legged and two-legged animals roll onto a side about z, while a soldier tips about x.
    glm::vec3 axis;  // the body falls about this axis
  };
  for (const Case& c : {Case{ModelKind::kQuadruped, kZ}, Case{ModelKind::kBiped, kZ}, Case{ModelKind::kSoldier, kX}}) {
    const PartPose start = pose_part(c.kind, PartRole::kBody, at(Clip::kDeath, 0.0f, 1.2f));
    EXPECT_NEAR(angle_about(start.rotation, c.axis), 0.0f, 1e-4f);
    const PartPose down = pose_part(c.kind, PartRole::kBody, at(Clip::kDeath, kDeathFallSeconds, 1.2f));
    // The absolute value accepts a fall to either side, as long as it is a quarter turn.
    EXPECT_NEAR(std::abs(angle_about(down.rotation, c.axis)), glm::half_pi<float>(), 0.01f);
    // At size 1.2 the drop must lie between 0.6 and 1.2.
    EXPECT_LT(down.offset.y, -0.5f * 1.2f) << "the body sinks to the ground";
    EXPECT_GT(down.offset.y, -1.2f) << "but not into it";
    // Long after the fall has ended the height must be unchanged, so the clip holds its last pose
    // and does not loop.
    const PartPose later = pose_part(c.kind, PartRole::kBody, at(Clip::kDeath, 30.0f, 1.2f));
    EXPECT_NEAR(later.offset.y, down.offset.y, 1e-5f);
  }
}

TEST(Pose, RotorsSpinWheelsRollWithTheDistanceAndStaticThingsStayPut) {
  const float a0 = angle_about(pose_part(ModelKind::kHelicopter, PartRole::kRotor, at(Clip::kIdle, 0.0f)).rotation, kY);
  const float a1 = angle_about(pose_part(ModelKind::kHelicopter, PartRole::kRotor, at(Clip::kIdle, 0.03f)).rotation, kY);
  EXPECT_GT(std::abs(a1 - a0), 0.3f) << "a rotor turns visibly between frames";
  EXPECT_NE(angle_about(pose_part(ModelKind::kHelicopter, PartRole::kTailRotor, at(Clip::kIdle, 0.01f)).rotation, kX), 0.0f);

  PoseInput drive = at(Clip::kIdle, 0.0f);
  drive.wheel_radius = 0.4f;
  drive.travel = 0.2f;  // half a radian at 0.4 m
  EXPECT_NEAR(angle_about(pose_part(ModelKind::kCar, PartRole::kWheelBack, drive).rotation, kX), 0.5f, 1e-4f);
  EXPECT_NEAR(angle_about(pose_part(ModelKind::kCar, PartRole::kBody, drive).rotation, kX), 0.0f, 1e-6f);

  // Even with the run clip playing, a static model must return exactly the identity rotation and
  // no offset.
  for (PartRole role : {PartRole::kBody, PartRole::kRotor, PartRole::kLegFrontLeft}) {
    const PartPose p = pose_part(ModelKind::kStatic, role, at(Clip::kRun, 1.3f));
    EXPECT_EQ(p.rotation, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(p.offset, glm::vec3(0.0f));
  }
  EXPECT_EQ(pose_part(ModelKind::kQuadruped, "ear_l", "run", 0.4f).rotation, glm::quat(1, 0, 0, 0))
      << "parts the clips do not know stay at rest";
}

TEST(Pose, AnAttackLungesAndRecoversEachCycle) {
  const auto neck = [](float t) {
    return angle_about(pose_part(ModelKind::kQuadruped, PartRole::kNeck, at(Clip::kAttack, t)).rotation, kX);
  };
  EXPECT_NEAR(neck(0.0f), 0.0f, 1e-4f);
  EXPECT_GT(neck(kAttackCycleSeconds * 0.3f), 0.3f) << "head down at the strike";
  // Sampled just short of the cycle's end, so the neck is nearly back at rest and the tolerance is
  // looser than at the start.
  EXPECT_NEAR(neck(kAttackCycleSeconds * 0.999f), 0.0f, 0.02f);
  EXPECT_NEAR(neck(kAttackCycleSeconds * 1.3f), neck(kAttackCycleSeconds * 0.3f), 1e-3f) << "and strikes again";
}

TEST(Pose, BlendGoesFromOnePoseToTheOther) {
  const PartPose a{glm::angleAxis(0.0f, kX), {0, 0, 0}};
  const PartPose b{glm::angleAxis(1.0f, kX), {0, -1, 0}};
  const PartPose mid = blend(a, b, 0.5f);
  EXPECT_NEAR(angle_about(mid.rotation, kX), 0.5f, 1e-4f);
  EXPECT_NEAR(mid.offset.y, -0.5f, 1e-6f);
  // Weight 7 acts as 1 and gives b's 1 rad; extrapolating would overshoot it.
  EXPECT_NEAR(angle_about(blend(a, b, 7.0f).rotation, kX), 1.0f, 1e-4f) << "weights are clamped";
}

}  // namespace
}  // namespace hf::scene
