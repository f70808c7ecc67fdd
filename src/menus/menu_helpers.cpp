/*
 * Puts null-tolerant wrappers round the hub's sound manager, scene objects, text labels and the
 * ads component. The managers are looked up on each call and nothing is kept between calls.
 */
#include "menus/menu_helpers.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "localisation/Text_Handler.h"
#include "platform/kits/ads/mobile_ads.h"
#include "play/Sound_Controller.h"

namespace menu_helpers {

void button_sound() {
  if (Sound_Controller* sound = Game_Controller::Instance().ref_soundController.get()) sound->_BtnSound();
}

void set_active(const hf::ObjectRef& object, bool active) {
  if (hf::SceneObject* o = object.get()) o->set_active(active);
}

bool is_shown(const hf::ObjectRef& object) {
  const hf::SceneObject* o = object.get();
  return o != nullptr && o->active_in_hierarchy();
}

bool check_index(const hf::Component& who, std::string_view list, int32_t index, size_t count) {
  // The sign is tested before the cast, so a negative index is never converted to a huge unsigned
  // number. A count of 3 accepts 0 to 2; an empty list accepts nothing.
  if (index >= 0 && static_cast<size_t>(index) < count) return true;
  spdlog::error("{} ({}): index {} is outside {} ({} entries); nothing done", who.object().path(), who.type().name,
                index, list, count);
  return false;
}

void show_name(hf::ui::Text* label, std::string_view name, std::string_view argument) {
  show_text_name(label, name, argument);
}

void request_interstitial() {
  // Without an ads component the request is dropped silently.
  if (hf::MobileAds* ads = hf::MobileAds::find_on_scene()) ads->request_interstitial();
}

void request_rewarded_video() {
  if (hf::MobileAds* ads = hf::MobileAds::find_on_scene()) ads->request_rewarded_video();
}

}  // namespace menu_helpers
