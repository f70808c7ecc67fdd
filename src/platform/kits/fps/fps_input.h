#pragma once
// The input state the shooter kit reads once per frame: button holds and one-frame presses,
// walking direction flags, analogue move and look values. The kit never asks a device itself;
// whatever drives the player (on-screen controls, keyboard and mouse, a gamepad, a test) writes
// these fields, usually from a component derived from this one that overrides update_state().
//
// Every reader calls poll() first. Only the first poll of a frame runs update_state(), so the
// player and its weapons see the same values whichever of them runs first, and a state that
// consumes something as it reads it (a smoothed drag) is read exactly once a frame.

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/engine.h"

namespace hf {

class FpsInput : public Component {
 public:
  // Buttons: Hold is true while held, Press only in the frame it went down.
  bool fireHold = false;
  bool firePress = false;
  bool zoomHold = false;
  bool zoomPress = false;
  bool jumpHold = false;
  bool jumpPress = false;
  bool useHold = false;           ///< Use or pick up what lies under the use reticle.
  bool toggleCameraDown = false;  ///< Switch between first- and third-person view.
  bool sprintHold = false;
  bool leftHold = false;
  bool rightHold = false;
  bool forwardHold = false;
  bool backHold = false;
  bool reloadPress = false;
  bool selectNextPress = false;   ///< Next weapon, like a positive mouseWheel.
  bool selectPrevPress = false;   ///< Previous weapon.
  float mouseWheel = 0.0f;        ///< Weapon cycling: positive selects the next weapon, negative the previous.

  // Derived each frame by the writer.
  float moveXButton = 0.0f;        ///< -1, 0 or +1 from leftHold and rightHold.
  float moveYButton = 0.0f;        ///< -1, 0 or +1 from backHold and forwardHold.
  float deadzone = 0.25f;          ///< Radial dead zone of the analogue axes. [Limit: 0..1)
  glm::vec2 moveInput{0.0f};       ///< Analogue move after the dead zone; 1 at a full push along an axis.
  glm::vec2 lookInput{0.0f};       ///< Analogue look after the dead zone.
  float moveX = 0.0f;              ///< Sideways walk the kit applies, + right. [Limit: -2..2]
  float moveY = 0.0f;              ///< Forward walk the kit applies, + forward. [Limit: -2..2]
  float lookX = 0.0f;              ///< Turn this frame in look units (pixels of drag), + right.
  float lookY = 0.0f;              ///< Pitch this frame in look units, + up.

  /// Brings the state up to date for this frame (runs update_state() on the first call only).
  void poll();
  /// Frames in which update_state() ran, for tests of the read-once rule.
  uint64_t updates() const { return updates_; }

  /// `v` with the radial dead zone applied: zero inside it, beyond it the same direction with
  /// the length rescaled so the edge of the zone is 0 and a length of 1 stays 1.
  static glm::vec2 apply_deadzone(glm::vec2 v, float deadzone);

  static void reflect(Reflect<FpsInput>& r);

 protected:
  /// Writes this frame's values. The base keeps whatever was written from outside.
  virtual void update_state() {}
  void on_frame() override { poll(); }

 private:
  uint64_t polled_frame_ = 0;
  uint64_t updates_ = 0;
};

}  // namespace hf
