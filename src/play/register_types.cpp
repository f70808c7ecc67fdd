/*
 * Makes the level-play component types known to the type registry, so that scenes and templates
 * can create them by a text name. The core library's types go in first, then the types of this
 * part, one add call per type. After the adds, some types get a start order and one gets a
 * required field, since those calls refer to types that are already in the registry.
 */
#include "play/register_types.h"

#include "ads/Kivo.h"
#include "ads/promo_popup.h"
#include "ads/WebTextFileChecker.h"
#include "core/register_types.h"
#include "core/start_order.h"
#include "localisation/Change_Texture.h"
#include "localisation/Language_Handler.h"
#include "localisation/Text_Handler.h"
#include "localisation/UI_Theme.h"
#include "localisation/tittle_Change_Sprite.h"
#include "platform/core/type_registry.h"
#include "play/BaseUI.h"
#include "play/DamageSplash.h"
#include "play/Dialouge_Anims.h"
#include "play/GameCompletePanel.h"
#include "play/GamePlayCanvasPanel.h"
#include "play/Image_Fader.h"
#include "play/Introduction_Scene_Controller.h"
#include "play/LevelFailedPanel.h"
#include "play/Scene_Controller.h"
#include "play/Sound_Controller.h"
#include "play/Tutorial_Act.h"
#include "play/UIController.h"
#include "play/UI_helpingHand.h"
#include "play/aim_mark.h"
#include "play/level_banner.h"
#include "play/player_health.h"
#include "scenery/ArrowMove.h"
#include "scenery/Light_Effects.h"
#include "scenery/MoveTargetss.h"
#include "scenery/MultipleAnimations.h"
#include "scenery/Rotate_Object.h"
#include "scenery/change_Material.h"
#include "scenery/moveforward.h"

void register_play_types(hf::TypeRegistry& registry) {
  // Keeps the order the header promises: the types these components build on are registered before
  // them.
  register_game_core_types(registry);
  // The template argument picks the C++ class and the string is the name a scene uses, so renaming
  // a class can leave its string alone, while changing the string breaks scenes that name it.
  registry.add<Rotate_Object>("Rotate_Object");
  registry.add<change_Material>("change_Material");
  registry.add<MultipleAnimations>("MultipleAnimations");
  registry.add<ArrowMove>("ArrowMove");
  registry.add<moveforward>("moveforward");
  registry.add<Light_Effects>("Light_Effects");
  registry.add<MoveTargetss>("MoveTargetss");
  registry.add<DamageSplash>("DamageSplash");
  registry.add<AimMark>("AimMark");
  registry.add<GamePlayCanvasPanel>("GamePlayCanvasPanel");
  registry.add<LevelFailedPanel>("LevelFailedPanel");
  registry.add<UIController>("UIController");
  registry.add<Tutorial_Act>("Tutorial_Act");
  registry.add<LevelBanner>("LevelBanner");
  registry.add<PlayerHealth>("PlayerHealth");
  registry.add<Dialouge_Anims>("Dialouge_Anims");
  registry.add<BaseUI>("BaseUI");
  // PausePanel, GameOverPanel, Template_Settings and Buttons_Handler have no header of their own
  // name in the list above; they come in through the other headers.
  registry.add<PausePanel>("PausePanel");
  registry.add<GameOverPanel>("GameOverPanel");
  registry.add<GameCompletePanel>("GameCompletePanel");
  registry.add<Introduction_Scene_Controller>("Introduction_Scene_Controller");
  registry.add<Image_Fader>("Image_Fader");
  registry.add<Sound_Controller>("Sound_Controller");
  // A static call that needs no Sound_Controller object, so the hooks are in place before a scene
  // creates one.
  Sound_Controller::install_settings_hooks();
  registry.add<UI_helpingHand>("UI_helpingHand");
  registry.add<Scene_Controller>("Scene_Controller");
  registry.add<Change_Texture>("Change_Texture");
  registry.add<Language_Handler>("Language_Handler");
  registry.add<UI_Theme>("UI_Theme");
  registry.add<Template_Settings>("Template_Settings");
  registry.add<tittle_Change_Sprite>("tittle_Change_Sprite");
  registry.add<Text_Handler>("Text_Handler");
  registry.add<Buttons_Handler>("Buttons_Handler");
  registry.add<PromoPopup>("PromoPopup");
  registry.add<WebTextFileChecker>("WebTextFileChecker");
  // The registered name has a dot where C++ has the scope operator, so the two spellings differ
  // here.
  registry.add<Kivo::Ad>("Kivo.Ad");
  registry.set_start_order<Sound_Controller>(start_order::kPersistent);
  registry.set_start_order<UI_Theme>(start_order::kPersistent);
  // The level controller calls the HUD from its first run on, so the HUD types have a place of
  // their own, apart from kLevel.
  registry.set_start_order<UIController>(start_order::kHud);
  registry.set_start_order<GamePlayCanvasPanel>(start_order::kHud);
  registry.set_start_order<Scene_Controller>(start_order::kLevel);
  registry.set_start_order<Introduction_Scene_Controller>(start_order::kHandOver);
  // The level controller calls its HUD from its first run on; the scene names it.
  registry.require_field<Scene_Controller>("hud");
}
