/*
 * Steps through a list of pictures with a shared index, btn_index. Both buttons hand that index
 * and the list size to carousel::step, which calls back into show() to switch pictures.
 */
#include "menus/change_Mission_Sprites.h"

#include "core/carousel.h"
#include "menus/menu_helpers.h"

void change_Mission_Sprites::reflect(hf::Reflect<change_Mission_Sprites>& r) {
  r.field("mission_Sprites", &change_Mission_Sprites::mission_Sprites)
      .method("Next_button", &change_Mission_Sprites::Next_button)
      .method("Back_button", &change_Mission_Sprites::Back_button);
}

void change_Mission_Sprites::show(int32_t index, bool shown) {
  if (index < 0 || index >= static_cast<int32_t>(mission_Sprites.size())) return;
  menu_helpers::set_active(mission_Sprites[static_cast<size_t>(index)], shown);
}

// Only picture 0 is switched on; the others keep the state the scene gave them.
void change_Mission_Sprites::on_first_run() {
  btn_index = 0;
  show(0, true);
}

void change_Mission_Sprites::Next_button() {
  menu_helpers::button_sound();
  // With three pictures, Next on picture 2 leads to picture 0.
  carousel::step(btn_index, static_cast<int32_t>(mission_Sprites.size()), +1, [this](int32_t i, bool shown) { show(i, shown); });
}

void change_Mission_Sprites::Back_button() {
  menu_helpers::button_sound();
  carousel::step(btn_index, static_cast<int32_t>(mission_Sprites.size()), -1, [this](int32_t i, bool shown) { show(i, shown); });
}
