/*
 * Reads the menu managers from the hub's references at each call, so callers must test the pointer
 * every time and should not store it.
 */
#include "menus/menu_managers.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "menus/UIScreens.h"
#include "store/Store_Inventroy.h"

namespace menu_helpers {

Store_Inventroy* store_inventory() { return Game_Controller::Instance().ref_Store_Inventory.get(); }
UIScreens* ui_screens() { return Game_Controller::Instance().ref_UIScreens.get(); }

void show_screen(const hf::Component& who, int32_t index) {
  // Only a missing navigator is logged here; setScreen itself refuses a number without a panel.
  if (UIScreens* screens = ui_screens()) {
    screens->setScreen(index);
    return;
  }
  spdlog::error("{} ({}): no screen navigator in this scene to show screen {}", who.object().path(), who.type().name,
                index);
}

}  // namespace menu_helpers
