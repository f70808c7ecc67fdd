#pragma once
// Slides a dialog in and out through the animator on its own object. The hub keeps the dialog
// shown last (the open one); the in-game Resume and the menu's settings OK slide that one out.

#include <cstdint>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"

class Dialouge_Anims : public hf::Component {
 public:
  enum class dialouge_name : int32_t { none = 0, pause = 1, complete = 2, fail = 3, setting = 4, exit = 5 };

  dialouge_name ref_dialouge_name = dialouge_name::none;  ///< Which dialog this is; picks the states.
  hf::Ref<hf::Animator> ref_Dialouge;                     ///< The animator of the same object, taken at first run.

  /// Slides the dialog in ("Pause", "setting", "exit"); the other dialogs play nothing.
  void play_Anim();
  /// Slides it out ("Pauser", "settingr", "exitr").
  void play_reverse_Anim();

  static void reflect(hf::Reflect<Dialouge_Anims>& r);

 protected:
  void on_first_run() override;
  void on_enabled() override;

 private:
  void play_state(const char* state);
};

HF_ENUM_NAMES(Dialouge_Anims::dialouge_name, {"none", 0}, {"pause", 1}, {"complete", 2}, {"fail", 3},
              {"setting", 4}, {"exit", 5});
