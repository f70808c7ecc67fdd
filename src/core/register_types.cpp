/*
 * Fills the registry it is given with the component types the game uses, each under a string name.
 * The platform and kit groups go in first, through their own functions, and the game's own types
 * follow. One type then gets an explicit start order.
 */
#include "core/register_types.h"

#include "core/Constants.h"
#include "core/Game_Controller.h"
#include "core/Game_Controls.h"
#include "core/start_order.h"
#include "levels/LevelMeta.h"
#include "levels/Scene_Organiser.h"
#include "levels/loadingScene.h"
#include "platform/anim/register_types.h"
#include "platform/audio_source/register_types.h"
#include "platform/core/type_registry.h"
#include "platform/kits/ads/register_types.h"
#include "platform/kits/car/register_types.h"
#include "platform/kits/fps/register_types.h"
#include "platform/kits/joystick/register_types.h"
#include "platform/kits/minimap/register_types.h"
#include "platform/scene_render/register_types.h"
#include "platform/ui/register_types.h"
#include "platform/world/register_types.h"

void register_game_core_types(hf::TypeRegistry& registry) {
  hf::register_ui_types(registry);
  hf::register_world_types(registry);
  hf::register_scene_render_types(registry);
  hf::register_anim_types(registry);
  hf::register_car_kit_types(registry);
  hf::register_joystick_kit_types(registry);
  hf::register_minimap_kit_types(registry);
  hf::register_fps_kit_types(registry);
  hf::register_ads_kit_types(registry);
  hf::register_audio_source_types(registry);
  // The string is separate from the C++ name, so renaming a class does not change the name it is
  // registered under.
  registry.add<loadingScene>("loadingScene");
  registry.add<Level_Meta>("Level_Meta");
  registry.add<Level_Organiser>("Level_Organiser");
  registry.add<Mission_Organiser>("Mission_Organiser");
  registry.add<Scene_Organiser>("Scene_Organiser");
  registry.add<LevelMeta>("LevelMeta");
  registry.add<MissionMetas>("MissionMetas");
  registry.add<Constants>("Constants");
  registry.add<Game_Controller>("Game_Controller");
  registry.add<Game_Controls>("Game_Controls");
  // Constants reaches the hub through Game_Controller::Instance(), which makes one if none is
  // alive, so this order does not rely on a hub already existing.
  registry.set_start_order<Constants>(start_order::kPersistent);
}
