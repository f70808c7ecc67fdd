#pragma once
// The splash scene: a jingle, a bar that fills a fixed step each frame, and then the menu.

#include "platform/audio_source/audio_source.h"
#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class Splash_settings : public hf::Component {
 public:
  /// The scene the full bar opens.
  static constexpr const char* kMenuScene = "Main_MenuS";
  /// Share of the bar filled per frame: about 167 frames, under three seconds at 60 Hz.
  static constexpr float kFillPerFrame = 0.006f;

  hf::AudioClipRef ref_audio;           ///< Played once when the splash starts.
  hf::Ref<hf::ui::Image> ref_inmg;      ///< The filling bar.
  hf::Ref<hf::AudioSource> ref_source;  ///< Plays ref_audio.

  static void reflect(hf::Reflect<Splash_settings>& r);

 protected:
  void on_first_run() override;
  void on_frame() override;

 private:
  bool loading_ = false;
};
