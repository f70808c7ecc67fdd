#pragma once
// The device back key, which reaches the game as Escape. The in-game HUD polls it as held to
// pause, so a key held for several frames acts on each of them, and as newly pressed to
// resume; the menu's top bar acts on the press. With no input service (a tool, a test that
// does not care) it reads as never held.

namespace back_key {

/// The key's name in the input service.
inline constexpr const char* kName = "Escape";

/// True while the back key is held this frame.
bool held();
/// True in the frame the back key went down.
bool pressed();

}  // namespace back_key
