#pragma once
// The few things level play asks of the first-person shooter kit's player. They travel as
// named messages to the player's object, so this subsystem needs no kit header and a scene
// without the kit (tests, the designer's test mode) simply has no receiver.

namespace shooter_kit_messages {

/// Heals the player; the argument is a float amount of health points.
inline constexpr const char* kHeal = "HealPlayer";
/// Shows (true) or hides (false) the kit's own crosshair texture; the argument is a bool.
inline constexpr const char* kShowCrosshair = "ShowCrosshair";

}  // namespace shooter_kit_messages
