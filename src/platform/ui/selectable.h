#pragma once
// Widgets a finger can press. Selectable is their base: the interactable flag, the colour tint
// it gives the graphics on its object (normal, pressed, disabled), the pictures its image takes
// in those states (a rounded button pressed in, a tab shown as the open one), and pointer down/up
// bindings (the fire button acts on press and on release). Button adds the click: a release
// inside the same button that was pressed, as a touch works.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/signal.h"
#include "platform/ui/binding.h"
#include "platform/ui/ui_types.h"

namespace hf::ui {

/// A pointer event as a widget receives it.
struct PointerEvent {
  int pointer = 0;              ///< Finger or mouse id given to ui::pointer.
  PointerPhase phase = PointerPhase::kDown;
  glm::vec2 position{0.0f};     ///< Screen pixels, y down.
  glm::vec2 delta{0.0f};        ///< Pixels moved since this pointer's previous event.
  ScreenRect rect;              ///< The widget's hit rectangle now.
};

class Selectable : public Component {
 public:
  bool interactable = true;                               ///< False: greyed out, takes no presses.
  glm::vec4 normal_color{1.0f};                           ///< Tint while idle. [Limit: 0..1 each]
  glm::vec4 pressed_color{0.78f, 0.78f, 0.78f, 1.0f};     ///< Tint while held. [Limit: 0..1 each]
  glm::vec4 disabled_color{0.78f, 0.78f, 0.78f, 0.5f};    ///< Tint while not interactable. [Limit: 0..1 each]
  /// Sprites the Image on this object shows while held and while not interactable; empty keeps
  /// its own. A tab the store makes not interactable is the open one, so its "disabled" picture
  /// is the raised, lit tab.
  std::string pressed_sprite;
  std::string disabled_sprite;
  std::vector<ClickBinding> on_down;                      ///< Fired when a finger lands on it.
  std::vector<ClickBinding> on_up;                        ///< Fired when that finger lifts, inside or not.

  void set_interactable(bool value) { interactable = value; }
  /// Held by at least one finger.
  bool is_pressed() const { return presses_ > 0; }
  /// The tint for the graphics on this object now.
  glm::vec4 tint() const;
  /// The sprite for the image on this object now; empty keeps the image's own.
  const std::string& state_sprite() const;

  // Called by the pointer dispatch (ui::pointer); widgets override to act.
  virtual void pointer_down(const PointerEvent& e);
  virtual void pointer_move(const PointerEvent&) {}
  /// `inside`: the finger lifted over this same widget (nothing else on top of it there).
  virtual void pointer_up(const PointerEvent& e, bool inside);
  /// Where touches land on it, given the rectangle its layout gives it.
  virtual ScreenRect hit_rect(const ScreenRect& laid_out) const { return laid_out; }

  static void reflect(Reflect<Selectable>& r);

 protected:
  void on_disabled() override { presses_ = 0; }

 private:
  int presses_ = 0;
};

class Button : public Selectable {
 public:
  std::vector<ClickBinding> on_click;  ///< Fired, in order, on every click.

  /// What a click does: the bindings, then the listeners. False (nothing fired) while the
  /// button is not interactable or not active.
  bool click();
  /// A click handler added in code; returns an id for remove_listener.
  SignalId add_listener(std::function<void()> fn) { return listeners_.connect(std::move(fn)); }
  void remove_listener(SignalId id) { listeners_.disconnect(id); }

  void pointer_up(const PointerEvent& e, bool inside) override;
  static void reflect(Reflect<Button>& r);

 protected:
  // A click that destroys its own button calls no listener after that.
  void on_destroyed() override { listeners_.disconnect_all(); }

 private:
  Signal<> listeners_;
};

}  // namespace hf::ui
