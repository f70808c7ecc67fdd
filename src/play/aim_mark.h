#pragma once
// The aiming mark in the middle of the screen while on foot: the crosshair, or the picture of
// a telescopic sight while a scoped weapon (the sniper rifle, the elephant gun) is zoomed, and
// the hit marker that flashes on it when a shot lands.
//
// Which mark shows is read from the shooter kit's weapons every frame after they have acted,
// never toggled by the zoom button: a reload, a weapon switch or putting the weapons away ends
// the zoom in the kit, and the mark follows in the same frame, so it cannot be left wrong.
// The object itself is the kit player's crosshair object, shown while the player is on foot.

#include <cstdint>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

namespace hf {
class FpsWeapons;
}

class AimMark : public hf::Component {
 public:
  enum class Mark : int32_t { None = 0, Crosshair = 1, Scope = 2 };

  // ---- set by the scene
  hf::Ref<hf::FpsWeapons> ref_weapons;     ///< The kit's weapons whose zoom the mark follows.
  hf::ObjectRef ref_crosshair;             ///< The crosshair (hidden while looking through a scope).
  hf::ObjectRef ref_scope;                 ///< The scope picture, full screen.
  hf::Ref<hf::ui::Image> ref_hit_marker;   ///< Flashes on a hit; red for a kill.
  float hit_seconds = 0.25f;               ///< How long a hit shows. [Limit: > 0]
  float kill_seconds = 0.5f;               ///< How long a kill shows. [Limit: > 0]

  /// A shot landed on an enemy and hurt it; `kill` when it was the killing shot.
  void show_hit(bool kill);
  /// Shows the mark that fits the kit's zoom now.
  void refresh();
  Mark mark() const { return mark_; }
  /// The hit marker is showing.
  bool hit_shown() const;

  static void reflect(hf::Reflect<AimMark>& r);

 protected:
  void on_created() override;
  void on_late_frame() override;

 private:
  Mark mark_ = Mark::None;
  double hit_until_ = 0.0;  ///< Unscaled time the hit marker goes.
};

HF_ENUM_NAMES(AimMark::Mark, {"none", 0}, {"crosshair", 1}, {"scope", 2});
