/*
 * Connects the settings dialogue to the values kept by Constants. Opening it loads the stored
 * sensitivity into the slider, and slider changes go straight back to the store. The sound and
 * music buttons write their setting and then redraw both pictures from what is stored, while OK
 * plays the closing animation and hides the dialogue after a delay.
 */
#include "menus/Setting_Screen.h"

#include <spdlog/spdlog.h>

#include "core/Constants.h"
#include "core/Game_Controller.h"
#include "menus/menu_helpers.h"
#include "platform/ui/graphic.h"
#include "play/Dialouge_Anims.h"

namespace {
// A missing button or one without an Image is skipped, so one unset reference does not stop the
// other toggle from being drawn.
void show_state(const hf::ObjectRef& button, bool on, const std::string& on_sprite, const std::string& off_sprite) {
  hf::SceneObject* o = button.get();
  if (hf::ui::Image* image = o != nullptr ? o->get_component<hf::ui::Image>() : nullptr)
    image->set_sprite(on ? on_sprite : off_sprite);
}
}  // namespace

void Setting_Screen::reflect(hf::Reflect<Setting_Screen>& r) {
  r.field("Sound_btn", &Setting_Screen::Sound_btn)
      .field("Music_btn", &Setting_Screen::Music_btn)
      .field("OnSprite", &Setting_Screen::OnSprite)
      .field("OffSprite", &Setting_Screen::OffSprite)
      .field("sensitivity_Slider", &Setting_Screen::sensitivity_Slider)
      .field("enable", &Setting_Screen::enable)
      .method("Set_Sensitivity", &Setting_Screen::Set_Sensitivity)
      .method("ButtonClicked", &Setting_Screen::ButtonClicked)
      .method("Deactive_Setting_Dialouge", &Setting_Screen::Deactive_Setting_Dialouge)
      .method("ChangeSprite", &Setting_Screen::ChangeSprite);
}

// Logs a missing Constants here once for all callers; they still have to test for null before
// using the result.
Constants* Setting_Screen::settings() const {
  Constants* c = Game_Controller::Instance().ref_Constants.get();
  if (c == nullptr)
    spdlog::error("{} (Setting_Screen): no Constants in the game; settings cannot be read or stored", object().path());
  return c;
}

void Setting_Screen::on_enabled() {
  hf::ui::Slider* slider = sensitivity_Slider.get();
  Constants* c = settings();
  // Showing the stored value is not a change by the player, so nothing is written back.
  if (slider != nullptr && c != nullptr) slider->set_value_without_notify(c->_Get_Sensitivity_Bar());
}

// Draws the pictures for the first time; afterwards the toggles redraw them.
void Setting_Screen::on_first_run() { ChangeSprite(); }

void Setting_Screen::Set_Sensitivity() {
  hf::ui::Slider* slider = sensitivity_Slider.get();
  Constants* c = settings();
  if (slider != nullptr && c != nullptr) c->_Set_Sensitivity_Bar(slider->value());
}

void Setting_Screen::ButtonClicked(std::string name) { start_routine(butttonClick(std::move(name))); }

hf::Routine Setting_Screen::butttonClick(std::string name) {
  menu_helpers::button_sound();
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
  if (name == "OK") {
    // Without the animation object the dialogue still closes, only with no slide, because the hide
    // below does not depend on it.
    if (Dialouge_Anims* dialog = Game_Controller::Instance().ref_Dialouge_Anim.get()) dialog->play_reverse_Anim();
    // Hiding at once would cut the animation off. The method is named by a string that matches its
    // entry in reflect, so a rename must change both.
    invoke("Deactive_Setting_Dialouge", menu_helpers::kDialogHideDelay);
  } else if (name == "Sound") {
    if (Constants* c = settings()) c->_Set_Sound_Status(c->_Get_Sound_Status() ? 1 : 0);
    // Reads the state back from Constants instead of assuming the click's result, so the picture
    // follows what was stored.
    ChangeSprite();
  } else if (name == "Music") {
    if (Constants* c = settings()) c->_Set_Music_Status(c->_Get_Music_Status() ? 1 : 0);
    ChangeSprite();
  }
}

void Setting_Screen::Deactive_Setting_Dialouge() { object().set_active(false); }

void Setting_Screen::ChangeSprite() {
  const Constants* c = settings();
  // With no Constants there is no state to show, so the pictures keep their current sprites.
  if (c == nullptr) return;
  show_state(Music_btn, c->_Get_Music_Status(), OnSprite, OffSprite);
  show_state(Sound_btn, c->_Get_Sound_Status(), OnSprite, OffSprite);
}
