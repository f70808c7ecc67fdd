#pragma once
// Small helpers the player-control components share: showing and hiding optional scene
// objects, switching the camera or sound of an object, and reaching the shooter kit's player
// and the input component through the hubs, each tested for liveness.

#include "platform/core/engine.h"

namespace hf {
class FpsPlayer;
namespace scene {
class Camera;
}
}  // namespace hf

class InputControl;

namespace player_links {

/// Activates or deactivates an object that the scene may have left unset.
void show(const hf::ObjectRef& object, bool shown);
bool shown(const hf::ObjectRef& object);

/// The camera component on an object, or null.
hf::scene::Camera* camera_of(const hf::ObjectRef& object);
/// Switches the camera component of an object on or off (nothing without one).
void set_camera(const hf::ObjectRef& object, bool on);
/// The object's camera component is enabled (false without one).
bool camera_on(const hf::ObjectRef& object);
/// Switches the sound source of an object on or off (nothing without one).
void set_sound(const hf::ObjectRef& object, bool on);
bool sound_on(const hf::ObjectRef& object);

/// The shooter kit's player registered in the hub, or null.
hf::FpsPlayer* kit_player();
/// The input component registered in Game_Controls, or null. (player_links::ui_controller is
/// declared in UI_Controller.h: the buttons use these links.)
InputControl* input_control();

/// Plays the button click of the sound manager, when there is one.
void button_sound();

}  // namespace player_links
