#include "player/Change_Weapons_Button.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "player/Player_Links.h"

void Change_Weapons_Button::reflect(hf::Reflect<Change_Weapons_Button>& r) {
  r.field("weapons_Buttons", &Change_Weapons_Button::weapons_Buttons)
      .method("Next_button", &Change_Weapons_Button::Next_button)
      .method("Back_button", &Change_Weapons_Button::Back_button);
}
HF_REGISTER_COMPONENT(Change_Weapons_Button);
HF_REGISTER_COMPONENT(WeaponsHandler);

void WeaponsHandler::on_created() { Game_Controller::Instance().ref_weaponsHandler = hf::Ref<WeaponsHandler>(this); }

void Change_Weapons_Button::show(int32_t index, bool shown) {
  if (index < 0 || index >= static_cast<int32_t>(weapons_Buttons.size())) return;
  Player_Links::show(weapons_Buttons[static_cast<size_t>(index)], shown);
}

void Change_Weapons_Button::on_first_run() {
  btn_index = 0;
  if (weapons_Buttons.empty()) {
    spdlog::warn("{}: weapons_Buttons is empty; the carousel shows nothing", object().path());
    return;
  }
  show(0, true);
}

void Change_Weapons_Button::Next_button() {
  Player_Links::button_sound();
  const int32_t last = static_cast<int32_t>(weapons_Buttons.size()) - 1;
  if (last < 0) return;
  ++btn_index;
  if (btn_index > last) {
    btn_index = 0;
    show(last, false);
    show(0, true);
  } else {
    show(btn_index, true);
    show(btn_index - 1, false);
  }
}

void Change_Weapons_Button::Back_button() {
  Player_Links::button_sound();
  const int32_t last = static_cast<int32_t>(weapons_Buttons.size()) - 1;
  if (last < 0) return;
  --btn_index;
  if (btn_index < 0) {
    btn_index = last;
    show(0, false);
    show(last, true);
  } else {
    show(btn_index + 1, false);
    show(btn_index, true);
  }
}
