/*
 * Switches one panel object on and off through methods registered by name.
 */
#include "ads/promo_popup.h"

#include "core/Game_Controller.h"
#include "play/Sound_Controller.h"

void PromoPopup::reflect(hf::Reflect<PromoPopup>& r) {
  r.field("panel", &PromoPopup::panel).method("ref_OpenPoPUP", &PromoPopup::ref_OpenPoPUP).method("Close", &PromoPopup::Close);
}

void PromoPopup::ref_OpenPoPUP() {
  if (hf::SceneObject* p = panel.get()) p->set_active(true);
}

void PromoPopup::Close() {
  // A missing sound controller costs only the click; the panel still closes.
  if (Sound_Controller* sound = Game_Controller::Instance().ref_soundController.get()) sound->_BtnSound();
  if (hf::SceneObject* p = panel.get()) p->set_active(false);
}
