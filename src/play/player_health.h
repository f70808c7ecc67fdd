#pragma once
// The player's health in a level, as a fraction of full. Two HUD controllers change it: the
// level's referee (creatures' strikes, the full reset) and the on-foot shooter's buttons (the
// kit's damage, the pain-killer). Both reach the one value kept here, on the health bar's own
// object, and the bar only shows it: its fill is the value and its colour the value's band.

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

#include <glm/glm.hpp>

class PlayerHealth : public hf::Component {
 public:
  static constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
  static constexpr glm::vec4 kYellow{1.0f, 1.0f, 0.0f, 1.0f};
  static constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

  /// The health that `bar` shows, made on the bar's object the first time it is asked for; it
  /// starts at the fill the scene gave the bar.
  static PlayerHealth& of(hf::ui::Image& bar);

  float fill() const { return fill_; }  ///< [Limit: 0..1]
  /// "green", "yellow" or "red", as the bar is coloured.
  const char* colour() const { return colour_name_; }

  /// A hit of `percent` of full health. Yellow strictly between four and seven tenths, red
  /// below; a hit never makes the bar green.
  void hurt(float percent);
  /// Healing by `percent` of full health, recoloured by band (exactly four tenths keeps its
  /// colour).
  void heal(float percent);
  /// Full and green, as at the start of a level.
  void fill_up();
  /// Green without a change of value (the controllers' start).
  void show_green();
  /// Sets the value as it stands, colour unchanged (a level's set-up, and tests).
  void set_fill(float fill);

  static void reflect(hf::Reflect<PlayerHealth>& r);

 private:
  void show(const glm::vec4& colour, const char* name);

  hf::Ref<hf::ui::Image> bar_;
  float fill_ = 1.0f;
  const char* colour_name_ = "green";
};
