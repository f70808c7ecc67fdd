// Components where a player meets them. Every component type the code registers is placed by a
// shipped scene or template, unless docs/ says on a line "unplaced: Name — reason" why not; and
// the scenery and menu pieces placed for the player do what they are there for in the shipped
// scenes: the level's look by level and car, the guiding arrow, the circling hawk, the tins to
// shoot, the helicopter's rotors, the showroom, the title picture, the vehicle screen's weapon
// row and the ad plug-in's events.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "ads/Kivo.h"
#include "core/pref_keys.h"
#include "platform/anim/clip_animation.h"
#include "platform/kits/fps/fps_items.h"
#include "platform/scene_render/components.h"
#include "platform/scene_render/material.h"
#include "platform/ui/graphic.h"
#include "platform/world/world.h"
#include "scenery/ArrowMove.h"
#include "store/Store_Inventroy.h"
#include "support/log_capture.h"
#include "content/content_fixture.h"

namespace hf::test {
namespace {

// ---- every registered type placed, or said why not

// Every "type" a component list names, read from the text: the mission scenes are megabytes of
// JSON, and a component's type is the only "type" key the scene format has.
std::set<std::string> shipped_placements() {
  const std::string key = "\"type\":";
  std::set<std::string> out;
  for (const char* folder : {"scenes", "templates"})
    for (const auto& e : std::filesystem::directory_iterator(kAssets / folder)) {
      if (e.path().extension() != ".json") continue;
      std::ifstream in(e.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const size_t open = text.find_first_not_of(" \t\n", at + key.size());
        if (open == std::string::npos || text[open] != '"') continue;
        const size_t close = text.find('"', open + 1);
        if (close != std::string::npos) out.insert(text.substr(open + 1, close - open - 1));
      }
    }
  return out;
}

// Name -> reason, from every "unplaced: Name — reason" line of docs/ (a list item's "- " allowed).
std::map<std::string, std::string> unplaced_in_docs() {
  std::map<std::string, std::string> out;
  const std::string tag = "unplaced: ";
  const std::string dash = " — ";
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(HF_SOURCE_DIR) / "docs")) {
    if (e.path().extension() != ".md") continue;
    std::ifstream in(e.path());
    for (std::string line; std::getline(in, line);) {
      std::string_view l(line);
      if (l.starts_with("- ") || l.starts_with("* ")) l.remove_prefix(2);
      if (!l.starts_with(tag)) continue;
      l.remove_prefix(tag.size());
      const size_t cut = l.find(dash);
      const std::string name(l.substr(0, cut));
      out[name] = cut == std::string_view::npos ? "" : std::string(l.substr(cut + dash.size()));
    }
  }
  return out;
}

TEST(ShippedPlacements, EveryRegisteredComponentIsPlacedOrTheDocsSayWhyNot) {
  const std::set<std::string> placed = shipped_placements();
  const std::map<std::string, std::string> excused = unplaced_in_docs();
  std::set<std::type_index> placed_bases;
  for (const TypeInfo* t : TypeRegistry::global().all())
    if (placed.count(t->name))
      for (const std::type_index& b : t->bases) placed_bases.insert(b);
  std::set<std::string> registered;
  for (const TypeInfo* t : TypeRegistry::global().all()) {
    // Abstract bases cannot be placed, and a base is placed with every type built on it.
    if (!t->create || placed_bases.count(t->type)) continue;
    registered.insert(t->name);
    if (placed.count(t->name)) {
      EXPECT_FALSE(excused.count(t->name)) << t->name << " is placed now; drop its \"unplaced:\" line from docs/";
      continue;
    }
    auto why = excused.find(t->name);
    if (why == excused.end()) {
      ADD_FAILURE() << t->name << " is registered but no shipped scene or template places it: place it where it is "
                    << "used, or say why on a line \"unplaced: " << t->name << " — reason\" in docs/";
    } else {
      EXPECT_FALSE(why->second.empty()) << "the \"unplaced:\" line of " << t->name << " gives no reason";
    }
  }
  for (const auto& [name, reason] : excused)
    EXPECT_TRUE(registered.count(name)) << "docs/ excuses " << name << ", which is no registered component";
}

// ---- the levels' scenery

SceneObject& world_object(Engine& engine, int level, const std::string& below) {
  SceneObject* o = engine.find_path("Levels/World" + std::to_string(level) + "/" + below);
  if (o == nullptr) throw std::runtime_error("no Levels/World" + std::to_string(level) + "/" + below);
  return *o;
}

std::string material_of(Engine& engine, int level, const std::string& below) {
  return world_object(engine, level, below).get_component<scene::MeshRenderer>()->material;
}

// Odd levels and level 10 are spring, the others dry; the crates' wood follows the car.
TEST_F(ContentTest, ALevelsLookFollowsTheLevelAndTheCrateWoodTheCar) {
  struct Case {
    int level, car;
    const char* season;
    const char* wood;
  } cases[] = {{1, 0, "spring", "crate_fresh"}, {2, 1, "dry", "crate_worn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    start_level(1, c.level, c.car);
    seconds(0.2);
    const std::string season = c.season;
    EXPECT_EQ(material_of(engine(), c.level, "Terrain"), "ground_" + season);
    EXPECT_EQ(material_of(engine(), c.level, "Scenery/Grass01"), "grass_" + season);
    EXPECT_EQ(material_of(engine(), c.level, "Scenery/Bush01"), "weed_" + season);
    EXPECT_EQ(material_of(engine(), c.level, "Scenery/Pine01"), "trees");
    EXPECT_EQ(scene::material("trees").main_texture, "trees_" + season);
    EXPECT_EQ(material_of(engine(), c.level, "Supplies/Crate1"), c.wood);
    ASSERT_NE(scene::find_material("ground_" + season), nullptr) << "the mission scene defines what it names";
  }
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

TEST_F(ContentTest, TheDeerOfALevelWearCoatsFromTheirList) {
  start_level(1, 1, 0);
  seconds(0.2);
  const SceneObject* herd = engine().find_path("Levels/World1/Wildlife");
  ASSERT_NE(herd, nullptr) << "level 1 has its deer";
  int dressed = 0;
  for (const Transform* deer : herd->transform().children()) {
    const std::string coat = deer->object().get_component<scene::MeshRenderer>()->material;
    EXPECT_TRUE(coat == "deer_fawn" || coat == "deer_russet" || coat == "deer_grey") << coat;
    EXPECT_NE(scene::find_material(coat), nullptr);
    ++dressed;
  }
  EXPECT_GT(dressed, 0);
}

// The arrow's chevrons scroll with game time and stop while the game is paused; the hawk keeps
// flying a circle round its point in the sky instead of flying off.
TEST_F(ContentTest, TheGuidingArrowScrollsAndTheHawkCirclesOverTheLevel) {
  start_level(1, 1, 0);
  seconds(0.5);
  auto* arrow = world_object(engine(), 1, "GuideArrow").get_component<scene::MeshRenderer>();
  ASSERT_EQ(arrow->material, "guide_arrow");
  ASSERT_NE(scene::find_material("guide_arrow"), nullptr);
  EXPECT_EQ(scene::find_material("guide_arrow")->main_texture, "arrow_chevrons");
  const glm::vec2 before = arrow->main_texture_offset;
  seconds(0.5);
  EXPECT_NE(arrow->main_texture_offset, before);

  SceneObject& bird = world_object(engine(), 1, "Hawk/Bird");
  const glm::vec3 centre = world_object(engine(), 1, "Hawk/Centre").transform().position();
  float nearest = 1e9f, farthest = 0.0f;
  glm::vec3 last = bird.transform().position();
  float travelled = 0.0f;
  for (int s = 0; s < 30; ++s) {
    seconds(1.0);
    const glm::vec3 now = bird.transform().position();
    travelled += glm::distance(now, last);
    last = now;
    const float r = glm::distance(glm::vec2(now.x, now.z), glm::vec2(centre.x, centre.z));
    nearest = std::min(nearest, r);
    farthest = std::max(farthest, r);
    EXPECT_LT(std::abs(now.y - centre.y), 3.0f) << "it stays at its height";
  }
  EXPECT_GT(travelled, 100.0f) << "4 m/s for half a minute";
  EXPECT_LT(farthest, 40.0f) << "it circles instead of flying away";
  EXPECT_GT(nearest, 5.0f);
}

TEST_F(ContentTest, TheTinsOnTheSupplyCrateFallToAShot) {
  start_level(1, 1, 0);
  seconds(0.2);
  SceneObject& tin = world_object(engine(), 1, "Supplies/Tin2");
  const ObjectRef tin_ref = tin.ref();
  const glm::vec3 at = tin.transform().position();
  const std::optional<WorldHit> hit = ray_cast(at + glm::vec3(0.0f, 2.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 3.0f);
  ASSERT_TRUE(hit);
  ASSERT_EQ(hit->object, &tin) << "a shot from above meets the tin before the crate";
  FpsTarget* target = hit->object->get_component<FpsTarget>();
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->take_hit(35.0f));
  EXPECT_FALSE(tin_ref.alive());
  EXPECT_TRUE(engine().find_path("Levels/World1/Supplies/Crate1") != nullptr) << "the crate stays";
}

// A "heli" rotor turns 40 degrees a frame about its object's z, which stands up the mast; the
// tail rotor 40 a frame about its axle; the body draws neither.
TEST_F(ContentTest, TheHelicoptersRotorsSpinOnObjectsOfTheirOwn) {
  start_level(1, 1, 3);
  seconds(2.0);
  SceneObject* rotor = engine().find_path("Helicopter/Rotor");
  SceneObject* tail = engine().find_path("Helicopter/TailRotor");
  ASSERT_NE(rotor, nullptr);
  ASSERT_NE(tail, nullptr);
  const auto* body = engine().find_path("Helicopter/Body")->get_component<scene::MeshRenderer>();
  EXPECT_EQ(body->hidden_parts, (std::vector<std::string>{"rotor", "tail_rotor"}));
  EXPECT_EQ(engine().find_path("Helicopter/Rotor/Blades")->get_component<scene::MeshRenderer>()->part, "rotor");
  const glm::vec3 mast = rotor->transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  EXPECT_GT(mast.y, 0.99f) << "the rotor's z is the helicopter's up";
  const glm::quat r0 = rotor->transform().local_rotation();
  const glm::quat t0 = tail->transform().local_rotation();
  engine().step(kFrame);
  EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(r0) * rotor->transform().local_rotation())), 40.0f, 0.1f);
  EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(t0) * tail->transform().local_rotation())), 40.0f, 0.1f);
}

// ---- the menu scene

TEST_F(ContentTest, TheShowroomShowsTheHelicopterHoveringAndAStagInItsCycle) {
  const SceneLoadResult loaded = engine().load_scene_now("Main_MenuS");
  ASSERT_TRUE(loaded.ok) << loaded.message();
  seconds(0.5);
  auto* clips = engine().find_path("Showroom/ShowcaseStag")->get_component<ClipAnimation>();
  ASSERT_NE(clips, nullptr);
  EXPECT_EQ(clips->current_clip(), "idle");
  seconds(3.0);
  EXPECT_EQ(clips->current_clip(), "walk");
  seconds(3.0);
  EXPECT_EQ(clips->current_clip(), "run");
  seconds(3.0);
  EXPECT_EQ(clips->current_clip(), "attack");

  SceneObject* stand = engine().find_path("Showroom/HeliStand");
  const glm::quat before = stand->transform().local_rotation();
  seconds(1.0);
  EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(before) * stand->transform().local_rotation())), 2.0f, 0.1f)
      << "a slow turn, 2 degrees a second";
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

std::string title_sprite(Engine& engine) {
  return engine.find_path("MenuCanvas/MainMenu/Title")->get_component<ui::Image>()->sprite;
}

TEST_F(ContentTest, TheTitlePictureIsInThePlayersLanguage) {
  prefs().set_string(pref_keys::setlanguage, "French");
  const SceneLoadResult loaded = engine().load_scene_now("Main_MenuS");
  ASSERT_TRUE(loaded.ok) << loaded.message();
  seconds(0.2);
  EXPECT_EQ(title_sprite(engine()), "title_fr");
  // Japanese is the fourth on the language screen; back on the main menu the title follows.
  ASSERT_TRUE(ui::click("MenuCanvas/MainMenu/Language").ok());
  seconds(0.5);
  ASSERT_TRUE(ui::click("MenuCanvas/Languages/Lang3").ok());
  seconds(0.5);
  ASSERT_TRUE(ui::click("MenuCanvas/TopBar/Back").ok());
  seconds(0.5);
  ASSERT_TRUE(engine().find_path("MenuCanvas/MainMenu")->active_in_hierarchy());
  EXPECT_EQ(prefs().get_string(pref_keys::setlanguage), "Japanese");
  EXPECT_EQ(title_sprite(engine()), "title_ja");
}

// The ad plug-in delivers its module events by method name to the Admob object, the failure
// with all three of its values.
TEST_F(ContentTest, TheAdPluginsEventsReachTheAdmobObjectByName) {
  const SceneLoadResult loaded = engine().load_scene_now("Main_MenuS");
  ASSERT_TRUE(loaded.ok) << loaded.message();
  seconds(0.2);
  SceneObject* admob = engine().find_path("Admob");
  ASSERT_NE(admob, nullptr);
  LogCapture log;
  EXPECT_EQ(admob->send_message("onModuleLoadedEvent", Value(std::string("banner"))), 1);
  const std::vector<Value> failure{std::string("interstitial"), std::string("no fill"), true};
  EXPECT_EQ(admob->send_message("onModuleFailedEvent", failure), 1);
  EXPECT_EQ(log.count("onModuleLoaded:banner"), 1);
  EXPECT_EQ(log.count("onModuleFailed:interstitial:no fill:True"), 1);
}

// The vehicle screen's weapon row: a weapon the gold cannot pay says so in its dialogue, one it
// can is bought, and an owned one is chosen for the level.
TEST_F(ContentTest, TheVehicleScreensWeaponRowBuysAndChoosesWeapons) {
  const SceneLoadResult loaded = engine().load_scene_now("Main_MenuS");
  ASSERT_TRUE(loaded.ok) << loaded.message();
  seconds(0.2);
  SceneObject* vehicles = engine().find_path("MenuCanvas/Vehicles");
  vehicles->set_active(true);
  seconds(0.2);
  const std::string row = "MenuCanvas/Vehicles/Loadout/";
  SceneObject* dialog = engine().find_path("MenuCanvas/Vehicles/WeaponDialog");

  ASSERT_TRUE(ui::click(row + "W9").ok());  // the elephant gun, 3000, with no gold
  seconds(0.3);
  EXPECT_TRUE(dialog->active_in_hierarchy());
  EXPECT_EQ(prefs().get_int("Weapon_Elephant_Gun", 0), 0);
  ASSERT_TRUE(ui::click("MenuCanvas/Vehicles/WeaponDialog/Box/OK").ok());
  seconds(0.3);
  EXPECT_FALSE(dialog->active_in_hierarchy());

  prefs().set_int(pref_keys::Gold, 2000);
  ASSERT_TRUE(ui::click(row + "W8").ok());  // the Magnum, 1500
  seconds(0.3);
  EXPECT_EQ(prefs().get_int("Weapon_Magnum", 0), 1);
  EXPECT_EQ(prefs().get_int(pref_keys::Gold, 0), 500);
  EXPECT_TRUE(dialog->active_in_hierarchy());
  EXPECT_FALSE(ui::click(row + "W2").ok()) << "the dialogue covers the row until it is closed";
  ASSERT_TRUE(ui::click("MenuCanvas/Vehicles/WeaponDialog/Box/OK").ok());
  seconds(0.3);

  ASSERT_TRUE(ui::click(row + "W2").ok());  // the shotgun, owned from the start
  seconds(0.3);
  EXPECT_EQ(prefs().get_int(pref_keys::WeaponsId, 0), 2);
  EXPECT_EQ(hub().active_weapon_no, 3) << "the level starts with it";
  EXPECT_EQ(prefs().get_int(pref_keys::Gold, 0), 500) << "choosing costs nothing";
}

}  // namespace
}  // namespace hf::test
