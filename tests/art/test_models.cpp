/*
 * Builds the library's models by name and measures them: part names and parents, sizes in metres,
 * and where pivots lie against the geometry. Small helpers look up a part and turn its local mesh
 * and pivot into model space, where y is up, +z is forward and -x is left. The first tests cover
 * what the listed names share, such as sound meshes and repeatable seeds; the later ones take one
 * family at a time. Many measurements start from a lookup by name, so they rest on the part names
 * that one test lists for each family.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "art/art.h"
#include "art/model_source.h"
#include "mesh_checks.h"

namespace hf::art {
namespace {

using test::check_mesh;

// The pointer leads into m.parts, so it is good only while that model lives and its parts stay
// unchanged. Null means there is no such part; some tests use that to ask whether an animal has a
// tail or four legs.
const ModelPart* find_part(const Model& m, std::string_view name) {
  for (const auto& p : m.parts)
    if (p.name == name) return &p;
  return nullptr;
}

// Gives -1 for an unknown name. That is also the parent value of a root part, so a comparison of
// parents means something only when the parent's name exists.
int part_index(const Model& m, std::string_view name) {
  for (size_t i = 0; i < m.parts.size(); ++i)
    if (m.parts[i].name == name) return static_cast<int>(i);
  return -1;
}

/// Bounds of one part at rest, in model space.
Bounds part_bounds(const Model& m, std::string_view name) {
  // Stored meshes are relative to their own pivot. Moving one by its rest pivot brings it into
  // model space, so it can be compared with the ground at y = 0.
  auto pivots = rest_pivots(m);
  int i = part_index(m, name);
  if (i < 0) return {};
  return mesh_bounds(m.parts[static_cast<size_t>(i)].mesh, place(pivots[static_cast<size_t>(i)]));
}

glm::vec3 pivot_of(const Model& m, std::string_view name) {
  // The name must exist: -1 turned into size_t is a huge index far past the end of the pivots.
  return rest_pivots(m)[static_cast<size_t>(part_index(m, name))];
}

// Compares floats exactly, not within a tolerance, because the same seed has to repeat the same
// arithmetic. The counts are compared before any indexing, so the loops never read past the
// shorter model.
bool same_model(const Model& a, const Model& b) {
  if (a.name != b.name || a.parts.size() != b.parts.size()) return false;
  for (size_t i = 0; i < a.parts.size(); ++i) {
    const auto& p = a.parts[i];
    const auto& q = b.parts[i];
    if (p.name != q.name || p.parent != q.parent || p.pivot != q.pivot) return false;
    if (p.mesh.indices != q.mesh.indices || p.mesh.vertices.size() != q.mesh.vertices.size())
      return false;
    for (size_t v = 0; v < p.mesh.vertices.size(); ++v) {
      const Vertex& x = p.mesh.vertices[v];
      const Vertex& y = q.mesh.vertices[v];
      if (x.position != y.position || x.normal != y.normal || x.color != y.color) return false;
    }
  }
  return true;
}

TEST(ModelSource, EveryHuntedAnimalAndVehicleHasItsClipSet) {
  using scene::ModelKind;
  const scene::ModelSource source = model_source();
  struct Case {
    const char* name;
    ModelKind kind;
  };
  const Case cases[] = {
      {"stag", ModelKind::kQuadruped},   {"lion", ModelKind::kQuadruped},     {"elephant", ModelKind::kQuadruped},
      {"bear", ModelKind::kQuadruped},   {"giraffe", ModelKind::kQuadruped},  {"wolf", ModelKind::kQuadruped},
      {"zebra", ModelKind::kQuadruped},  {"rhino", ModelKind::kQuadruped},    {"bull", ModelKind::kQuadruped},
      {"kingkong", ModelKind::kBiped},   {"dino", ModelKind::kBiped},         {"soldier", ModelKind::kSoldier},
      {"bird", ModelKind::kBird},        {"jeep", ModelKind::kCar},           {"legojeep", ModelKind::kCar},
      {"rubicon", ModelKind::kCar},      {"helicopter", ModelKind::kHelicopter}, {"pine", ModelKind::kTree},
      {"broadleaf", ModelKind::kTree},   {"rock", ModelKind::kStatic},        {"rifle", ModelKind::kStatic},
      {"", ModelKind::kStatic},          {"Bear", ModelKind::kStatic},
  };
  // The last two rows show the fallback: an empty name and one with a capital letter both count as
  // static, so the lookup minds the case of letters.
  for (const Case& c : cases) EXPECT_EQ(source.kind(c.name), c.kind) << c.name;
}

TEST(ModelSource, KnowsTheNamesItBuilds) {
  const scene::ModelSource source = model_source();
  for (std::string_view name : model_names()) EXPECT_TRUE(source.knows(name)) << name;
  EXPECT_FALSE(source.knows("unicorn"));
  EXPECT_FALSE(source.model("unicorn", 0).has_value());
}

TEST(Models, EveryNamedModelBuildsSoundGeometry) {
  auto names = model_names();
  ASSERT_FALSE(names.empty());
  std::set<std::string_view> seen;
  for (auto name : names) {
    SCOPED_TRACE(std::string(name));
    EXPECT_TRUE(seen.insert(name).second) << "listed twice";
    for (uint32_t seed : {0u, 1u, 977u}) {
      auto m = make_model(name, seed);
      ASSERT_TRUE(m.has_value());
      EXPECT_EQ(m->name, name);
      ASSERT_FALSE(m->parts.empty());
      size_t triangles = 0;
      std::set<std::string> part_names;
      for (size_t i = 0; i < m->parts.size(); ++i) {
        const ModelPart& p = m->parts[i];
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(part_names.insert(p.name).second) << "part name repeats";
        // With parents first, one pass over the list can place each part after its parent. For
        // part 0 this check and the next leave only -1, so the first part is a root.
        EXPECT_LT(p.parent, static_cast<int>(i)) << "parent must come first";
        EXPECT_GE(p.parent, -1);
        // A part without a mesh passes this check, which markers such as the muzzle need; the
        // triangle total below makes sure the whole model is not empty.
        EXPECT_EQ(check_mesh(p.mesh), "");
        triangles += p.mesh.indices.size() / 3;
      }
      EXPECT_GT(triangles, 10u);
    }
  }
}

TEST(Models, UnknownNameGivesNothing) {
  for (const char* bad : {"", "unicorn", "Stag", "stag ", "wheel_fl"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(make_model(bad).has_value());
  }
}

TEST(Models, GameSpellingsGiveTheListedModels) {
  // same_model compares the names too, so the other spelling must give a model that carries the
  // listed name.
  EXPECT_TRUE(same_model(*make_model("rhinoceros", 4), *make_model("rhino", 4)));
  EXPECT_TRUE(same_model(*make_model("heli"), *make_model("helicopter")));
}

TEST(Models, SameSeedGivesTheSameModel) {
  for (auto name : model_names()) {
    SCOPED_TRACE(std::string(name));
    EXPECT_TRUE(same_model(*make_model(name, 5), *make_model(name, 5)));
  }
}

TEST(Models, SeedsVaryAnimalsAndScenery) {
  // Both calls must return the same storage, because begin and end come from separate calls. The
  // names are copied so that the scenery can be added.
  std::vector<std::string_view> varied(animal_names().begin(), animal_names().end());
  for (auto n : scenery_names()) varied.push_back(n);
  for (auto name : varied) {
    SCOPED_TRACE(std::string(name));
    // One difference anywhere is enough. Vehicles, weapons and characters are left out, as nothing
    // here demands that a seed changes them.
    EXPECT_FALSE(same_model(*make_model(name, 1), *make_model(name, 2)));
  }
}

// --- Part names per family --------------------------------------------------------------------

struct PartsCase {
  std::vector<std::string_view> models;
  std::vector<const char*> parts;
};

TEST(Models, FamiliesCarryTheirNamedParts) {
  // A model may stand in several rows: the elephant needs the parts of the four-legged animals and
  // its trunk and ears as well.
  const std::vector<PartsCase> cases = {
      {{"stag", "lion", "elephant", "bear", "giraffe", "wolf", "zebra", "rhino", "bull"},
       {"body", "neck", "head", "jaw", "tail", "leg_fl", "leg_fr", "leg_bl", "leg_br"}},
      {{"kingkong"}, {"body", "neck", "head", "jaw", "arm_l", "arm_r", "leg_l", "leg_r"}},
      {{"dino"}, {"body", "neck", "head", "jaw", "tail", "arm_l", "arm_r", "leg_l", "leg_r"}},
      {{"elephant"}, {"trunk", "ear_l", "ear_r"}},
      {{"jeep", "legojeep", "rubicon"}, {"body", "wheel_fl", "wheel_fr", "wheel_bl", "wheel_br"}},
      {{"helicopter"}, {"body", "rotor", "tail_rotor"}},
      {{"soldier"}, {"body", "head", "arm_l", "arm_r", "leg_l", "leg_r", "weapon", "muzzle"}},
      {{"bird"}, {"body", "head", "tail", "wing_l", "wing_r"}},
      {{"pistol", "smg", "rifle", "shotgun", "sniper", "bow", "crossbow", "assault"}, {"body", "muzzle"}},
      {{"pine", "broadleaf"}, {"trunk", "crown"}},
      {{"rock", "bush", "grass"}, {"base"}},
      {{"blood"}, {"splash", "drop_0"}},
  };
  for (const auto& c : cases) {
    for (auto model : c.models) {
      auto m = make_model(model);
      ASSERT_TRUE(m) << model;
      for (const char* part : c.parts)
        EXPECT_NE(find_part(*m, part), nullptr) << model << " lacks " << part;
    }
  }
}

// --- Animals ---------------------------------------------------------------------------------

struct SizeCase {
  const char* name;
  float min_height, max_height;  ///< Top of the model, m.
  float min_length, max_length;  ///< Nose to tail along z, m.
};

// Life-size within reason: a game animal may be a little generous, never a different animal.
const SizeCase kSizes[] = {
    {"wolf", 0.7f, 1.1f, 1.2f, 2.0f},    {"stag", 1.9f, 2.8f, 1.6f, 2.5f},
    {"lion", 1.1f, 1.6f, 2.2f, 3.2f},    {"bear", 1.1f, 1.7f, 1.8f, 2.6f},
    {"zebra", 1.6f, 2.2f, 2.0f, 2.8f},   {"bull", 1.4f, 2.0f, 2.2f, 3.2f},
    {"rhino", 1.6f, 2.2f, 3.2f, 4.5f},   {"elephant", 3.0f, 3.8f, 4.0f, 6.0f},
    {"giraffe", 4.6f, 5.8f, 2.2f, 3.5f}, {"kingkong", 3.5f, 5.0f, 1.0f, 2.5f},
    {"dino", 3.5f, 4.8f, 7.0f, 11.0f},
};

TEST(Animals, SizesArePlausible) {
  for (const auto& c : kSizes) {
    SCOPED_TRACE(c.name);
    Bounds b = model_bounds(*make_animal(c.name));
    EXPECT_GE(b.max.y, c.min_height);
    EXPECT_LE(b.max.y, c.max_height);
    EXPECT_GE(b.size().z, c.min_length);
    EXPECT_LE(b.size().z, c.max_length);
  }
}

TEST(Animals, ShoulderHeightsOrderAsInLife) {
  // Shoulder height is where the front legs meet the body (bipeds: the arms).
  auto shoulder = [](std::string_view name) {
    Model m = *make_animal(name);
    // Asking for the leg first matters, since pivot_of() must not be given a missing part.
    return find_part(m, "leg_fr") ? pivot_of(m, "leg_fr").y : pivot_of(m, "arm_r").y;
  };
  EXPECT_NEAR(shoulder("wolf"), 0.65f, 0.15f);
  EXPECT_GT(shoulder("elephant"), 1.5f);
  EXPECT_GT(shoulder("elephant"), shoulder("wolf") * 2.0f);
  EXPECT_GT(model_bounds(*make_animal("elephant")).max.y, 2.8f);

  float giraffe = model_bounds(*make_animal("giraffe")).max.y;
  for (auto name : animal_names()) {
    if (name == "giraffe") continue;
    for (uint32_t seed : {0u, 3u})
      EXPECT_GT(giraffe, model_bounds(*make_animal(name, seed)).max.y) << name;
  }
}

TEST(Animals, StandOnTheGroundFacingForward) {
  for (auto name : animal_names()) {
    for (uint32_t seed : {0u, 11u}) {
      SCOPED_TRACE(fmt::format("{} seed {}", name, seed));
      Model m = *make_animal(name, seed);
      Bounds b = model_bounds(m);
      EXPECT_NEAR(b.min.y, 0.0f, 0.02f);
      // The head leads and the body is centred across x.
      EXPECT_GT(pivot_of(m, "head").z, pivot_of(m, "body").z);
      // Lowest plus highest x is twice the middle, so this allows the model to sit 2.5 cm off
      // centre.
      EXPECT_NEAR(b.min.x + b.max.x, 0.0f, 0.05f);
      if (find_part(m, "tail")) {
        EXPECT_LT(pivot_of(m, "tail").z, pivot_of(m, "body").z);
      }
    }
  }
}

TEST(Animals, LegsHangFromTheirPivotsToTheGround) {
  for (auto name : animal_names()) {
    Model m = *make_animal(name);
    const bool quad = find_part(m, "leg_fl") != nullptr;
    // The number beside each leg is the sign of x on its side. Multiplying the pivot by it lets
    // one test serve both sides: a left leg at -0.2 gives 0.2, which is above 0.
    const std::vector<std::pair<const char*, float>> legs =
        quad ? std::vector<std::pair<const char*, float>>{{"leg_fl", -1},
                                                          {"leg_fr", 1},
                                                          {"leg_bl", -1},
                                                          {"leg_br", 1}}
             : std::vector<std::pair<const char*, float>>{{"leg_l", -1}, {"leg_r", 1}};
    for (const auto& [leg, side] : legs) {
      SCOPED_TRACE(fmt::format("{} {}", name, leg));
      glm::vec3 pivot = pivot_of(m, leg);
      Bounds b = part_bounds(m, leg);
      // Pivot at the top of the leg (shoulder or hip), so a swing keeps the foot under it.
      EXPECT_GT(pivot.y, b.min.y + 0.75f * b.size().y);
      EXPECT_NEAR(b.min.y, 0.0f, 0.02f) << "the foot reaches the ground";
      EXPECT_GT(pivot.x * side, 0.0f) << "left is -x";
      EXPECT_EQ(m.parts[static_cast<size_t>(part_index(m, leg))].parent, part_index(m, "body"));
    }
    if (quad) {
      EXPECT_GT(pivot_of(m, "leg_fr").z, pivot_of(m, "leg_br").z)
          << name << ": front legs in front";
    }
  }
}

TEST(Animals, HeadHangsOffTheNeck) {
  for (auto name : animal_names()) {
    SCOPED_TRACE(std::string(name));
    Model m = *make_animal(name);
    // Together these checks give the chain body, neck, head, jaw, so turning one part carries
    // along the ones after it.
    EXPECT_EQ(m.parts[static_cast<size_t>(part_index(m, "head"))].parent, part_index(m, "neck"));
    EXPECT_EQ(m.parts[static_cast<size_t>(part_index(m, "jaw"))].parent, part_index(m, "head"));
    EXPECT_EQ(m.parts[static_cast<size_t>(part_index(m, "neck"))].parent, part_index(m, "body"));
    EXPECT_EQ(m.parts[0].name, "body");
  }
}

// --- Vehicles, characters, props -------------------------------------------------------------

TEST(Vehicles, WheelsSpinAboutTheirHubsOnTheGround) {
  for (const char* name : {"jeep", "legojeep", "rubicon"}) {
    Model m = *make_vehicle(name);
    EXPECT_NEAR(model_bounds(m).min.y, 0.0f, 0.02f) << name;
    for (const char* wheel : {"wheel_fl", "wheel_fr", "wheel_bl", "wheel_br"}) {
      SCOPED_TRACE(fmt::format("{} {}", name, wheel));
      const ModelPart* p = find_part(m, wheel);
      ASSERT_NE(p, nullptr);
      // Round about the hub in y and z, so a spin about x neither wobbles nor lifts the car.
      Bounds local = mesh_bounds(p->mesh);
      EXPECT_NEAR(local.min.y + local.max.y, 0.0f, 0.01f);
      EXPECT_NEAR(local.min.z + local.max.z, 0.0f, 0.01f);
      EXPECT_NEAR(local.size().y, local.size().z, 0.02f);
      // The mesh is centred on the hub, so half its height is the wheel's radius and also the
      // height the hub must have.
      EXPECT_NEAR(pivot_of(m, wheel).y, local.size().y * 0.5f, 0.02f) << "tyre touches the ground";
    }
    EXPECT_LT(pivot_of(m, "wheel_fl").x, 0.0f);
    EXPECT_GT(pivot_of(m, "wheel_fl").z, pivot_of(m, "wheel_bl").z);
  }
}

// One car object drives whichever body was chosen, on wheels at fixed places: a body whose
// hubs stood elsewhere would float over bumps or sink into them.
TEST(Vehicles, HubsStandOnTheCarPhysicsWheels) {
  // Each pair holds x and z; the second value of the vec2 is called y but is compared with the
  // hub's z below.
  const std::pair<const char*, glm::vec2> kHubs[] = {
      {"wheel_fl", {-kCarTrack * 0.5f, kCarWheelBase * 0.5f}},
      {"wheel_fr", {kCarTrack * 0.5f, kCarWheelBase * 0.5f}},
      {"wheel_bl", {-kCarTrack * 0.5f, -kCarWheelBase * 0.5f}},
      {"wheel_br", {kCarTrack * 0.5f, -kCarWheelBase * 0.5f}},
  };
  for (const char* name : {"jeep", "legojeep", "rubicon"}) {
    Model m = *make_vehicle(name);
    for (const auto& [wheel, xz] : kHubs) {
      SCOPED_TRACE(fmt::format("{} {}", name, wheel));
      const glm::vec3 hub = pivot_of(m, wheel);
      EXPECT_NEAR(hub.x, xz.x, 0.01f);
      EXPECT_NEAR(hub.z, xz.y, 0.01f);
      EXPECT_NEAR(hub.y, kCarWheelRadius, 0.05f);
    }
    // The body covers its wheels end to end, as the car's collider does.
    const Bounds body = part_bounds(m, "body");
    // Half the wheel base plus the radius is the outermost point of a tyre, so the body has to
    // stick out past the tyres at both ends.
    EXPECT_GT(body.max.z, kCarWheelBase * 0.5f + kCarWheelRadius) << name;
    EXPECT_LT(body.min.z, -kCarWheelBase * 0.5f - kCarWheelRadius) << name;
  }
}

TEST(Vehicles, HelicopterRotorsSitWhereTheySpin) {
  Model m = *make_vehicle("helicopter");
  Bounds body = part_bounds(m, "body");
  EXPECT_NEAR(model_bounds(m).min.y, 0.0f, 0.02f);
  glm::vec3 rotor = pivot_of(m, "rotor");
  EXPECT_GE(rotor.y, body.max.y - 0.3f) << "main rotor on top";
  EXPECT_LT(pivot_of(m, "tail_rotor").z, body.min.z + 1.5f) << "tail rotor at the tail";
  // The main rotor disc is wide and flat about its pivot.
  Bounds disc = mesh_bounds(find_part(m, "rotor")->mesh);
  EXPECT_GT(disc.size().x, 6.0f);
  EXPECT_LT(disc.size().y, 0.5f);
  Bounds tail = mesh_bounds(find_part(m, "tail_rotor")->mesh);
  // The thin direction tells the axis a rotor turns about: y for the main rotor and x here.
  EXPECT_LT(tail.size().x, 0.5f) << "tail rotor turns in the y-z plane";
}

TEST(Props, MuzzlesMarkTheFrontOfTheBarrel) {
  for (auto name : weapon_names()) {
    SCOPED_TRACE(std::string(name));
    Model m = *make_prop(name);
    const ModelPart* muzzle = find_part(m, "muzzle");
    ASSERT_NE(muzzle, nullptr);
    EXPECT_EQ(muzzle->parent, part_index(m, "body"));
    EXPECT_TRUE(muzzle->mesh.vertices.empty()) << "a marker, not geometry";
    Bounds body = part_bounds(m, "body");
    glm::vec3 at = pivot_of(m, "muzzle");
    // The bow is not held to the front rule, but the weaker one below, at or ahead of the grip,
    // still applies to it.
    if (name != "bow") {
      EXPECT_GT(at.z, body.max.z - 0.02f) << "muzzle at the front";
    }
    // The grip is the origin: the gun extends forward from the hand.
    EXPECT_GE(at.z, 0.0f);
    // A product that is not positive means the two ends lie on opposite sides of x = 0, such as
    // -0.02 and 0.03, or touch it, so the hand is within the weapon's width.
    EXPECT_LE(body.min.x * body.max.x, 0.0f);
  }
  Model soldier = *make_character("soldier");
  EXPECT_GT(pivot_of(soldier, "muzzle").z, part_bounds(soldier, "body").max.z + 0.3f);
  // The muzzle hangs on the weapon and the weapon on the right arm, so raising the arm also moves
  // the point where the barrel ends.
  EXPECT_EQ(soldier.parts[static_cast<size_t>(part_index(soldier, "muzzle"))].parent,
            part_index(soldier, "weapon"));
  EXPECT_EQ(soldier.parts[static_cast<size_t>(part_index(soldier, "weapon"))].parent,
            part_index(soldier, "arm_r"));
}

TEST(Characters, SoldierIsManSizedAndStanding) {
  for (uint32_t seed : {0u, 4u}) {
    Model m = *make_character("soldier", seed);
    Bounds b = model_bounds(m);
    EXPECT_NEAR(b.min.y, 0.0f, 0.02f);
    EXPECT_NEAR(b.max.y, 1.8f, 0.15f);
    EXPECT_GT(pivot_of(m, "head").y, pivot_of(m, "arm_r").y);
    EXPECT_LT(pivot_of(m, "arm_l").x, 0.0f);
    EXPECT_LT(pivot_of(m, "leg_l").x, 0.0f);
  }
  Model bird = *make_character("bird");
  Bounds wing_l = part_bounds(bird, "wing_l"), wing_r = part_bounds(bird, "wing_r");
  EXPECT_LT(wing_l.max.x, 0.1f);
  EXPECT_GT(wing_r.min.x, -0.1f);
  EXPECT_NEAR(model_bounds(bird).size().x, 0.9f, 0.2f);
}

TEST(Props, GroundThingsRestOnTheGround) {
  for (auto name : {"medikit", "pine", "broadleaf", "rock", "bush", "grass"}) {
    for (uint32_t seed : {0u, 9u, 123u}) {
      SCOPED_TRACE(fmt::format("{} seed {}", name, seed));
      EXPECT_NEAR(model_bounds(*make_model(name, seed)).min.y, 0.0f, 0.02f);
    }
  }
  Bounds arrow = model_bounds(*make_prop("arrow"));
  EXPECT_NEAR(arrow.min.z, 0.0f, 0.01f);
  EXPECT_NEAR(arrow.size().z, 0.77f, 0.05f);
}

TEST(Props, BloodDropsFlyOutward) {
  Model m = *make_prop("blood", 3);
  int drops = 0;
  for (const auto& p : m.parts) {
    // rfind with position 0 matches only at the very start, so this keeps just the parts whose
    // name begins with drop_.
    if (p.name.rfind("drop_", 0) != 0) continue;
    ++drops;
    EXPECT_EQ(p.parent, 0);
    EXPECT_GT(glm::length(p.pivot), 0.05f) << p.name;
    EXPECT_GE(p.pivot.z, -1e-4f) << p.name << ": spray leaves towards the front";
  }
  // Without a count a model with no drops at all would pass, as the checks in the loop would never
  // run.
  EXPECT_GE(drops, 6);
}

}  // namespace
}  // namespace hf::art
