/*
 * Fills the registry in dependency order, then sets state that lives outside it: the kits' hook
 * tables and the desktop control mapping. Those are shared by the whole process, so registering
 * into a second registry assigns them again.
 */
#include "player/register_types.h"

#include "core/start_order.h"
#include "enemies/register_types.h"
#include "platform/core/type_registry.h"
#include "player/car_model_switcher.h"
#include "player/Change_Weapons_Button.h"
#include "player/desktop_controls.h"
#include "player/GPButtonsHandler.h"
#include "player/helicopter_flight.h"
#include "player/InputControl.h"
#include "player/Joystic_Controller.h"
#include "player/player_kit_hooks.h"
#include "player/Player_Handler.h"
#include "player/RotatingExample.h"
#include "player/touch_cameras.h"
#include "player/UI_Controller.h"
#include "player/weapon_view_handler.h"

void register_player_types(hf::TypeRegistry& registry) {
  register_enemies_types(registry);
  // The string is the name scenes and templates use for the type, so renaming a class must leave
  // its string alone or the data that names it no longer matches.
  registry.add<GPButtonsHandler>("GPButtonsHandler");
  registry.add<InputControl>("InputControl");
  registry.add<UI_Controller>("UI_Controller");
  registry.add<Weapon_View_Handler>("Weapon_View_Handler");
  registry.add<Change_Weapons_Button>("Change_Weapons_Button");
  registry.add<WeaponsHandler>("WeaponsHandler");
  registry.add<TouchCamera>("TouchCamera");
  registry.add<Smooth_Camera_Movement>("Smooth_Camera_Movement");
  registry.add<MouseLook_c>("MouseLook_c");
  registry.add<CameraMovement>("CameraMovement");
  registry.add<Camera_CrossAlerter>("Camera_CrossAlerter");
  registry.add<Helicopter_Flight>("Helicopter_Flight");
  registry.add<Car_Model_Switcher>("Car_Model_Switcher");
  registry.add<RotatingExample>("RotatingExample");
  registry.add<JoystickEvent>("JoystickEvent");
  registry.add<Player_Handler>("Player_Handler");
  registry.add<Flying_Handling>("Flying_Handling");
  registry.add<Joystic_Controller>("Joystic_Controller");
  // Only these two get an explicit place in the start order; both have been added above by this
  // point.
  registry.set_start_order<UI_Controller>(start_order::kHud);
  registry.set_start_order<GPButtonsHandler>(start_order::kHandOver);
  // The kits call into these types through their hook tables, so they go in with them.
  player_kit_hooks::install();
  // A static pointer on InputControl, not one of the kit hooks: player_kit_hooks::install() alone
  // does not put it back after a test has replaced it.
  InputControl::desktop_mapping = &desktop_controls::apply;
}
