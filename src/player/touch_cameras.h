#pragma once
// Cameras steered straight by touch, and the crosshair that turns red over an enemy:
//   TouchCamera             orthographic map view: one finger pans; two pan, pinch-zoom and twist
//   Smooth_Camera_Movement  drag-to-look over the left seven tenths, sensitivity from a slider;
//                           only while the camera it carries (if any) is switched on
//   MouseLook_c             look that keeps turning in the last direction it was given
//   CameraMovement          drag-to-look from the first finger's motion
//   Camera_CrossAlerter     crosshair (dot and ticks) green, red while the screen centre is on an enemy
// Angles are degrees. Finger positions are pixels from the bottom-left, as the input layer
// reports them; the drag areas are widgets and measure from the top-left.
//
// The arithmetic of each look and of the map view is a pure function below, so it can be
// checked on its own and the components stay thin.

#include <array>
#include <optional>
#include <span>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/touch_area.h"

namespace touch_cameras {

/// What TouchCamera remembers between frames.
struct PinchMemory {
  std::array<std::optional<glm::vec2>, 2> oldTouchPositions;  ///< Fingers 0 and 1 last frame, pixels.
  glm::vec2 oldTouchVector{0.0f};  ///< Last frame's finger 0 - finger 1, pixels.
  float oldTouchDistance = 0.0f;   ///< Its length, pixels.
};

/// The orthographic camera TouchCamera moves.
struct OrthoView {
  glm::vec3 position{0.0f};                          ///< World, m.
  glm::quat local_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat parent_rotation{1.0f, 0.0f, 0.0f, 0.0f}; ///< World rotation of the parent (identity for a root).
  float ortho_size = 5.0f;                           ///< Half the visible height, m. [Limit: > 0]
  glm::vec2 pixel_size{1.0f};                        ///< Camera's pixel width and height. [Limit: > 0 each]
};

/// Below this finger spread (pixels) two fingers are taken as one point: the twist and the
/// zoom would divide by it.
inline constexpr float kMinPinchPixels = 1e-3f;

/// One frame of the map view with the first fingers at `touches` (pixels, bottom-left).
void touch_camera_step(PinchMemory& memory, std::span<const glm::vec2> touches, OrthoView& view);

/// Degrees to turn about the view axis for a finger pair that went from `old_vector` to
/// `vector` (the arcsine of the sine of the angle between them).
float twist_degrees(glm::vec2 old_vector, float old_distance, glm::vec2 vector, float distance);

/// The clamped look update shared by the look components: returns the new (rotationX,
/// rotationY) after turning by `delta` degrees.
glm::vec2 clamp_look(glm::vec2 rotation, glm::vec2 delta, glm::vec2 x_limits, glm::vec2 y_limits);

}  // namespace touch_cameras

class TouchCamera : public hf::Component {
 public:
  touch_cameras::PinchMemory memory;

  static void reflect(hf::Reflect<TouchCamera>&) {}

 protected:
  void on_frame() override;
};

class Smooth_Camera_Movement : public hf::Component {
 public:
  float sensitivityX = 15.0f;  ///< Degrees per unit of scaled drag; the slider overwrites it.
  float sensitivityY = 15.0f;
  float minimumX = -360.0f;
  float maximumX = 360.0f;
  float minimumY = -60.0f;
  float maximumY = 60.0f;
  float rotationX = 0.0f;
  float rotationY = 0.0f;
  glm::vec2 mouseDirection{0.0f};  ///< Last direction passed to Aim.
  hf::Ref<hf::ui::TouchArea> touchAim;
  float TouchSensMult = 0.05f;  ///< Drag pixels to direction units.
  float scwidth = 0.0f;         ///< Drag-area width, pixels.
  float scheight = 0.0f;        ///< Drag-area height, pixels.
  hf::ObjectRef sliderObj;      ///< Carries the sensitivity Slider.

  void Aim(glm::vec2 direction);
  static void reflect(hf::Reflect<Smooth_Camera_Movement>& r);

 protected:
  void on_first_run() override;
  void on_frame() override;

 private:
  bool warned_ = false;
};

class MouseLook_c : public hf::Component {
 public:
  float sensitivityX = 15.0f;
  float sensitivityY = 15.0f;
  float minimumX = -360.0f;
  float maximumX = 360.0f;
  float minimumY = -60.0f;
  float maximumY = 60.0f;
  float rotationX = 0.0f;
  float rotationY = 0.0f;
  glm::vec2 mouseDirection{0.0f};  ///< Turning direction, kept until the next Aim.

  void Aim(glm::vec2 direction) { mouseDirection = direction; }
  static void reflect(hf::Reflect<MouseLook_c>& r);

 protected:
  void on_first_run() override;
  void on_frame() override;
};

class CameraMovement : public hf::Component {
 public:
  float sensX = 100.0f;
  float sensY = 100.0f;
  float minY = -45.0f;
  float maxY = 45.0f;
  float rotationX = 0.0f;
  float rotationY = 0.0f;

  static void reflect(hf::Reflect<CameraMovement>& r);

 protected:
  void on_frame() override;
};

class Camera_CrossAlerter : public hf::Component {
 public:
  static constexpr glm::vec4 kSafe{0.0f, 1.0f, 0.0f, 1.0f};
  static constexpr glm::vec4 kOnEnemy{1.0f, 0.0f, 0.0f, 1.0f};
  hf::Ref<hf::ui::Image> ref_crossHair;

  /// Whether the ray from the main camera through the screen centre hits an enemy.
  static bool centre_on_enemy();
  static void reflect(hf::Reflect<Camera_CrossAlerter>& r);

 protected:
  // Late in the frame, once the player's look has turned the camera: the colour is for the
  // view this frame shows, not the one before.
  void on_late_frame() override;
};
