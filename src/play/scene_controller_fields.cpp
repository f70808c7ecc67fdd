// The level controller's scene fields. Apart from Scene_Controller.cpp because the HUD field
// needs UIController whole, and UIController.cpp includes the level controller's header.

#include "play/Scene_Controller.h"
#include "play/UIController.h"

// Ties each text name to the member it reads or writes, or to the method it calls. The strings
// match the C++ spelling exactly, odd spellings such as enemie_Died included, and scene data
// depends on them, so a member can be renamed in C++ only if its string stays. The name "hud" is
// also repeated in register_play_types, which requires that field, so those two strings have to
// change together.
void Scene_Controller::reflect(hf::Reflect<Scene_Controller>& r) {
  r.field("ref_enemies_List", &Scene_Controller::ref_enemies_List)
      .field("ref_Player_Hit_Pts", &Scene_Controller::ref_Player_Hit_Pts)
      .field("hit_Index", &Scene_Controller::hit_Index)
      .field("Enemies_Left", &Scene_Controller::Enemies_Left)
      .field("static_score", &Scene_Controller::static_score)
      .field("animated_score", &Scene_Controller::animated_score)
      .field("animated_time", &Scene_Controller::animated_time)
      .field("ref_playerWeapon", &Scene_Controller::ref_playerWeapon)
      .field("ref_FPSPlayer", &Scene_Controller::ref_FPSPlayer)
      .field("hud", &Scene_Controller::hud)
      .field("ref_modes", &Scene_Controller::ref_modes)
      .field("isMock", &Scene_Controller::isMock)
      .field("currentLevel", &Scene_Controller::currentLevel)
      .field("Blood_Effect", &Scene_Controller::Blood_Effect)
      .method("setLevel", &Scene_Controller::setLevel)
      .method("start_Game", &Scene_Controller::start_Game)
      .method("enemie_Died", &Scene_Controller::enemie_Died)
      .method("Game_Complete", &Scene_Controller::Game_Complete)
      .method("add_gameplay_score", &Scene_Controller::add_gameplay_score);
}
