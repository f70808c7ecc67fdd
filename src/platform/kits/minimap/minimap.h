#pragma once
// The minimap kit: a top-down radar that follows one of two tracked objects (the car and the
// player on foot, say) and lists what it should show around it. Its own object is moved above
// the followed object each frame, looking straight down, so a camera on it films the map; the
// blips are for a HUD that draws dots.
//
// The game may pick the followed object each frame through minimap_hooks(); without a hook, or
// when the hook has no opinion, the radar keeps following what it followed before.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"

namespace hf {

class Minimap;

struct MinimapHooks {
  /// Which tracked object (0 or 1) to follow this frame, or nothing to keep the current one.
  std::function<std::optional<int>(const Minimap& map)> choose_target;
};
MinimapHooks& minimap_hooks();

class Minimap : public Component {
 public:
  std::vector<ObjectRef> tracked;       ///< The two objects it can follow.
  int32_t following = 0;                ///< Index into tracked now. [Limit: 0..tracked-1]
  float height = 60.0f;                 ///< Above the followed object, m.
  bool rotate_with_target = true;       ///< The map turns so the followed object's heading is up.
  float range = 120.0f;                 ///< World radius shown, m. [Limit: > 0]
  std::string blip_tag = "Enemy";       ///< Roots carrying this tag are shown as blips.

  /// The object followed now, or null.
  SceneObject* target() const;
  /// Tagged objects within range, as map positions: (0, 0) the centre, length 1 the edge, x to
  /// the right and y up on the map. Reuses `out`'s storage.
  void blips(std::vector<glm::vec2>& out) const;
  /// A world position on the map, as blips() gives it.
  glm::vec2 to_map(glm::vec3 world) const;

  static void reflect(Reflect<Minimap>& r);

 protected:
  void on_late_frame() override;
};

}  // namespace hf
