/*
 * Pins down three things: that the hub singletons outlive a scene load, how a won level moves the
 * stored unlock counts, and how the settings component maps its switches to preferences. The tests
 * call the hub or the settings component and then read the preference store by key, so the stored
 * form is fixed as well as the returned values. The unlock rule runs as a table: a row seeds hub
 * and store, unlockNextLevel is called once, and the rest of the row is the expected outcome. A
 * missing key and a stored number are told apart throughout, because the readers have defaults of
 * their own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Constants.h"
#include "core/Game_Controller.h"
#include "core/Game_Controls.h"
#include "core/pref_keys.h"
#include "support/game_fixture.h"

namespace hf::test {

using Hub = GameTest;

TEST_F(Hub, InstanceLivesOnThePersistentHolderAcrossSceneLoads) {
  Game_Controller& hub = Game_Controller::Instance();
  SceneObject& holder = hub.object();
  EXPECT_EQ(holder.name(), "-SingletonManager");
  EXPECT_TRUE(holder.persistent());
  hub.selected_Mission = 2;
  // The file holds only X, so a hub found after the load was carried over and not built from the
  // scene.
  engine().load_scene_json(Json::parse(R"({"objects": [{"name": "X"}]})"), "X", "x.json");
  EXPECT_EQ(&Game_Controller::Instance(), &hub);
  EXPECT_EQ(Game_Controller::Instance().selected_Mission, 2);
  EXPECT_EQ(&Game_Controls::Instance().object(), &holder) << "both hubs share the holder";
}

// The newer hub takes over as soon as add_component returns, with no frame or scene load in
// between. Once it is destroyed, the test asks only for some other hub, not for the first one
// back.
TEST_F(Hub, TheLastConstructedInstanceWins) {
  Game_Controller& first = Game_Controller::Instance();
  auto* placed = engine().create_object("Scene hub")->add_component<Game_Controller>();
  EXPECT_EQ(&Game_Controller::Instance(), placed);
  EXPECT_TRUE(first.object().ref().alive()) << "the earlier one is neither destroyed nor told";
  engine().destroy(&placed->object());
  EXPECT_NE(&Game_Controller::Instance(), placed) << "a dead hub is never handed out";
}

// In the stored and expected counts 0 stands for a missing key, so a row cannot describe a stored
// 0. The level counts belong to the mission that was played; the level key of a newly opened
// mission is not looked at.
struct UnlockCase {
  const char* what;
  int total_missions, total_levels, mission, level;
  int stored_missions;  // 0 = absent
  int stored_levels;    // of `mission`, 0 = absent
  int expect_missions;  // 0 = still absent
  int expect_levels;    // 0 = still absent
  int expect_selected_level;
};

class UnlockRule : public GameTest, public ::testing::WithParamInterface<UnlockCase> {};

// Zero counts are left unwritten so that the rule meets a truly absent key. Reading back with -1
// as the default keeps an absent key from passing as an expected count.
TEST_P(UnlockRule, AfterAWonLevel) {
  const UnlockCase& c = GetParam();
  auto& hub = Game_Controller::Instance();
  hub.totalMissions = c.total_missions;
  hub.totalLevels = c.total_levels;
  hub.selected_Mission = c.mission;
  hub.selected_Level = c.level;
  const std::string levels_key = pref_keys::MissionLevels(c.mission);
  if (c.stored_missions) prefs().set_int(pref_keys::UnlockedMissions, c.stored_missions);
  if (c.stored_levels) prefs().set_int(levels_key, c.stored_levels);

  hub.unlockNextLevel();

  if (c.expect_missions) EXPECT_EQ(prefs().get_int(pref_keys::UnlockedMissions, -1), c.expect_missions);
  else EXPECT_FALSE(prefs().has_key(pref_keys::UnlockedMissions));
  if (c.expect_levels) EXPECT_EQ(prefs().get_int(levels_key, -1), c.expect_levels);
  else EXPECT_FALSE(prefs().has_key(levels_key));
  EXPECT_EQ(hub.selected_Level, c.expect_selected_level);
}

// In the second row no mission count is stored, which reads as one, so mission 1 is the newest:
// winning its level 5 stores 2 missions and leaves the levels at 5. In the fourth row 2 missions
// are already open, so the same win raises the levels from 5 to 6 instead.
INSTANTIATE_TEST_SUITE_P(
    Table, UnlockRule,
    ::testing::Values(
        UnlockCase{"fresh store, level 1 of 10 won", 3, 10, 1, 1, 0, 0, 0, 2, 1},
        UnlockCase{"level 5 of the newest mission opens the next mission", 3, 10, 1, 5, 0, 5, 2, 5, 5},
        UnlockCase{"level 5 whatever the level count holds", 3, 10, 1, 5, 0, 0, 2, 0, 5},
        UnlockCase{"level 5 again once mission 2 is open raises the count", 3, 10, 1, 5, 2, 5, 2, 6, 5},
        UnlockCase{"replaying an older level unlocks nothing", 3, 10, 1, 2, 0, 4, 0, 4, 2},
        UnlockCase{"last level of the newest, not last, mission", 3, 8, 2, 8, 2, 8, 3, 8, 8},
        UnlockCase{"last level of the last mission clamps and stores", 3, 8, 3, 8, 3, 8, 3, 8, 8},
        UnlockCase{"last level of an older mission", 3, 8, 1, 8, 3, 8, 3, 8, 8},
        UnlockCase{"stored count above totalLevels reads as totalLevels", 3, 8, 1, 8, 3, 12, 3, 8, 8},
        UnlockCase{"mission 3 keeps its own count", 3, 10, 3, 1, 3, 0, 3, 2, 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Hub, UnlockCountsAndReads) {
  auto& hub = Game_Controller::Instance();
  EXPECT_EQ(hub.getAailableMissions(), 1) << "absent reads as one mission";
  EXPECT_EQ(hub.getAvailableLevels(), 0) << "0 while the level screen never ran";
  hub.totalLevels = 10;
  EXPECT_EQ(hub.getAvailableLevels(), 1);
  hub.totalMissions = 3;
  hub.unlockNextMission();
  EXPECT_EQ(prefs().get_int("UnlockedMissions"), 2) << "the first unlock stores 2";
  hub.unlockNextMission();
  hub.unlockNextMission();
  EXPECT_EQ(prefs().get_int("UnlockedMissions"), 3) << "never above the mission count";
  hub.unlockMissionNO(7);
  EXPECT_EQ(prefs().get_int("UnlockedMissions"), 7) << "a bought mission is stored as given";
  // The 4 stored for mission 2 must not show up for mission 3, whose own key is absent and reads
  // as 1.
  prefs().set_int("Mission2Levels", 4);
  hub.selected_Mission = 3;
  EXPECT_EQ(hub.getAvailableLevels(), 1) << "mission 3 reads its own key";
}

class Settings : public GameTest {
 protected:
  Constants* make_constants(const char* name = "Settings") {
    return engine().create_object(name)->add_component<Constants>();
  }
};

TEST_F(Settings, SoundMusicAndSensitivityGoStraightToTheStore) {
  Constants* c = make_constants();
  EXPECT_TRUE(c->_Get_Sound_Status());
  EXPECT_TRUE(c->_Get_Music_Status());
  EXPECT_FLOAT_EQ(c->_Get_Sensitivity_Bar(), 0.5f);
  struct Case {
    int given, stored;
    bool on;
  };
  // The stored value runs backwards: 0 is on, anything else here is off. Values above 1 are stored
  // as 1, while -1 is stored as given. The default of 99 would show a key that was not written.
  for (Case k : {Case{0, 0, true}, Case{1, 1, false}, Case{5, 1, false}, Case{-1, -1, false}, Case{2, 1, false}}) {
    c->_Set_Sound_Status(k.given);
    EXPECT_EQ(prefs().get_int("SoundValue", 99), k.stored) << k.given;
    EXPECT_EQ(c->_Get_Sound_Status(), k.on) << k.given;
    c->_Set_Music_Status(k.given);
    EXPECT_EQ(prefs().get_int("MusicValue", 99), k.stored) << k.given;
    EXPECT_EQ(c->_Get_Music_Status(), k.on) << k.given;
  }
  c->_Set_Sensitivity_Bar(0.8f);
  EXPECT_FLOAT_EQ(prefs().get_float("Rotation_Sensitivity"), 0.8f);
}

// No frame runs between adding the copy and checking it, so the copy has to give itself up while
// it is being added, and without first replacing either the static instance or the hub's
// reference.
TEST_F(Settings, TheFirstInstanceSurvivesAndALaterCopyDestroysItself) {
  Constants* first = make_constants("First");
  EXPECT_TRUE(first->object().persistent());
  EXPECT_EQ(Game_Controller::Instance().ref_Constants.get(), first);
  Constants* second = make_constants("Second");
  ObjectRef second_obj = second->object().ref();
  EXPECT_FALSE(second_obj.alive());
  EXPECT_EQ(Constants::_instance.get(), first);
  EXPECT_EQ(Game_Controller::Instance().ref_Constants.get(), first);
}

}  // namespace hf::test
