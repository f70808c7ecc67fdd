/*
 * Tests the physics world through its public calls: bodies are added from descriptions, moved or
 * stepped, and then observed with rays, transforms and velocities. The fixture owns one world and
 * wraps adding a body so that a refusal fails the test at once, while the tests for bad input call
 * the world directly. Expected distances are worked out by hand from shape sizes and positions,
 * with most rays starting at z = 0 and looking along -z. Handles returned by adding a body are
 * what later calls use to reach it.
 */
#include "platform/physics/physics_world.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace hf {
namespace {

// Allows a millimetre of error for computed distances; resting positions get looser bounds,
// because contact solving is less exact.
constexpr float kTol = 1e-3f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr glm::vec3 kForward{0.0f, 0.0f, -1.0f};

// Keeps a miss as an empty optional, so comparing it with an expected id fails cleanly instead of
// dereferencing nothing.
std::optional<uint64_t> hit_id(const std::optional<RayHit>& hit) {
  if (!hit) return std::nullopt;
  return hit->user_id;
}

class PhysicsWorldTest : public ::testing::Test {
 protected:
  // Uses EXPECT rather than ASSERT because the function returns a value, which a fatal assertion
  // does not allow.
  BodyHandle add(const BodyDesc& desc) {
    const AddBodyResult result = world.add_body(desc);
    EXPECT_EQ(result.status, PhysicsStatus::Ok) << to_string(result.status);
    return result.handle;
  }

  // With the default half extents this is a one metre cube, so its near face lies 0.5 m in front
  // of its centre. No mass is set, which makes it a static body.
  BodyHandle add_box(glm::vec3 position, uint64_t user_id, uint32_t layer = 0,
                     glm::vec3 half_extents = glm::vec3(0.5f)) {
    BodyDesc desc;
    desc.shape = ShapeDesc::box(half_extents);
    desc.pose.position = position;
    desc.user_id = user_id;
    desc.layer = layer;
    return add(desc);
  }

  // A flat square floor of n x n quads at y = 0, as level geometry arrives.
  BodyHandle add_floor(float half_size, int n) {
    // Lays out (n + 1) x (n + 1) vertices row by row. With half_size 10 and n 4 that is 25
    // vertices, 5 m apart, from -10 to 10 on both axes.
    for (int z = 0; z <= n; ++z) {
      for (int x = 0; x <= n; ++x) {
        floor_vertices.push_back({-half_size + 2.0f * half_size * x / n, 0.0f,
                                  -half_size + 2.0f * half_size * z / n});
      }
    }
    for (int z = 0; z < n; ++z) {
      for (int x = 0; x < n; ++x) {
        // The corners of one quad: a and b on this row, c and d on the next. For n = 4, x = 1, z =
        // 2 they are 11, 12, 16 and 17. The order a, c, b and b, c, d winds both triangles so that
        // their normals point up. Indices count from zero, so the vertex list must have been empty
        // before the call.
        const uint32_t a = static_cast<uint32_t>(z * (n + 1) + x);
        const uint32_t b = a + 1;
        const uint32_t c = a + static_cast<uint32_t>(n + 1);
        const uint32_t d = c + 1;
        floor_indices.insert(floor_indices.end(), {a, c, b, b, c, d});
      }
    }
    BodyDesc desc;
    desc.shape = ShapeDesc::mesh(floor_vertices, floor_indices);
    desc.user_id = 1;
    return add(desc);
  }

  void run(float seconds) {
    // Rounds to the nearest whole number of frames, 15 for 0.25 s. Truncating could drop a frame
    // when the float quotient lands just below the whole number.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) world.step(kFrame);
  }

  PhysicsWorld world;
  std::vector<glm::vec3> floor_vertices;
  std::vector<uint32_t> floor_indices;
};

TEST_F(PhysicsWorldTest, RayHitsTheNearestOfTwoBoxes) {
  // The far box goes in first so the answer cannot come from insertion order.
  const BodyHandle far = add_box({0.0f, 0.0f, -10.0f}, 20);
  const BodyHandle near = add_box({0.0f, 0.0f, -5.0f}, 10);

  // The near cube is centred at 5 m, so its face is at 5 - 0.5 = 4.5 m, and the far one's at 9.5
  // m. The normal points back along the ray, towards +z.
  const auto hit = world.raycast(glm::vec3(0.0f), kForward);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->user_id, 10u);
  EXPECT_EQ(hit->body, near);
  EXPECT_NEAR(hit->distance, 4.5f, kTol);
  EXPECT_NEAR(hit->point.z, -4.5f, kTol);
  EXPECT_NEAR(hit->normal.z, 1.0f, kTol);

  std::vector<RayHit> hits;
  ASSERT_EQ(world.raycast_all(glm::vec3(0.0f), kForward, hits), 2u);
  EXPECT_EQ(hits[0].body, near);
  EXPECT_EQ(hits[1].body, far);
  EXPECT_NEAR(hits[0].distance, 4.5f, kTol);
  EXPECT_NEAR(hits[1].distance, 9.5f, kTol);
}

TEST_F(PhysicsWorldTest, RaycastAllReportsEachBodyOnceAtItsNearestCrossing) {
  // A closed crate made of triangles: the ray crosses its front and back faces.
  const std::vector<glm::vec3> corners{{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                       {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  const std::vector<uint32_t> faces{0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                    3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
  BodyDesc crate;
  crate.shape = ShapeDesc::mesh(corners, faces);
  crate.pose.position = {0.0f, 0.0f, -20.0f};
  crate.user_id = 40;
  // Added before the nearer box, so the order of the hits must come from sorting by distance.
  add(crate);
  add_box({0.0f, 0.0f, -5.0f}, 10);

  std::vector<RayHit> hits(8);  // stale contents must not survive
  // The crate reaches 1 m either side of z = -20, so the ray crosses it at 19 m and 21 m. One
  // entry at 19 m is expected, not two.
  ASSERT_EQ(world.raycast_all(glm::vec3(0.0f), kForward, hits), 2u);
  EXPECT_EQ(hits[0].user_id, 10u);
  EXPECT_EQ(hits[1].user_id, 40u);
  EXPECT_NEAR(hits[1].distance, 19.0f, kTol);
  EXPECT_NEAR(hits[1].normal.z, 1.0f, kTol) << "the normal faces the ray";

  // A limit of 10 m keeps the box at 4.5 m and drops the crate at 19 m. The reversed ray then
  // meets nothing and must leave the vector empty.
  EXPECT_EQ(world.raycast_all(glm::vec3(0.0f), kForward, hits, 10.0f), 1u);
  EXPECT_EQ(world.raycast_all(glm::vec3(0.0f), -kForward, hits), 0u);
  EXPECT_TRUE(hits.empty());
}

TEST_F(PhysicsWorldTest, ABodyOfPartsNamesThePartAHitMeets) {
  // Two boxes a metre and a half apart along z, the second turned a quarter about y, as one
  // body that then moves and turns: hits report each part's own user_id where it now is.
  const BodyPart parts[] = {
      {ShapeDesc::box(glm::vec3(0.5f)), BodyPose{{0.0f, 0.0f, 0.0f}, glm::quat(1, 0, 0, 0)}, 71},
      {ShapeDesc::box({0.2f, 0.5f, 0.5f}), BodyPose{{0.0f, 0.0f, -1.5f}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))},
       72},
  };
  BodyDesc desc;
  desc.parts = parts;
  desc.pose.position = {0.0f, 0.0f, -5.0f};
  desc.user_id = 70;
  const BodyHandle body = add(desc);
  // Parts share one body and one handle, so two parts count once.
  ASSERT_EQ(world.body_count(), 1u);

  std::vector<RayHit> hits;
  ASSERT_EQ(world.raycast_all(glm::vec3(0.0f), kForward, hits), 2u) << "each part once, nearest first";
  EXPECT_EQ(hits[0].user_id, 71u);
  EXPECT_EQ(hits[1].user_id, 72u);
  EXPECT_EQ(hits[0].body, body);
  EXPECT_EQ(hits[1].body, body);
  // The second part is centred at 5 + 1.5 = 6.5 m. Its quarter turn puts the 0.2 half extent along
  // the ray, which gives 6.5 - 0.2 = 6.3 m.
  EXPECT_NEAR(hits[0].distance, 4.5f, kTol);
  EXPECT_NEAR(hits[1].distance, 6.3f, kTol) << "the turned part is 0.2 thick along the ray now";

  // Turned half round and moved 2 m aside: the second part is now the nearer.
  ASSERT_TRUE(world.set_transform(body, BodyPose{{2.0f, 0.0f, -7.0f}, glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0))}));
  // The half turn flips the part's offset from -1.5 to +1.5 in z, so it sits at -7 + 1.5 = -5.5,
  // in front of the first part at -7. The body now spans x near 2, so a ray along x = 0 misses it.
  EXPECT_EQ(hit_id(world.raycast({2.0f, 0.0f, 0.0f}, kForward)), 72u);
  EXPECT_FALSE(world.raycast(glm::vec3(0.0f), kForward).has_value());

  BodyPart bad[] = {parts[0]};
  bad[0].shape = ShapeDesc::box({0.5f, 0.0f, 0.5f});
  desc.parts = bad;
  EXPECT_EQ(world.add_body(desc).status, PhysicsStatus::BadShape);
  bad[0].shape = ShapeDesc::mesh(floor_vertices, floor_indices);
  EXPECT_EQ(world.add_body(desc).status, PhysicsStatus::BadMesh) << "a mesh is never a part";
}

TEST_F(PhysicsWorldTest, DistanceLimitAndBadRays) {
  add_box({0.0f, 0.0f, -5.0f}, 10);  // front face 4.5 m away
  const struct {
    const char* name;
    glm::vec3 direction;
    float max_distance;
    bool hits;
  } cases[] = {
      {"short of the face", kForward, 4.4f, false},
      {"just past the face", kForward, 4.6f, true},
      {"unlimited", kForward, std::numeric_limits<float>::infinity(), true},
      {"unnormalised direction", kForward * 7.0f, 4.6f, true},
      {"zero distance", kForward, 0.0f, false},
      {"negative distance", kForward, -1.0f, false},
      {"zero direction", glm::vec3(0.0f), 10.0f, false},
      {"NaN direction", glm::vec3(std::nanf("")), 10.0f, false},
  };
  // Distances are in metres whatever the length of the direction: scaled by 7, a ray without
  // normalisation would report about 0.64 instead of 4.5. The infinite limit is a trap for an end
  // point computed as direction times distance, since 0 times infinity is NaN.
  for (const auto& c : cases) {
    const auto hit = world.raycast(glm::vec3(0.0f), c.direction, c.max_distance);
    EXPECT_EQ(hit.has_value(), c.hits) << c.name;
    if (hit) {
      EXPECT_NEAR(hit->distance, 4.5f, kTol) << c.name;
    }
  }
}

TEST_F(PhysicsWorldTest, LayerMaskSkipsCharacterLayerUntilAllowed) {
  add_box({0.0f, 0.0f, -5.0f}, 13, kCharacterLayer);
  add_box({0.0f, 0.0f, -10.0f}, 99, 0);
  const struct {
    const char* name;
    uint32_t mask;
    std::optional<uint64_t> user_id;
  } cases[] = {
      {"everything", kAllLayers, 13},
      {"all but characters", kAllLayers & ~layer_bit(kCharacterLayer), 99},
      {"characters only", layer_bit(kCharacterLayer), 13},
      {"an empty layer", layer_bit(2), std::nullopt},
  };
  // The character box stands in front, so the ray reaches 99 only when the mask leaves the
  // character layer out. Masked bodies must be passed through, not treated as the end of the ray.
  for (const auto& c : cases) {
    const auto hit = world.raycast(glm::vec3(0.0f), kForward,
                                   std::numeric_limits<float>::infinity(), c.mask);
    ASSERT_EQ(hit.has_value(), c.user_id.has_value()) << c.name;
    if (hit) {
      EXPECT_EQ(hit->user_id, *c.user_id) << c.name;
    }
  }
}

TEST_F(PhysicsWorldTest, CapsuleHeightIsEndToEnd) {
  BodyDesc desc;
  desc.shape = ShapeDesc::capsule(0.3f, 1.8f);
  desc.pose.position = {0.0f, 0.0f, -5.0f};
  desc.user_id = 7;
  add(desc);
  const struct {
    const char* name;
    glm::vec3 origin;
    glm::vec3 direction;
    float distance;
    glm::vec3 normal;
  } cases[] = {
      {"side", {0.0f, 0.0f, 0.0f}, kForward, 4.7f, {0.0f, 0.0f, 1.0f}},
      {"top cap", {0.0f, 5.0f, -5.0f}, {0.0f, -1.0f, 0.0f}, 4.1f, {0.0f, 1.0f, 0.0f}},
      {"bottom cap", {0.0f, -5.0f, -5.0f}, {0.0f, 1.0f, 0.0f}, 4.1f, {0.0f, -1.0f, 0.0f}},
      {"upper flank", {0.0f, 0.5f, 0.0f}, kForward, 4.7f, {0.0f, 0.0f, 1.0f}},
  };
  // A total height of 1.8 puts the caps 0.9 from the centre, so the vertical rays travel 5 - 0.9 =
  // 4.1 m and the side ones 5 - 0.3 = 4.7 m. The straight part reaches 0.9 - 0.3 = 0.6 up, so at
  // 0.5 the normal is still horizontal. Were the caps added on top of the height, the vertical
  // distance would be 3.8 m.
  for (const auto& c : cases) {
    const auto hit = world.raycast(c.origin, c.direction);
    ASSERT_TRUE(hit.has_value()) << c.name;
    EXPECT_EQ(hit->user_id, 7u) << c.name;
    EXPECT_NEAR(hit->distance, c.distance, kTol) << c.name;
    EXPECT_NEAR(glm::dot(hit->normal, c.normal), 1.0f, kTol) << c.name;
  }
  // Just above the top of the cap.
  EXPECT_FALSE(world.raycast({0.0f, 0.95f, 0.0f}, kForward));
}

TEST_F(PhysicsWorldTest, ShapeOffsetTurnsWithTheBody) {
  BodyDesc desc;
  desc.shape = ShapeDesc::box(glm::vec3(0.5f));
  desc.shape_offset = {0.0f, 1.0f, 0.0f};
  desc.pose.position = {0.0f, 0.0f, -5.0f};
  add(desc);
  // The box is centred at y = 1 and spans 0.5 to 1.5, so the ray at the body's own height passes
  // beneath it.
  EXPECT_TRUE(world.raycast({0.0f, 1.0f, 0.0f}, kForward));
  EXPECT_FALSE(world.raycast({0.0f, 0.0f, 0.0f}, kForward));

  // A quarter turn about z carries the offset from +y to -x.
  BodyDesc turned = desc;
  turned.pose.position = {10.0f, 0.0f, -5.0f};
  turned.pose.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
  add(turned);
  // The box centre is now at x = 10 - 1 = 9 and y = 0. An offset that ignored the rotation would
  // leave it at (10, 1), where the second ray looks.
  EXPECT_TRUE(world.raycast({9.0f, 0.0f, 0.0f}, kForward));
  EXPECT_FALSE(world.raycast({10.0f, 1.0f, 0.0f}, kForward));
}

TEST_F(PhysicsWorldTest, KinematicBodyIsHitWhereItWasMoved) {
  BodyDesc desc;
  desc.shape = ShapeDesc::capsule(0.3f, 1.8f);
  desc.pose.position = {0.0f, 0.0f, -5.0f};
  desc.mass = 70.0f;
  desc.kinematic = true;
  desc.layer = kCharacterLayer;
  desc.user_id = 5;
  const BodyHandle body = add(desc);
  ASSERT_TRUE(world.set_transform(body, {{3.0f, 0.0f, -5.0f}, glm::quat(1, 0, 0, 0)}));
  EXPECT_TRUE(world.raycast({3.0f, 0.0f, 0.0f}, kForward)) << "queries see the move at once";
  // Stepping must neither undo the move nor leave the shape behind at its old place, so both spots
  // are probed again afterwards.
  world.step(kFrame);

  EXPECT_FALSE(world.raycast(glm::vec3(0.0f), kForward));
  const auto hit = world.raycast({3.0f, 0.0f, 0.0f}, kForward);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->user_id, 5u);
  EXPECT_NEAR(hit->distance, 4.7f, kTol);
  const auto pose = world.get_transform(body);
  ASSERT_TRUE(pose.has_value());
  EXPECT_NEAR(pose->position.x, 3.0f, kTol);
  // Kinematic bodies do not fall, whatever their mass.
  run(1.0f);
  EXPECT_NEAR(world.get_transform(body)->position.y, 0.0f, kTol);

  // Static colliders are moved the same way, though the step never refreshes them itself.
  const BodyHandle rock = add_box({-3.0f, 0.0f, -5.0f}, 6);
  ASSERT_TRUE(world.set_transform(rock, {{-6.0f, 0.0f, -5.0f}, glm::quat(1, 0, 0, 0)}));
  world.step(kFrame);
  EXPECT_FALSE(world.raycast({-3.0f, 0.0f, 0.0f}, kForward));
  EXPECT_EQ(hit_id(world.raycast({-6.0f, 0.0f, 0.0f}, kForward)), 6u);
}

TEST_F(PhysicsWorldTest, SphereFallsOntoMeshFloorAndRests) {
  add_floor(10.0f, 4);
  BodyDesc desc;
  desc.shape = ShapeDesc::sphere(0.5f);
  // Dropped away from the origin, where four quads of this floor meet in a vertex, so the ball
  // comes down inside a face.
  desc.pose.position = {0.3f, 3.0f, -0.7f};
  desc.mass = 1.0f;
  desc.user_id = 2;
  const BodyHandle ball = add(desc);

  // Loose bounds that just prove a fall: under Earth gravity a quarter second gives roughly 0.3 m
  // and 2.5 m/s.
  run(0.25f);
  EXPECT_LT(world.get_transform(ball)->position.y, 3.0f - 0.2f) << "gravity pulls it down";
  EXPECT_LT(world.get_linear_velocity(ball)->y, -1.0f);

  run(3.0f);
  // At rest the centre is one radius, 0.5 m, above the floor at y = 0. Unchanged x and z show that
  // the mesh did not push the ball sideways.
  const BodyPose pose = *world.get_transform(ball);
  EXPECT_NEAR(pose.position.y, 0.5f, 0.02f);
  EXPECT_NEAR(pose.position.x, 0.3f, 0.02f);
  EXPECT_NEAR(pose.position.z, -0.7f, 0.02f);
  EXPECT_LT(glm::length(*world.get_linear_velocity(ball)), 0.05f);
}

TEST_F(PhysicsWorldTest, KinematicFlagCanBeChangedLater) {
  add_floor(10.0f, 1);
  BodyDesc desc;
  desc.shape = ShapeDesc::box(glm::vec3(0.5f));
  desc.pose.position = {0.0f, 3.0f, 0.0f};
  desc.mass = 10.0f;
  desc.kinematic = true;
  const BodyHandle crate = add(desc);

  run(1.0f);
  EXPECT_NEAR(world.get_transform(crate)->position.y, 3.0f, kTol) << "held while kinematic";

  // The crate has hung still for a second by now, so clearing the flag has to get it moving
  // without any other push.
  ASSERT_TRUE(world.set_kinematic(crate, false));
  EXPECT_EQ(world.is_kinematic(crate), false);
  run(2.0f);
  EXPECT_NEAR(world.get_transform(crate)->position.y, 0.5f, 0.02f) << "fell onto the floor";

  // Lifting it and holding it again, as a cut-scene holds the player's car.
  ASSERT_TRUE(world.set_kinematic(crate, true));
  // Moved after the flag is set, so the check after a second shows that it is held where it was
  // placed.
  world.set_transform(crate, {{0.0f, 2.0f, 0.0f}, glm::quat(1, 0, 0, 0)});
  run(1.0f);
  EXPECT_NEAR(world.get_transform(crate)->position.y, 2.0f, kTol);
}

TEST_F(PhysicsWorldTest, TriggersNeitherCollideNorStopRaysByDefault) {
  BodyDesc zone;
  zone.shape = ShapeDesc::box({5.0f, 0.5f, 5.0f});
  zone.pose.position = {0.0f, 1.0f, -6.0f};
  zone.trigger = true;
  zone.user_id = 30;
  add(zone);
  add_floor(20.0f, 2);

  // The zone reaches from z = -1 to z = -11, so when triggers are asked for, the ray enters it at
  // 1 m; by default it goes straight through.
  EXPECT_EQ(world.raycast({0.0f, 1.0f, 0.0f}, kForward), std::nullopt);
  const auto with = world.raycast({0.0f, 1.0f, 0.0f}, kForward,
                                  std::numeric_limits<float>::infinity(), kAllLayers, true);
  ASSERT_TRUE(with.has_value());
  EXPECT_EQ(with->user_id, 30u);
  EXPECT_NEAR(with->distance, 1.0f, kTol);

  // A ball dropped through the volume lands on the floor below it.
  BodyDesc ball;
  ball.shape = ShapeDesc::sphere(0.25f);
  ball.pose.position = {0.0f, 3.0f, -6.0f};
  ball.mass = 1.0f;
  const BodyHandle handle = add(ball);
  run(3.0f);
  // The radius of 0.25 above the floor. Had the zone been solid, the ball would have stopped on
  // its top at 1.5 + 0.25 = 1.75.
  EXPECT_NEAR(world.get_transform(handle)->position.y, 0.25f, 0.02f);
}

TEST_F(PhysicsWorldTest, RemovedBodyLeavesAStaleHandle) {
  const BodyHandle box = add_box({0.0f, 0.0f, -5.0f}, 10);
  ASSERT_TRUE(world.remove_body(box));

  // A handle to a removed body must be answered with false, an empty optional or null by each of
  // these calls, and removing it twice must do no harm to the count.
  EXPECT_FALSE(world.is_alive(box));
  EXPECT_FALSE(world.remove_body(box));
  EXPECT_FALSE(world.set_transform(box, {}));
  EXPECT_FALSE(world.get_transform(box));
  EXPECT_FALSE(world.set_kinematic(box, true));
  EXPECT_FALSE(world.apply_impulse(box, {0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(world.native_body(box), nullptr);
  EXPECT_FALSE(world.raycast(glm::vec3(0.0f), kForward));
  EXPECT_EQ(world.body_count(), 0u);

  // The slot is reused, but the old handle must not reach the new body.
  const BodyHandle next = add_box({0.0f, 0.0f, -5.0f}, 11);
  // Equal indices but unequal handles: the index alone cannot tell the two bodies apart, so a
  // handle has to carry something more that changes on reuse.
  EXPECT_EQ(next.index, box.index);
  EXPECT_NE(next, box);
  EXPECT_FALSE(world.is_alive(box));
  EXPECT_FALSE(world.set_transform(box, {{0.0f, 50.0f, 0.0f}, glm::quat(1, 0, 0, 0)}));
  EXPECT_EQ(hit_id(world.raycast(glm::vec3(0.0f), kForward)), 11u);
  EXPECT_FALSE(world.is_alive(BodyHandle{}));
}

TEST_F(PhysicsWorldTest, BadDescriptionsAreRefused) {
  const std::vector<glm::vec3> tri{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  const std::vector<uint32_t> ok_indices{0, 1, 2};
  const std::vector<uint32_t> out_of_range{0, 1, 3};
  const std::vector<uint32_t> partial{0, 1, 2, 0};
  const std::vector<glm::vec3> nan_vertex{{0, 0, 0}, {1, std::nanf(""), 0}, {0, 0, 1}};
  const float nan = std::nanf("");

  // A valid description to start from. Each case changes one aspect of it, so the status returned
  // can be traced to that change.
  auto base = [] {
    BodyDesc d;
    d.shape = ShapeDesc::sphere(1.0f);
    d.user_id = 77;
    return d;
  };
  struct Case {
    const char* name;
    BodyDesc desc;
    PhysicsStatus status;
  };
  std::vector<Case> cases;
  // Edits a fresh copy for each case, so changes do not pile up. The mesh vectors above stay in
  // scope until the loop has used the descriptions.
  auto with = [&](const char* name, PhysicsStatus status, auto edit) {
    BodyDesc d = base();
    edit(d);
    cases.push_back({name, d, status});
  };
  with("negative radius", PhysicsStatus::BadShape, [](BodyDesc& d) { d.shape.radius = -1.0f; });
  with("flat box", PhysicsStatus::BadShape,
       [](BodyDesc& d) { d.shape = ShapeDesc::box({1.0f, 0.0f, 1.0f}); });
  with("capsule NaN height", PhysicsStatus::BadShape,
       [&](BodyDesc& d) { d.shape = ShapeDesc::capsule(0.5f, nan); });
  // Layers are bits of a 32-bit mask, numbered from 0 to 31, so kLayerCount is the first number
  // out of range.
  with("layer 32", PhysicsStatus::BadLayer, [](BodyDesc& d) { d.layer = kLayerCount; });
  with("negative mass", PhysicsStatus::BadMass, [](BodyDesc& d) { d.mass = -2.0f; });
  with("NaN position", PhysicsStatus::BadTransform,
       [&](BodyDesc& d) { d.pose.position.x = nan; });
  // A quaternion of length zero cannot be normalised and describes no rotation.
  with("zero rotation", PhysicsStatus::BadTransform,
       [](BodyDesc& d) { d.pose.rotation = glm::quat(0, 0, 0, 0); });
  with("mesh index past the end", PhysicsStatus::BadMesh,
       [&](BodyDesc& d) { d.shape = ShapeDesc::mesh(tri, out_of_range); });
  with("mesh with a partial triangle", PhysicsStatus::BadMesh,
       [&](BodyDesc& d) { d.shape = ShapeDesc::mesh(tri, partial); });
  with("empty mesh", PhysicsStatus::BadMesh,
       [&](BodyDesc& d) { d.shape = ShapeDesc::mesh({}, {}); });
  with("mesh with a NaN vertex", PhysicsStatus::BadMesh,
       [&](BodyDesc& d) { d.shape = ShapeDesc::mesh(nan_vertex, ok_indices); });
  // The geometry is valid here; it is the mass that is refused, because a mesh may only be static.
  with("dynamic mesh", PhysicsStatus::BadMass, [&](BodyDesc& d) {
    d.shape = ShapeDesc::mesh(tri, ok_indices);
    d.mass = 1.0f;
  });

  for (const Case& c : cases) {
    const AddBodyResult result = world.add_body(c.desc);
    EXPECT_EQ(result.status, c.status) << c.name << ": got " << to_string(result.status);
    // A refusal must also return a handle that reaches no body, for callers that use it without
    // looking at the status.
    EXPECT_FALSE(world.is_alive(result.handle)) << c.name;
  }
  EXPECT_EQ(world.body_count(), 0u);

  // The world is unharmed and still steps.
  world.step(std::nanf(""));
  world.step(-1.0f);
  add_box({0.0f, 0.0f, -5.0f}, 1);
  EXPECT_TRUE(world.raycast(glm::vec3(0.0f), kForward));
}

TEST_F(PhysicsWorldTest, ImpulseAndVelocityMoveDynamicBodiesOnly) {
  // Without gravity, velocity changes come from the calls under test alone. The bodies go into
  // this world, not the fixture's, so the add helper cannot be used.
  PhysicsWorld space(PhysicsConfig{.gravity = glm::vec3(0.0f)});
  BodyDesc desc;
  desc.shape = ShapeDesc::sphere(0.5f);
  desc.mass = 2.0f;
  const BodyHandle ball = space.add_body(desc).handle;
  desc.pose.position = {10.0f, 0.0f, 0.0f};
  // Reuses the description with mass 0, which makes the second sphere static.
  desc.mass = 0.0f;
  const BodyHandle post = space.add_body(desc).handle;

  ASSERT_TRUE(space.apply_impulse(ball, {4.0f, 0.0f, 0.0f}));  // 2 m/s on 2 kg
  EXPECT_NEAR(space.get_linear_velocity(ball)->x, 2.0f, kTol);
  // Replaces the velocity left by the impulse instead of adding to it.
  ASSERT_TRUE(space.set_linear_velocity(ball, {0.0f, 0.0f, -3.0f}));
  space.step(1.0f / 60.0f * 30.0f);  // 30 sub-steps asked, max_sub_steps taken
  // Half a second is asked for, but eight sub-steps of 1/60 s are run, about 0.133 s, so the ball
  // travels 3 * 0.133 = 0.4 m.
  const float simulated = 8.0f / 60.0f;
  EXPECT_NEAR(space.get_transform(ball)->position.z, -3.0f * simulated, 0.01f);

  space.apply_impulse(post, {100.0f, 0.0f, 0.0f});
  space.step(kFrame);
  // Compared exactly, since a static body must not move even by a rounding error.
  EXPECT_EQ(space.get_transform(post)->position, glm::vec3(10.0f, 0.0f, 0.0f));
}

}  // namespace
}  // namespace hf
