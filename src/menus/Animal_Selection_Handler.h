#pragma once
// The row of level tiles, one animal per level: unlocked tiles white, locked ones black, the
// highlighted one grey; the name of the highlighted animal; Next only for an unlocked level.
// Which levels are unlocked is read from the store afresh, for the mission the row shows.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class Animal_Selection_Handler : public hf::Component {
 public:
  struct Animals_Details {
    std::string ref_animal_name;
    std::string ref_animal_sprite;            ///< Large picture of the animal.
    hf::Ref<hf::ui::Image> ref_animal_image;  ///< The entry's tile, coloured by lock state.
    hf::ObjectRef ref_obj;                    ///< Shown while the entry is highlighted.
    static void reflect(hf::Reflect<Animals_Details>& r);
  };

  int32_t pre_level_Cliked = 0;       ///< 0-based; kept while the screen is hidden.
  int32_t current_level_Cliked = 0;   ///< 0-based; kept while the screen is hidden.
  hf::Ref<hf::ui::Text> animal_name;  ///< Carries a Text_Handler that shows the name localised.
  hf::Ref<hf::ui::Image> animal_Image;
  hf::ObjectRef Next_Btn;
  std::vector<Animals_Details> ref_Animals_Details;  ///< One per level.

  /// Tiles white below the unlocked count, black from it.
  void Basic_Level_Settings();
  /// Colouring, then the highlighted tile grey.
  void click_Effect();
  /// Next shown exactly when level `levelno` + 1 is unlocked.
  void Check_Lock(int32_t levelno);
  /// Names the animal of entry `index` (1-based); beyond the known animals, the first one.
  void check_Animal_Name(int32_t index);
  /// Highlights entry `animal_no` (0-based).
  void Click_Animal(int32_t animal_no);

  /// The text key name of entry `index` (1-based): stag, lion, ... dino; "stag" past them.
  static const char* animal_of(int32_t index);
  /// Unlocked levels of the mission the row shows (the hub's selected mission).
  int32_t unlocked_levels() const;

  static void reflect(hf::Reflect<Animal_Selection_Handler>& r);

 protected:
  void on_enabled() override;

 private:
  void show_entry(int32_t index, bool shown);
  void colour_tile(int32_t index, const glm::vec4& colour);
};
