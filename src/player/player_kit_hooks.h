#pragma once
// Where the game plugs into the shooter, car and minimap kits: registration of the kit's
// player, the three HUD call-backs, hits on enemies' zones, which weapons the player owns and
// which one is in hand first, the car's steering input and the pedal release after the
// first-kill cut-scene, and which of the two tracked objects the minimap follows.
//
// register_player_types installs them with the player's component types; install() puts them
// back (tests that replaced a hook call it).

#include <optional>

class GPButtonsHandler;

namespace player_kit_hooks {

void install();

/// Weapon availability: owned in the store, or (positions 0 and 1 only) as the scene set it.
bool weapon_available(int position, bool kit_setting);
/// Position taken in hand first: 1 in a helicopter level, 0 otherwise.
int first_weapon();
/// The pedal press after the cut-scene's hold: the car moves again and the hold is cleared.
void pedal_pressed();
/// Which tracked object the minimap follows (0 the car, 1 on foot), or nothing without a live
/// mode switcher.
std::optional<int> minimap_target();

}  // namespace player_kit_hooks
