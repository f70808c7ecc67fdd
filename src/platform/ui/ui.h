#pragma once
// The widget service: what the frontend and tests call. The frontend sets the screen size,
// feeds every finger (or the mouse) to pointer(), and each frame turns collect_draw_list() into
// renderer calls; scripted tests press buttons with click() and read the same draw list to see
// what a player would see.
//
// Touches go to the top-most thing that catches them: canvases from the highest sort order
// down, within a canvas later objects in hierarchy order (children over parents, later
// siblings over earlier ones), then touch areas placed outside every canvas. What catches a
// touch is a pressable widget's rectangle or a graphic with raycast_target; from there the
// press goes to the nearest enabled pressable widget on that object or above it, so the label
// of a button presses the button and a panel's background swallows touches meant for what lies
// under it. A click fires when the finger lifts over the same widget it pressed.

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/canvas.h"
#include "platform/ui/color_states.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/touch_area.h"
#include "platform/ui/ui_types.h"

namespace hf::ui {

/// Fingers tracked at once: ten, a mouse and scripted clicks, with room to spare.
inline constexpr int kMaxPointers = 16;
/// The pointer id click() presses with; real input must not use it.
inline constexpr int kScriptedPointer = -1000;

/// One pointer event in screen pixels (y down). True when the UI took the pointer (it landed
/// on something that catches touches), so the caller keeps it away from game controls.
bool pointer(int id, glm::vec2 position, PointerPhase phase);

/// The top-most object that catches touches at `position`, or null.
SceneObject* object_at(glm::vec2 position);
/// The pressable widget a finger landing at `position` would press, or null.
Selectable* selectable_at(glm::vec2 position);

struct ReachableWidget {
  Selectable* widget = nullptr;
  ScreenRect rect;  ///< Its hit rectangle now, screen pixels.
};
/// Every enabled, interactable pressable widget of the active canvases that a finger could
/// press now (its centre is on the screen and nothing else takes touches there), in drawing
/// order. Touch areas (look pads, sticks) are left out: they are steered, not pressed.
std::vector<ReachableWidget> reachable_widgets();

enum class ClickStatus {
  kClicked,          ///< Pressed and released at its centre.
  kNotFound,         ///< No object at that path.
  kNoWidget,         ///< The object has no button or other pressable widget.
  kInactive,         ///< The object or the widget is not active.
  kNotInteractable,  ///< The widget is greyed out.
  kOffScreen,        ///< Its centre is outside the screen.
  kCovered,          ///< Something else takes touches at its centre (named in the message).
};

struct ClickResult {
  ClickStatus status = ClickStatus::kClicked;
  std::string message;  ///< Why it was not clicked, naming the object; empty when clicked.
  bool ok() const { return status == ClickStatus::kClicked; }
};

/// Presses and releases the widget's centre through pointer(), exactly as a finger would, so a
/// covered or greyed-out button is not clicked here either.
ClickResult click(SceneObject& object);
/// The same for an object by slash path from a root ("HUD/Pause").
ClickResult click(std::string_view path);

/// Every active root canvas by sort order, each walked in hierarchy order, then an open
/// drop-down list: the draw commands in the order to draw them. Reuses `out`'s storage.
void collect_draw_list(DrawList& out);
DrawList collect_draw_list();

/// Forgets every finger and closes an open drop-down (scene change, test set-up).
void reset();

/// What the dispatch tells the pointer-less focus (focus.h), which is built on top of it and so
/// plugs in here instead of being called by name: the dispatch stays readable, and buildable,
/// without it. The focus sets itself the first time it is given a widget; until then there is
/// nothing to clear or draw.
class FocusListener {
 public:
  /// A pointer went down; the focus's own presses come through here too, with their id.
  virtual void pointer_down(int id) = 0;
  /// Draws after every canvas and an open drop-down list, so it lies over them.
  virtual void append_draw(DrawList& out) = 0;
  /// The dispatch forgot every finger.
  virtual void reset() = 0;

 protected:
  ~FocusListener() = default;
};
/// One listener at a time; null unplugs it.
void set_focus_listener(FocusListener* listener);

}  // namespace hf::ui
