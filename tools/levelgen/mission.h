#pragma once
// A whole mission scene: the persistent managers (kept only when the scene is the first one
// loaded), the sun, the eleven level worlds and their level data, the level controller, the
// player's car, helicopter and on-foot shooter with the mode switcher, the HUD with every
// control and panel, and the level introduction.

#include "scene_json.h"
#include "worlds.h"

namespace levelgen {

/// Scene paths the HUD, the rig and the autoplayer agree on.
namespace paths {
inline constexpr const char* kHud = "HUD";
inline constexpr const char* kGameplay = "HUD/Gameplay";
inline constexpr const char* kGameUi = "GameUI";
inline constexpr const char* kCar = "PlayerCar";
inline constexpr const char* kFpsPlayer = "PlayerCar/FPS Player";
inline constexpr const char* kFpsCamera = "PlayerCar/FPS Player/FPS Camera";
inline constexpr const char* kFpsPivot = "PlayerCar/FPS Player/FPS_Player_Pivot";
inline constexpr const char* kWeapons = "FPSWeapons";
inline constexpr const char* kHeli = "Helicopter";
inline constexpr const char* kIntro = "Intro";
inline constexpr const char* kSwitcher = "Switcher";
inline constexpr const char* kSensitivity = "HUD/PausePanel/Box/Sensitivity";
inline constexpr const char* kHeliCamera = "Helicopter/HeliLook/HeliPad/HeliCamera";
}  // namespace paths

J mission_scene(int mission, const Templates& templates);

}  // namespace levelgen
