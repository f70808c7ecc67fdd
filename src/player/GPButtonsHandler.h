#pragma once
// The level's mode switcher: driving the car or flying the helicopter, and on foot with the
// shooter controls. For each mode it decides which cameras render, which control panels show,
// whether the car kit drives the car and whether the shooter kit's player and weapons run. It
// also cycles the car's steering input (buttons, wheel, tilt), keeps the third-person camera on
// the character, and gives the first-kill cut-scene its two transitions.
//
// Car level:        Driving --switch--> Leaving (1.5 s) --> On foot --switch--> Driving
// Helicopter level: Flying <--switch--> On foot, both at once
//
// It also writes where the player is to the trace ("position"): once a second of game time and
// at every change of mode, the shooter's position (and its look, yaw and pitch in degrees, while
// on foot) and, while driving or flying, the vehicle's position and its height above whatever
// lies under it, so a drive, a flight or a look round can be checked from the trace alone.

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "enemies/enemy_links.h"
#include "platform/core/engine.h"

namespace hf {
class FpsWeapons;
}
class UI_Controller;
class MouseLook_c;

class GPButtonsHandler : public hf::Component, public CutScene_Player {
 public:
  /// The four layouts of the mode table.
  enum class Layout : int32_t { Driving = 0, OnFootCar = 1, Flying = 2, OnFootHeli = 3 };

  int32_t DriveMode = 2;      ///< Next steering input in the cycle 1 buttons, 2 wheel, 3 tilt.
  int32_t personactive = 0;   ///< Car level: 1 driving, 2 on foot; 0 in a helicopter level.
  static inline bool isSteering = false;  ///< The car kit steers with its on-screen wheel.
  static inline bool istilt = false;      ///< The car kit steers by tilting the device.

  // ---- set by the scene
  hf::ObjectRef PlayerCar;               ///< Carries the car kit's controller, a Rigidbody and Player_Handler.
  hf::ObjectRef car_Camera;              ///< Camera while driving.
  hf::ObjectRef car_Buttons;             ///< Driving control panel.
  hf::ObjectRef shooter_Player;          ///< The character model (seen while driving, animated).
  hf::ObjectRef FPS_Shooter;             ///< The shooter kit's player.
  hf::ObjectRef FPS_Weapons;             ///< The kit's weapons.
  hf::ObjectRef shooter_Camera;          ///< First-person camera.
  hf::ObjectRef shooter_Buttons;         ///< On-foot control panel.
  hf::ObjectRef switch_control;          ///< The vehicle / on-foot switch button.
  hf::ObjectRef ref_Black_Image;         ///< Full-screen black cover of the cut-scene transitions.
  hf::ObjectRef ref_3rd_person_Camera;   ///< Third-person camera.
  hf::Ref<hf::FpsWeapons> ref_player_weapon;  ///< The kit's weapons component; on while on foot.
  hf::ObjectRef ref_Player_Controls;     ///< The on-foot player's control objects.
  hf::Ref<UI_Controller> ref_UI_Controller;   ///< Receives the first weapon selection.
  bool onlyOnce = false;                 ///< The first weapon selection was made.
  hf::ObjectRef Heli_camera;             ///< Helicopter camera, with a sound source.
  hf::ObjectRef Heli_joystick;           ///< Helicopter stick.
  hf::ObjectRef Heli_Scroll_Bar;         ///< Helicopter altitude slider.
  bool desktop_controls = true;          ///< F and the gamepad's B leave and enter the vehicle.
  hf::Ref<MouseLook_c> Heli_look;        ///< Optional: turned by the pad's right stick while flying.

  /// Leave or enter the vehicle.
  void Switch_Car_Control();
  /// Applies the layout that matches the current state.
  void ChangeMan();
  /// Next steering input: buttons, wheel, tilt, buttons...
  void ChangeDriveMode();
  /// Cut-scene start: hides everything of both modes.
  void DeactiveAll();
  /// Cut-scene end: on foot, the black cover gone 1.2 s later.
  void Active_Shooter();
  void FPSActive();
  /// Loads the scene of build index 0.
  void RestartButton();

  bool helicopter_level() const;
  /// The helicopter is being flown (helicopter level, helicopter camera on).
  bool flying() const;
  /// The right stick's push, per second, handed to the helicopter's look as its turning
  /// direction (which MouseLook_c multiplies by its sensitivity every frame); a stick resting
  /// within the dead zone turns nothing.
  static constexpr float kPadLookPerSecond = 60.0f;
  static constexpr float kPadLookDeadzone = 0.25f;
  /// Seconds of game time between two position lines of the trace.
  static constexpr float kPositionTraceSeconds = 1.0f;
  /// The layout applied last, if any.
  Layout layout() const { return layout_; }
  /// How many times ChangeMan applied a layout.
  int32_t layouts_applied() const { return layouts_applied_; }
  void apply_layout(Layout layout);

  CutScene_Refs cutscene_refs() const override;
  static void reflect(hf::Reflect<GPButtonsHandler>& r);

 protected:
  void on_first_run() override;
  void on_frame() override;

 private:
  hf::Component* car_controller() const;
  void set_car_controller(bool on);
  bool car_controller_on() const;
  void set_player_handler(bool on);
  void set_car_kinematic(bool kinematic);
  void set_weapons(bool on);
  void show_crosshair(bool shown);
  void play_state(const char* state);
  void first_weapon_selection();
  void trace_position();
  hf::SceneObject* vehicle() const;
  /// Puts the shooter beside the car's door as if the car stood upright, on the ground there.
  void step_out_by_the_door();

  Layout layout_ = Layout::Driving;
  int32_t layouts_applied_ = 0;
  /// Where the shooter stood in the car's space the first time it got out (beside the door):
  /// each time the player gets back in, the shooter returns there, so the next time out starts
  /// by the car again rather than wherever the last walk ended.
  std::optional<glm::vec3> door_local_;
  const char* mode_ = "driving";  ///< The mode traced last.
  float position_clock_ = 0.0f;   ///< Game seconds since the last position line.
};

HF_ENUM_NAMES(GPButtonsHandler::Layout, {"Driving", 0}, {"OnFootCar", 1}, {"Flying", 2}, {"OnFootHeli", 3});
