/*
 * Each helper resolves its reference anew on every call and keeps no pointer, so an object
 * destroyed between two calls turns a setter into a no-op and a query into false or null. The
 * camera and sound helpers then look up the component on that same object.
 */
#include "player/player_links.h"

#include "core/Game_Controller.h"
#include "core/Game_Controls.h"
#include "platform/audio_source/audio_source.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/scene_render/components.h"
#include "play/Sound_Controller.h"
#include "player/InputControl.h"

namespace player_links {

void show(const hf::ObjectRef& object, bool is_shown) {
  if (hf::SceneObject* o = object.get()) o->set_active(is_shown);
}

bool shown(const hf::ObjectRef& object) {
  const hf::SceneObject* o = object.get();
  return o != nullptr && o->active_self();
}

hf::scene::Camera* camera_of(const hf::ObjectRef& object) {
  hf::SceneObject* o = object.get();
  return o != nullptr ? o->get_component<hf::scene::Camera>() : nullptr;
}

void set_camera(const hf::ObjectRef& object, bool on) {
  if (hf::scene::Camera* c = camera_of(object)) c->set_enabled(on);
}

bool camera_on(const hf::ObjectRef& object) {
  const hf::scene::Camera* c = camera_of(object);
  // Reads the component's own switch, so a missing object, a missing camera and a switched-off
  // camera all give the same false.
  return c != nullptr && c->enabled();
}

void set_sound(const hf::ObjectRef& object, bool on) {
  hf::SceneObject* o = object.get();
  if (o == nullptr) return;
  if (hf::AudioSource* s = o->get_component<hf::AudioSource>()) s->set_enabled(on);
}

bool sound_on(const hf::ObjectRef& object) {
  const hf::SceneObject* o = object.get();
  const hf::AudioSource* s = o != nullptr ? o->get_component<hf::AudioSource>() : nullptr;
  return s != nullptr && s->enabled();
}

hf::FpsPlayer* kit_player() {
  // The hub holds a plain component reference, filled by the player_first_run hook. The cast gives
  // null until that hook has run, and also if another kind of component is stored there.
  return dynamic_cast<hf::FpsPlayer*>(Game_Controller::Instance().ref_FPS_Player.get());
}

InputControl* input_control() { return Game_Controls::Instance().ref_input_Controller.get(); }

void button_sound() {
  if (Sound_Controller* s = Game_Controller::Instance().ref_soundController.get()) s->_BtnSound();
}

}  // namespace player_links
