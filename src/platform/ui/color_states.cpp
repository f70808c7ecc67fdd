#include "platform/ui/color_states.h"

namespace hf::ui {

namespace {
// Colours come from scene data and from constants in code; a hair of slack lets a colour
// written as "#808080" match the 0.5 grey of the code.
constexpr float kColorSlack = 0.003f;

bool same_color(const glm::vec4& a, const glm::vec4& b) {
  const glm::vec4 d = glm::abs(a - b);
  return d.r <= kColorSlack && d.g <= kColorSlack && d.b <= kColorSlack && d.a <= kColorSlack;
}
}  // namespace

void ColorStates::State::reflect(Reflect<State>& r) {
  r.field("color", &State::color).field("shown_color", &State::shown_color).field("show", &State::show);
}

void ColorStates::reflect(Reflect<ColorStates>& r) {
  r.field("image", &ColorStates::image).field("states", &ColorStates::states).method("Apply", &ColorStates::apply);
}

Image* ColorStates::target() {
  if (Image* i = image.get()) return i;
  return object().get_component<Image>();
}

void ColorStates::apply() {
  Image* img = target();
  if (img == nullptr) return;
  const State* match = nullptr;
  for (const State& s : states)
    if (same_color(img->color, s.color)) {
      match = &s;
      break;
    }
  img->set_look_color(match ? &match->shown_color : nullptr);
  // Hide the other states' objects first, so an object two states share stays shown.
  for (const State& s : states)
    if (&s != match)
      for (const ObjectRef& o : s.show)
        if (SceneObject* obj = o.get()) obj->set_active(false);
  if (match != nullptr)
    for (const ObjectRef& o : match->show)
      if (SceneObject* obj = o.get()) obj->set_active(true);
}

void ColorStates::on_disabled() {
  if (Image* img = target()) img->set_look_color(nullptr);
}

}  // namespace hf::ui
