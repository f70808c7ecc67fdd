/*
 * Derives the aiming picture from the weapons' state on every late frame and times the hit marker
 * separately. Creation hides the marker and picks the first picture; a landed shot then shows the
 * marker and stores a deadline, which the late frame compares with unscaled time to hide it.
 */
#include "play/aim_mark.h"

#include "platform/kits/fps/fps_weapons.h"

namespace {
// A hit is white, a kill red: the player reads the difference at a glance without words.
constexpr glm::vec4 kHitColour{1.0f, 1.0f, 1.0f, 0.95f};
constexpr glm::vec4 kKillColour{1.0f, 0.18f, 0.12f, 1.0f};

// Called every frame, so it touches the object only when its state differs; an empty reference is
// ignored.
void show(const hf::ObjectRef& ref, bool shown) {
  if (hf::SceneObject* o = ref.get(); o != nullptr && o->active_self() != shown) o->set_active(shown);
}

const char* mark_name(AimMark::Mark m) {
  switch (m) {
    case AimMark::Mark::Crosshair: return "crosshair";
    case AimMark::Mark::Scope: return "scope";
    case AimMark::Mark::None: break;
  }
  return "none";
}
}  // namespace

void AimMark::reflect(hf::Reflect<AimMark>& r) {
  r.field("ref_weapons", &AimMark::ref_weapons)
      .field("ref_crosshair", &AimMark::ref_crosshair)
      .field("ref_scope", &AimMark::ref_scope)
      .field("ref_hit_marker", &AimMark::ref_hit_marker)
      .field("hit_seconds", &AimMark::hit_seconds)
      .field("kill_seconds", &AimMark::kill_seconds)
      .method("refresh", &AimMark::refresh);
}

void AimMark::on_created() {
  if (hf::ui::Image* marker = ref_hit_marker.get()) marker->object().set_active(false);
  refresh();
}

void AimMark::refresh() {
  const hf::FpsWeapons* weapons = ref_weapons.get();
  // Missing or disabled weapons count as not scoped, which brings the crosshair back.
  const bool scoped = weapons != nullptr && weapons->active_and_enabled() && weapons->scoped();
  const Mark now = scoped ? Mark::Scope : Mark::Crosshair;
  show(ref_crosshair, !scoped);
  show(ref_scope, scoped);
  // The objects are set before this test, so they are corrected even when the mark is unchanged;
  // only the trace is skipped.
  if (now == mark_) return;
  mark_ = now;
  HF_TRACE("aim_mark", {{"mark", mark_name(now)}});
}

bool AimMark::hit_shown() const {
  const hf::ui::Image* marker = ref_hit_marker.get();
  return marker != nullptr && marker->object().active_self();
}

// The latest hit replaces both colour and deadline: a kill at 10.0 with the default time shows
// until 10.5.
void AimMark::show_hit(bool kill) {
  hf::ui::Image* marker = ref_hit_marker.get();
  if (marker == nullptr) return;
  marker->color = kill ? kKillColour : kHitColour;
  marker->object().set_active(true);
  // Unscaled: a kill that ends the level still shows its marker after time has slowed.
  hit_until_ = engine().time().unscaled_time + (kill ? kill_seconds : hit_seconds);
  HF_TRACE("hit_marker", {{"kill", kill}});
}

void AimMark::on_late_frame() {
  refresh();
  if (hit_shown() && engine().time().unscaled_time >= hit_until_) ref_hit_marker->object().set_active(false);
}
