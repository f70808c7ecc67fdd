// The shipped enemy templates: each loads, stands on a real mesh, has its four hit zones on
// the character layer, its clips, sounds and children, behaves as its kind, and carries the
// values of the designer's table in docs/creatures.md.

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "enemies/DamageEnemy.h"
#include "enemies/EnemyLiner.h"
#include "enemies/Enemy_Behaviour.h"
#include "enemies/Enemy_Body.h"
#include "enemies/Animal_Walking_AI.h"
#include "enemy_fixture.h"
#include "levels/LevelMeta.h"
#include "platform/kits/fps/fps_hooks.h"
#include "platform/scene_render/components.h"

namespace hf::test {
namespace {

using Part = Enemy_Body::Body_Type;

// One row per shipped creature. `attacks` is what the template itself must say, and the tests hold
// it against both the loaded component and the docs table.
struct Kind {
  const char* name;      // as LevelMeta names the kind
  const char* tmpl;
  bool attacks;
};
// Template-index order: the level controller's ref_enemies_List, kind minus one; the dino 10th.
const Kind kKinds[] = {{"bear", "Creature_Bear", true},       {"lion", "Creature_Lion", true},
                       {"elephant", "Creature_Elephant", false}, {"wolf", "Creature_Wolf", true},
                       {"rhinoceros", "Creature_Rhinoceros", true}, {"stag", "Creature_Stag", false},
                       {"bull", "Creature_Bull", true},       {"kingkong", "Creature_Kingkong", true},
                       {"giraffe", "Creature_Giraffe", false}, {"zebra", "Creature_Zebra", false},
                       {"dino", "Creature_Dino", true}};

// Maps each body part to the object that carries it, looking only at the active objects below
// `root`. If two zones name the same part the later one wins, so the map's size counts distinct
// parts, not zones.
std::map<Part, SceneObject*> zones_of(SceneObject& root) {
  std::map<Part, SceneObject*> out;
  for (Transform* t : root.transform().active_subtree())
    if (auto* z = t->object().get_component<Enemy_Body>()) out[z->Selected_Body_Part] = &t->object();
  return out;
}

class Templates : public EnemyTest {
 protected:
  void SetUp() override { load_level(); }

  /// Spawns every kind along a row at depth `z`, 5 m apart, each left standing while the next
  /// comes, and hands each to `check`.
  template <class Check>
  void each_kind_in_a_row(float z, Check check) {
    // Eleven kinds at 5 m spacing stand from x = 6 to x = 56.
    float x = 6.0f;
    for (const Kind& k : kKinds) {
      SCOPED_TRACE(k.tmpl);
      // Every kind is spawned as an attacker, even those that flee, so a check that cares about
      // the kind's own behaviour has to set it back first.
      Enemy_AI* ai = spawn({x, 0, z}, true, k.tmpl);
      x += 5.0f;
      // An ASSERT leaves only this helper, so the remaining kinds are skipped while the calling
      // test carries on with those already checked.
      ASSERT_NE(ai, nullptr);
      check(k, *ai);
    }
  }
};

TEST_F(Templates, KindOrderMatchesTheLevelDataNames) {
  // The level data has an entry before the first creature, so template 0, the bear, pairs with
  // name 1, and the zebra at index 9 with name 10. The loop stops short of the last row because
  // the dino is not compared with a level data name.
  for (size_t i = 0; i + 1 < std::size(kKinds); ++i) {
    const auto& names = EnumNames<LevelMeta::enemyType>::names();
    ASSERT_LT(i + 1, names.size());
    EXPECT_EQ(names[i + 1].first, kKinds[i].name) << "index " << i << " is kind " << i + 1;
  }
}

TEST_F(Templates, EveryCreatureIsCompleteAndBehavesAsItsKind) {
  each_kind_in_a_row(12.0f, [this](const Kind& k, Enemy_AI& creature) {
    Enemy_AI* ai = &creature;
    ai->is_animal_attacking = ai->ref_enemyType == Enemy_AI::enemyType::attacking;  // undo the fixture's choice
    frames(1);
    EXPECT_EQ(ai->ref_enemyType == Enemy_AI::enemyType::attacking, k.attacks);
    EXPECT_EQ(ai->object().root().tag(), "Enemy") << "the minimap and the crosshair find enemies by tag";

    const auto zones = zones_of(ai->object());
    for (Part p : {Part::Head, Part::Chest, Part::Legs, Part::FullBody}) {
      // Asserted before the lookup, because `at` throws for a missing part and would hide which
      // zone is absent.
      ASSERT_TRUE(zones.count(p)) << "zone " << static_cast<int>(p);
      SceneObject* z = zones.at(p);
      // Shots are cast against the character layer alone, so a zone on another layer could not be
      // hit. It also needs a physics body, not just the collider component.
      EXPECT_EQ(z->layer(), static_cast<int>(kCharacterLayer));
      ASSERT_NE(z->get_component<Collider>(), nullptr);
      EXPECT_TRUE(z->get_component<Collider>()->has_body());
    }
    for (const char* clip : {"idle", "walk", "run", "attack", "hit", "death"})
      EXPECT_NE(ai->ref_anim->find_clip(clip), nullptr) << clip;
    // Checks that the sound was resolved to a clip; on failure the message gives the name that was
    // not found.
    EXPECT_NE(ai->ref_attacking_Sound.clip, nullptr) << ai->ref_attacking_Sound.name;
    EXPECT_NE(ai->ref_death_Sound.clip, nullptr) << ai->ref_death_Sound.name;
    ASSERT_TRUE(ai->ref_boold.alive());
    ASSERT_TRUE(ai->effect_camera.alive());
    // Both children must exist but start switched off.
    EXPECT_FALSE(ai->ref_boold->active_self());
    EXPECT_FALSE(ai->effect_camera->active_self());
    EXPECT_NE(ai->effect_camera->get_component<scene::Camera>(), nullptr);
    EXPECT_TRUE(ai->ref_agent.alive());
    EXPECT_FLOAT_EQ(ai->walkRadius, 10.0f);
  });
}

TEST_F(Templates, AShotAtTheHeadOfEachKindTakesFifty) {
  each_kind_in_a_row(30.0f, [this](const Kind&, Enemy_AI& creature) {
    Enemy_AI* ai = &creature;
    frames(2);
    ai->Test();
    // The creature is halted and given the identity rotation, so that it faces +z, where the ray
    // starts. The frame that follows lets the zones move with the new pose before the head's
    // position is read.
    ai->ref_agent->stop();
    ai->transform().set_rotation(glm::quat(1, 0, 0, 0));
    frames(1);
    SceneObject* head = zones_of(ai->object()).at(Part::Head);
    const glm::vec3 aim = head->transform().position();
    // From in front and a little above, as a hunter on foot aims.
    const auto hit = ray_cast(aim + glm::vec3(0, 0.5f, 8), glm::vec3(0, -0.5f, -8), kUnlimitedDistance,
                              layer_bit(kCharacterLayer));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, head) << "the head is the first zone a frontal head shot meets";
    EXPECT_EQ(hit->root(), &ai->object());
    ASSERT_TRUE(fps_hooks().character_hit) << "the game's hit hook is installed";
    // Calls the installed hook with the zone itself, so this covers the way from a hit zone to the
    // creature's health. Fifty must be left of the 100 that `ApplyDamage` needs to kill it.
    fps_hooks().character_hit(*hit->object);
    EXPECT_FLOAT_EQ(ai->health, 50.0f);
  });
}

TEST_F(Templates, EachKindLiesWhereItFellUntilItIsRemoved) {
  // Filled in the order of `kKinds`, so an index here also names the kind. The pointers hold only
  // while the bodies lie there, so they must be read before the removal.
  std::vector<Enemy_AI*> dead;
  float longest = 0.0f;
  each_kind_in_a_row(48.0f, [&](const Kind&, Enemy_AI& ai) {
    frames(1);
    ai.ApplyDamage(100);
    dead.push_back(&ai);
    // Death clips differ in length, so a single wait of the longest one lets all the creatures
    // finish falling.
    longest = std::max(longest, ai.ref_anim->find_clip("death")->length);
  });
  // Past the longest fall, and short of the 5 s after which the bodies are removed.
  ASSERT_LT(longest + 0.5f, 5.0f);
  seconds(longest + 0.5f);
  for (size_t i = 0; i < dead.size(); ++i)
    EXPECT_EQ(dead[i]->ref_anim->pose().clip, "death") << kKinds[i].tmpl << " stood up again";
}

/// The docs table: kind -> column -> value.
std::map<std::string, std::map<std::string, std::string>> read_table() {
  std::ifstream in(std::string(HF_SOURCE_DIR) + "/docs/creatures.md");
  std::map<std::string, std::map<std::string, std::string>> out;
  std::vector<std::string> header;
  std::string line;
  // Splits a table row at its pipes and trims blanks and backquotes. The first read drops what
  // precedes the leading pipe, and the closing pipe adds no extra cell: "| 0 | `bear` |" gives "0"
  // and "bear". A blank cell becomes an empty string, which keeps the columns aligned.
  auto cells = [](const std::string& l) {
    std::vector<std::string> c;
    std::stringstream ss(l);
    std::string cell;
    std::getline(ss, cell, '|');
    while (std::getline(ss, cell, '|')) {
      const auto b = cell.find_first_not_of(" `"), e = cell.find_last_not_of(" `");
      c.push_back(b == std::string::npos ? "" : cell.substr(b, e - b + 1));
    }
    return c;
  };
  while (std::getline(in, line)) {
    // The header is recognised by its first column, so that column must stay "index" for the table
    // to be found.
    if (line.rfind("| index", 0) == 0) {
      header = cells(line);
      continue;
    }
    // Skips everything before the header, the text between tables and the divider row.
    if (header.empty() || line.rfind("|", 0) != 0 || line.rfind("|---", 0) == 0) continue;
    const auto c = cells(line);
    // A row with fewer cells than the header belongs to another table, so reading ends there.
    if (c.size() < header.size()) break;
    // The second column, the kind, is the outer key. A kind listed twice would overwrite its first
    // row and leave the table one entry short, which the size check in the test catches.
    for (size_t i = 0; i < header.size(); ++i) out[c[1]][header[i]] = c[i];
  }
  return out;
}

TEST_F(Templates, TheDesignersTableAndTheTemplatesAgree) {
  const auto table = read_table();
  ASSERT_EQ(table.size(), std::size(kKinds)) << "docs/creatures.md lists every kind once";
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    const Kind& k = kKinds[i];
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(table.count(k.name));
    const auto& row = table.at(k.name);
    // Throws when the column is missing or its cell does not start with a number, so a renamed
    // column fails the test and does not pass as zero.
    auto num = [&](const char* col) { return std::stof(row.at(col)); };
    EXPECT_EQ(std::stoi(row.at("index")), static_cast<int>(i));
    EXPECT_EQ(row.at("template"), k.tmpl);
    EXPECT_EQ(row.at("when alarmed"), k.attacks ? "attacks" : "flees");
    Enemy_AI* ai = spawn({10, 0, 10}, k.attacks, k.tmpl);
    ASSERT_NE(ai, nullptr);
    std::string starts;
    // Turns the status value back into its name, since the docs give the starting status as a
    // word.
    for (const auto& [name, value] : EnumNames<Enemy_AI::enemyStatus>::names())
      if (value == static_cast<int32_t>(ai->ref_enemyStatus)) starts = name;
    EXPECT_EQ(row.at("starts"), starts);
    EXPECT_FLOAT_EQ(ai->alert_Threshold, num("alarm m"));
    auto* agent = ai->object().get_component<NavMeshAgent>();
    EXPECT_FLOAT_EQ(ai->basic_speed, num("walk m/s"));
    // The walking speed is held in two places, the creature and its agent, and both must match the
    // same column.
    EXPECT_FLOAT_EQ(agent->speed, num("walk m/s"));
    EXPECT_FLOAT_EQ(ai->player_chase_speed, num("run m/s"));
    EXPECT_FLOAT_EQ(ai->fake_chase_speed, num("flee m/s"));
    EXPECT_FLOAT_EQ(ai->attacking_Dist, num("reach m"));
    EXPECT_FLOAT_EQ(ai->damgae_per_hit, num("strike %"));
    EXPECT_FLOAT_EQ(ai->anger_Threshold, num("anger"));
    EXPECT_EQ(ai->death_score, std::stoi(row.at("score")));
    EXPECT_FLOAT_EQ(agent->radius, num("radius m"));
    EXPECT_FLOAT_EQ(agent->height, num("height m"));
    // All kinds are spawned at the same point, so each is removed before the next one comes.
    engine().destroy(&ai->object());
  }
}

TEST_F(Templates, TheSoldierPostHasEverythingItsBehaviourCallsFor) {
  SceneObject* post = engine().spawn(*engine().find_template("Enemy_Soldier"), {20, 0, 20});
  ASSERT_NE(post, nullptr);
  EXPECT_NE(post->get_component<DamageEnemy>(), nullptr) << "the root takes the hit zones' messages";
  SceneObject* soldier = &post->transform().find_child("Soldier")->object();
  auto* b = soldier->get_component<Enemy_Behaviour>();
  ASSERT_NE(b, nullptr);
  EXPECT_NE(soldier->get_component<EnemyLiner>(), nullptr);
  EXPECT_EQ(soldier->tag(), "Enemy") << "the walking soldier, not its post, is the minimap's dot";
  EXPECT_EQ(b->ref_petrolingPOS.size(), 4u);
  EXPECT_TRUE(b->ref_enemy_Child.alive());
  ASSERT_TRUE(b->ref_anim.alive());
  std::set<std::string> triggers;
  // Gathers the triggers that the animator's transitions answer to. A trigger absent from this set
  // would leave the soldier in its old pose when the behaviour calls for it.
  for (const auto& t : b->ref_anim->transitions) triggers.insert(t.trigger);
  for (const char* t : {"Idle1", "Idle2", "canWalk", "canRun", "canFire_Stand", "canReload", "canWalk_Aim",
                        "canFire_Crouch"})
    EXPECT_TRUE(triggers.count(t)) << t;
  EXPECT_NE(b->ref_anim->find_state("death"), nullptr) << "DamageEnemy's death clip";
  const auto zones = zones_of(*post);
  for (Part p : {Part::Head, Part::Chest, Part::Legs, Part::FullBody}) {
    ASSERT_TRUE(zones.count(p));
    EXPECT_EQ(zones.at(p)->layer(), static_cast<int>(kCharacterLayer));
    // Every zone must lead up to the post, because the damage component sits there and not on the
    // walking child.
    EXPECT_EQ(&zones.at(p)->root(), post);
  }
}

// The deer needs fewer parts than a creature: no attack or hit clip is asked for, and two distinct
// body parts are enough.
TEST_F(Templates, TheAmbientAnimalAndTheBulletLoad) {
  SceneObject* deer = engine().spawn(*engine().find_template("Ambient_Animal"), {20, 0, 20});
  ASSERT_NE(deer, nullptr);
  EXPECT_NE(deer->get_component<Animal_Walking_AI>(), nullptr);
  EXPECT_NE(deer->get_component<NavMeshAgent>(), nullptr);
  auto* anim = deer->get_component<ClipAnimation>();
  ASSERT_NE(anim, nullptr);
  for (const char* clip : {"idle", "walk", "run", "death"}) EXPECT_NE(anim->find_clip(clip), nullptr) << clip;
  EXPECT_GE(zones_of(*deer).size(), 2u);
  EXPECT_NE(engine().find_template("Enemy_Bullet"), nullptr);
}

}  // namespace
}  // namespace hf::test
