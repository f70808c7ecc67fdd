/*
 * Casts the hub's HUD component to this interface; another type gives null.
 */
#include "play/level_hud.h"

#include "core/Game_Controller.h"

LevelHud* LevelHud::registered() {
  return dynamic_cast<LevelHud*>(Game_Controller::Instance().ref_UIController.component());
}
