#pragma once
// The hub (a service locator): every manager of the current scene writes itself in here, and
// every component reaches every other one through it. It owns nothing: each ref_ field is a weak
// handle that reads as dead once its scene is gone, so users test alive() before use. It also
// carries the player's choice of mission, level and car from the menus into the level scene,
// and the rules that unlock the next level and mission.

#include <cstdint>

#include "core/Singleton.h"

class WeaponsHandler;
class UIController;
class RotatingExample;
class Tutorial_Act;
class Scene_Controller;
class Sound_Controller;
class Constants;
class UIScreens;
class Mission_SelectionUI;
class Level_SelectionUI;
class Store_Inventroy;
class Store_ScreenUI;
class MainMenuUI;
class TopBarUI;
class UI_helpingHand;
class UI_Theme;
class Language_Handler;
class Player_Handler;
class GPButtonsHandler;
class GamePlayCanvasPanel;
class Dialouge_Anims;

class Game_Controller : public Singleton<Game_Controller> {
 public:
  static void reflect(hf::Reflect<Game_Controller>& r);

  hf::Ref<WeaponsHandler> ref_weaponsHandler;
  hf::Ref<UIController> ref_UIController;
  hf::Ref<RotatingExample> ref_RotatingExample;
  hf::Ref<Tutorial_Act> ref_gameFailedVideo;
  hf::Ref<Scene_Controller> ref_Scene_Controller;
  hf::Ref<Sound_Controller> ref_soundController;
  hf::Ref<Constants> ref_Constants;
  hf::Ref<UIScreens> ref_UIScreens;
  hf::Ref<Mission_SelectionUI> ref_Mission_SelectionUI;
  hf::Ref<Level_SelectionUI> ref_Level_SelectionUI;
  hf::Ref<Store_Inventroy> ref_Store_Inventory;
  hf::Ref<Store_ScreenUI> ref_Store_ScreenUI;
  hf::Ref<MainMenuUI> ref_MainMenuUI;
  hf::Ref<TopBarUI> ref_TopBarUI;
  hf::Ref<UI_helpingHand> ref_UIHelpingHand;
  int32_t totalMissions = 0;     ///< Mission entries of the mission screen. [Limit: >= 0]
  int32_t totalLevels = 0;       ///< Level entries of the level screen. [Limit: >= 0]
  int32_t selected_Mission = 1;  ///< 1-based.
  int32_t selected_Level = 1;    ///< 1-based.
  hf::Ref<UI_Theme> ref_UI_Theme_Meta;
  hf::Ref<Language_Handler> ref_Language_Handler;
  hf::Ref<Player_Handler> ref_Player;
  hf::Ref<GPButtonsHandler> ref_gpButtonsHandler;
  int32_t total_Guns = 5;
  int32_t default_gun = 1;
  int32_t active_Car_no = 0;  ///< 3 is the helicopter.
  int32_t active_weapon_no = 0;
  hf::Ref<GamePlayCanvasPanel> ref_GamePlayCanvas;
  hf::Ref<hf::Component> ref_FPS_Player;  ///< The shooter kit's player component.
  hf::Ref<Dialouge_Anims> ref_Dialouge_Anim;
  bool is_heli_Camera_reset = false;

  /// Stored unlocked-mission count ("UnlockedMissions", absent = 1).
  int32_t getAailableMissions() const;
  int32_t getTotalMissions() const { return totalMissions; }
  /// Unlocked levels of the selected mission, at most totalLevels (0 until the level screen ran).
  int32_t getAvailableLevels() const;
  int32_t getTotalLevels() const { return totalLevels; }
  /// Raises the unlocked-mission count by one, never above totalMissions.
  void unlockNextMission();
  /// Stores `index` as the unlocked-mission count, unbounded (a mission bought with gold).
  void unlockMissionNO(int32_t index);
  /// The progress rule after a won level.
  void unlockNextLevel();
};
