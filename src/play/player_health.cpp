/*
 * Keeps the health value and pushes it to the bar; hits and healing first change the clamped
 * value, then choose the colour from the result.
 */
#include "play/player_health.h"

#include <algorithm>

namespace {
constexpr float kYellowBelow = 0.7f;
constexpr float kRedBelow = 0.4f;
}  // namespace

void PlayerHealth::reflect(hf::Reflect<PlayerHealth>&) {}

// The bar's fill is read only on creation; later calls return the same component with its current
// value.
PlayerHealth& PlayerHealth::of(hf::ui::Image& bar) {
  if (PlayerHealth* health = bar.object().get_component<PlayerHealth>()) return *health;
  auto* health = bar.object().add_component<PlayerHealth>();
  health->bar_ = hf::Ref<hf::ui::Image>(&bar);
  health->fill_ = bar.fill_amount();
  return *health;
}

void PlayerHealth::show(const glm::vec4& colour, const char* name) {
  if (hf::ui::Image* bar = bar_.get()) bar->color = colour;
  colour_name_ = name;
}

void PlayerHealth::set_fill(float fill) {
  fill_ = std::clamp(fill, 0.0f, 1.0f);
  if (hf::ui::Image* bar = bar_.get()) bar->set_fill_amount(fill_);
}

void PlayerHealth::hurt(float percent) {
  // From 0.75, a 10 percent hit leaves about 0.65 and turns the bar yellow.
  set_fill(fill_ - percent / 100.0f);
  if (fill_ > kRedBelow && fill_ < kYellowBelow) show(kYellow, "yellow");
  else if (fill_ < kRedBelow) show(kRed, "red");
}

void PlayerHealth::heal(float percent) {
  // From 0.5, healing by 30 gives about 0.8, which is green.
  set_fill(fill_ + percent / 100.0f);
  if (fill_ >= kYellowBelow) show(kGreen, "green");
  else if (fill_ > kRedBelow) show(kYellow, "yellow");
  else if (fill_ < kRedBelow) show(kRed, "red");
}

void PlayerHealth::fill_up() {
  set_fill(1.0f);
  show_green();
}

void PlayerHealth::show_green() { show(kGreen, "green"); }
