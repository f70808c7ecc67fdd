#pragma once
// The settings dialogue: sound and music toggles whose pictures show their state, and the look
// sensitivity slider, every change stored at once through Constants.

#include <string>

#include "platform/core/engine.h"
#include "platform/ui/slider.h"

class Constants;

class Setting_Screen : public hf::Component {
 public:
  hf::ObjectRef Sound_btn;                     ///< Its Image shows OnSprite or OffSprite.
  hf::ObjectRef Music_btn;                     ///< Its Image shows OnSprite or OffSprite.
  std::string OnSprite;                        ///< Sprite of a setting that is on.
  std::string OffSprite;                       ///< Sprite of a setting that is off.
  hf::Ref<hf::ui::Slider> sensitivity_Slider;  ///< Look sensitivity, stored as its value.
  bool enable = false;                         ///< Kept for the scene; no behaviour.

  /// Stores the slider's value (every slider change calls it).
  void Set_Sensitivity();
  /// "OK" (slide out and hide 0.5 s later), "Sound", "Music" (toggle).
  void ButtonClicked(std::string name);
  /// Hides the dialogue (the delayed call after "OK").
  void Deactive_Setting_Dialouge();
  /// Shows each toggle's state picture.
  void ChangeSprite();

  static void reflect(hf::Reflect<Setting_Screen>& r);

 protected:
  void on_enabled() override;
  void on_first_run() override;

 private:
  hf::Routine butttonClick(std::string name);
  Constants* settings() const;
};
