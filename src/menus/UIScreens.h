#pragma once
// The menu's screen navigator: one full-screen panel at a time out of an ordered list, by
// number, with a history of the screens left so that Back (the top bar's button and the device
// back key) returns along the way the player came. It also moves the menu camera between its
// home pose (screens 0 and 1) and its close-up pose (2 and up).
//
// Screens: 0 main menu, 1 unused, 2 mission and level selection, 3 store, 4 free coins,
// 5 vehicle selection (the step after the store in the play flow), 6 languages.

#include <cstdint>
#include <vector>

#include "menus/ActionHandler.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/scene_render/components.h"

class UIScreens : public hf::Component {
 public:
  /// Screens from this number on use the close-up camera pose.
  static constexpr int32_t kFirstCloseUpScreen = 2;
  /// The close-up pose's vertical field of view, degrees: frames the vehicle on its turntable.
  static constexpr float kCloseUpFieldOfView = 22.0f;
  static constexpr const char* kHomePoseState = "camera 0";
  static constexpr const char* kCloseUpPoseState = "testt";

  std::vector<hf::Ref<hf::scene::Camera>> ref_cams;  ///< Menu cameras; only the first is used.
  hf::Ref<hf::Animator> ref_anim;                    ///< Moves the menu camera between its poses.
  std::vector<hf::ObjectRef> ref_screens;            ///< The panels; the index is the screen number.
  int32_t prev_Screen = 0;                           ///< Shown before the last switch.
  int32_t current_Screen = 0;                        ///< Shown now. [Limit: 0..screens - 1]
  std::vector<int32_t> screenList;                   ///< Screens left, each once, in the order first left.
  int32_t screen_NO = 0;                             ///< Last screen handed to the camera settings.

  /// Shows screen `screenIndex` (showing the one already shown disables and enables it again).
  /// A number with no panel is refused with an error naming it.
  void setScreen(int32_t screenIndex);
  /// Returns to the last screen in the history; with an empty history it stays.
  void BackPressed();
  /// Poses the camera for screen_NO.
  void set_cameraSettings();

  static void reflect(hf::Reflect<UIScreens>& r);

 protected:
  void on_enabled() override;
  void on_first_run() override;
  void on_disabled() override;

 private:
  hf::SceneObject* screen(int32_t index) const;

  hf::SignalId subscription_ = 0;
  float home_field_of_view_ = -1.0f;  ///< The first camera's own field of view, taken at first run.
};
