#include "enemies/Bullet.h"

namespace {
constexpr double kLifetimeRealSeconds = 2.0;
/// Metres per second of scaled time: slow enough to be seen, a tracer rather than a shot.
constexpr float kSpeed = 0.8f;
}  // namespace

void Bullet::reflect(hf::Reflect<Bullet>&) {}

void Bullet::on_first_run() { startTime = static_cast<float>(engine().time().realtime_since_startup); }

void Bullet::on_frame() {
  if (engine().time().realtime_since_startup - startTime >= kLifetimeRealSeconds) {
    engine().destroy(&object());
    return;
  }
  transform().translate(transform().forward() * (kSpeed * engine().time().delta));
}
