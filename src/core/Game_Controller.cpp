/*
 * Keeps the player's progress as counts in the preference store: one for missions, and one for
 * levels per mission. The selected mission and level pick which count is read or raised. After a
 * win, unlockNextLevel compares the selection with those counts and raises at most one of them.
 */
#include "core/Game_Controller.h"

#include "core/pref_keys.h"
#include "platform/prefs/prefs.h"

namespace {
// Winning level 5 of the newest mission opens the next mission, whatever the mission's level
// count: the menus present five levels as a mission's first chapter.
constexpr int32_t kMissionUnlockLevel = 5;
}  // namespace

void Game_Controller::reflect(hf::Reflect<Game_Controller>& r) {
  r.field("totalMissions", &Game_Controller::totalMissions)
      .field("totalLevels", &Game_Controller::totalLevels)
      .field("selected_Mission", &Game_Controller::selected_Mission)
      .field("selected_Level", &Game_Controller::selected_Level)
      .field("total_Guns", &Game_Controller::total_Guns)
      .field("default_gun", &Game_Controller::default_gun)
      .field("active_Car_no", &Game_Controller::active_Car_no)
      .field("active_weapon_no", &Game_Controller::active_weapon_no)
      .field("is_heli_Camera_reset", &Game_Controller::is_heli_Camera_reset);
}

int32_t Game_Controller::getAailableMissions() const {
  return GamePrefs().get_int(pref_keys::UnlockedMissions, pref_keys::UnlockedMissionsDefault);
}

int32_t Game_Controller::getAvailableLevels() const {
  const int32_t stored =
      GamePrefs().get_int(pref_keys::MissionLevels(selected_Mission), pref_keys::MissionLevelsDefault);
  return std::min(stored, totalLevels);
}

void Game_Controller::unlockNextMission() {
  int32_t next = GamePrefs().get_int(pref_keys::UnlockedMissions, pref_keys::UnlockedMissionsDefault) + 1;
  // Also pulls a larger count, as unlockMissionNO can store, back down to totalMissions.
  if (next >= totalMissions) next = totalMissions;
  GamePrefs().set_int(pref_keys::UnlockedMissions, next);
}

void Game_Controller::unlockMissionNO(int32_t index) { GamePrefs().set_int(pref_keys::UnlockedMissions, index); }

void Game_Controller::unlockNextLevel() {
  const int32_t M = selected_Mission;
  const int32_t L = selected_Level;
  const bool newest_mission = M == getAailableMissions();
  // Comes before the replay check, so this win counts even when later levels are already open:
  // with 3 missions and 2 unlocked, winning level 5 of mission 2 stores 3.
  if (L == kMissionUnlockLevel && newest_mission && M < totalMissions) {
    unlockNextMission();
    return;
  }
  if (L != getAvailableLevels()) return;  // replaying an older level unlocks nothing
  // Serves missions shorter than five levels: with totalLevels 3, winning level 3 opens the next
  // mission.
  if (L == totalLevels && newest_mission && M < totalMissions) {
    unlockNextMission();
    return;
  }
  if (L < totalLevels) {
    // Winning level 3 of 5 with 3 unlocked stores 4.
    GamePrefs().set_int(pref_keys::MissionLevels(M), L + 1);
    return;
  }
  // Reached from the last level when no further mission opens; the count stays at totalLevels.
  selected_Level = totalLevels;
  GamePrefs().set_int(pref_keys::MissionLevels(M), totalLevels);
}
