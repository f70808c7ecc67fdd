/*
 * Enters the menu and store component types in the registry under the names that scenes and
 * templates use. The play types go in first, then the classes of this part one by one. The strings
 * act as data keys: changing one cuts off the scene data that still uses the old name.
 */
#include "menus/register_types.h"

#include "core/start_order.h"
#include "menus/ActionHandler.h"
#include "menus/Animal_Selection_Handler.h"
#include "menus/Daily_Reward.h"
#include "menus/Exit_Screen.h"
#include "menus/Level_SelectionUI.h"
#include "menus/MainMenuUI.h"
#include "menus/Mission_SelectionUI.h"
#include "menus/Setting_Screen.h"
#include "menus/Splash_settings.h"
#include "menus/TopBarUI.h"
#include "menus/UIScreens.h"
#include "menus/Video_Screen.h"
#include "menus/car_selection_Handler.h"
#include "menus/change_Mission_Sprites.h"
#include "platform/core/type_registry.h"
#include "play/register_types.h"
#include "store/InApp_Purchases.h"
#include "store/Store_Inventroy.h"
#include "store/Store_ScreenUI.h"
#include "store/Store_Selection_Handler.h"
#include "store/Weapons_Screen.h"

void register_menus_types(hf::TypeRegistry& registry) {
  // Brings in the types this part builds on, so the caller does not register them separately.
  register_play_types(registry);
  registry.add<Splash_settings>("Splash_settings");
  registry.add<Daily_Reward>("Daily_Reward");
  registry.add<car_selection_Handler>("car_selection_Handler");
  registry.add<MainMenuUI>("MainMenuUI");
  registry.add<TopBarUI>("TopBarUI");
  registry.add<UIScreens>("UIScreens");
  registry.add<Setting_Screen>("Setting_Screen");
  registry.add<Exit_Screen>("Exit_Screen");
  registry.add<Video_Screen>("Video_Screen");
  registry.add<change_Mission_Sprites>("change_Mission_Sprites");
  registry.add<Level_SelectionUI>("Level_SelectionUI");
  registry.add<ActionHandler>("ActionHandler");
  // Follows the add, so the registry already knows the type when its start order is set. The other
  // types here are added without an order of their own.
  registry.set_start_order<ActionHandler>(start_order::kPersistent);
  registry.add<Mission_SelectionUI>("Mission_SelectionUI");
  registry.add<Animal_Selection_Handler>("Animal_Selection_Handler");
  registry.add<Store_Inventroy>("Store_Inventroy");
  registry.add<Store_Selection_Handler>("Store_Selection_Handler");
  registry.add<InApp_Purchases>("InApp_Purchases");
  registry.add<Weapons_Screen>("Weapons_Screen");
  registry.add<Store_ScreenUI>("Store_ScreenUI");
}
