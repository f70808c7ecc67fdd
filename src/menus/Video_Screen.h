#pragma once
// The free-coins dialogue: every opening pays the player a fixed amount of gold and says so.

#include <cstdint>
#include <string>

#include "platform/core/engine.h"

class Video_Screen : public hf::Component {
 public:
  /// Gold paid on every opening of the dialogue.
  static constexpr int32_t kFreeCoins = 100;

  hf::ObjectRef Congrats_Text;  ///< Shown on every opening.
  hf::ObjectRef Failed_Text;    ///< Hidden on every opening.

  /// "BACK" hides the dialogue.
  void ButtonClicked(std::string name);
  /// The coins are always paid.
  bool Video_Status() const { return true; }

  static void reflect(hf::Reflect<Video_Screen>& r);

 protected:
  void on_enabled() override;

 private:
  hf::Routine butttonClick(std::string name);
};
