#pragma once
// The shooter kit's own shootable targets (bottles, signs, tins): they keep their hit points
// without any game code. Below the weapons that hit them.

#include "platform/core/engine.h"

namespace hf {

class FpsTarget : public Component {
 public:
  float health = 50.0f;  ///< Hit points left. [Limit: >= 0]
  bool destroy_when_dead = true;

  /// Takes one hit of `damage`. Returns true if that hit broke it.
  bool take_hit(float damage);
  bool broken() const { return health <= 0.0f; }

  static void reflect(Reflect<FpsTarget>& r);
};

}  // namespace hf
