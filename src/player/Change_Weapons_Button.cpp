/*
 * Shows one weapon button at a time and keeps it in step with the weapon in the player's hand.
 * Next and Back move btn_index through carousel::step, while on_frame greys out buttons of weapons
 * not carried and turns the carousel when the weapon in hand changes. Both paths show and hide
 * buttons through show, which checks the index.
 */
#include "player/Change_Weapons_Button.h"

#include <spdlog/spdlog.h>

#include "core/carousel.h"
#include "core/Game_Controller.h"
#include "platform/kits/fps/fps_weapons.h"
#include "platform/ui/selectable.h"
#include "player/player_links.h"

void Change_Weapons_Button::reflect(hf::Reflect<Change_Weapons_Button>& r) {
  r.field("weapons_Buttons", &Change_Weapons_Button::weapons_Buttons)
      .field("ref_weapons", &Change_Weapons_Button::ref_weapons)
      .method("Next_button", &Change_Weapons_Button::Next_button)
      .method("Back_button", &Change_Weapons_Button::Back_button);
}

void WeaponsHandler::on_created() { Game_Controller::Instance().ref_weaponsHandler = hf::Ref<WeaponsHandler>(this); }

// Out-of-range indices are dropped here, so callers may pass an index without checking it against
// an empty or shorter list.
void Change_Weapons_Button::show(int32_t index, bool shown) {
  if (index < 0 || index >= static_cast<int32_t>(weapons_Buttons.size())) return;
  player_links::show(weapons_Buttons[static_cast<size_t>(index)], shown);
}

void Change_Weapons_Button::on_first_run() {
  btn_index = 0;
  if (weapons_Buttons.empty()) {
    spdlog::warn("{}: weapons_Buttons is empty; the carousel shows nothing", object().path());
    return;
  }
  // Only the first button is touched; the others are expected to start hidden in the scene.
  show(0, true);
}

void Change_Weapons_Button::Next_button() {
  player_links::button_sound();
  // The step gets the button count and a callback, so this class decides only how button i is
  // shown or hidden.
  carousel::step(btn_index, static_cast<int32_t>(weapons_Buttons.size()), +1, [this](int32_t i, bool shown) { show(i, shown); });
}

void Change_Weapons_Button::Back_button() {
  player_links::button_sound();
  carousel::step(btn_index, static_cast<int32_t>(weapons_Buttons.size()), -1, [this](int32_t i, bool shown) { show(i, shown); });
}

void Change_Weapons_Button::on_frame() {
  const hf::FpsWeapons* weapons = ref_weapons.get();
  if (weapons == nullptr) return;
  const auto n = static_cast<int32_t>(weapons_Buttons.size());
  // The two lists are matched by position and may differ in length; the loop stops at the shorter
  // one.
  for (int32_t i = 0; i < n && i < static_cast<int32_t>(weapons->weapons.size()); ++i)
    if (hf::SceneObject* o = weapons_Buttons[static_cast<size_t>(i)].get())
      if (auto* button = o->get_component<hf::ui::Selectable>())
        button->set_interactable(weapons->weapons[static_cast<size_t>(i)].have);
  const int32_t in_hand = weapons->current();
  // Comparing with followed_ rather than btn_index lets the player browse. With weapon 1 in hand,
  // Next moves btn_index to 2 and the carousel stays there, because followed_ is still 1. It turns
  // again only when the weapon in hand changes.
  if (in_hand == followed_ || in_hand < 0 || in_hand >= n) return;
  followed_ = in_hand;
  if (in_hand == btn_index) return;
  show(btn_index, false);
  btn_index = in_hand;
  show(btn_index, true);
}
