/*
 * Each frame turns the referenced object about one local axis, by the rule that ref_ojbect_type
 * selects; without an object nothing turns.
 */
#include "scenery/Rotate_Object.h"

void Rotate_Object::reflect(hf::Reflect<Rotate_Object>& r) {
  r.field("Object", &Rotate_Object::Object).field("ref_ojbect_type", &Rotate_Object::ref_ojbect_type);
}

void Rotate_Object::on_frame() {
  hf::SceneObject* spun = Object.get();
  if (spun == nullptr) return;
  const float dt = engine().time().delta;
  switch (ref_ojbect_type) {
    // No dt here, so the rate follows the frame rate: -40 degrees is 2400 degrees a second at 60
    // fps.
    case object_type::heli: spun->transform().rotate({0.0f, 0.0f, kHeliStepDegrees}); break;
    case object_type::rarefan: spun->transform().rotate({kRareFanStepDegrees, 0.0f, 0.0f}); break;
    case object_type::car: spun->transform().rotate({0.0f, kCarTurnDegreesPerSecond * dt, 0.0f}); break;
    case object_type::heli_Parent: spun->transform().rotate({0.0f, kHeliParentTurnDegreesPerSecond * dt, 0.0f}); break;
    case object_type::none: break;
  }
}
