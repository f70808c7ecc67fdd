#pragma once
// The fail cut-scene: when the hunter's health is gone the HUD hands the lost level over to
// it. The HUD's controls go, the view sinks to the ground and tips over as the hunter falls,
// the screen darkens, and at its end (start_FailVideo) the level is lost one frame later
// through the HUD, which then shows the failed panel.

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class Tutorial_Act : public hf::Component {
 public:
  // ---- set by the scene
  hf::Ref<hf::ui::Image> ref_fade;  ///< Full-screen darkening, faded in over the fall.
  hf::ObjectRef ref_view;           ///< The on-foot view that falls (the shooter's camera pivot).
  float fall_seconds = 1.6f;        ///< How long the fall takes, scaled time. [Limit: >= 0]

  /// Plays the fall and ends it with start_FailVideo.
  void play_fail_cut_scene();
  bool playing() const { return playing_; }

  /// Bound to the cut-scene's end: the level is lost on the next frame.
  void start_FailVideo();
  /// Tells the HUD registered in the hub that the level is lost.
  void callGameOver();

  static void reflect(hf::Reflect<Tutorial_Act>& r);

 protected:
  void on_first_run() override;

 private:
  hf::Routine fail_next_frame();
  hf::Routine fall();
  bool playing_ = false;
};
