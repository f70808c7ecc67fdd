/*
 * Builds small worlds of objects and colliders and checks them from outside, mostly through ray
 * casts, body counts and statuses. Objects get their components and fields first and are activated
 * last, which is when the body is expected to exist. A moved transform reaches physics at the
 * world step, so tests run a frame between moving an object and casting at it. Zones covers a
 * child whose collider has a body of its own, and Grouped covers several children sharing one
 * body. The remaining tests build their own objects to cover dynamic bodies, refused shapes,
 * height grids, scale, scene loading, teardown and user ids.
 */
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/world/collider_group.h"
#include "world_fixture.h"

namespace hf::test {
namespace {

// Both directions have unit length, so a hit distance is a plain difference of coordinates.
constexpr glm::vec3 kDown{0.0f, -1.0f, 0.0f};
constexpr glm::vec3 kAhead{0.0f, 0.0f, 1.0f};

// An animal with a hit zone on a child object: the hit names the zone, its root the animal.
class Zones : public WorldTest {
 protected:
  // The head's offset is relative to the animal, so its centre is at (0, 1.5, 11) in the world.
  // Its box is half a unit wide, which puts the near face at z 10.75, the distance the ray tests
  // rely on.
  void SetUp() override {
    animal = make("Animal", {0, 0, 10});
    head = make("Head", {0, 1.5f, 1}, animal);
    head->set_layer(static_cast<int>(kCharacterLayer));
    head->set_tag("Enemy");
    box(head, {0.5f, 0.5f, 0.5f});
    head->set_active(true);
    animal->set_active(true);
  }
  SceneObject* animal = nullptr;
  SceneObject* head = nullptr;
};

TEST_F(Zones, ARayHitNamesTheZoneAndItsRoot) {
  const auto hit = ray_cast({0, 1.5f, 0}, kAhead);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, head);
  EXPECT_EQ(hit->object->tag(), "Enemy") << "the tag is read off the object that was hit";
  EXPECT_EQ(hit->root(), animal);
  ASSERT_NE(hit->collider, nullptr);
  EXPECT_EQ(hit->collider->body(), head->get_component<Collider>()->body());
  EXPECT_NEAR(hit->distance, 10.75f, 1e-3f);
}

// The near face is 10.75 away, so a limit of 10 falls short and 10.8 just reaches it. Filtering by
// layer and by trigger must work independently, so the trigger cases run with every layer allowed.
TEST_F(Zones, LayerMaskTriggerAndDistanceLimitTheHit) {
  struct Case {
    const char* what;
    float max_distance;
    uint32_t mask;
    bool hits;
  };
  const Case cases[] = {
      {"every layer, no limit", kUnlimitedDistance, kAllLayers, true},
      {"the character layer only", kUnlimitedDistance, layer_bit(kCharacterLayer), true},
      {"every layer but the character layer", kUnlimitedDistance, ~layer_bit(kCharacterLayer), false},
      {"limit short of the zone", 10.0f, kAllLayers, false},
      {"limit just past its face", 10.8f, kAllLayers, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ray_cast({0, 1.5f, 0}, kAhead, c.max_distance, c.mask).has_value(), c.hits) << c.what;
  }
  head->get_component<Collider>()->is_trigger = true;
  // The flag is a plain field, so the collider is rebuilt to give it a body made with the new
  // setting.
  head->get_component<Collider>()->rebuild();
  EXPECT_FALSE(ray_cast({0, 1.5f, 0}, kAhead).has_value()) << "triggers stop no shot";
  // The last argument asks for triggers too, which shows that the zone still has a body and was
  // only being passed over.
  EXPECT_TRUE(ray_cast({0, 1.5f, 0}, kAhead, kUnlimitedDistance, kAllLayers, true).has_value());
}

TEST_F(Zones, ZonesFollowTheirAnimalAfterTheStep) {
  animal->transform().set_position({20, 0, 10});
  // The transform has already moved but the body has not, so a ray along the old line still hits.
  EXPECT_TRUE(ray_cast({0, 1.5f, 0}, kAhead).has_value()) << "the body moves with the world step, not before";
  frames(1);
  EXPECT_FALSE(ray_cast({0, 1.5f, 0}, kAhead).has_value());
  const auto hit = ray_cast({20, 1.5f, 0}, kAhead);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->root(), animal);
}

// Bodies must come and go at once: no frame runs between a change and the check that follows it.
TEST_F(Zones, DestroyedAndDisabledZonesLeavePhysics) {
  const size_t before = physics().body_count();
  head->get_component<Collider>()->set_enabled(false);
  EXPECT_EQ(physics().body_count(), before - 1);
  EXPECT_FALSE(ray_cast({0, 1.5f, 0}, kAhead).has_value());
  head->get_component<Collider>()->set_enabled(true);
  EXPECT_TRUE(ray_cast({0, 1.5f, 0}, kAhead).has_value());
  // Destroying the root has to remove the body of its child as well.
  engine().destroy(animal);
  EXPECT_EQ(physics().body_count(), before - 1);
  EXPECT_FALSE(ray_cast({0, 1.5f, 0}, kAhead).has_value());
}

// The camera stands at the head's height and looks along +z, so the middle of the 200x100 viewport
// points straight at the zone.
TEST_F(Zones, ScreenPointsOfACameraPickTheZone) {
  SceneObject* camera = make("Camera", {0, 1.5f, 0});
  camera->set_active(true);
  const CameraLens lens;
  const glm::vec2 viewport{200, 100};
  const auto centre = ray_cast_screen(camera->transform(), lens, viewport, {100, 50});
  ASSERT_TRUE(centre.has_value());
  EXPECT_EQ(centre->object, head);
  EXPECT_FALSE(ray_cast_screen(camera->transform(), lens, viewport, {5, 5}).has_value()) << "a corner misses";
  // The zone is more than 10 units away, so a limit of 5 cannot reach it.
  EXPECT_FALSE(ray_cast_screen(camera->transform(), lens, viewport, {100, 50}, 5.0f).has_value())
      << "a distance limit applies to screen picks too";
  camera->transform().look_at({0, 1.5f, -10});
  EXPECT_FALSE(ray_cast_screen(camera->transform(), lens, viewport, {100, 50}).has_value())
      << "turned away, the camera sees nothing";
  // A viewport without width has no usable aspect ratio, so no ray is returned.
  EXPECT_FALSE(camera_ray(camera->transform(), lens, {0, 100}, {0, 0}).has_value()) << "empty viewport";
  // The right half of the screen shows the camera's +x, as the renderer draws it.
  const auto right = camera_ray(camera->transform(), lens, viewport, {190, 50});
  ASSERT_TRUE(right.has_value());
  // The camera was turned round above, so its right is no longer the world's +x. Comparing with
  // the transform's own right makes the check hold whichever way it faces.
  EXPECT_GT(glm::dot(right->direction, camera->transform().right()), 0.1f);
}

// Control changes hands here: a dynamic body writes its pose to the object, while a kinematic body
// takes its pose from the object. The floor's top is at y 0, well below the heights checked.
TEST_F(WorldTest, DynamicBodiesMoveTheirObjectsAndTheKinematicFlagHoldsThem) {
  SceneObject* floor = make("Floor", {0, -0.5f, 0});
  box(floor, {20, 1, 20});
  floor->set_active(true);
  SceneObject* car = make("Car", {0, 5, 0});
  box(car, {2, 1, 4});
  auto* rb = car->add_component<Rigidbody>();
  rb->mass = 1200;
  car->set_active(true);

  frames(30);
  // Kept so that the kinematic phase can be compared with the exact height at which the fall was
  // stopped.
  const float fallen = car->transform().position().y;
  EXPECT_LT(fallen, 4.5f) << "gravity moved the object through its body";

  rb->set_kinematic(true);
  frames(30);
  EXPECT_FLOAT_EQ(car->transform().position().y, fallen) << "a kinematic body stays where its object is";
  car->transform().set_position({0, 3, 0});
  frames(1);
  EXPECT_TRUE(ray_cast({0, 10, 0}, kDown).has_value());
  // The car is 1 high and centred at y 3, so a ray from above meets its top at 3.5.
  EXPECT_NEAR(ray_cast({0, 10, 0}, kDown)->point.y, 3.5f, 1e-3f) << "the kinematic pose was pushed";

  rb->is_kinematic = false;  // a plain field write applies at the next step
  frames(30);
  EXPECT_LT(car->transform().position().y, 3.0f);
  // Asks the physics body itself, to show that the field write got past the component.
  EXPECT_FLOAT_EQ(physics().is_kinematic(car->get_component<Collider>()->body()).value(), false);
}

// A shape that cannot be built is reported through status(), with a different value for a bad size
// than for bad mesh data. The object stays alive without a body.
TEST_F(WorldTest, BrokenShapesAreRefusedWithAStatusAndNoBody) {
  SceneObject* flat = make("Flat");
  box(flat, {1, 0, 1});
  flat->set_active(true);
  EXPECT_FALSE(flat->get_component<Collider>()->has_body());
  EXPECT_EQ(flat->get_component<Collider>()->status(), PhysicsStatus::BadShape);

  SceneObject* torn = make("Torn");
  Collider* mesh = ground(torn, 0, 0, 4);
  // Index 9 is beyond the ground's vertices. It is written before activation, so the first attempt
  // to build the body meets it.
  mesh->triangles = {0, 1, 9};
  torn->set_active(true);
  EXPECT_FALSE(mesh->has_body());
  EXPECT_EQ(mesh->status(), PhysicsStatus::BadMesh);
  frames(2);  // the step copes with bodiless colliders
}

TEST_F(WorldTest, AHeightfieldIsTheGridOfItsHeightsCutAlongOneDiagonal) {
  // 3 x 3 samples 2 m apart, centred on the object: corners at x, z = -2 and +2; a hill of 2 m
  // in the middle and one raised corner, so each cell's diagonal shows in the heights between.
  SceneObject* o = make("Ground", {10, 0, 10});
  auto* c = o->add_component<Collider>();
  c->shape = ColliderShape::Heightfield;
  // Only the columns are given; the rows follow from the number of heights, here 9 / 3 = 3.
  c->grid_columns = 3;
  c->cell_size = 2.0f;
  c->heights = {0, 0, 0,  0, 2, 0,  0, 0, 4};
  o->set_active(true);
  ASSERT_TRUE(c->has_body());
  // Three by three samples make 2 x 2 cells, and each cell is cut into two triangles.
  EXPECT_EQ(c->triangles.size(), 8u * 3u);

  struct Probe {
    float x, z, height;
  };
  // Cell (0, 0): corners (-2,-2) 0, (0,-2) 0, (0,0) 2, (-2,0) 0, cut from (-2,-2) to (0,0).
  // Cell (1, 1): corners (0,0) 2, (2,0) 0, (2,2) 4, (0,2) 0, cut from (0,0) to (2,2).
  for (const Probe& p : {Probe{0, 0, 2}, Probe{-1, -1, 1}, Probe{-0.5f, -1.5f, 0.5f}, Probe{1, 1, 3}, Probe{1.5f, 0.5f, 1.5f},
                         Probe{-1.9f, 1.9f, 0}}) {
    const auto hit = ray_cast({10 + p.x, 10, 10 + p.z}, kDown);
    ASSERT_TRUE(hit.has_value()) << p.x << ", " << p.z;
    // The probe at (-0.5, -1.5) is three quarters along its cell in x and a quarter in z, so the
    // expected cut gives 0.25 * 2 = 0.5. Cut along the other diagonal, it would lie on the line
    // between two zero corners and read 0. The probe at (1.5, 0.5) tells the cuts apart in the
    // same way, with 1.5 against 0.
    EXPECT_NEAR(hit->point.y, p.height, 1e-4f) << p.x << ", " << p.z;
    // An upward normal shows that the triangles are wound to face the sky.
    EXPECT_GT(hit->normal.y, 0.0f);
  }
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
  c->append_triangles(vertices, indices);
  // Neighbouring triangles share their corners, so there is one vertex per sample rather than
  // three per triangle.
  EXPECT_EQ(vertices.size(), 9u);
  EXPECT_EQ(indices.size(), 24u) << "navigation walks the same triangles";

  // Heights that make no grid are refused by name, with no body.
  for (auto [columns, count, cell] : {std::tuple{3, 8, 2.0f}, std::tuple{1, 4, 2.0f}, std::tuple{2, 2, 2.0f},
                                      std::tuple{2, 4, 0.0f}}) {
    SceneObject* bad = make("Bad");
    auto* b = bad->add_component<Collider>();
    b->shape = ColliderShape::Heightfield;
    b->grid_columns = columns;
    b->cell_size = cell;
    // In turn the cases are 8 heights that do not fill rows of 3, a single column, a single row
    // and a cell without size. The heights themselves are ordinary, so only the grid can be the
    // reason for refusal.
    b->heights.assign(static_cast<size_t>(count), 1.0f);
    bad->set_active(true);
    EXPECT_FALSE(b->has_body()) << columns << " columns of " << count;
    EXPECT_EQ(b->status(), PhysicsStatus::BadMesh);
  }
}

// A herd animal: a root with a ColliderGroup and three zones below it, one a child of a child.
class Grouped : public WorldTest {
 protected:
  // The boxes are 0.4 high and centred at 1.5, 1.0 and 0.4, so their height ranges do not overlap
  // and a level ray can pick one zone by height alone. LegsRoot has no collider, so the group has
  // to look deeper than its direct children to find Legs.
  void SetUp() override {
    animal = make("Animal", {0, 0, 10});
    animal->add_component<ColliderGroup>();
    head = zone("Head", {0, 1.5f, 1}, animal);
    body = zone("Body", {0, 1.0f, 0}, animal);
    SceneObject* legs_root = make("LegsRoot", {0, 0, 0}, animal);
    legs = zone("Legs", {0, 0.4f, 0}, legs_root);
    legs_root->set_active(true);
    animal->set_active(true);
  }
  // The layer and the box are set before activation, so the zone already qualifies for the group
  // when its collider comes alive.
  SceneObject* zone(const char* name, glm::vec3 at, SceneObject* parent) {
    SceneObject* z = make(name, at, parent);
    z->set_layer(static_cast<int>(kCharacterLayer));
    box(z, {0.4f, 0.4f, 0.4f});
    z->set_active(true);
    return z;
  }
  ColliderGroup& group() { return *animal->get_component<ColliderGroup>(); }
  // Casts along +x through the animal's current z, read from its transform. The head sits one unit
  // further along z in the starting pose and is therefore missed. Returns null when nothing is
  // hit.
  SceneObject* hit_from_side(float height) {
    const auto hit = ray_cast({-5, height, animal->transform().position().z}, {1, 0, 0});
    return hit ? hit->object : nullptr;
  }
  SceneObject* animal = nullptr;
  SceneObject* head = nullptr;
  SceneObject* body = nullptr;
  SceneObject* legs = nullptr;
};

TEST_F(Grouped, TheZonesAreOneBodyAndAHitStillNamesItsZone) {
  EXPECT_EQ(physics().body_count(), 1u);
  EXPECT_EQ(group().member_count(), 3u);
  for (SceneObject* z : {head, body, legs}) {
    EXPECT_TRUE(z->get_component<Collider>()->has_body());
    // Each member reports the shared body as its own, so a body alone cannot identify a zone; the
    // hit has to carry the collider.
    EXPECT_EQ(z->get_component<Collider>()->body(), group().body());
  }
  const auto hit = ray_cast({0, 1.0f, 0}, kAhead);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, body);
  EXPECT_EQ(hit->collider, body->get_component<Collider>());
  EXPECT_EQ(hit->root(), animal);
  // Bullet's ray test against the parts of a body lands within a centimetre of the surface.
  EXPECT_NEAR(hit->distance, 9.8f, 0.01f);
  EXPECT_EQ(hit_from_side(0.4f), legs);

  // The animal walks and turns; after the step the zones are hit where they now are.
  animal->transform().set_position({3, 0, 20});
  // A quarter turn about y swings the head's offset from +z to +x, which puts its centre at x 3 +
  // 1 = 4 and its near face at 3.8.
  animal->transform().set_rotation(quat_from_euler_degrees({0, 90, 0}));
  frames(1);
  EXPECT_EQ(ray_cast({3, 1.5f, 0}, kAhead), std::nullopt) << "the head turned away from +z";
  const auto head_hit = ray_cast({-5, 1.5f, 20}, {1, 0, 0});
  ASSERT_TRUE(head_hit.has_value());
  EXPECT_EQ(head_hit->object, head);
  EXPECT_NEAR(head_hit->point.x, 3.8f, 0.01f) << "the head is a metre out along the animal's +x now";
}

// A zone joins the group only if it is solid, on the members' layer and without a Rigidbody. Each
// of the three extra objects breaks just one of these conditions.
TEST_F(Grouped, MembersComeAndGoAndOthersKeepBodiesOfTheirOwn) {
  // A switched-off zone leaves the body at once; back on, it is a part again.
  legs->set_active(false);
  EXPECT_EQ(group().member_count(), 2u);
  EXPECT_NE(hit_from_side(0.4f), legs);
  legs->set_active(true);
  EXPECT_EQ(hit_from_side(0.4f), legs);

  // A trigger, a zone on another layer and one with a Rigidbody each keep a body of their own.
  SceneObject* sensor = make("Sensor", {0, 3, 0}, animal);
  // The trigger flag is set before activation, so no rebuild is needed here.
  box(sensor, {1, 1, 1})->is_trigger = true;
  sensor->set_layer(static_cast<int>(kCharacterLayer));
  SceneObject* plate = make("Plate", {0, 4, 0}, animal);
  // Plate is the one on another layer: its layer is left as make() gave it.
  box(plate, {1, 0.2f, 1});
  SceneObject* crate = make("Crate", {0, 5, 0}, animal);
  crate->set_layer(static_cast<int>(kCharacterLayer));
  box(crate, {1, 1, 1});
  crate->add_component<Rigidbody>()->is_kinematic = true;
  for (SceneObject* o : {sensor, plate, crate}) o->set_active(true);
  EXPECT_EQ(group().member_count(), 3u);
  // One body is shared by the three zones, and sensor, plate and crate add one each.
  EXPECT_EQ(physics().body_count(), 4u);
  for (SceneObject* o : {sensor, plate, crate}) EXPECT_NE(o->get_component<Collider>()->body(), group().body()) << o->name();

  // With the group off, every zone has a body of its own again; destroyed, nothing is left.
  group().set_enabled(false);
  // The shared body is replaced by three separate ones, which with the other three makes six.
  EXPECT_EQ(physics().body_count(), 6u);
  const auto head_hit = ray_cast({0, 1.5f, 0}, kAhead);
  ASSERT_TRUE(head_hit.has_value());
  EXPECT_EQ(head_hit->object, head);
  // Outside the group a hit must again lead to the zone's own body.
  EXPECT_EQ(head_hit->collider->body(), head->get_component<Collider>()->body());
  group().set_enabled(true);
  EXPECT_EQ(physics().body_count(), 4u);
  engine().destroy(animal);
  frames(1);
  EXPECT_EQ(physics().body_count(), 0u);
}

// The unit box becomes 2 wide, so its near face is at 10 - 1 = 9. Without the scale the distance
// would be 9.5.
TEST_F(WorldTest, ScaleIsBakedIntoTheShape) {
  SceneObject* o = make("Scaled", {0, 0, 10});
  o->transform().set_local_scale({2, 2, 2});
  box(o, {1, 1, 1});
  o->set_active(true);
  const auto hit = ray_cast({0, 0, 0}, kAhead);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 9.0f, 1e-3f);
}

TEST_F(WorldTest, CollidersLoadFromSceneData) {
  const Json scene = Json::parse(R"({ "objects": [
    { "name": "Rock", "layer": 13, "position": [0, 0, 5],
      "components": [ { "type": "Collider", "fields": { "shape": "sphere", "radius": 1.0 } } ] },
    { "name": "Bad", "components": [ { "type": "Collider", "fields": { "shape": "cone" } } ] } ] })");
  // One unknown shape name makes the load fail although Rock is well formed, and the message has
  // to quote the bad name so the author can find it.
  const auto refused = engine().load_scene_json(scene, "Shapes", "shapes.json");
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.message().find("cone"), std::string::npos) << refused.message();

  Json good = scene;
  // Removes Bad, the second object, so the same Rock data is shown to load by itself.
  good["objects"].erase(1);
  ASSERT_TRUE(engine().load_scene_json(good, "Shapes", "shapes.json").ok);
  const auto hit = ray_cast({0, 0, 0}, kAhead, kUnlimitedDistance, layer_bit(13));
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object->name(), "Rock");
  // The sphere of radius 1 is centred at z 5, so its surface is 4 away.
  EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
}

// The order is the point of this test: detach while the physics world still exists, clear the
// service pointer, then free the world. After that, both a frame and the destruction of the object
// must cope with having no physics.
TEST_F(WorldTest, AFrontendMayDropItsPhysicsBeforeTheObjectsOnceDetached) {
  auto early = std::make_unique<PhysicsWorld>();
  services().physics = early.get();
  SceneObject* o = make("Rock");
  box(o, {1, 1, 1});
  o->set_active(true);
  ASSERT_TRUE(o->get_component<Collider>()->has_body());
  // Gives up the collider's body while its world can still remove it.
  detach_world();
  EXPECT_FALSE(o->get_component<Collider>()->has_body());
  services().physics = nullptr;
  early.reset();
  frames(1);
  engine().destroy(o);  // removing a body from the freed world would be a use after free
  // Points the service back at the fixture's own world, which the test had replaced.
  services().physics = &physics();
}

TEST_F(WorldTest, UserIdsOfDestroyedObjectsNameNothing) {
  SceneObject* o = make("Gone");
  o->set_active(true);
  // Taken while the object is alive, since it could not be read from the object after destroy.
  const uint64_t id = user_id_of(*o);
  EXPECT_EQ(object_of_user_id(id), o);
  engine().destroy(o);
  // The id must stop resolving at once, without a frame in between, and give null rather than a
  // stale pointer.
  EXPECT_EQ(object_of_user_id(id), nullptr);
  EXPECT_EQ(object_of_user_id(0), nullptr);
}

}  // namespace
}  // namespace hf::test
