/*
 * Keeps the highlighted level of the selection row and redraws the row around it. Click_Animal is
 * the centre: it moves the highlight, swaps the large picture, then has Check_Lock,
 * check_Animal_Name and click_Effect update the Next button, the name and the tile colours.
 * Enabling the screen sets defaults and replays the click for the remembered level. Entry indices
 * are 0-based, except in the name lookup, which is 1-based.
 */
#include "menus/Animal_Selection_Handler.h"

#include <array>

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "menus/menu_helpers.h"
#include "platform/prefs/prefs.h"

namespace {
// Level n hunts animal n, in this order.
constexpr std::array<const char*, 11> kAnimals = {"stag",  "lion",  "elephant", "bear",     "giraffe", "wolf",
                                                  "zebra", "rhino", "bull",     "kingkong", "dino"};
}  // namespace

void Animal_Selection_Handler::Animals_Details::reflect(hf::Reflect<Animals_Details>& r) {
  r.field("ref_animal_name", &Animals_Details::ref_animal_name)
      .field("ref_animal_sprite", &Animals_Details::ref_animal_sprite)
      .field("ref_animal_image", &Animals_Details::ref_animal_image)
      .field("ref_obj", &Animals_Details::ref_obj);
}

void Animal_Selection_Handler::reflect(hf::Reflect<Animal_Selection_Handler>& r) {
  r.field("animal_name", &Animal_Selection_Handler::animal_name)
      .field("animal_Image", &Animal_Selection_Handler::animal_Image)
      .field("Next_Btn", &Animal_Selection_Handler::Next_Btn)
      .field("ref_Animals_Details", &Animal_Selection_Handler::ref_Animals_Details)
      .method("Click_Animal", &Animal_Selection_Handler::Click_Animal);
}

const char* Animal_Selection_Handler::animal_of(int32_t index) {
  // Index 1 gives "stag" and 11 gives "dino"; 0 or 12 falls back to "stag" instead of reading
  // outside the array.
  if (index < 1 || index > static_cast<int32_t>(kAnimals.size())) return kAnimals[0];
  return kAnimals[static_cast<size_t>(index - 1)];
}

int32_t Animal_Selection_Handler::unlocked_levels() const {
  // The row shows the selected mission, so its locks are that mission's: reading mission 1's
  // count for every mission would let a freshly bought mission be played at its last level.
  const int32_t mission = Game_Controller::Instance().selected_Mission;
  return GamePrefs().get_int(pref_keys::MissionLevels(mission), pref_keys::MissionLevelsDefault);
}

void Animal_Selection_Handler::colour_tile(int32_t index, const glm::vec4& colour) {
  if (index < 0 || index >= static_cast<int32_t>(ref_Animals_Details.size())) return;
  if (hf::ui::Image* tile = ref_Animals_Details[static_cast<size_t>(index)].ref_animal_image.get())
    tile->color = colour;
}

void Animal_Selection_Handler::show_entry(int32_t index, bool shown) {
  if (index < 0 || index >= static_cast<int32_t>(ref_Animals_Details.size())) return;
  menu_helpers::set_active(ref_Animals_Details[static_cast<size_t>(index)].ref_obj, shown);
}

void Animal_Selection_Handler::Basic_Level_Settings() {
  // Read once per repaint, so all tiles are judged against the same count. With 3 unlocked, tiles
  // 0 to 2 turn white and the rest black.
  const int32_t unlocked = unlocked_levels();
  for (int32_t i = 0; i < static_cast<int32_t>(ref_Animals_Details.size()); ++i)
    colour_tile(i, i < unlocked ? menu_helpers::kTileWhite : menu_helpers::kTileBlack);
}

void Animal_Selection_Handler::click_Effect() {
  // The full repaint must come first: it restores the previously highlighted tile to its lock
  // colour, and would wipe out the grey if it ran afterwards.
  Basic_Level_Settings();
  colour_tile(current_level_Cliked, menu_helpers::kTileGrey);
}

void Animal_Selection_Handler::Check_Lock(int32_t levelno) {
  // levelno is 0-based and the store holds a count: with 3 unlocked, level 2 shows Next and level
  // 3 hides it.
  menu_helpers::set_active(Next_Btn, levelno < unlocked_levels());
}

void Animal_Selection_Handler::check_Animal_Name(int32_t index) {
  menu_helpers::show_name(animal_name.get(), animal_of(index));
}

void Animal_Selection_Handler::Click_Animal(int32_t animal_no) {
  if (!menu_helpers::check_index(*this, "ref_Animals_Details", animal_no, ref_Animals_Details.size())) return;
  pre_level_Cliked = current_level_Cliked;
  // The old entry is hidden before the new one is shown, so clicking the highlighted entry again
  // leaves it visible; the reverse order would hide it.
  show_entry(pre_level_Cliked, false);
  current_level_Cliked = animal_no;
  show_entry(current_level_Cliked, true);
  // The big picture is the highlighted level's animal: the player sees what the level hunts.
  if (hf::ui::Image* big = animal_Image.get())
    big->set_sprite(ref_Animals_Details[static_cast<size_t>(animal_no)].ref_animal_sprite);
  Check_Lock(animal_no);
  // Converts to the 1-based index of the name lookup: entry 3 becomes 4, which names "bear".
  check_Animal_Name(animal_no + 1);
  click_Effect();
}

void Animal_Selection_Handler::on_enabled() {
  Basic_Level_Settings();
  click_Effect();
  menu_helpers::set_active(Next_Btn, true);
  if (hf::ui::Image* big = animal_Image.get(); big != nullptr && !ref_Animals_Details.empty())
    big->set_sprite(ref_Animals_Details.front().ref_animal_sprite);
  // Both remembered entries are hidden first, since the scene may have left either visible.
  // Click_Animal then shows the current one and replaces the Next state and large picture set
  // above.
  show_entry(current_level_Cliked, false);
  show_entry(pre_level_Cliked, false);
  Click_Animal(current_level_Cliked);
}
