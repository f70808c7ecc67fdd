/*
 * Picks a sprite, restores full opacity and starts the fade on each enabling; the routine then
 * deactivates the object, which readies it for the next hit.
 */
#include "play/Image_Fader.h"

#include <spdlog/spdlog.h>

#include "platform/ui/graphic.h"

void Image_Fader::reflect(hf::Reflect<Image_Fader>& r) {
  r.field("fade_duration", &Image_Fader::fade_duration)
      .field("ref_imgs", &Image_Fader::ref_imgs)
      .field("sprite_Index", &Image_Fader::sprite_Index);
}

void Image_Fader::on_enabled() {
  hf::ui::Image* image = object().get_component<hf::ui::Image>();
  if (image == nullptr) {
    spdlog::error("{} (Image_Fader): no Image on this object to flash", object().path());
    return;
  }
  if (!ref_imgs.empty()) {
    // The index is also a reflected field, so a value outside the list restarts at 0; three
    // sprites run 0, 1, 2, 0.
    if (sprite_Index < 0 || sprite_Index >= static_cast<int32_t>(ref_imgs.size())) sprite_Index = 0;
    image->set_sprite(ref_imgs[sprite_Index]);
    if (++sprite_Index >= static_cast<int32_t>(ref_imgs.size())) sprite_Index = 0;
  }
  // The last flash left the image faded out; every flash starts fully visible.
  image->set_fade_alpha(1.0f);
  start_routine(DamgeFade());
}

hf::Routine Image_Fader::DamgeFade() {
  if (auto* image = object().get_component<hf::ui::Image>()) image->cross_fade_alpha(0.0f, fade_duration, false);
  // Fade and wait both follow scaled time, so a pause holds them together.
  co_await hf::wait_seconds(fade_duration);
  object().set_active(false);
}
