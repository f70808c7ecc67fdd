#pragma once
// The register of every preference key the game stores, with the value a reader assumes when
// the key is absent. Every component reads and writes its keys at the moment of use through
// these names, so a key's spelling lives in exactly one place.

#include <cstdint>
#include <string>

namespace hf {
class Prefs;
}

namespace pref_keys {

// Progress
inline constexpr const char* UnlockedMissions = "UnlockedMissions";  ///< int, absent = 1
inline constexpr int32_t UnlockedMissionsDefault = 1;
/// "Mission" + M + "Levels": unlocked levels of mission M (1-based), absent = 1.
std::string MissionLevels(int32_t mission);
inline constexpr int32_t MissionLevelsDefault = 1;

// Currency and inventory
inline constexpr const char* Gold = "Gold";            ///< int, absent = 0
inline constexpr const char* Gems = "Gems";            ///< int, absent = 0
inline constexpr const char* Madikit = "Madikit";      ///< int, absent = 0 in the store, 1 in a level
inline constexpr int32_t MadikitStoreDefault = 0;
inline constexpr int32_t MadikitInGameDefault = 1;
inline constexpr const char* Armor = "Armor";          ///< int, absent = 0
inline constexpr const char* First_Time = "First_Time";  ///< int, absent = 0
/// "Weapon_Sub_Item" + i: 1 when weapon i (0-based) is owned, absent = 0.
std::string WeaponSubItem(int32_t position);
inline constexpr const char* WeaponsId = "WeaponsId";  ///< int, absent = 0

// Settings and language
inline constexpr const char* SoundValue = "SoundValue";                      ///< int: 0 = on, else off
inline constexpr const char* MusicValue = "MusicValue";                      ///< int: 0 = on, else off
inline constexpr const char* Rotation_Sensitivity = "Rotation_Sensitivity";  ///< float, absent = 0.5
inline constexpr float Rotation_SensitivityDefault = 0.5f;
inline constexpr const char* setlanguage = "setlanguage";  ///< string: English name of the language
inline constexpr const char* Language = "Language";        ///< int: language index 0..6

// Daily reward
inline constexpr const char* CurrentItem = "CurrentItem";  ///< int, absent = 0
inline constexpr const char* FutureDate = "FutureDate";    ///< string, absent = empty

// Per-level cut-scene flags, reset at every level start
inline constexpr const char* effect = "effect";          ///< int: 1 once the first-kill cut-scene ran
inline constexpr const char* resetstate = "resetstate";  ///< int: 1 while the car is held still

}  // namespace pref_keys

/// The preference store of the running game. Aborts with a message if the frontend set none:
/// every game frontend and test that runs game code provides one.
hf::Prefs& GamePrefs();
