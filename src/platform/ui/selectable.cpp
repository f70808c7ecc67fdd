/*
 * Turns presses into looks and callbacks. Pointer events keep a count of fingers, from which the
 * tint and sprite are worked out on each call, so no look is stored. A Button's release runs the
 * base handling first and then, if it ended inside, the click.
 */
#include "platform/ui/selectable.h"

#include <algorithm>

namespace hf::ui {

glm::vec4 Selectable::tint() const {
  if (!interactable) return disabled_color;
  return is_pressed() ? pressed_color : normal_color;
}

const std::string& Selectable::state_sprite() const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kNone;
  if (!interactable) return disabled_sprite;
  return is_pressed() ? pressed_sprite : kNone;
}

void Selectable::pointer_down(const PointerEvent&) {
  ++presses_;
  fire_all(on_down, *this, "on_down");
}

void Selectable::pointer_up(const PointerEvent&, bool) {
  // Disabling the widget zeroes the count while a finger may still be down, so that finger's later
  // release must not take it below zero.
  presses_ = std::max(presses_ - 1, 0);
  fire_all(on_up, *this, "on_up");
}

void Selectable::reflect(Reflect<Selectable>& r) {
  r.field("interactable", &Selectable::interactable)
      .field("normal_color", &Selectable::normal_color)
      .field("pressed_color", &Selectable::pressed_color)
      .field("disabled_color", &Selectable::disabled_color)
      .field("pressed_sprite", &Selectable::pressed_sprite)
      .field("disabled_sprite", &Selectable::disabled_sprite)
      .field("on_down", &Selectable::on_down)
      .field("on_up", &Selectable::on_up)
      .method("SetInteractable", &Selectable::set_interactable);
}

// ---- Button

bool Button::click() {
  if (!interactable || !active_and_enabled()) return false;
  const Ref<Component> self(this);
  fire_all(on_click, *this, "on_click");
  // A binding may have destroyed the button, so its listeners are touched only after this check;
  // the click still counts as done.
  if (!self.alive() || self->destroyed()) return true;
  listeners_.emit();
  return true;
}

void Button::pointer_up(const PointerEvent& e, bool inside) {
  const Ref<Component> self(this);
  // The base goes first, so on_up fires before on_click and the click handlers find this finger no
  // longer counted.
  Selectable::pointer_up(e, inside);
  if (inside && self.alive() && !self->destroyed()) click();
}

void Button::reflect(Reflect<Button>& r) {
  r.inherit<Selectable>().field("on_click", &Button::on_click);
}

}  // namespace hf::ui
