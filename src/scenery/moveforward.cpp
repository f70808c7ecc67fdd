/*
 * Each frame moves the object by speed times frame time: running, 0.02 s covers 0.08 m.
 */
#include "scenery/moveforward.h"

void moveforward::reflect(hf::Reflect<moveforward>& r) { r.field("isrunning", &moveforward::isrunning); }

void moveforward::on_frame() {
  hf::Transform& t = transform();
  t.translate(t.forward() * ((isrunning ? kRunSpeed : kWalkSpeed) * engine().time().delta));
}
