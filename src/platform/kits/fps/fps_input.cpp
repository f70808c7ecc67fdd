#include "platform/kits/fps/fps_input.h"

namespace hf {

void FpsInput::poll() {
  const uint64_t frame = engine().time().frame;
  if (polled_frame_ == frame && updates_ > 0) return;
  polled_frame_ = frame;
  ++updates_;
  update_state();
}

glm::vec2 FpsInput::apply_deadzone(glm::vec2 v, float zone) {
  const float length = glm::length(v);
  if (!(length >= zone) || length <= 0.0f) return glm::vec2(0.0f);
  // A dead zone of 1 or more would divide by zero below; nothing gets through such a zone.
  if (zone >= 1.0f) return glm::vec2(0.0f);
  return v / length * ((length - zone) / (1.0f - zone));
}

void FpsInput::reflect(Reflect<FpsInput>& r) { r.field("deadzone", &FpsInput::deadzone); }

}  // namespace hf
