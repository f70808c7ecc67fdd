#pragma once
// Small pieces every menu and store screen shares: the button click every handler plays first,
// the 0.1 s a button waits before it acts, the tile colours of the selection rows, and the
// checks that keep an index from a button or the scene data inside the list it names. They
// know no screen or store component, so the store's own manager can use them too; the menu
// scene's managers are reached through menu_managers.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

namespace menu_helpers {

/// A button acts this long after the click: long enough for the click sound and the pressed
/// tint to register before the screen changes under the finger. Scaled time (menus run at 1).
inline constexpr float kButtonActDelay = 0.1f;
/// Dialogues slide out for this long before they are hidden.
inline constexpr float kDialogHideDelay = 0.5f;

/// Tiles of an unlocked or owned entry.
inline constexpr glm::vec4 kTileWhite{1.0f, 1.0f, 1.0f, 1.0f};
/// Tiles of a locked or not owned entry.
inline constexpr glm::vec4 kTileBlack{0.0f, 0.0f, 0.0f, 1.0f};
/// The highlighted tile.
inline constexpr glm::vec4 kTileGrey{0.5f, 0.5f, 0.5f, 1.0f};

/// The persistent sound manager's click (it obeys the sound setting); nothing without one.
void button_sound();

/// Shows or hides a scene object; an unset or destroyed reference is skipped.
void set_active(const hf::ObjectRef& object, bool active);
/// Active in the hierarchy; false for an unset or destroyed reference.
bool is_shown(const hf::ObjectRef& object);

/// True when `index` names one of `count` entries. Otherwise logs an error that names the
/// component's object, the list and the index, so a button bound to a wrong number is found.
bool check_index(const hf::Component& who, std::string_view list, int32_t index, size_t count);

/// Writes `name` into `label` in the player's language when it is a text name ("lion",
/// "not_enough_coins"; show_text_name of Text_Handler.h), else as it stands.
void show_name(hf::ui::Text* label, std::string_view name, std::string_view argument = {});

/// Asks the mobile-ads component on the scene object "Admob" for an interstitial or a rewarded
/// video; no result is awaited.
void request_interstitial();
void request_rewarded_video();

}  // namespace menu_helpers
