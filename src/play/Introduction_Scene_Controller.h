#pragma once
// The level introduction: an opening view for 6 s (1 s behind a black cover in the
// helicopter), then, or at once on its skip button, the hand-over to play: the HUD's Skip
// starts the waves, the player is placed in the car or the helicopter and that vehicle's
// objects are shown. In the helicopter the altitude lever (a scroll bar resting at 0.5) moves
// the player's parent up or down between 30 and 90 units.

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/slider.h"

class Introduction_Scene_Controller : public hf::Component {
 public:
  hf::ObjectRef ref_introduction_scene_Object;        ///< The opening view, hidden when play begins.
  std::vector<hf::ObjectRef> ref_game_play_Objects;   ///< Objects of normal play, hidden during the opening view.
  hf::ObjectRef skip_btn;                             ///< The introduction's skip button.
  hf::ObjectRef FPS_Car_Parent;                       ///< Parent of the player in a car.
  hf::ObjectRef FPS_Car_Place;                        ///< Where the player is put in a car.
  hf::ObjectRef FPS_Heli_Parent;                      ///< Parent of the player in the helicopter; the lever moves it.
  hf::ObjectRef FPS_Heli_Place;                       ///< Where the player is put in the helicopter.
  hf::ObjectRef FPS_Object;                           ///< The player object placed by the hand-over.
  hf::ObjectRef black_image;                          ///< Black cover over the helicopter start.
  std::vector<hf::ObjectRef> ref_Car_Objects;         ///< Car-mode objects.
  std::vector<hf::ObjectRef> ref_Heli_Objects;        ///< Helicopter-mode objects, index for index with the car's.
  hf::Ref<hf::ui::ScrollBar> ref_Scroll_Bar;          ///< Altitude lever. [Limit: 0..1, rest 0.5]

  /// Hands over to play; runs once (the skip button and the timer may both ask).
  void start_Game_Play();
  /// The skip button: the pending timer is dropped and the hand-over runs now.
  void Skip_Button_Method();
  /// Bound to the lever's release: back to rest.
  void Deselect_Scroll_Bar();
  void Image_Deactive();

  static void reflect(hf::Reflect<Introduction_Scene_Controller>& r);

 protected:
  void on_created() override;
  void on_first_run() override;
  void on_frame() override;

 private:
  void show_vehicle(bool helicopter);
  bool handed_over_ = false;
  bool skipped_ = false;
};
