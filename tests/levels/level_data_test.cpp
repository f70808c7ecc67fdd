/*
 * Loads small fixture scenes and checks what the level code derives from them: the enemy index,
 * waves, path points and mission lists, and then the two components that act on a running scene.
 * The data tests read the components right after loading, whereas the loader and passenger tests
 * must run frames before anything happens. The mission number lives in the `Game_Controller`
 * singleton, so it is set before the loading scene is opened.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Game_Controller.h"
#include "levels/LevelMeta.h"
#include "levels/Scene_Organiser.h"
#include "levels/loadingScene.h"
#include "support/game_fixture.h"

namespace hf::test {

using LevelData = GameTest;

// Finds the level by its path below "LevelData". The result is used unchecked, so the name must
// exist in the loaded scene.
LevelMeta* level_meta(Engine& e, const char* name) {
  return e.find_path(std::string("LevelData/") + name)->get_component<LevelMeta>();
}

TEST_F(LevelData, EnemyIndexWavesAndPointsComeFromTheScene) {
  load("FixtureMission");
  LevelMeta* wolf = level_meta(engine(), "Level1");
  EXPECT_EQ(wolf->ref_selected_enemyIndex, 3) << "wolf is the fourth template";
  EXPECT_EQ(wolf->ref_desire_Level.ref_total_Waves.size(), 3u);
  // Twelve is the sum over the three waves, not the number of entries in the enemy list.
  EXPECT_EQ(wolf->total_enemies(), 12);
  EXPECT_FLOAT_EQ(wolf->ref_LevelTime, 120.0f);
  EXPECT_FALSE(wolf->ref_World->active_self()) << "worlds wait for the level controller";
  EXPECT_EQ(level_meta(engine(), "Level2")->ref_selected_enemyIndex, 0) << "bear";
  EXPECT_EQ(level_meta(engine(), "Level3")->ref_selected_enemyIndex, 10) << "kind none keeps the scene's index";

  const auto& entry = wolf->ref_desire_Level.ref_TotalEnemeis.at(0).ref_desire_enemy_Meta;
  EXPECT_EQ(entry.ref_StartingPOS->transform().position(), glm::vec3(10, 0, 10));
  // The patrol root has two active points and one inactive one below it.
  const auto patrol = path_points(entry.ref_Petroling_POS_Root);
  // Root plus two active points make three; the inactive one is left out.
  ASSERT_EQ(patrol.size(), 3u);
  EXPECT_EQ(patrol[0], glm::vec3(0, 0, 15)) << "the root comes first";
  // Points come back in world coordinates: the root lies at z = 15, and this point at z = 30
  // includes that offset.
  EXPECT_EQ(patrol[1], glm::vec3(5, 0, 30)) << "points are placed below their root";
  EXPECT_EQ(path_points(entry.ref_Hiding_POS_Root).size(), 2u);
  EXPECT_EQ(path_points(entry.ref_Fake_Targets_POS_Root).size(), 1u);
  // An unset reference gives an empty path, so callers need not check for one first.
  EXPECT_TRUE(path_points(ObjectRef()).empty());
}

TEST_F(LevelData, MissionEntriesAreIndexedByMissionNumber) {
  load("FixtureMission");
  auto* m2 = engine().find_path("Missions/Mission2")->get_component<MissionMetas>();
  ASSERT_EQ(m2->ref_levelMetas.size(), 2u);
  // Mission 2 begins with "Level2", so a position in a mission's list is not the level's number.
  EXPECT_EQ(m2->ref_levelMetas[0].get(), level_meta(engine(), "Level2"));
}

TEST_F(LevelData, AnEmptyWaveIsRefusedWhenTheSceneLoads) {
  // The second of the three waves is empty. The load itself must fail, and the message counts
  // waves from one, so array index 1 is reported as wave 2.
  auto r = engine().load_scene_json(Json::parse(R"({"objects": [{"name": "L", "components": [{"type": "LevelMeta",
      "fields": {"ref_desire_Level": {"ref_total_Waves": [3, 0, 2]}}}]}]})"),
                                    "Bad", "bad.json");
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.message(), ::testing::HasSubstr("ref_total_Waves': wave 2 has 0 enemies"));
}

// Kinds 1 to 10 replace the scene's index with the kind minus one: the bear turns 7 into 0 and the
// zebra turns it into 9. `none` and values outside the list, here 11 and -1, leave the scene's
// index as it was.
TEST_F(LevelData, EnemyKindTable) {
  struct Case {
    LevelMeta::enemyType kind;
    int scene_index, expected;
  };
  SceneObject* o = engine().create_object("L");
  o->set_active(false);  // keep it from deriving before the fields are set
  auto* meta = o->add_component<LevelMeta>();
  for (Case c : {Case{LevelMeta::enemyType::bear, 7, 0}, Case{LevelMeta::enemyType::zebra, 7, 9},
                 Case{LevelMeta::enemyType::none, 7, 7}, Case{static_cast<LevelMeta::enemyType>(11), 4, 4},
                 Case{static_cast<LevelMeta::enemyType>(-1), 2, 2}}) {
    meta->ref_SelectedEnemy = c.kind;
    meta->ref_selected_enemyIndex = c.scene_index;
    meta->get_selectedEnmeyIndex();
    EXPECT_EQ(meta->ref_selected_enemyIndex, c.expected) << static_cast<int>(c.kind);
  }
}

TEST_F(LevelData, LoaderOpensTheSelectedMissionsSceneWithTimeRunning) {
  Game_Controller::Instance().selected_Mission = 2;
  load("FixtureLoading");
  // Time is stopped first, so the scale of 1 checked afterwards must have been set by the loader,
  // which also has to work while time stands still.
  engine().set_time_scale(0.0f);
  frames(1);
  EXPECT_EQ(engine().active_scene(), "FixtureMission");
  EXPECT_EQ(engine().time_scale(), 1.0f);
}

TEST_F(LevelData, LoaderWithAMissionBeyondItsListStaysPut) {
  Game_Controller::Instance().selected_Mission = 3;
  load("FixtureLoading");
  frames(2);
  EXPECT_EQ(engine().active_scene(), "FixtureLoading");
}

TEST_F(LevelData, PassengerOrganiserPlacesAndActivatesOnArrival) {
  load("FixturePassengers");
  frames(1);
  SceneObject* player = engine().find("Player");
  EXPECT_EQ(player->transform().position(), glm::vec3(1, 0, 1));
  EXPECT_EQ(engine().find("Passenger")->transform().position(), glm::vec3(5, 0, 5));
  auto* org = engine().find("Organiser")->get_component<Scene_Organiser>();
  // From (1, 0, 1) to (10, 0, 0) is the square root of 82, about 9.06 m, so the distance is
  // measured from the player's new place.
  EXPECT_NEAR(org->get_reached, glm::distance(glm::vec3(1, 0, 1), glm::vec3(10, 0, 0)), 1e-4);
  ObjectRef inside = engine().find_path("InCar")->ref();
  // This is 1.5 m from the target and counts as arrived. The later move to x = 20 is 10 m past it,
  // and there an object that was switched off stays off.
  player->transform().set_position({8.5f, 0, 0});
  frames(1);
  EXPECT_TRUE(inside->active_self());
  inside->set_active(false);
  frames(1);
  EXPECT_TRUE(inside->active_self()) << "activated again every frame while in range";
  player->transform().set_position({20, 0, 0});
  inside->set_active(false);
  frames(1);
  EXPECT_FALSE(inside->active_self());
}

}  // namespace hf::test
