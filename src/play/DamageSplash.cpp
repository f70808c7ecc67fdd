#include "play/DamageSplash.h"

namespace {
// The splash fades to a faint trace rather than to nothing, and is hidden before the fade ends.
constexpr float kFadeTargetAlpha = 0.1f;
constexpr float kFadeSeconds = 3.0f;
constexpr float kHideAfterSeconds = 2.0f;
}  // namespace

void DamageSplash::reflect(hf::Reflect<DamageSplash>& r) {
  r.field("rf_imgs", &DamageSplash::rf_imgs).method("DisableMe", &DamageSplash::DisableMe);
}

void DamageSplash::on_enabled() {
  for (const auto& ref : rf_imgs) {
    hf::ui::Image* image = ref.get();
    if (image == nullptr) continue;
    // A splash hidden mid-fade would otherwise come back already faint.
    image->set_fade_alpha(1.0f);
    image->cross_fade_alpha(kFadeTargetAlpha, kFadeSeconds, true);
  }
  invoke("DisableMe", kHideAfterSeconds);
}

void DamageSplash::DisableMe() { object().set_active(false); }
