#pragma once
// The device back key, which reaches the game as Escape. The in-game HUD and the menu's top bar
// poll it as held (not as newly pressed), so a key held for several frames acts on each of
// them. With no input service (a tool, a test that does not care) it reads as never held.

namespace Back_Key {

/// The key's name in the input service.
inline constexpr const char* kName = "Escape";

/// True while the back key is held this frame.
bool held();

}  // namespace Back_Key
