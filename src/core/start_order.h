#pragma once
// When managers start among a scene's components, lower first. Each library gives its types'
// orders where it registers them (TypeRegistry::set_start_order; TypeInfo::start_order says
// what the engine does with them). A scene's roots are activated in this order and each
// frame's first runs run in it, so what one manager reads of another when it starts is there
// whatever order the scene file lists them in. Everything else starts at 0, in the file's order.

namespace start_order {

/// The persistent singletons (Constants, Sound_Controller, UI_Theme, ActionHandler): every
/// other component may read them from its own creation on.
inline constexpr int kPersistent = -100;
/// The level's HUD controllers (UIController, UI_Controller, GamePlayCanvasPanel): the level
/// controller hands them the level time, and they stop the menu music and reset the health.
inline constexpr int kHud = -30;
/// The level controller: shows the level's world and places the car, which the player's rig,
/// the creatures and the soldiers read when they start.
inline constexpr int kLevel = -20;
/// The introduction and the mode switcher: they hide what the opening view and the first mode
/// do not use, so they start after everything they hide has started.
inline constexpr int kHandOver = 10;

}  // namespace start_order
