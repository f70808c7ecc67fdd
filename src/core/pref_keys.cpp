/*
 * Builds numbered keys, such as Mission2Levels for mission 2, and fetches the store from the
 * services on each call, so a replaced store takes effect at once.
 */
#include "core/pref_keys.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/services.h"

namespace pref_keys {

std::string MissionLevels(int32_t mission) { return "Mission" + std::to_string(mission) + "Levels"; }
std::string WeaponSubItem(int32_t position) { return "Weapon_Sub_Item" + std::to_string(position); }

}  // namespace pref_keys

hf::Prefs& GamePrefs() {
  hf::Prefs* p = hf::services().prefs;
  if (p == nullptr) {
    std::fprintf(stderr, "huntfall: game code ran without a preference store\n");
    std::abort();
  }
  return *p;
}
