/*
 * A repeating call flips Light1's own active flag and copies the result to Light2, so two lights
 * that start out of step are in step from the first call, one second in.
 */
#include "scenery/Light_Effects.h"

void Light_Effects::reflect(hf::Reflect<Light_Effects>& r) {
  r.field("Light1", &Light_Effects::Light1)
      .field("Light2", &Light_Effects::Light2)
      .method("LightsPlease", &Light_Effects::LightsPlease);
}

void Light_Effects::on_first_run() { invoke_repeating("LightsPlease", kBlinkSeconds, kBlinkSeconds); }

void Light_Effects::LightsPlease() {
  hf::SceneObject* first = Light1.get();
  // Without the leading light there is no state to follow.
  if (first == nullptr) return;
  const bool on = !first->active_self();
  first->set_active(on);
  if (hf::SceneObject* second = Light2.get()) second->set_active(on);
}
