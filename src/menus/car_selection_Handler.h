#pragma once
// The vehicle showroom, screen 5: pick a vehicle (the hub takes it at once, owned or not), buy
// one with gold, and Play, which shows the loading screen that opens the mission. A vehicle is
// owned when the preference named by its name holds 1; the first one is owned from the start.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class car_selection_Handler : public hf::Component {
 public:
  struct car_Details {
    std::string ref_car_name;   ///< Display name, and the preference key of ownership.
    int32_t ref_car_id = 0;     ///< Equals the vehicle's position in the list (3 is the helicopter).
    int32_t ref_car_price = 0;  ///< Gold. [Limit: >= 0]
    std::string ref_car_sprite;
    hf::Ref<hf::ui::Image> ref_car_image;  ///< The vehicle's tile, coloured by ownership.
    hf::ObjectRef model;                   ///< The vehicle on the turntable.
    static void reflect(hf::Reflect<car_Details>& r);
  };

  hf::Ref<hf::ui::Text> car_Name;  ///< Name of the shown vehicle (localised when it is a text key).
  hf::Ref<hf::ui::Image> Car_Image;
  int32_t previous_Car = 0;
  int32_t current_Car = 0;  ///< Shown vehicle, kept across showings.
  hf::ObjectRef Buy_Car;    ///< Buy controls, for a vehicle not owned.
  hf::Ref<hf::ui::Text> car_price;
  int32_t temp_car_no = 0;  ///< Id of the chosen vehicle.
  hf::ObjectRef play_Btn;   ///< Play, for an owned vehicle.
  hf::ObjectRef newlight;   ///< The showroom's lighting.
  std::vector<car_Details> ref_car_Details;
  hf::ObjectRef Buy_Popup;
  hf::ObjectRef buy_success;
  hf::ObjectRef buy_fail;
  hf::ObjectRef Video_Btn;       ///< Free-coins button of the failure variant.
  hf::ObjectRef Video_Dialouge;  ///< The free-coins dialogue.
  hf::ObjectRef loadingScreen;   ///< Showing it loads the selected mission.

  /// Shows vehicle `carno` (0-based) and makes it the hub's vehicle.
  void click_Car(int32_t carno);
  /// Buys the chosen vehicle when the gold is strictly more than its price.
  void buy_Car_Btn();
  /// "Cancel", "Store", "Video", "Play".
  void other_buttons_Clicks(std::string btn_name);
  /// Tiles of vehicles 1 and up by ownership.
  void Car_lock_Settings();
  /// Every tile by ownership, the shown one grey.
  void click_Car_Effect();
  bool owned(int32_t index) const;

  static void reflect(hf::Reflect<car_selection_Handler>& r);

 protected:
  void on_first_run() override;

 private:
  void show_model(int32_t index, bool shown);
  void colour_tile(int32_t index, const glm::vec4& colour);
};
