#pragma once
// The minimap kit: a top-down map that follows one of two tracked objects (the car and the
// player on foot, say), for the HUD widget it sits on.
//
// On its widget it keeps a child object "MapCamera": an orthographic camera held above the
// followed object, looking straight down and turned with its heading, that renders into the
// texture `texture`. The widget draws that picture inside its rectangle, a dot for every root
// tagged `blip_tag` in range, and a marker for the followed object in the middle (an arrow
// pointing up while the map turns with it, a dot with a heading tick otherwise). Deactivating
// the widget stops the camera too, so a hidden map costs nothing.
//
// The game may pick the followed object each frame through minimap_hooks(); without a hook, or
// when the hook has no opinion, the map keeps following what it followed before.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

namespace hf {

namespace scene {
class Camera;
}

class Minimap;

struct MinimapHooks {
  /// Which tracked object (0 or 1) to follow this frame, or nothing to keep the current one.
  std::function<std::optional<int>(const Minimap& map)> choose_target;
};
MinimapHooks& minimap_hooks();

class Minimap : public ui::Graphic {
 public:
  std::vector<ObjectRef> tracked;       ///< The two objects it can follow.
  int32_t following = 0;                ///< Index into tracked now. [Limit: 0..tracked-1]
  /// The map camera above the followed object, m: higher than any hill or tree top around it,
  /// since what rises above the camera is cut off (the view is orthographic, so height does
  /// not change the scale). [Limit: > 0]
  float height = 300.0f;
  bool rotate_with_target = true;       ///< The map turns so the followed object's heading is up.
  float range = 120.0f;                 ///< World distance from the centre to the map's nearest edge, m. [Limit: > 0]
  std::string blip_tag = "Enemy";       ///< Objects carrying this tag are blips (not their tagged parts).
  std::string texture = "minimap";      ///< Name of the map picture (the camera's texture, a sprite name).
  /// Texels across the map picture's longer side; 0 matches the widget's size on screen.
  int32_t texture_size = 0;             ///< [Limit: 0..2048]
  int32_t refresh_interval = 1;         ///< The map picture is redrawn every this many frames. [Limit: >= 1]
  float inset = 4.0f;                   ///< Canvas units between the widget's edge and the picture. [Limit: >= 0]
  float blip_size = 7.0f;               ///< Width of a blip, canvas units. [Limit: > 0]
  glm::vec4 blip_color{0.95f, 0.18f, 0.12f, 1.0f};    ///< Straight-alpha RGBA. [Limit: 0..1 each]
  float marker_size = 14.0f;            ///< Height of the followed object's marker, canvas units. [Limit: > 0]
  glm::vec4 marker_color{1.0f, 0.92f, 0.35f, 1.0f};   ///< Straight-alpha RGBA. [Limit: 0..1 each]

  Minimap();

  /// The object followed now, or null.
  SceneObject* target() const;
  /// Tagged objects within range, as map positions: (0, 0) the centre, length 1 the edge, x to
  /// the right and y up on the map. Reuses `out`'s storage.
  void blips(std::vector<glm::vec2>& out) const;
  /// A world position on the map, as blips() gives it.
  glm::vec2 to_map(glm::vec3 world) const;
  /// The camera that films the map, or null before the widget first became active.
  scene::Camera* camera() const;

  /// The map picture inset in `rect`, the blips and the marker over it.
  void append_draw(ui::DrawList& out, const ui::ScreenRect& rect, glm::vec4 tint, float scale) const override;

  static void reflect(Reflect<Minimap>& r);

 protected:
  void on_created() override;
  void on_late_frame() override;
  void on_disabled() override;

 private:
  /// The picture's rectangle inside the widget's `rect` at canvas `scale`.
  ui::ScreenRect picture_rect(const ui::ScreenRect& rect, float scale) const;
  void place_camera(const SceneObject& target);

  Ref<scene::Camera> camera_;
  mutable std::vector<glm::vec2> scratch_;  ///< Blips of the frame being drawn.
};

}  // namespace hf
