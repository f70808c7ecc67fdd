#include "menus/Splash_settings.h"

#include <spdlog/spdlog.h>

void Splash_settings::reflect(hf::Reflect<Splash_settings>& r) {
  r.field("ref_audio", &Splash_settings::ref_audio)
      .field("ref_inmg", &Splash_settings::ref_inmg)
      .field("ref_source", &Splash_settings::ref_source);
}

void Splash_settings::on_first_run() {
  if (hf::AudioSource* source = ref_source.get()) source->play_one_shot(ref_audio);
}

void Splash_settings::on_frame() {
  if (loading_) return;
  hf::ui::Image* bar = ref_inmg.get();
  if (bar != nullptr && bar->fill_amount() < 1.0f) {
    bar->set_fill_amount(bar->fill_amount() + kFillPerFrame);
    return;
  }
  // Without a bar nothing would ever fill: go on to the menu rather than hang on the splash.
  if (bar == nullptr)
    spdlog::error("{} (Splash_settings): no ref_inmg bar to fill; opening the menu now", object().path());
  loading_ = true;
  HF_TRACE("splash_done", {{"frames", engine().time().frame}});
  engine().load_scene(kMenuScene);
}
