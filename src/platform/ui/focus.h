#pragma once
// Focus for players without a pointer: a gamepad's d-pad or stick (or the arrow keys) moves a
// highlight between the pressable widgets a finger could reach now, and A (or Return) presses
// the one highlighted through the same pointer dispatch a finger uses, so a covered, hidden or
// greyed-out widget is never pressed this way either.
//
// Focus moves spatially: to the nearest widget whose centre lies in the asked direction,
// weighing sideways distance double so that "down" from a button prefers the one under it to
// one far off to the side. A focused slider or scroll bar takes the direction along its track
// as a nudge of its value instead. Any finger or mouse press drops the highlight: the player
// has picked up another device.

#include <glm/glm.hpp>

#include "platform/ui/selectable.h"
#include "platform/ui/ui_types.h"

namespace hf::ui {

/// The pointer id the focus presses with; real input must not use it.
inline constexpr int kFocusPointer = -1001;
/// A nudge of a focused slider moves it by this share of its range.
inline constexpr float kFocusSliderStep = 0.1f;

enum class FocusMove { kUp, kDown, kLeft, kRight };

/// The widget that has the focus, or null (none yet, or it can no longer be pressed).
Selectable* focused();
/// Gives the focus to `widget` (null clears it).
void set_focus(Selectable* widget);
void clear_focus();
/// Moves the focus one step. With nothing focused it goes to the first widget in reading order
/// (top to bottom, then left to right). Returns the widget focused afterwards, or null.
Selectable* move_focus(FocusMove move);
/// Presses (down) or releases (up) the focused widget at its centre. Down with nothing focused
/// only focuses the first widget. Returns true when a widget was pressed or released.
bool press_focused(bool down);

/// Draws the highlight frame around the focused widget (called by collect_draw_list).
void append_focus_frame(DrawList& out);

}  // namespace hf::ui
