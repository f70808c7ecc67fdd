#pragma once
// The menu scene's managers, through the hub. Apart from menu_helpers.h because reaching them
// needs their own headers, and the store's inventory (below the screens) uses menu_helpers.h.

#include <cstdint>

#include "platform/core/engine.h"

class Store_Inventroy;
class UIScreens;

namespace menu_helpers {

/// Null (nothing to do) when not alive.
Store_Inventroy* store_inventory();
UIScreens* ui_screens();

/// Shows screen `index` on the menu's screen navigator; logs when there is none.
void show_screen(const hf::Component& who, int32_t index);

}  // namespace menu_helpers
